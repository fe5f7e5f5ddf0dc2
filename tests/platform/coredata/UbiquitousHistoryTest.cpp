#include "CloudFixture.h"
#include "StoreSql.h"

#include "common/TestSupport.h"

#include <QJsonDocument>
#include <QSysInfo>

// A replica's file is copied and restored like any file: what it sends must stay its own
// peer's history, and what another machine misses must be told and come in the end.
// Named: the sources of a test binary are compiled in batches.
namespace cloudtest::history {

// How long a change may take to arrive: a sanitized build on a loaded machine is slow.
constexpr int ArrivalMs = 60000;

const QString Replica = QStringLiteral("A.sqlite");

QString replicaPath(const QString& file = Replica)
{
    return testsupport::homePath() + "/" + file;
}

// The replica's files copied aside (the store closed), as a backup or another machine's
// home has them.
void copyReplica(const QString& from, const QString& to)
{
    for (const char* suffix : { "", "-wal", "-shm" }) {
        QFile::remove(to + suffix);
        if (QFileInfo::exists(from + suffix)) {
            ASSERT_TRUE(QFile::copy(from + suffix, to + suffix));
        }
    }
}

void save(Peer& peer, const QString& id, double mtime = 1)
{
    peer.insert(id, "Name " + id, mtime);
    ASSERT_TRUE(peer.context->save()) << id.toStdString();
}

// The content's folder of the peer in the cloud folder: <content>/<peer>/S1.
QString peerSets(const QString& peer, const QString& root = cloudFolder())
{
    return root + "/net.solvane.kivotab/CloudLogs/S1/" + peer + "/S1";
}

QString setFile(const QString& peer, qint64 sequence, const QString& root = cloudFolder())
{
    return peerSets(peer, root) + "/" + cd::ChangeSet::fileName(sequence);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::writeWhole;

// Waits until the peer holds exactly these ids, each once.
::testing::AssertionResult holds(Peer& peer, const std::string& ids)
{
    if (testsupport::waitUntil([&] { return databaseIds(peer) == ids; }, ArrivalMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << databaseIds(peer) << ", not " << ids;
}

// The ids in the sets of the peer's folder.
QStringList idsSentBy(const QString& peer)
{
    QStringList ids;
    for (const QString& name : QDir(peerSets(peer)).entryList(QDir::Files)) {
        const auto set = cd::ChangeSet::fromJson(readFile(peerSets(peer) + "/" + name));
        for (const auto& change : set ? set->changes : QList<cd::ChangeSet::Change>())
            ids << change.values.value("id").toString();
    }
    ids.sort();
    return ids;
}

QString onlyPeer()
{
    const QStringList peers = peersIn(cloudFolder());
    return peers.size() == 1 ? peers.first() : QString();
}

TEST_F(CloudTest, AChangeSetWriteWhoseNameIsTakenKeepsBothSets)
{
    // No look of its own comes between: the save meets the name taken.
    cd::CloudContainer::setPollInterval(3600 * 1000);
    Peer a(Replica);
    ASSERT_NO_FATAL_FAILURE(save(a, "D1"));
    const QString peer = onlyPeer();
    ASSERT_FALSE(peer.isEmpty());
    // Set 2 of the same peer, from a copy of this replica on another machine.
    cd::ChangeSet theirs;
    theirs.peer = peer;
    theirs.sequence = 2;
    theirs.time = 50;
    theirs.changes << cd::ChangeSet::Change { cd::ChangeSet::Change::Kind::Insert, "Database",
        "OBJECT-D9", 50, QJsonObject { { "id", "D9" }, { "name", "Nine" }, { "mtimestamp", 50 } } };
    const QByteArray bytes = theirs.toJson();
    ASSERT_NO_FATAL_FAILURE(writeWhole(setFile(peer, 2), bytes));

    ASSERT_NO_FATAL_FAILURE(save(a, "D2"));
    EXPECT_TRUE(holds(a, "D1 D2 D9"));
    EXPECT_EQ(readFile(setFile(peer, 2)), bytes) << "the set there stays as it is";
    const QStringList peers = peersIn(cloudFolder());
    ASSERT_EQ(peers.size(), 2) << "this replica goes on as a new peer";
    const QString next = peers.first() == peer ? peers.last() : peers.first();
    EXPECT_EQ(idsSentBy(next), QStringList({ "D1", "D2" }))
        << "its save goes as the new peer, with what it holds";

    Peer c("C.sqlite");
    EXPECT_TRUE(holds(c, "D1 D2 D9"));
}

TEST_F(CloudTest, AReplicaRestoredFromABackupGoesOnAsANewPeerAndEveryMachineHoldsEverySave)
{
    const QString backup = replicaPath("Backup.sqlite");
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D1"));
    }
    ASSERT_NO_FATAL_FAILURE(copyReplica(replicaPath(), backup));
    Peer b("B.sqlite");
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D2", 2));
    }
    ASSERT_TRUE(holds(b, "D1 D2"));
    ASSERT_NO_FATAL_FAILURE(copyReplica(backup, replicaPath()));

    Peer a(Replica);
    ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
    ASSERT_NO_FATAL_FAILURE(save(a, "D3", 3));
    ASSERT_TRUE(holds(a, "D1 D2 D3"));
    EXPECT_TRUE(holds(b, "D1 D2 D3"));
    Peer c("C.sqlite");
    EXPECT_TRUE(holds(c, "D1 D2 D3"));
    EXPECT_EQ(peersIn(cloudFolder()).size(), 4) << "A's new peer beside the old one, B's and C's";

    // An edit made on the restored replica of a row it had before the backup wins where it
    // is the later one, and so does one made elsewhere after it.
    a.find("D2")->setValue("name", "Two, edited");
    a.find("D2")->setValue("mtimestamp", 20.0);
    ASSERT_TRUE(a.context->save());
    EXPECT_TRUE(testsupport::waitUntil([&] { return b.nameOf("D2") == "Two, edited"; }, ArrivalMs));
    b.find("D1")->setValue("name", "One, edited");
    b.find("D1")->setValue("mtimestamp", 30.0);
    ASSERT_TRUE(b.context->save());
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return a.nameOf("D1") == "One, edited" && c.nameOf("D2") == "Two, edited"; },
        ArrivalMs));
}

