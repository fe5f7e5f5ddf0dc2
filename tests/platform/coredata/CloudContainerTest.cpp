#include "CloudFixture.h"
#include "common/TestSupport.h"

#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/AccountFolder.h"
#include "platform/coredata/FileCoordinator.h"
#include "platform/coredata/FilePresenter.h"
#include "platform/coredata/FileVersion.h"
#include "platform/coredata/MetadataQuery.h"
#include "platform/coredata/UbiquitousKeyValueStore.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace cloudtest;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

using testsupport::writeWhole;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records what it is told; a deletion is refused while `refusal` is set.
class RecordingPresenter : public cd::FilePresenter {
public:
    explicit RecordingPresenter(const QString& path)
        : m_url(QUrl::fromLocalFile(path))
        , m_queue(platform::dispatch::SerialQueue::create("RecordingPresenterQueue"))
    {
    }
    QUrl presentedItemURL() const override { return m_url; }
    std::shared_ptr<platform::dispatch::SerialQueue> presentedItemOperationQueue() const override
    {
        return m_queue;
    }
    void accommodatePresentedItemDeletion(
        std::function<void(const platform::Error&)> completion) override
    {
        record("deleted");
        completion(refusal);
    }
    void presentedItemDidChange() override { record("changed"); }
    void presentedItemDidGainVersion(const cd::FileVersion&) override { record("gained"); }
    void presentedItemDidResolveConflictVersion(const cd::FileVersion&) override
    {
        record("resolved");
    }

    QStringList events()
    {
        m_queue->sync([] {});
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool waitFor(const QString& event)
    {
        return testsupport::waitUntil([&] { return events().contains(event); }, 5000);
    }
    void clear()
    {
        m_queue->sync([] {});
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

    platform::Error refusal;

private:
    void record(const QString& event)
    {
        std::lock_guard lock(m_mutex);
        m_events << event;
    }

    QUrl m_url;
    std::shared_ptr<platform::dispatch::SerialQueue> m_queue;
    std::mutex m_mutex;
    QStringList m_events;
};

} // namespace

TEST_F(CloudTest, TheCloudIsSignedInWhileItsFolderHoldsOneTokenForEveryMachine)
{
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    ASSERT_TRUE(token.isValid());
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), token);
    EXPECT_EQ(cd::CloudContainer::signIn(), token) << "a second sign-in keeps the token";
    EXPECT_EQ(readFile(cloudFolder() + "/" + cd::CloudContainer::IdentityTokenFileName),
        token.toString().toLatin1())
        << "another machine reads the same token from the shared folder";
    const QUrl container = cd::CloudContainer::URLForUbiquityContainerIdentifier({});
    EXPECT_EQ(container.toLocalFile(), cloudFolder() + "/net.solvane.kivotab");
    EXPECT_FALSE(QFileInfo::exists(container.toLocalFile())) << "made by what is written into it";
    EXPECT_TRUE(cd::CloudContainer::makeFolder(container.toLocalFile() + "/CloudLogs"));
    EXPECT_TRUE(QFileInfo(container.toLocalFile() + "/CloudLogs").isDir());
    EXPECT_EQ(cd::CloudContainer::URLForUbiquityContainerIdentifier("other").toLocalFile(),
        cloudFolder() + "/other");
    EXPECT_TRUE(cd::CloudContainer::isUbiquitousItemAtURL(
        QUrl::fromLocalFile(container.toLocalFile() + "/CloudLogs/x")));
    EXPECT_FALSE(cd::CloudContainer::isUbiquitousItemAtURL(
        QUrl::fromLocalFile(testsupport::homePath() + "/cloudy/x")));

    // The folder away (a share not mounted): the machine stays signed in to its account,
    // offline, and nothing is made where the folder was.
    QDir(cloudFolder()).removeRecursively();
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), token);
    EXPECT_TRUE(cd::CloudContainer::isFolderAway());
    EXPECT_FALSE(cd::CloudContainer::isFolderInPlace());
    EXPECT_EQ(cd::CloudContainer::URLForUbiquityContainerIdentifier({}), container);
    // A write that was under way as the folder went does not make it again.
    EXPECT_FALSE(cd::CloudContainer::makeFolder(container.toLocalFile() + "/CloudLogs"));
    EXPECT_FALSE(QFileInfo::exists(cloudFolder()));
    EXPECT_TRUE(cd::CloudContainer::makeFolder(testsupport::homePath() + "/elsewhere/deep"))
        << "outside the cloud a folder is made with those above it";
}

