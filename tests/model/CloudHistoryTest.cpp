/*
 * Runs peer machines, each a process of its own, against a cloud folder, with their homes restored
 * from a backup, copied to a second machine, or pointed at a copy of the folder, and checks that
 * no save is lost. runMachine starts a CloudPeerMachine, waits for its ready line, sends each
 * command and waits for its answer, then quits it; copyFolder copies with cp -a. The fixture's own
 * store, started with the cloud on, reads the same folder, so its database ids are polled until
 * the machines' rows arrive. The last test deletes change set files to make a gap and launches the
 * application delegate to see the gap told and healed.
 */
#include "CloudPeerMachine.h"
#include "CloudStoreFixture.h"

#include "model/AppDelegate.h"
#include "model/ModelRegistry.h"
#include "platform/coredata/ChangeSet.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/ui/AlertView.h"

#include <QDirIterator>
#include <QSysInfo>

// Machines whose homes are restored or copied, and cloud folders that are copied, each a
// process of its own: every machine ends with every save, once.
// Named: the sources of a test binary are compiled in batches.
namespace cloudstoretest::history {

// Bound in milliseconds on each wait for a machine's ready line or an answer, here two minutes.
constexpr int MachineMs = 120000;

QString machineHome(const QString& name)
{
    // Every home is a folder named after the machine under the test's home path, so "a" and
    // "a-backup" are siblings.
    return testsupport::homePath() + "/" + name;
}

// A copy of the folder, as a backup or a sync tool makes one.
::testing::AssertionResult copyFolder(const QString& from, const QString& to)
{
    // Starts at -1 so that a tool that never reports a code counts as failed; on failure what cp
    // said goes into the message.
    int code = -1;
    const QByteArray said = testsupport::runTool("cp", { "-a", from, to }, {}, &code);
    if (code == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "cp " << from.toStdString() << ": " << said.toStdString();
}

// A machine started with the home on the cloud folder, which answers the commands, each with
// the answer given, and ends.
::testing::AssertionResult runMachine(
    const QString& home, const QString& cloud, const QList<std::pair<QString, QString>>& commands)
{
    CloudPeerMachine machine(home, cloud);
    // A machine that did not start, or printed no ready line within MachineMs, fails before any
    // command is sent.
    if (!machine.started() || machine.expect("ready", MachineMs).isEmpty())
        return ::testing::AssertionFailure() << "not ready: " << machine.report();
    // Commands go in order, each only after the one before it was answered; the first missing
    // answer ends the run and the rest are not sent.
    for (const auto& [command, answer] : commands) {
        if (!machine.ask(command, answer, MachineMs))
            return ::testing::AssertionFailure()
                << "no " << answer.toStdString() << " to " << command.toStdString() << ": "
                << machine.report();
    }
    // Even with every answer given, a machine that does not quit well fails the run.
    if (!machine.quit())
        return ::testing::AssertionFailure() << "did not end well: " << machine.report();
    return ::testing::AssertionSuccess();
}

// The application's delegate as main makes it, without taking over the process's signals.
class ApplicationDelegate : public AppDelegate {
protected:
    void installCrashHandler() override { }
};

TEST_F(CloudStoreTest, AHomeRestoredFromABackupOneSaveAgoLosesNoSaveOnAnyMachine)
{
    // The fixture's store starts with the cloud on, on the same folder the machines use, so it
    // sees their saves.
    start(true);
    const QString home = machineHome("a");
    const QString backup = machineHome("a-backup");
    ASSERT_TRUE(runMachine(home, cloudFolder(), { { "insert D1 One 100", "done D1" } }));
    // The backup holds D1 only: it is one save behind the home once D2 is made.
    ASSERT_TRUE(copyFolder(home, backup));
    ASSERT_TRUE(runMachine(home, cloudFolder(), { { "insert D2 Two 200", "done D2" } }));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return databaseIds() == QStringList({ "D1", "D2" });
        },
        StoreWaitMs))
        << databaseIds().join(' ').toStdString();

    // The home is replaced by the backup, which has never seen D2; the machine must still count
    // three rows after saving D3.
    ASSERT_TRUE(QDir(home).removeRecursively());
    ASSERT_TRUE(copyFolder(backup, home));
    ASSERT_TRUE(runMachine(home, cloudFolder(),
        { { "insert D3 Three 300", "done D3" }, { "count D 3", "counted D 3" } }));
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            return databaseIds() == QStringList({ "D1", "D2", "D3" });
        },
        StoreWaitMs))
        << databaseIds().join(' ').toStdString();
    // A machine with a fresh home, built from the cloud folder alone, must find the same three.
    EXPECT_TRUE(runMachine(machineHome("new"), cloudFolder(), { { "count D 3", "counted D 3" } }));
}

