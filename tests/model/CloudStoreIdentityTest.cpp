/*
 * Tests of the manager's store identity: where the identity is taken from (tentative value, cache
 * or marker file), how versioned markers and corruption marks are written and removed, and how
 * corruption, deletion and new identities written by another device drive reloads. They also cover
 * how imported changes are merged into the delegate's context and announced on the main thread,
 * and how marker presenters settle file conflicts and watch only their own file. Most tests start
 * a manager through the fixture, change marker files under the cloud folder the way another device
 * would, then wait for the manager's polling to react.
 */
#include "CloudStoreFixture.h"

#include "model/CSMCorruptedUUIDPresenter.h"
#include "model/CSMStoreUUIDPresenter.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/coredata/FileVersion.h"
#include "platform/coredata/MetadataQuery.h"
#include "platform/ui/Application.h"

#include <QThread>

#include <chrono>
#include <thread>

using namespace cloudstoretest;

namespace {

// A marker presenter that counts what reaches it.
class CountingPresenter : public CSMFileContentPresenter {
public:
    // Passes the label to the base presenter; it later appears in the presenter's own log lines.
    CountingPresenter(const QUrl& url, CloudStoreManager& manager)
        : CSMFileContentPresenter(url, manager, "CountingPresenter")
    {
    }
    // Atomic so the test thread can read the count while the presenter is running.
    void presentedItemDidChange() override { ++changes; }
    std::atomic<int> changes { 0 };
};

} // namespace

TEST_F(CloudStoreTest, AnIdentityComesFromTheTentativeOneElseTheCacheElseTheMarker)
{
    // With the cloud off no identity exists yet, so the thread-safe getter is empty.
    start(false);
    EXPECT_TRUE(manager->storeUUID_ThreadSafe().isEmpty());
    QString made;
    // storeUUID is called inside a queued job; it makes a new identity in the 36-character
    // hyphenated UUID form and keeps it as the tentative one.
    manager->enqueue([&] { made = manager->storeUUID(); }, true);
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(manager->tentativeStoreUUID(), made);

    const QString marker = manager->URLForCloudStoreUUID().toLocalFile();
    writeFile(marker, "MARKED");
    // Precedence is tentative first, then the cached marker value; only after
    // unsetTentativeStoreUUID does the marker's content show.
    EXPECT_EQ(manager->storeUUID_ThreadSafe(), made) << "a tentative identity wins";
    manager->unsetTentativeStoreUUID();
    EXPECT_EQ(manager->storeUUID_ThreadSafe(), "MARKED");
    writeFile(marker, "CHANGED");
    EXPECT_EQ(manager->storeUUID_ThreadSafe(), "MARKED") << "the cache answers until read again";
    EXPECT_EQ(manager->readStoreUUID(), "CHANGED");
    EXPECT_EQ(manager->storeUUID_ThreadSafe(), "CHANGED");
    // Once the marker is gone, readStoreUUID returns empty and the cache is emptied with it.
    QFile::remove(marker);
    EXPECT_TRUE(manager->readStoreUUID().isEmpty());
    EXPECT_TRUE(manager->storeUUID_ThreadSafe().isEmpty()) << "a missing marker clears the cache";
}

TEST_F(CloudStoreTest, WritingAnOlderVersionRemovesTheNewerMarkersAndItsCorruptionMark)
{
    start(false);
    // The default version writes the "+" marker; writing version 0 afterwards must remove that
    // newer marker.
    manager->enqueue([&] { manager->setStoreUUID("FIRST"); }, true);
    const QString logs = cloudFolder() + "/net.solvane.kivotab/CloudLogs/";
    EXPECT_EQ(readFile(logs + "StoreUUID+"), "FIRST");
    // A corruption mark naming the very identity about to be written; it is still removed when the
    // older version is written.
    writeFile(logs + "CorruptedUUID", "SECOND");
    manager->enqueue([&] { manager->setStoreUUID("SECOND", 0); }, true);
    EXPECT_EQ(readFile(logs + "StoreUUID"), "SECOND");
    EXPECT_FALSE(QFileInfo::exists(logs + "StoreUUID+"));
    EXPECT_FALSE(QFileInfo::exists(logs + "CorruptedUUID"));
    EXPECT_TRUE(delegate.logged("Removing StoreUUID+ (v1) to force version down to 0."));
    EXPECT_EQ(manager->storeUUID_ThreadSafe(), "SECOND");
}