TEST_F(CloudTest, LookingAtTheTokenNeverMakesOneAndSigningInWritesItWhole)
{
    // A machine that never had an account, over an empty folder (an unmounted share leaves
    // one): signed out, however often looked at.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    const QString root = cloudFolder();
    ASSERT_TRUE(QDir(root).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(root));
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    EXPECT_FALSE(cd::CloudContainer::ubiquityIdentityToken().isValid());
    EXPECT_TRUE(cd::CloudContainer::URLForUbiquityContainerIdentifier({}).isEmpty());
    EXPECT_FALSE(cd::CloudContainer::isFolderAway()) << "signed out, not away";
    EXPECT_TRUE(QDir(root).isEmpty(everything)) << "a look made nothing";
    EXPECT_FALSE(cd::CloudContainer::hasAccountRecord());

    // A token being written (empty, as a writer leaves it) is no account either.
    writeFile(root + "/" + cd::CloudContainer::IdentityTokenFileName, "");
    EXPECT_FALSE(cd::CloudContainer::ubiquityIdentityToken().isValid());
    ASSERT_TRUE(QFile::remove(root + "/" + cd::CloudContainer::IdentityTokenFileName));

    const QVariant token = cd::CloudContainer::signIn();
    ASSERT_EQ(token.toString().size(), 36);
    EXPECT_EQ(
        QDir(root).entryList(everything), QStringList { cd::CloudContainer::IdentityTokenFileName })
        << "nothing but the token is left of its writing";
    EXPECT_EQ(readFile(cd::CloudContainer::accountRecordPath()), token.toString().toLatin1())
        << "the account is recorded on this machine";

    // Another machine signed in first: its token stands.
    writeFile(root + "/" + cd::CloudContainer::IdentityTokenFileName, "FIRST-MACHINE");
    EXPECT_EQ(cd::CloudContainer::signIn().toString(), "FIRST-MACHINE");

    ASSERT_TRUE(QDir(root).removeRecursively());
    EXPECT_FALSE(cd::CloudContainer::signIn().isValid()) << "no folder to sign in to";
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken().toString(), "FIRST-MACHINE")
        << "the account stays this machine's, offline";
}

TEST_F(CloudTest, AnotherTokenInTheFolderIsAChangeOfAccountAndAnEmptyRecordASignOut)
{
    const QVariant first = cd::CloudContainer::ubiquityIdentityToken();
    ASSERT_TRUE(first.isValid());
    const QString tokenFile = cloudFolder() + "/" + cd::CloudContainer::IdentityTokenFileName;

    // The folder there without its token (an empty mount point): the account, offline.
    const QString mine = cloudFolder() + ".mine";
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), first);
    EXPECT_TRUE(cd::CloudContainer::isFolderAway());
    EXPECT_EQ(cd::CloudContainer::signIn(), first) << "no sign-in over the empty mount point";
    EXPECT_TRUE(
        QDir(cloudFolder()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Another account's folder in the place: this machine's account from now on.
    writeFile(tokenFile, "OTHER-ACCOUNT");
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken().toString(), "OTHER-ACCOUNT");
    EXPECT_EQ(readFile(cd::CloudContainer::accountRecordPath()), "OTHER-ACCOUNT");
    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken().toString(), "OTHER-ACCOUNT");

    // The first account's folder back.
    ASSERT_TRUE(QDir().rename(mine, cloudFolder()));
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), first);
    EXPECT_TRUE(cd::CloudContainer::isFolderInPlace());

    // Signed out as a person does it: the record emptied. The folder signs nobody in again.
    writeFile(cd::CloudContainer::accountRecordPath(), "\n");
    EXPECT_FALSE(cd::CloudContainer::ubiquityIdentityToken().isValid());
    EXPECT_FALSE(cd::CloudContainer::signIn().isValid());
    EXPECT_TRUE(cd::CloudContainer::URLForUbiquityContainerIdentifier({}).isEmpty());
    EXPECT_FALSE(cd::CloudContainer::isFolderAway());
    EXPECT_TRUE(cd::CloudContainer::hasAccountRecord());
    EXPECT_EQ(readFile(tokenFile), first.toString().toLatin1()) << "the account's folder is kept";

    // Signed in again by removing the record: to the account whose folder is there.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), first);
    EXPECT_EQ(readFile(cd::CloudContainer::accountRecordPath()), first.toString().toLatin1());
}