TEST_F(CloudStoreTest, AHomeCopiedToASecondMachineBothSavingAtOnceLosesNoSave)
{
    start(true);
    const QString home = machineHome("a");
    const QString copy = machineHome("a-copy");
    ASSERT_TRUE(runMachine(home, cloudFolder(), { { "insert A000 Zero 1", "done A000" } }));
    // Both machines start from one home that has saved A000, so they share everything that home
    // knew.
    ASSERT_TRUE(copyFolder(home, copy));

    CloudPeerMachine first(home, cloudFolder());
    CloudPeerMachine second(copy, cloudFolder());
    ASSERT_FALSE(first.expect("ready", MachineMs).isEmpty()) << first.report();
    ASSERT_FALSE(second.expect("ready", MachineMs).isEmpty()) << second.report();
    // Sent without waiting for an answer, so both machines save at the same time.
    first.send("insertMany A 50");
    second.send("insertMany B 50");
    ASSERT_FALSE(first.expect("done A", MachineMs).isEmpty()) << first.report();
    ASSERT_FALSE(second.expect("done B", MachineMs).isEmpty()) << second.report();
    // Each machine must hold all the rows: 51 A rows (A000 and fifty more) and the 50 B rows.
    for (CloudPeerMachine* machine : { &first, &second }) {
        EXPECT_TRUE(machine->ask("count A 51", "counted A 51", MachineMs)) << machine->report();
        EXPECT_TRUE(machine->ask("count B 50", "counted B 50", MachineMs)) << machine->report();
    }
    EXPECT_TRUE(first.quit()) << first.report();
    EXPECT_TRUE(second.quit()) << second.report();

    QStringList all { "A000" };
    // Ids are padded to three digits, so i = 7 gives A007 and B007; the list is sorted before it
    // is compared with the store's ids.
    for (int i = 1; i <= 50; ++i) {
        all << QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0'))
            << QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    all.sort();
    EXPECT_TRUE(testsupport::waitUntil([&] { return databaseIds() == all; }, StoreWaitMs))
        << databaseIds().join(' ').toStdString();
}

// The cloud folder copied; a machine saves on one copy, then on the other, where the
// machines on it end with every save.
struct CloudFolderCopiesTest : CloudStoreTest, ::testing::WithParamInterface<bool> { };

TEST_P(CloudFolderCopiesTest, LoseNoSaveWhereTheMachineSavedLast)
{
    // When true, D2 is saved on the copy and D3 on the original; when false, the other way round.
    const bool copyFirst = GetParam();
    start(true);
    const QString original = cloudFolder();
    const QString copy = testsupport::homePath() + "/copy-of-cloud";
    const QString home = machineHome("a");
    ASSERT_TRUE(runMachine(home, original, { { "insert D1 One 100", "done D1" } }));
    ASSERT_TRUE(copyFolder(original, copy));
    const QString first = copyFirst ? copy : original;
    const QString second = copyFirst ? original : copy;
    ASSERT_TRUE(runMachine(home, first, { { "insert D2 Two 200", "done D2" } }));
    ASSERT_TRUE(runMachine(
        home, second, { { "insert D3 Three 300", "done D3" }, { "count D 3", "counted D 3" } }));
    EXPECT_TRUE(runMachine(machineHome("new"), second, { { "count D 3", "counted D 3" } }));
    // Only the original folder is the one the fixture's store reads, so its rows are checked only
    // when the last saves went there.
    if (second == original) {
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return databaseIds() == QStringList({ "D1", "D2", "D3" });
            },
            StoreWaitMs))
            << databaseIds().join(' ').toStdString();
    }
}

// The instances are named TheCopy when the copy is used first and TheOriginal when the original
// is.
INSTANTIATE_TEST_SUITE_P(UsedFirst, CloudFolderCopiesTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "TheCopy" : "TheOriginal");
    });

