#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform::coredata {

// Small values the application shares across the machines of its cloud account: a JSON
// object in the file "KeyValueStore/<application identifier>.json" of the cloud folder,
// rewritten whole (to a temporary name, then renamed) at every change, into the account
// whose values the change was made to: a folder that changed hands meanwhile gets nothing.
// While no account is signed in the values live in memory only.
//
// A file that is there but cannot be read (a sync tool half way through delivering it, or
// something else in its place) is never written over: the change waits here, the latest
// value of each key only, and goes, after the values the file holds by then, once the file
// can be read (at the next change, synchronisation or retry). What waits is kept in the
// application home, so a quit loses none of it; the next start's store takes it up. A file
// that stays unreadable through several retries is told once (FileUnreadableNotification).
class UbiquitousKeyValueStore {
public:
    static UbiquitousKeyValueStore& defaultStore();

    // A store of its own, which takes up what waits in the application home as the next
    // start of the application would (the application uses defaultStore()).
    UbiquitousKeyValueStore();
    ~UbiquitousKeyValueStore();
    UbiquitousKeyValueStore(const UbiquitousKeyValueStore&) = delete;
    UbiquitousKeyValueStore& operator=(const UbiquitousKeyValueStore&) = delete;

    // Reads the file again (and writes the changes that wait for it); false when it cannot
    // be read.
    bool synchronize();
    QVariantMap dictionaryRepresentation() const;
    QVariant objectForKey(const QString& key) const;
    void setObject(const QString& key, const QVariant& value);
    void removeObjectForKey(const QString& key);

    QString filePath() const;
    // How many keys wait for a file, of every account.
    int waitingCount() const;

    // Where what waits is kept: this file in the application's Library folder.
    static const QString WaitingFileName; // "CloudKeyValueChanges.json"
    // Posted once (no object, from any thread) when the file has stayed unreadable through
    // UnreadableRetriesBeforeTelling retries; told again only after it was read meanwhile.
    static const QString FileUnreadableNotification;
    static const QString FilePathKey; // the user info's path of the file
    static constexpr int UnreadableRetriesBeforeTelling = 5;

    // How long after a change waits for the file it is tried again (milliseconds).
    static constexpr int RetryIntervalMs = 2000;
    void setRetryInterval(int milliseconds);
    // Forgets what is in memory and what waits here (tests); what waits in the home is
    // taken up again at the next use.
    void reset();

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace platform::coredata