// Some sync set-ups leave the token as a link: every reader reads it through the link, so
// the account found is also the one every write is let into.
TEST_F(CloudTest, ATokenThatIsALinkIsReadThroughItByEveryReader)
{
    const QString tokenFile = cloudFolder() + "/" + cd::CloudContainer::IdentityTokenFileName;
    const QString target = cloudFolder() + "/.token-kept-here";
    ASSERT_TRUE(QFile::rename(tokenFile, target));
    ASSERT_TRUE(QFile::link(QFileInfo(target).fileName(), tokenFile)) << "a relative link";
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    ASSERT_TRUE(token.isValid());
    EXPECT_EQ(token.toString().toLatin1(), readFile(target));
    EXPECT_TRUE(cd::CloudContainer::holdsToken(token));
    EXPECT_TRUE(cd::CloudContainer::isFolderInPlace());
    EXPECT_TRUE(cd::AccountFolder::open(token));
    const QString logs = cloudFolder() + "/net.solvane.kivotab/CloudLogs";
    QString problem;
    EXPECT_TRUE(cd::CloudContainer::makeFolder(logs, token));
    EXPECT_TRUE(cd::CloudContainer::writeFile(logs + "/file", "written", token, &problem))
        << problem.toStdString();
    EXPECT_EQ(readFile(logs + "/file"), "written");

    // A link out of the folder is read the same way.
    const QString outside = testsupport::homePath() + "/token-outside";
    ASSERT_TRUE(QFile::rename(target, outside));
    ASSERT_TRUE(QFile::remove(tokenFile));
    ASSERT_TRUE(QFile::link(outside, tokenFile));
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), token);
    EXPECT_TRUE(cd::CloudContainer::writeFile(logs + "/file", "again", token, &problem))
        << problem.toStdString();

    // A link to no plain file is no token for any reader, and holds none of them up; the
    // machine keeps its account, offline, and nothing replaces the link.
    ASSERT_TRUE(QFile::remove(tokenFile));
    const QString pipe = testsupport::homePath() + "/token-pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pipe, tokenFile));
    EXPECT_FALSE(cd::CloudContainer::holdsToken(token));
    EXPECT_FALSE(cd::AccountFolder::open(token));
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), token);
    EXPECT_TRUE(cd::CloudContainer::isFolderAway());
    EXPECT_FALSE(cd::CloudContainer::writeFile(logs + "/file", "refused", token));
    EXPECT_EQ(readFile(logs + "/file"), "again");

    // A machine that never had an account, over a link that leads nowhere: the sign-in
    // leaves the link as it is and makes nothing where it leads.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    ASSERT_TRUE(QFile::remove(tokenFile));
    const QString nowhere = testsupport::homePath() + "/no-token-here";
    ASSERT_TRUE(QFile::link(nowhere, tokenFile));
    EXPECT_FALSE(cd::CloudContainer::signIn().isValid());
    EXPECT_TRUE(QFileInfo(tokenFile).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(CloudTest, TheFolderComesFromTheEnvironmentElseTheSettingElseTheHome)
{
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    EXPECT_EQ(cd::CloudContainer::rootPath(), cloudFolder());
    qunsetenv("KIVOTAB_CLOUD");
    EXPECT_EQ(cd::CloudContainer::rootPath(), testsupport::homePath() + "/cloud");
    platform::UserDefaults::standard().setObject(
        cd::CloudContainer::FolderDefaultsKey, testsupport::homePath() + "/elsewhere");
    EXPECT_EQ(cd::CloudContainer::rootPath(), testsupport::homePath() + "/elsewhere");
    // No folder there: the account's, away.
    EXPECT_EQ(cd::CloudContainer::ubiquityIdentityToken(), token);
    EXPECT_TRUE(cd::CloudContainer::isFolderAway());
}

TEST_F(CloudTest, AChangeOfAccountAndTheFolderGoingOrComingAreAnnouncedApart)
{
    // A machine that never had an account, without the folder.
    ASSERT_TRUE(QFile::remove(cd::CloudContainer::accountRecordPath()));
    QDir(cloudFolder()).removeRecursively();
    std::atomic<int> accounts { 0 };
    std::atomic<int> availability { 0 };
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto t1 = center.addObserver(cd::CloudContainer::UbiquityIdentityDidChangeNotification,
        nullptr, [&](const platform::Notification&) { ++accounts; });
    const auto t2 = center.addObserver(cd::CloudContainer::FolderAvailabilityDidChangeNotification,
        nullptr, [&](const platform::Notification&) { ++availability; });
    cd::CloudContainer::startMonitoringIdentity();
    testsupport::processEvents(100);
    EXPECT_EQ(accounts, 0);
    EXPECT_EQ(availability, 0);
    const auto expect = [&](int account, int folder) {
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return accounts == account && availability == folder;
        })) << accounts
            << " " << availability;
        testsupport::processEvents(150);
        EXPECT_EQ(accounts, account);
        EXPECT_EQ(availability, folder);
    };
    // A folder that appears may be signed in to; signing in gives it its token.
    QDir().mkpath(cloudFolder());
    expect(0, 1);
    cd::CloudContainer::signIn();
    expect(1, 2);
    // Away and back: the account stays.
    const QString away = cloudFolder() + ".away";
    ASSERT_TRUE(QDir().rename(cloudFolder(), away));
    expect(1, 3);
    ASSERT_TRUE(QDir().rename(away, cloudFolder()));
    expect(1, 4);
    // Another account's token: a change of account, with the folder in place all along.
    writeWhole(cloudFolder() + "/" + cd::CloudContainer::IdentityTokenFileName, "OTHER");
    expect(2, 4);
    // Signed out by emptying the record.
    writeWhole(cd::CloudContainer::accountRecordPath(), "");
    expect(3, 5);
    center.removeObserver(t1);
    center.removeObserver(t2);
}

TEST_F(CloudTest, AnEvictionIsRememberedForTheItemAndWhatItHolds)
{
    const QUrl container = cd::CloudContainer::URLForUbiquityContainerIdentifier({});
    ASSERT_TRUE(cd::CloudContainer::makeFolder(container.toLocalFile()));
    const QString inside = container.toLocalFile() + "/CloudLogs/S1";
    EXPECT_EQ(cd::CloudContainer::lastEvictionOfPath(inside), 0);
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ASSERT_TRUE(cd::CloudContainer::evictUbiquitousItemAtURL(container));
    EXPECT_GE(cd::CloudContainer::lastEvictionOfPath(inside), before);
    EXPECT_EQ(cd::CloudContainer::lastEvictionOfPath(cloudFolder() + "/other"), 0);
    platform::Error error;
    EXPECT_FALSE(cd::CloudContainer::evictUbiquitousItemAtURL(
        QUrl::fromLocalFile(testsupport::homePath() + "/Library"), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(CloudTest, TheKeyValueStoreIsOneFileSharedByTheMachines)
{
    auto& values = cd::UbiquitousKeyValueStore::defaultStore();
    values.setObject("theme", "Blue");
    EXPECT_EQ(values.objectForKey("theme"), "Blue");
    const QString file = values.filePath();
    EXPECT_TRUE(file.startsWith(cloudFolder()));

    // Another machine adds a value: the next synchronisation sees it, a write keeps it.
    QJsonObject other = QJsonDocument::fromJson(readFile(file)).object();
    other.insert("other", 7);
    writeFile(file, QJsonDocument(other).toJson());
    ASSERT_TRUE(values.synchronize());
    EXPECT_EQ(values.objectForKey("other").toInt(), 7);
    values.removeObjectForKey("theme");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).object().keys(), QStringList { "other" });

    QDir(cloudFolder()).removeRecursively();
    EXPECT_FALSE(values.synchronize());
    values.setObject("kept", true);
    EXPECT_TRUE(values.objectForKey("kept").toBool()) << "signed out, values live in memory";
}

TEST_F(CloudTest, ConflictVersionsComeInDateOrderAndGoOnceResolved)
{
    const QString path = cloudFolder() + "/marker";
    writeFile(path, "current");
    const QUrl url = QUrl::fromLocalFile(path);
    EXPECT_TRUE(cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(url).isEmpty());
    const QDateTime early = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    const QDateTime late = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
    cd::FileVersion::addConflictVersion(url, "late", late);
    cd::FileVersion::addConflictVersion(url, "early", early);
    auto versions = cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(url);
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].modificationDate(), early);
    EXPECT_EQ(versions[1].modificationDate(), late);
    EXPECT_TRUE(versions[0].isConflict());
    EXPECT_FALSE(cd::FileVersion::currentVersionOfItemAtURL(url).isConflict());

    ASSERT_TRUE(versions[0].replaceItemAtURL(url));
    EXPECT_EQ(readFile(path), "early");
    for (auto& version : versions)
        EXPECT_TRUE(version.setResolved(true));
    EXPECT_TRUE(cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(url).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cd::FileVersion::conflictFolder(url)));
}

