/*
 * Application delegate that runs the launch sequence, owns the store stack and the cloud store
 * manager, and answers the manager's callbacks and notifications. didFinishLaunching installs
 * crash handling, claims the home folder lock, and builds settings, style and stores. waitForStore
 * then defers finishLaunching until the store reports ready or a wait elapses, whichever comes
 * first. Manager callbacks arrive off the main thread and are moved onto it: the context is saved
 * and dropped before a store loads and rebuilt after, and screens implementing CloudStoreProtocol
 * are told to reset or reload. Alerts are kept in QPointer members and matched by identity in
 * alertViewClickedButtonAtIndex, and shutdown tears everything down in order, releasing the home
 * lock last.
 */
#include "model/AppDelegate.h"

#include "model/CloudStoreManager.h"
#include "model/Database.h"
#include "model/DefaultContent.h"
#include "model/KivotabPrefernces.h"
#include "platform/Dispatch.h"
#include "platform/Folders.h"
#include "platform/HomeLock.h"
#include "platform/LocalNotifications.h"
#include "platform/Product.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/UbiquitousContent.h"
#include "platform/coredata/UbiquitousKeyValueStore.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "style/Theme.h"
#include "style/UIColor_Expanded.h"
#include "utilities/shell/BaseViewControllerProtocol.h"
#include "utilities/shell/CloudStoreProtocol.h"
#include "utilities/shell/DebugHelper.h"
#include "utilities/shell/HudProtocol.h"
#include "utilities/shell/MessageHelper.h"
#include "utilities/shell/RatePromptServices.h"
#include "utilities/shell/UncaughtExceptionHandler.h"
#include "utilities/store/JSONRecordWriter.h"
#include "utilities/store/StoreStack.h"
#include "utilities/text/LocalizedStrings.h"
#include "utilities/text/StringsLanguage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace cd = platform::coredata;
using platform::ui::AlertView;

// Store name passed to CloudStoreManager::initStoreNamed.
const QString AppDelegate::StoreName = QStringLiteral("Kivotab");
const QString AppDelegate::LocalStoreTitle = QStringLiteral("Local Store Problem");
const QString AppDelegate::LocalStoreMessage
    = QStringLiteral("Your datastore got corrupted and needs to be recreated.");
const QString AppDelegate::RecreateButton = QStringLiteral("Recreate");
const QString AppDelegate::CorruptionTitle = QStringLiteral("iCloud Store Corruption");
// The line feeds make room for the spinner.
const QString AppDelegate::HealingMessage
    = QStringLiteral("\n\n\n\nRebuilding cloud store to resolve corruption.");
const QString AppDelegate::CorruptedMessage
    = QStringLiteral("\n\n\n\nWaiting for another device to auto-correct the problem...");
const QString AppDelegate::DisableCloudButton = QStringLiteral("Disable iCloud");
const QString AppDelegate::FixNowButton = QStringLiteral("Fix Now");
const QString AppDelegate::WarningTitle = QStringLiteral("Fix iCloud Now");
const QString AppDelegate::WarningMessage = QStringLiteral(
    "This problem can usually be auto\u2011corrected by opening the app on another device where "
    "you recently made changes.\nIf you wish to correct the problem from this device anyway, it "
    "is possible that recent changes on another device will be lost.");
const QString AppDelegate::BackButton = QStringLiteral("Back");
const QString AppDelegate::FixAnywayButton = QStringLiteral("Fix Anyway");
// keepUnsavedChanges puts the current time as yyyy-MM-dd HH.mm.ss.zzz into %1, so each file's name
// differs down to the millisecond.
const QString AppDelegate::UnsavedChangesFile = QStringLiteral("Unsaved changes %1.json");
const QString AppDelegate::UnsavedChangesKept
    = QStringLiteral("The changes could not be saved before the store changed. They were kept "
                     "in \u201c%1\u201d in the Documents folder.");
// tellMissingChanges fills %1 with the quoted machine name or "another machine", and %2 with the
// optional " since <time>" part. A machine "Desk" with no time gives "Changes saved on “Desk” have
// not reached…".
const QString AppDelegate::MissingChangesMessage
    = QStringLiteral("Changes saved on %1%2 have not reached this machine: some of them are "
                     "missing from the cloud folder. Everything else is up to date. Opening "
                     "Kivotab on that machine sends them again.");
