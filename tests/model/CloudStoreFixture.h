/*
 * Shared scaffolding for the cloud store manager tests: a fixture that gives each test its own
 * cloud folder, starts a manager for the application's model and waits for its loads, plus a
 * delegate that records every callback under one mutex. Tests drive the manager by queueing jobs
 * on its queue (drain, PersistenceQueueHold), then read the outcome from the delegate's context,
 * logs, events and errors. SetUp must run before start so that the folder, the environment
 * variable and the poll interval are in place when the manager first looks. TearDown drops the
 * manager before unsetting the variable, so nothing the manager still does sees it vanish.
 */
#pragma once

#include "common/TestSupport.h"
#include "model/CloudStoreManager.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/CloudContainer.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStore.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/coredata/StoreOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace cloudstoretest {

namespace cd = platform::coredata;

// A function-local static is initialised once, and thread-safely, so every coordinator and manager
// in the run shares one model; whatever fromFile returns on the first call is returned on every
// later one.
inline std::shared_ptr<const cd::ManagedObjectModel> model()
{
    static const auto loaded
        = cd::ManagedObjectModel::fromFile(platform::Folders::resourcePath("Kivotab", "momd"));
    return loaded;
}

inline QString cloudFolder()
{
    // SetUp creates this folder and exports it in KIVOTAB_CLOUD before any manager starts, so
    // every test's cloud files live under its own home.
    return testsupport::homePath() + "/cloud";
}

inline QString appSupport()
{
    return platform::Folders::applicationSupport();
}

