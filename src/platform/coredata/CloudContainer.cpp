/*
 * Locates the cloud folder, keeps this machine's record of its account token in preferences, and
 * sends every write, removal or folder made inside the cloud folder through an AccountFolder
 * opened for the caller's token. ubiquityIdentityToken reconciles the record with the folder's
 * token file, and signIn gives a folder without one a fresh token. A FolderWatch polling the root
 * calls lookAtIdentity, which compares the account, the folder's presence and its in-place state
 * with what it saw last, then posts one notification per kind of change. Module state lives in
 * globals under g_mutex; the record has its own g_recordMutex.
 */
#include "platform/coredata/CloudContainer.h"

#include "platform/coredata/AccountFolder.h"

#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/Product.h"
#include "platform/UserDefaults.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/FolderWatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>
#include <QtDebug>

#include <memory>
#include <mutex>

#include <unistd.h>

namespace platform::coredata::CloudContainer {

const QString FolderEnvironmentVariable = QStringLiteral("KIVOTAB_CLOUD");
const QString FolderDefaultsKey = QStringLiteral("CloudFolder");
const QString IdentityTokenFileName = QStringLiteral("IdentityToken");
const QString AccountRecordName = QStringLiteral("CloudAccount");
const QString UbiquityIdentityDidChangeNotification
    = QStringLiteral("NSUbiquityIdentityDidChangeNotification");
const QString FolderAvailabilityDidChangeNotification
    = QStringLiteral("KivotabCloudFolderAvailabilityDidChangeNotification");

namespace {

constexpr int DefaultPollIntervalMs = 2000;

// Guards the poll interval, the watch, the last-seen state, the write hook and the evictions file,
// but not the account record.
std::mutex g_mutex;
int g_pollInterval = DefaultPollIntervalMs;
std::unique_ptr<FolderWatch> g_identityWatch;
// What the monitor saw last: the account, whether the folder was there, and whether it
// held the account's token.
QVariant g_lastToken;
bool g_lastFolder = false;
bool g_lastInPlace = false;
WriteHook g_writeHook;
// Held while the record is read and written.
std::mutex g_recordMutex;

// This machine's record of its account: none, signed out (an empty record), or a token.
struct AccountRecord {
    bool exists = false;
    QVariant token;
};

// A file that cannot be opened reads as no record; an empty file is the record of a signed-out
// machine, with an invalid token.
AccountRecord readRecord()
{
    AccountRecord record;
    QFile file(accountRecordPath());
    if (!file.open(QIODevice::ReadOnly))
        return record;
    record.exists = true;
    const QString token = QString::fromLatin1(file.readAll()).trimmed();
    if (!token.isEmpty())
        record.token = token;
    return record;
}

bool writeRecord(const QVariant& token)
{
    // QSaveFile writes to a temporary file and renames it on commit, so the record is replaced
    // whole or not at all.
    QSaveFile file(accountRecordPath());
    const QByteArray bytes = token.toString().toLatin1();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    qWarning().noquote() << "The cloud account could not be recorded:" << file.fileName()
                         << file.errorString();
    return false;
}

// This machine's record of evicted cloud items: path -> Unix time.
QString evictionsFile()
{
    return QDir(Folders::library()).filePath(QStringLiteral("Caches/UbiquityEvictions.json"));
}

QVariantMap readEvictions()
{
    QFile file(evictionsFile());
    // A missing file gives an empty map, and so does unparsable text, since the object of a failed
    // document is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
}

bool isInside(const QString& path, const QString& folder)
{
    const QString item = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    // The added slash keeps '/c/cloudy' from counting as inside '/c/cloud'.
    return item == base || item.startsWith(base + '/');
}

} // namespace

QString rootPath()
{
    // The environment variable comes before the defaults key, and both before the folder named
    // cloud in the home. The result is made absolute and cleaned so isInside compares like with
    // like.
    QString path = qEnvironmentVariable(FolderEnvironmentVariable.toLatin1().constData());
    if (path.isEmpty())
        path = UserDefaults::standard().stringForKey(FolderDefaultsKey);
    if (path.isEmpty())
        path = QDir(Folders::home()).filePath(QStringLiteral("cloud"));
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString accountRecordPath()
{
    return QDir(Folders::preferences()).filePath(AccountRecordName);
}

bool hasAccountRecord()
{
    std::lock_guard lock(g_recordMutex);
    return readRecord().exists;
}

bool recordAccount(const QVariant& token)
{
    if (!token.isValid() || token.toString().isEmpty())
        return false;
    std::lock_guard lock(g_recordMutex);
    return writeRecord(token);
}

QVariant ubiquityIdentityToken()
{
    std::lock_guard lock(g_recordMutex);
    const AccountRecord record = readRecord();
    // Signed out by the user: no folder signs this machine in again.
    if (record.exists && !record.token.isValid())
        return {};
    // The folder's token is read with the record lock still held, so writing it into the record
    // below cannot interleave with another reconcile.
    const QVariant inFolder = AccountFolder::tokenAt(rootPath());
    // The folder away, or there without a token: still the account recorded.
    if (!inFolder.isValid())
        return record.token;
    // The first account met, or another one: this machine's account from now on.
    if (inFolder != record.token)
        writeRecord(inFolder);
    // Whatever token the folder holds is returned, whether or not it was already recorded.
    return inFolder;
}

QVariant signIn()
{
    const QString root = rootPath();
    // With no folder at the root path there is nothing to sign in to.
    if (!QFileInfo(root).isDir())
        return {};
    {
        // Only a machine that never had an account gives a folder a token: one signed in
        // takes a folder without its token for its own folder away (an empty mount point),
        // and one signed out by its user stays so.
        std::lock_guard lock(g_recordMutex);
        const AccountRecord record = readRecord();
        if (record.exists && !record.token.isValid())
            return {};
        if (record.exists) {
            const QVariant inFolder = AccountFolder::tokenAt(root);
            if (!inFolder.isValid())
                return record.token;
        }
    }
    // The token's final name is IdentityToken at the root of the cloud folder.
    const QString path = QDir(root).filePath(IdentityTokenFileName);
    // Written aside and linked into place, which never replaces whatever has the name (a
    // token, a link to one, another machine's token just written): a reader never sees
    // half a token, and a second machine keeps the first one's.
    const QString aside = QDir(root).filePath(QStringLiteral(".%1.%2").arg(
        IdentityTokenFileName, QUuid::createUuid().toString(QUuid::WithoutBraces)));
    QFile file(aside);
    // The new token is an upper-case UUID without braces.
    const QByteArray token
        = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    // NewOnly refuses an aside file already there, and flush writes the bytes to the file before
    // it is linked.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        && file.write(token) == token.size() && file.flush();
    file.close();
    // link fails when a token already has the name. Its result is not checked, because the aside
    // name is removed next and the token is read back.
    if (written)
        ::link(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData());
    QFile::remove(aside);
    // Reading back returns whichever token won, this machine's or one another machine linked
    // first, and records it.
    return ubiquityIdentityToken();
}

QString defaultContainerIdentifier()
{
    return QString::fromLatin1(Product::identifier);
}

QUrl URLForUbiquityContainerIdentifier(const QString& identifier)
{
    // No account means no container URL; a recorded token is enough, even when the folder is away.
    if (!ubiquityIdentityToken().isValid())
        return {};
    const QString name = identifier.isEmpty() ? defaultContainerIdentifier() : identifier;
    return QUrl::fromLocalFile(QDir(rootPath()).filePath(name));
}

bool holdsToken(const QVariant& token)
{
    // The token file is read afresh on each call, and an invalid token never matches.
    return token.isValid() && AccountFolder::tokenAt(rootPath()) == token;
}

bool isFolderInPlace()
{
    return holdsToken(ubiquityIdentityToken());
}

bool isFolderAway()
{
    const QVariant token = ubiquityIdentityToken();
    // Away means an account exists but the folder at the path does not hold its token: it is
    // missing, has no token, or holds another account's.
    return token.isValid() && !holdsToken(token);
}

bool makeFolder(const QString& path, const QVariant& token)
{
    const QString root = rootPath();
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Outside the cloud folder, folders are made by path without any account check.
    if (!isInside(target, root))
        return QDir().mkpath(target);
    // Made inside the account's folder held open, so a cloud folder that went away stays
    // away and one that took its place gets nothing.
    const auto folder = AccountFolder::open(token);
    return folder && folder->makeFolder(target);
}

bool makeFolder(const QString& path)
{
    return makeFolder(path, ubiquityIdentityToken());
}

bool writeFile(const QString& path, const QByteArray& bytes, const QVariant& token,
    QString* problem, const std::function<bool()>& stillWanted)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Only paths inside the cloud folder need the account's folder open; others are written as
    // plain files.
    const bool guarded = isInside(target, rootPath());
    std::unique_ptr<AccountFolder> folder;
    if (guarded) {
        folder = AccountFolder::open(token);
        if (!folder) {
            if (problem)
                *problem = QStringLiteral("The cloud folder is away or another account's.");
            return false;
        }
    }
    // The hook is copied under the lock and called outside it, so g_mutex is not held while it
    // runs.
    WriteHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_writeHook;
    }
    // The hook runs after the account check and before any bytes are written, for paths inside and
    // outside alike.
    if (hook)
        hook(path);
    if (folder)
        return folder->writeFile(target, bytes, problem, stillWanted);
    // Outside the cloud folder, stillWanted is asked before an ordinary QSaveFile write.
    if (stillWanted && !stillWanted())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    return true;
}