const QString AppDelegate::MissingChangesSince = QStringLiteral(" since %1");
const QString AppDelegate::MissingChangesMachine = QStringLiteral("\u201c%1\u201d");
const QString AppDelegate::MissingChangesUnknownMachine = QStringLiteral("another machine");
const QString AppDelegate::UnsavedChangesLost
    = QStringLiteral("The changes could not be saved before the store changed, and could not "
                     "be kept in the Documents folder either.");
const QString AppDelegate::AlreadyRunningTitle = QStringLiteral("Already Running");
// claimHome fills %1 with the product name and %2 with the home path in native separators.
const QString AppDelegate::AlreadyRunningMessage
    = QStringLiteral("%1 is already running with this home (\u201c%2\u201d). Only one copy can "
                     "use a home at a time: this one ends.");
// observeCloudSettings fills %1 with the FilePathKey value of the notification.
const QString AppDelegate::CloudSettingsUnreadableMessage
    = QStringLiteral("The cloud settings file \u201c%1\u201d cannot be read. Changes to the "
                     "cloud settings are kept on this computer and written to it once it can "
                     "be read again.");

namespace {

// Where the spinner of the corruption alerts sits on the alert's card.
constexpr double kSpinnerCenterY = 90.0;

// Reads the colour text stored under the colour-value column id of a settings dictionary. Empty
// text, or text that colorWithString cannot parse, gives an invalid QVariant, which the colour
// getters pass on unchanged.
QVariant colorFromDictionary(const QVariant& dictionary)
{
    const QString text = dictionary.toMap().value(DefaultContent::ColorValueColumnId).toString();
    if (text.isEmpty())
        return {};
    const auto color = UIColor_Expanded::colorWithString(text);
    return color ? QVariant::fromValue(*color) : QVariant();
}

// False for a deleted alert, whose QPointer is null, as well as for a hidden one.
bool isShowing(const QPointer<AlertView>& alert)
{
    return alert && alert->isVisible();
}

} // namespace

AppDelegate::AppDelegate(QObject* parent)
    : KivoAppDelegate(parent)
{
}

// shutdown checks m_shutDown first, so destruction after an explicit shutdown does nothing more.
AppDelegate::~AppDelegate()
{
    shutdown();
}

// Null when the shared delegate is not an AppDelegate.
AppDelegate* AppDelegate::ApplicationDelegate()
{
    return qobject_cast<AppDelegate*>(KivoAppDelegate::ApplicationDelegate());
}

// ---------------------------------------------------------------------------------------
// Launch

bool AppDelegate::didFinishLaunching()
{
    // The crash handler comes first, so a failure in any later step is caught by it.
    installCrashHandler();
    // Then the home: a second copy on it would write the same settings and stores.
    if (!claimHome())
        return false;
    configureRatePrompt();
    makeSettings();
    // The strings table of this run; a language chosen in the settings shows next start.
    StringsLanguage::load();
    makeStyle();
    tellRatePromptLaunched();
    applyStatusBarStyle();
    writeVersion();
    redirectDebugLog();
    // Read once here: waitForStore picks the cloud or local wait from this value, even if the
    // setting changes later.
    m_cloudChosenAtLaunch
        = platform::UserDefaults::standard().boolForKey(CloudStoreManager::CloudEnabledKey);
    // The manager must exist before observeStore, which registers only with this manager as sender
    // and does nothing without it.
    makeStoreManager();
    observeStore();
    observeCloudSettings();
    // Returns before the store loads; finishLaunching runs later from the event loop.
    waitForStore();
    return true;
}

