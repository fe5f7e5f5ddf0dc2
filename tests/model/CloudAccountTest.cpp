#include "CloudStoreFixture.h"
#include "common/TestSupport.h"

#include "model/CSMStoreUUIDPresenter.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/coredata/ChangeSet.h"
#include "platform/coredata/FileCoordinator.h"
#include "platform/coredata/FileVersion.h"
#include "platform/ui/Application.h"

#include <QCryptographicHash>
#include <QDirIterator>

using namespace cloudstoretest;

namespace {

const QString SecondAccountToken = QStringLiteral("SECOND-ACCOUNT");
const QString SecondIdentity = QStringLiteral("0B0B0B0B-0000-4000-8000-000000000002");

// The cloud folder's account as seen from its inside, and the paths of its files.
QString containerOf(const QString& cloudRoot)
{
    return cloudRoot + "/net.solvane.kivotab";
}

QString markerIn(const QString& cloudRoot)
{
    return containerOf(cloudRoot) + "/CloudLogs/StoreUUID+";
}

using testsupport::writeWhole;

// A change set another machine saved into the store of the identity: one Database row.
void saveRowFromAnotherMachine(const QString& cloudRoot, const QString& identity, const QString& id)
{
    cd::ChangeSet set;
    set.peer = QStringLiteral("ANOTHER-MACHINE");
    set.sequence = 1;
    set.time = 1000;
    cd::ChangeSet::Change change;
    change.kind = cd::ChangeSet::Change::Kind::Insert;
    change.entity = QStringLiteral("Database");
    change.object = QStringLiteral("OBJECT-") + id;
    change.version = 1000;
    change.values = { { "id", id }, { "name", "Name " + id }, { "mtimestamp", 1000.0 } };
    set.changes << change;
    writeWhole(containerOf(cloudRoot) + "/CloudLogs/" + identity + "/" + set.peer + "/" + identity
            + "/" + cd::ChangeSet::fileName(1),
        set.toJson());
}

// The second account's folder, laid out aside before it takes the place: its token, the
// marker naming its store, and a row one of its machines saved there.
QString laySecondAccountAside()
{
    const QString prepared = cloudFolder() + ".prepared";
    writeWhole(
        prepared + "/" + cd::CloudContainer::IdentityTokenFileName, SecondAccountToken.toLatin1());
    writeWhole(markerIn(prepared), SecondIdentity.toLatin1());
    saveRowFromAnotherMachine(prepared, SecondIdentity, "s");
    return prepared;
}

// Every file under the folder, with a digest of its content.
QMap<QString, QByteArray> filesIn(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path),
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5));
    }
    return files;
}

bool isEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The cloud folder as one account's machines share it, taken away and put back whole.
class CloudAccountTest : public CloudStoreTest {
protected:
    static QString firstAway() { return cloudFolder() + ".first"; }
    static QString secondAway() { return cloudFolder() + ".second"; }

    QString localStore() const { return appSupport() + "/Kivotab.sqlite"; }

    // The rows a new machine of the account finds in the identity's cloud content (with
    // their names: "id:name").
    QStringList rowsAnotherMachineSees(const QString& identity, bool withNames = false)
    {
        const QString replica = QStringLiteral("%1/another-machine-%2/%3.sqlite")
                                    .arg(testsupport::homePath())
                                    .arg(++m_machines)
                                    .arg(identity);
        QDir().mkpath(QFileInfo(replica).absolutePath());
        auto coordinator = std::make_shared<cd::PersistentStoreCoordinator>(model());
        platform::Error error;
        auto store = coordinator->addPersistentStore(cd::SQLiteStoreType, {},
            QUrl::fromLocalFile(replica),
            manager->optionsForCloudStoreURL(manager->URLForCloudStoreWithUUID(identity)), &error);
        if (!store)
            return { "<" + error.localizedDescription() + ">" };
        QStringList ids;
        {
            cd::ManagedObjectContext context(
                cd::ManagedObjectContext::ConcurrencyType::Confinement);
            context.setPersistentStoreCoordinator(coordinator);
            cd::FetchRequest request("Database");
            request.setSortDescriptors({ { "id", true } });
            for (auto* object : context.executeFetchRequest(request))
                ids << object->value("id").toString()
                        + (withNames ? ":" + object->value("name").toString() : QString());
        }
        EXPECT_TRUE(coordinator->removePersistentStore(store));
        return ids;
    }