TEST_F(CloudStoreTest, ACorruptionReportMarksOnlyTheStoreItNames)
{
    // The cloud store is loaded, so the active identity is the one a report without store URLs
    // applies to.
    start(true);
    const QString uuid = manager->activeCloudStoreUUID();
    const QString marker = manager->URLForCloudCorruptedUUID().toLocalFile();
    auto post = [](const QVariantMap& info) {
        platform::NotificationCenter::defaultCenter().post(
            CloudStoreManager::DidDetectCorruptionNotification, nullptr, info);
    };
    // A report whose store list names only an unrelated file leaves this store unmarked.
    post({ { CloudStoreManager::StoreURLsErrorKey,
        QVariantList { QUrl::fromLocalFile("/elsewhere/OTHER.sqlite") } } });
    drain();
    EXPECT_FALSE(QFileInfo::exists(marker));

    // With the delegate handling corruption the manager logs that the application handled it; the
    // delegate was called with healthy false, recorded as "corruption:0".
    delegate.handlesCorruption = true;
    post({});
    drain();
    EXPECT_EQ(readFile(marker), uuid.toLatin1()) << "a report naming no store marks this one";
    EXPECT_TRUE(delegate.logged("Application handled cloud corruption."));
    EXPECT_TRUE(delegate.allEvents().contains("corruption:0"));
}

TEST_F(CloudStoreTest, ACorruptionReportWithoutAnIdentityIsIgnored)
{
    // Local mode: no identity exists, so a corruption report has nothing to mark and handling
    // corruption returns false.
    start(false);
    platform::NotificationCenter::defaultCenter().post(
        CloudStoreManager::DidDetectCorruptionNotification, nullptr,
        { { CloudStoreManager::StoreURLsErrorKey, QVariantList { QUrl("file:///x") } } });
    drain();
    EXPECT_TRUE(manager->localCloudStoreCorruptedUUID().isEmpty());
    bool handled = true;
    manager->enqueue([&] { handled = manager->handleCloudContentCorruption(); }, true);
    EXPECT_FALSE(handled) << "with the cloud off there is nothing to handle";
}

TEST_F(CloudStoreTest, AHealthyDeviceRebuildsContentAnotherDeviceMarkedCorrupt)
{
    start(true);
    addDatabases({ "C1" });
    const QString uuid = manager->activeCloudStoreUUID();
    // Another device marks the store corrupt.
    writeFile(manager->URLForCloudCorruptedUUID().toLocalFile(), uuid.toLatin1());
    // A changed, non-empty identity shows that the healthy device rebuilt the content under a new
    // identity.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const QString now = manager->activeCloudStoreUUID();
            return !now.isEmpty() && now != uuid;
        },
        StoreWaitMs))
        << delegate.allLogs().join('\n').toStdString();
    drain();
    EXPECT_TRUE(delegate.logged("Cloud content corruption detected (device store is healthy)."));
    EXPECT_TRUE(delegate.logged(
        "Handling cloud corruption with default strategy: Rebuilding cloud content."));
    EXPECT_FALSE(QFileInfo::exists(manager->URLForCloudCorruptedUUID().toLocalFile()))
        << "the new identity starts without a mark";
    // The wait's result is not asserted because the delegate's context is replaced by the reload;
    // the following EXPECT reports any difference.
    testsupport::waitUntil([&] { return databaseIds() == QStringList { "C1" }; });
    EXPECT_EQ(databaseIds(), QStringList { "C1" });
}

TEST_F(CloudStoreTest, ACorruptDeviceClosesItsStoreAndWaits)
{
    start(true);
    // This device marks its own store corrupt, so the manager takes the corrupt-device path: it
    // detaches the store and waits for a rebuild elsewhere.
    manager->markCloudStoreCorrupted();
    drain();
    EXPECT_TRUE(delegate.logged("Cloud content corruption detected (device store is corrupt)."));
    EXPECT_TRUE(delegate.logged(
        "Handling cloud corruption with default strategy: Wait for a remote rebuild."));
    EXPECT_TRUE(manager->persistentStoreCoordinator()->persistentStores().isEmpty());
    EXPECT_TRUE(delegate.allEvents().contains("corruption:0"));
}