// Returns false only when another copy holds the lock. An unavailable lock is logged and launch
// goes on. The refusal is shown as an alert, and its button emits launchRefused.
bool AppDelegate::claimHome()
{
    const QString home = platform::Folders::home();
    auto outcome = platform::HomeLock::Outcome::Unavailable;
    QString problem;
    // The lock stays held in m_homeLock until shutdown resets it.
    m_homeLock = platform::HomeLock::take(home, &outcome, &problem);
    if (outcome == platform::HomeLock::Outcome::Unavailable) {
        // A file system without locks keeps the application from nothing else.
        DebugHelper::singleton().logMessage(
            QStringLiteral("The home could not be locked for this copy: %1").arg(problem));
    }
    if (outcome != platform::HomeLock::Outcome::HeldElsewhere)
        return true;
    const QString message = AlreadyRunningMessage.arg(
        QString::fromLatin1(Product::name), QDir::toNativeSeparators(home));
    // Also for whoever started it from a terminal or a script.
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    platform::ui::Application::shared().makeKeyAndVisible();
    m_alreadyRunningAlert
        = showAlert(AlreadyRunningTitle, message, MessageHelper::OkButtonTitle, {}, false);
    return false;
}

void AppDelegate::observeCloudSettings()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<AppDelegate> self(this);
    // The token joins m_observers so that shutdown removes it; messages are dropped once shutting
    // down.
    m_observers << center.addObserver(
        cd::UbiquitousKeyValueStore::FileUnreadableNotification, nullptr,
        [self](const platform::Notification& note) {
            if (!self || self->m_shutDown)
                return;
            MessageHelper::ShowMessage(
                CloudSettingsUnreadableMessage.arg(
                    note.userInfo.value(cd::UbiquitousKeyValueStore::FilePathKey).toString()),
                true);
        },
        true);
    // Off the main thread: the cloud folder may be on a slow share.
    platform::dispatch::asyncGlobal(
        [] { cd::UbiquitousKeyValueStore::defaultStore().synchronize(); });
}

void AppDelegate::installCrashHandler()
{
    installUncaughtExceptionHandler();
}

// Without a prompt service nothing is configured; the thresholds are class constants.
void AppDelegate::configureRatePrompt()
{
    RatePromptServices* prompt = RatePromptServices::instance();
    if (!prompt)
        return;
    prompt->setAppId(getAppid());
    prompt->setDaysUntilPrompt(DaysUntilPrompt);
    prompt->setUsesUntilPrompt(UsesUntilPrompt);
    prompt->setSignificantEventsUntilPrompt(SignificantEventsUntilPrompt);
    prompt->setTimeBeforeReminding(TimeBeforeReminding);
}

void AppDelegate::makeSettings()
{
    // The preferences object is installed before its defaults are registered.
    setCurrentPreferences(std::make_shared<KivotabPrefernces>());
    KivotabPrefernces::registerDefaults();
}

void AppDelegate::makeStyle()
{
    setCurrentStyle(Theme::getDefaultTheme());
}

void AppDelegate::tellRatePromptLaunched()
{
    if (RatePromptServices* prompt = RatePromptServices::instance())
        prompt->appLaunched(true);
}

void AppDelegate::applyStatusBarStyle()
{
    if (auto* style = dynamic_cast<Theme*>(currentStyle()))
        style->applyStyleToStatusBar();
}

void AppDelegate::writeVersion()
{
    setVestionInSettings();
}

void AppDelegate::redirectDebugLog()
{
    // The log goes to a file only when the debug setting is on at launch.
    Preferences* settings = currentPreferences();
    if (settings && settings->debug())
        DebugHelper::singleton().logToFile();
}

// On failure it shows the error and leaves m_stack, m_model and the manager unset, so observeStore
// adds nothing and waitForStore finishes launching at once. StoreStack::install takes ownership
// while m_stack keeps a raw pointer, which stack() checks against the installed instance before
// use.
void AppDelegate::makeStoreManager()
{
    platform::Error error;
    std::unique_ptr<StoreStack> made = StoreStack::make(&error);
    if (!made) {
        // Without the model there is no store: the screens find nothing.
        MessageHelper::ShowError(error);
        return;
    }
    m_model = made->model();
    m_stack = made.get();
    StoreStack::install(std::move(made));
    m_cloudStoreManager
        = CloudStoreManager::initStoreNamed(StoreName, m_model, {}, {}, {}, {}, this);
}

