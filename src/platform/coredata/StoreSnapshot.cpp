#include "platform/coredata/StoreSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace platform::coredata {

namespace {

void removeSnapshotFiles(const QString& path)
{
    for (const char* suffix : { "-wal", "-shm", "-journal", "" })
        QFile::remove(path + QLatin1String(suffix));
}

QString describeFailure(sqlite3* db, int rc)
{
    return db && sqlite3_errcode(db) == rc ? QString::fromUtf8(sqlite3_errmsg(db))
                                           : QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

bool StoreSnapshot::copy(const QString& source, const QString& target, QString* problem)
{
    // A log left beside an old file at the target would be replayed into the copy.
    removeSnapshotFiles(target);
    if (!QFileInfo(source).isFile()) {
        if (problem)
            *problem = QStringLiteral("There is no store at %1.").arg(source);
        return false;
    }

    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // Read only: the copy never changes the store it is taken from.
    const QByteArray uri = QUrl::fromLocalFile(source).toEncoded() + "?mode=ro";
    int rc
        = sqlite3_open_v2(uri.constData(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3* failed = from;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, BusyTimeoutMs);
        // One read transaction for the whole copy: every page comes from the same moment.
        rc = sqlite3_exec(
            from, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        failed = to;
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            rc = sqlite3_errcode(to);
        }
    }
    const QString why = rc == SQLITE_OK ? QString() : describeFailure(failed, rc);
    sqlite3_close_v2(to);
    if (from)
        sqlite3_exec(from, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(from);
    if (rc != SQLITE_OK) {
        removeSnapshotFiles(target);
        if (problem)
            *problem = why;
        return false;
    }
    return true;
}

} // namespace platform::coredata