// Waits for the condition without running the main thread's events: what is due there (a
// folder watch's poll, the manager's next look, a timer) waits meanwhile.
inline bool waitWithoutEvents(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    // The deadline is fixed once, before the first check. The condition is tested before the
    // clock, so a condition already true returns true even with a zero timeout; polling every 2 ms
    // makes the default 10000 ms about 5000 checks.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Holds the persistence queue, so that the manager hears of nothing until released.
class PersistenceQueueHold {
public:
    // Queues a job that fulfils `holding` and then blocks on the released future; the constructor
    // waits on `held`, so once it returns the job is certainly running and everything queued
    // behind it waits. Both captures are copyable: a shared_ptr to the promise and a
    // shared_future.
    explicit PersistenceQueueHold(CloudStoreManager& manager)
    {
        auto holding = std::make_shared<std::promise<void>>();
        auto held = holding->get_future();
        manager.enqueue(
            [holding, released = m_released.get_future().share()] {
                holding->set_value();
                released.wait();
            },
            false, false);
        held.wait();
    }
    // Releasing in the destructor means a hold that goes out of scope, including through a failed
    // assertion, never leaves the queue blocked.
    ~PersistenceQueueHold() { release(); }
    void release()
    {
        // m_done makes release idempotent; setting the promise a second time would throw
        // std::future_error, and the destructor calls release even after an explicit release.
        if (!m_done) {
            m_done = true;
            m_released.set_value();
        }
    }

private:
    // Fulfilled once, by release; the queued job waits on a shared future taken from it in the
    // constructor.
    std::promise<void> m_released;
    bool m_done = false;
};

// The application's side as the tests see it: every call is recorded, the context of the
// loaded store is kept, and each optional call can be made to answer or not.
class TestDelegate : public CloudStoreManagerDelegate {
public:
    // The context is built outside the lock and published before `loads` is incremented, so once a
    // test sees loads reach n, currentContext already returns the context of that load. isCloud is
    // formatted as 1 or 0, as in "didLoad:1".
    void cloudStoreManagerDidLoadStoreForCoordinator(CloudStoreManager&,
        const std::shared_ptr<cd::PersistentStoreCoordinator>& coordinator, bool isCloud) override
    {
        auto made = std::make_shared<cd::ManagedObjectContext>();
        made->setPersistentStoreCoordinator(coordinator);
        std::lock_guard lock(mutex);
        context = made;
        events << QStringLiteral("didLoad:%1").arg(isCloud);
        ++loads;
    }
    cd::ManagedObjectContext* cloudStoreManagerManagedObjectContextForUbiquityChanges(
        CloudStoreManager&, const platform::Notification&) override
    {
        // Null unless a test sets it; the merge tests set it to their context and put it back to
        // null before the test ends.
        return mergeInto;
    }
    // Dropping the context here makes currentContext return null between willLoad and didLoad, and
    // databaseIds then reports "<no context>". The hook is taken under the lock but run after it
    // is released, so the hook may call accessors that lock the same non-recursive mutex without
    // deadlocking.
    void cloudStoreManagerWillLoadStoreIsCloud(CloudStoreManager&, bool isCloud) override
    {
        std::function<void()> then;
        {
            std::lock_guard lock(mutex);
            events << QStringLiteral("willLoad:%1").arg(isCloud);
            context.reset();
            then = std::exchange(onNextWillLoad, nullptr);
        }
        if (then)
            then();
    }
    // `failures` is what tests wait on when a load is expected to fail; the cause is recorded by
    // its name, as in "failed:CloudStoreErrorCauseSeedStore:1".
    void cloudStoreManagerFailedLoadingStoreWithCause(
        CloudStoreManager&, qint32 cause, const QVariant&, bool wasCloud) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("failed:%1:%2").arg(CSMNameOfCause(cause)).arg(wasCloud);
        ++failures;
    }
    // handlesCorruption is false by default, and the tests then check the manager's own corruption
    // handling through its log lines.
    bool cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(
        CloudStoreManager&, bool healthy) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("corruption:%1").arg(healthy);
        return handlesCorruption;
    }
    // Returns false by default; ADelegateThatHandlesTheMissingAccountGetsNoStore sets it true and
    // expects no store to load.
    bool cloudStoreManagerHandleCloudDisabled(CloudStoreManager&) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("cloudDisabled");
        return handlesCloudDisabled;
    }
    // Reports the optional deletion callback as answered only when handlesDeletion is set; by
    // default the manager falls back to the local store itself.
    bool respondsToHandleCloudContentDeletion() const override { return handlesDeletion; }
    void cloudStoreManagerHandleCloudContentDeletion(CloudStoreManager&) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("cloudDeletion");
    }
    bool respondsToDidEncounterError() const override { return answersErrors; }
    void cloudStoreManagerDidEncounterError(CloudStoreManager&, const platform::Error& error,
        qint32 cause, const QVariant& context) override
    {
        std::lock_guard lock(mutex);
        errors.append({ error, cause, context });
    }
    bool respondsToLog() const override { return true; }
    void cloudStoreManagerLog(CloudStoreManager&, const QString& message) override
    {
        std::lock_guard lock(mutex);
        logs << message;
    }
    bool cloudStoreManagerShouldMigrateFromStoreURL(
        CloudStoreManager&, const QUrl& from, const QUrl& to, bool isCloud) override
    {
        std::lock_guard lock(mutex);
        events << QStringLiteral("shouldMigrate:%1->%2:%3")
                      .arg(QFileInfo(from.toLocalFile()).fileName(),
                          QFileInfo(to.toLocalFile()).fileName())
                      .arg(isCloud);
        return allowsMigration;
    }
    // Without a test-supplied migration this defers to the base class, which
    // AnUnknownOrMissingStrategyFailsWithItsCause relies on to fail the manual strategy.
    bool cloudStoreManagerManuallyMigrateStore(CloudStoreManager& manager, const QUrl& from,
        const QVariantMap& fromOptions, const QUrl& to, const QVariantMap& toOptions,
        platform::Error* error) override
    {
        if (!manualMigration)
            return CloudStoreManagerDelegate::cloudStoreManagerManuallyMigrateStore(
                manager, from, fromOptions, to, toOptions, error);
        return manualMigration(from, fromOptions, to, toOptions, error);
    }

    // One error report as the manager gave it, so a test can search by cause (reportedCause) or by
    // failure reason.
    struct Reported {
        platform::Error error;
        qint32 cause;
        QVariant context;
    };

    std::shared_ptr<cd::ManagedObjectContext> currentContext()
    {
        std::lock_guard lock(mutex);
        return context;
    }
    // Returns the logs and empties them, so a later `logged` check sees only lines written after
    // this call.
    QStringList takeLogs()
    {
        std::lock_guard lock(mutex);
        return std::exchange(logs, {});
    }
    QStringList allLogs()
    {
        std::lock_guard lock(mutex);
        return logs;
    }
    QStringList allEvents()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    QList<Reported> allErrors()
    {
        std::lock_guard lock(mutex);
        return errors;
    }
    bool logged(const QString& line)
    {
        std::lock_guard lock(mutex);
        return logs.contains(line);
    }
    // A linear scan over every recorded report; true as soon as any one of them carries the cause.
    bool reportedCause(qint32 cause)
    {
        std::lock_guard lock(mutex);
        for (const auto& reported : errors) {
            if (reported.cause == cause)
                return true;
        }
        return false;
    }

    // Guards context, logs, events and errors; the counters and flags are atomics so tests can
    // read or assign them without taking it.
    std::mutex mutex;
    std::shared_ptr<cd::ManagedObjectContext> context;
    QStringList logs;
    QStringList events;
    QList<Reported> errors;
    std::atomic<int> loads { 0 };
    std::atomic<int> failures { 0 };
    std::atomic<bool> answersErrors { true };
    std::atomic<bool> handlesCorruption { false };
    std::atomic<bool> handlesCloudDisabled { false };
    std::atomic<bool> handlesDeletion { false };
    std::atomic<bool> allowsMigration { true };
    cd::ManagedObjectContext* mergeInto = nullptr;
    // Runs once, as the next store is about to be cleared or loaded.
    std::function<void()> onNextWillLoad;
    std::function<bool(
        const QUrl&, const QVariantMap&, const QUrl&, const QVariantMap&, platform::Error*)>
        manualMigration;
};