TEST_F(CloudTest, APresenterHearsOfOthersWritesButNotOfItsOwn)
{
    const QString path = cloudFolder() + "/marker";
    writeFile(path, "one");
    auto presenter = std::make_shared<RecordingPresenter>(path);
    cd::FileCoordinator::addFilePresenter(presenter);
    cd::FileCoordinator own(presenter.get());
    cd::FileCoordinator other;

    auto write = [&](cd::FileCoordinator& coordinator, const QByteArray& text) {
        EXPECT_TRUE(coordinator.coordinateWritingItemAtURL(QUrl::fromLocalFile(path), 0,
            [&](const QUrl& url) { writeFile(url.toLocalFile(), text); }));
    };
    write(own, "two");
    testsupport::processEvents(200);
    EXPECT_TRUE(presenter->events().isEmpty());

    write(other, "three");
    EXPECT_TRUE(presenter->waitFor("changed"));
    presenter->clear();

    // Another machine's write is heard after the fact, once.
    writeWhole(path, "four");
    EXPECT_TRUE(presenter->waitFor("changed"));
    testsupport::processEvents(200);
    EXPECT_EQ(presenter->events(), QStringList { "changed" });
    presenter->clear();

    QFile::remove(path);
    EXPECT_TRUE(presenter->waitFor("deleted"));

    cd::FileCoordinator::removeFilePresenter(presenter.get());
    writeFile(path, "five");
    testsupport::processEvents(200);
    EXPECT_EQ(presenter->events(), QStringList { "deleted" });
}

TEST_F(CloudTest, ADeletionWaitsForThePresenterAndARefusalKeepsTheItem)
{
    const QString path = cloudFolder() + "/store.sqlite";
    writeFile(path, "data");
    auto presenter = std::make_shared<RecordingPresenter>(path);
    cd::FileCoordinator::addFilePresenter(presenter);
    cd::FileCoordinator deleter;
    presenter->refusal = cd::makeError(cd::PersistentStoreOperationError, "busy");
    platform::Error error;
    bool ran = false;
    EXPECT_FALSE(deleter.coordinateWritingItemAtURL(
        QUrl::fromLocalFile(path), cd::FileCoordinator::WritingForDeleting,
        [&](const QUrl&) { ran = true; }, &error));
    EXPECT_FALSE(ran);
    EXPECT_EQ(error.localizedDescription(), "busy");

    presenter->refusal = {};
    presenter->clear();
    EXPECT_TRUE(deleter.coordinateWritingItemAtURL(
        QUrl::fromLocalFile(path), cd::FileCoordinator::WritingForDeleting, [&](const QUrl& url) {
            // The presenter made way before the item went.
            EXPECT_EQ(presenter->events(), QStringList { "deleted" });
            QFile::remove(url.toLocalFile());
        }));
    testsupport::processEvents(200);
    EXPECT_EQ(presenter->events(), QStringList { "deleted" }) << "no second report after the fact";
    cd::FileCoordinator::removeFilePresenter(presenter.get());
}

TEST_F(CloudTest, AWriteOverAnUnseenVersionKeepsThatVersionAsAConflict)
{
    const QString path = cloudFolder() + "/StoreUUID+";
    auto presenter = std::make_shared<RecordingPresenter>(path);
    cd::FileCoordinator::addFilePresenter(presenter);
    cd::FileCoordinator own(presenter.get());
    // Another machine writes the marker, and this one writes before it has heard of it.
    writeFile(path, "THEIRS");
    EXPECT_TRUE(own.coordinateWritingItemAtURL(QUrl::fromLocalFile(path),
        cd::FileCoordinator::WritingForMerging,
        [&](const QUrl& url) { writeFile(url.toLocalFile(), "MINE"); }));
    const auto versions
        = cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(QUrl::fromLocalFile(path));
    ASSERT_EQ(versions.size(), 1);
    EXPECT_EQ(readFile(versions[0].URL().toLocalFile()), "THEIRS");
    EXPECT_TRUE(presenter->waitFor("gained"));

    // A version this machine has seen is simply written over.
    presenter->clear();
    versions[0].setResolved(true);
    EXPECT_TRUE(own.coordinateWritingItemAtURL(QUrl::fromLocalFile(path),
        cd::FileCoordinator::WritingForMerging,
        [&](const QUrl& url) { writeFile(url.toLocalFile(), "AGAIN"); }));
    EXPECT_TRUE(cd::FileVersion::unresolvedConflictVersionsOfItemAtURL(QUrl::fromLocalFile(path))
                    .isEmpty());
    cd::FileCoordinator::removeFilePresenter(presenter.get());
}