AccountFolder::NewFile writeNewFile(
    const QString& path, const QByteArray& bytes, const QVariant& token, QString* problem)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool inside = isInside(target, rootPath());
    // New files are made only inside the cloud folder; a path outside fails instead of being
    // written plainly.
    const auto folder = inside ? AccountFolder::open(token) : nullptr;
    if (!folder) {
        if (problem)
            *problem = inside ? QStringLiteral("The cloud folder is away or another account's.")
                              : QStringLiteral("The file is not inside the cloud folder.");
        return AccountFolder::NewFile::Failed;
    }
    WriteHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_writeHook;
    }
    if (hook)
        hook(path);
    return folder->writeNewFile(target, bytes, problem);
}

bool removeFile(const QString& path, const QVariant& token)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Outside the cloud folder the file is removed by path.
    if (!isInside(target, rootPath()))
        return QFile::remove(target);
    const auto folder = AccountFolder::open(token);
    return folder && folder->removeFile(target);
}

bool removeItem(const QString& path, const QVariant& token, QString* problem)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!isInside(target, rootPath())) {
        if (problem)
            *problem = QStringLiteral("The item is not inside the cloud folder.");
        return false;
    }
    const auto folder = AccountFolder::open(token);
    if (!folder) {
        if (problem)
            *problem = QStringLiteral("The cloud folder is away or another account's.");
        return false;
    }
    return folder->removeItem(target, problem);
}

