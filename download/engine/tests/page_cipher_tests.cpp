#include "download/engine/PageCipher.h"
#include "download/engine/SqlMgr.h"

#include "AppDirTest.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

// The keyed files' page layout: 1024-byte pages ending in a 48-byte
// reserve that starts with the page's 16-byte IV.
constexpr int kPageSize = 1024;
constexpr int kReserve = 48;
constexpr int kIvSize = 16;

const char *const kKey = SqlMgr::kDefaultDownloadKey;

class PageCipherTest : public AppDirTest {
protected:
    void TearDown() override
    {
        SqlMgr::releaseInstance();
        AppDirTest::TearDown();
    }

    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    // A connection keyed with the passphrase, with the page functions
    // chosen: the library's own unless fast (no other keyed connection is
    // open here, so the library has forgotten any earlier choice).
    sqlite3 *Open(const QString &path, bool fast, const char *key = kKey)
    {
        EXPECT_FALSE(PageCipher::IsInstalled());
        if (fast) {
            EXPECT_TRUE(PageCipher::Install());
        }
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_key(db, key, int(std::strlen(key))), SQLITE_OK);
        EXPECT_EQ(PageCipher::IsInstalled(), fast);
        return db;
    }

    // Rows of a few hundred bytes up to overflow pages.
    static std::string RowText(int i) { return std::string(size_t(200 + (i * 37) % 1800), char('a' + i % 26)); }

    void Write(sqlite3 *db, int from, int count)
    {
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(i INTEGER PRIMARY KEY, v BLOB); BEGIN;", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?)", -1, &st, nullptr), SQLITE_OK);
        for (int i = from; i < from + count; ++i) {
            const std::string text = RowText(i);
            sqlite3_bind_int(st, 1, i);
            sqlite3_bind_blob(st, 2, text.data(), int(text.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << "row " << i;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    }

    // The rows 0..count-1 read back whole and in order.
    void ExpectRows(sqlite3 *db, int count)
    {
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT i, v FROM t ORDER BY i", -1, &st, nullptr), SQLITE_OK);
        int seen = 0;
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            const int i = sqlite3_column_int(st, 0);
            const std::string text(static_cast<const char *>(sqlite3_column_blob(st, 1)),
                                   size_t(sqlite3_column_bytes(st, 1)));
            EXPECT_EQ(i, seen);
            EXPECT_EQ(text, RowText(i)) << "row " << i;
            ++seen;
        }
        EXPECT_EQ(step, SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_finalize(st);
        EXPECT_EQ(seen, count);
    }

    // The IV of every page of the file.
    static QList<QByteArray> PageIvs(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.size() % kPageSize, 0);
        QList<QByteArray> ivs;
        for (int page = 0; page + kPageSize <= bytes.size(); page += kPageSize)
            ivs.append(bytes.mid(page + kPageSize - kReserve, kIvSize));
        return ivs;
    }
};

} // namespace

// A file written by either set of page functions, then added to by either,
// reads back whole with either: the program's new files open in older
// versions, and its older files in the new one.
TEST_F(PageCipherTest, FilesReadBackWhicheverFunctionsWroteThem)
{
    struct Case {
        bool firstFast, secondFast, readerFast;
    };
    const Case cases[] = {
        {false, false, true}, {false, true, false}, {true, false, false},
        {true, true, false},  {false, true, true},  {true, true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "written " << c.firstFast << c.secondFast << ", read " << c.readerFast);
        const QString path = Path(("rows" + std::to_string(n++) + ".db").c_str());
        sqlite3 *db = Open(path, c.firstFast);
        Write(db, 0, 150);
        sqlite3_close(db);
        db = Open(path, c.secondFast);
        ExpectRows(db, 150);
        Write(db, 150, 150);
        sqlite3_close(db);
        db = Open(path, c.readerFast);
        ExpectRows(db, 300);
        sqlite3_close(db);
        EXPECT_FALSE(PageCipher::IsInstalled());
    }
}

// Every page written gets an IV of its own, also across files and saves,
// and the save at quit reads back through the manager.
TEST_F(PageCipherTest, EveryPageHasItsOwnIv)
{
    QSet<QByteArray> seen;
    int pages = 0;
    const auto collect = [&](const QString &path) {
        const QList<QByteArray> ivs = PageIvs(path);
        // More pages than one draw of random bytes covers.
        EXPECT_GT(ivs.size() * kReserve, 2 * PageCipher::kRandomBlock);
        for (const QByteArray &iv : ivs) {
            EXPECT_NE(iv, QByteArray(kIvSize, '\0'));
            seen.insert(iv);
        }
        pages += ivs.size();
    };
    for (int round = 0; round < 2; ++round) {
        SqlMgr *m = SqlMgr::getInstance();
        ASSERT_TRUE(m->init(SqlMgr::DOWNLOAD_DB));
        ASSERT_TRUE(m->beginRewrite(SqlMgr::DOWNLOAD_DB));
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(m->insertRow(QString::number(i), QByteArray::fromStdString(RowText(i + round)), 0));
        ASSERT_TRUE(m->commitRewrite(SqlMgr::DOWNLOAD_DB));
        QStringList rows;
        ASSERT_TRUE(m->selectAllDownloadData(rows));
        EXPECT_EQ(rows.size(), 300);
        EXPECT_TRUE(PageCipher::IsInstalled());
        SqlMgr::releaseInstance();
        collect(Path("download.db"));
    }
    sqlite3 *db = Open(Path("plain-calls.db"), true);
    Write(db, 0, 300);
    sqlite3_close(db);
    collect(Path("plain-calls.db"));
    EXPECT_EQ(seen.size(), pages);
}