// Two copies of a replica, both open, change the same objects and save as the same set: the
// later save of each object wins on every machine, whichever copy made it.
TEST_F(CloudTest, TheLaterSaveWinsBetweenTwoCopiesOfAReplica)
{
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D1"));
        ASSERT_NO_FATAL_FAILURE(save(a, "D2"));
    }
    ASSERT_NO_FATAL_FAILURE(copyReplica(replicaPath(), replicaPath("Copy.sqlite")));
    Peer b("B.sqlite");
    ASSERT_TRUE(holds(b, "D1 D2"));
    // Neither looks before both have saved: the second meets the name taken.
    cd::CloudContainer::setPollInterval(3600 * 1000);
    Peer a(Replica);
    Peer other("Copy.sqlite");
    const auto edit
        = [](Peer& peer, const QString& one, double oneTime, const QString& two, double twoTime) {
              peer.find("D1")->setValue("name", one);
              peer.find("D1")->setValue("mtimestamp", oneTime);
              peer.find("D2")->setValue("name", two);
              peer.find("D2")->setValue("mtimestamp", twoTime);
              return peer.context->save();
          };
    ASSERT_TRUE(edit(other, "One, there", 300, "Two, there", 100));
    ASSERT_TRUE(edit(a, "One, here", 200, "Two, here", 200));
    cd::CloudContainer::setPollInterval(40);
    Peer c("C.sqlite");
    for (Peer* peer : { &a, &other, &b, &c }) {
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                peer->content()->importNow();
                return peer->nameOf("D1") == "One, there" && peer->nameOf("D2") == "Two, here";
            },
            ArrivalMs))
            << peer->url.fileName().toStdString() << ": " << peer->nameOf("D1").toStdString()
            << ", " << peer->nameOf("D2").toStdString();
    }
    EXPECT_EQ(peersIn(cloudFolder()).size(), 4) << "one copy went on as a new peer";
}