// Every observer filters on this manager as sender. Will-change resets screens, did-change and
// imported changes reload them, and missing changes show a message. These lambdas capture a raw
// this, so shutdown has to remove them before the delegate goes away.
void AppDelegate::observeStore()
{
    if (!m_cloudStoreManager)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    const void* sender = m_cloudStoreManager.get();
    m_observers << center.addObserver(CloudStoreManager::StoreWillChangeNotification, sender,
        [this](const platform::Notification& note) { resetFetchedResults(note); });
    m_observers << center.addObserver(CloudStoreManager::StoreDidChangeNotification, sender,
        [this](const platform::Notification& note) { reloadFetchedResults(note); });
    m_observers << center.addObserver(CloudStoreManager::StoreDidImportChangesNotification, sender,
        [this](const platform::Notification& note) { reloadFetchedResults(note); });
    m_observers << center.addObserver(CloudStoreManager::StoreMissesChangesNotification, sender,
        [this](const platform::Notification& note) { tellMissingChanges(note); });
}

// When m_launchWait is set, it replaces the timer and the storeReady wait and receives the wait
// time and a callback. Otherwise, with the store ready or no manager, finishLaunching is queued at
// once; if not, it runs on the first of the timeout and storeReady. The shared finished flag keeps
// finishLaunching to one call, for example when storeReady fires and the timer later elapses.
void AppDelegate::waitForStore()
{
    const bool cloud = m_cloudStoreManager && m_cloudChosenAtLaunch;
    const int wait = cloud ? CloudLaunchWaitMs : LocalLaunchWaitMs;
    QPointer<AppDelegate> self(this);
    auto finished = std::make_shared<bool>(false);
    auto done = [self, finished] {
        if (*finished || !self)
            return;
        *finished = true;
        self->finishLaunching();
    };
    if (m_launchWait) {
        m_launchWait(wait, [done] { platform::dispatch::asyncMain(done); });
        return;
    }
    // The event loop runs while the store loads: the window never stops answering.
    if (m_storeReady || !m_cloudStoreManager) {
        platform::dispatch::asyncMain(done);
        return;
    }
    QTimer::singleShot(wait, this, done);
    connect(this, &AppDelegate::storeReady, this, done, Qt::SingleShotConnection);
}

// Skipped after shutdown. It sets m_launched, routes local notifications to
// didReceiveLocalNotification, then emits launchFinished.
void AppDelegate::finishLaunching()
{
    if (m_shutDown)
        return;
    m_launched = true;
    // Reminders that came due while the application was not running arrive now.
    QPointer<AppDelegate> self(this);
    platform::LocalNotifications::shared().start(
        [self](const platform::LocalNotification& notification) {
            if (self)
                self->didReceiveLocalNotification(notification);
        });
    emit launchFinished();
}

// Runs once, guarded by m_shutDown. Notifications and observers stop first so no callback reaches
// a half-torn delegate. The manager then loses its delegate and its queue drains, and the context
// is saved and dropped while the stack still exists. Only after that do the manager and stack go,
// the alerts lose their delegate, and the home lock is released.
void AppDelegate::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    platform::LocalNotifications::shared().stop();
    auto& center = platform::NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_observers))
        center.removeObserver(token);
    m_observers.clear();
    if (m_cloudStoreManager) {
        m_cloudStoreManager->setDelegate(nullptr);
        // A job that took the delegate before it was cleared may still be waiting for the
        // main queue: let the queue come past this point with the main queue running.
        auto passed = std::make_shared<std::atomic<bool>>(false);
        m_cloudStoreManager->enqueue([passed] { *passed = true; }, false, false);
        // Spins the event loop in 10 ms slices until the marker job runs, so main-queue work that
        // earlier jobs wait on can still run.
        while (!*passed)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    unloadContext();
    // The stores close with the manager.
    m_cloudStoreManager.reset();
    if (m_stack && StoreStack::instance() == m_stack)
        StoreStack::install(nullptr);
    m_stack = nullptr;
    for (const auto& alert : { m_corruptedAlert, m_healingAlert, m_warningAlert, m_localStoreAlert,
             m_alreadyRunningAlert })
        if (alert)
            alert->setDelegate(nullptr);
    // Last: the home is this copy's until its stores are closed.
    m_homeLock.reset();
}

// ---------------------------------------------------------------------------------------
// Application

bool AppDelegate::openURL(const QUrl& url)
{
    // An empty URL is accepted silently. Any other shows its file name with the save-success text,
    // and every URL is reported as handled.
    if (url.isEmpty())
        return true;
    const QString name = QFileInfo(url.path()).fileName();
    MessageHelper::ShowMessage(
        QStringLiteral("%1 %2").arg(name, LocalizedStrings::SaveSuccess()), platform::Error());
    return true;
}