    // Waits until this machine has sent that many change sets in the identity's content.
    void waitForSetsSent(const QString& identity, qsizetype sets)
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return mostSetsOfOnePeer(identity) == sets; }, StoreWaitMs))
            << mostSetsOfOnePeer(identity) << "\n"
            << delegate.allLogs().join('\n').toStdString();
    }

    // The share unmounted, its empty mount point left behind, and the looks it sets off
    // (the markers' presenters, the monitor) done.
    void unmountTheShare()
    {
        ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
        ASSERT_TRUE(QDir().mkpath(cloudFolder()));
        settleAway();
    }

    void mountTheShare()
    {
        ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
        ASSERT_TRUE(QDir().rename(firstAway(), cloudFolder()));
    }

    void settleAway()
    {
        for (int i = 0; i < 3; ++i) {
            cd::FileCoordinator::lookAtPresentedItems();
            testsupport::processEvents(200);
            drain();
        }
    }

    // The name of the Database row, saved through the delegate's context.
    void rename(const QString& id, const QString& name)
    {
        auto context = delegate.currentContext();
        ASSERT_TRUE(context);
        cd::FetchRequest request("Database");
        request.setPredicate(cd::Predicate::equal("id", id));
        const auto found = context->executeFetchRequest(request);
        ASSERT_EQ(found.size(), 1);
        found.first()->setValue("name", name);
        found.first()->setValue("mtimestamp", 200.0);
        ASSERT_TRUE(context->save());
    }

    void waitForTheLocalStore()
    {
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return loadedStoreFile() == localStore(); }, StoreWaitMs))
            << delegate.allLogs().join('\n').toStdString();
    }

    void waitForTheCloudStore(const QString& identity, const QString& store = {})
    {
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                return manager->activeCloudStoreUUID() == identity
                    && (store.isEmpty() || loadedStoreFile() == store) && delegate.currentContext();
            },
            StoreWaitMs))
            << delegate.allLogs().join('\n').toStdString();
        drain();
    }

    bool wroteAnIdentity()
    {
        for (const QString& line : delegate.allLogs()) {
            if (line.startsWith(QStringLiteral("Writing new StoreUUID:")))
                return true;
        }
        return false;
    }

    // A save made as the share goes, before the manager hears of it: it waits in the cloud
    // store's replica, which stays in use once the manager has heard.
    void saveAsTheShareGoes(const QString& id)
    {
        const QString store = loadedStoreFile();
        {
            PersistenceQueueHold hold(*manager);
            ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
            addDatabases({ id });
            EXPECT_EQ(loadedStoreFile(), store);
        }
        settleAway();
        EXPECT_EQ(loadedStoreFile(), store);
    }

    // Runs the steps in turn as each of the next stores is about to be cleared or loaded.
    void atNextLoads(QList<std::function<void()>> steps)
    {
        if (steps.isEmpty())
            return;
        std::lock_guard lock(delegate.mutex);
        delegate.onNextWillLoad = [this, steps]() mutable {
            steps.takeFirst()();
            atNextLoads(steps);
        };
    }

    // The most change sets one peer has in the identity's content: this machine's, as long
    // as it has stayed one peer.
    static qsizetype mostSetsOfOnePeer(const QString& identity)
    {
        const QDir content(containerOf(cloudFolder()) + "/CloudLogs/" + identity);
        qsizetype most = 0;
        for (const QString& peer : content.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            most = std::max(
                most, QDir(content.filePath(peer + "/" + identity)).entryList(QDir::Files).size());
        return most;
    }

private:
    int m_machines = 0;
};

} // namespace