TEST_F(CloudTest, TwoCopiesOfAReplicaSavingAtOnceLoseNothing)
{
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "A00"));
    }
    ASSERT_NO_FATAL_FAILURE(copyReplica(replicaPath(), replicaPath("Copy.sqlite")));
    QStringList all { "A00" };
    {
        Peer a(Replica);
        Peer copy("Copy.sqlite");
        for (int i = 1; i <= 50; ++i) {
            const QString mine = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
            const QString theirs = QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0'));
            ASSERT_NO_FATAL_FAILURE(save(a, mine, i));
            ASSERT_NO_FATAL_FAILURE(save(copy, theirs, i));
            all << mine << theirs;
        }
        all.sort();
        EXPECT_TRUE(holds(a, all.join(' ').toStdString()));
        EXPECT_TRUE(holds(copy, all.join(' ').toStdString()));
    }
    Peer c("C.sqlite");
    EXPECT_TRUE(holds(c, all.join(' ').toStdString()));
}

// The cloud folder copied; the replica saves on one copy, then on the other.
void saveOnBothCopies(bool copyFirst)
{
    const QString original = cloudFolder();
    const QString copy = testsupport::homePath() + "/copy-of-cloud";
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D1"));
    }
    int copying = -1;
    testsupport::runTool("cp", { "-R", original, copy }, {}, &copying);
    ASSERT_EQ(copying, 0);
    const QString first = copyFirst ? copy : original;
    const QString second = copyFirst ? original : copy;
    qputenv("KIVOTAB_CLOUD", first.toUtf8());
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D2", 2));
    }
    qputenv("KIVOTAB_CLOUD", second.toUtf8());
    {
        Peer a(Replica);
        ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
        ASSERT_NO_FATAL_FAILURE(save(a, "D3", 3));
        EXPECT_TRUE(holds(a, "D1 D2 D3"));
    }
    Peer b("B.sqlite");
    EXPECT_TRUE(holds(b, "D1 D2 D3")) << "on the folder the replica used last";
}

TEST_F(CloudTest, ACopyOfTheCloudFolderUsedAndLeftLosesNoSaveOnTheOriginal)
{
    saveOnBothCopies(true);
}

TEST_F(CloudTest, TheOriginalCloudFolderUsedAndLeftLosesNoSaveOnTheCopy)
{
    saveOnBothCopies(false);
}

// What must not fork: a replica reopened, one whose folder was away for a while (moved or
// copied back is covered where the folder is met at another path), one ended after its
// set was in the cloud and before it noted so, and a note of a set that is there.
TEST_F(CloudTest, AReplicaWhoseHistoryIsWholeKeepsItsPeer)
{
    const QString away = cloudFolder() + ".away";
    const QString ended = replicaPath("Ended.sqlite");
    QString peer;
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "D1"));
        peer = onlyPeer();
        ASSERT_TRUE(QDir().rename(cloudFolder(), away));
        a.content()->importNow();
        ASSERT_NO_FATAL_FAILURE(save(a, "D2"));
        a.content()->importNow();
        ASSERT_TRUE(QDir().rename(away, cloudFolder()));
        a.content()->importNow();
        EXPECT_EQ(changeSetFiles().size(), 2) << "sent once the folder is back";
        ASSERT_TRUE(QDir().rename(cloudFolder(), away));
        ASSERT_NO_FATAL_FAILURE(save(a, "D3"));
    }
    // The replica with set 3 waiting; sent at its next opening.
    ASSERT_NO_FATAL_FAILURE(copyReplica(replicaPath(), ended));
    ASSERT_TRUE(QDir().rename(away, cloudFolder()));
    {
        Peer a(Replica);
        ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
    }
    EXPECT_EQ(changeSetFiles().size(), 3);
    // As if it had ended between sending the set and noting it.
    ASSERT_NO_FATAL_FAILURE(copyReplica(ended, replicaPath()));
    ASSERT_NO_FATAL_FAILURE(
        writeWhole(peerSets(peer) + "/MissingChangeSets", QByteArray::number(1)));
    for (int opening = 0; opening < 3; ++opening) {
        Peer a(Replica);
        ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
        ASSERT_NO_FATAL_FAILURE(save(a, QStringLiteral("E%1").arg(opening)));
        a.content()->importNow();
    }
    EXPECT_EQ(peersIn(cloudFolder()), QStringList { peer });
    EXPECT_EQ(changeSetFiles().size(), 6) << "nothing sent again";
    EXPECT_FALSE(QFileInfo::exists(peerSets(peer) + "/MissingChangeSets"))
        << "a note of a set that is there is taken away";

    // A replica from before it noted what it sent takes the last set there as noted.
    storetest::runSql(replicaPath(), "DELETE FROM \"_ubiquity_sent\"");
    {
        Peer a(Replica);
        ASSERT_NO_FATAL_FAILURE(save(a, "F0"));
    }
    EXPECT_EQ(peersIn(cloudFolder()), QStringList { peer });
    EXPECT_EQ(changeSetFiles().size(), 7);
    Peer b("B.sqlite");
    EXPECT_TRUE(holds(b, "D1 D2 D3 E0 E1 E2 F0"));
}