// Shows the notification body and sets the badge to one less than the notification's number: a
// notification carrying 3 leaves 2.
void AppDelegate::didReceiveLocalNotification(const platform::LocalNotification& notification)
{
    MessageHelper::ShowMessage(notification.alertBody, platform::Error());
    platform::ui::Application::shared().setApplicationIconBadgeNumber(
        notification.applicationIconBadgeNumber - 1);
}

// ---------------------------------------------------------------------------------------
// Store stack and settings

StoreStack* AppDelegate::stack() const
{
    // Null once another stack has been installed or the install cleared, so callers never use a
    // stack this delegate no longer installed.
    return m_stack && StoreStack::instance() == m_stack ? m_stack : nullptr;
}

// When makeStoreManager left no model, builds a stack only to take its model; that stack is not
// installed and goes away here.
std::shared_ptr<const cd::ManagedObjectModel> AppDelegate::managedObjectModel() const
{
    if (!m_model) {
        if (auto made = StoreStack::make())
            m_model = made->model();
    }
    return m_model;
}

std::shared_ptr<cd::PersistentStoreCoordinator> AppDelegate::persistentStoreCoordinator() const
{
    // Always null; coordinators reach this delegate only through
    // cloudStoreManagerDidLoadStoreForCoordinator.
    return nullptr;
}

// True when there is nothing to save or the save succeeded. False with no context, or after
// showing the error of a failed save. The save runs through performBlockAndWait on the context,
// and an empty error is replaced by a generic one so a message always appears.
bool AppDelegate::saveContext()
{
    cd::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    if (!context->hasChanges())
        return true;
    platform::Error error;
    bool saved = false;
    context->performBlockAndWait([&] { saved = context->save(&error); });
    if (saved)
        return true;
    if (error.isNull())
        error = platform::Error::withDescription(QStringLiteral("NSCocoaErrorDomain"), 134030,
            QStringLiteral("The changes could not be saved."));
    MessageHelper::ShowError(error);
    return false;
}

KivotabPrefernces* AppDelegate::kivotabPreferences() const
{
    return qobject_cast<KivotabPrefernces*>(currentPreferences());
}

QString AppDelegate::getAppid()
{
    // Identifier from Product::identifier; configureRatePrompt passes it to the rate prompt.
    return QString::fromLatin1(Product::identifier);
}

QString AppDelegate::getKivotabUrl(const QString& path, bool isSecure)
{
    return QStringLiteral("%1://%2/kivotab/%3")
        .arg(isSecure ? QStringLiteral("https") : QStringLiteral("http"), WebSiteHost, path);
}

// ---------------------------------------------------------------------------------------
// Colours and screens

QVariant AppDelegate::barColor() const
{
    // Each bar, image and tile colour is read through colorFromDictionary and is invalid when the
    // settings or the colour are missing.
    KivotabPrefernces* settings = kivotabPreferences();
    return settings ? colorFromDictionary(settings->barthemeColor()) : QVariant();
}

QVariant AppDelegate::imageColor() const
{
    KivotabPrefernces* settings = kivotabPreferences();
    return settings ? colorFromDictionary(settings->imagethemeColor()) : QVariant();
}

QVariant AppDelegate::tilesColor() const
{
    KivotabPrefernces* settings = kivotabPreferences();
    return settings ? colorFromDictionary(settings->tilesthemeColor()) : QVariant();
}

bool AppDelegate::cloudAvailable() const
{
    // True only when the manager reports the cloud both available and enabled.
    return m_cloudStoreManager && m_cloudStoreManager->cloudAvailable()
        && m_cloudStoreManager->cloudEnabled();
}

bool AppDelegate::cloudEnabled() const
{
    return m_cloudStoreManager && m_cloudStoreManager->cloudEnabled();
}

void AppDelegate::hideHud()
{
    // Only a current screen implementing HudProtocol is asked to hide its HUD.
    if (auto* hud = dynamic_cast<HudProtocol*>(currentViewController()))
        hud->hideHud();
}

void AppDelegate::setCloudStoreManager(std::shared_ptr<CloudStoreManager> manager)
{
    // Swaps the manager without touching observers, which stay registered with the previous
    // manager as sender.
    m_cloudStoreManager = std::move(manager);
}

