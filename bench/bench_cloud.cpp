// A cloud store whose other peer has a long history: 20,000 change sets, a year of a busy
// user's saves. Timed in one run against the same store whose peer has saved once:
// - a look for changes with nothing new (the ratio should stay near 1: a look must not
//   cost more as the history grows);
// - the worst main-thread fetch while looks run one after another (the store's lock must
//   not be held while the folders are read);
// - a new machine catching up on the whole history (once; it should grow linearly, so
//   it is also timed for half the history).
// And a replica of 100,000 rows whose history forked (its home restored or copied): the
// look that finds it and restates every row as a new peer's, against the save that first
// sent those rows (goal: at most twice as long).
#include "model/ModelRegistry.h"
#include "platform/Folders.h"
#include "platform/coredata/ChangeSet.h"
#include "platform/coredata/CloudContainer.h"
#include "platform/coredata/FetchRequest.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStore.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/coredata/StoreOptions.h"
#include "platform/coredata/UbiquitousContent.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace cd = platform::coredata;

namespace {

using benchsupport::secondsSince;

// Sets in the long history; "Half" gets History / 2 = 10,000 sets, so catch-up on 20,000 against
// 10,000 should give a ratio of about 2 if it grows linearly.
constexpr int History = 20000;
// Used both as each set's peer and as a folder name in writeHistory, so the sets and their folder
// always agree on the peer.
const QString HistoryPeer = QStringLiteral("0A0A0A0A-0000-4000-8000-00000000000A");
// Looks timed per store, and how long fetches are timed while looks run.
constexpr int Looks = 300;
// Each worstFetchWhileLooking call fetches for 3,000 ms of wall time, so the fetch counts it
// reports differ with how fast the fetches are.
constexpr int FetchSeconds = 3;

// Options for one content name: automatic migration with an inferred mapping, the content name,
// and logs under "CloudLogs/<content>". For example, "Long" gives "CloudLogs/Long", so the three
// contents never share logs.
QVariantMap cloudOptions(const QString& content)
{
    return { { cd::MigratePersistentStoresAutomaticallyOption, true },
        { cd::InferMappingModelAutomaticallyOption, true },
        { cd::PersistentStoreUbiquitousContentNameKey, content },
        { cd::PersistentStoreUbiquitousContentURLKey, "CloudLogs/" + content } };
}

// The other peer's sets 1..count of the content, each inserting one Database row.
void writeHistory(const QString& content, int count)
{
    // The path is <root>/<container>/CloudLogs/<content>/<peer>/<content>, with %2 used twice, so
    // for "Long" it ends in CloudLogs/Long/<HistoryPeer>/Long. The fork bench builds its own
    // peer's folder the same way.
    const QString folder = QDir(cd::CloudContainer::rootPath())
                               .filePath(QStringLiteral("%1/CloudLogs/%2/%3/%2")
                                             .arg(cd::CloudContainer::defaultContainerIdentifier(),
                                                 content, HistoryPeer));
    // mkpath makes every missing parent; its result goes unchecked, and a missing folder shows up
    // as the first failed file open, which is fatal.
    QDir().mkpath(folder);
    // Sequences run 1..count with no gap; every content's set 1 inserts the row with id "D1" that
    // the fetches look for.
    for (int sequence = 1; sequence <= count; ++sequence) {
        cd::ChangeSet set;
        set.peer = HistoryPeer;
        set.sequence = sequence;
        // The time grows with the sequence, so each set is later than the one before; the change's
        // version and its mtimestamp reuse it.
        set.time = 1600000000 + sequence;
        cd::ChangeSet::Change change;
        change.entity = QStringLiteral("Database");
        // Content and sequence are both in the object identifier, so each set inserts its own
        // object and no identifier repeats across the three contents.
        change.object = QStringLiteral("OBJECT-%1-%2").arg(content).arg(sequence);
        change.version = set.time;
        change.values = { { "id", QStringLiteral("D%1").arg(sequence) },
            { "name", QStringLiteral("Database %1").arg(sequence) }, { "mtimestamp", set.time } };
        set.changes << change;
        // QSaveFile writes to a temporary file and renames it on commit, so a set file is whole or
        // absent; any failure stops the bench, because a partial history would skew every timing.
        QSaveFile file(QDir(folder).filePath(cd::ChangeSet::fileName(sequence)));
        if (!file.open(QIODevice::WriteOnly) || file.write(set.toJson()) < 0 || !file.commit())
            qFatal("The history could not be written");
    }
}

// One machine's view of a content: its own coordinator, a store file in the home, the store's
// ubiquitous content and a confinement context. Opening the store is the step timed as catching up
// on the history already in the content's folder.
struct Machine {
    Machine(const std::shared_ptr<const cd::ManagedObjectModel>& model, const QString& content,
        const QString& file)
    {
        coordinator = std::make_shared<cd::PersistentStoreCoordinator>(model);
        platform::Error error;
        QElapsedTimer timer;
        // The timer covers only addPersistentStore, so `opening` is the catch-up on the history
        // alone.
        timer.start();
        store = coordinator->addPersistentStore(cd::SQLiteStoreType, {},
            QUrl::fromLocalFile(QDir(platform::Folders::home()).filePath(file)),
            cloudOptions(content), &error);
        opening = secondsSince(timer);
        if (!store)
            qFatal("The cloud store could not be opened: %s",
                qPrintable(error.localizedDescription()));
        // The content of the opened store; look() and the fork bench call importNow on it.
        content_ = cd::UbiquitousContent::contentOf(*store);
        context = std::make_unique<cd::ManagedObjectContext>(
            cd::ManagedObjectContext::ConcurrencyType::Confinement);
        context->setPersistentStoreCoordinator(coordinator);
    }
    // The context goes first, then the store is removed from the coordinator, so no context of
    // this machine refers to the removed store; the removal's result is discarded.
    ~Machine()
    {
        context.reset();
        (void)coordinator->removePersistentStore(store);
    }