// A connection keyed with the library's functions stays usable after the
// switch (each connection keeps its own copy of the table), beside one
// keyed after it, and each reads what the other wrote.
TEST_F(PageCipherTest, ConnectionsKeyedBeforeTheSwitchKeepTheirFunctions)
{
    sqlite3 *before = Open(Path("before.db"), false);
    Write(before, 0, 100);
    ASSERT_TRUE(PageCipher::Install());
    sqlite3 *after = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("after.db")).constData(), &after), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(after, kKey, int(std::strlen(kKey))), SQLITE_OK);
    Write(after, 0, 100);
    Write(before, 100, 100);
    ExpectRows(before, 200);
    sqlite3_close(before);
    Write(after, 100, 100);
    sqlite3_close(after);
    EXPECT_FALSE(PageCipher::IsInstalled());
    for (const char *name : {"before.db", "after.db"}) {
        SCOPED_TRACE(name);
        sqlite3 *db = Open(Path(name), true);
        ExpectRows(db, 200);
        sqlite3_close(db);
        db = Open(Path(name), false);
        ExpectRows(db, 200);
        sqlite3_close(db);
    }
}

// A key change reads every page with the old key and writes it with the new
// one, turn by turn on one connection: each page must take the key it is
// given, not the one the connection's last page had.
TEST_F(PageCipherTest, AKeyChangeRewritesEveryPageWithTheNewKey)
{
    const char *const newKey = SqlMgr::kDefaultFinishKey;
    sqlite3 *db = Open(Path("rekeyed.db"), true);
    Write(db, 0, 150);
    ASSERT_EQ(sqlite3_rekey(db, newKey, int(std::strlen(newKey))), SQLITE_OK);
    ExpectRows(db, 150);
    Write(db, 150, 50);
    sqlite3_close(db);
    for (const bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "read with these functions" : "read with the library's");
        db = Open(Path("rekeyed.db"), fast, newKey);
        ExpectRows(db, 200);
        sqlite3_close(db);
        db = Open(Path("rekeyed.db"), fast);
        EXPECT_NE(sqlite3_exec(db, "SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
}

// In the rollback journal's modes a connection reads a page, copies it to
// the journal (encrypted) and reads the next page, in turn; a small cache
// reads every page from the file again. A change rolled back from the
// journal, then one committed, read back whole.
TEST_F(PageCipherTest, PagesReadBetweenJournalWritesDecryptWhole)
{
    sqlite3 *db = Open(Path("journal.db"), true);
    Write(db, 0, 300);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=4;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; UPDATE t SET v = zeroblob(length(v)); ROLLBACK;", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ExpectRows(db, 300);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN; UPDATE t SET v = v || ''; COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    ExpectRows(db, 300);
    sqlite3_close(db);
    db = Open(Path("journal.db"), false);
    ExpectRows(db, 300);
    sqlite3_close(db);
}

// A save at quit larger than its cache and its file layer's window (pages
// encrypted on continued chains, written out of order and in runs) reads
// back row for row with the library's own page functions, and every page
// of both trees passes their check.
TEST_F(PageCipherTest, ALargeSaveReadsBackWithTheLibrarysFunctions)
{
    constexpr int kRows = 4000;
    const auto index = [](int i) { return QString::number((i * 7919) % 10007) + QStringLiteral("-task"); };
    const auto row = [](int i) { return QByteArray::fromStdString(RowText(i)).left(100 + (i * 53) % 900); };
    SqlMgr *m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(SqlMgr::DOWNLOAD_DB));
    ASSERT_TRUE(m->beginRewrite(SqlMgr::DOWNLOAD_DB));
    for (int i = 0; i < kRows; ++i)
        ASSERT_TRUE(m->insertRow(index(i), row(i), SqlMgr::DOWNLOAD_DB)) << "row " << i;
    ASSERT_TRUE(m->commitRewrite(SqlMgr::DOWNLOAD_DB));
    SqlMgr::releaseInstance();

    sqlite3 *db = Open(Path("download.db"), false);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << sqlite3_errmsg(db);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT data FROM DOWNLOAD_DATA WHERE task_index = ?", -1, &st, nullptr),
              SQLITE_OK);
    for (int i = 0; i < kRows; ++i) {
        const QByteArray key = index(i).toUtf8();
        sqlite3_bind_text(st, 1, key.constData(), key.size(), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "row " << i << ": " << sqlite3_errmsg(db);
        const QByteArray data(static_cast<const char *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        EXPECT_EQ(data, row(i)) << "row " << i;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
