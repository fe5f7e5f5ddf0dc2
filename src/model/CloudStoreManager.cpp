/*
 * Keeps one persistent store open at a time: a local SQLite store, or a cloud store whose identity
 * is named by a StoreUUID marker in the cloud content folder. Every load, switch, deletion and
 * rebuild runs as a job on one serial persistence queue; public entry points that arrive elsewhere
 * re-queue themselves (ensureQueued, enqueue), and jobs run with the coordinator locked. A load
 * clears the stores (posting will-change and telling the delegate), may seed the new store from a
 * migration source, adds it, then queues a finished notice that a later clear can call off. The
 * identity comes from a tentative UUID, a per-account cache in user defaults, or the marker read
 * under file coordination; a marker found missing is looked at twice before it counts as a
 * deletion. State read across threads sits behind m_mutex, and callbacks reach the manager only
 * through the shared CSMLifetime that the destructor ends.
 */
#include "model/CloudStoreManager.h"

#include "model/CSMCorruptedUUIDPresenter.h"
#include "model/CSMLifetime.h"
#include "model/CSMLocalStoreFilePresenter.h"
#include "model/CSMStoreUUIDPresenter.h"
#include "model/CloudStoreErrorDetection.h"
#include "platform/Dispatch.h"
#include "platform/Exception.h"
#include "platform/Folders.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/CloudContainer.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/FileVersion.h"
#include "platform/coredata/ManagedObject.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/ManagedObjectModel.h"
#include "platform/coredata/PersistentStore.h"
#include "platform/coredata/PersistentStoreCoordinator.h"
#include "platform/coredata/StoreOptions.h"
#include "platform/coredata/StoreSnapshot.h"
#include "platform/coredata/UbiquitousContent.h"
#include "platform/coredata/UbiquitousKeyValueStore.h"
#include "platform/ui/Application.h"
#include "utilities/shell/DebugHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <future>

namespace cd = platform::coredata;
using platform::Error;
using platform::Notification;
using platform::NotificationCenter;

// Names posted with the manager as object: will-change before stores are cleared, did-change after
// a load succeeds, imports after a merge, and missing changes on the main queue. The corruption
// name is one the manager observes itself, in observe.
const QString CloudStoreManager::StoreWillChangeNotification
    = QStringLiteral("CSMStoreWillChangeNotification");
const QString CloudStoreManager::StoreDidChangeNotification
    = QStringLiteral("CSMStoreDidChangeNotification");
const QString CloudStoreManager::StoreDidImportChangesNotification
    = QStringLiteral("CSMStoreDidImportChangesNotification");
const QString CloudStoreManager::StoreMissesChangesNotification
    = QStringLiteral("CSMStoreMissesChangesNotification");
const QString CloudStoreManager::DidDetectCorruptionNotification
    = QStringLiteral("CloudManagedStoreDidDetectCorruptionNotification");
const QString CloudStoreManager::StoreURLsErrorKey = QStringLiteral("CSMStoreURLsErrorKey");
// The user-defaults flag that cloudEnabled reads on every call; setEnabledStore and
// setCloudEnabled write it, and userDefaultsDidChange reloads when it disagrees with the loaded
// store.
const QString CloudStoreManager::CloudEnabledKey = QStringLiteral("CSMCloudEnabledKey");
// The defaults entry for the last account token seen. accountToken writes it, and hasHadAnAccount
// treats its presence as proof that this machine had an account.
const QString CloudStoreManager::IdentityTokenKey = QStringLiteral("CSMIdentityTokenKey");
// Keys that enumerateCloudStores adds to each store description; switchToCloudStoreWithOptions
// reads the UUID and version back from them.
const QString CloudStoreManager::CloudVersionKey = QStringLiteral("CSMCloudVersionKey");
const QString CloudStoreManager::CloudCurrentKey = QStringLiteral("CSMCloudCurrentKey");
const QString CloudStoreManager::CloudUUIDKey = QStringLiteral("CSMCloudUUIDKey");
const QString CloudStoreManager::DefaultContentName = QStringLiteral("CloudStoreManager");
const QString CloudStoreManager::StoreExtension = QStringLiteral("sqlite");
const QString CloudStoreManager::CloudStoreDirectoryName = QStringLiteral("CloudStore");
// Appended to the store folder name for version 0 only, which gives CloudStore.nosync inside the
// cloud container.
const QString CloudStoreManager::NoSyncExtension = QStringLiteral("nosync");
const QString CloudStoreManager::CloudLogsDirectoryName = QStringLiteral("CloudLogs");
// Marker file names inside CloudLogs; versionedIdentifier appends one '+' for each version above
// 0.
const QString CloudStoreManager::StoreUUIDMarkerName = QStringLiteral("StoreUUID");
const QString CloudStoreManager::CorruptedUUIDMarkerName = QStringLiteral("CorruptedUUID");
// A seed with exactly this file name gets local options that strip cloud metadata
// (optionsForMigrationStoreURL); the cloud-store rebuild copies the store under this name.
const QString CloudStoreManager::MigrationSourceName = QStringLiteral("MigrationSource.sqlite");
// The temporary snapshot beside a read-only seed, removed when migrateStore ends.
const QString CloudStoreManager::CopyMigrationStoreName = QStringLiteral("CopyMigrationStore");

namespace {

// Set by the platform's cloud layer when an initial import has completed (value 4).
const QString UbiquitousTransitionTypeKey
    = QStringLiteral("NSPersistentStoreUbiquitousTransitionTypeKey");
constexpr int TransitionTypeInitialImportCompleted = 4;
// Metadata flag that notifyFinishedLoading reads on the last loaded store to decide whether a
// health check is due.
const QString UbiquitizedKey = QStringLiteral("com.apple.coredata.ubiquity.ubiquitized");
// Printed in logs for empty text and invalid values.
const QString UnsetText = QStringLiteral("(null)");
// A marker found empty or unreadable: its writer is not done with it.
const QString MarkerBeingWrittenText
    = QStringLiteral("The StoreUUID is being written; waiting for it.");
// Fetch batch size for copy migration, also used to size the object cache.
constexpr int MigrationFetchBatchSize = 500;

// The last path component with its extension; loadStoreAtURL compares stores by it.
QString fileName(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// The last component without its extension.
QString baseName(const QUrl& url)
{
    // Example: "/a/AB12.sqlite" gives "AB12" and "/a/x.y.sqlite" gives "x.y", because only the
    // last extension is dropped.
    return QFileInfo(url.toLocalFile()).completeBaseName();
}

// An empty folder gives an empty URL instead of a relative path. Callers test isEmpty on the
// result to tell "no cloud container" apart from a real location.
QUrl child(const QUrl& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

QString orUnset(const QString& text)
{
    return text.isEmpty() ? UnsetText : text;
}

// A store file with the log files SQLite keeps beside it.
void removeStoreFiles(const QString& path)
{
    // Companions go first and the main file last. Failures are ignored, so a file that was never
    // there costs nothing.
    for (const char* suffix : { "-wal", "-shm", "-journal", "" })
        QFile::remove(path + QLatin1String(suffix));
}

// Directories that are not links are removed recursively. Store files are removed together with
// their companions, and success there means the main file is gone. Anything else is a plain file
// removal.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    if (info.suffix() == CloudStoreManager::StoreExtension) {
        removeStoreFiles(path);
        return !QFileInfo::exists(path);
    }
    return QFile::remove(path);
}

// Example: domain D, code 3, description "x" and reason "y" give: Error Domain=D Code=3 "x" (y).
// The reason is dropped when it is empty or repeats the description.
QString describeError(const Error& error)
{
    QString text = QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
                       .arg(error.domain())
                       .arg(error.code())
                       .arg(error.localizedDescription());
    const QString reason = error.localizedFailureReason();
    if (!reason.isEmpty() && reason != error.localizedDescription())
        text += QStringLiteral(" (%1)").arg(reason);
    return text;
}

// Formats a log context of any kind, recursing into maps and lists. Types not listed fall back to
// QVariant::toString, which can be empty.
QString describe(const QVariant& value)
{
    if (!value.isValid())
        return UnsetText;
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<Error>())
        return describeError(value.value<Error>());
    if (type == QMetaType::fromType<platform::Exception>())
        return QString::fromUtf8(
            static_cast<const platform::Exception*>(value.constData())->what());
    if (type == QMetaType::fromType<std::shared_ptr<cd::PersistentStore>>()) {
        const auto store = value.value<std::shared_ptr<cd::PersistentStore>>();
        return store ? QStringLiteral("<store %1>").arg(store->URL().toLocalFile()) : UnsetText;
    }
    if (type == QMetaType::fromType<Notification>())
        return QStringLiteral("<notification %1>").arg(value.value<Notification>().name);
    if (type == QMetaType::fromType<QUrl>())
        return value.toUrl().toString();
    if (type == QMetaType::fromType<QVariantMap>()) {
        QStringList entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries << QStringLiteral("%1 = %2").arg(it.key(), describe(it.value()));
        return '{' + entries.join(QStringLiteral("; ")) + '}';
    }
    if (type == QMetaType::fromType<QVariantList>()) {
        QStringList entries;
        for (const QVariant& item : value.toList())
            entries << describe(item);
        return '(' + entries.join(QStringLiteral(", ")) + ')';
    }
    if (type == QMetaType::fromType<cd::ObjectID>()) {
        const auto id = value.value<cd::ObjectID>();
        // An object id prints as entity name and key, for example "Item/42", or "(null)/42" when
        // there is no entity.
        return QStringLiteral("%1/%2").arg(id.entity ? id.entity->name() : UnsetText).arg(id.key);
    }
    return value.toString();
}

// Any std::exception becomes a platform::Exception so that describe can print it. Unknown kinds
// get the Generic kind and keep their what() text.
QVariant exceptionContext(const std::exception& exception)
{
    if (const auto* known = dynamic_cast<const platform::Exception*>(&exception))
        return QVariant::fromValue(*known);
    return QVariant::fromValue(
        platform::Exception(platform::Exception::Generic, QString::fromUtf8(exception.what())));
}

QString exceptionText(const std::exception& exception)
{
    return QString::fromUtf8(exception.what());
}

// Returns the file as Latin-1 text. A file that cannot be opened gives empty text with problem
// filled in, while an empty file gives empty text with problem left empty; callers tell the two
// apart by problem.
QString readText(const QString& path, QString* problem = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return {};
    }
    return QString::fromLatin1(file.readAll());
}

} // namespace

// One job of the persistence queue; a pending finished-loading job can be called off.
struct CloudStoreManager::Operation {
    // Atomic because it is set under m_mutex from any thread but read inside the queued job
    // without the mutex.
    std::atomic<bool> cancelled { false };
};

// ---------------------------------------------------------------------------------------
// Creation and teardown

void CloudStoreManager::initialize()
{
    // Import failures show only in the errors the import makes: look at them from now on.
    CloudStoreErrorDetection::install();
}

// Arguments left empty take their defaults in the constructor. Observers are installed before
// reloadStore, so notifications posted during the first load are heard. Called off the queue,
// reloadStore only enqueues, so the first load runs after this returns.
std::shared_ptr<CloudStoreManager> CloudStoreManager::initStoreNamed(const QString& contentName,
    std::shared_ptr<const cd::ManagedObjectModel> model, const QUrl& localStoreURL,
    const QString& containerIdentifier, const QString& storeConfiguration,
    const QVariantMap& storeOptions, CloudStoreManagerDelegate* delegate)
{
    initialize();
    std::shared_ptr<CloudStoreManager> manager(new CloudStoreManager(contentName, std::move(model),
        localStoreURL, containerIdentifier, storeConfiguration, storeOptions, delegate));
    manager->observe();
    manager->reloadStore();
    return manager;
}

std::shared_ptr<CloudStoreManager> CloudStoreManager::initWithDelegate(
    CloudStoreManagerDelegate* delegate)
{
    // Every default: the default content name, the bundled model and the store in application
    // support.
    return initStoreNamed({}, nullptr, {}, {}, {}, {}, delegate);
}

namespace {

// Returns the first *.momd in the resources folder that loads as a model, or null when none loads.
std::shared_ptr<const cd::ManagedObjectModel> bundledModel()
{
    // The application's one model among its resources.
    const QDir resources(platform::Folders::resources());
    for (const QString& name : resources.entryList({ QStringLiteral("*.momd") }, QDir::Files)) {
        if (auto model = cd::ManagedObjectModel::fromFile(resources.filePath(name)))
            return model;
    }
    return nullptr;
}

} // namespace

// With no URL given, the local store is <applicationSupport>/<content name>.sqlite; for example,
// with no name this is CloudStoreManager.sqlite. The queue is named
// CloudStoreManagerPersistenceQueue, and the lifetime is created last, holding this.
CloudStoreManager::CloudStoreManager(const QString& contentName,
    std::shared_ptr<const cd::ManagedObjectModel> model, const QUrl& localStoreURL,
    const QString& containerIdentifier, const QString& storeConfiguration,
    const QVariantMap& storeOptions, CloudStoreManagerDelegate* delegate)
    : m_delegate(delegate)
    , m_localStoreURL(localStoreURL.isEmpty()
              ? child(QUrl::fromLocalFile(platform::Folders::applicationSupport()),
                  (contentName.isEmpty() ? DefaultContentName : contentName) + '.' + StoreExtension)
              : localStoreURL)
    , m_storeConfiguration(storeConfiguration)
    , m_contentName(contentName.isEmpty() ? DefaultContentName : contentName)
    , m_model(model ? std::move(model) : bundledModel())
    , m_containerIdentifier(containerIdentifier)
    , m_storeOptions(storeOptions)
    , m_queue(platform::dispatch::SerialQueue::create(
          QStringLiteral("%1PersistenceQueue").arg(QStringLiteral("CloudStoreManager"))))
    , m_lifetime(std::make_shared<CSMLifetime>(this))
{
    // A machine from before its account was recorded on it: the token its defaults hold.
    const QVariant recorded = platform::UserDefaults::standard().objectForKey(IdentityTokenKey);
    // Only when no account record exists yet, so an existing record is never replaced by the token
    // kept in defaults.
    if (recorded.isValid() && !cd::CloudContainer::hasAccountRecord())
        cd::CloudContainer::recordAccount(recorded);
    // The application signs in as it starts, if this machine has never had an account.
    m_currentIdentityToken = accountToken();
}

// Observers capture the shared lifetime rather than this. They reach the manager only through
// lifetime->call, the same path queued jobs take, so a notification arriving after the destructor
// ended the lifetime goes through that guard.
NotificationCenter::Observer CloudStoreManager::observer(
    void (CloudStoreManager::*method)(const Notification&))
{
    return [lifetime = m_lifetime, method](const Notification& notification) {
        lifetime->call([&](CloudStoreManager& self) { (self.*method)(notification); });
    };
}

// Sender nullptr means any poster. Identity monitoring starts last, so its first notices find
// these observers in place. The coordinator's own notifications are registered apart, in
// persistentStoreCoordinator, filtered on that coordinator.
void CloudStoreManager::observe()
{
    auto& center = NotificationCenter::defaultCenter();
    m_observers << center.addObserver(DidDetectCorruptionNotification, nullptr,
        observer(&CloudStoreManager::cloudStoreManagerDidDetectCorruption));
    m_observers << center.addObserver(platform::ui::Application::DidBecomeActiveNotification,
        nullptr, observer(&CloudStoreManager::applicationDidBecomeActive));
    m_observers << center.addObserver(platform::UserDefaults::DidChangeNotification, nullptr,
        observer(&CloudStoreManager::userDefaultsDidChange));
    m_observers << center.addObserver(cd::CloudContainer::UbiquityIdentityDidChangeNotification,
        nullptr, observer(&CloudStoreManager::cloudStoreChanged));
    m_observers << center.addObserver(cd::CloudContainer::FolderAvailabilityDidChangeNotification,
        nullptr, observer(&CloudStoreManager::cloudFolderAvailabilityDidChange));
    cd::CloudContainer::startMonitoringIdentity();
}

