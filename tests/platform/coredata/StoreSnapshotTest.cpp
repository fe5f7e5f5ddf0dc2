#include "platform/coredata/StoreSnapshot.h"

#include "common/ChildProcess.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace snapshottest {

namespace cd = platform::coredata;

namespace {

constexpr int Rows = 2500;
constexpr int PayloadBytes = 4000; // 2500 rows of 4 kB: a store of some 10 MB
const char WrittenStoreVariable[] = "KIVOTAB_TEST_WRITTEN_STORE";

bool run(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString textOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else
        text = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return text;
}

// A store in the log's mode: rows with payloads, and a total that every save keeps equal to
// the sum of the rows' counts, so that a copy holding half a save shows it.
void makeStore(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_TRUE(run(db,
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE rows(id INTEGER PRIMARY KEY, n INTEGER, payload BLOB);"
        "CREATE TABLE total(n INTEGER);"
        "INSERT INTO total VALUES(0);"))
        << sqlite3_errmsg(db);
    const QByteArray fill
        = QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                         "FROM k WHERE i < %1) INSERT INTO rows SELECT i, 0, "
                         "randomblob(%2) FROM k;")
              .arg(Rows)
              .arg(PayloadBytes)
              .toUtf8();
    ASSERT_TRUE(run(db, fill.constData())) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Saves into the store until it is killed: each save rewrites some rows spread over the
// file and moves the total with them, and the log is written back into the file every few
// saves, so the file itself changes all the time.
int writeUntilKilled(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return 2;
    sqlite3_busy_timeout(db, 10000);
    if (!run(db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
            "PRAGMA wal_autocheckpoint=100;"))
        return 3;
    const QByteArray save
        = QStringLiteral("BEGIN IMMEDIATE;"
                         "UPDATE rows SET n = n + 1, payload = randomblob(%1) WHERE id IN "
                         "(SELECT abs(random()) % %2 + 1 FROM rows LIMIT 40);"
                         "UPDATE total SET n = n + changes();"
                         "COMMIT;")
              .arg(PayloadBytes)
              .arg(Rows)
              .toUtf8();
    for (int saves = 1;; ++saves) {
        if (!run(db, save.constData())) {
            std::fprintf(stderr, "save failed: %s\n", sqlite3_errmsg(db));
            return 4;
        }
        if (saves % 10 == 1) {
            std::printf("saved %d\n", saves);
            std::fflush(stdout);
        }
    }
}

// Why the copy is not a whole store as one moment of the writer saw it (empty when it is),
// and the saves it holds.
QString problemsOf(const QString& path, qint64* saves = nullptr)
{
    if (QFileInfo::exists(path + "-wal"))
        return QStringLiteral("a log beside the copy");
    sqlite3* db = nullptr;
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot be opened");
    }
    QString problem;
    const QString integrity = textOf(db, "PRAGMA integrity_check");
    if (integrity != QLatin1String("ok"))
        problem = QStringLiteral("integrity: ") + integrity;
    else if (textOf(db, "SELECT (SELECT sum(n) FROM rows) = (SELECT n FROM total)")
        != QLatin1String("1"))
        problem = QStringLiteral("a save is in it by halves");
    else if (textOf(db, "SELECT count(*) FROM rows") != QString::number(Rows))
        problem = QStringLiteral("rows are missing");
    if (saves)
        *saves = textOf(db, "SELECT n FROM total").toLongLong();
    sqlite3_close(db);
    return problem;
}

} // namespace

TEST(StoreSnapshot, EveryCopyOfAStoreAnotherProcessWritesIsWhole)
{
    const QString store = testsupport::homePath() + "/Written.sqlite";
    // The writer, this test again, writes the store its parent made.
    const bool parent = testsupport::ChildProcess::homeFromParent().isEmpty();
    if (parent) {
        makeStore(store);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        ASSERT_GT(QFileInfo(store).size(), 10'000'000);
    }
    testsupport::ChildProcess writer;
    writer.setEnvironment(WrittenStoreVariable, store);
    ASSERT_TRUE(writer.startThisTest([] {
        return writeUntilKilled(qEnvironmentVariable(WrittenStoreVariable));
    })) << writer.report();
    ASSERT_TRUE(writer.waitForOutput("saved", 60000, 2)) << writer.report();

    const QString copy = testsupport::homePath() + "/Copy.sqlite";
    int whole = 0;
    QSet<qint64> moments;
    for (int i = 0; i < 100; ++i) {
        QString problem;
        ASSERT_TRUE(cd::StoreSnapshot::copy(store, copy, &problem)) << qPrintable(problem);
        qint64 saves = 0;
        const QString found = problemsOf(copy, &saves);
        EXPECT_TRUE(found.isEmpty()) << "copy " << i << ": " << qPrintable(found);
        whole += found.isEmpty();
        moments.insert(saves);
    }
    EXPECT_EQ(whole, 100);
    // The writer saved all along, between the copies and during them, and still does.
    EXPECT_GT(moments.size(), 50);
    EXPECT_TRUE(writer.running()) << writer.report();
    writer.kill();

    // Taken from a store nobody writes any more, with its last saves still in the log.
    ASSERT_TRUE(QFileInfo(store + "-wal").size() > 0);
    ASSERT_TRUE(cd::StoreSnapshot::copy(store, copy));
    EXPECT_EQ(problemsOf(copy), QString());
}

TEST(StoreSnapshot, AFailedCopyLeavesNothingAtTheTarget)
{
    const QString home = testsupport::homePath();
    const QString target = home + "/Copy.sqlite";
    QFile::remove(target);
    QFile old(target + "-wal");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an old log");
    old.close();

    QString problem;
    EXPECT_FALSE(cd::StoreSnapshot::copy(home + "/None.sqlite", target, &problem));
    EXPECT_FALSE(problem.isEmpty());
    QFile junk(home + "/Junk.sqlite");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'j'));
    junk.close();
    problem.clear();
    EXPECT_FALSE(cd::StoreSnapshot::copy(home + "/Junk.sqlite", target, &problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + "-wal"));
    EXPECT_EQ(QFileInfo(home + "/Junk.sqlite").size(), 8192) << "the source stays as it was";
}

} // namespace snapshottest