TEST_F(CloudTest, AMetadataQueryFindsAFileByNameAndTellsOfItsChanges)
{
    const QString path = cloudFolder() + "/net.solvane.kivotab/CloudLogs/StoreUUID+";
    writeFile(path, "one");
    writeFile(cloudFolder() + "/net.solvane.kivotab/CloudLogs/StoreUUID", "v0");
    cd::MetadataQuery query;
    query.setSearchScopes({ cd::MetadataQuery::UbiquitousDataScope });
    query.setFileNamePredicate("StoreUUID+");
    std::atomic<int> gathered { 0 };
    std::atomic<int> updates { 0 };
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto t1 = center.addObserver(cd::MetadataQuery::DidFinishGatheringNotification, &query,
        [&](const platform::Notification&) { ++gathered; });
    const auto t2 = center.addObserver(cd::MetadataQuery::DidUpdateNotification, &query,
        [&](const platform::Notification&) { ++updates; });
    ASSERT_TRUE(query.start());
    EXPECT_FALSE(query.start()) << "already running";
    ASSERT_TRUE(testsupport::waitUntil([&] { return gathered == 1; }));
    ASSERT_EQ(query.resultCount(), 1);
    EXPECT_EQ(query.valueOfAttribute(0, cd::MetadataQuery::ItemURLKey).toUrl(),
        QUrl::fromLocalFile(path));
    EXPECT_EQ(query.valueOfAttribute(0, cd::MetadataQuery::ItemFSNameKey), "StoreUUID+");

    testsupport::processEvents(150);
    EXPECT_EQ(updates, 0) << "nothing changed";
    QThread::msleep(20);
    writeFile(path, "two, longer");
    EXPECT_TRUE(testsupport::waitUntil([&] { return updates == 1; }));

    query.disableUpdates();
    QFile::remove(path);
    testsupport::processEvents(200);
    EXPECT_EQ(updates, 1) << "held while updates are off";
    query.enableUpdates();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(query.resultCount(), 0);

    query.stop();
    writeFile(path, "three");
    testsupport::processEvents(200);
    EXPECT_EQ(updates, 2);
    center.removeObserver(t1);
    center.removeObserver(t2);
}

namespace {

// Another account's folder: its own token.
void makeAccountFolder(const QString& path, const QByteArray& token)
{
    QDir().mkpath(path);
    writeFile(path + "/" + cd::CloudContainer::IdentityTokenFileName, token);
}

QStringList everythingIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

} // namespace