TEST_F(CloudAccountTest, SavesWhileTheShareIsUnmountedWaitAndThenReachTheOtherMachines)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    ASSERT_FALSE(identity.isEmpty());
    addDatabases({ "a", "b" });
    const int loads = delegate.loads;
    delegate.takeLogs();

    // The share is unmounted as a save goes out: its change set meets the empty mount point
    // before the manager has heard of the unmount.
    {
        PersistenceQueueHold hold(*manager);
        ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
        ASSERT_TRUE(QDir().mkpath(cloudFolder()));
        addDatabases({ "q" });
        EXPECT_EQ(loadedStoreFile(), store);
        EXPECT_TRUE(isEmptyFolder(cloudFolder())) << "nothing is made inside the empty mount point";
    }

    // Heard of: the cloud store stays in use, offline, and takes the saves that follow.
    settleAway();
    EXPECT_EQ(loadedStoreFile(), store);
    EXPECT_EQ(manager->activeCloudStoreUUID(), identity);
    EXPECT_TRUE(manager->cloudEnabled());
    EXPECT_TRUE(manager->cloudAvailable()) << "away is not signed out";
    EXPECT_TRUE(manager->cloudFolderAway());
    addDatabases({ "r" });
    rename("a", "Name a, edited while away");
    settleAway();
    EXPECT_TRUE(isEmptyFolder(cloudFolder()));
    EXPECT_EQ(delegate.loads, loads) << "no store change while the folder is away";

    // The share is back: what waited goes, in order, before the next save.
    mountTheShare();
    waitForSetsSent(identity, 4);
    addDatabases({ "s" });
    waitForSetsSent(identity, 5);
    EXPECT_FALSE(manager->cloudFolderAway());
    EXPECT_EQ(delegate.loads, loads) << "nor when it is back";
    EXPECT_EQ(databaseIds(), (QStringList { "a", "b", "q", "r", "s" }));
    EXPECT_EQ(rowsAnotherMachineSees(identity, true),
        (QStringList {
            "a:Name a, edited while away", "b:Name b", "q:Name q", "r:Name r", "s:Name s" }));
    EXPECT_FALSE(wroteAnIdentity());
}

TEST_F(CloudAccountTest, AnotherAccountsFolderInThePlaceGetsNothingAndTheFirstGetsEverySave)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a", "b" });
    delegate.takeLogs();

    // The folder goes as a save is made, before the manager has heard of it: the save waits
    // in the cloud store, which stays in use.
    saveAsTheShareGoes("q");

    // Another account's folder comes in the same place: its own token, identity and rows.
    const QString prepared = laySecondAccountAside();
    const auto theirs = filesIn(prepared);
    ASSERT_TRUE(QDir().rename(prepared, cloudFolder()));
    // This machine is now one of the second account's: its store, none of the first's rows.
    waitForTheCloudStore(SecondIdentity);
    EXPECT_EQ(databaseIds(), QStringList { "s" });
    EXPECT_TRUE(QFileInfo::exists(store)) << "the first account's store is kept";

    // The first account's folder is back.
    ASSERT_TRUE(QDir().rename(cloudFolder(), secondAway()));
    ASSERT_TRUE(QDir().rename(firstAway(), cloudFolder()));
    waitForTheCloudStore(identity, store);
    addDatabases({ "r" });
    EXPECT_EQ(databaseIds(), (QStringList { "a", "b", "q", "r" }));
    EXPECT_EQ(rowsAnotherMachineSees(identity), (QStringList { "a", "b", "q", "r" }));
    EXPECT_EQ(filesIn(secondAway()), theirs) << "the second account's folder got nothing";
    EXPECT_FALSE(wroteAnIdentity()) << "neither account's identity is written again";
}