// A writes `count` saves, D01 on, each a set of its own; A's peer.
QString writeSaves(int count)
{
    Peer a(Replica);
    for (int i = 1; i <= count; ++i) {
        a.insert(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')), "Name", i);
        EXPECT_TRUE(a.context->save());
    }
    return onlyPeer();
}

std::string idsFrom(int first, int last)
{
    QStringList ids;
    for (int i = first; i <= last; ++i)
        ids << QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0'));
    return ids.join(' ').toStdString();
}

// What the machine was told of missing sets.
struct Told {
    Told()
    {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            cd::UbiquitousContent::MissingChangesNotification, nullptr,
            [all = all](const platform::Notification& notification) {
                std::lock_guard lock(all->mutex);
                all->infos << notification.userInfo;
            });
    }
    ~Told() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    QList<QVariantMap> infos()
    {
        std::lock_guard lock(all->mutex);
        return all->infos;
    }
    struct All {
        std::mutex mutex;
        QList<QVariantMap> infos;
    };
    std::shared_ptr<All> all = std::make_shared<All>();
    platform::NotificationCenter::Token token = 0;
};

TEST_F(CloudTest, SetsMissingFromAPeersStartAreToldOnceAndComeWhenItsMachineOpens)
{
    const QString peer = writeSaves(30);
    for (int sequence = 1; sequence <= 20; ++sequence)
        ASSERT_TRUE(QFile::remove(setFile(peer, sequence)));
    Told told;
    {
        Peer b("B.sqlite");
        EXPECT_EQ(b.count(), 0) << "nothing past the gap";
        testsupport::processEvents(300);
        EXPECT_EQ(b.count(), 0);
    }
    {
        Peer b("B.sqlite");
        testsupport::processEvents(300);
    }
    const QList<QVariantMap> infos = told.infos();
    ASSERT_EQ(infos.size(), 1) << "told once, whatever the openings";
    EXPECT_EQ(infos.first().value(cd::UbiquitousContent::MissingPeerKey).toString(), peer);
    EXPECT_EQ(infos.first().value(cd::UbiquitousContent::MissingMachineKey).toString(),
        QSysInfo::machineHostName());
    EXPECT_EQ(infos.first().value(cd::UbiquitousContent::MissingFirstKey).toLongLong(), 1);
    EXPECT_EQ(infos.first().value(cd::UbiquitousContent::MissingPresentKey).toLongLong(), 21);
    EXPECT_EQ(infos.first().value(cd::UbiquitousContent::MissingSinceKey).toDouble(), 0);

    // Its machine opens again: its first sets are gone, and it restates what it holds.
    {
        Peer a(Replica);
        ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
    }
    Peer b("B.sqlite");
    EXPECT_TRUE(holds(b, idsFrom(1, 30)));
    Peer c("C.sqlite");
    EXPECT_TRUE(holds(c, idsFrom(1, 30)));
}