TEST_F(CloudTest, FoldersAreMadeOnlyWhileTheCloudFolderHoldsTheAccountsToken)
{
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    const QString logs = cloudFolder() + "/net.solvane.kivotab/CloudLogs";
    EXPECT_TRUE(cd::CloudContainer::makeFolder(logs + "/A", token));
    EXPECT_TRUE(cd::CloudContainer::writeFile(logs + "/A/file", "mine", token));
    EXPECT_EQ(readFile(logs + "/A/file"), "mine");

    // Another account's folder takes the place.
    const QString mine = cloudFolder() + ".mine";
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    makeAccountFolder(cloudFolder(), "OTHER-ACCOUNT");
    QString problem;
    EXPECT_FALSE(cd::CloudContainer::makeFolder(logs + "/B", token));
    EXPECT_FALSE(cd::CloudContainer::writeFile(cloudFolder() + "/file", "mine", token, &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(
        everythingIn(cloudFolder()), QStringList { cd::CloudContainer::IdentityTokenFileName })
        << "the other account's folder got nothing";

    // An empty mount point in the place: no account at all.
    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    EXPECT_FALSE(cd::CloudContainer::makeFolder(logs + "/B", token));
    EXPECT_FALSE(cd::CloudContainer::makeFolder(logs + "/B"));
    EXPECT_FALSE(cd::CloudContainer::makeFolder(logs + "/B", QVariant()));
    EXPECT_FALSE(cd::CloudContainer::writeFile(cloudFolder() + "/file", "mine", token));
    EXPECT_TRUE(everythingIn(cloudFolder()).isEmpty()) << "the mount point got nothing";

    // The account's folder is back.
    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    ASSERT_TRUE(QDir().rename(mine, cloudFolder()));
    EXPECT_TRUE(cd::CloudContainer::makeFolder(logs + "/B", token));
    EXPECT_TRUE(cd::CloudContainer::writeFile(logs + "/B/file", "mine", token));
    EXPECT_EQ(readFile(logs + "/B/file"), "mine");
}

TEST_F(CloudTest, ANewFileNeverTakesTheNameOfOneThere)
{
    using NewFile = cd::AccountFolder::NewFile;
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    const QString folder = cloudFolder() + "/net.solvane.kivotab/CloudLogs/S/peer";
    ASSERT_TRUE(cd::CloudContainer::makeFolder(folder, token));
    QString problem;
    EXPECT_EQ(
        cd::CloudContainer::writeNewFile(folder + "/1.json", "first", token), NewFile::Written);
    EXPECT_EQ(cd::CloudContainer::writeNewFile(folder + "/1.json", "second", token, &problem),
        NewFile::NameTaken);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(readFile(folder + "/1.json"), "first");
    EXPECT_EQ(everythingIn(folder), QStringList { "1.json" }) << "nothing is left aside";

    // Nowhere but in the account's folder in its place.
    const QString mine = cloudFolder() + ".mine";
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    makeAccountFolder(cloudFolder(), "OTHER-ACCOUNT");
    QDir().mkpath(folder);
    EXPECT_EQ(cd::CloudContainer::writeNewFile(folder + "/2.json", "mine", token), NewFile::Failed);
    EXPECT_TRUE(everythingIn(folder).isEmpty());
    EXPECT_EQ(
        cd::CloudContainer::writeNewFile(testsupport::homePath() + "/outside.json", "mine", token),
        NewFile::Failed);
    EXPECT_FALSE(QFileInfo::exists(testsupport::homePath() + "/outside.json"));
    EXPECT_EQ(
        everythingIn(mine + "/net.solvane.kivotab/CloudLogs/S/peer"), QStringList { "1.json" });
}

namespace {

// A store's content, as removals meet it: folders within folders, and a link out of it.
void layOutContent(const QString& content, const QString& linkedTo)
{
    writeFile(content + "/peer-a/store/1.json", "a1");
    writeFile(content + "/peer-a/store/.2.json.aside", "a2");
    writeFile(content + "/peer-b/store/1.json", "b1");
    if (!linkedTo.isEmpty()) {
        ASSERT_TRUE(QFile::link(linkedTo, content + "/peer-c"));
    }
}

} // namespace

TEST_F(CloudTest, ARemovalTakesOnlyFromTheAccountsOwnFolderAndFollowsNoLink)
{
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    const QString content = cloudFolder() + "/net.solvane.kivotab/CloudLogs/STORE";
    const QString outside = testsupport::homePath() + "/outside";
    writeFile(outside + "/kept", "kept");
    layOutContent(content, outside);
    const QString mine = cloudFolder() + ".mine";
    const QString theirs = cloudFolder() + ".theirs";
    makeAccountFolder(theirs, "OTHER-ACCOUNT");
    layOutContent(QString(content).replace(cloudFolder(), theirs), {});
    const QStringList theirFiles = everythingIn(theirs);

    // Another account's folder in the place when the removal is asked: it loses nothing.
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    ASSERT_TRUE(QDir().rename(theirs, cloudFolder()));
    QString problem;
    EXPECT_FALSE(cd::CloudContainer::removeItem(content, token, &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(everythingIn(cloudFolder()), theirFiles);

    // The account's folder is back, and is held as the removal begins; the other account's
    // folder takes the place before it goes on. The removal goes on in the account's own.
    ASSERT_TRUE(QDir().rename(cloudFolder(), theirs));
    ASSERT_TRUE(QDir().rename(mine, cloudFolder()));
    const auto held = cd::AccountFolder::open(token);
    ASSERT_TRUE(held);
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    ASSERT_TRUE(QDir().rename(theirs, cloudFolder()));
    EXPECT_TRUE(held->removeItem(content, &problem)) << problem.toStdString();
    EXPECT_EQ(everythingIn(cloudFolder()), theirFiles) << "the other account's folder lost nothing";
    EXPECT_FALSE(QFileInfo::exists(QString(content).replace(cloudFolder(), mine)));
    EXPECT_TRUE(QDir(mine + "/net.solvane.kivotab/CloudLogs").exists()) << "only the item goes";
    EXPECT_EQ(readFile(outside + "/kept"), "kept") << "the link was removed, not followed";

    // What is gone already is no failure; the account's folder itself is never removed.
    EXPECT_TRUE(held->removeItem(content));
    EXPECT_FALSE(held->removeItem(cloudFolder()));
    EXPECT_TRUE(QFileInfo::exists(mine + "/" + cd::CloudContainer::IdentityTokenFileName));
}

TEST_F(CloudTest, AFileBegunAsTheFolderChangesHandsIsNotLeftInTheFolderThatTookThePlace)
{
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    const QString mine = cloudFolder() + ".mine";
    const QString file = cloudFolder() + "/KeyValueStore/values.json";
    ASSERT_TRUE(cd::CloudContainer::makeFolder(QFileInfo(file).absolutePath(), token));
    // Once the token was found, another account's folder laid out as this one takes the place.
    cd::CloudContainer::setWriteHook([&](const QString&) {
        ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
        makeAccountFolder(cloudFolder(), "OTHER-ACCOUNT");
        QDir().mkpath(QFileInfo(file).absolutePath());
    });
    QString problem;
    EXPECT_FALSE(cd::CloudContainer::writeFile(file, "mine", token, &problem));
    cd::CloudContainer::setWriteHook(nullptr);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(everythingIn(cloudFolder()),
        (QStringList { cd::CloudContainer::IdentityTokenFileName, "KeyValueStore" }))
        << "the other account's folder got nothing";
    EXPECT_FALSE(QFileInfo::exists(mine + "/KeyValueStore/values.json"));
}

TEST_F(CloudTest, AnUnseenVersionIsKeptOnlyInTheAccountItWasReadFrom)
{
    const QString path = cloudFolder() + "/StoreUUID+";
    auto presenter = std::make_shared<RecordingPresenter>(path);
    cd::FileCoordinator::addFilePresenter(presenter);
    cd::FileCoordinator own(presenter.get());
    writeFile(path, "THEIRS");
    // As this machine writes over the version it has not seen, another account's folder,
    // with a marker of its own, takes the place.
    const QString mine = cloudFolder() + ".mine";
    EXPECT_TRUE(own.coordinateWritingItemAtURL(
        QUrl::fromLocalFile(path), cd::FileCoordinator::WritingForMerging, [&](const QUrl&) {
            ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
            makeAccountFolder(cloudFolder(), "OTHER-ACCOUNT");
            writeFile(path, "OTHER ACCOUNT'S");
        }));
    EXPECT_EQ(everythingIn(cloudFolder()),
        (QStringList { cd::CloudContainer::IdentityTokenFileName, "StoreUUID+" }))
        << "the other account's folder got nothing";
    EXPECT_EQ(readFile(path), "OTHER ACCOUNT'S");
    cd::FileCoordinator::removeFilePresenter(presenter.get());
}

TEST_F(CloudTest, TheKeyValueStoreWritesOnlyIntoTheAccountItReadFrom)
{
    auto& values = cd::UbiquitousKeyValueStore::defaultStore();
    values.setObject("theme", "Blue");
    const QString file = values.filePath();
    const QString relative = QDir(cloudFolder()).relativeFilePath(file);
    // The file becomes a pipe this test holds, so that the next change's read waits on it.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    std::thread change([&] { values.setObject("theme", "Red"); });
    int pipe = -1;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        pipe = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
        return pipe >= 0;
    })) << "the change reads the pipe";

    // Meanwhile the folder changes hands: another account's, with values of its own.
    const QString mine = cloudFolder() + ".mine";
    ASSERT_TRUE(QDir().rename(cloudFolder(), mine));
    makeAccountFolder(cloudFolder(), "OTHER-ACCOUNT");
    QDir().mkpath(QFileInfo(file).absolutePath());
    writeFile(file, R"({"theirs": 1})");
    const QByteArray sent = R"({"theme": "Blue"})";
    ASSERT_EQ(::write(pipe, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
    ::close(pipe);
    change.join();

    EXPECT_EQ(readFile(file), R"({"theirs": 1})") << "the other account's values stay theirs";
    EXPECT_EQ(everythingIn(cloudFolder()),
        (QStringList { cd::CloudContainer::IdentityTokenFileName, "KeyValueStore", relative }));
    EXPECT_EQ(QFileInfo(mine + "/" + relative).isFile(), false)
        << "the pipe in the account's folder, gone with it, was never written";

    // Back in the account: a change is written there.
    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    ASSERT_TRUE(QDir().rename(mine, cloudFolder()));
    ASSERT_TRUE(QFile::remove(file));
    values.setObject("theme", "Green");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).object().value("theme").toString(), "Green");
}

// A change waits while the account's folder is away, and its retry comes due while another
// change holds the store, waiting for a file that is slow to give its bytes (a share that
// hangs): the main thread goes on meanwhile.
TEST_F(CloudTest, AKeyValueRetryDueWhileAChangeWaitsOnTheFileNeverHoldsTheMainThread)
{
    auto& values = cd::UbiquitousKeyValueStore::defaultStore();
    values.setObject("theme", "Blue");
    const QString file = values.filePath();
    values.setRetryInterval(300);
    const QString away = cloudFolder() + ".away";
    ASSERT_TRUE(QDir().rename(cloudFolder(), away));
    values.setObject("waits", 1);
    ASSERT_TRUE(QDir().rename(away, cloudFolder()));
    // The file becomes a pipe that gives nothing until this test writes into it.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    std::thread change([&] { values.setObject("theme", "Red"); });

    std::atomic<bool> back { false };
    std::thread release([&] {
        // Once the main thread is back, or at the latest after 5 s, the pipe gives its bytes.
        for (int i = 0; i < 500 && !back; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int pipe = ::open(QFile::encodeName(file).constData(), O_WRONLY);
        const QByteArray sent = R"({"theme": "Blue"})";
        if (pipe >= 0) {
            (void)::write(pipe, sent.constData(), size_t(sent.size()));
            ::close(pipe);
        }
    });
    QElapsedTimer clock;
    clock.start();
    testsupport::processEvents(1000);
    const qint64 took = clock.elapsed();
    back = true;
    release.join();
    change.join();
    EXPECT_LT(took, 3000) << "the main thread waited for the store";
}

TEST_F(CloudTest, AChangeMetByAHalfDeliveredKeyValueFileWaitsAndKeepsEveryOtherKey)
{
    auto& values = cd::UbiquitousKeyValueStore::defaultStore();
    values.setRetryInterval(50);
    values.setObject("theme", "Blue");
    const QString file = values.filePath();
    const QByteArray whole = R"({"theme": "Blue", "other": 7, "more": "kept"})";

    // A sync tool is half way through delivering the file another machine wrote.
    for (const QByteArray& half : { whole.left(whole.size() / 2), QByteArray() }) {
        writeFile(file, half);
        values.setObject("mine", 1);
        values.removeObjectForKey("theme");
        EXPECT_EQ(readFile(file), half) << "a file that cannot be read is never written over";
        EXPECT_EQ(values.objectForKey("mine").toInt(), 1) << "the change holds here meanwhile";
        EXPECT_FALSE(values.synchronize());
        EXPECT_EQ(readFile(file), half);

        // Delivered whole: the changes go after what the file holds, in the order made.
        writeWhole(file, whole);
        ASSERT_TRUE(testsupport::waitUntil([&] { return readFile(file) != whole; }, 10000))
            << "the waiting change is tried again";
        EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).object().toVariantMap(),
            (QVariantMap { { "other", 7 }, { "more", "kept" }, { "mine", 1 } }));
        ASSERT_TRUE(values.synchronize());
        EXPECT_EQ(values.dictionaryRepresentation(),
            (QVariantMap { { "other", 7 }, { "more", "kept" }, { "mine", 1 } }));
    }
}