// The change set files in the cloud folder whose rows' ids start so, by sequence.
QMap<qint64, QString> setsOfRows(const QString& prefix)
{
    QMap<qint64, QString> sets;
    // Walks every .json file under the cloud folder; a file whose name gives no sequence, or that
    // cannot be opened or parsed, is skipped.
    QDirIterator it(cloudFolder(), { "*.json" }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto sequence = cd::ChangeSet::sequenceOfFileName(QFileInfo(path).fileName());
        QFile file(path);
        const auto set = sequence && file.open(QIODevice::ReadOnly)
            ? cd::ChangeSet::fromJson(file.readAll())
            : std::nullopt;
        // A set is matched by the id of its first change only; the map is keyed by sequence, so it
        // iterates in ascending order.
        if (set && !set->changes.isEmpty()
            && set->changes.first().values.value("id").toString().startsWith(prefix))
            sets.insert(*sequence, path);
    }
    return sets;
}

int alertsSaying(const QString& text)
{
    // Adds one for each visible alert whose message equals the text exactly.
    int shown = 0;
    for (platform::ui::AlertView* alert : platform::ui::AlertView::visibleAlerts())
        shown += alert->message() == text;
    return shown;
}

TEST_F(CloudStoreTest, AGapInAMachinesChangesIsToldInTheApplicationAndHealsWhenThatMachineOpens)
{
    const QString writer = machineHome("writer");
    // Thirty sets are expected, one per row; removing sequences 1 to 20 leaves 21 to 30 with
    // nothing before them, and each of 1 to 20 must exist to be removed.
    ASSERT_TRUE(runMachine(writer, cloudFolder(), { { "insertMany Row- 30", "done Row-" } }));
    const QMap<qint64, QString> sets = setsOfRows("Row-");
    ASSERT_EQ(sets.size(), 30);
    for (qint64 sequence = 1; sequence <= 20; ++sequence)
        ASSERT_TRUE(QFile::remove(sets.value(sequence)));

    platform::UserDefaults::standard().setBool(CloudStoreManager::CloudEnabledKey, true);
    ModelRegistry::registerClasses();
    ApplicationDelegate application;
    // The launch wait finishes at once, so launching does not wait on anything.
    application.setLaunchWait([](int, std::function<void()> done) { done(); });
    ASSERT_TRUE(application.didFinishLaunching());
    // Counts Row- objects in the application's context, or zero when it has none yet.
    const auto rows = [&] {
        cd::ManagedObjectContext* context = application.managedObjectContext();
        int found = 0;
        for (auto* object : context ? context->executeFetchRequest(cd::FetchRequest("Database"))
                                    : QList<cd::ManagedObject*>())
            found += object->value("id").toString().startsWith("Row-");
        return found;
    };
    // The writer ran on this same host, so the expected message names this machine's host name,
    // with an empty second part.
    const QString told = AppDelegate::MissingChangesMessage.arg(
        AppDelegate::MissingChangesMachine.arg(QSysInfo::machineHostName()), QString());
    ASSERT_TRUE(testsupport::waitUntil([&] { return alertsSaying(told) == 1; }, StoreWaitMs))
        << told.toStdString();
    // Half a second more lets a second alert for the same gap show up if one were to be shown.
    testsupport::processEvents(500);
    EXPECT_EQ(alertsSaying(told), 1) << "told once";
    EXPECT_EQ(rows(), 0) << "nothing past the gap";

    // The writer's machine opens again, finds its first sets gone and sends what it holds.
    ASSERT_TRUE(runMachine(writer, cloudFolder(), { { "count Row- 30", "counted Row- 30" } }));
    // Once the writer's machine has opened again, all 30 rows must reach the application.
    EXPECT_TRUE(testsupport::waitUntil([&] { return rows() == 30; }, StoreWaitMs)) << rows();
    EXPECT_TRUE(
        runMachine(machineHome("new"), cloudFolder(), { { "count Row- 30", "counted Row- 30" } }));
    EXPECT_EQ(alertsSaying(told), 1);
    // Alerts still showing are dismissed before shutdown.
    for (platform::ui::AlertView* alert : platform::ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    application.shutdown();
}

} // namespace cloudstoretest::history