CloudStoreManager::~CloudStoreManager()
{
    // The lifetime is ended first, so callbacks and jobs that are already scheduled go through an
    // ended lifetime from here on.
    m_lifetime->end();
    auto& center = NotificationCenter::defaultCenter();
    for (auto token : std::as_const(m_observers))
        center.removeObserver(token);
    {
        std::lock_guard lock(m_mutex);
        for (auto token : std::as_const(m_coordinatorObservers))
            center.removeObserver(token);
        m_coordinatorObservers.clear();
        // A finished-loading notice still waiting on the queue is called off, so the delegate
        // never hears of a load while the manager is being destroyed.
        if (m_finishedLoadingOperation)
            m_finishedLoadingOperation->cancelled = true;
    }
    stopPresenters();
    // The stores are closed before the manager is gone (jobs queued before this one find
    // the manager going and do nothing).
    m_queue->sync([this] { runJob([this] { clearStore(); }, true); });
    stopPresenters();
    // clearStore may have replaced the coordinator, and the replacement's observers were
    // registered after the first removal, so they are removed here.
    std::lock_guard lock(m_mutex);
    for (auto token : std::as_const(m_coordinatorObservers))
        center.removeObserver(token);
}

// ---------------------------------------------------------------------------------------
// State

QString CloudStoreManager::tentativeStoreUUID() const
{
    return locked(m_tentativeStoreUUID);
}

QVariant CloudStoreManager::currentIdentityToken() const
{
    return locked(m_currentIdentityToken);
}

QUrl CloudStoreManager::migrationStoreURL() const
{
    return locked(m_migrationStoreURL);
}

void CloudStoreManager::setMigrationStoreURL(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_migrationStoreURL = url;
}

QString CloudStoreManager::localCloudStoreCorruptedUUID() const
{
    return locked(m_localCloudStoreCorruptedUUID);
}

QString CloudStoreManager::activeCloudStoreUUID() const
{
    return locked(m_activeCloudStoreUUID);
}

// Clearing the active identity keeps m_lastCloudStoreUUID. That field remembers the last identity
// loaded, which claimCloudDeletion and accommodateMissingStoreUUID fall back on.
void CloudStoreManager::setActiveCloudStoreUUID(const QString& uuid)
{
    std::lock_guard lock(m_mutex);
    m_activeCloudStoreUUID = uuid;
    if (!uuid.isEmpty())
        m_lastCloudStoreUUID = uuid;
}

std::shared_ptr<CSMLocalStoreFilePresenter> CloudStoreManager::storeFilePresenter() const
{
    return locked(m_storeFilePresenter);
}

std::shared_ptr<CSMStoreUUIDPresenter> CloudStoreManager::storeUUIDPresenter() const
{
    return locked(m_storeUUIDPresenter);
}

std::shared_ptr<CSMCorruptedUUIDPresenter> CloudStoreManager::corruptedUUIDPresenter() const
{
    return locked(m_corruptedUUIDPresenter);
}

// The three presenters are copied under m_mutex and stopped after it is released, so stop runs
// without the manager's mutex held.
void CloudStoreManager::stopPresenters()
{
    std::shared_ptr<CSMFilePresenter> presenters[3];
    {
        std::lock_guard lock(m_mutex);
        presenters[0] = m_storeUUIDPresenter;
        presenters[1] = m_corruptedUUIDPresenter;
        presenters[2] = m_storeFilePresenter;
    }
    for (const auto& presenter : presenters) {
        if (presenter)
            presenter->stop();
    }
}

// Reads only the cached token, which accountToken and cloudStoreChanged refresh; it does not ask
// the container.
bool CloudStoreManager::cloudAvailable() const
{
    return currentIdentityToken().isValid();
}

// Read from defaults on every call, so a change written by anyone is seen at once.
bool CloudStoreManager::cloudEnabled() const
{
    return platform::UserDefaults::standard().boolForKey(CloudEnabledKey);
}

// ---------------------------------------------------------------------------------------
// Locations

QUrl CloudStoreManager::URLForApplicationContainer() const
{
    return QUrl::fromLocalFile(platform::Folders::applicationSupport());
}

QUrl CloudStoreManager::URLForCloudContainer() const
{
    return cd::CloudContainer::URLForUbiquityContainerIdentifier(m_containerIdentifier);
}

// Example: version 0 with the container at /c gives /c/CloudStore.nosync, inside the synced
// container. Any other version gives <applicationSupport>/CloudStore. Version 0 without a
// container gives an empty URL.
QUrl CloudStoreManager::URLForCloudStoreDirectoryForCloudVersion(qint32 version) const
{
    if (version == 0)
        return child(URLForCloudContainer(), CloudStoreDirectoryName + '.' + NoSyncExtension);
    return child(URLForApplicationContainer(), CloudStoreDirectoryName);
}

QUrl CloudStoreManager::URLForCloudStoreDirectory() const
{
    return URLForCloudStoreDirectoryForCloudVersion(desiredCloudVersion());
}

QUrl CloudStoreManager::URLForCloudStoreWithUUID(const QString& uuid) const
{
    return child(URLForCloudStoreDirectory(), uuid + '.' + StoreExtension);
}

// Not const: storeUUID creates a tentative identity when none is known, so asking for the URL can
// make one.
QUrl CloudStoreManager::URLForCloudStore()
{
    return URLForCloudStoreWithUUID(storeUUID());
}

QUrl CloudStoreManager::URLForCloudContentDirectory() const
{
    return child(URLForCloudContainer(), CloudLogsDirectoryName);
}

// A path relative to the container, "CloudLogs/<name>", used as the ubiquitous content URL option.
// An empty URL names the current identity and may create a tentative one.
QString CloudStoreManager::URLForCloudContentForStoreURL(const QUrl& storeURL)
{
    const QString name = storeURL.isEmpty() ? storeUUID() : baseName(storeURL);
    return CloudLogsDirectoryName + '/' + name;
}

QString CloudStoreManager::URLForCloudContent()
{
    return URLForCloudContentForStoreURL({});
}

// Unlike URLForCloudContent it never creates an identity: it gives empty text when none is known.
QString CloudStoreManager::URLForCloudContent_ThreadSafe() const
{
    const QString uuid = storeUUID_ThreadSafe();
    return uuid.isEmpty() ? QString() : CloudLogsDirectoryName + '/' + uuid;
}

// Uses the highest version whose marker exists; cloudVersionForStoreURL with an empty URL picks
// it.
QUrl CloudStoreManager::URLForCloudStoreUUID() const
{
    return URLForCloudStoreUUIDForVersion(cloudVersionForStoreURL({}));
}

QUrl CloudStoreManager::URLForCloudStoreUUIDForVersion(qint32 version) const
{
    // Example: version 2 gives <container>/CloudLogs/StoreUUID++.
    return child(URLForCloudContentDirectory(), versionedIdentifier(StoreUUIDMarkerName, version));
}

QUrl CloudStoreManager::URLForCloudCorruptedUUID() const
{
    return URLForCloudCorruptedUUIDForVersion(cloudVersionForStoreURL({}));
}

QUrl CloudStoreManager::URLForCloudCorruptedUUIDForVersion(qint32 version) const
{
    return child(
        URLForCloudContentDirectory(), versionedIdentifier(CorruptedUUIDMarkerName, version));
}

QUrl CloudStoreManager::URLForLocalStoreDirectory() const
{
    return QUrl::fromLocalFile(QFileInfo(m_localStoreURL.toLocalFile()).absolutePath());
}

QUrl CloudStoreManager::URLForLocalStore() const
{
    return m_localStoreURL;
}

// Walks versions from the desired one down to 0. An empty URL takes the first version whose marker
// exists; a store URL needs that marker to hold its base name. Example: desired version 1, where
// only StoreUUID (v0) exists and holds "X". An empty URL gives 0 and "/s/X.sqlite" gives 0, but
// "/s/Y.sqlite" finds no match and falls back to 1.
qint32 CloudStoreManager::cloudVersionForStoreURL(const QUrl& storeURL) const
{
    const QString name = storeURL.isEmpty() ? QString() : baseName(storeURL);
    for (qint32 version = desiredCloudVersion(); version >= 0; --version) {
        const QUrl marker = URLForCloudStoreUUIDForVersion(version);
        if (marker.isEmpty() || !QFileInfo::exists(marker.toLocalFile()))
            continue;
        // A null name marks the empty-URL case, so existence alone decides.
        if (name.isNull())
            return version;
        QFile file(marker.toLocalFile());
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == name)
            return version;
    }
    return desiredCloudVersion();
}

QString CloudStoreManager::cloudVersionedIdentifier(
    const QString& identifier, const QUrl& storeURL) const
{
    return versionedIdentifier(identifier, cloudVersionForStoreURL(storeURL));
}

QString CloudStoreManager::versionedIdentifier(const QString& identifier, qint32 version)
{
    // Example: version 0 or below gives "StoreUUID", and version 3 gives "StoreUUID+++".
    return version < 1 ? identifier : identifier + QString(version, '+');
}

QString CloudStoreManager::cloudContentNameForStoreURL(const QUrl& storeURL)
{
    return cloudContentNameForStoreURL(storeURL, cloudVersionForStoreURL(storeURL));
}

QString CloudStoreManager::cloudContentNameForStoreURL(const QUrl& storeURL, qint32 version)
{
    // Version 0 names every store's content after the manager's content name; later versions name
    // it after the store's identity, taken from the URL or from storeUUID when the URL is empty.
    if (version == 0)
        return m_contentName;
    return storeURL.isEmpty() ? storeUUID() : baseName(storeURL);
}

// Lists CloudLogs/<uuid>/<peer>/<name>. For each UUID folder it gives a description per entry
// whose name matches a version's content name. A UUID folder without matches still appears, with
// an empty list. There is no result without a container, and a missing content folder is also
// reported as an error.
std::optional<QMap<QUrl, QList<QVariantMap>>> CloudStoreManager::enumerateCloudStores()
{
    const QUrl content = URLForCloudContentDirectory();
    if (content.isEmpty())
        return std::nullopt;
    const QDir folder(content.toLocalFile());
    if (!folder.exists()) {
        error(cd::makeError(cd::PersistentStoreOperationError,
                  QStringLiteral("The cloud content folder cannot be listed."), folder.path()),
            CloudStoreErrorCauseEnumerateStores, folder.path());
        return std::nullopt;
    }
    QMap<QUrl, QList<QVariantMap>> stores;
    const QString current = storeUUID_ThreadSafe();
    for (const QString& uuid : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QUrl storeURL = URLForCloudStoreWithUUID(uuid);
        QList<QVariantMap> found;
        const QDir store(folder.filePath(uuid));
        for (const QString& peer : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir peerFolder(store.filePath(peer));
            for (const QString& name :
                peerFolder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                // Options are rebuilt for each entry, because each matching entry gets its own
                // version, current flag and UUID keys.
                QVariantMap options = optionsForCloudStoreURL(storeURL);
                // The highest matching version wins and the loop breaks. At version 0 the name is
                // the content name, so one entry matches at most one version.
                for (qint32 version = desiredCloudVersion(); version >= 0; --version) {
                    if (name != cloudContentNameForStoreURL(storeURL, version))
                        continue;
                    options.insert(cd::PersistentStoreUbiquitousContentNameKey, name);
                    options.insert(CloudVersionKey, version);
                    // Current means this identity at the version its marker currently decides.
                    options.insert(CloudCurrentKey,
                        current == uuid && cloudVersionForStoreURL(storeURL) == version);
                    options.insert(CloudUUIDKey, uuid);
                    found.append(options);
                    break;
                }
            }
        }
        stores.insert(storeURL, found);
    }
    return stores;
}

void CloudStoreManager::switchToCloudStoreWithOptions(const QVariantMap& cloudStoreOptions)
{
    const QString uuid = cloudStoreOptions.value(CloudUUIDKey).toString();
    // A description without an identity names no store to switch to.
    if (uuid.isEmpty()) {
        logError(QStringLiteral("Cannot switch cloud store: The description names no store."),
            CloudStoreErrorCauseConfirmActiveStore, cloudStoreOptions);
        return;
    }
    // setStoreUUID and reloadStore both enqueue when called off the queue, so the marker is
    // written before the reload reads it. With the cloud off, the marker is still written but
    // nothing reloads.
    setStoreUUID(uuid, cloudStoreOptions.value(CloudVersionKey).toInt());
    if (cloudEnabled())
        reloadStore();
}

// ---------------------------------------------------------------------------------------
// Reporting

void CloudStoreManager::log(const QString& message)
{
    // A delegate that answers respondsToLog takes every message; otherwise the debug log gets it
    // with a prefix.
    CloudStoreManagerDelegate* delegate = m_delegate;
    if (delegate && delegate->respondsToLog())
        delegate->cloudStoreManagerLog(*this, message);
    else
        DebugHelper::writeToLog(QStringLiteral("CloudStoreManager: %1").arg(message));
}

void CloudStoreManager::error(const Error& error, qint32 cause, const QVariant& context)
{
    CloudStoreManagerDelegate* delegate = m_delegate;
    // A delegate's error hook replaces the logging below entirely, underlying and detailed errors
    // included.
    if (delegate && delegate->respondsToDidEncounterError()) {
        delegate->cloudStoreManagerDidEncounterError(*this, error, cause, context);
        return;
    }
    log(QStringLiteral("Error (cause:%1): %2").arg(CSMNameOfCause(cause), describeError(error)));
    if (context.isValid())
        log(QStringLiteral("    - Context   : %1").arg(describe(context)));
    // The underlying error and each entry of NSDetailedErrors get their own indented log lines.
    const QVariant underlying = error.userInfo().value(Error::UnderlyingErrorKey);
    if (underlying.isValid())
        log(QStringLiteral("    - Underlying: %1").arg(describe(underlying)));
    for (const QVariant& detail :
        error.userInfo().value(QStringLiteral("NSDetailedErrors")).toList())
        log(QStringLiteral("    - Detail    : %1").arg(describe(detail)));
}

void CloudStoreManager::logError(const QString& message, qint32 cause, const QVariant& context)
{
    // A code-0 error in the coordinator domain, carrying the message as its failure reason.
    error(Error(cd::ErrorDomain, 0, { { Error::LocalizedFailureReasonKey, message } }), cause,
        context);
}

// ---------------------------------------------------------------------------------------
// Queue and coordinator

void CloudStoreManager::enqueue(Block block)
{
    // The default: asynchronous, with the coordinator locked around the job.
    enqueue(std::move(block), false, true);
}

void CloudStoreManager::enqueue(Block block, bool waitUntilFinished)
{
    enqueue(std::move(block), waitUntilFinished, true);
}

void CloudStoreManager::enqueue(Block block, bool waitUntilFinished, bool lock)
{
    // The block is moved into the job, and the job reaches the manager only through the lifetime,
    // so a job that runs after destruction began goes through that guard.
    auto job = [lifetime = m_lifetime, block = std::move(block), lock] {
        lifetime->call([&](CloudStoreManager& self) { self.runJob(block, lock); });
    };
    if (waitUntilFinished)
        m_queue->sync(job);
    else
        m_queue->async(std::move(job));
}

void CloudStoreManager::runJob(const Block& block, bool lock)
{
    // The coordinator is locked for the whole job. resetPersistentStoreCoordinator unlocks the old
    // coordinator and hands back the new one already locked, so the unlock after the block pairs
    // with whichever coordinator is current by then.
    if (lock)
        persistentStoreCoordinator()->lock();
    try {
        block();
    } catch (const std::exception& exception) {
        logError(exceptionText(exception), CloudStoreErrorCauseOpenActiveStore,
            exceptionContext(exception));
    }
    // The block may have replaced the coordinator, which then came back locked.
    if (lock)
        persistentStoreCoordinator()->unlock();
}

// True when already on the queue, so the caller goes on. Otherwise the block is queued and false
// returned, and callers return at once, so a false from them can mean the work was only queued.
bool CloudStoreManager::ensureQueued(Block block)
{
    if (m_queue->isCurrent())
        return true;
    enqueue(std::move(block));
    return false;
}