// A file that stays unreadable (a user's junk, a sync tool's leftover): each key waits with
// its latest change only, what waits outlives a quit, the person is told once, and once the
// file can be read the latest values go over what it holds then, and nothing else is lost.
TEST_F(CloudTest, KeyValueChangesForAnUnreadableFileWaitOnePerKeyAcrossARestart)
{
    const QString path = cd::UbiquitousKeyValueStore::defaultStore().filePath();
    const QByteArray junk = "{ \"theme\": \"Blu";
    int told = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        cd::UbiquitousKeyValueStore::FileUnreadableNotification, nullptr,
        [&](const platform::Notification& note) {
            ++told;
            EXPECT_EQ(
                note.userInfo.value(cd::UbiquitousKeyValueStore::FilePathKey).toString(), path);
        },
        true);
    {
        cd::UbiquitousKeyValueStore values;
        values.setRetryInterval(20);
        values.setObject("c", "before");
        writeFile(path, junk);
        // 10,000 changes to three keys; the last of "c" removes it.
        for (int i = 0; i < 10000; ++i) {
            const QString key = QStringList { "a", "b", "c" }.at(i % 3);
            if (key == "c" && (i / 3) % 2 == 0)
                values.removeObjectForKey(key);
            else
                values.setObject(key, i);
        }
        EXPECT_EQ(values.waitingCount(), 3);
        EXPECT_EQ(values.objectForKey("a").toInt(), 9999);
        EXPECT_FALSE(values.objectForKey("c").isValid());
        EXPECT_EQ(readFile(path), junk) << "a file that cannot be read is never written over";

        ASSERT_TRUE(testsupport::waitUntil([&] { return told > 0; }, 10000))
            << "the person is told the file cannot be read";
        testsupport::processEvents(
            cd::UbiquitousKeyValueStore::UnreadableRetriesBeforeTelling * 20 * 3);
        EXPECT_EQ(told, 1) << "and told once";
    } // the application quits

    // The next start takes up what waited, as it was.
    cd::UbiquitousKeyValueStore restarted;
    restarted.setRetryInterval(20);
    EXPECT_EQ(restarted.waitingCount(), 3);
    EXPECT_EQ(restarted.objectForKey("b").toInt(), 9997);
    EXPECT_FALSE(restarted.synchronize());
    EXPECT_EQ(readFile(path), junk);

    // Another machine's values arrive whole: the latest of each key goes over them.
    const QByteArray theirs = R"({"other": 7, "c": "theirs", "a": "theirs"})";
    writeWhole(path, theirs);
    ASSERT_TRUE(testsupport::waitUntil([&] { return readFile(path) != theirs; }, 10000))
        << "what waits is tried again";
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().toVariantMap(),
        (QVariantMap { { "other", 7 }, { "a", 9999 }, { "b", 9997 } }));
    EXPECT_EQ(restarted.waitingCount(), 0);
    EXPECT_EQ(restarted.dictionaryRepresentation(),
        (QVariantMap { { "other", 7 }, { "a", 9999 }, { "b", 9997 } }));
    EXPECT_FALSE(QFileInfo::exists(
        platform::Folders::library() + "/" + cd::UbiquitousKeyValueStore::WaitingFileName))
        << "nothing waits any more";
    EXPECT_EQ(cd::UbiquitousKeyValueStore().waitingCount(), 0) << "nor at the next start";
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(told, 1);
}