class CloudStoreTest : public ::testing::Test {
protected:
    // How long a load, a switch or a report of the store may take: the sanitized build on a
    // machine loaded eighty deep took over 20 s to seed and load a cloud store.
    static constexpr int StoreWaitMs = 60000;

    // A 40 ms poll interval lets marker files written by a test be noticed quickly, well inside
    // StoreWaitMs.
    void SetUp() override
    {
        QDir().mkpath(cloudFolder());
        qputenv("KIVOTAB_CLOUD", cloudFolder().toUtf8());
        cd::CloudContainer::setPollInterval(40);
    }
    void TearDown() override
    {
        // The manager goes first, then 20 ms of main-thread events let whatever it posted there
        // run before the next test begins.
        manager.reset();
        testsupport::processEvents(20);
        qunsetenv("KIVOTAB_CLOUD");
    }

    // Signs this machine out as a person does: its record of the account emptied.
    static void signOut()
    {
        // Opening with Truncate leaves an empty record. ASSERT_TRUE in a void helper only returns
        // from the helper; the calling test continues, with the failure recorded.
        QFile record(cd::CloudContainer::accountRecordPath());
        ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }

    // A manager for the application's model as the application makes it, its first load
    // finished.
    void start(bool cloud, int loads = 1)
    {
        // The setting is written before the manager is made, so its first load already chooses
        // between the local and the cloud store.
        platform::UserDefaults::standard().setBool(CloudStoreManager::CloudEnabledKey, cloud);
        manager = CloudStoreManager::initStoreNamed(
            QStringLiteral("Kivotab"), model(), {}, {}, {}, {}, &delegate);
        waitForLoads(loads);
    }

    void waitForLoads(int loads)
    {
        // On timeout every log line collected so far is printed with the failure; afterwards drain
        // lets the jobs queued after the load finish.
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate.loads >= loads; }, StoreWaitMs))
            << delegate.allLogs().join('\n').toStdString();
        drain();
    }

    // Lets every job queued so far, and those they queue, run.
    void drain()
    {
        // Each round queues an empty job behind everything queued so far and then runs main-thread
        // events for 10 ms; three rounds cover work that hops between the queue and the main
        // thread up to three times.
        for (int i = 0; i < 3; ++i) {
            manager->enqueue([] {}, true, false);
            testsupport::processEvents(10);
        }
    }

    // Rows saved through the delegate's context.
    void addDatabases(const QStringList& ids, double mtime = 100)
    {
        // Fails the test when no store is loaded, for example between willLoad and didLoad; every
        // row gets the same mtimestamp, 100 unless given.
        auto context = delegate.currentContext();
        ASSERT_TRUE(context);
        for (const QString& id : ids) {
            auto* object = context->insertNewObject("Database");
            object->setValue("id", id);
            object->setValue("name", "Name " + id);
            object->setValue("mtimestamp", mtime);
        }
        ASSERT_TRUE(context->save());
    }

    QStringList databaseIds()
    {
        auto context = delegate.currentContext();
        // The "<no context>" entry makes a comparison fail with a readable value instead of
        // dereferencing null.
        if (!context)
            return { "<no context>" };
        cd::FetchRequest request("Database");
        // Sorting by id ascending makes comparisons independent of fetch order.
        request.setSortDescriptors({ { "id", true } });
        QStringList ids;
        for (auto* object : context->executeFetchRequest(request))
            ids << object->value("id").toString();
        return ids;
    }

    QString loadedStoreFile()
    {
        const auto stores = manager->persistentStoreCoordinator()->persistentStores();
        // Empty unless exactly one store is attached: none, or several at once, both give an empty
        // string.
        return stores.size() == 1 ? stores.first()->URL().toLocalFile() : QString();
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A missing or unreadable file gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        // Parent folders are made first, so a test can write a marker into a container folder that
        // does not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    TestDelegate delegate;
    std::shared_ptr<CloudStoreManager> manager;
};

} // namespace cloudstoretest