TEST_F(CloudAccountTest, AFirstStartWhileTheMarkerIsBeingWrittenWaitsForTheIdentityItNames)
{
    // Another machine has saved a row in the store it names, and is writing the marker.
    cd::CloudContainer::signIn();
    saveRowFromAnotherMachine(cloudFolder(), SecondIdentity, "t");
    const QString marker = markerIn(cloudFolder());
    writeFile(marker, "");

    start(true);
    EXPECT_EQ(loadedStoreFile(), localStore()) << "the local store serves meanwhile";
    EXPECT_TRUE(manager->cloudEnabled());
    drain();
    EXPECT_TRUE(readFile(marker).isEmpty()) << "nothing is written over the marker";
    EXPECT_FALSE(wroteAnIdentity());

    writeWhole(marker, SecondIdentity.toLatin1());
    waitForTheCloudStore(SecondIdentity);
    EXPECT_EQ(databaseIds(), QStringList { "t" });
    EXPECT_EQ(readFile(marker), SecondIdentity.toLatin1());
    EXPECT_FALSE(wroteAnIdentity());
}

TEST_F(CloudAccountTest, AnotherAccountsMarkerConflictsAreLeftToItsOwnMachines)
{
    start(true);
    const auto presenter = manager->storeUUIDPresenter();

    // Another account's folder, whose marker two of its machines wrote at once.
    const QString prepared = cloudFolder() + ".prepared";
    writeWhole(
        prepared + "/" + cd::CloudContainer::IdentityTokenFileName, SecondAccountToken.toLatin1());
    writeWhole(markerIn(prepared), "SECOND-CURRENT");
    ASSERT_TRUE(cd::FileVersion::addConflictVersion(QUrl::fromLocalFile(markerIn(prepared)),
        "SECOND-OLDER", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC))
                    .isValid());

    {
        // It takes the first account's place while the manager has yet to hear of it: the
        // presenter of the first account's marker sees it first.
        PersistenceQueueHold hold(*manager);
        ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
        ASSERT_TRUE(QDir().rename(prepared, cloudFolder()));
        cd::FileCoordinator::lookAtPresentedItems();
        presenter->presentedItemOperationQueue()->sync([] {});
        testsupport::processEvents(200);
        presenter->presentedItemOperationQueue()->sync([] {});

        const QUrl marker = QUrl::fromLocalFile(markerIn(cloudFolder()));
        EXPECT_EQ(readFile(marker.toLocalFile()), "SECOND-CURRENT");
        const auto versions = cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(marker);
        ASSERT_EQ(versions.size(), 1);
        EXPECT_EQ(readFile(versions.first().URL().toLocalFile()), "SECOND-OLDER");
    }
}

TEST_F(CloudAccountTest, AShareAwayAndBackBeforeTheMonitorLooksChangesNothing)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a" });
    const int loads = delegate.loads;

    // The share is unmounted and the marker's presenter hears of it first: the monitor of
    // the account, which looks from the main thread's events, has not looked meanwhile.
    ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    cd::FileCoordinator::lookAtPresentedItems();
    ASSERT_TRUE(waitWithoutEvents([&] {
        return delegate.logged(QStringLiteral("The StoreUUID is out of reach: the cloud folder is "
                                              "away or another account's.  Nothing is deleted."));
    })) << delegate.allLogs().join('\n').toStdString();
    EXPECT_EQ(loadedStoreFile(), store);

    // The share is back before the monitor's next look.
    mountTheShare();
    settleAway();
    EXPECT_EQ(loadedStoreFile(), store);
    EXPECT_EQ(delegate.loads, loads);
    addDatabases({ "b" });
    EXPECT_EQ(databaseIds(), (QStringList { "a", "b" }));
    waitForSetsSent(identity, 2);
    EXPECT_EQ(rowsAnotherMachineSees(identity), (QStringList { "a", "b" }));
}