// While deletion looks run, blocks wait in m_afterLooks; settleLooking hands them back once the
// looks end.
void CloudStoreManager::enqueueWhenMarkerSettled(Block block)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_lookingForDeletion) {
            m_afterLooks << std::move(block);
            return;
        }
    }
    enqueue(std::move(block));
}

void CloudStoreManager::assertQueued() const
{
    // Checked in debug builds only.
    Q_ASSERT(m_queue->isCurrent());
}

// Created lazily under m_mutex together with four observers filtered on this coordinator as
// sender, so notices from a replaced coordinator are not heard.
std::shared_ptr<CloudStoreManager::Coordinator> CloudStoreManager::persistentStoreCoordinator()
{
    std::lock_guard lock(m_mutex);
    if (m_coordinator)
        return m_coordinator;
    m_coordinator = std::make_shared<Coordinator>(m_model);
    auto& center = NotificationCenter::defaultCenter();
    const void* sender = m_coordinator.get();
    m_coordinatorObservers << center.addObserver(cd::DidImportUbiquitousContentChangesNotification,
        sender, observer(&CloudStoreManager::didImportChanges));
    m_coordinatorObservers << center.addObserver(cd::UbiquitousContent::MissingChangesNotification,
        sender, observer(&CloudStoreManager::didFindMissingChanges));
    m_coordinatorObservers << center.addObserver(
        cd::StoresWillChangeNotification, sender, observer(&CloudStoreManager::storesWillChange));
    m_coordinatorObservers << center.addObserver(
        cd::StoresDidChangeNotification, sender, observer(&CloudStoreManager::storesDidChange));
    return m_coordinator;
}

// The old coordinator is detached and its observers dropped under m_mutex, then unlocked outside
// it. The new one comes through the getter, which registers fresh observers, and is returned
// locked so that runJob's final unlock balances.
std::shared_ptr<CloudStoreManager::Coordinator> CloudStoreManager::resetPersistentStoreCoordinator()
{
    std::shared_ptr<Coordinator> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::move(m_coordinator);
        for (auto token : std::as_const(m_coordinatorObservers))
            NotificationCenter::defaultCenter().removeObserver(token);
        m_coordinatorObservers.clear();
    }
    if (old)
        old->unlock();
    old.reset();
    auto coordinator = persistentStoreCoordinator();
    coordinator->lock();
    return coordinator;
}

// ---------------------------------------------------------------------------------------
// Loading

QVariantMap CloudStoreManager::optionsForLocalStore() const
{
    // Automatic migration with inferred mapping; m_storeOptions is inserted last, so the caller's
    // values replace these on shared keys.
    QVariantMap options { { cd::MigratePersistentStoresAutomaticallyOption, true },
        { cd::InferMappingModelAutomaticallyOption, true } };
    options.insert(m_storeOptions);
    return options;
}

QVariantMap CloudStoreManager::optionsForCloudStoreURL(const QUrl& storeURL)
{
    // The content name and relative content URL follow the store URL, or the current identity when
    // the URL is empty. The container identifier is added only when one was given.
    QVariantMap options {
        { cd::PersistentStoreUbiquitousContentNameKey, cloudContentNameForStoreURL(storeURL) },
        { cd::PersistentStoreUbiquitousContentURLKey, URLForCloudContentForStoreURL(storeURL) },
        { cd::MigratePersistentStoresAutomaticallyOption, true },
        { cd::InferMappingModelAutomaticallyOption, true },
    };
    if (!m_containerIdentifier.isEmpty())
        options.insert(cd::PersistentStoreUbiquitousContainerIdentifierKey, m_containerIdentifier);
    options.insert(m_storeOptions);
    return options;
}

// Five outcomes. An empty URL gives none. A file named MigrationSource.sqlite gives local options
// that strip cloud metadata. A path with a CloudStore or CloudStore.nosync component gives cloud
// options. Another existing file gives read-only local options, which makes migrateStore seed from
// a snapshot. A missing file gives none.
std::optional<QVariantMap> CloudStoreManager::optionsForMigrationStoreURL(const QUrl& url)
{
    if (url.isEmpty())
        return std::nullopt;
    if (fileName(url) == MigrationSourceName) {
        QVariantMap options { { cd::MigratePersistentStoresAutomaticallyOption, true },
            { cd::InferMappingModelAutomaticallyOption, true },
            { cd::PersistentStoreRemoveUbiquitousMetadataOption, true } };
        options.insert(m_storeOptions);
        return options;
    }
    // A store inside a cloud store folder is a cloud store; a name that merely contains
    // the word is not.
    const QStringList components
        = QDir::cleanPath(url.toLocalFile()).split('/', Qt::SkipEmptyParts);
    if (components.contains(CloudStoreDirectoryName)
        || components.contains(CloudStoreDirectoryName + '.' + NoSyncExtension))
        return optionsForCloudStoreURL(url);
    if (!QFileInfo::exists(url.toLocalFile()))
        return std::nullopt;
    QVariantMap options = optionsForLocalStore();
    options.insert(cd::ReadOnlyPersistentStoreOption, true);
    return options;
}

void CloudStoreManager::reloadStore()
{
    // Off the queue the reload is only queued, so callers on any thread may call it.
    if (!m_queue->isCurrent()) {
        enqueue([this] { reloadStore(); });
        return;
    }
    // "Loading" when the coordinator holds no store yet, otherwise "Reloading".
    log(QStringLiteral("%1 store...")
            .arg(persistentStoreCoordinator()->persistentStores().isEmpty()
                    ? QStringLiteral("Loading")
                    : QStringLiteral("Reloading")));
    if (cloudEnabled()) {
        if (cloudAvailable()) {
            // A cloud load that returns false leads to the store being marked corrupt, and that
            // marking queues the corruption handling.
            if (!tryLoadCloudStore()) {
                log(QStringLiteral("Failed to load cloud store. Marking cloud store as corrupt. "
                                   "Store will be unavailable."));
                markCloudStoreCorrupted();
            }
            return;
        }
        log(QStringLiteral("Cannot load cloud store: User is not logged into iCloud.  Falling "
                           "back to local store."));
        // Already serving from the local store after an earlier fallback: nothing is reloaded.
        if (m_enabledStore == EnabledStoreLocal)
            return;
        CloudStoreManagerDelegate* delegate = m_delegate;
        // A delegate that answers true takes over the signed-out case, and nothing is loaded here.
        if (delegate && delegate->cloudStoreManagerHandleCloudDisabled(*this))
            return;
        // Signed out (a folder merely away keeps its account): the cloud is switched off.
        tryLoadLocalStore();
        return;
    }
    tryLoadLocalStore();
}

void CloudStoreManager::clearStore()
{
    // Order matters. Presenters stop before the stores go, the lock is released while the
    // application hears of the change, stores are removed, and new presenters start only after the
    // relock.
    log(QStringLiteral("Clearing stores..."));
    stopPresenters();
    auto coordinator = persistentStoreCoordinator();
    // The job that runs this holds the lock; the application may use its context while it
    // hears of the change.
    coordinator->unlock();
    // Runs inline here because this is already on the queue; it also calls off a finished notice
    // still waiting.
    fireBeginLoadingLogReason(QStringLiteral("Will clear stores"));
    setActiveCloudStoreUUID({});
    for (const auto& store : coordinator->persistentStores()) {
        Error failure;
        // A store that will not come off is reported with the clear cause; the check below then
        // replaces the coordinator.
        if (!coordinator->removePersistentStore(store, &failure))
            error(failure, CloudStoreErrorCauseClearStore, QVariant::fromValue(store));
    }
    coordinator->lock();
    // Stores still left mean a fresh coordinator, returned locked, so the next load starts empty.
    if (!coordinator->persistentStores().isEmpty())
        resetPersistentStoreCoordinator();

    // Being destroyed, the manager watches nothing more.
    if (m_lifetime->ended())
        return;
    // New presenter objects on each clear; the old ones were stopped at the start.
    auto storeUUID = CSMStoreUUIDPresenter::initWithUSM(*this);
    auto corruptedUUID = CSMCorruptedUUIDPresenter::initWithUSM(*this);
    auto localStore = CSMLocalStoreFilePresenter::initWithUSM(*this);
    {
        std::lock_guard lock(m_mutex);
        m_storeUUIDPresenter = storeUUID;
        m_corruptedUUIDPresenter = corruptedUUID;
        m_storeFilePresenter = localStore;
    }
    // With the cloud on, both marker presenters start; otherwise only the local file presenter
    // does.
    if (cloudEnabled()) {
        storeUUID->start();
        corruptedUUID->start();
        // What the marker holds as its presenter starts watching: a marker that goes after
        // this is deleted under the presenter's eyes.
        const QVariant token = loadedAccountToken();
        // readMarkerContent leaves the identity cache alone. Only a marker seen present is
        // recorded, with the token it was seen under.
        const MarkerRead seen = readMarkerContent(token);
        std::lock_guard lock(m_mutex);
        if (seen.state == MarkerRead::Present) {
            m_seenStoreUUID = seen.uuid;
            m_seenToken = token;
        }
    } else {
        localStore->start();
    }
}

bool CloudStoreManager::tryLoadCloudStore()
{
    log(QStringLiteral("Will load cloud store."));
    if (!cloudAvailable()) {
        log(QStringLiteral("Could not load cloud store: User is not logged into iCloud."));
        return false;
    }
    // The account the store is loaded from: the store is opened only in its folder.
    const QVariant token = cd::CloudContainer::ubiquityIdentityToken();
    {
        std::lock_guard lock(m_mutex);
        m_cloudStoreToken = token;
    }
    // Settled goes on to load below. The other cases return from the switch without loading the
    // cloud store.
    switch (identityForLoad(token)) {
    case IdentityForLoad::Settled:
        break;
    case IdentityForLoad::AwaitMarker:
        // Another machine is writing it: what it names loads once it is written, and
        // nothing is made over it meanwhile.
        log(MarkerBeingWrittenText);
        // Already serving a loaded local store: nothing more. Otherwise the local store loads with
        // the cloud choice kept in defaults, so a later reload tries the cloud again.
        if (m_enabledStore == EnabledStoreLocal
            && !persistentStoreCoordinator()->persistentStores().isEmpty())
            return true;
        return tryLoadLocalStoreKeepingCloudChoice(true);
    case IdentityForLoad::LookIntoAbsence:
        // Looked into before a new identity is made: no store meanwhile.
        setEnabledStore(EnabledStoreCloud);
        clearStore();
        checkCloudDeletion();
        return true;
    case IdentityForLoad::OutOfReach:
        // The same account whose folder is away waits for the folder; anything else is a change of
        // account.
        if (cloudFolderAwayFrom(token))
            return waitForTheCloudFolder(QStringLiteral(
                "The cloud folder is away and the cloud store's identity is not known here yet."));
        log(QStringLiteral("The cloud folder changed hands as the cloud store was loading."));
        accommodateSignOut();
        return true;
    }
    // Records the cloud as the loaded kind and turns the cloud on in defaults if it was off.
    setEnabledStore(EnabledStoreCloud);
    clearStore();
    setActiveCloudStoreUUID({});
    qint32 cause = CloudStoreErrorCauseNoError;
    QVariant context;
    try {
        // May create a tentative identity when none is known, which makes this load a new store.
        const QUrl storeURL = URLForCloudStore();
        log(QStringLiteral("Loading cloud store: %1, v%2 (%3).")
                .arg(storeUUIDForLog())
                .arg(cloudVersionForStoreURL(storeURL))
                .arg(tentativeStoreUUID().isEmpty() ? QStringLiteral("definite")
                                                    : QStringLiteral("tentative")));
        qint32 strategy = m_migrationStrategy;
        log(QStringLiteral("[DEBUG] migrationStoreURL: %1")
                .arg(orUnset(migrationStoreURL().toLocalFile())));
        // The seed is the migration source when one is set, otherwise the local store.
        QUrl seedURL = migrationStoreURL().isEmpty() ? m_localStoreURL : migrationStoreURL();
        const auto seedOptions = optionsForMigrationStoreURL(seedURL);
        log(QStringLiteral("[DEBUG] migrationStoreOptions: %1")
                .arg(seedOptions ? describe(*seedOptions) : UnsetText));
        // True with a tentative identity or with no identity at all, so seeding only ever fills a
        // new store and never an existing identity.
        const bool safe = cloudSafeForSeeding();
        log(QStringLiteral("[DEBUG] cloudSafeForSeeding: %1").arg(int(safe)));
        CloudStoreManagerDelegate* delegate = m_delegate;
        // Seeding needs a strategy, seed options, a seed-safe identity and no veto from the
        // delegate.
        if (strategy != CloudStoreMigrationStrategyNone && seedOptions && safe
            && (!delegate
                || delegate->cloudStoreManagerShouldMigrateFromStoreURL(
                    *this, seedURL, storeURL, true))) {
            log(QStringLiteral("Will migrate to cloud store from: %1 (strategy: %2).")
                    .arg(fileName(seedURL))
                    .arg(strategy));
        } else {
            log(QStringLiteral("[DEBUG] Will NOT migrate to cloud store from: %1 (strategy: %2).")
                    .arg(fileName(seedURL))
                    .arg(strategy));
            // Refused seeding empties the seed URL and sets the strategy to none for the load
            // below.
            strategy = CloudStoreMigrationStrategyNone;
            seedURL = QUrl();
        }
        QVariantMap options = optionsForCloudStoreURL(storeURL);
        options.insert(cd::PersistentStoreUbiquitousIdentityTokenOption, token);
        // Set by the single retry below, so the second attempt rebuilds the store from the cloud
        // content.
        if (m_attemptCloudRecovery)
            options.insert(cd::PersistentStoreRebuildFromUbiquitousContentOption, true);
        loadStoreAtURL(storeURL, options, seedURL, seedOptions, strategy, &cause, &context);
    } catch (const std::exception& exception) {
        cause = CloudStoreErrorCauseOpenActiveStore;
        context = exceptionContext(exception);
        logError(exceptionText(exception), cause, context);
    }
    if (cause != CloudStoreErrorCauseNoError) {
        logError(QStringLiteral("Failed to load cloud store."), cause, context);
        // The never-confirmed identity is dropped, so a later load reads the marker or makes a
        // fresh one.
        unsetTentativeStoreUUID();
        clearStore();
        if (cloudFolderAwayFrom(token)) {
            // Nothing here is damaged: what needs the folder is done once it is back.
            m_attemptCloudRecovery = false;
            return waitForTheCloudFolder(QStringLiteral(
                "The cloud folder is away and the cloud store cannot be opened without it."));
        }
        if (!cd::CloudContainer::holdsToken(token) || !cloudAvailable()) {
            // The account's folder changed hands as its store was loading: nothing here is
            // damaged, and the store loads as it is once the account is back. Neither rebuilt
            // nor marked corrupt: nothing is rebuilt without the folder in the place.
            m_attemptCloudRecovery = false;
            log(QStringLiteral("The cloud folder changed hands as the cloud store was loading."));
            accommodateSignOut();
            // Back before the change was told: loaded again.
            if (persistentStoreCoordinator()->persistentStores().isEmpty())
                enqueue([this] { reloadStore(); });
            return true;
        }
        // Trace: the first failure sets recovery and retries once with the rebuild option. If that
        // also fails, recovery is already set, so the store kind becomes none and false returns.
        // reloadStore then marks the store corrupt.
        if (!m_attemptCloudRecovery) {
            log(QStringLiteral("Attempting recovery by rebuilding from cloud content."));
            m_attemptCloudRecovery = true;
            return tryLoadCloudStore();
        }
        m_attemptCloudRecovery = false;
        setEnabledStore(EnabledStoreNone);
        // The absence confirmation is forgotten, so a later missing marker is again looked at
        // twice.
        std::lock_guard lock(m_mutex);
        m_absenceConfirmedToken = QVariant();
    } else {
        // Success writes the tentative identity into the marker, records it as active, and clears
        // recovery and the migration source.
        confirmTentativeStoreUUID();
        setActiveCloudStoreUUID(storeUUID());
        {
            std::lock_guard lock(m_mutex);
            m_absenceConfirmedToken = QVariant();
        }
        m_attemptCloudRecovery = false;
        setMigrationStoreURL({});
        // Re-read in the background, to catch a marker another machine changed during the load.
        updateStoreUUIDAsynchronously(true);
        log(QStringLiteral("Successfully loaded cloud store."));
    }
    // Fired on both outcomes; a failure reaches the delegate through notifyFinishedLoading with
    // its cause.
    fireFinishedLoadingLogReason(QStringLiteral("Finished loading cloud store"), cause, context);
    return cause == CloudStoreErrorCauseNoError;
}

