/*
 * Carries out a table screen's backup, restore and cloud store commands, and reports how they went
 * through the screen that owns it. Backup and restore record their mode, open the file browser,
 * and do the work on a later main-queue turn with the overlay up. Each cloud command is first
 * confirmed with a tagged alert; alertAnswered routes the answer by tag to the command. The
 * command then goes through runStoreCommand: the screen is emptied, the command runs on the store
 * manager's queue, and its end comes back on the main queue to storeCommandEnded. The owner is
 * checked at each step, since the screen may be gone by then.
 */
#include "screens/StoreCommands.h"

#include "grid/GridScreenProtocol.h"
#include "grid/ScreenData.h"
#include "model/BackupRestore.h"
#include "model/CloudStoreManager.h"
#include "model/KivotabPrefernces.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "screens/ApplicationState.h"
#include "screens/CloudTableDataController.h"
#include "screens/ScreenHost.h"
#include "utilities/shell/AlertViewHelper.h"
#include "utilities/shell/FileInfo.h"
#include "utilities/shell/MessageHelper.h"
#include "utilities/text/LocalizedStrings.h"

#include <QScopeGuard>

#include <atomic>

namespace {

// The confirmation the store manager asks for: given at once.
void confirmed(const CloudStoreManager::Answer& answer)
{
    // Both overwrite commands pass this, so the store manager goes ahead without asking the user a
    // second time.
    answer(true);
}

} // namespace

// The reason a failed command shows when it has none of its own; it goes through
// getLocalizedString before it is shown.
const QString StoreCommands::StoreNotLoaded = QStringLiteral("the store could not be loaded.");

StoreCommands::StoreCommands(CloudTableDataController* owner)
    : m_owner(owner)
{
}

void StoreCommands::backup(FileBrowserProtocol* delegate)
{
    // fileBrowseCompleted serves both backup and restore, so it goes by this mode to know which to
    // do.
    m_backupRestore = Backup;
    if (ScreenHost* host = m_owner ? m_owner->screenHost() : nullptr)
        host->showLocalFileBrowser(true, BackupRestore::backupFileName(),
            BackupRestore::ArchiveFileType, QString(), LocalizedStrings::Backup(), delegate);
}

void StoreCommands::restore(FileBrowserProtocol* delegate)
{
    m_backupRestore = Restore;
    if (ScreenHost* host = m_owner ? m_owner->screenHost() : nullptr)
        host->showLocalFileBrowser(false, BackupRestore::RestoreFileName,
            BackupRestore::ArchiveFileType, QString(), LocalizedStrings::Restore(), delegate);
}

void StoreCommands::fileBrowseCompleted(const std::shared_ptr<FileInfo>& entry)
{
    // A null entry gives an empty path, which is passed on as is.
    const QString path = entry ? entry->fullName : QString();
    // In a later turn, so the browser has gone and the overlay is on screen first.
    platform::dispatch::asyncMain([owner = m_owner, this, path] {
        if (!owner)
            return;
        owner->showHud();
        // The guard hides the overlay however backupRestore returns, early returns included, as
        // long as the owner still exists.
        const auto hide = qScopeGuard([owner] {
            if (owner)
                owner->hideHud();
        });
        backupRestore(path);
    });
}

void StoreCommands::backupRestore(const QString& path)
{
    BackupRestore archive;
    // The archive shows its own reason when it has one, which says more than a generic
    // failure stacked over it; the generic one is left for a failure without a reason.
    const auto failed = [this, &archive] {
        if (archive.errorMessage().isEmpty())
            report(false);
    };
    // Any mode other than Backup or Restore reports a failure without a reason.
    switch (m_backupRestore) {
    case Backup:
        if (archive.backup(path))
            report(true);
        else
            failed();
        return;
    case Restore:
        // The archive is unpacked first; the store is replaced only once that has worked.
        if (!archive.unzipArchive(path)) {
            failed();
            return;
        }
        // The restore replaces the store in one go or not at all: until it has, the open
        // database and the screen stay as they are.
        if (!archive.restore(path)) {
            failed();
            return;
        }
        // Drops the open database and falls back to the system database, so the refresh below
        // reads the restored store.
        resetDatabase();
        if (m_owner)
            m_owner->refreshView();
        report(true);
        return;
    default:
        report(false);
    }
}

void StoreCommands::report(bool succeeded, const QString& reason)
{
    if (succeeded) {
        MessageHelper::ShowMessage(LocalizedStrings::OperationSuccessful(), false);
        return;
    }
    // Why, where it is known (the archive tells its own reasons): a damaged archive and a
    // wrong password call for different remedies.
    const QString failed = LocalizedStrings::OperationFailed();
    // For example, a reason R is shown as the localized failure text followed by ": R", and as an
    // error.
    MessageHelper::ShowMessage(reason.isEmpty() ? failed : failed + ": " + reason, true);
}