TEST_F(CloudAccountTest, ANewMachinesFirstStartSignsInToAnEmptyFolder)
{
    start(true);
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    EXPECT_TRUE(token.isValid());
    EXPECT_FALSE(manager->activeCloudStoreUUID().isEmpty());
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(CloudStoreManager::IdentityTokenKey),
        token);
    EXPECT_EQ(readFile(cd::CloudContainer::accountRecordPath()), token.toString().toLatin1())
        << "the machine's record of its account";
}

TEST_F(CloudAccountTest, AMachineThatNeverHadAnAccountIsSignedOutWithoutTheFolder)
{
    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    start(true);
    EXPECT_EQ(loadedStoreFile(), localStore());
    EXPECT_FALSE(manager->cloudAvailable());
    EXPECT_FALSE(manager->cloudEnabled());
    EXPECT_FALSE(manager->cloudFolderAway()) << "signed out, not away";
    EXPECT_FALSE(cd::CloudContainer::hasAccountRecord());
    EXPECT_FALSE(QFileInfo::exists(cloudFolder()));
}

// The README's way: the record of the account emptied. The machine falls back to its local
// store with iCloud off, keeps the cloud store's replica, and the folder in its place signs
// it in to nothing until the record goes.
TEST_F(CloudAccountTest, ASignOutAsTheReadmeSaysFallsBackToTheLocalStoreWithICloudOff)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a" });
    waitForSetsSent(identity, 1);
    delegate.takeLogs();

    signOut();
    waitForTheLocalStore();
    EXPECT_FALSE(manager->cloudAvailable());
    EXPECT_FALSE(manager->cloudEnabled());
    EXPECT_TRUE(manager->activeCloudStoreUUID().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(store)) << "the cloud store's replica is kept";
    EXPECT_TRUE(delegate.logged("Cannot load cloud store: User is not logged into iCloud.  "
                                "Falling back to local store."));
    platform::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidBecomeActiveNotification);
    settleAway();
    EXPECT_FALSE(manager->cloudAvailable()) << "the folder in its place signs nobody in";
    EXPECT_EQ(loadedStoreFile(), localStore());

    // Signed in again (the record removed), and iCloud turned on: the account's store.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return manager->cloudAvailable(); }, StoreWaitMs));
    manager->setCloudEnabled(true);
    waitForTheCloudStore(identity, store);
    EXPECT_EQ(databaseIds(), QStringList { "a" });
    EXPECT_FALSE(wroteAnIdentity());
}

TEST_F(CloudAccountTest, AStartOverTheEmptyMountPointLoadsTheCloudStoreWhoseSavesGoOnceMounted)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a", "b" });
    waitForSetsSent(identity, 1);
    manager.reset();

    // The share has not mounted yet: its empty mount point is where the account's folder was.
    ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    delegate.takeLogs();
    start(true, 2);
    // The account's store, from its replica, with the identity known here.
    EXPECT_EQ(loadedStoreFile(), store);
    EXPECT_EQ(manager->activeCloudStoreUUID(), identity);
    EXPECT_TRUE(manager->cloudAvailable());
    EXPECT_TRUE(manager->cloudEnabled());
    EXPECT_TRUE(manager->cloudFolderAway());
    EXPECT_EQ(databaseIds(), (QStringList { "a", "b" }));
    addDatabases({ "c" });
    platform::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidBecomeActiveNotification);
    settleAway();
    EXPECT_TRUE(isEmptyFolder(cloudFolder())) << "no token, and nothing seeded or written";
    EXPECT_EQ(loadedStoreFile(), store);
    const int loads = delegate.loads;

    // The share mounts while the application runs: what was saved meanwhile goes.
    mountTheShare();
    waitForSetsSent(identity, 2);
    EXPECT_EQ(rowsAnotherMachineSees(identity), (QStringList { "a", "b", "c" }));
    EXPECT_EQ(delegate.loads, loads);
    EXPECT_FALSE(wroteAnIdentity());
}