bool CloudStoreManager::tryLoadLocalStore()
{
    return tryLoadLocalStoreKeepingCloudChoice(false);
}

bool CloudStoreManager::tryLoadLocalStoreKeepingCloudChoice(bool keepCloudChoice)
{
    log(QStringLiteral("Will load local store."));
    // Kept: only the in-memory kind changes, and defaults still say the cloud is on. Used while
    // waiting for the folder or the marker.
    if (keepCloudChoice)
        m_enabledStore = EnabledStoreLocal;
    else
        setEnabledStore(EnabledStoreLocal);
    {
        std::lock_guard lock(m_mutex);
        // Without a cloud token, loadedAccountToken falls back on the current identity token.
        m_cloudStoreToken = QVariant();
        // With the cloud off, what this run saw of the marker is behind it: once the cloud
        // is back on, a marker missing then leaves room for a new identity.
        if (!keepCloudChoice) {
            m_seenStoreUUID.clear();
            m_seenToken = QVariant();
        }
    }
    clearStore();
    qint32 cause = CloudStoreErrorCauseNoError;
    QVariant context;
    try {
        const QUrl storeURL = URLForLocalStore();
        // Only an explicit migration source seeds the local store; the local store never seeds
        // itself.
        const QUrl seedURL = migrationStoreURL();
        qint32 strategy = m_migrationStrategy;
        const auto seedOptions = optionsForMigrationStoreURL(seedURL);
        qint32 use = CloudStoreMigrationStrategyNone;
        if (strategy != CloudStoreMigrationStrategyNone && seedOptions) {
            CloudStoreManagerDelegate* delegate = m_delegate;
            const bool vetoed = delegate
                && !delegate->cloudStoreManagerShouldMigrateFromStoreURL(
                    *this, seedURL, storeURL, false);
            // Seeding happens only into a local store that does not exist yet; an existing file is
            // opened as it is. migrateCloudToLocal deletes the local store first for this reason.
            if (!vetoed && !QFileInfo::exists(storeURL.toLocalFile())) {
                log(QStringLiteral("Will migrate to local store from: %1 (strategy: %2).")
                        .arg(fileName(seedURL))
                        .arg(strategy));
                use = strategy;
            }
        }
        loadStoreAtURL(
            storeURL, optionsForLocalStore(), seedURL, seedOptions, use, &cause, &context);
    } catch (const std::exception& exception) {
        cause = CloudStoreErrorCauseOpenActiveStore;
        context = exceptionContext(exception);
        logError(exceptionText(exception), cause, context);
    }
    // A failed local load clears what may have been added and leaves no store kind enabled.
    if (cause != CloudStoreErrorCauseNoError) {
        logError(QStringLiteral("Failed to load local store."), cause, context);
        clearStore();
        setEnabledStore(EnabledStoreNone);
    } else {
        setMigrationStoreURL({});
        log(QStringLiteral("Successfully loaded local store."));
    }
    fireFinishedLoadingLogReason(QStringLiteral("Finished loading local store"), cause, context);
    return cause == CloudStoreErrorCauseNoError;
}

void CloudStoreManager::fireBeginLoadingLogReason(const QString& reason)
{
    // Off the queue it runs as a synchronous job without the coordinator lock, so the caller
    // returns only after the delegate and observers have heard.
    if (!m_queue->isCurrent()) {
        enqueue([this, reason] { fireBeginLoadingLogReason(reason); }, true, false);
        return;
    }
    log(QStringLiteral("%1.  Notifying application to reset its UI.").arg(reason));
    if (CloudStoreManagerDelegate* delegate = m_delegate)
        delegate->cloudStoreManagerWillLoadStoreIsCloud(*this, cloudEnabled());
    NotificationCenter::defaultCenter().post(StoreWillChangeNotification, this);
    std::lock_guard lock(m_mutex);
    // A store change calls off a finished notice still waiting, so no refresh is told after the
    // reset it precedes.
    if (m_finishedLoadingOperation)
        m_finishedLoadingOperation->cancelled = true;
}

void CloudStoreManager::fireFinishedLoadingLogReason(
    const QString& reason, qint32 cause, const QVariant& context)
{
    // At most one finished notice waits at a time. A new one cancels the previous, and so does a
    // later begin. Example: load A finishes and its notice is queued; a clear before it runs
    // cancels it, so the delegate never hears "loaded" for a store already gone.
    auto operation = std::make_shared<Operation>();
    {
        std::lock_guard lock(m_mutex);
        if (m_finishedLoadingOperation)
            m_finishedLoadingOperation->cancelled = true;
        m_finishedLoadingOperation = operation;
    }
    m_queue->async([lifetime = m_lifetime, operation, reason, cause, context] {
        lifetime->call([&](CloudStoreManager& manager) {
            if (!operation->cancelled)
                manager.notifyFinishedLoading(reason, cause, context);
        });
    });
}

void CloudStoreManager::notifyFinishedLoading(
    const QString& reason, qint32 cause, const QVariant& context)
{
    log(QStringLiteral("%1 (%2).  Notifying application to refresh its UI.")
            .arg(reason, CSMNameOfCause(cause)));
    CloudStoreManagerDelegate* delegate = m_delegate;
    // A failed load goes to the delegate's failure hook only; no did-change notice is posted.
    if (cause != CloudStoreErrorCauseNoError) {
        if (delegate)
            delegate->cloudStoreManagerFailedLoadingStoreWithCause(
                *this, cause, context, cloudEnabled());
        return;
    }
    auto coordinator = persistentStoreCoordinator();
    if (delegate)
        delegate->cloudStoreManagerDidLoadStoreForCoordinator(*this, coordinator, cloudEnabled());
    NotificationCenter::defaultCenter().post(StoreDidChangeNotification, this);
    if (!cloudEnabled())
        return;
    // A health check follows either a notice reporting that the initial import completed, or a
    // last store whose metadata carries the ubiquitized flag.
    bool check = false;
    if (context.metaType() == QMetaType::fromType<Notification>()) {
        check = context.value<Notification>().userInfo.value(UbiquitousTransitionTypeKey).toInt()
            == TransitionTypeInitialImportCompleted;
    }
    if (!check) {
        const auto stores = coordinator->persistentStores();
        check = !stores.isEmpty()
            && coordinator->metadataForPersistentStore(stores.last())
                   .value(UbiquitizedKey)
                   .toBool();
    }
    if (check)
        scheduleHealthCheck();
}

void CloudStoreManager::scheduleHealthCheck()
{
    // Waits on the main queue, moves to a background queue, then enqueues on the persistence
    // queue. Each hop passes through the lifetime, and raw is used only inside a job that enqueue
    // wraps in lifetime->call.
    platform::dispatch::afterMain(m_healthCheckDelayMs, [lifetime = m_lifetime] {
        platform::dispatch::asyncGlobal(
            [lifetime] {
                lifetime->call([](CloudStoreManager& self) {
                    self.enqueue([raw = &self] { raw->checkHealth(); });
                });
            },
            platform::dispatch::Priority::Background);
    });
}

void CloudStoreManager::checkHealth()
{
    // A version below the desired one is rebuilt from the cloud store, with no local fallback.
    if (cloudVersionForStoreURL({}) != desiredCloudVersion()) {
        log(QStringLiteral(
            "Cloud store is healthy but version is below desired.  Will rebuild to upgrade."));
        rebuildCloudContentFromCloudStoreOrLocalStore(false);
        return;
    }
    // No cloud store loaded: nothing to check.
    if (activeCloudStoreUUID().isEmpty())
        return;
    // This device has already marked the current identity corrupt, so that is being handled.
    if (localCloudStoreCorruptedUUID() == storeUUID())
        return;
    handleCloudContentCorruption();
}

// ---------------------------------------------------------------------------------------
// Migration

void CloudStoreManager::loadStoreAtURL(const QUrl& storeURL, const QVariantMap& options,
    const QUrl& seedURL, const std::optional<QVariantMap>& seedOptions, qint32 strategy,
    qint32* cause, QVariant* context)
{
    // Null out-pointers are replaced by locals, so the code below can always write through them.
    qint32 localCause = CloudStoreErrorCauseNoError;
    QVariant localContext;
    if (!cause)
        cause = &localCause;
    if (!context)
        context = &localContext;
    try {
        Error failure;
        const bool seeded = migrateStore(
            seedURL, seedOptions, storeURL, options, strategy, &failure, cause, context);
        auto coordinator = persistentStoreCoordinator();
        // Example: with the IOS strategy, migratePersistentStore leaves the target in the
        // coordinator, so loaded is true and nothing is added twice. Copy migration uses private
        // coordinators, so the target is added here.
        const auto stores = coordinator->persistentStores();
        // The platform's migration leaves the store it made in the coordinator.
        const bool loaded
            = stores.size() == 1 && fileName(stores.first()->URL()) == fileName(storeURL);
        if (seeded && !loaded) {
            log(QStringLiteral("Loading store: %1").arg(fileName(storeURL)));
            if (!coordinator->addPersistentStore(
                    cd::SQLiteStoreType, m_storeConfiguration, storeURL, options, &failure)) {
                *cause = CloudStoreErrorCauseOpenActiveStore;
                *context = storeURL.toLocalFile();
                error(failure, *cause, *context);
            }
        }
    } catch (const std::exception& exception) {
        *cause = CloudStoreErrorCauseOpenActiveStore;
        *context = exceptionContext(exception);
        logError(exceptionText(exception), *cause, *context);
    }
    // Whatever the seeding answered, a load that leaves no store is no success.
    if (*cause == CloudStoreErrorCauseNoError
        && !persistentStoreCoordinator()->persistentStoreForURL(storeURL)) {
        *cause = CloudStoreErrorCauseOpenActiveStore;
        *context = storeURL.toLocalFile();
        logError(QStringLiteral("The store was not loaded."), *cause, *context);
    }
}

bool CloudStoreManager::migrateStore(const QUrl& seedURLIn, std::optional<QVariantMap> seedOptions,
    const QUrl& targetURL, QVariantMap targetOptions, qint32 strategy, Error* errorOut,
    qint32* cause, QVariant* context)
{
    Error localError;
    qint32 localCause = 0;
    QVariant localContext;
    if (!errorOut)
        errorOut = &localError;
    if (!cause)
        cause = &localCause;
    if (!context)
        context = &localContext;
    QUrl seedURL = seedURLIn;
    // Seed options left unset are derived from the URL.
    if (!seedOptions)
        seedOptions = optionsForMigrationStoreURL(seedURL);
    // A strategy of 0 takes the manager's own strategy.
    if (strategy == 0)
        strategy = m_migrationStrategy;
    *cause = CloudStoreErrorCauseNoError;
    // Records the failure in every out-parameter, reports it, and returns false for assignment to
    // the result.
    auto fail = [&](const Error& failure, qint32 why, const QVariant& where) {
        *errorOut = failure;
        *cause = why;
        *context = where;
        error(failure, why, where);
        return false;
    };

    bool result = false;
    QUrl copyURL;
    try {
        // A one-pass loop: each failure breaks out to the shared cleanup that removes the
        // snapshot.
        do {
            // A store opened for reading is seeded from a copy, which may be migrated.
            if (seedOptions && seedOptions->value(cd::ReadOnlyPersistentStoreOption).toBool()
                && QFileInfo::exists(seedURL.toLocalFile())) {
                copyURL
                    = child(QUrl::fromLocalFile(QFileInfo(seedURL.toLocalFile()).absolutePath()),
                        CopyMigrationStoreName + '.' + StoreExtension);
                removeStoreFiles(copyURL.toLocalFile());
                // Taken through SQLite, with what its log holds (a process that ended before
                // it closed the store may have left its last saves there), as one moment saw
                // it: the store may be written while it is copied.
                QString problem;
                if (!cd::StoreSnapshot::copy(
                        seedURL.toLocalFile(), copyURL.toLocalFile(), &problem)) {
                    result = fail(
                        cd::makeError(cd::PersistentStoreOperationError,
                            QStringLiteral("The seed store could not be copied: %1").arg(problem),
                            seedURL.toLocalFile()),
                        CloudStoreErrorCauseOpenSeedStore, seedURL.toLocalFile());
                    break;
                }
                // The copy is opened writable with migration, so a seed from an older model
                // version can be upgraded without touching the original.
                seedOptions->insert(cd::ReadOnlyPersistentStoreOption, false);
                seedOptions->insert(cd::MigratePersistentStoresAutomaticallyOption, true);
                seedOptions->insert(cd::InferMappingModelAutomaticallyOption, true);
                seedURL = copyURL;
            }
            // Targets without a content name are local stores, and they get the cloud metadata
            // removed.
            if (!targetOptions.contains(cd::PersistentStoreUbiquitousContentNameKey))
                targetOptions.insert(cd::PersistentStoreRemoveUbiquitousMetadataOption, true);

            bool made = true;
            // Both folders are created, and empty URLs are skipped; one folder failure fails the
            // whole seeding.
            for (const QUrl& url : { seedURL, targetURL }) {
                if (url.isEmpty())
                    continue;
                const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
                if (!QDir().mkpath(folder)) {
                    made = fail(cd::makeError(cd::PersistentStoreOperationError,
                                    QStringLiteral("The folder could not be made."), folder),
                        CloudStoreErrorCauseCreateStorePath, folder);
                    break;
                }
            }
            if (!made)
                break;

            switch (strategy) {
            case CloudStoreMigrationStrategyCopyEntities:
                log(QStringLiteral(
                    "Seeding store (strategy: CloudStoreMigrationStrategyCopyEntities): %1 -> %2")
                        .arg(fileName(seedURL), fileName(targetURL)));
                result = copyMigrateStore(seedURL, seedOptions.value_or(QVariantMap()), targetURL,
                    targetOptions, errorOut, cause, context);
                // A failed copy removes the half-filled target, so a later load does not open it
                // as a finished store.
                if (!result)
                    removeStoreFiles(targetURL.toLocalFile());
                break;
            case CloudStoreMigrationStrategyIOS: {
                log(QStringLiteral("Seeding store (strategy: CloudStoreMigrationStrategyIOS): %1 "
                                   "-> %2")
                        .arg(fileName(seedURL), fileName(targetURL)));
                auto coordinator = persistentStoreCoordinator();
                Error failure;
                // The seed joins the manager's own coordinator. A successful migrate leaves the
                // target there, which loadStoreAtURL relies on.
                auto seedStore = coordinator->addPersistentStore(cd::SQLiteStoreType, {}, seedURL,
                    seedOptions.value_or(QVariantMap()), &failure);
                if (!seedStore) {
                    result
                        = fail(failure, CloudStoreErrorCauseOpenSeedStore, seedURL.toLocalFile());
                    break;
                }
                if (!coordinator->migratePersistentStore(
                        seedStore, targetURL, targetOptions, cd::SQLiteStoreType, &failure)) {
                    result = fail(failure, CloudStoreErrorCauseSeedStore, targetURL.toLocalFile());
                    removeStoreFiles(targetURL.toLocalFile());
                    break;
                }
                result = true;
                break;
            }
            case CloudStoreMigrationStrategyManual: {
                log(QStringLiteral("Seeding store (strategy: CloudStoreMigrationStrategyManual): "
                                   "%1 -> %2")
                        .arg(fileName(seedURL), fileName(targetURL)));
                CloudStoreManagerDelegate* delegate = m_delegate;
                Error failure;
                if (!delegate
                    || !delegate->cloudStoreManagerManuallyMigrateStore(*this, seedURL,
                        seedOptions.value_or(QVariantMap()), targetURL, targetOptions, &failure)) {
                    // A delegate that refused without giving a reason gets a generic migration
                    // error.
                    if (failure.isNull()) {
                        failure = cd::makeError(cd::MigrationError,
                            QStringLiteral("The store was not migrated by the application."),
                            seedURL.toLocalFile());
                    }
                    result = fail(failure, CloudStoreErrorCauseSeedStore, seedURL.toLocalFile());
                    removeStoreFiles(targetURL.toLocalFile());
                    break;
                }
                result = true;
                break;
            }
            case CloudStoreMigrationStrategyNone:
                result = true;
                break;
            default:
                // A strategy the manager does not know seeds nothing, and says so.
                result = fail(cd::makeError(cd::MigrationError,
                                  QStringLiteral("Unknown migration strategy: %1").arg(strategy),
                                  targetURL.toLocalFile()),
                    CloudStoreErrorCauseSeedStore, targetURL.toLocalFile());
                break;
            }
        } while (false);
    } catch (const std::exception& exception) {
        *cause = CloudStoreErrorCauseSeedStore;
        *context = exceptionContext(exception);
        logError(exceptionText(exception), *cause, *context);
        result = false;
    }
    // The snapshot is removed on every path, exceptions included.
    if (!copyURL.isEmpty())
        removeStoreFiles(copyURL.toLocalFile());
    return result;
}