TEST_F(CloudStoreTest, ActivationOnASignedOutDeviceLooksAtTheAccountAgain)
{
    // Signed out before the manager starts, so both the old and the new identity token are absent.
    signOut();
    start(false);
    delegate.takeLogs();
    platform::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidBecomeActiveNotification);
    // Checked before any drain, so the token comparison has already run by the time post returns.
    EXPECT_TRUE(delegate.logged("Identity token changed: (null) -> (null)"));
    drain();
    EXPECT_EQ(delegate.loads, 1) << "the cloud is off: nothing reloads";

    // Signing in (the record removed, as the README says) is noticed and, with the cloud on,
    // the cloud store loads.
    platform::UserDefaults::standard().setBool(CloudStoreManager::CloudEnabledKey, true);
    // The cloud setting must be on before the second activation, or the sign-in would be noticed
    // without loading the cloud store.
    drain();
    // Removing the empty record is how these tests sign the machine back in.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    platform::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidBecomeActiveNotification);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return loadedStoreFile().startsWith(appSupport() + "/CloudStore/"); }, StoreWaitMs));
    EXPECT_TRUE(manager->cloudAvailable());
}

TEST_F(CloudStoreTest, AnyDefaultsChangeReloadsWhileNoStoreIsLoaded)
{
    // An unreadable local file makes the first load fail, which leaves the manager with no store
    // loaded.
    writeFile(appSupport() + "/Kivotab.sqlite", "no database");
    platform::UserDefaults::standard().setBool(CloudStoreManager::CloudEnabledKey, false);
    manager = CloudStoreManager::initStoreNamed("Kivotab", model(), {}, {}, {}, {}, &delegate);
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.failures >= 1; }, StoreWaitMs));
    QFile::remove(appSupport() + "/Kivotab.sqlite");
    // A change to an unrelated key is enough to reload while nothing is loaded; the garbage file
    // is gone, so this load succeeds locally.
    platform::UserDefaults::standard().setObject("anything", 1);
    waitForLoads(1);
    EXPECT_EQ(manager->enabledStore(), CloudStoreManager::EnabledStoreLocal);
}

TEST_F(CloudStoreTest, ANewIdentityFromAnotherDeviceLoadsItsStore)
{
    start(true);
    const QString first = manager->activeCloudStoreUUID();
    // Another device publishing a new identity: the manager must follow it and open the store
    // named after it.
    writeFile(
        manager->URLForCloudStoreUUID().toLocalFile(), "0A839837-0000-4DEE-9490-3F22311F4F9E");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return manager->activeCloudStoreUUID() == "0A839837-0000-4DEE-9490-3F22311F4F9E"; },
        StoreWaitMs))
        << delegate.allLogs().join('\n').toStdString();
    EXPECT_NE(first, manager->activeCloudStoreUUID());
    EXPECT_EQ(loadedStoreFile(),
        appSupport() + "/CloudStore/0A839837-0000-4DEE-9490-3F22311F4F9E.sqlite");
}

TEST_F(CloudStoreTest, CloudDataDeletedElsewhereFallsBackToTheLocalStore)
{
    start(true);
    addDatabases({ "C1" });
    const QString store = loadedStoreFile();
    // Removing the identity marker is what the manager treats as the cloud content deleted
    // elsewhere.
    QFile::remove(manager->URLForCloudStoreUUID().toLocalFile());
    // handlesDeletion is false by default, so the manager turns the cloud off itself, reloads the
    // local store as a second load and removes the cloud store file.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->cloudEnabled(); }, StoreWaitMs));
    waitForLoads(2);
    EXPECT_TRUE(delegate.logged("Handling cloud deletion."));
    EXPECT_TRUE(delegate.logged("Recovering from cloud deletion.  Falling back to local store."));
    EXPECT_EQ(loadedStoreFile(), appSupport() + "/Kivotab.sqlite");
    EXPECT_FALSE(QFileInfo::exists(store));
}

