#include "platform/coredata/UbiquitousKeyValueStore.h"

#include "platform/Dispatch.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/coredata/AccountFolder.h"
#include "platform/coredata/CloudContainer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryFile>
#include <QtDebug>

#include <mutex>
#include <optional>

#include <cstdio>

namespace platform::coredata {

const QString UbiquitousKeyValueStore::WaitingFileName
    = QStringLiteral("CloudKeyValueChanges.json");
const QString UbiquitousKeyValueStore::FileUnreadableNotification
    = QStringLiteral("KivoUbiquitousKeyValueStoreFileUnreadableNotification");
const QString UbiquitousKeyValueStore::FilePathKey = QStringLiteral("path");

namespace {

// The keys of the file that keeps what waits: per account token, the values set and the
// keys removed.
const QString SetKey = QStringLiteral("set");
const QString RemovedKey = QStringLiteral("removed");

enum class KeyValueFile { Read, Missing, Unreadable };

// The values of the file, read through the account's folder held open.
KeyValueFile readValues(const AccountFolder& account, const QString& path, QVariantMap* values)
{
    bool missing = false;
    const std::optional<QByteArray> bytes = account.readFile(path, &missing);
    if (missing) {
        values->clear();
        return KeyValueFile::Missing;
    }
    if (!bytes)
        return KeyValueFile::Unreadable;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    // Half a file (or none of it yet, or something else than values) is no set of values.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return KeyValueFile::Unreadable;
    *values = document.object().toVariantMap();
    return KeyValueFile::Read;
}

// The file of the account; empty when signed out.
QString filePathFor(const QVariant& token)
{
    if (!token.isValid())
        return {};
    return QDir(CloudContainer::rootPath())
        .filePath(QStringLiteral("KeyValueStore/%1.json")
                      .arg(CloudContainer::defaultContainerIdentifier()));
}

} // namespace

struct UbiquitousKeyValueStore::State : std::enable_shared_from_this<State> {
    // The latest change of each key: its value, or none for a removal.
    using Changes = QMap<QString, std::optional<QVariant>>;
    enum class Attempt { Written, Away, Unreadable, Failed };

    mutable std::mutex mutex;
    QVariantMap values;
    QMap<QString, Changes> waiting; // by the token of the account they were made to
    bool loaded = false;
    QString waitingPath; // in the home of the moment what waits was taken up
    bool keptInHome = false; // the waiting file holds something
    bool retryScheduled = false;
    bool toldWaiting = false; // the wait was logged
    bool toldNotKept = false; // a failure to keep what waits was logged
    int unreadableRetries = 0;
    bool toldUnreadable = false;
    int retryIntervalMs = RetryIntervalMs;
    unsigned generation = 0; // counts resets, so that a retry from before one does nothing

