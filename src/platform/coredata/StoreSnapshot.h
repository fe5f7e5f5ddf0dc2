#pragma once

#include <QString>

namespace platform::coredata {

// A copy of a store as one moment saw it, taken through SQLite (its online backup, in one
// read transaction) rather than file by file: whatever writes the store meanwhile, in this
// process or another, and whatever its log holds, the copy holds each save whole or not at
// all, in one file with no log beside it.
class StoreSnapshot {
public:
    StoreSnapshot() = delete;

    // How long a copy waits for a store another process holds locked.
    static constexpr int BusyTimeoutMs = 30000;

    // Copies the store at `source` to `target`, replacing the store files there. False, with
    // the reason in `problem` and nothing left at `target`, when it could not.
    static bool copy(const QString& source, const QString& target, QString* problem = nullptr);
};

} // namespace platform::coredata