// A machine signed in that never loaded the account's store, started with iCloud on while
// the share is away: it knows no identity and holds no replica, so its local store serves,
// iCloud kept on, and the account's store loads once the share is mounted.
TEST_F(CloudAccountTest, AStartAwayWithoutAReplicaServesTheLocalStoreUntilTheShareIsMounted)
{
    start(false);
    addDatabases({ "l" });
    manager.reset();
    ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    delegate.takeLogs();
    start(true, 2);
    EXPECT_EQ(loadedStoreFile(), localStore());
    EXPECT_TRUE(manager->cloudEnabled()) << "the cloud stays chosen";
    EXPECT_TRUE(manager->cloudFolderAway());
    EXPECT_FALSE(manager->cloudStoreOpensWhileFolderAway());
    settleAway();
    EXPECT_TRUE(isEmptyFolder(cloudFolder()));

    mountTheShare();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return !manager->activeCloudStoreUUID().isEmpty()
                && loadedStoreFile().startsWith(appSupport() + "/CloudStore/")
                && delegate.currentContext();
        },
        StoreWaitMs))
        << delegate.allLogs().join('\n').toStdString();
    drain();
    EXPECT_EQ(databaseIds(), QStringList { "l" }) << "seeded from the local store";
}

// A machine whose defaults hold its account's token from before the record was kept on it:
// that is its record, and a start with the share away loads the account's store.
TEST_F(CloudAccountTest, AnAccountTheDefaultsHoldIsRecordedAndStaysSignedInWhileAway)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    addDatabases({ "a" });
    manager.reset();
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));

    ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    start(true, 2);
    EXPECT_EQ(readFile(cd::CloudContainer::accountRecordPath()), token.toString().toLatin1());
    EXPECT_EQ(loadedStoreFile(), store);
    EXPECT_EQ(manager->activeCloudStoreUUID(), identity);
    EXPECT_TRUE(isEmptyFolder(cloudFolder()));
}

TEST_F(CloudAccountTest, AMachineFromBeforeItsAccountWasRecordedSignsInToNoEmptyFolder)
{
    start(true);
    addDatabases({ "a" });
    manager.reset();
    // Its replica tells of the account.
    platform::UserDefaults::standard().removeObject(CloudStoreManager::IdentityTokenKey);
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));

    // Started while the share is away; its empty mount point appears as the machine runs.
    ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
    start(true, 2);
    EXPECT_EQ(loadedStoreFile(), localStore());
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    testsupport::processEvents(300);
    platform::NotificationCenter::defaultCenter().post(
        platform::ui::Application::DidBecomeActiveNotification);
    drain();
    EXPECT_TRUE(isEmptyFolder(cloudFolder()));
    EXPECT_FALSE(manager->cloudAvailable());
}

TEST_F(CloudAccountTest, AShareGoneAsTheStoreLoadsLeavesItsReplicaInUseAndCostsNoSave)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a" });
    saveAsTheShareGoes("q");
    mountTheShare();
    waitForSetsSent(identity, 2);

    // A reload, and the share goes as the store is loading: the replica opens as it is.
    atNextLoads({ [] {
        ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
        ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    } });
    const int loads = delegate.loads;
    manager->reloadStore();
    waitForLoads(loads + 1);
    EXPECT_EQ(loadedStoreFile(), store);
    EXPECT_EQ(manager->activeCloudStoreUUID(), identity);
    addDatabases({ "r" });
    settleAway();
    EXPECT_TRUE(isEmptyFolder(cloudFolder()));
    EXPECT_FALSE(delegate.logged("Attempting recovery by rebuilding from cloud content."));

    mountTheShare();
    waitForSetsSent(identity, 3);
    EXPECT_EQ(databaseIds(), (QStringList { "a", "q", "r" }));
    EXPECT_EQ(rowsAnotherMachineSees(identity), (QStringList { "a", "q", "r" }));
    EXPECT_FALSE(delegate.logged(
        "Failed to load cloud store. Marking cloud store as corrupt. Store will be unavailable."));
    EXPECT_FALSE(QFileInfo::exists(manager->URLForCloudCorruptedUUID().toLocalFile()));
}