bool CloudStoreManager::copyMigrateStore(const QUrl& seedURL, const QVariantMap& seedOptions,
    const QUrl& targetURL, const QVariantMap& targetOptions, Error* errorOut, qint32* cause,
    QVariant* context)
{
    auto fail = [&](const Error& failure, qint32 why, const QVariant& where) {
        if (errorOut)
            *errorOut = failure;
        if (cause)
            *cause = why;
        if (context)
            *context = where;
        error(failure, why, where);
        return false;
    };
    Error failure;
    // Seed and target get coordinators of their own, so the manager's coordinator and its
    // observers never see either store.
    auto seedCoordinator = std::make_shared<Coordinator>(m_model);
    auto seedStore = seedCoordinator->addPersistentStore(
        cd::SQLiteStoreType, {}, seedURL, seedOptions, &failure);
    if (!seedStore)
        return fail(failure, CloudStoreErrorCauseOpenSeedStore, seedURL.toLocalFile());
    auto targetCoordinator = std::make_shared<Coordinator>(m_model);
    auto targetStore = targetCoordinator->addPersistentStore(
        cd::SQLiteStoreType, {}, targetURL, targetOptions, &failure);
    if (!targetStore)
        return fail(failure, CloudStoreErrorCauseOpenActiveStore, targetURL.toLocalFile());

    bool result = true;
    {
        cd::ManagedObjectContext seedContext(
            cd::ManagedObjectContext::ConcurrencyType::Confinement);
        seedContext.setPersistentStoreCoordinator(seedCoordinator);
        cd::ManagedObjectContext targetContext(
            cd::ManagedObjectContext::ConcurrencyType::Confinement);
        targetContext.setPersistentStoreCoordinator(targetCoordinator);

        QVariantMap metadata = seedCoordinator->metadataForPersistentStore(seedStore);
        // Cloud keys are dropped from the seed's metadata.
        for (auto it = metadata.begin(); it != metadata.end();) {
            it = it.key().startsWith(cd::UbiquityMetadataPrefix) ? metadata.erase(it)
                                                                 : std::next(it);
        }
        // The target's own metadata is inserted last and wins on shared keys.
        metadata.insert(targetCoordinator->metadataForPersistentStore(targetStore));
        Error metadataError;
        if (!targetCoordinator->setMetadata(metadata, targetStore, &metadataError))
            result = fail(metadataError, CloudStoreErrorCauseSeedStore, targetURL.toLocalFile());

        // Maps each seed object to its copy across all entities, so an object is copied once.
        QHash<const cd::ManagedObject*, cd::ManagedObject*> cache;
        cache.reserve(MigrationFetchBatchSize);
        for (const cd::EntityDescription* entity : m_model->entities()) {
            if (!result)
                break;
            cd::FetchRequest request(entity->name());
            request.setFetchBatchSize(MigrationFetchBatchSize);
            Error fetchError;
            const auto objects = seedContext.executeFetchRequest(request, &fetchError);
            if (!fetchError.isNull()) {
                result = fail(fetchError, CloudStoreErrorCauseSeedStore, seedURL.toLocalFile());
                break;
            }
            for (cd::ManagedObject* object : objects)
                copyMigrateObject(object, targetContext, cache);
        }
        if (result) {
            Error saveError;
            // One save at the end, so a failure part-way leaves nothing written.
            if (!targetContext.save(&saveError))
                result = fail(saveError, CloudStoreErrorCauseSeedStore, seedURL.toLocalFile());
        }
    }
    Error removal;
    // Removal failures are reported but do not change the result.
    if (!seedCoordinator->removePersistentStore(seedStore, &removal))
        fail(removal, CloudStoreErrorCauseClearStore, QVariant::fromValue(seedStore));
    if (!targetCoordinator->removePersistentStore(targetStore, &removal))
        fail(removal, CloudStoreErrorCauseClearStore, QVariant::fromValue(targetStore));
    return result;
}

cd::ManagedObject* CloudStoreManager::copyMigrateObject(cd::ManagedObject* source,
    cd::ManagedObjectContext& targetContext,
    QHash<const cd::ManagedObject*, cd::ManagedObject*>& cache)
{
    if (!source)
        return nullptr;
    if (cd::ManagedObject* known = cache.value(source))
        return known;
    // A null insert gives a null copy, and nothing is cached.
    cd::ManagedObject* copy = targetContext.insertNewObject(source->entity().name());
    if (!copy)
        return nullptr;
    // Recorded first, so that an object reached again is not copied twice.
    cache.insert(source, copy);
    const auto& attributes = source->entity().attributes();
    // Attribute values are copied by index, in the attribute order of the one model both contexts
    // share.
    for (int i = 0; i < attributes.size(); ++i)
        copy->setValue(i, source->value(i));
    return copy;
}

// ---------------------------------------------------------------------------------------
// Switching, deletion and rebuild

void CloudStoreManager::setEnabledStore(quint64 store)
{
    // Defaults are written only when they disagree. A write posts a defaults change, and
    // userDefaultsDidChange reloads only on a mismatch, which this write has removed.
    // EnabledStoreNone leaves defaults alone.
    m_enabledStore = store;
    if (store == EnabledStoreCloud && !cloudEnabled())
        platform::UserDefaults::standard().setBool(CloudEnabledKey, true);
    else if (store == EnabledStoreLocal && cloudEnabled())
        platform::UserDefaults::standard().setBool(CloudEnabledKey, false);
}

void CloudStoreManager::setCloudEnabled(bool enabled)
{
    // Checked before queuing and again on the queue, because the value may change in between.
    if (cloudEnabled() == enabled)
        return;
    if (!ensureQueued([this, enabled] { setCloudEnabled(enabled); }))
        return;
    const bool was = cloudEnabled();
    if (was == enabled)
        return;
    platform::UserDefaults::standard().setBool(CloudEnabledKey, enabled);
    auto state
        = [](bool on) { return on ? QStringLiteral("enabled") : QStringLiteral("disabled"); };
    log(QStringLiteral("Switching cloud %1 -> %2").arg(state(was), state(enabled)));
    reloadStore();
}

bool CloudStoreManager::cloudSafeForSeeding() const
{
    // Example: an identity known from the marker with no tentative one gives false; a new
    // tentative identity, or none known, gives true.
    return !tentativeStoreUUID().isEmpty() || storeUUID_ThreadSafe().isEmpty();
}

bool CloudStoreManager::dispatchAndWaitFor(const Confirmation& confirmation)
{
    // The promise is shared with the main-queue call. The flag lets only the first answer set it,
    // because setting a std::promise a second time throws.
    struct Shared {
        std::promise<bool> answer;
        std::atomic<bool> answered { false };
    };
    auto shared = std::make_shared<Shared>();
    auto answered = shared->answer.get_future();
    platform::dispatch::asyncMain([confirmation, shared] {
        confirmation([shared](bool yes) {
            if (!shared->answered.exchange(true))
                shared->answer.set_value(yes);
        });
    });
    // Blocks the calling thread, the queue here, until the main thread answers.
    return answered.get();
}

bool CloudStoreManager::setCloudEnabledAndOverwriteCloudWithLocalIfConfirmed(
    Confirmation confirmation)
{
    if (cloudEnabled())
        return true;
    if (!ensureQueued([this, confirmation] {
            setCloudEnabledAndOverwriteCloudWithLocalIfConfirmed(confirmation);
        }))
        return false;
    // No existing identity to overwrite, so the cloud is turned on without asking.
    if (cloudSafeForSeeding()) {
        log(QStringLiteral("Will enable cloud, %1 cloud store.")
                .arg(QStringLiteral("using existing")));
        setCloudEnabled(true);
        return true;
    }
    auto coordinator = persistentStoreCoordinator();
    // Unlocked during the wait, so the main thread can use the store while it asks.
    coordinator->unlock();
    const bool overwrite = dispatchAndWaitFor(confirmation);
    coordinator->lock();
    log(QStringLiteral("Will enable cloud, %1 cloud store.")
            .arg(overwrite ? QStringLiteral("overwriting") : QStringLiteral("using existing")));
    if (overwrite)
        return migrateLocalToCloud();
    setCloudEnabled(true);
    return true;
}

bool CloudStoreManager::setCloudDisabledAndOverwriteLocalWithCloudIfConfirmed(
    Confirmation confirmation)
{
    if (!cloudEnabled())
        return true;
    if (!ensureQueued([this, confirmation] {
            setCloudDisabledAndOverwriteLocalWithCloudIfConfirmed(confirmation);
        }))
        return false;
    // Only an existing local store is worth asking about; otherwise the cloud's data is not
    // copied, and the local store loads empty.
    if (QFileInfo::exists(m_localStoreURL.toLocalFile())) {
        auto coordinator = persistentStoreCoordinator();
        coordinator->unlock();
        const bool overwrite = dispatchAndWaitFor(confirmation);
        coordinator->lock();
        log(QStringLiteral("Will disable cloud, %1 local store.")
                .arg(overwrite ? QStringLiteral("overwriting") : QStringLiteral("using existing")));
        if (overwrite)
            return migrateCloudToLocal();
    } else {
        log(QStringLiteral("Will disable cloud, %1 local store.")
                .arg(QStringLiteral("using existing")));
    }
    if (tryLoadLocalStore())
        return true;
    // The local load failed: the cloud store is loaded again, and false tells the caller that the
    // switch did not happen.
    tryLoadCloudStore();
    return false;
}

bool CloudStoreManager::migrateLocalToCloud()
{
    if (!ensureQueued([this] { migrateLocalToCloud(); }))
        return false;
    if (!QFileInfo::exists(m_localStoreURL.toLocalFile())) {
        logError(QStringLiteral("Cannot migrate local to cloud: Local store doesn't exist."),
            CloudStoreErrorCauseSeedStore, m_localStoreURL.toLocalFile());
        return false;
    }
    // A new cloud store is made in the account's folder, and only there.
    if (cd::CloudContainer::isFolderAway()) {
        logError(QStringLiteral("Cannot migrate local to cloud: the cloud folder is away."),
            CloudStoreErrorCauseSeedStore, cd::CloudContainer::rootPath());
        return false;
    }
    log(QStringLiteral("Will overwrite the cloud store with the local store."));
    // The local store becomes the seed of a new cloud identity; since the seed exists, it is
    // opened read-only and copied first.
    setMigrationStoreURL(m_localStoreURL);
    const bool wasEnabled = cloudEnabled();
    return loadCloudStoreUnderNewUUID(wasEnabled);
}

bool CloudStoreManager::migrateCloudToLocal()
{
    if (!ensureQueued([this] { migrateCloudToLocal(); }))
        return false;
    log(QStringLiteral("Will overwrite the local store with the cloud store (using cloud logs)."));
    // The cloud store file is the seed; its path lies in CloudStore, so it is opened with cloud
    // options.
    setMigrationStoreURL(URLForCloudStore());
    // The local store goes first, so tryLoadLocalStore finds no file and seeds a fresh one.
    deleteLocalStore();
    const bool wasEnabled = cloudEnabled();
    if (tryLoadLocalStore())
        return true;
    revertMigration(wasEnabled);
    return false;
}

bool CloudStoreManager::loadCloudStoreUnderNewUUID(bool wasEnabled)
{
    const QString oldUUID = storeUUID_ThreadSafe();
    // The new tentative identity makes the load a new, seed-safe store.
    createTentativeStoreUUID();
    if (tryLoadCloudStore()) {
        const QString newUUID = storeUUID_ThreadSafe();
        // Once the new identity loads, the previous one is deleted on this device and in the
        // cloud.
        if (!oldUUID.isEmpty() && !newUUID.isEmpty() && oldUUID != newUUID)
            deleteCloudStoreUUID(oldUUID, false);
        return true;
    }
    revertMigration(wasEnabled);
    return false;
}

void CloudStoreManager::revertMigration(bool enableCloud)
{
    log(QStringLiteral("Reverting migration attempt of %1, will %2 cloud.")
            .arg(orUnset(fileName(migrationStoreURL())),
                enableCloud ? QStringLiteral("enable") : QStringLiteral("disable")));
    // The source is cleared first, so the reload does not seed again.
    setMigrationStoreURL({});
    if (enableCloud)
        tryLoadCloudStore();
    else
        tryLoadLocalStore();
}

bool CloudStoreManager::rebuildCloudContentFromCloudStoreOrLocalStore(
    bool allowRebuildFromLocalStore)
{
    if (!ensureQueued([this, allowRebuildFromLocalStore] {
            rebuildCloudContentFromCloudStoreOrLocalStore(allowRebuildFromLocalStore);
        }))
        return false;
    const bool wasEnabled = cloudEnabled();
    const QUrl cloudStore = URLForCloudStore();
    const QString contentFolder
        = QDir(URLForCloudContentDirectory().toLocalFile()).filePath(storeUUID());
    // The content folder is CloudLogs/<identity>; without a container, no content is assumed.
    const bool haveContent
        = !URLForCloudContentDirectory().isEmpty() && QFileInfo(contentFolder).isDir();
    const bool haveStore = QFileInfo::exists(cloudStore.toLocalFile());
    if (!haveContent && !haveStore) {
        if (allowRebuildFromLocalStore) {
            log(QStringLiteral("Cannot rebuild cloud content: Cloud store doesn't exist.  Will "
                               "rebuild from local store."));
            return migrateLocalToCloud();
        }
        log(QStringLiteral("Cannot rebuild cloud content: Cloud store doesn't exist.  Giving up."));
        reloadStore();
        return false;
    }
    if (haveStore) {
        log(QStringLiteral(
            "Will rebuild cloud content from the cloud store (ignoring cloud logs)."));
        clearStore();
        // Copied as MigrationSource.sqlite, whose options strip the cloud metadata from the seed.
        const QUrl source = child(URLForCloudStoreDirectory(), MigrationSourceName);
        setMigrationStoreURL(source);
        removeStoreFiles(source.toLocalFile());
        QFile store(cloudStore.toLocalFile());
        if (!store.copy(source.toLocalFile())) {
            error(cd::makeError(cd::PersistentStoreOperationError,
                      QStringLiteral("The cloud store could not be copied: %1")
                          .arg(store.errorString()),
                      source.toLocalFile()),
                CloudStoreErrorCauseSeedStore, source.toLocalFile());
            revertMigration(wasEnabled);
            return false;
        }
        // The copy seeds a store of a new identity, whose confirmation clears the
        // corruption mark; under the old one the load would find the damaged content again.
        return loadCloudStoreUnderNewUUID(wasEnabled);
    }
    log(QStringLiteral("Will rebuild cloud content from the cloud store (using cloud logs)."));
    setMigrationStoreURL(URLForCloudStore());
    // Without a store file, the cloud store URL is the seed and is opened with cloud options under
    // a new tentative identity.
    createTentativeStoreUUID();
    if (tryLoadCloudStore())
        return true;
    revertMigration(wasEnabled);
    return false;
}