bool isUbiquitousItemAtURL(const QUrl& url)
{
    return url.isLocalFile() && isInside(url.toLocalFile(), rootPath());
}

bool evictUbiquitousItemAtURL(const QUrl& url, Error* error)
{
    if (!isUbiquitousItemAtURL(url) || !QFileInfo::exists(url.toLocalFile())) {
        report(error,
            makeError(PersistentStoreOperationError,
                QStringLiteral("The item is not in the cloud."), url.toLocalFile()));
        return false;
    }
    // The evictions file is read, updated and written under g_mutex, so two evictions cannot drop
    // each other's entry.
    std::lock_guard lock(g_mutex);
    QVariantMap evictions = readEvictions();
    // Keyed by cleaned path, with the time in seconds: 1700000000250 ms is stored as
    // 1700000000.25.
    evictions.insert(
        QDir::cleanPath(url.toLocalFile()), double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    QDir().mkpath(QFileInfo(evictionsFile()).absolutePath());
    QSaveFile file(evictionsFile());
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject::fromVariantMap(evictions)).toJson()) < 0
        || !file.commit()) {
        report(error,
            makeError(PersistentStoreOperationError,
                QStringLiteral("The eviction could not be recorded: %1").arg(file.errorString()),
                evictionsFile()));
        return false;
    }
    return true;
}