Database* AppDelegate::database() const
{
    return m_database;
}

void AppDelegate::setDatabase(Database* database)
{
    // unloadContext clears this when the context is dropped.
    m_database = database;
}

platform::ui::Window* AppDelegate::window() const
{
    return platform::ui::Application::shared().keyWindow();
}

// ---------------------------------------------------------------------------------------
// Store callbacks

void AppDelegate::cloudStoreManagerWillLoadStoreIsCloud(CloudStoreManager&, bool)
{
    // The store's queue waits while the main thread saves, so nothing of the old store is
    // lost to the change.
    QPointer<AppDelegate> self(this);
    platform::dispatch::syncMain([self] {
        if (self)
            self->unloadContext();
    });
}

// Does nothing without a stack or context. Pending changes are saved first, and if that fails they
// go to a file through keepUnsavedChanges before the context is dropped.
void AppDelegate::unloadContext()
{
    StoreStack* current = stack();
    cd::ManagedObjectContext* context = current ? current->context() : nullptr;
    if (!context)
        return;
    if (context->hasChanges()) {
        platform::Error error;
        if (!context->save(&error))
            keepUnsavedChanges(*context, error);
    }
    // From here until the next load there is no context: fetches find nothing.
    m_database = nullptr;
    current->dropContext();
}

// Writes inserted and updated objects (deletions are not kept) as JSON to a time-stamped file in
// Documents. QSaveFile commits only a complete write, so a failed write leaves no partial file.
// The message names the file, or says the changes were lost when writing failed or produced
// nothing.
void AppDelegate::keepUnsavedChanges(
    cd::ManagedObjectContext& context, const platform::Error& error)
{
    DebugHelper::singleton().logError(error, false);
    QList<cd::ManagedObject*> objects = context.insertedObjects();
    objects += context.updatedObjects();
    const QByteArray records = JSONRecordWriter::write(objects);
    const QString name = UnsavedChangesFile.arg(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss.zzz")));
    QSaveFile file(platform::Folders::documents() + '/' + name);
    const bool kept = !records.isNull() && file.open(QIODevice::WriteOnly)
        && file.write(records) == records.size() && file.commit();
    MessageHelper::ShowMessage(kept ? UnsavedChangesKept.arg(name) : UnsavedChangesLost, error);
}

void AppDelegate::cloudStoreManagerDidLoadStoreForCoordinator(
    CloudStoreManager&, const std::shared_ptr<cd::PersistentStoreCoordinator>& coordinator, bool)
{
    QPointer<AppDelegate> self(this);
    // The context is there before the manager says the store changed.
    platform::dispatch::syncMain([self, coordinator] {
        if (self)
            self->makeContext(coordinator);
    });
    // storeDidLoad is queued rather than run inline, so the manager's queue does not wait for it.
    platform::dispatch::asyncMain([self] {
        if (self)
            self->storeDidLoad();
    });
}

void AppDelegate::makeContext(const std::shared_ptr<cd::PersistentStoreCoordinator>& coordinator)
{
    if (StoreStack* current = stack())
        current->makeContext(coordinator);
}

// Dismisses any open corruption or warning alert through its cancel button. While a context exists
// and the defaults are not yet marked loaded, it loads the default table definitions and then
// refreshes the current screen. Finally it marks the store ready, which lets waitForStore finish
// launching.
void AppDelegate::storeDidLoad()
{
    if (m_shutDown)
        return;
    for (AlertView* alert : { m_corruptedAlert.data(), m_warningAlert.data() }) {
        if (alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), true);
    }
    KivotabPrefernces* settings = kivotabPreferences();
    if (settings && !settings->defaultTemplatesLoaded() && managedObjectContext()) {
        // Marked loaded only when it was: a load that failed is tried again at the next.
        if (Database::loadDefaultTemplates())
            settings->setDefaultTemplatesLoaded(true);
        else
            DebugHelper::singleton().logMessage(
                QStringLiteral("The default table definitions could not all be loaded."));
        if (auto* screen = dynamic_cast<BaseViewControllerProtocol*>(currentViewController()))
            screen->refreshView();
    }
    markStoreReady();
}