// A folder that is away is the network away, not a file that cannot be read: what waits for
// it waits without a word to the person, and goes once it is back and can be read.
TEST_F(CloudTest, KeyValueChangesWaitingForAFolderAwayAreNotToldAsUnreadable)
{
    int told = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        cd::UbiquitousKeyValueStore::FileUnreadableNotification, nullptr,
        [&](const platform::Notification&) { ++told; }, true);
    cd::UbiquitousKeyValueStore values;
    values.setRetryInterval(20);
    values.setObject("theme", "Blue");
    const QString path = values.filePath();
    writeFile(path, "{");
    values.setObject("theme", "Red");
    EXPECT_EQ(values.waitingCount(), 1);
    // Before it is tried again the share goes, its empty mount point left behind.
    const QString away = cloudFolder() + ".away";
    ASSERT_TRUE(QDir().rename(cloudFolder(), away));
    ASSERT_TRUE(QDir().mkpath(cloudFolder()));
    testsupport::processEvents(
        cd::UbiquitousKeyValueStore::UnreadableRetriesBeforeTelling * 20 * 3);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(values.waitingCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(QDir(cloudFolder()).removeRecursively());
    ASSERT_TRUE(QDir().rename(away, cloudFolder()));
    writeWhole(path, R"({"theme": "Blue"})");
    ASSERT_TRUE(testsupport::waitUntil([&] { return values.waitingCount() == 0; }, 10000));
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("theme").toString(), "Red");
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_EQ(told, 0);
}