    void load();
    void keep();
    void change(const QString& key, const std::optional<QVariant>& value);
    Attempt writeWaiting(const QVariant& token);
    void fileWasRead();
    void retryLater();
    // Tries what waits again; the path of the file to tell of when it is time to.
    QString retry();
};

// What waited when the application last ended, taken up at the first use (mutex held).
void UbiquitousKeyValueStore::State::load()
{
    if (loaded)
        return;
    loaded = true;
    waitingPath = QDir(Folders::library()).filePath(WaitingFileName);
    QFile file(waitingPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    for (auto account = all.constBegin(); account != all.constEnd(); ++account) {
        const QJsonObject kept = account.value().toObject();
        Changes& changes = waiting[account.key()];
        const QJsonObject set = kept.value(SetKey).toObject();
        for (auto it = set.constBegin(); it != set.constEnd(); ++it)
            changes.insert(it.key(), it.value().toVariant());
        for (const QJsonValue& key : kept.value(RemovedKey).toArray())
            changes.insert(key.toString(), std::nullopt);
        if (changes.isEmpty())
            waiting.remove(account.key());
    }
    keptInHome = !waiting.isEmpty();
    // What was changed for the account signed in shows at once.
    const auto mine = waiting.constFind(CloudContainer::ubiquityIdentityToken().toString());
    if (mine != waiting.cend()) {
        for (auto it = mine->cbegin(); it != mine->cend(); ++it) {
            if (it.value())
                values.insert(it.key(), *it.value());
            else
                values.remove(it.key());
        }
    }
    if (!waiting.isEmpty())
        retryLater();
}

// Keeps what waits in the home (mutex held): aside, then renamed over the last, so a quit or
// a crash at any moment leaves one whole set.
void UbiquitousKeyValueStore::State::keep()
{
    if (waitingPath.isEmpty() || (waiting.isEmpty() && !keptInHome))
        return;
    QString problem;
    if (waiting.isEmpty()) {
        if (QFile::remove(waitingPath) || !QFileInfo::exists(waitingPath))
            keptInHome = false;
        else
            problem = QStringLiteral("it could not be removed");
    } else {
        QJsonObject all;
        for (auto account = waiting.cbegin(); account != waiting.cend(); ++account) {
            QJsonObject set;
            QJsonArray removed;
            for (auto it = account->cbegin(); it != account->cend(); ++it) {
                if (it.value())
                    set.insert(it.key(), QJsonValue::fromVariant(*it.value()));
                else
                    removed.append(it.key());
            }
            all.insert(account.key(), QJsonObject { { SetKey, set }, { RemovedKey, removed } });
        }
        const QByteArray json = QJsonDocument(all).toJson(QJsonDocument::Compact);
        QTemporaryFile aside(waitingPath + QStringLiteral(".XXXXXX"));
        if (aside.open() && aside.write(json) == json.size() && aside.flush()
            && std::rename(QFile::encodeName(aside.fileName()).constData(),
                   QFile::encodeName(waitingPath).constData())
                == 0) {
            aside.setAutoRemove(false);
            keptInHome = true;
        } else {
            problem = aside.errorString();
        }
    }
    if (problem.isEmpty()) {
        toldNotKept = false;
    } else if (!toldNotKept) {
        toldNotKept = true;
        qWarning().noquote() << "The cloud key-value changes that wait could not be kept in"
                             << waitingPath << problem;
    }
}

void UbiquitousKeyValueStore::State::change(
    const QString& key, const std::optional<QVariant>& value)
{
    load();
    const QVariant token = CloudContainer::ubiquityIdentityToken();
    if (value)
        values.insert(key, *value);
    else
        values.remove(key);
    if (filePathFor(token).isEmpty())
        return;
    // Only the latest change of a key needs to wait: it is what the file would end with.
    waiting[token.toString()].insert(key, value);
    if (writeWaiting(token) != Attempt::Written)
        keep();
}

// Writes what waits for the account once its file can be read (mutex held): the values the
// file holds then, with the waiting changes over them.
UbiquitousKeyValueStore::State::Attempt UbiquitousKeyValueStore::State::writeWaiting(
    const QVariant& token)
{
    const auto mine = waiting.constFind(token.toString());
    if (mine == waiting.cend())
        return Attempt::Written;
    const QString path = filePathFor(token);
    const auto account = AccountFolder::open(token);
    QVariantMap read;
    const KeyValueFile state
        = account ? readValues(*account, path, &read) : KeyValueFile::Unreadable;
    QString problem;
    Attempt attempt = Attempt::Failed;
    if (!account) {
        problem = QStringLiteral("the account's folder is away; the change waits");
        attempt = Attempt::Away;
    } else if (state == KeyValueFile::Unreadable) {
        problem = QStringLiteral("the file cannot be read now; the change waits");
        attempt = Attempt::Unreadable;
    } else {
        fileWasRead();
        // Another machine's changes since the last look are kept, and these go over them.
        for (auto it = mine->cbegin(); it != mine->cend(); ++it) {
            if (it.value())
                read.insert(it.key(), *it.value());
            else
                read.remove(it.key());
        }
        const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(read)).toJson();
        if (account->makeFolder(QFileInfo(path).absolutePath(), &problem)
            && account->writeFile(path, json, &problem)) {
            waiting.remove(token.toString());
            keep();
            values = read;
            toldWaiting = false;
            return Attempt::Written;
        }
    }
    if (!toldWaiting)
        qWarning().noquote() << "The cloud key-value store could not be written:" << path
                             << problem;
    toldWaiting = true;
    retryLater();
    return attempt;
}

void UbiquitousKeyValueStore::State::fileWasRead()
{
    unreadableRetries = 0;
    toldUnreadable = false;
}

void UbiquitousKeyValueStore::State::retryLater()
{
    if (retryScheduled)
        return;
    retryScheduled = true;
    const std::weak_ptr<State> weak = shared_from_this();
    // Off the main thread, the state's lock too: a change may hold it while it waits for the
    // file on a slow share.
    dispatch::afterMain(retryIntervalMs, [weak, generation = generation] {
        dispatch::asyncGlobal([weak, generation] {
            const auto state = weak.lock();
            if (!state)
                return;
            QString tell;
            {
                std::lock_guard lock(state->mutex);
                if (state->generation != generation)
                    return;
                state->retryScheduled = false;
                tell = state->retry();
            }
            // Told outside the lock: an observer may read the values.
            if (!tell.isEmpty())
                NotificationCenter::defaultCenter().post(
                    FileUnreadableNotification, nullptr, { { FilePathKey, tell } });
        });
    });
}

QString UbiquitousKeyValueStore::State::retry()
{
    const QVariant token = CloudContainer::ubiquityIdentityToken();
    const QString path = filePathFor(token);
    QString tell;
    if (!path.isEmpty() && writeWaiting(token) == Attempt::Unreadable
        && ++unreadableRetries >= UnreadableRetriesBeforeTelling && !toldUnreadable) {
        toldUnreadable = true;
        tell = path;
    }
    // What waits for an account that is away is tried again when it may be back.
    if (!waiting.isEmpty())
        retryLater();
    return tell;
}

UbiquitousKeyValueStore& UbiquitousKeyValueStore::defaultStore()
{
    static UbiquitousKeyValueStore store;
    return store;
}

UbiquitousKeyValueStore::UbiquitousKeyValueStore()
    : d(std::make_shared<State>())
{
}

UbiquitousKeyValueStore::~UbiquitousKeyValueStore() = default;

QString UbiquitousKeyValueStore::filePath() const
{
    return filePathFor(CloudContainer::ubiquityIdentityToken());
}

bool UbiquitousKeyValueStore::synchronize()
{
    std::lock_guard lock(d->mutex);
    d->load();
    const QVariant token = CloudContainer::ubiquityIdentityToken();
    const QString path = filePathFor(token);
    if (path.isEmpty())
        return false;
    if (d->writeWaiting(token) != State::Attempt::Written)
        return false;
    const auto account = AccountFolder::open(token);
    QVariantMap values;
    if (!account || readValues(*account, path, &values) == KeyValueFile::Unreadable)
        return false;
    d->fileWasRead();
    d->values = values;
    return true;
}

void UbiquitousKeyValueStore::setRetryInterval(int milliseconds)
{
    std::lock_guard lock(d->mutex);
    d->retryIntervalMs = milliseconds;
}

int UbiquitousKeyValueStore::waitingCount() const
{
    std::lock_guard lock(d->mutex);
    d->load();
    int count = 0;
    for (const State::Changes& changes : std::as_const(d->waiting))
        count += int(changes.size());
    return count;
}

QVariantMap UbiquitousKeyValueStore::dictionaryRepresentation() const
{
    std::lock_guard lock(d->mutex);
    d->load();
    return d->values;
}

QVariant UbiquitousKeyValueStore::objectForKey(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    d->load();
    return d->values.value(key);
}

void UbiquitousKeyValueStore::setObject(const QString& key, const QVariant& value)
{
    std::lock_guard lock(d->mutex);
    d->change(key, value);
}

void UbiquitousKeyValueStore::removeObjectForKey(const QString& key)
{
    std::lock_guard lock(d->mutex);
    d->change(key, std::nullopt);
}

void UbiquitousKeyValueStore::reset()
{
    std::lock_guard lock(d->mutex);
    d->values.clear();
    d->waiting.clear();
    d->loaded = false;
    d->waitingPath.clear();
    d->keptInHome = false;
    d->retryScheduled = false;
    d->toldWaiting = false;
    d->toldNotKept = false;
    d->unreadableRetries = 0;
    d->toldUnreadable = false;
    d->retryIntervalMs = RetryIntervalMs;
    ++d->generation;
}

} // namespace platform::coredata