TEST_F(CloudStoreTest, ADelegateThatHandlesCloudDeletionKeepsTheCloudOn)
{
    // Set before start so the manager sees the deletion callback as answered from its first load
    // on.
    delegate.handlesDeletion = true;
    start(true);
    QFile::remove(manager->URLForCloudStoreUUID().toLocalFile());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return delegate.allEvents().contains("cloudDeletion"); }, StoreWaitMs));
    EXPECT_TRUE(manager->cloudEnabled());
}

TEST_F(CloudStoreTest, ImportedChangesAreMergedIntoTheDelegatesContextWhenItNamesOne)
{
    start(true);
    addDatabases({ "D1" });
    auto context = delegate.currentContext();
    cd::FetchRequest request("Database");
    auto* object = context->executeFetchRequest(request).value(0);
    ASSERT_TRUE(object);
    // Naming this context makes the manager merge the import into it.
    delegate.mergeInto = context.get();
    // Lists the one object as updated, in the form the import notification carries.
    QVariantMap info { { "updated", QVariantList { QVariant::fromValue(object->objectID()) } } };
    // What another machine changed underneath.
    auto other = std::make_shared<cd::ManagedObjectContext>();
    other->setPersistentStoreCoordinator(manager->persistentStoreCoordinator());
    // A second context on the same coordinator saves the rename, so the delegate's object stays
    // stale until a merge refreshes it.
    other->executeFetchRequest(request).value(0)->setValue("name", "Renamed");
    ASSERT_TRUE(other->save());
    std::atomic<bool> announced { false };
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        CloudStoreManager::StoreDidImportChangesNotification, manager.get(),
        [&](const platform::Notification&) { announced = platform::dispatch::isMainThread(); });
    // didImportChanges is called from a thread of its own, as a store would call it.
    std::thread importer([&] {
        manager->didImportChanges({ cd::DidImportUbiquitousContentChangesNotification,
            manager->persistentStoreCoordinator().get(), info });
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return announced.load(); }));
    importer.join();
    EXPECT_EQ(object->value("name"), "Renamed");
    EXPECT_TRUE(delegate.allLogs().join('\n').contains("Importing ubiquity changes into "
                                                       "application's MOC.  Changes:\n"));
    delegate.mergeInto = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The import's thread hands the merge to the main queue and goes on: it never waits for