void StoreCommands::resetDatabase()
{
    // These two steps run even when the owner is gone; only the screen updates below need it.
    ApplicationState::setDatabase(nullptr);
    ApplicationState::preferences()->setDefaultDatabase(ApplicationState::SystemDatabaseId);
    if (!m_owner)
        return;
    m_owner->setRows({});
    m_owner->refreshGrid();
    // storeCommandEnded looks for this title to tell that the screen is still waiting for a store.
    m_owner->setScreenTitle(LocalizedStrings::PleaseWait());
}

void StoreCommands::resetDatabaseOniCloudChange()
{
    resetDatabase();
    if (m_owner)
        m_owner->showHud();
}

// True means refused. It is false when there is no manager or the cloud folder is present. When
// the folder is away and opensWithoutIt holds, it is also false if the cloud store opens without
// the folder. Otherwise it shows CloudFolderNeeded or CloudFolderAway and returns true.
bool StoreCommands::refusedWhileFolderAway(bool opensWithoutIt)
{
    const auto manager = ApplicationState::cloudStoreManager();
    if (!manager || !manager->cloudFolderAway())
        return false;
    if (opensWithoutIt && manager->cloudStoreOpensWhileFolderAway())
        return false;
    MessageHelper::ShowMessage(opensWithoutIt ? LocalizedStrings::CloudFolderNeeded()
                                              : LocalizedStrings::CloudFolderAway(),
        true);
    return true;
}

// Button 0 is Cancel, 1 is Enable or Disable, and 2 is Overwrite; alertAnswered relies on this
// order.
void StoreCommands::askiCloudSwitch(platform::ui::AlertViewDelegate* delegate)
{
    const auto manager = ApplicationState::cloudStoreManager();
    if (!manager || !manager->cloudAvailable())
        return;
    const bool enabled = manager->cloudEnabled();
    // Turned on while the folder is away only where this device holds the cloud store.
    if (!enabled && refusedWhileFolderAway(true))
        return;
    auto* alert = new platform::ui::AlertView(LocalizedStrings::Confirmation(),
        enabled ? LocalizedStrings::DisableiCloud() : LocalizedStrings::EnableiCloud(), delegate,
        LocalizedStrings::Cancel(),
        { enabled ? LocalizedStrings::Disable() : LocalizedStrings::Enable(),
            LocalizedStrings::Overwrite() });
    alert->setTag(enabled ? DisableiCloudTag : EnableiCloudTag);
    alert->show();
}

void StoreCommands::askRebuildiCloud(platform::ui::AlertViewDelegate* delegate)
{
    if (refusedWhileFolderAway(false))
        return;
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
        LocalizedStrings::DoYouWantToRebuildiCloud(), delegate, RebuildiCloudTag);
}

void StoreCommands::askCleariCloud(platform::ui::AlertViewDelegate* delegate)
{
    if (refusedWhileFolderAway(false))
        return;
    AlertViewHelper::showAlertWithTitle(LocalizedStrings::Confirmation(),
        LocalizedStrings::DoYouWantToCleariCloud(), delegate, CleariCloudTag);
}

// Returns true for the four cloud tags, so the caller knows the alert was handled here, and false
// for any other alert. On every tag, button 0 cancels.
bool StoreCommands::alertAnswered(int tag, int buttonIndex)
{
    switch (tag) {
    case DisableiCloudTag:
    case EnableiCloudTag:
        if (buttonIndex != 0)
            enableDisableiCloud(buttonIndex == 2);
        return true;
    case RebuildiCloudTag:
        if (buttonIndex != 0)
            rebuildiCloud();
        return true;
    case CleariCloudTag:
        if (buttonIndex != 0)
            cleariCloud();
        return true;
    default:
        return false;
    }
}

void StoreCommands::enableDisableiCloud(bool overwrite)
{
    const auto manager = ApplicationState::cloudStoreManager();
    if (!manager || !manager->cloudAvailable())
        return;
    const bool enabled = manager->cloudEnabled();
    // Overwriting the cloud makes a new cloud store in the folder itself.
    if (!enabled && refusedWhileFolderAway(!overwrite))
        return;
    runStoreCommand(enabled ? LocalizedStrings::Disable() : LocalizedStrings::Enable(),
        [overwrite, enabled](CloudStoreManager& store) {
            if (!overwrite) {
                store.setCloudEnabled(!enabled);
                // Counts as succeeded only when the flag actually took the new value.
                return Outcome { store.cloudEnabled() == !enabled };
            }
            if (enabled)
                return Outcome { store.setCloudDisabledAndOverwriteLocalWithCloudIfConfirmed(
                    confirmed) };
            return Outcome { store.setCloudEnabledAndOverwriteCloudWithLocalIfConfirmed(
                confirmed) };
        });
}