double lastEvictionOfPath(const QString& path)
{
    std::lock_guard lock(g_mutex);
    const QVariantMap evictions = readEvictions();
    double latest = 0;
    // An eviction of a folder counts for everything inside it. With '/c/a' evicted at 10 and
    // '/c/a/b' at 20, '/c/a/b/f' gives 20 and '/c/a/g' gives 10.
    for (auto it = evictions.cbegin(); it != evictions.cend(); ++it) {
        if (isInside(path, it.key()))
            latest = std::max(latest, it.value().toDouble());
    }
    return latest;
}

int pollInterval()
{
    std::lock_guard lock(g_mutex);
    return g_pollInterval;
}

// A watch is given the interval only when it starts, so a change here does not reach a running
// one.
void setPollInterval(int milliseconds)
{
    std::lock_guard lock(g_mutex);
    g_pollInterval = milliseconds;
}

void startMonitoringIdentity()
{
    std::lock_guard lock(g_mutex);
    // A second start does nothing while a watch exists.
    if (g_identityWatch)
        return;
    // The baseline is taken before the watch starts, so the first poll announces only changes made
    // since now.
    g_lastToken = ubiquityIdentityToken();
    g_lastFolder = QFileInfo(rootPath()).isDir();
    g_lastInPlace = holdsToken(g_lastToken);
    // The folder appearing or going is seen at the next poll. A folder that appears
    // without a token is announced too: it may be signed in to.
    g_identityWatch = std::make_unique<FolderWatch>(
        QStringList { rootPath() }, g_pollInterval, [] { lookAtIdentity(); });
}

void lookAtIdentity()
{
    // These are read outside g_mutex, since they read files and take the record lock.
    const QVariant token = ubiquityIdentityToken();
    const bool folder = QFileInfo(rootPath()).isDir();
    const bool inPlace = holdsToken(token);
    bool accountChanged = false;
    bool availabilityChanged = false;
    {
        std::lock_guard lock(g_mutex);
        // A reset between the reads and this lock leaves nothing to compare with, so nothing is
        // posted.
        if (!g_identityWatch)
            return;
        accountChanged = token != g_lastToken;
        availabilityChanged = folder != g_lastFolder || inPlace != g_lastInPlace;
        g_lastToken = token;
        g_lastFolder = folder;
        g_lastInPlace = inPlace;
    }
    // Notifications are posted after g_mutex is released.
    if (accountChanged)
        NotificationCenter::defaultCenter().post(UbiquityIdentityDidChangeNotification);
    if (availabilityChanged)
        NotificationCenter::defaultCenter().post(FolderAvailabilityDidChangeNotification);
}

void setWriteHook(WriteHook hook)
{
    std::lock_guard lock(g_mutex);
    g_writeHook = std::move(hook);
}

void reset()
{
    // The watch is moved out under the lock and destroyed as this function returns, after the lock
    // is released.
    std::unique_ptr<FolderWatch> watch;
    {
        std::lock_guard lock(g_mutex);
        watch = std::move(g_identityWatch);
        g_lastToken = QVariant();
        g_lastFolder = false;
        g_lastInPlace = false;
        g_pollInterval = DefaultPollIntervalMs;
        g_writeHook = nullptr;
    }
}

} // namespace platform::coredata::CloudContainer