// storeReady is emitted only the first time; later loads do not emit it again.
void AppDelegate::markStoreReady()
{
    if (m_storeReady)
        return;
    m_storeReady = true;
    emit storeReady();
}

// Null off the main thread, so the manager never gets the main context on its own queue.
cd::ManagedObjectContext* AppDelegate::cloudStoreManagerManagedObjectContextForUbiquityChanges(
    CloudStoreManager& manager, const platform::Notification&)
{
    // Asked on the main queue, where the context lives; none once shutting down began.
    if (m_shutDown || !platform::dispatch::isMainThread())
        return nullptr;
    return managedObjectContextForUbiquityChangesInManager(manager);
}

cd::ManagedObjectContext* AppDelegate::managedObjectContextForUbiquityChangesInManager(
    CloudStoreManager&)
{
    return managedObjectContext();
}

// Always marks the store ready, so launching does not wait out the full timeout. Only a local
// store failure shows the recreate alert, and only one such alert is shown at a time.
void AppDelegate::cloudStoreManagerFailedLoadingStoreWithCause(
    CloudStoreManager&, qint32, const QVariant&, bool wasCloud)
{
    QPointer<AppDelegate> self(this);
    platform::dispatch::asyncMain([self, wasCloud] {
        if (!self)
            return;
        self->hideHud();
        self->markStoreReady();
        // The manager answers a cloud failure itself.
        if (wasCloud || isShowing(self->m_localStoreAlert))
            return;
        self->m_localStoreAlert
            = self->showAlert(LocalStoreTitle, LocalStoreMessage, {}, { RecreateButton }, false);
    });
}

// Returns healthy at once, and the alert follows on the main thread. A healthy store shows the
// healing alert with a spinner. Otherwise the corrupted alert appears, unless the healing or
// warning alert is already showing.
bool AppDelegate::cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(
    CloudStoreManager&, bool healthy)
{
    QPointer<AppDelegate> self(this);
    platform::dispatch::asyncMain([self, healthy] {
        if (!self)
            return;
        if (healthy) {
            if (isShowing(self->m_healingAlert))
                return;
            self->hideHud();
            self->m_healingAlert = self->showAlert(
                CorruptionTitle, HealingMessage, {}, { DisableCloudButton }, true);
            return;
        }
        if (isShowing(self->m_healingAlert) || isShowing(self->m_warningAlert))
            return;
        self->hideHud();
        self->showCorruptedAlert();
    });
    return healthy;
}

void AppDelegate::cloudStoreManagerLog(CloudStoreManager&, const QString& message)
{
    DebugHelper::singleton().logMessage(message);
}

// ---------------------------------------------------------------------------------------
// Store notifications

void AppDelegate::resetFetchedResults(const platform::Notification&)
{
    tellScreens(false);
}

void AppDelegate::reloadFetchedResults(const platform::Notification&)
{
    tellScreens(true);
}

void AppDelegate::tellMissingChanges(const platform::Notification& notification)
{
    const QVariantMap& info = notification.userInfo;
    const QString machine = info.value(cd::UbiquitousContent::MissingMachineKey).toString();
    // MissingSinceKey holds seconds since the epoch, turned into milliseconds below (1.5 becomes
    // 1500). Zero or a missing value leaves out the " since" part.
    const double since = info.value(cd::UbiquitousContent::MissingSinceKey).toDouble();
    const QString when = since > 0
        ? MissingChangesSince.arg(QLocale().toString(
            QDateTime::fromMSecsSinceEpoch(qint64(since * 1000)), QLocale::ShortFormat))
        : QString();
    MessageHelper::ShowMessage(
        MissingChangesMessage.arg(
            machine.isEmpty() ? MissingChangesUnknownMachine : MissingChangesMachine.arg(machine),
            when),
        false);
}

