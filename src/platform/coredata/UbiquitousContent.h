#pragma once

#include "platform/Error.h"
#include "platform/coredata/ObjectID.h"
#include "platform/coredata/StoreSaveHook.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::dispatch {
class SerialQueue;
}

namespace platform::coredata {

class AccountFolder;
struct ChangeSet;
class FolderWatch;
class PersistentStore;
class PersistentStoreCoordinator;

// The cloud side of a store added with PersistentStoreUbiquitousContentNameKey: the store
// file is this machine's replica, and the store's content in the cloud is the change sets
// of every replica (peer), kept in the cloud container under the content URL:
//
//   <container>/<content URL>/<peer>/<content name>/<sequence>.json   (see ChangeSet)
//
// Each save also records its change set in the replica, in the save's own transaction,
// and the set is then written to the peer's folder under a temporary name and renamed into
// place, so a set in the cloud is whole or absent and a save interrupted before its set
// reached the cloud sends it when the store is next opened. Change sets of the other peers
// are applied to the replica, a look's (up to ImportBatch sets) in one transaction, as the
// folders change or at the poll interval. A look reads each peer's next set by its name,
// so its cost does not grow with the history, and reads without the coordinator's lock,
// which it takes only to apply what it read; the coordinator then posts
// DidImportUbiquitousContentChangesNotification with the ids of the inserted, updated and
// deleted objects. When two peers change one object, the change with the later version
// (its "mtimestamp") wins on every peer; a deletion wins over changes made before it.
//
// The content belongs to one cloud account, the one whose token the cloud folder held when
// the store was added (PersistentStoreUbiquitousIdentityTokenOption): nothing is read from
// or written to a cloud folder that holds another token or none (an empty mount point),
// and a set leaves this replica's queue only once it lies whole in the account's folder
// with the token still in place; otherwise it stays queued and is written again, under
// the same name, when the account's folder is back. A replica built for one account is
// never opened in another's folder. While the account's folder is away (this machine
// still signed in to it), a replica already built for the content opens as it is, and
// sends and imports once a look finds the folder back.
//
// A replica is a file, and files are copied and restored: a peer's history must stay its
// own. A change set is put in place only under a name no file has yet, and the replica
// records the last set it sent (its sequence and a hash of its body). Before it sends
// anything, at its opening or at the first look that finds the account's folder in place,
// and whenever a name it writes is taken, it checks its peer folder against that record:
// the set is there as it wrote it, the peer's first set is there, no set lies past it, and
// no other machine has noted one of its sets missing. When they disagree (its home was
// restored from a backup or copied to another machine, or the folder is a copy that went on
// without it), the replica goes on as a new peer: it keeps its rows, takes in the old peer's
// sets past those it wrote as any other peer's, and restates everything it holds, by object
// id, as the new peer's first sets (ChangeSet::restated). A look looks at three names more.
//
// A peer whose next set is missing while a later one is there (a gap of any width, found by
// listing its folder at most once a minute while its next set is missing) waits for it,
// since its later sets may build on it; this is told once (MissingChangesNotification, and
// the log names the sets), and noted in that peer's folder for its machine, which restates
// what it holds when the note names a set of its own that is gone.
class UbiquitousContent final : public StoreSaveHook,
                                public std::enable_shared_from_this<UbiquitousContent> {
public:
    ~UbiquitousContent() override;

    // User-info keys of the import notification: lists of ObjectID.
    static const QString InsertedObjectsKey; // "inserted"
    static const QString UpdatedObjectsKey; // "updated"
    static const QString DeletedObjectsKey; // "deleted"

    // Posted once for each gap met in another peer's change sets (object: the coordinator),
    // with the keys below.
    static const QString MissingChangesNotification;
    static const QString MissingPeerKey; // "peer": the peer's id
    static const QString MissingMachineKey; // "machine": its machine's name; empty if unknown
    // "since": the Unix time of the last of its sets applied here; 0 when none was.
    static const QString MissingSinceKey;
    static const QString MissingFirstKey; // "first": the first set missing
    static const QString MissingPresentKey; // "present": the first set past it that is there

    static bool isUbiquitous(const QVariantMap& options);
    // The folder of the content the options name; empty without a cloud account.
    static QString contentPath(const QVariantMap& options);
    // Sets up the cloud side of a store the coordinator has just opened with ubiquitous
    // options (its lock held): a new replica, or one built for other content, sends what it
    // holds as its first change set; one built for this content (the account's store, at
    // whatever path the account's folder lies now) carries on as the same peer. With
    // PersistentStoreRebuildFromUbiquitousContentOption, or after the content was evicted
    // from this machine, the replica is emptied and built again from every change set, once
    // the change sets it has yet to send are in the account's folder (an eviction's rebuild
    // otherwise waits). False, with the error, when that fails.
    static bool attach(PersistentStoreCoordinator& coordinator,
        const std::shared_ptr<PersistentStore>& store, Error* error);
    // A replica to be rebuilt from the cloud's content starts from no file at all (the old
    // one may be what is damaged), but only while the account's folder is in the place and
    // only when nothing waits in it to be sent: one with change sets queued is kept (attach
    // sends them, then rebuilds it), and one that cannot be read is kept aside under a name
    // of its own. Called before the store is opened.
    static void discardReplicaToRebuild(const QUrl& storeURL, const QVariantMap& options);
    // Deletes the content in the cloud and the replica file.
    static bool removeUbiquitousContentAndPersistentStore(
        const QUrl& storeURL, const QVariantMap& options, Error* error);

    const QString& peer() const { return m_peer; }
    // The cloud side of a store, if it has one.
    static std::shared_ptr<UbiquitousContent> contentOf(const PersistentStore& store);
    // Looks for new change sets at once (they are also looked for on their own).
    void importSoon();
    // Sends what waits and looks for new change sets now, on the import queue, and returns
    // once that is done.
    void importNow();

    bool storeWillCommit(
        PersistentStore& store, const QList<Change>& changes, Error* error) override;
    void storeDidCommit(PersistentStore& store) override;
    void storeWillClose(PersistentStore& store) override;

private:
    struct Imported {
        QList<ObjectID> inserted;
        QList<ObjectID> updated;
        QList<ObjectID> deleted;
        bool isEmpty() const
        {
            return inserted.isEmpty() && updated.isEmpty() && deleted.isEmpty();
        }
    };
    struct Tracked;

    UbiquitousContent(std::weak_ptr<PersistentStoreCoordinator> coordinator, PersistentStore* store,
        QString contentPath, QString contentName, QVariant token);

    // The account the options name, else the one signed in now.
    static QVariant accountToken(const QVariantMap& options);
    // Whether the replica's metadata names another account than the token's.
    static bool belongsToAnotherAccount(const QVariantMap& metadata, const QVariant& token);
    enum class Sent { Written, Failed, NameTaken };
    // Writes one change set whole into this peer's folder of the account, under a name no
    // file has: Written once it lies there (or lay there already, as this replica wrote
    // it) with the account's token in place afterwards; NameTaken when another set has the
    // name (the history forked).
    Sent sendChangeSet(qint64 sequence, const QByteArray& body);

    // --- This peer's own history (the coordinator's lock held).
    enum class History { Whole, Forked, OutOfReach };
    // Checks this peer's folder against what the replica recorded sending (taking sets of
    // the outbox found there as it wrote them as sent). Forked, with the last set that the
    // folder holds as this replica wrote it in `agreed`, when another machine's history
    // shares the peer id.
    History checkOwnHistory(const AccountFolder& account, qint64* agreed, Error* error);
    // True once this peer's folder is known to hold its history alone, forking first when it
    // does not; false while the account's folder is not there to look at.
    bool ensureOwnHistory();
    // Goes on as a new peer: see the class comment. `agreed`: the old peer's last set
    // that is this replica's own.
    bool fork(qint64 agreed, Error* error);
    // Queues what the replica holds, every object by its id, as the new peer's first sets.
    bool restate(Error* error);
    // A look's test of its own folder: its next name or a note there sends it to be checked.
    void lookAtOwnHistory();
    // Checks the history if need be and sends what waits; true once nothing waits.
    bool sendWaiting();
    bool recordSent(qint64 sequence, const QByteArray& body, Error* error);
    QString missingNotePath(const QString& peer) const;

    // --- Gaps in another peer's sets.
    struct Gap {
        QString peer;
        qint64 missing = 0;
        qint64 present = 0;
        QString machine;
        double since = 0;
    };
    // Lists the folder of a peer whose next set is missing, at most once a minute, for a
    // later set (the import queue).
    void lookForGap(const AccountFolder& folder, const QString& peer, qint64 missing);
    // Tells of the gaps found and not told yet, and leaves a note for their peers (the
    // coordinator's lock held).
    void tellGaps();

    bool prepare(bool rebuild, Error* error);
    // The opening while the account's folder is away.
    bool prepareWhileAway(bool rebuild, Error* error);
    // The change sets waiting in a replica file, read aside; none when it cannot be read.
    static std::optional<qint64> queuedChangeSets(const QString& path);
    // Sends what the replica holds queued as the peer it was, before it is built again:
    // true once nothing waits any more.
    bool sendQueued(const QString& peer);
    void startWatching();
    // One look: sends what waits, then applies what the other peers saved (import queue).
    void runImport();
    QStringList watchedPaths() const;

    QString peerFolder(const QString& peer) const;
    bool exec(const QByteArray& sql, Error* error);
    // False on a failure of the store; `found` stays empty for an object not tracked.
    bool tracked(const QString& object, std::optional<Tracked>* found, Error* error);
    bool objectOfRow(
        const QString& entity, qint64 key, std::optional<QString>* object, Error* error);
    bool track(const QString& object, const QString& entity, std::optional<qint64> key,
        double version, const QString& peer, qint64 sequence, Error* error);
    QJsonObject encodedValues(const QString& entity, const QList<QVariant>& values) const;
    double versionOf(const QString& entity, const QList<QVariant>& values, double fallback) const;
    // Keeps the set in the replica until it is in the cloud.
    bool queue(const ChangeSet& set, Error* error);
    // The sequence number of the peer's next set; queue() takes it.
    qint64 nextSequence(Error* error);
    // Writes the change sets waiting in the replica to the cloud; false when one could not be.
    bool flushOutbox();
    // Applies what the other peers saved since the last look (the coordinator's lock held).
    void importLocked(Imported& imported);
    // The sets that follow on what the replica has applied, each peer's in order, at most
    // `limit`; read from the account's folder without the coordinator's lock.
    QList<ChangeSet> readNewSets(int limit);
    // Applies sets read, in one transaction (the coordinator's lock held); false when none
    // was applied.
    bool applyLocked(const QList<ChangeSet>& sets, Imported& imported);
    // The last set applied of every peer, from the replica.
    bool loadApplied();
    // Whether each change names its object in the entity the object has (the one it is
    // tracked in, or that an earlier change of the set gave it); the reason in `refusal`
    // when one does not. False on a failure of the store.
    bool checkObjects(const ChangeSet& set, QString* refusal, Error* error);
    bool apply(const ChangeSet& set, Imported& imported, Error* error);
    void reportImportFailure(
        const QString& reason, const QString& file, int sqliteCode, const Error& underlying);

    std::weak_ptr<PersistentStoreCoordinator> m_coordinator;
    PersistentStore* m_store; // valid while !m_closed, used under the coordinator's lock
    QString m_contentPath;
    QString m_contentName;
    QVariant m_token; // the account's
    QString m_peer;
    std::shared_ptr<dispatch::SerialQueue> m_queue;
    std::unique_ptr<FolderWatch> m_watch;
    std::atomic<bool> m_closed { false };
    std::atomic<bool> m_importScheduled { false };
    // Sets applied in one transaction at most, so that the application's fetches get the
    // store between them while a long history is caught up with.
    static constexpr int ImportBatch = 500;
    // How long at least between two listings of a peer's folder while its next set is missing.
    static constexpr qint64 GapListingIntervalMs = 60000;
    // Changes in each set a fork restates, so that no set is huge.
    static constexpr int RestateBatch = 2000;
    std::mutex m_appliedMutex;
    QMap<QString, qint64> m_applied; // the last set applied of each peer, as the replica has it
    // The import's own (the import queue, or the opening before it starts).
    QSet<QString> m_reported; // damaged change sets already reported
    QHash<QString, qint64> m_listedAt; // when each peer's folder was last listed (steady ms)
    QList<Gap> m_gaps; // found, to be told
    QSet<QString> m_gapsSeen; // found already, by this replica's opening
    // Under the coordinator's lock: the peer whose folder was found to hold its history
    // alone, and the last set this replica sent as it.
    QString m_checkedPeer;
    qint64 m_lastSent = 0;
};

} // namespace platform::coredata