bool CloudStoreManager::removeItemAtURL(const QUrl& url, bool localOnly)
{
    // ran stays false when the coordination never calls the accessor, and that also counts as
    // failure.
    bool ran = false;
    bool removed = true;
    cd::FileCoordinator coordinator;
    Error failure;
    const bool coordinated = coordinator.coordinateWritingItemAtURL(
        url, cd::FileCoordinator::WritingForDeleting,
        [&](const QUrl& target) {
            ran = true;
            const QString path = target.toLocalFile();
            // With localOnly, a cloud item is evicted from this device instead of being removed
            // from the cloud.
            const bool inCloud = cd::CloudContainer::isUbiquitousItemAtURL(target);
            if (inCloud && !localOnly) {
                // Only from the loaded account's own folder: another account's folder or an
                // empty mount point in the place, before or during the removal, loses
                // nothing, and the removal fails.
                QString problem;
                removed = cd::CloudContainer::removeItem(path, loadedAccountToken(), &problem);
                if (!removed)
                    error(
                        cd::makeError(cd::PersistentStoreOperationError,
                            QStringLiteral("The item could not be removed: %1").arg(problem), path),
                        CloudStoreErrorCauseDeleteStore, path);
                return;
            }
            // A missing item counts as removed.
            if (!QFileInfo::exists(path))
                return;
            Error removal;
            if (inCloud) {
                removed = cd::CloudContainer::evictUbiquitousItemAtURL(target, &removal);
                if (!removed)
                    error(removal, CloudStoreErrorCauseDeleteStore, path);
            } else if (!removeItem(path)) {
                removed = false;
                error(cd::makeError(cd::PersistentStoreOperationError,
                          QStringLiteral("The item could not be removed."), path),
                    CloudStoreErrorCauseDeleteStore, path);
            }
        },
        &failure);
    if (!coordinated)
        error(failure, CloudStoreErrorCauseDeleteStore, url.toLocalFile());
    // A removal that failed is no success, whatever else went well.
    return ran && removed;
}

