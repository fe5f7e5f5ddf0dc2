/*
 * Test support for cloud-synced stores, in which each test builds one or more Peer replicas after
 * CloudTest::SetUp has pointed the cloud at a folder inside the test's home and signed in. Each
 * Peer has its own coordinator, SQLite store and context, and gathers the user info of import
 * notifications into a Told block. Told is shared with the observer so that it outlives the Peer.
 * The free helpers inspect the result on disk (change-set files, peer folders) or in memory
 * (sorted ids, object ids carried by notification info).
 */
#pragma once

#include "StoreFixture.h"

#include "platform/NotificationCenter.h"
#include "platform/coredata/ChangeSet.h"
#include "platform/coredata/CloudContainer.h"
#include "platform/coredata/UbiquitousContent.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <memory>
#include <mutex>

namespace cloudtest {

namespace cd = platform::coredata;
using storetest::kivotabModel;

// The cloud folder of a test: inside its fresh home, so that every test signs in anew.
inline QString cloudFolder()
{
    return testsupport::homePath() + "/cloud";
}

inline QVariantMap cloudOptions(const QString& content = QStringLiteral("S1"))
{
    QVariantMap options = storetest::migratingOptions();
    options.insert(cd::PersistentStoreUbiquitousContentNameKey, content);
    // The URL is relative, so the logs land under a CloudLogs/<content> folder, which is the path
    // that changeSetFiles and peersIn search for.
    options.insert(cd::PersistentStoreUbiquitousContentURLKey, "CloudLogs/" + content);
    return options;
}

// One machine's replica of a cloud store: its own coordinator and main-queue context, and
// what the import told it.
struct Peer {
    explicit Peer(const QString& file, const QString& content = QStringLiteral("S1"),
        const QVariantMap& extra = {})
        : url(QUrl::fromLocalFile(testsupport::homePath() + "/" + file))
    {
        options = cloudOptions(content);
        options.insert(extra);
        coordinator = std::make_shared<cd::PersistentStoreCoordinator>(kivotabModel());
        // If this fails, error holds the reason, and the destructor removes the store only when
        // one was returned.
        store = coordinator->addPersistentStore(cd::SQLiteStoreType, {}, url, options, &error);
        context = std::make_unique<cd::ManagedObjectContext>();
        context->setPersistentStoreCoordinator(coordinator);
        // The import thread posts, and may still be in this observer after removeObserver
        // has returned and the peer is gone: it writes only into what it holds itself.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            cd::DidImportUbiquitousContentChangesNotification, coordinator.get(),
            [told = told](const platform::Notification& notification) {
                // The lock is needed because imports arrive on the import thread while the test
                // thread reads them through takeImports and waitForImport.
                std::lock_guard lock(told->mutex);
                told->imports << notification.userInfo;
            });
    }
    ~Peer()
    {
        // The observer is removed first, so that no further import is recorded while the peer
        // tears down.
        platform::NotificationCenter::defaultCenter().removeObserver(observer);
        // The context is released before its store is removed from the coordinator. A failed
        // removal shows up as a test failure rather than being silently ignored.
        context.reset();
        if (store) {
            EXPECT_TRUE(coordinator->removePersistentStore(store));
        }
    }

    // The object is only inserted into the context; nothing reaches the store or the cloud until
    // the caller saves.
    cd::ManagedObject* insert(const QString& id, const QString& name, double mtime)
    {
        auto* object = context->insertNewObject("Database");
        object->setValue("id", id);
        object->setValue("name", name);
        object->setValue("mtimestamp", mtime);
        return object;
    }

    cd::ManagedObject* find(const QString& id)
    {
        cd::FetchRequest request("Database");
        request.setPredicate(cd::Predicate::equal("id", id));
        const auto found = context->executeFetchRequest(request);
        // If several objects share the id, only the first one fetched is returned.
        return found.isEmpty() ? nullptr : found.first();
    }

    QString nameOf(const QString& id)
    {
        auto* object = find(id);
        return object ? object->value("name").toString() : QString();
    }

    std::shared_ptr<cd::UbiquitousContent> content() const
    {
        return cd::UbiquitousContent::contentOf(*store);
    }

    int count(const QString& entity = QStringLiteral("Database"))
    {
        // A count that yields no value reads as -1, so a failed count can't pass for zero.
        return int(context->countForFetchRequest(cd::FetchRequest(entity)).value_or(-1));
    }

    QList<QVariantMap> takeImports()
    {
        std::lock_guard lock(told->mutex);
        // Returns every import gathered so far and leaves the list empty for the next call.
        return std::exchange(told->imports, {});
    }

    // Waits until an import arrives; what it told.
    std::optional<QVariantMap> waitForImport(int timeoutMs = 10000)
    {
        std::optional<QVariantMap> got;
        testsupport::waitUntil(
            [&] {
                std::lock_guard lock(told->mutex);
                if (told->imports.isEmpty())
                    return false;
                // Only the oldest import is taken; later ones stay queued for the next wait. If
                // the timeout passes with none, got stays empty.
                got = told->imports.takeFirst();
                return true;
            },
            timeoutMs);
        return got;
    }

    QUrl url;
    QVariantMap options;
    platform::Error error;
    std::shared_ptr<cd::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<cd::PersistentStore> store;
    std::unique_ptr<cd::ManagedObjectContext> context;
    struct Told {
        std::mutex mutex;
        QList<QVariantMap> imports;
    };
    std::shared_ptr<Told> told = std::make_shared<Told>();
    // 0 until the constructor registers the observer.
    platform::NotificationCenter::Token observer = 0;
};

inline QStringList changeSetFiles(
    const QString& content = QStringLiteral("S1"), const QString& root = cloudFolder())
{
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A file counts only if it sits inside that content's CloudLogs folder and its name parses
        // as a change-set sequence. The result is sorted by full path.
        if (path.contains("/CloudLogs/" + content + "/")
            && cd::ChangeSet::sequenceOfFileName(QFileInfo(path).fileName()))
            files << path;
    }
    files.sort();
    return files;
}

// The peers that have a folder in the content.
inline QStringList peersIn(const QString& root, const QString& content = QStringLiteral("S1"))
{
    return QDir(root + "/net.solvane.kivotab/CloudLogs/" + content)
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The ids the peer holds, in order: "D1 D2".
inline std::string databaseIds(Peer& peer)
{
    cd::FetchRequest request("Database");
    // Ascending by id, so the joined string is stable for comparison, as in "D1 D2".
    request.setSortDescriptors({ { "id", true } });
    QStringList ids;
    for (auto* object : peer.context->executeFetchRequest(request))
        ids << object->value("id").toString();
    return ids.join(' ').toStdString();
}

inline QList<cd::ObjectID> idsIn(const QVariantMap& info, const QString& key)
{
    QList<cd::ObjectID> ids;
    // A missing key or a non-list value gives an empty list.
    for (const QVariant& value : info.value(key).toList())
        ids << value.value<cd::ObjectID>();
    return ids;
}

class CloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(cloudFolder());
        // Set before signIn, which runs next, so the sign-in uses this test's folder.
        qputenv("KIVOTAB_CLOUD", cloudFolder().toUtf8());
        cd::CloudContainer::setPollInterval(40);
        // This machine is signed in to the folder, as the application is once it starts.
        cd::CloudContainer::signIn();
    }
    void TearDown() override { qunsetenv("KIVOTAB_CLOUD"); }
};

} // namespace cloudtest