// the main queue, which may itself be waiting for the manager to go (shutting down). The
// context is asked for and merged into in that one main-queue turn, and only then are the
// screens told.
TEST_F(CloudStoreTest, AnImportsThreadNeverWaitsForTheMainQueueToMerge)
{
    // The setup mirrors the previous test; this time the import is posted through the notification
    // center instead of calling didImportChanges.
    start(true);
    addDatabases({ "D1" });
    auto context = delegate.currentContext();
    cd::ManagedObject* object = context->executeFetchRequest(cd::FetchRequest("Database")).value(0);
    ASSERT_TRUE(object);
    delegate.mergeInto = context.get();
    auto other = std::make_shared<cd::ManagedObjectContext>();
    other->setPersistentStoreCoordinator(manager->persistentStoreCoordinator());
    other->executeFetchRequest(cd::FetchRequest("Database")).value(0)->setValue("name", "Renamed");
    ASSERT_TRUE(other->save());
    std::atomic<bool> announced { false };
    QString nameWhenAnnounced;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        CloudStoreManager::StoreDidImportChangesNotification, manager.get(),
        [&](const platform::Notification&) {
            // The name read here shows that the merge had already happened when the screens were
            // told.
            nameWhenAnnounced = object->value("name").toString();
            announced = true;
        });
    const QVariantMap info { { "updated",
        QVariantList { QVariant::fromValue(object->objectID()) } } };
    // Posted as the store posts an import, from a thread of its own, while the main queue
    // runs nothing.
    std::atomic<bool> posted { false };
    std::thread importer([&] {
        platform::NotificationCenter::defaultCenter().post(
            cd::DidImportUbiquitousContentChangesNotification,
            manager->persistentStoreCoordinator().get(), info);
        posted = true;
    });
    // Plain sleeps run no main-thread events, so `posted` turning true proves the post returned
    // without the main queue doing anything.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!posted && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(posted.load()) << "the import's thread waited for the main queue";
    // Still false: the merge and the announcement wait for the main queue, which has run nothing
    // yet.
    EXPECT_FALSE(announced.load());
    ASSERT_TRUE(testsupport::waitUntil([&] { return announced.load(); }));
    importer.join();
    EXPECT_EQ(nameWhenAnnounced, "Renamed");
    delegate.mergeInto = nullptr;
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(CloudStoreTest, MarkerConflictsSettleOnTheOldestIdentityAndTheNewestMark)
{
    start(false);
    // Presenters for the identity marker and the corruption mark, giving their file URLs and
    // conflict handling.
    auto storeUUID = CSMStoreUUIDPresenter::initWithUSM(*manager);
    auto corrupted = CSMCorruptedUUIDPresenter::initWithUSM(*manager);
    const QUrl idMarker = storeUUID->presentedItemURL();
    const QUrl markMarker = corrupted->presentedItemURL();

    // Nothing to resolve: the file stays as it is.
    writeFile(idMarker.toLocalFile(), "CURRENT");
    storeUUID->handleConflicts();
    EXPECT_EQ(readFile(idMarker.toLocalFile()), "CURRENT");

    // Conflict times 1000 s and 500 s after the epoch; the current file, written just now, is
    // newer than both.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QDateTime older = QDateTime::fromSecsSinceEpoch(500, Qt::UTC);
    cd::FileVersion::addConflictVersion(idMarker, "OLD", old);
    cd::FileVersion::addConflictVersion(idMarker, "OLDEST", older);
    // The identity settles on the oldest content, "OLDEST" at 500 s, and no conflict versions are
    // left unresolved.
    storeUUID->handleConflicts();
    EXPECT_EQ(readFile(idMarker.toLocalFile()), "OLDEST");
    EXPECT_TRUE(cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(idMarker).isEmpty());

    writeFile(markMarker.toLocalFile(), "CURRENT");
    cd::FileVersion::addConflictVersion(markMarker, "OLD", old);
    // The mark keeps the newest: the current file beats the version at 1000 s.
    corrupted->handleConflicts();
    EXPECT_EQ(readFile(markMarker.toLocalFile()), "CURRENT") << "the current one is the newest";
    EXPECT_TRUE(cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(markMarker).isEmpty());
}

TEST_F(CloudStoreTest, AMarkerQueryReportsOnlyItsOwnFileAndOnlyWhileStarted)
{
    start(false);
    const QUrl marker = manager->URLForCloudStoreUUID();
    auto presenter = std::make_shared<CountingPresenter>(marker, *manager);
    // The query starts asynchronously; 200 ms of events then pass before anything is written.
    presenter->start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return presenter->query()->isStarted(); }));
    testsupport::processEvents(200);
    // A file of the same name in another container is not this presenter's.
    writeFile(cloudFolder() + "/other.container/CloudLogs/StoreUUID+", "ELSEWHERE");
    testsupport::processEvents(300);
    EXPECT_EQ(presenter->changes, 0);

    writeFile(marker.toLocalFile(), "MINE");
    EXPECT_TRUE(testsupport::waitUntil([&] { return presenter->changes > 0; }));
    presenter->stop();
    testsupport::processEvents(100);
    const int seen = presenter->changes;
    // The 20 ms pause and the longer content (13 bytes against 4) give the second write a
    // different time and size, so a watch that was still running could not miss it.
    QThread::msleep(20);
    writeFile(marker.toLocalFile(), "AGAIN, LONGER");
    testsupport::processEvents(300);
    EXPECT_EQ(presenter->changes, seen);
}

TEST_F(CloudStoreTest, APresenterWithoutAFileHasNoQuery)
{
    signOut();
    start(false);
    // An empty URL gives no query; starting such a presenter only logs that the monitor could not
    // start.
    auto presenter = std::make_shared<CountingPresenter>(QUrl(), *manager);
    EXPECT_EQ(presenter->query(), nullptr);
    presenter->start();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return delegate.allLogs().contains("Couldn't start monitor query for , already running?");
    }));
    presenter->stop();
}