// Collects the screens of the current navigation stack, or the current screen alone, and queues
// one call per screen implementing CloudStoreProtocol: cloudStoreLoaded when loaded is true,
// cloudStoreUnloaded otherwise. Each call is queued separately behind a QPointer, so a screen
// closed in the meantime is skipped.
void AppDelegate::tellScreens(bool loaded)
{
    // The navigation stack belongs to the main thread: it is read there.
    QPointer<AppDelegate> self(this);
    platform::dispatch::asyncMain([self, loaded] {
        if (!self || self->m_shutDown)
            return;
        platform::ui::ViewController* current = self->currentViewController();
        if (!current)
            return;
        auto* navigation = current->navigationController();
        // A current controller that is itself a navigation controller supplies its own stack.
        if (!navigation)
            navigation = qobject_cast<platform::ui::NavigationController*>(current);
        const QList<platform::ui::ViewController*> stack = navigation
            ? navigation->viewControllers()
            : QList<platform::ui::ViewController*> { current };
        for (platform::ui::ViewController* controller : stack) {
            if (!dynamic_cast<CloudStoreProtocol*>(controller))
                continue;
            QPointer<platform::ui::ViewController> screen(controller);
            platform::dispatch::asyncMain([screen, loaded] {
                auto* store = dynamic_cast<CloudStoreProtocol*>(screen.data());
                if (!store)
                    return;
                if (loaded)
                    store->cloudStoreLoaded();
                else
                    store->cloudStoreUnloaded();
            });
        }
    });
}

// ---------------------------------------------------------------------------------------
// Alerts

AlertView* AppDelegate::showAlert(const QString& title, const QString& message,
    const QString& cancel, const QStringList& others, bool spinner)
{
    // The alert gets this delegate, so its clicks come to alertViewClickedButtonAtIndex. Callers
    // keep the returned pointer in a QPointer member to recognise them there.
    auto* alert = new AlertView(title, message, this, cancel, others);
    if (spinner) {
        auto* indicator = new platform::ui::ActivityIndicatorView(
            platform::ui::ActivityIndicatorView::Style::WhiteLarge);
        // White does not show on the light card of our alerts.
        indicator->setColor(QColor(110, 110, 110));
        indicator->startAnimating();
        alert->setAccessoryView(indicator, kSpinnerCenterY);
    }
    alert->show();
    // Ends ignoring interaction events so that input can reach the alert just shown.
    platform::ui::Device::current().endIgnoringInteractionEvents();
    return alert;
}

// Replaces m_corruptedAlert each time it is shown, for example when Back on the warning alert
// comes back here.
AlertView* AppDelegate::showCorruptedAlert()
{
    m_corruptedAlert = showAlert(
        CorruptionTitle, CorruptedMessage, {}, { DisableCloudButton, FixNowButton }, true);
    return m_corruptedAlert;
}

// Matches the clicked alert against the tracked ones. Other buttons are counted from
// firstOtherButtonIndex: on the corrupted alert, first is DisableCloudButton and first + 1 is
// FixNowButton, which opens the warning alert. On the warning alert, FixAnywayButton rebuilds the
// cloud content and BackButton shows the corrupted alert again.
void AppDelegate::alertViewClickedButtonAtIndex(AlertView* alert, int buttonIndex)
{
    if (!alert)
        return;
    if (alert == m_alreadyRunningAlert) {
        emit launchRefused();
        return;
    }
    const int first = alert->firstOtherButtonIndex();
    if (alert == m_healingAlert) {
        if (buttonIndex == first && m_cloudStoreManager)
            m_cloudStoreManager->setCloudEnabled(false);
        return;
    }
    if (alert == m_corruptedAlert) {
        if (buttonIndex == first && m_cloudStoreManager)
            m_cloudStoreManager->setCloudEnabled(false);
        else if (buttonIndex == first + 1)
            m_warningAlert
                = showAlert(WarningTitle, WarningMessage, BackButton, { FixAnywayButton }, false);
        return;
    }
    if (alert == m_warningAlert) {
        if (buttonIndex == alert->cancelButtonIndex())
            showCorruptedAlert();
        else if (buttonIndex == first && m_cloudStoreManager)
            m_cloudStoreManager->rebuildCloudContentFromCloudStoreOrLocalStore(true);
        return;
    }
    // Only the RecreateButton of the local store alert acts; any other click leaves things as they
    // are.
    if (alert == m_localStoreAlert && buttonIndex == first) {
        if (m_cloudStoreManager)
            m_cloudStoreManager->deleteLocalStore();
        // The new, empty store gets the default content again.
        if (KivotabPrefernces* settings = kivotabPreferences())
            settings->setDefaultTemplatesLoaded(false);
    }
}