void CloudStoreManager::deleteCloudContainerLocalOnly(bool localOnly)
{
    if (!ensureQueued([this, localOnly] { deleteCloudContainerLocalOnly(localOnly); }))
        return;
    log(QStringLiteral("Will delete the cloud container %1.")
            .arg(localOnly ? QStringLiteral("on this device")
                           : QStringLiteral("on this device and in the cloud")));
    // Refused while the folder is away, before any store is cleared.
    if (cd::CloudContainer::isFolderAway()) {
        logError(QStringLiteral("Cannot delete the cloud container: the cloud folder is away.  "
                                "Nothing is changed."),
            CloudStoreErrorCauseDeleteStore, cd::CloudContainer::rootPath());
        return;
    }
    // Runs on success and on an exception (which is then rethrown), so an enabled cloud is always
    // reloaded.
    auto finish = [this] {
        if (cloudEnabled())
            reloadStore();
    };
    try {
        if (cloudEnabled())
            clearStore();
        // A clear that removed nothing (the account's folder away, or another account's in
        // its place) starts no new store: its identity would go to whichever account loads.
        const bool removed = removeItemAtURL(URLForCloudContainer(), localOnly);
        // Only a full removal that succeeded starts a new identity and empties the cloud key-value
        // store.
        if (!localOnly && removed) {
            createTentativeStoreUUID();
            auto& values = cd::UbiquitousKeyValueStore::defaultStore();
            values.synchronize();
            const QVariantMap all = values.dictionaryRepresentation();
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                values.removeObjectForKey(it.key());
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void CloudStoreManager::deleteCloudStoreLocalOnly(bool localOnly)
{
    // deleteCloudStoreUUID may only enqueue; reloadStore then enqueues after it, so the reload
    // follows the deletion.
    deleteCloudStoreUUID(storeUUID_ThreadSafe(), localOnly);
    if (cloudEnabled())
        reloadStore();
}

bool CloudStoreManager::deleteCloudStoreUUID(const QString& uuid, bool localOnly)
{
    if (!ensureQueued([this, uuid, localOnly] { deleteCloudStoreUUID(uuid, localOnly); }))
        return false;
    log(QStringLiteral("Will delete the cloud store (UUID:%1) %2.")
            .arg(orUnset(uuid),
                localOnly ? QStringLiteral("on this device")
                          : QStringLiteral("on this device and in the cloud")));
    // The identity being deleted is closed first if it is the one in use.
    if (cloudEnabled() && storeUUID_ThreadSafe() == uuid)
        clearStore();
    const QUrl storeURL = URLForCloudStoreWithUUID(uuid);
    QVariantMap options = optionsForCloudStoreURL(storeURL);
    // The store's content is the account's, and goes only from its folder.
    options.insert(cd::PersistentStoreUbiquitousIdentityTokenOption, loadedAccountToken());
    Error failure;
    if (localOnly) {
        // Built again from the cloud's content, which stays.
        options.insert(cd::PersistentStoreRebuildFromUbiquitousContentOption, true);
        auto coordinator = std::make_shared<Coordinator>(m_model);
        if (!coordinator->addPersistentStore(
                cd::SQLiteStoreType, {}, storeURL, options, &failure)) {
            error(failure, CloudStoreErrorCauseDeleteStore, storeURL);
            return false;
        }
        return true;
    }
    // A full deletion removes both the cloud content and the store in one call.
    if (!cd::UbiquitousContent::removeUbiquitousContentAndPersistentStore(
            storeURL, options, &failure)) {
        error(failure, CloudStoreErrorCauseDeleteStore, storeURL);
        return false;
    }
    return true;
}

void CloudStoreManager::deleteLocalStore()
{
    if (!ensureQueued([this] { deleteLocalStore(); }))
        return;
    log(QStringLiteral("Will delete the local store."));
    // A local store in use is closed first and reloaded afterwards, even when removal throws,
    // because the exception is rethrown only after finish.
    auto finish = [this] {
        if (!cloudEnabled())
            reloadStore();
    };
    try {
        if (!cloudEnabled())
            clearStore();
        const QUrl local = URLForLocalStore();
        const auto presenter = storeFilePresenter();
        cd::FileCoordinator coordinator(presenter.get());
        Error failure;
        if (!coordinator.coordinateWritingItemAtURL(
                local, cd::FileCoordinator::WritingForDeleting,
                [&](const QUrl& target) {
                    const QString path = target.toLocalFile();
                    if (QFileInfo::exists(path) && !removeItem(path)) {
                        error(cd::makeError(cd::PersistentStoreOperationError,
                                  QStringLiteral("The local store could not be removed."), path),
                            CloudStoreErrorCauseDeleteStore, path);
                    }
                },
                &failure))
            error(failure, CloudStoreErrorCauseDeleteStore, local.toLocalFile());
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// ---------------------------------------------------------------------------------------
// Identity, change notifications and corruption

cd::FileCoordinator CloudStoreManager::markerCoordinator(bool corrupted) const
{
    // The presenter pointer is read under m_mutex, and the coordinator is built with that
    // presenter.
    std::lock_guard lock(m_mutex);
    if (corrupted)
        return cd::FileCoordinator(m_corruptedUUIDPresenter.get());
    return cd::FileCoordinator(m_storeUUIDPresenter.get());
}

QVariant CloudStoreManager::loadedAccountToken() const
{
    std::lock_guard lock(m_mutex);
    // The token of the account the cloud store was loaded from; otherwise the current token.
    return m_cloudStoreToken.isValid() ? m_cloudStoreToken : m_currentIdentityToken;
}

QString CloudStoreManager::identityCacheKey(const QUrl& marker, const QVariant& token)
{
    // Every account's marker lies at the same path: the account tells them apart.
    return QStringLiteral("%1@%2").arg(
        QFileInfo(marker.toLocalFile()).absoluteFilePath(), token.toString());
}

QString CloudStoreManager::storeUUID_ThreadSafe() const
{
    // The order is tentative identity, then the cached identity for this account, then a marker
    // read, which refreshes the cache.
    const QString tentative = tentativeStoreUUID();
    if (!tentative.isEmpty())
        return tentative;
    const QUrl marker = URLForCloudStoreUUID();
    const QVariant token = loadedAccountToken();
    if (!marker.isEmpty() && token.isValid()) {
        const QString cached
            = platform::UserDefaults::standard().stringForKey(identityCacheKey(marker, token));
        if (!cached.isEmpty())
            return cached;
    }
    return readStoreUUID();
}

QString CloudStoreManager::storeUUID()
{
    const QString uuid = storeUUID_ThreadSafe();
    // Creates a tentative identity when none is known, so its callers always get a name.
    return uuid.isEmpty() ? createTentativeStoreUUID() : uuid;
}

QString CloudStoreManager::storeUUIDForLog() const
{
    try {
        return orUnset(storeUUID_ThreadSafe());
    } catch (const platform::Exception& exception) {
        // Exceptions from reading turn into log text instead of leaving the log call.
        return QStringLiteral("<Error:%1>").arg(exception.reason());
    } catch (const std::exception& exception) {
        return QStringLiteral("<Error:%1>").arg(exceptionText(exception));
    }
}

QString CloudStoreManager::readStoreUUID() const
{
    return readStoreUUIDMarker().uuid;
}

CloudStoreManager::MarkerRead CloudStoreManager::readStoreUUIDMarker() const
{
    // The marker of the version in force. No container means no marker, and the read is returned
    // as constructed.
    const QUrl marker = URLForCloudStoreUUID();
    // Without a cloud there is no marker to read.
    if (marker.isEmpty())
        return {};
    const QVariant token = loadedAccountToken();
    const MarkerRead read = readMarkerContent(token);
    const QString key = identityCacheKey(marker, token);
    std::lock_guard lock(m_mutex);
    switch (read.state) {
    // A missing marker forgets the cached identity and the empty-since time.
    case MarkerRead::Missing:
        platform::UserDefaults::standard().removeObject(key);
        m_markerEmptySince.reset();
        break;
    // A present marker is cached and recorded as seen under this token.
    case MarkerRead::Present:
        platform::UserDefaults::standard().setObject(key, read.uuid);
        m_seenStoreUUID = read.uuid;
        m_seenToken = token;
        m_markerEmptySince.reset();
        break;
    case MarkerRead::BeingWritten:
        // The first sight of an empty marker starts the clock that mendLeftEmptyStoreUUID
        // measures; later sights keep that start.
        if (!m_markerEmptySince)
            m_markerEmptySince = std::chrono::steady_clock::now();
        break;
    case MarkerRead::OutOfReach:
        break;
    }
    return read;
}

CloudStoreManager::MarkerRead CloudStoreManager::readMarkerContent(const QVariant& token) const
{
    const QUrl marker = URLForCloudStoreUUID();
    MarkerRead away;
    away.state = MarkerRead::OutOfReach;
    // Out of reach without a marker path, or when the container does not hold this account's
    // folder.
    if (marker.isEmpty() || !cd::CloudContainer::holdsToken(token))
        return away;
    // error is not const; the reads report through it.
    auto* self = const_cast<CloudStoreManager*>(this);
    MarkerRead read;
    Error failure;
    const bool coordinated = markerCoordinator(false).coordinateReadingItemAtURL(
        marker,
        [&](const QUrl& url) {
            const QString path = url.toLocalFile();
            // A missing file leaves read as constructed.
            if (!QFileInfo::exists(path))
                return;
            // An existing marker counts as being written until non-empty text is read from it.
            read.state = MarkerRead::BeingWritten;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                self->error(cd::makeError(cd::PersistentStoreOperationError,
                                QStringLiteral("The StoreUUID could not be read: %1")
                                    .arg(file.errorString()),
                                path),
                    CloudStoreErrorCauseOpenActiveStore, path);
                return;
            }
            read.uuid = QString::fromLatin1(file.readAll());
            if (!read.uuid.isEmpty())
                read.state = MarkerRead::Present;
        },
        &failure);
    if (!coordinated) {
        self->error(failure, CloudStoreErrorCauseOpenActiveStore, marker.toLocalFile());
        // A failed coordination is treated as a marker in the middle of a write.
        read.state = MarkerRead::BeingWritten;
    }
    // What was read is the account's only if its folder stayed in the place meanwhile.
    if (!cd::CloudContainer::holdsToken(token))
        return away;
    return read;
}

CloudStoreManager::IdentityForLoad CloudStoreManager::identityForLoad(const QVariant& token)
{
    // A tentative identity settles the load on its own, without reading the marker.
    if (!tentativeStoreUUID().isEmpty())
        return IdentityForLoad::Settled;
    const QUrl marker = URLForCloudStoreUUID();
    if (marker.isEmpty() || !token.isValid())
        return IdentityForLoad::OutOfReach;
    // A cached identity for this account settles the load without reading the marker.
    if (!platform::UserDefaults::standard().stringForKey(identityCacheKey(marker, token)).isEmpty())
        return IdentityForLoad::Settled;
    const MarkerRead read = readStoreUUIDMarker();
    switch (read.state) {
    case MarkerRead::Present:
        return IdentityForLoad::Settled;
    case MarkerRead::BeingWritten:
        return IdentityForLoad::AwaitMarker;
    case MarkerRead::OutOfReach:
        return IdentityForLoad::OutOfReach;
    case MarkerRead::Missing:
        break;
    }
    std::lock_guard lock(m_mutex);
    // Missing on two looks in this account: the load makes the account's identity.
    if (m_absenceConfirmedToken.isValid() && m_absenceConfirmedToken == token)
        return IdentityForLoad::Settled;
    // A first absence: checkCloudDeletion looks twice before an identity is made.
    return IdentityForLoad::LookIntoAbsence;
}

void CloudStoreManager::updateStoreUUIDAsynchronously(bool asynchronously)
{
    // True moves the work to a background queue, then rereads off the persistence queue; a reload
    // it starts enqueues itself.
    if (asynchronously) {
        platform::dispatch::asyncGlobal(
            [lifetime = m_lifetime] {
                lifetime->call(
                    [](CloudStoreManager& self) { self.updateStoreUUIDAsynchronously(false); });
            },
            platform::dispatch::Priority::Background);
        return;
    }
    rereadStoreUUID();
}

bool CloudStoreManager::rereadStoreUUID()
{
    const MarkerRead read = readStoreUUIDMarker();
    switch (read.state) {
    case MarkerRead::BeingWritten:
        // Its next change tells what it holds; until then nothing changes, and one left
        // so for long is mended.
        log(MarkerBeingWrittenText);
        // A mend is scheduled only while a cloud store is loaded.
        if (!activeCloudStoreUUID().isEmpty())
            scheduleMarkerMend(m_markerMendDelayMs);
        return false;
    case MarkerRead::OutOfReach:
        // Not this account's to read: its change is told as a change of account.
        accommodateSignOut();
        return false;
    case MarkerRead::Missing:
        // A missing marker that is being looked into, or that was already handled, stops here.
        if (accommodateMissingStoreUUID())
            return false;
        break;
    case MarkerRead::Present:
        break;
    }
    const QString active = activeCloudStoreUUID();
    // A marker that names another identity than the loaded one reloads, if the cloud is on.
    if (!active.isEmpty() && active != read.uuid && cloudEnabled())
        reloadStore();
    return true;
}

bool CloudStoreManager::accommodateMissingStoreUUID()
{
    // With the cloud off, an absent marker changes nothing here, and false lets the caller go on.
    if (!cloudEnabled())
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (m_lookingForDeletion)
            return true;
        if (m_activeCloudStoreUUID.isEmpty()) {
            // Nothing loaded: handled only when the last identity is the one already deleted.
            return !m_lastCloudStoreUUID.isEmpty()
                && m_lastCloudStoreUUID == m_deletedCloudStoreUUID;
        }
    }
    // Seen by this run or not, only two looks tell what its absence means.
    checkCloudDeletion();
    return true;
}

void CloudStoreManager::checkCloudDeletion()
{
    {
        std::lock_guard lock(m_mutex);
        // At most one run of looks at a time.
        if (m_lookingForDeletion)
            return;
        m_lookingForDeletion = true;
    }
    enqueue([this] { lookForCloudDeletion(1); });
}

bool CloudStoreManager::cloudIsTheLoadedAccount() const
{
    return cd::CloudContainer::holdsToken(locked(m_cloudStoreToken));
}

bool CloudStoreManager::cloudFolderAwayFrom(const QVariant& token) const
{
    // The account is still signed in, but its folder is not in the place.
    return token.isValid() && token == cd::CloudContainer::ubiquityIdentityToken()
        && !cd::CloudContainer::holdsToken(token);
}

bool CloudStoreManager::cloudFolderAway() const
{
    return cd::CloudContainer::isFolderAway();
}

bool CloudStoreManager::cloudStoreOpensWhileFolderAway() const
{
    // The identity this machine knows for the account, and its replica of that store.
    const QString uuid = storeUUID_ThreadSafe();
    // True when an identity is known and this machine holds its store file.
    return !uuid.isEmpty() && QFileInfo::exists(URLForCloudStoreWithUUID(uuid).toLocalFile());
}

bool CloudStoreManager::waitForTheCloudFolder(const QString& why)
{
    log(why + QStringLiteral("  The local store serves until the folder is back."));
    // The monitor compares its next look with this one: a folder back before then is told.
    cd::CloudContainer::lookAtIdentity();
    // A local store already loaded keeps serving; otherwise one loads with the cloud choice kept.
    const bool loaded = m_enabledStore == EnabledStoreLocal
        && !persistentStoreCoordinator()->persistentStores().isEmpty();
    const bool result = loaded || tryLoadLocalStoreKeepingCloudChoice(true);
    // The folder is back already, so a reload is queued at once.
    if (!cd::CloudContainer::isFolderAway())
        enqueue([this] { reloadStore(); });
    return result;
}

QList<CloudStoreManager::Block> CloudStoreManager::stopLooking()
{
    std::lock_guard lock(m_mutex);
    m_lookingForDeletion = false;
    // Ends the looks and takes the blocks that waited on them, under one lock.
    return std::exchange(m_afterLooks, {});
}

void CloudStoreManager::settleLooking(QList<Block> waiting)
{
    // Behind what the looks ended in; behind new looks, should that have started some.
    for (Block& block : waiting)
        enqueueWhenMarkerSettled(std::move(block));
}

void CloudStoreManager::lookForCloudDeletion(int look)
{
    assertQueued();
    // The cloud turned off meanwhile: the looks end, and nothing is deleted.
    if (!cloudEnabled()) {
        settleLooking(stopLooking());
        return;
    }
    if (!cloudIsTheLoadedAccount()) {
        auto waiting = stopLooking();
        log(QStringLiteral("The StoreUUID is out of reach: the cloud folder is away or another "
                           "account's.  Nothing is deleted."));
        accommodateSignOut();
        settleLooking(std::move(waiting));
        return;
    }
    const QVariant token = locked(m_cloudStoreToken);
    const MarkerRead read = readMarkerContent(token);
    // Found present or being written, the marker was not deleted: the looks end and the marker is
    // reread.
    if (read.state != MarkerRead::Missing) {
        auto waiting = stopLooking();
        rereadStoreUUID();
        // A load that waited for the looks goes on with what is there now.
        if (cloudEnabled() && activeCloudStoreUUID().isEmpty()
            && m_enabledStore == EnabledStoreCloud)
            reloadStore();
        settleLooking(std::move(waiting));
        return;
    }
    // Trace: look 1 finds the marker missing and schedules look 2 after the deletion delay. If
    // look 2 also finds it missing, the cached identity is dropped, and the decision below
    // follows.
    if (look < 2) {
        log(QStringLiteral("The StoreUUID is missing; looking again in %1 ms before anything "
                           "changes.")
                .arg(m_deletionCheckDelayMs.load()));
        // Waits on the main queue, then enqueues look 2 through the lifetime.
        platform::dispatch::afterMain(m_deletionCheckDelayMs, [lifetime = m_lifetime, look] {
            lifetime->call([look](CloudStoreManager& self) {
                self.enqueue([raw = &self, look] { raw->lookForCloudDeletion(look + 1); });
            });
        });
        return;
    }
    auto waiting = stopLooking();
    const QUrl marker = URLForCloudStoreUUID();
    platform::UserDefaults::standard().removeObject(identityCacheKey(marker, token));
    bool seen = false;
    {
        std::lock_guard lock(m_mutex);
        seen = !m_seenStoreUUID.isEmpty() && m_seenToken == token;
    }
    // A marker this run saw in this account went away: a deletion.
    if (seen) {
        handleConfirmedCloudDeletion();
    } else {
        // This run never saw the account's marker: there is none to delete, and the cloud
        // store may have an identity of its own.
        log(QStringLiteral("The StoreUUID is missing in this account; the cloud store gets a "
                           "new identity."));
        {
            std::lock_guard lock(m_mutex);
            // Makes identityForLoad return Settled for this account, so the reload creates a fresh
            // tentative identity.
            m_absenceConfirmedToken = token;
        }
        if (cloudEnabled())
            reloadStore();
    }
    settleLooking(std::move(waiting));
}

void CloudStoreManager::accommodateSignOut()
{
    // Handled as the change of account it is, if that is not told already: a reload that
    // deletes nothing. The monitor, which may not have seen it yet, is told to look too:
    // otherwise the account's return before its next poll would be no change to it.
    cd::CloudContainer::lookAtIdentity();
    // A token that differs from the container's is handled as an identity change, which reloads.
    if (currentIdentityToken() != cd::CloudContainer::ubiquityIdentityToken())
        cloudStoreChanged(Notification());
}

void CloudStoreManager::scheduleMarkerMend(int delayMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Only one mend waits at a time; the job clears the flag before mending.
        if (m_mendScheduled)
            return;
        m_mendScheduled = true;
    }
    // Negative delays are clamped to 0.
    platform::dispatch::afterMain(std::max(delayMs, 0), [lifetime = m_lifetime] {
        lifetime->call([](CloudStoreManager& self) {
            self.enqueue([raw = &self] {
                {
                    std::lock_guard lock(raw->m_mutex);
                    raw->m_mendScheduled = false;
                }
                raw->mendLeftEmptyStoreUUID();
            });
        });
    });
}

void CloudStoreManager::setMarkerMendHook(MarkerMendHook hook)
{
    std::lock_guard lock(m_mutex);
    m_markerMendHook = std::move(hook);
}

void CloudStoreManager::mendLeftEmptyStoreUUID()
{
    // Runs only on the queue; called from anywhere else it re-queues itself.
    if (!ensureQueued([this] { mendLeftEmptyStoreUUID(); }))
        return;
    const QString identity = activeCloudStoreUUID();
    // Only for a loaded cloud store of the account whose folder is in place.
    if (!cloudEnabled() || identity.isEmpty() || !cloudIsTheLoadedAccount())
        return;
    std::optional<std::chrono::steady_clock::time_point> since;
    {
        std::lock_guard lock(m_mutex);
        since = m_markerEmptySince;
    }
    // Seen whole, or gone, since it was found empty.
    if (!since)
        return;
    const auto due = *since + std::chrono::milliseconds(m_markerMendDelayMs.load());
    const auto now = std::chrono::steady_clock::now();
    // Example: with a delay of 10000 ms and the marker first found empty 4000 ms ago, the mend is
    // put off by 6001 ms, so the next run lands past the due time.
    if (now < due) {
        scheduleMarkerMend(
            int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1));
        return;
    }
    const QUrl marker = URLForCloudStoreUUID();
    const QVariant token = locked(m_cloudStoreToken);
    bool mended = false;
    // A plain write: the empty version it replaces is no version worth keeping.
    markerCoordinator(false).coordinateWritingItemAtURL(marker, 0, [&](const QUrl& url) {
        const QString path = url.toLocalFile();
        // Only one still empty or unreadable: one that names an identity by now, whichever,
        // stays, and one gone is a deletion's to look into.
        const auto stillLeftEmpty = [&path] {
            // A marker that cannot be opened counts as empty, like one with no bytes.
            if (!QFileInfo::exists(path))
                return false;
            QFile file(path);
            return !file.open(QIODevice::ReadOnly) || file.readAll().isEmpty();
        };
        const auto leftAsItIs = [&] {
            log(QStringLiteral("%1 names an identity by now; it is left as it is.")
                    .arg(fileName(url)));
        };
        if (!stillLeftEmpty()) {
            if (QFileInfo::exists(path))
                leftAsItIs();
            return;
        }
        // The hook, when set, gets the path just before the write.
        if (const auto hook = locked(m_markerMendHook))
            hook(path);
        // Another machine may write it as this one does: it is looked at again last, once
        // the identity lies whole beside it, and replaced only while still left empty.
        bool namedByNow = false;
        QString problem;
        // The callback checks the marker again just before replacing it, and refuses when it names
        // something by now.
        mended = cd::CloudContainer::writeFile(path, identity.toLatin1(), token, &problem, [&] {
            namedByNow = !stillLeftEmpty();
            return !namedByNow;
        });
        if (namedByNow) {
            leftAsItIs();
            return;
        }
        if (!mended) {
            error(cd::makeError(cd::PersistentStoreOperationError,
                      QStringLiteral("The marker could not be written: %1").arg(problem), path),
                CloudStoreErrorCauseConfirmActiveStore, path);
        }
    });
    if (!mended)
        return;
    log(QStringLiteral("%1 was left empty; wrote %2 into it again.")
            .arg(fileName(marker), identity));
    // What was written is cached and recorded as seen, and the empty-since time ends.
    platform::UserDefaults::standard().setObject(identityCacheKey(marker, token), identity);
    std::lock_guard lock(m_mutex);
    m_seenStoreUUID = identity;
    m_seenToken = token;
    m_markerEmptySince.reset();
}

bool CloudStoreManager::claimCloudDeletion(QString* identity)
{
    std::lock_guard lock(m_mutex);
    // The one loaded, else the one the marker named when this run saw it in the account,
    // else the last one loaded.
    *identity = !m_activeCloudStoreUUID.isEmpty()
        ? m_activeCloudStoreUUID
        : (!m_seenStoreUUID.isEmpty() && m_seenToken == m_cloudStoreToken ? m_seenStoreUUID
                                                                          : m_lastCloudStoreUUID);
    // An identity already deleted is not claimed a second time, so two looks do not both handle
    // one deletion.
    if (!identity->isEmpty() && *identity == m_deletedCloudStoreUUID)
        return false;
    m_deletedCloudStoreUUID = *identity;
    return true;
}

void CloudStoreManager::setStoreUUID(const QString& uuid)
{
    setStoreUUID(uuid, desiredCloudVersion());
}

bool CloudStoreManager::writeMarker(
    const QUrl& marker, const QString& uuid, qint32 cause, bool corrupted)
{
    bool written = false;
    // Only into the account's own folder.
    const QVariant token = loadedAccountToken();
    // Coordinated as the marker's own presenter, marker or corruption marker.
    markerCoordinator(corrupted).coordinateWritingItemAtURL(
        marker, cd::FileCoordinator::WritingForMerging, [&](const QUrl& url) {
            const QString path = url.toLocalFile();
            const QString folder = QFileInfo(path).absolutePath();
            // The folder is made only within this account's folder, so nothing is written
            // elsewhere.
            if (!cd::CloudContainer::makeFolder(folder, token)) {
                error(cd::makeError(cd::PersistentStoreOperationError,
                          QStringLiteral("The marker's folder could not be made: the cloud "
                                         "folder is away or another account's."),
                          folder),
                    cause, folder);
                return;
            }
            // Written aside and renamed over the old one: a reader, here or on another
            // machine, never finds the marker empty or half written.
            QString problem;
            if (!cd::CloudContainer::writeFile(path, uuid.toLatin1(), token, &problem)) {
                error(cd::makeError(cd::PersistentStoreOperationError,
                          QStringLiteral("The marker could not be written: %1").arg(problem), path),
                    cause, path);
                return;
            }
            written = true;
        });
    return written;
}

void CloudStoreManager::setStoreUUID(const QString& uuid, qint32 version)
{
    if (!ensureQueued([this, uuid, version] { setStoreUUID(uuid, version); }))
        return;
    // An empty identity is never written.
    if (uuid.isEmpty())
        return;
    const QUrl marker = URLForCloudStoreUUIDForVersion(version);
    if (marker.isEmpty())
        return;
    log(QStringLiteral("Writing new StoreUUID:%1 to %2 (v%3).")
            .arg(uuid, fileName(marker))
            .arg(version));
    const QVariant token = loadedAccountToken();
    if (!writeMarker(marker, uuid, CloudStoreErrorCauseConfirmActiveStore, false))
        return;
    // Example: the desired version is 2 and version 0 is written; StoreUUID++ and StoreUUID+ are
    // removed, so readers fall back to version 0.
    for (qint32 higher = desiredCloudVersion(); higher > version; --higher) {
        const QUrl other = URLForCloudStoreUUIDForVersion(higher);
        if (other == marker)
            continue;
        log(QStringLiteral("Removing %1 (v%2) to force version down to %3.")
                .arg(fileName(other))
                .arg(higher)
                .arg(version));
        markerCoordinator(false).coordinateWritingItemAtURL(
            other, cd::FileCoordinator::WritingForDeleting, [&token](const QUrl& url) {
                cd::CloudContainer::removeFile(url.toLocalFile(), token);
            });
        platform::UserDefaults::standard().removeObject(identityCacheKey(other, token));
    }
    // What this machine wrote is what it knows the marker holds.
    platform::UserDefaults::standard().setObject(identityCacheKey(marker, token), uuid);
    // Recorded as seen only when the marker written is the one in force.
    if (marker == URLForCloudStoreUUID()) {
        std::lock_guard lock(m_mutex);
        m_seenStoreUUID = uuid;
        m_seenToken = token;
        m_markerEmptySince.reset();
    }
    // Writing an identity clears the corruption marker of its version.
    markerCoordinator(true).coordinateWritingItemAtURL(URLForCloudCorruptedUUIDForVersion(version),
        cd::FileCoordinator::WritingForDeleting,
        [&token](const QUrl& url) { cd::CloudContainer::removeFile(url.toLocalFile(), token); });
}

QString CloudStoreManager::createTentativeStoreUUID()
{
    // Example form: "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", uppercase and without braces.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::lock_guard lock(m_mutex);
    m_tentativeStoreUUID = uuid;
    return uuid;
}

void CloudStoreManager::confirmTentativeStoreUUID()
{
    const QString tentative = tentativeStoreUUID();
    if (tentative.isEmpty())
        return;
    log(QStringLiteral("Confirming tentative StoreUUID: %1").arg(tentative));
    // The marker is written with the desired version before the tentative identity is dropped.
    setStoreUUID(tentative);
    unsetTentativeStoreUUID();
}

void CloudStoreManager::unsetTentativeStoreUUID()
{
    std::lock_guard lock(m_mutex);
    m_tentativeStoreUUID.clear();
}

void CloudStoreManager::markCloudStoreCorrupted()
{
    const QString uuid = storeUUID_ThreadSafe();
    {
        std::lock_guard lock(m_mutex);
        // Recorded even when empty, so this device's mark always follows the current identity.
        m_localCloudStoreCorruptedUUID = uuid;
    }
    if (uuid.isEmpty())
        return;
    const QUrl marker = URLForCloudCorruptedUUID();
    if (!marker.isEmpty())
        writeMarker(marker, uuid, CloudStoreErrorCauseCorruptActiveStore, true);
    // Queued, so the handling runs after the job in progress.
    enqueue([this] { handleCloudContentCorruption(); });
}

bool CloudStoreManager::handleCloudContentCorruption()
{
    assertQueued();
    // With the cloud off, corruption is ignored, and false is returned.
    if (!cloudEnabled())
        return false;
    const QUrl marker = URLForCloudCorruptedUUID();
    QString corruptUUID;
    if (!marker.isEmpty()) {
        Error failure;
        if (!markerCoordinator(true).coordinateReadingItemAtURL(
                marker,
                [&](const QUrl& url) {
                    const QString path = url.toLocalFile();
                    if (!QFileInfo::exists(path))
                        return;
                    QString problem;
                    corruptUUID = readText(path, &problem);
                    if (!problem.isEmpty()) {
                        error(cd::makeError(cd::PersistentStoreOperationError, problem, path),
                            CloudStoreErrorCauseCorruptActiveStore, path);
                    }
                },
                &failure))
            error(failure, CloudStoreErrorCauseCorruptActiveStore, marker.toLocalFile());
    }
    // Compared with the identity there is; looking makes none.
    const QString current = storeUUID_ThreadSafe();
    // Handled only when the corruption marker names the current identity.
    if (corruptUUID.isEmpty() || corruptUUID != current)
        return false;
    const bool deviceCorrupt = localCloudStoreCorruptedUUID() == current;
    // This device's copy is corrupt: the store is closed first.
    if (deviceCorrupt)
        clearStore();
    log(QStringLiteral("Cloud content corruption detected (device store is %1).")
            .arg(deviceCorrupt ? QStringLiteral("corrupt") : QStringLiteral("healthy")));
    const QString waitText = QStringLiteral(
        "Handling cloud corruption with default strategy: Wait for a remote rebuild.");
    auto rebuild = [this] {
        log(QStringLiteral(
            "Handling cloud corruption with default strategy: Rebuilding cloud content."));
        rebuildCloudContentFromCloudStoreOrLocalStore(false);
    };
    CloudStoreManagerDelegate* delegate = m_delegate;
    // The delegate decides first. Otherwise a corrupt device waits for a remote rebuild, and a
    // healthy one rebuilds the cloud content from its store.
    if (delegate
        && delegate->cloudStoreManagerHandleCloudContentCorruptionWithHealthyStore(
            *this, !deviceCorrupt)) {
        log(QStringLiteral("Application handled cloud corruption."));
    } else if (deviceCorrupt) {
        log(waitText);
    } else {
        rebuild();
    }
    return true;
}

void CloudStoreManager::storeUUIDDidChange()
{
    if (!ensureQueued([this] { storeUUIDDidChange(); }))
        return;
    // An unsettled marker ends here; rereadStoreUUID has already acted on it.
    if (!rereadStoreUUID())
        return;
    const QString active = activeCloudStoreUUID();
    if (active.isEmpty() || active != storeUUID_ThreadSafe()) {
        log(QStringLiteral("StoreUUID changed %1 -> %2").arg(orUnset(active), storeUUIDForLog()));
        // The tentative identity goes, so the reload takes the marker's.
        unsetTentativeStoreUUID();
        cloudStoreChanged(Notification());
    }
}

void CloudStoreManager::corruptedUUIDDidChange()
{
    if (!cloudEnabled())
        return;
    if (!ensureQueued([this] { corruptedUUIDDidChange(); }))
        return;
    // A corruption marker that was not handled, with no cloud store loaded, reloads.
    if (!handleCloudContentCorruption() && activeCloudStoreUUID().isEmpty())
        reloadStore();
}

void CloudStoreManager::accommodateLocalDeletionWithCompletionHandler(const Completion& completion)
{
    // The store is closed before the file goes.
    enqueue(
        [this] {
            if (!cloudEnabled())
                clearStore();
        },
        true);
    completion(Error());
    if (!cloudEnabled()) {
        // A new store is made once the deleting party is done with the file, not under it
        // (waiting without the coordinator's lock, which that party may need).
        enqueue(
            [this] {
                const auto presenter = storeFilePresenter();
                cd::FileCoordinator(presenter.get())
                    .coordinateReadingItemAtURL(URLForLocalStore(), [](const QUrl&) {});
                enqueue([this] { reloadStore(); });
            },
            false, false);
    }
}

void CloudStoreManager::accommodateCloudDeletionWithCompletionHandler(const Completion& completion)
{
    // The deleting party goes on; what went is looked into before anything is thrown away
    // (a marker being rewritten, or a cloud folder away, deletes nothing).
    completion(Error());
    checkCloudDeletion();
}

void CloudStoreManager::handleConfirmedCloudDeletion()
{
    assertQueued();
    // The marker's absence may have been handled already, seen by another look.
    QString identity;
    // Stops when no identity can be claimed.
    if (!claimCloudDeletion(&identity))
        return;
    log(QStringLiteral("Handling cloud deletion."));
    if (cloudEnabled())
        clearStore();
    // The store of the identity deleted: a read that found the marker gone has forgotten
    // that identity already.
    const QUrl store = identity.isEmpty() ? URLForCloudStore() : URLForCloudStoreWithUUID(identity);
    const QString path = store.toLocalFile();
    if (QFileInfo::exists(path) && !removeItem(path)) {
        error(cd::makeError(cd::PersistentStoreOperationError,
                  QStringLiteral("The cloud store could not be removed."), path),
            CloudStoreErrorCauseDeleteStore, path);
    }
    // Also removes the item through the account's cloud removal.
    removeItemAtURL(store, false);
    deleteMarkerOfIdentity(URLForCloudStoreUUID(), identity, false);
    deleteMarkerOfIdentity(URLForCloudCorruptedUUID(), identity, true);
    CloudStoreManagerDelegate* delegate = m_delegate;
    // A delegate that handles deletion takes over; otherwise the cloud is turned off, which
    // reloads the local store.
    if (delegate && delegate->respondsToHandleCloudContentDeletion()) {
        delegate->cloudStoreManagerHandleCloudContentDeletion(*this);
        return;
    }
    if (cloudEnabled()) {
        log(QStringLiteral("Recovering from cloud deletion.  Falling back to local store."));
        setCloudEnabled(false);
    }
}

void CloudStoreManager::deleteMarkerOfIdentity(
    const QUrl& marker, const QString& identity, bool corrupted)
{
    const QVariant token = locked(m_cloudStoreToken);
    markerCoordinator(corrupted).coordinateWritingItemAtURL(
        marker, cd::FileCoordinator::WritingForDeleting, [&](const QUrl& url) {
            const QString path = url.toLocalFile();
            // Another account's marker in the place is not the deleted one.
            if (!QFileInfo::exists(path) || !cd::CloudContainer::holdsToken(token))
                return;
            QString problem;
            const QString named = readText(path, &problem);
            // A marker that names another identity by now, or that cannot be read, stays.
            if (!problem.isEmpty() || named != identity) {
                log(QStringLiteral("Keeping %1: it names %2 now.")
                        .arg(fileName(url), orUnset(named)));
                return;
            }
            if (!cd::CloudContainer::removeFile(path, token)) {
                error(cd::makeError(cd::PersistentStoreOperationError,
                          QStringLiteral("The marker could not be removed."), path),
                    CloudStoreErrorCauseDeleteStore, path);
            }
        });
}

QVariant CloudStoreManager::accountToken()
{
    // A machine that has had an account takes a folder without a token for what it is most
    // likely to be, its account's folder not in the place (a share not mounted yet), and
    // never signs in to it: that would make a new account there.
    const QVariant token = locked(m_accountSeen) || hasHadAnAccount()
        ? cd::CloudContainer::ubiquityIdentityToken()
        : cd::CloudContainer::signIn();
    if (!token.isValid())
        return token;
    auto& defaults = platform::UserDefaults::standard();
    // Written only when the token differs, which avoids a defaults change notice on every call.
    if (defaults.objectForKey(IdentityTokenKey) != token)
        defaults.setObject(IdentityTokenKey, token);
    std::lock_guard lock(m_mutex);
    m_accountSeen = true;
    return token;
}

bool CloudStoreManager::hasHadAnAccount() const
{
    if (cd::CloudContainer::hasAccountRecord()
        || platform::UserDefaults::standard().objectForKey(IdentityTokenKey).isValid())
        return true;
    // One from before the account was recorded: a replica of an account's store is here.
    const QDir stores(
        URLForCloudStoreDirectoryForCloudVersion(desiredCloudVersion()).toLocalFile());
    // Example: any *.sqlite file in the store folder of the desired version counts as an account's
    // replica.
    return !stores.entryList({ QStringLiteral("*.") + StoreExtension }, QDir::Files).isEmpty();
}

void CloudStoreManager::cloudStoreChanged(const Notification& notification)
{
    Q_UNUSED(notification);
    const QVariant token = accountToken();
    QVariant previous;
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        previous = m_currentIdentityToken;
        // An invalid previous token always counts as a change.
        if (!previous.isValid() || previous != token) {
            m_currentIdentityToken = token;
            changed = true;
        }
    }
    if (changed) {
        log(QStringLiteral("Identity token changed: %1 -> %2")
                .arg(orUnset(previous.toString()), orUnset(token.toString())));
    }
    // Reloads whenever the cloud is on, changed or not, so a reload follows every identity notice.
    if (cloudEnabled())
        reloadStore();
}