    // The mean seconds of a look with nothing new.
    double look()
    {
        // One untimed look first takes in whatever is new, so the 300 timed looks find nothing
        // new.
        content_->importNow();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Looks; ++i)
            content_->importNow();
        // Mean per look: for example, 0.06 s for 300 looks gives 200 us.
        return secondsSince(timer) / Looks;
    }

    // The longest main-thread fetch while looks run one after another.
    double worstFetchWhileLooking(int* fetches)
    {
        // Atomic, because the looking thread reads it while the main thread clears it.
        std::atomic<bool> looking { true };
        // Calls importNow back to back until stopped, so the fetches below overlap a running look.
        std::thread looks([&] {
            while (looking)
                content_->importNow();
        });
        double worst = 0;
        *fetches = 0;
        QElapsedTimer all;
        all.start();
        while (all.elapsed() < FetchSeconds * 1000) {
            cd::FetchRequest request(QStringLiteral("Database"));
            // "D1" comes from set 1, which every content has, so Short and Long fetch the same
            // row.
            request.setPredicate(cd::Predicate::equal(QStringLiteral("id"), QStringLiteral("D1")));
            QElapsedTimer timer;
            timer.start();
            [[maybe_unused]] const auto found = context->executeFetchRequest(request);
            worst = std::max(worst, secondsSince(timer));
            ++*fetches;
            // Clears the context between fetches, so each fetch starts from an empty context.
            context->reset();
        }
        // The thread must stop and be joined before returning: its lambda refers to the local flag
        // and to this machine's content.
        looking = false;
        looks.join();
        return worst;
    }

    std::shared_ptr<cd::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<cd::PersistentStore> store;
    std::shared_ptr<cd::UbiquitousContent> content_;
    std::unique_ptr<cd::ManagedObjectContext> context;
    double opening = 0;
};

// Makes the home and its cloud folder, signed in; the application's model.
std::shared_ptr<const cd::ManagedObjectModel> signInAt(const QTemporaryDir& home)
{
    // Both variables point into the temporary home, so every store, log and cloud file the bench
    // makes goes away with it.
    qputenv("KIVOTAB_HOME", home.path().toUtf8());
    qputenv("KIVOTAB_CLOUD", (home.path() + "/cloud").toUtf8());
    QDir().mkpath(home.path() + "/cloud");
    cd::CloudContainer::setPollInterval(0);
    cd::CloudContainer::signIn();
    ModelRegistry::registerClasses();
    // One model loaded from the "Kivotab" momd resource, shared by every Machine built from it.
    return cd::ManagedObjectModel::fromFile(platform::Folders::resourcePath("Kivotab", "momd"));
}