TEST_F(CloudTest, SetsMissingInAPeersMiddleAreNotedForItsMachineWhichSendsThemAgain)
{
    const QString peer = writeSaves(12);
    const double since = cd::ChangeSet::fromJson(readFile(setFile(peer, 4)))->time;
    for (int sequence = 5; sequence <= 10; ++sequence)
        ASSERT_TRUE(QFile::remove(setFile(peer, sequence)));
    Told told;
    Peer b("B.sqlite");
    EXPECT_TRUE(holds(b, idsFrom(1, 4)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !told.infos().isEmpty(); }, ArrivalMs));
    EXPECT_EQ(told.infos().first().value(cd::UbiquitousContent::MissingFirstKey).toLongLong(), 5);
    EXPECT_EQ(told.infos().first().value(cd::UbiquitousContent::MissingSinceKey).toDouble(), since);
    EXPECT_EQ(readFile(peerSets(peer) + "/MissingChangeSets"), "5");
    {
        Peer a(Replica);
        ASSERT_TRUE(a.store) << a.error.localizedDescription().toStdString();
    }
    EXPECT_TRUE(holds(b, idsFrom(1, 12)));
    EXPECT_EQ(told.infos().size(), 1);
}

TEST_F(CloudTest, SetsComingLateAreWaitedForAndAppliedInOrder)
{
    const QString peer = writeSaves(60);
    const QString aside = testsupport::homePath() + "/late";
    QDir().mkpath(aside);
    for (int sequence = 5; sequence <= 40; ++sequence)
        ASSERT_TRUE(
            QFile::rename(setFile(peer, sequence), aside + "/" + QString::number(sequence)));
    Told told;
    Peer b("B.sqlite");
    EXPECT_TRUE(holds(b, idsFrom(1, 4)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return told.infos().size() == 1; }, ArrivalMs));
    EXPECT_EQ(
        told.infos().first().value(cd::UbiquitousContent::MissingPresentKey).toLongLong(), 41);
    testsupport::processEvents(300);
    EXPECT_EQ(b.count(), 4);
    for (int sequence = 5; sequence <= 40; ++sequence)
        ASSERT_TRUE(
            QFile::rename(aside + "/" + QString::number(sequence), setFile(peer, sequence)));
    EXPECT_TRUE(holds(b, idsFrom(1, 60)));
    EXPECT_EQ(told.infos().size(), 1);
    EXPECT_EQ(peersIn(cloudFolder()).size(), 2) << "A's and B's: a late set forks nothing";
}

// A set that restates what another replica held changes an object only where it holds a
// later version than the machine has; a tie keeps what is there.
TEST_F(CloudTest, ARestatedChangeWinsOnlyOverAnOlderVersion)
{
    Peer a(Replica);
    ASSERT_NO_FATAL_FAILURE(save(a, "D1", 100));
    ASSERT_NO_FATAL_FAILURE(save(a, "D2", 100));
    Peer b("B.sqlite");
    ASSERT_TRUE(holds(b, "D1 D2"));
    // The objects' ids, from A's set.
    const auto sets = changeSetFiles();
    ASSERT_EQ(sets.size(), 2);
    const auto one = cd::ChangeSet::fromJson(readFile(sets[0]))->changes.first();
    const auto two = cd::ChangeSet::fromJson(readFile(sets[1]))->changes.first();
    // Written as a newer reader writes it, with members this one does not know.
    QJsonObject root = QJsonDocument::fromJson(([&] {
        cd::ChangeSet restated;
        restated.peer = "FFFFFFFF-0000-4000-8000-000000000000";
        restated.sequence = 1;
        restated.time = 500;
        restated.restated = true;
        restated.machine = "elsewhere";
        for (const auto& [change, name, version] :
            { std::tuple(one, "One restated", 100.0), std::tuple(two, "Two restated", 150.0) }) {
            auto item = change;
            item.kind = cd::ChangeSet::Change::Kind::Update;
            item.version = version;
            item.values.insert("name", name);
            item.values.insert("mtimestamp", version);
            restated.changes << item;
        }
        return restated.toJson();
    })())
                           .object();
    root.insert("someday", "a member not known yet");
    ASSERT_NO_FATAL_FAILURE(writeWhole(setFile(root.value("peer").toString(), 1),
        QJsonDocument(root).toJson(QJsonDocument::Compact)));
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return b.nameOf("D2") == "Two restated"; }, ArrivalMs));
    EXPECT_EQ(b.nameOf("D1"), "Name D1") << "a tie keeps what is there";
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return a.nameOf("D2") == "Two restated"; }, ArrivalMs));
    EXPECT_EQ(a.nameOf("D1"), "Name D1");
}

} // namespace cloudtest::history