void CloudStoreManager::userDefaultsDidChange(const Notification& notification)
{
    Q_UNUSED(notification);
    // Queued, so m_enabledStore is read on the queue that writes it.
    enqueue([this] {
        const quint64 store = m_enabledStore;
        // Reloads on a mismatch, or when no store kind is enabled.
        if (store == EnabledStoreNone || (store == EnabledStoreCloud && !cloudEnabled())
            || (store == EnabledStoreLocal && cloudEnabled()))
            reloadStore();
    });
}

void CloudStoreManager::applicationDidBecomeActive(const Notification& notification)
{
    Q_UNUSED(notification);
    const QVariant token = accountToken();
    const QVariant current = currentIdentityToken();
    // Only a new or first token reaches cloudStoreChanged.
    if (!current.isValid() || current != token)
        cloudStoreChanged(Notification());
}

void CloudStoreManager::cloudFolderAvailabilityDidChange(const Notification& notification)
{
    Q_UNUSED(notification);
    // Never on the poster's thread: the poster may be a job of the queue in the middle of a
    // load.
    enqueue([this] {
        if (!currentIdentityToken().isValid()) {
            // A folder that appears may be signed in to, on a machine that never had an
            // account.
            if (accountToken().isValid())
                cloudStoreChanged(Notification());
            return;
        }
        // While the folder is away, nothing reloads.
        if (cd::CloudContainer::isFolderAway()) {
            log(m_enabledStore == EnabledStoreCloud
                    ? QStringLiteral("The cloud folder is away: the cloud store stays in use, and "
                                     "its saves wait on this machine.")
                    : QStringLiteral("The cloud folder is away."));
            return;
        }
        if (!cloudIsTheLoadedAccount() && m_enabledStore == EnabledStoreCloud) {
            // Another account's folder: its change is told as one.
            accommodateSignOut();
            return;
        }
        log(QStringLiteral("The cloud folder is back."));
        if (!cloudEnabled())
            return;
        // A load that waited for the folder goes on now.
        if (m_enabledStore != EnabledStoreCloud || activeCloudStoreUUID().isEmpty()) {
            reloadStore();
            return;
        }
        // Another identity named meanwhile is loaded; the replica sends what waits and
        // takes in what the others saved at once.
        if (!rereadStoreUUID())
            return;
        for (const auto& store : persistentStoreCoordinator()->persistentStores()) {
            // Each store with cloud content imports soon.
            if (const auto content = cd::UbiquitousContent::contentOf(*store))
                content->importSoon();
        }
    });
}

void CloudStoreManager::cloudStoreManagerDidDetectCorruption(const Notification& notification)
{
    const QVariant urls = notification.userInfo.value(StoreURLsErrorKey);
    // A notice without URLs marks the current store.
    bool mark = !urls.isValid() || urls.isNull();
    if (!mark) {
        const QString uuid = storeUUID_ThreadSafe();
        if (uuid.isEmpty())
            return;
        for (const QVariant& url : urls.toList()) {
            // Otherwise marked only when a URL contains the current identity; without an identity,
            // nothing is marked.
            if (url.toUrl().toString().contains(uuid)) {
                mark = true;
                break;
            }
        }
    }
    if (!mark)
        return;
    logError(QStringLiteral("Detected iCloud transaction log import failure."),
        CloudStoreErrorCauseCorruptActiveStore, notification.userInfo);
    markCloudStoreCorrupted();
}

void CloudStoreManager::didImportChanges(const Notification& notification)
{
    // The context is asked for and merged into in one turn of the main queue: a store
    // change (which drops the application's context there) cannot come between the two,
    // and this thread never waits for the main one, which may be waiting for this manager
    // to go. The screens hear of the import once it is merged.
    platform::dispatch::asyncMain([lifetime = m_lifetime, notification] {
        lifetime->call([&](CloudStoreManager& self) { self.mergeImport(notification); });
    });
}

void CloudStoreManager::didFindMissingChanges(const Notification& notification)
{
    const QVariantMap& info = notification.userInfo;
    // Example: first set 5 and present 9 log "5 to 8".
    log(QStringLiteral("Changes of machine \"%1\" (cloud peer %2) wait for its change sets "
                       "%3 to %4, which are missing.")
            .arg(info.value(cd::UbiquitousContent::MissingMachineKey).toString(),
                info.value(cd::UbiquitousContent::MissingPeerKey).toString())
            .arg(info.value(cd::UbiquitousContent::MissingFirstKey).toLongLong())
            .arg(info.value(cd::UbiquitousContent::MissingPresentKey).toLongLong() - 1));
    // Posted on the main queue, through the lifetime.
    platform::dispatch::asyncMain([lifetime = m_lifetime, info] {
        lifetime->call([&](CloudStoreManager& self) {
            NotificationCenter::defaultCenter().post(StoreMissesChangesNotification, &self, info);
        });
    });
}

void CloudStoreManager::mergeImport(const Notification& notification)
{
    CloudStoreManagerDelegate* delegate = m_delegate;
    // Without a delegate context the import is logged but not merged; the notice is still posted.
    cd::ManagedObjectContext* context = delegate
        ? delegate->cloudStoreManagerManagedObjectContextForUbiquityChanges(*this, notification)
        : nullptr;
    if (context) {
        log(QStringLiteral("Importing ubiquity changes into application's MOC.  Changes:\n%1")
                .arg(describe(notification.userInfo)));
        bool failed = false;
        // Merge and save run inside the context's own block.
        context->performBlockAndWait([&] {
            context->mergeChangesFromUbiquitousImport(notification.userInfo);
            Error failure;
            if (context->hasChanges() && !context->save(&failure)) {
                error(
                    failure, CloudStoreErrorCauseImportChanges, QVariant::fromValue(notification));
                failed = true;
            }
        });
        // A failed save reloads the store.
        if (failed)
            reloadStore();
    } else {
        log(QStringLiteral(
            "Application did not specify an import MOC, not importing ubiquity changes:\n%1")
                .arg(describe(notification.userInfo)));
    }
    NotificationCenter::defaultCenter().post(
        StoreDidImportChangesNotification, this, notification.userInfo);
}

void CloudStoreManager::storesWillChange(const Notification& notification)
{
    Q_UNUSED(notification);
    // The coordinator's will-change notice clears through the same path as a load.
    fireBeginLoadingLogReason(QStringLiteral("Stores will change"));
}

void CloudStoreManager::storesDidChange(const Notification& notification)
{
    std::shared_ptr<Coordinator> coordinator;
    {
        std::lock_guard lock(m_mutex);
        coordinator = m_coordinator;
    }
    // Only the current coordinator with a store loaded; notices from replaced coordinators are
    // ignored.
    if (!coordinator || notification.object != coordinator.get()
        || coordinator->persistentStores().isEmpty())
        return;
    // The notice goes along as context, so notifyFinishedLoading can see an initial import in it.
    fireFinishedLoadingLogReason(QStringLiteral("Stores changed"), CloudStoreErrorCauseNoError,
        QVariant::fromValue(notification));
}
