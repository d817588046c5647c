#include "download/engine/BatchedWriteVfs.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace {

// As the fresh file of a save: small pages, no log, no syncs, a small
// cache, so pages are written while rows go in, many out of order.
const char *const kSettings =
    "PRAGMA page_size=1024; PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-256;"
    "CREATE TABLE t(k TEXT PRIMARY KEY, v BLOB NOT NULL);";

using Fill = std::function<void(sqlite3 *)>;

void Exec(sqlite3 *db, const char *sql)
{
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// count rows in one transaction: key(i) and a value of size(i) bytes.
Fill Rows(int count, std::function<std::string(int)> key, std::function<int(int)> size)
{
    return [=](sqlite3 *db) {
        Exec(db, "BEGIN;");
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(?,?)", -1, &st, nullptr), SQLITE_OK);
        for (int i = 0; i < count; ++i) {
            const std::string k = key(i);
            const std::string v(size_t(size(i)), char('a' + i % 26));
            sqlite3_bind_text(st, 1, k.data(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, v.data(), int(v.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE) << "row " << i;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Exec(db, "COMMIT;");
    };
}

std::string Ordered(int i)
{
    return "9f1c2a4e-0000-4000-8000-" + std::to_string(1000000 + i);
}

std::string Scattered(int i)
{
    return std::to_string((i * 7919) % 3001) + "-key";
}

// The file's bytes after fill, written through the given layer (null: the
// default one).
QByteArray Written(const QString &path, const char *vfs, const Fill &fill)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
        SQLITE_OK);
    Exec(db, kSettings);
    fill(db);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

// Whatever order the library writes pages in, the kept and gathered writes
// leave the same bytes in the file as writing each page at once.
TEST(BatchedWriteVfs, FilesHoldTheSameBytesAsWrittenPageByPage)
{
    ASSERT_NE(BatchedWriteVfs::Name(), nullptr);
    struct Case {
        const char *name;
        Fill fill;
    };
    const Case cases[] = {
        {"a save's rows, keys in order", Rows(3000, Ordered, [](int) { return 700; })},
        {"keys out of order, pages split all over", Rows(3000, Scattered, [](int i) { return 100 + i % 900; })},
        {"rows over several pages", Rows(300, Ordered, [](int i) { return 3000 + 97 * i; })},
        {"a second transaction replaces, frees and reuses pages",
         [](sqlite3 *db) {
             Rows(2000, Ordered, [](int) { return 600; })(db);
             Exec(db, "DELETE FROM t WHERE rowid % 3 = 0;");
             Rows(1500, Scattered, [](int i) { return 50 + i % 1500; })(db);
         }},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = dir.filePath(QString::number(n++));
        const QByteArray plain = Written(base + QStringLiteral(".plain"), nullptr, c.fill);
        const QByteArray batched = Written(base + QStringLiteral(".batched"), BatchedWriteVfs::Name(), c.fill);
        ASSERT_GT(plain.size(), 1 << 20) << "larger than the cache and the kept pages";
        EXPECT_EQ(batched.size(), plain.size());
        EXPECT_TRUE(batched == plain) << "the files differ";
    }
}