// All three histories (1, 10,000 and 20,000 sets) are written before any machine opens, so each
// opening catches up on its whole content.
void BM_LongHistory(benchmark::State& state)
{
    QTemporaryDir home;
    const auto model = signInAt(home);

    writeHistory(QStringLiteral("Short"), 1);
    writeHistory(QStringLiteral("Half"), History / 2);
    writeHistory(QStringLiteral("Long"), History);

    // Opened in the order Short, Half, Long. Only the long store's mean look becomes the iteration
    // time; the rest goes into counters.
    for (auto _ : state) {
        Machine reference(model, QStringLiteral("Short"), QStringLiteral("Short.sqlite"));
        Machine half(model, QStringLiteral("Half"), QStringLiteral("Half.sqlite"));
        Machine machine(model, QStringLiteral("Long"), QStringLiteral("Long.sqlite"));
        const double lookReference = reference.look();
        const double look = machine.look();
        int referenceFetches = 0;
        int fetches = 0;
        const double fetchReference = reference.worstFetchWhileLooking(&referenceFetches);
        const double fetch = machine.worstFetchWhileLooking(&fetches);
        state.SetIterationTime(look);
        state.counters["look_us"] = look * 1e6;
        state.counters["look_reference_us"] = lookReference * 1e6;
        // For example, 300 us against 200 us gives 1.5, the stated goal's limit.
        state.counters["look_ratio"] = look / lookReference;
        state.counters["worst_fetch_ms"] = fetch * 1000;
        state.counters["worst_fetch_reference_ms"] = fetchReference * 1000;
        state.counters["worst_fetch_ratio"] = fetch / fetchReference;
        state.counters["fetches"] = fetches;
        state.counters["fetches_reference"] = referenceFetches;
        state.counters["catch_up_20000_s"] = machine.opening;
        state.counters["catch_up_10000_s"] = half.opening;
        // For example, 4.0 s on 20,000 sets and 2.0 s on 10,000 gives 2, the value for linear
        // growth.
        state.counters["catch_up_ratio_20000_to_10000"] = machine.opening / half.opening;
        std::printf("look with nothing new: %.1f us, %.1f us with one set of history: ratio "
                    "%.2f (goal <= 1.5)\n",
            look * 1e6, lookReference * 1e6, look / lookReference);
        std::printf("worst main-thread fetch while looks run: %.2f ms (%d fetches), %.2f ms "
                    "(%d fetches) with one set of history: ratio %.2f (goal <= 2)\n",
            fetch * 1000, fetches, fetchReference * 1000, referenceFetches, fetch / fetchReference);
        std::printf("a new machine catching up: %.2f s on %d sets, %.2f s on %d: ratio %.2f "
                    "(2 is linear)\n",
            machine.opening, History, half.opening, History / 2, machine.opening / half.opening);
    }
}
// One iteration; with manual time, the reported time is what SetIterationTime gave, not the loop's
// wall time.
BENCHMARK(BM_LongHistory)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Saves the rows in one go, writes a set under this machine's own peer as if another copy had
// saved, then times the look that finds the fork. The row count comes from benchsupport.
void BM_ForkRestatesTheStore(benchmark::State& state)
{
    QTemporaryDir home;
    const auto model = signInAt(home);
    const int rows = benchsupport::rowCount();

    for (auto _ : state) {
        Machine machine(model, QStringLiteral("Fork"), QStringLiteral("Fork.sqlite"));
        // A first look on the empty content before the rows go in; the timed save starts after it.
        machine.content_->importNow();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i) {
            auto* object = machine.context->insertNewObject(QStringLiteral("Database"));
            object->setValue(QStringLiteral("id"), QStringLiteral("D%1").arg(i));
            object->setValue(QStringLiteral("name"), QStringLiteral("Database %1").arg(i));
            object->setValue(QStringLiteral("descr"), QStringLiteral("Rows of the year %1").arg(i));
            object->setValue(QStringLiteral("mtimestamp"), 1600000000.0 + i);
        }
        // All rows go out in a single save; a failure stops the bench.
        if (!machine.context->save())
            qFatal("The rows could not be saved");
        const double save = secondsSince(timer);
        // The context holds none of the rows when the fork look runs.
        machine.context->reset();

        // Another copy of the replica wrote the peer's next set.
        const QString peerSets
            = QDir(cd::CloudContainer::rootPath())
                  .filePath(QStringLiteral("%1/CloudLogs/Fork/%2/Fork")
                                .arg(cd::CloudContainer::defaultContainerIdentifier(),
                                    machine.content_->peer()));
        // Sequence 2 is the peer's next set after its own save; the set carries no changes and a
        // later time.
        cd::ChangeSet theirs;
        theirs.peer = machine.content_->peer();
        theirs.sequence = 2;
        theirs.time = 1700000000;
        QSaveFile file(QDir(peerSets).filePath(cd::ChangeSet::fileName(2)));
        if (!file.open(QIODevice::WriteOnly) || file.write(theirs.toJson()) < 0 || !file.commit())
            qFatal("The other copy's set could not be written");
        // The peer before the look; if it is unchanged afterwards, the time measured is not a
        // restatement, so the bench stops.
        const QString before = machine.content_->peer();
        timer.restart();
        machine.content_->importNow();
        const double fork = secondsSince(timer);
        if (machine.content_->peer() == before)
            qFatal("The replica did not go on as a new peer");

        state.SetIterationTime(fork);
        state.counters["fork_restate_s"] = fork;
        state.counters["full_save_s"] = save;
        // For example, a 6 s fork against a 4 s save gives 1.5, under the goal of 2.
        state.counters["fork_ratio"] = fork / save;
        std::printf("a fork restating %d rows: %.2f s, their first save %.2f s: ratio %.2f "
                    "(goal <= 2)\n",
            rows, fork, save, fork / save);
    }
}
BENCHMARK(BM_ForkRestatesTheStore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A QCoreApplication exists for the whole run, before any benchmark builds Qt objects.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