TEST_F(CloudAccountTest, ALoadMeetingAnotherAccountsFolderOrNoneRebuildsNothing)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    const QString store = loadedStoreFile();
    addDatabases({ "a" });
    delegate.takeLogs();
    saveAsTheShareGoes("q");

    // Another account's folder in the place as a reload opens the store: that account's.
    const QString prepared = laySecondAccountAside();
    atNextLoads({ [&] { ASSERT_TRUE(QDir().rename(prepared, cloudFolder())); } });
    manager->reloadStore();
    waitForTheCloudStore(SecondIdentity);
    EXPECT_EQ(databaseIds(), QStringList { "s" });
    ASSERT_TRUE(QDir().rename(cloudFolder(), secondAway()));
    ASSERT_TRUE(QDir().rename(firstAway(), cloudFolder()));
    waitForTheCloudStore(identity, store);
    EXPECT_EQ(databaseIds(), (QStringList { "a", "q" }));

    // Away as the store loads once more: its replica serves, as it is.
    saveAsTheShareGoes("r");
    manager->reloadStore();
    waitForTheCloudStore(identity, store);
    ASSERT_TRUE(QDir().rename(firstAway(), cloudFolder()));
    waitForSetsSent(identity, 3);
    EXPECT_EQ(databaseIds(), (QStringList { "a", "q", "r" }));
    EXPECT_EQ(mostSetsOfOnePeer(identity), 3) << "one peer all along: never rebuilt";
    EXPECT_FALSE(delegate.logged("Attempting recovery by rebuilding from cloud content."));
    EXPECT_FALSE(delegate.logged(
        "Failed to load cloud store. Marking cloud store as corrupt. Store will be unavailable."));
    EXPECT_FALSE(QFileInfo::exists(manager->URLForCloudCorruptedUUID().toLocalFile()));
    EXPECT_EQ(rowsAnotherMachineSees(identity), (QStringList { "a", "q", "r" }));
    EXPECT_FALSE(wroteAnIdentity());
}

// Clear iCloud asked just as a share is remounted onto another account's folder: the other
// account loses nothing, neither its content nor its identity, and the clear, which did not
// happen, says so. The first account's content stays until a clear reaches its own folder.
TEST_F(CloudAccountTest, AClearMeetingAnotherAccountsFolderInThePlaceRemovesNothingOfIt)
{
    start(true);
    const QString identity = manager->activeCloudStoreUUID();
    addDatabases({ "a" });
    const QString prepared = laySecondAccountAside();
    const auto theirs = filesIn(prepared);
    {
        // The clear is first in the queue; the folder changes hands before it runs.
        PersistenceQueueHold hold(*manager);
        manager->deleteCloudContainerLocalOnly(false);
        ASSERT_TRUE(QDir().rename(cloudFolder(), firstAway()));
        ASSERT_TRUE(QDir().rename(prepared, cloudFolder()));
    }
    // This machine is now one of the second account's, with its store as it was.
    waitForTheCloudStore(SecondIdentity);
    EXPECT_EQ(databaseIds(), QStringList { "s" });
    EXPECT_EQ(filesIn(cloudFolder()), theirs) << "the second account's folder is as it was";
    EXPECT_EQ(readFile(markerIn(cloudFolder())), SecondIdentity.toLatin1());
    EXPECT_TRUE(std::any_of(delegate.allErrors().cbegin(), delegate.allErrors().cend(),
        [](const auto& reported) { return reported.cause == CloudStoreErrorCauseDeleteStore; }))
        << "the clear that did not happen is reported";
    EXPECT_TRUE(QDir(containerOf(firstAway()) + "/CloudLogs/" + identity).exists())
        << "the first account's content is not removed from elsewhere";
}