void StoreCommands::rebuildiCloud()
{
    if (refusedWhileFolderAway(false))
        return;
    runStoreCommand(LocalizedStrings::Rebuild(), [](CloudStoreManager& store) {
        store.deleteCloudContainerLocalOnly(true);
        // The second field marks that a store load is expected, which is the case only while the
        // cloud is enabled.
        return Outcome { true, store.cloudEnabled() };
    });
}

void StoreCommands::cleariCloud()
{
    if (!ApplicationState::cloudStoreManager() || refusedWhileFolderAway(false))
        return;
    // Cleared before the command runs, so the default templates count as not loaded.
    ApplicationState::preferences()->setDefaultTemplatesLoaded(false);
    runStoreCommand(LocalizedStrings::Clear(), [](CloudStoreManager& store) {
        store.deleteCloudContainerLocalOnly(false);
        return Outcome { true, store.cloudEnabled() };
    });
}

void StoreCommands::runStoreCommand(const QString& what, StoreCommand command)
{
    const auto manager = ApplicationState::cloudStoreManager();
    if (!manager)
        return;
    // Empties the screen and shows the overlay before the command starts, so nothing is drawn from
    // the store being replaced.
    resetDatabaseOniCloudChange();

    // Whether a store loaded since the command started; heard on the manager's queue.
    struct Watch {
        std::atomic<bool> loaded { false };
        platform::NotificationCenter::Token token = 0;
    };
    auto watch = std::make_shared<Watch>();
    auto& center = platform::NotificationCenter::defaultCenter();
    watch->token = center.addObserver(CloudStoreManager::StoreDidChangeNotification, manager.get(),
        [watch](const platform::Notification&) { watch->loaded = true; });

    const std::weak_ptr<CloudStoreManager> weak = manager;
    QPointer<CloudTableDataController> owner = m_owner;
    // The observer is removed first, even when the owner is gone. The command counts as failed
    // when it failed outright, or when it expected a reload and no store loaded. For example, a
    // Rebuild with the cloud enabled that saw no StoreDidChange reports "Rebuild: " followed by
    // the localized StoreNotLoaded text.
    const auto end = [this, owner, watch, what](Outcome outcome, const QString& reason) {
        platform::NotificationCenter::defaultCenter().removeObserver(watch->token);
        if (!owner)
            return;
        const bool loaded = watch->loaded;
        const bool failed = !outcome.succeeded || (outcome.reloads && !loaded);
        const QString why
            = reason.isEmpty() ? LocalizedStrings::getLocalizedString(StoreNotLoaded) : reason;
        storeCommandEnded(loaded, failed, what + ": " + why);
    };
    manager->enqueue([weak, command, end] {
        // Held weakly so the queued command does not keep the manager alive; if the manager is
        // gone by now, the command is dropped.
        const auto store = weak.lock();
        if (!store)
            return;
        Outcome outcome;
        QString reason;
        try {
            outcome = command(*store);
        } catch (const std::exception& exception) {
            outcome.succeeded = false;
            reason = QString::fromUtf8(exception.what());
        }
        // The loads the command started are queued behind it, or behind the looks into a
        // missing identity marker they wait for: the check comes after them.
        store->enqueueWhenMarkerSettled([end, outcome, reason] {
            // end touches the screen, so it runs on the main queue.
            platform::dispatch::asyncMain([end, outcome, reason] { end(outcome, reason); });
        });
    });
}

void StoreCommands::storeCommandEnded(bool loaded, bool failed, const QString& reason)
{
    if (!m_owner)
        return;
    // A store that did load is left to refresh the screen itself; this cleanup is for the case
    // where none came.
    if (!loaded) {
        // No store came to end the wait: the screen shows what is there now, without the
        // overlay, even when that is nothing.
        m_owner->refreshView();
        m_owner->forceHideHud();
        if (platform::ui::ViewController* screen = m_owner->viewController();
            screen && screen->title() == LocalizedStrings::PleaseWait()) {
            // Restores the main grid screen's title, or an empty one when there is no grid record.
            const auto record = m_owner->mainGridViewController()
                ? m_owner->mainGridViewController()->screen()
                : nullptr;
            m_owner->setScreenTitle(record ? record->title : QString());
        }
    }
    if (failed)
        report(false, reason);
}
