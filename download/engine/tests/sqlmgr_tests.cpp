#include "download/engine/Appfun.h"
#include "download/engine/SqlMgr.h"

#include "AppDirTest.h"
#include "suite/testing/LogCapture.h"
#include "suite/testing/ScopedEnvironment.h"
#include "suite/testing/ThreadObeysFileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

class SqlMgrTest : public AppDirTest {
protected:
    void TearDown() override
    {
        SqlMgr::releaseInstance();
        AppDirTest::TearDown();
    }
    SqlMgr *Open()
    {
        SqlMgr *m = SqlMgr::getInstance();
        EXPECT_TRUE(m->init(SqlMgr::DOWNLOAD_DB));
        EXPECT_TRUE(m->init(SqlMgr::FINISH_DB));
        return m;
    }
    QStringList All(int db)
    {
        QStringList list;
        if (db == 0)
            SqlMgr::getInstance()->selectAllDownloadData(list);
        else
            SqlMgr::getInstance()->selectAllFinishData(list);
        list.sort();
        return list;
    }
    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(SqlMgrTest, RowsInsertUpdateDeleteAndRead)
{
    SqlMgr *m = Open();
    EXPECT_TRUE(QFile::exists(Path("download.db")));
    EXPECT_TRUE(QFile::exists(Path("finish.db")));

    EXPECT_TRUE(m->insertData("t1", "{\"a\":1}", 0));
    EXPECT_TRUE(m->insertData("t2", "{\"b\":2}", 0));
    // A duplicate index is refused and the first row stays.
    EXPECT_FALSE(m->insertData("t1", "{\"other\":1}", 0));
    EXPECT_TRUE(m->isDownloadDataExist("t1"));
    EXPECT_FALSE(m->isDownloadDataExist("nope"));

    QString data = "untouched";
    EXPECT_FALSE(m->selectDownloadData("nope", data));
    EXPECT_EQ(data, "untouched");
    EXPECT_TRUE(m->selectDownloadData("t1", data));
    EXPECT_EQ(data, "{\"a\":1}");

    EXPECT_TRUE(m->updateData("t1", QStringLiteral("{\"名\":\"値\"}"), 0));
    EXPECT_TRUE(m->selectDownloadData("t1", data));
    EXPECT_EQ(data, QStringLiteral("{\"名\":\"値\"}"));
    QList<QVariantMap> rows;
    m->execSql("select * from DOWNLOAD_DATA where task_index = 't1'", 0, rows);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["taskIndex"].toString(), "t1");
    EXPECT_EQ(rows[0]["time"].toString().size(), 19);

    EXPECT_TRUE(m->deleteData("nope", 0));
    EXPECT_TRUE(m->deleteData("t2", 0));
    EXPECT_EQ(All(0), QStringList{QStringLiteral("{\"名\":\"値\"}")});

    // Finished rows go to the other table only.
    EXPECT_TRUE(m->insertData("t1", "{\"strIndex\":\"t1\"}", 1));
    EXPECT_EQ(All(1), QStringList{"{\"strIndex\":\"t1\"}"});
    EXPECT_EQ(All(0).size(), 1);

    QStringList kept{"x"};
    m->deleteData("t1", 1);
    EXPECT_FALSE(m->selectAllFinishData(kept));
    EXPECT_EQ(kept, QStringList{"x"});
}

TEST_F(SqlMgrTest, BadArgumentsAnswerFalse)
{
    SqlMgr *m = Open();
    EXPECT_FALSE(m->insertData("", "x", 0));
    EXPECT_FALSE(m->deleteData("", 0));
    EXPECT_FALSE(m->updateData("", "x", 0));
    EXPECT_FALSE(m->insertData("t", "x", 2));
    EXPECT_FALSE(m->init(2));
    EXPECT_FALSE(m->execSql("select 1", 2));
    EXPECT_FALSE(m->execSql("", 0));
    EXPECT_FALSE(m->execSql("not sql at all", 0));
    m->closeDb(0);
    EXPECT_FALSE(m->insertData("t", "x", 0));
    EXPECT_FALSE(m->isDownloadDataExist("t"));
    QStringList list;
    EXPECT_FALSE(m->selectAllDownloadData(list));
}

TEST_F(SqlMgrTest, QuotesInIndexDoNotChangeTheStatement)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("keep", "k", 0));
    const QString evil = "x' or '1'='1";
    EXPECT_TRUE(m->insertData(evil, "e", 0));
    EXPECT_TRUE(m->isDownloadDataExist(evil));
    EXPECT_TRUE(m->updateData(evil, "e2", 0));
    QString data;
    EXPECT_TRUE(m->selectDownloadData("keep", data));
    EXPECT_EQ(data, "k");
    EXPECT_TRUE(m->deleteData(evil, 0));
    EXPECT_EQ(All(0), QStringList{"k"});
}

TEST_F(SqlMgrTest, OverlongRowRoundTrips)
{
    SqlMgr *m = Open();
    QString big = "{\"LimitTime\":[";
    while (big.size() < 200000)
        big += QStringLiteral("{\"s\":1700000000,\"e\":1700003600,\"n\":\"店铺\"},");
    big += "{}]}";
    ASSERT_TRUE(m->insertData("big", big, 0));
    QString back;
    ASSERT_TRUE(m->selectDownloadData("big", back));
    EXPECT_EQ(back, big);
}

TEST_F(SqlMgrTest, KeysComeFromAPrivateSettingAndAWrongKeyFails)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("t1", "one", 0));
    const QString keyFile = Path(SqlMgr::kKeyFileName);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        QSettings s(keyFile, QSettings::IniFormat);
        EXPECT_EQ(s.value("Database/DownloadDbKey").toString(), SqlMgr::kDefaultDownloadKey);
        EXPECT_EQ(s.value("Database/FinishDbKey").toString(), SqlMgr::kDefaultFinishKey);
    }
    SqlMgr::releaseInstance();

    // The file is not plain SQLite, and the built-in key opens it directly.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
        EXPECT_NE(sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_key(db, SqlMgr::kDefaultDownloadKey, 32), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "select count(*) from DOWNLOAD_DATA", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Reopen with the right key.
    m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(0));
    QString data;
    EXPECT_TRUE(m->selectDownloadData("t1", data));
    SqlMgr::releaseInstance();

    // A wrong key is reported and the file is left alone.
    ::chmod(QFile::encodeName(keyFile).constData(), 0644);
    {
        QSettings s(keyFile, QSettings::IniFormat);
        s.setValue("Database/DownloadDbKey", "00000000000000000000000000000000");
    }
    const qint64 size = QFileInfo(Path("download.db")).size();
    m = SqlMgr::getInstance();
    EXPECT_FALSE(m->init(0));
    EXPECT_FALSE(m->isOpen(0));
    EXPECT_FALSE(m->insertData("t2", "two", 0));
    // Nor does the save at quit replace or remove what it could not read.
    EXPECT_FALSE(m->beginRewrite(0));
    EXPECT_FALSE(m->commitRewrite(0));
    m->removeDb(0);
    EXPECT_EQ(QFileInfo(Path("download.db")).size(), size);
    ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SqlMgrTest, AtomicRewriteReplacesTheFile)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old1", "o1", 0));
    ASSERT_TRUE(m->insertData("old2", "o2", 0));

    ASSERT_TRUE(m->beginRewrite(0));
    EXPECT_TRUE(QFile::exists(m->rewritePath(0)));
    // Until the commit the old file still holds the old rows. A reader
    // waits while the manager's close of the old file takes its lock.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_key(db, SqlMgr::kDefaultDownloadKey, 32);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "select count(*) from DOWNLOAD_DATA", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 2);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    EXPECT_TRUE(m->insertData("new1", "n1", 0));
    EXPECT_TRUE(m->commitRewrite(0));
    EXPECT_FALSE(QFile::exists(m->rewritePath(0)));
    EXPECT_TRUE(m->isOpen(0));
    EXPECT_EQ(All(0), QStringList{"n1"});

    // An empty list leaves no file behind.
    ASSERT_TRUE(m->beginRewrite(1));
    EXPECT_TRUE(m->commitRewrite(1));
    EXPECT_FALSE(QFile::exists(Path("finish.db")));
    EXPECT_FALSE(QFile::exists(m->rewritePath(1)));
    EXPECT_FALSE(m->isOpen(1));

    SqlMgr::releaseInstance();
    m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(0));
    EXPECT_EQ(All(0), QStringList{"n1"});
}

// A save larger than the fresh file's page cache and the pages its file
// layer keeps writes pages out while rows still go in, and locks its file
// for that; the file in use is another one: a reader (waiting out only the
// close of the old file) sees the old rows throughout, then the saved ones.
TEST_F(SqlMgrTest, AReaderSeesTheOldRowsWhileALargeSaveWritesOut)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old1", "o1", 0));
    const auto count = [this] {
        sqlite3 *db = nullptr;
        int rows = -1;
        if (sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_key(db, SqlMgr::kDefaultDownloadKey, 32);
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "select count(*) from DOWNLOAD_DATA", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                rows = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    };
    const QByteArray row(700, 'r');
    ASSERT_TRUE(m->beginRewrite(0));
    for (int i = 0; i < 2400; ++i) {
        ASSERT_TRUE(m->insertRow(QString::number(i), row, 0));
        if (i % 800 == 799) {
            SCOPED_TRACE(i);
            EXPECT_EQ(count(), 1);
            EXPECT_GT(QFileInfo(m->rewritePath(0)).size(), 100 << 10) << "nothing written out yet";
        }
    }
    ASSERT_TRUE(m->commitRewrite(0));
    EXPECT_EQ(count(), 2400);
}

// The old rows are in the file (an earlier run closed it), or still in the
// log of the run that dies (its close of the old file may not have ended).
TEST_F(SqlMgrTest, CrashBetweenWritingAndRenamingKeepsTheOldRows)
{
    for (const bool inLog : {false, true}) {
        SCOPED_TRACE(inLog ? "old rows in the log of the run that dies" : "old rows in the file");
        QTemporaryDir app;
        ASSERT_TRUE(app.isValid());
        UseFolder(app.path());
        if (!inLog) {
            SqlMgr *m = Open();
            ASSERT_TRUE(m->insertData("old1", "o1", 0));
            ASSERT_TRUE(m->insertData("old2", "o2", 0));
            SqlMgr::releaseInstance();
        }

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SqlMgr *c = SqlMgr::getInstance();
            bool ok = c->init(0);
            if (inLog)
                ok = ok && c->insertData("old1", "o1", 0) && c->insertData("old2", "o2", 0);
            ok = ok && c->beginRewrite(0) && c->insertData("new1", "n1", 0);
            _exit(ok ? 0 : 1); // dies before the rename
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(QFile::exists(app.filePath("download.db.new")));

        SqlMgr *m = SqlMgr::getInstance();
        ASSERT_TRUE(m->init(0));
        EXPECT_FALSE(QFile::exists(app.filePath("download.db.new")));
        EXPECT_EQ(All(0), (QStringList{"o1", "o2"}));
        SqlMgr::releaseInstance();
    }
    UseFolder(dir.path());
}

// A fresh file that cannot be made (a folder in its place): the save does
// not start, and the old file stays in use.
TEST_F(SqlMgrTest, ARewriteThatCannotStartLeavesTheOldFileInUse)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old1", "o1", 0));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("download.db.new")));
    EXPECT_FALSE(m->beginRewrite(0));
    EXPECT_FALSE(m->isRewriting(0));
    EXPECT_TRUE(m->isOpen(0));
    EXPECT_TRUE(m->insertData("old2", "o2", 0));
    EXPECT_EQ(All(0), (QStringList{"o1", "o2"}));
}

// Saves with no use between them (a saved file is opened again on its
// first use), then a restart: the last save's rows.
TEST_F(SqlMgrTest, SavesInARowKeepTheLastSavesRows)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old", "o", 0));
    for (const char *index : {"a", "b"}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(m->beginRewrite(0));
        ASSERT_TRUE(m->insertData(index, index, 0));
        ASSERT_TRUE(m->commitRewrite(0));
        EXPECT_TRUE(m->isOpen(0));
    }
    EXPECT_TRUE(m->isDownloadDataExist("b"));
    EXPECT_FALSE(m->isDownloadDataExist("a"));
    SqlMgr::releaseInstance();
    m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(0));
    EXPECT_EQ(All(0), QStringList{"b"});
}

namespace {

// The one write to the fresh file of a rewrite that covers a given offset
// fails (a disk error), through the default file layer's replaceable
// system calls; the writes after it succeed.
using Pwrite = ssize_t (*)(int, const void *, size_t, off_t);
Pwrite g_realPwrite = nullptr;
off_t g_failAt = 0;
bool g_failed = false;

ssize_t PwriteFailingOnce(int fd, const void *data, size_t size, off_t offset)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const QString target = QFile::symLinkTarget(QString::fromLatin1(path));
    if (!g_failed && target.endsWith(QLatin1String(".new")) && offset <= g_failAt && g_failAt < offset + off_t(size)) {
        g_failed = true;
        errno = EIO;
        return -1;
    }
    return g_realPwrite(fd, data, size, offset);
}

class WriteFailsAt {
public:
    explicit WriteFailsAt(off_t offset) : m_vfs(sqlite3_vfs_find(nullptr))
    {
        g_failAt = offset;
        g_failed = false;
        for (const char *name : {"pwrite", "pwrite64"}) {
            if (sqlite3_syscall_ptr real = m_vfs->xGetSystemCall(m_vfs, name)) {
                g_realPwrite = reinterpret_cast<Pwrite>(real);
                if (m_vfs->xSetSystemCall(m_vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(&PwriteFailingOnce)) ==
                    SQLITE_OK)
                    m_replaced.push_back(name);
            }
        }
    }
    ~WriteFailsAt()
    {
        for (const char *name : m_replaced)
            m_vfs->xSetSystemCall(m_vfs, name, nullptr);
    }
    bool Active() const { return !m_replaced.empty(); }
    bool Failed() const { return g_failed; }

private:
    sqlite3_vfs *m_vfs;
    std::vector<const char *> m_replaced;
};

} // namespace

// A write of the save fails part way (the ones after it succeed): the
// commit fails and the old file keeps its rows; pages gathered for one
// write must not be taken for written.
TEST_F(SqlMgrTest, RewriteWithAFailedWriteKeepsTheOldRows)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old1", "o1", 0));
    ASSERT_TRUE(m->insertData("old2", "o2", 0));
    const QByteArray row(700, 'r');
    for (const off_t failAt : {off_t(64) << 10, off_t(300) << 10, off_t(1000) << 10}) {
        SCOPED_TRACE(testing::Message() << "write fails at " << failAt);
        bool ok = m->beginRewrite(0);
        {
            const WriteFailsAt disk(failAt);
            ASSERT_TRUE(disk.Active());
            for (int i = 0; ok && i < 1500; ++i)
                ok = m->insertRow(QString::number(i), row, 0);
            ok = ok && m->commitRewrite(0);
            EXPECT_TRUE(disk.Failed());
        }
        EXPECT_FALSE(ok) << "the commit took pages that never reached the file";
        m->abortRewrite(0);
        EXPECT_FALSE(QFile::exists(m->rewritePath(0)));
        ASSERT_TRUE(m->init(0));
        EXPECT_EQ(All(0), (QStringList{"o1", "o2"}));
    }
}

TEST_F(SqlMgrTest, RemoveThenInitStartsEmpty)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("a", "1", 0));
    m->closeDb(0);
    m->removeDb(0); // closed: still deletes the file
    EXPECT_FALSE(QFile::exists(Path("download.db")));
    ASSERT_TRUE(m->init(0));
    EXPECT_TRUE(All(0).isEmpty());
}

TEST_F(SqlMgrTest, ThreadsShareTheManager)
{
    Open();
    constexpr int kThreads = 4, kRows = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRows; ++i) {
                const QString idx = QStringLiteral("t%1-%2").arg(t).arg(i);
                SqlMgr *m = SqlMgr::getInstance();
                EXPECT_TRUE(m->insertData(idx, idx, 0));
                EXPECT_TRUE(m->updateData(idx, idx + "u", 0));
                QStringList all;
                m->selectAllDownloadData(all);
            }
        });
    }
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(All(0).size(), kThreads * kRows);
}

TEST_F(SqlMgrTest, ReleasedManagerAnswersClosed)
{
    SqlMgr *old = Open();
    SqlMgr::releaseInstance();
    EXPECT_FALSE(old->insertData("a", "1", 0));
    EXPECT_FALSE(old->init(0));
    SqlMgr *fresh = SqlMgr::getInstance();
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(fresh->isOpen(0));
}

TEST_F(SqlMgrTest, FilesKeyedByTheLibraryAndByTheManagerAreTheSame)
{
    // A file keyed with the passphrase by the library itself, as older
    // versions of the program made it.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_key(db, SqlMgr::kDefaultDownloadKey, 32), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE DOWNLOAD_DATA(task_index TEXT PRIMARY KEY,time TEXT NOT NULL,"
                               "data BLOB NOT NULL); INSERT INTO DOWNLOAD_DATA VALUES('old','t','o');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SqlMgr *m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(0));
    EXPECT_EQ(All(0), QStringList{"o"});
    // Its rewrite, made with the key the manager derived, opens with the
    // passphrase alone.
    ASSERT_TRUE(m->beginRewrite(0));
    ASSERT_TRUE(m->insertData("new", "n", 0));
    ASSERT_TRUE(m->commitRewrite(0));
    SqlMgr::releaseInstance();
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, SqlMgr::kDefaultDownloadKey, 32), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select data from DOWNLOAD_DATA", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(sqlite3_column_blob(st, 0)), 1), "n");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

namespace {

// POSIX record locks this process holds on the file, from /proc/locks.
int LocksHeldOn(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return -1;
    const QString pid = QString::number(::getpid());
    const QString inode = QString::number(st.st_ino);
    int count = 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 1073741826 1073742335"
        const QStringList f = QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 6 && f[1] == QLatin1String("POSIX") && f[4] == pid &&
            f[5].section(QLatin1Char(':'), 2) == inode)
            ++count;
    }
    return count;
}

// Another process (a backup or support tool) opens the file with its key,
// counts the rows of the index and closes it; -1 when it cannot read.
int OutsideReaderCount(const QString &path, const char *key, const char *table, const char *index)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        sqlite3 *db = nullptr;
        int count = -1;
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
            sqlite3_key(db, key, int(std::strlen(key))) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            const std::string sql = std::string("select count(*) from ") + table + " where task_index=?";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, index, -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW)
                    count = sqlite3_column_int(st, 0);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        _exit(count < 0 ? 255 : count);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// A start reopens files that already exist; reading their salt while open
// closed a descriptor of the file and dropped the library's locks with it.
TEST_F(SqlMgrTest, EveryKindOfStartHoldsTheLockOnEachDatabase)
{
    enum Before { Fresh, CleanQuit, Killed };
    for (const Before before : {Fresh, CleanQuit, Killed}) {
        SCOPED_TRACE(before == Fresh ? "fresh folder" : before == CleanQuit ? "after a clean quit" : "after kill -9");
        QTemporaryDir app;
        ASSERT_TRUE(app.isValid());
        UseFolder(app.path());
        if (before == CleanQuit) {
            SqlMgr *m = Open();
            ASSERT_TRUE(m->insertData("t", "unfinished", 0));
            ASSERT_TRUE(m->insertData("f", "finished", 1));
            SqlMgr::releaseInstance();
        } else if (before == Killed) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SqlMgr *c = SqlMgr::getInstance();
                const bool ok = c->init(0) && c->init(1) && c->insertData("t", "unfinished", 0) &&
                                c->insertData("f", "finished", 1);
                _exit(ok ? 0 : 1); // no close: the logs stay as a kill leaves them
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_TRUE(QFile::exists(app.filePath("download.db-wal")));
        }
        Open();
        for (const char *name : {"download.db", "download.db-shm", "finish.db", "finish.db-shm"})
            EXPECT_GT(LocksHeldOn(app.filePath(QLatin1String(name))), 0) << name;
        SqlMgr::releaseInstance();
    }
    UseFolder(dir.path());
}

// The window restarted with a stored task; a reader with the key comes and
// goes while it runs; the task then finishes. Its rows must reach the files
// every reader (and the next start) sees, and the logs stay in place.
TEST_F(SqlMgrTest, OutsideReaderLeavesTheLogsOfARunningProgram)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("task", "unfinished", 0));
    SqlMgr::releaseInstance();

    m = Open();
    const QString download = Path("download.db"), finish = Path("finish.db");
    ASSERT_EQ(OutsideReaderCount(download, SqlMgr::kDefaultDownloadKey, "DOWNLOAD_DATA", "task"), 1);
    ASSERT_EQ(OutsideReaderCount(finish, SqlMgr::kDefaultFinishKey, "FINISH_DATA", "task"), 0);
    for (const char *side : {"download.db-wal", "download.db-shm", "finish.db-wal", "finish.db-shm"})
        EXPECT_TRUE(QFile::exists(Path(side))) << side;

    ASSERT_TRUE(m->deleteData("task", 0));
    ASSERT_TRUE(m->insertData("task", "finished", 1));
    EXPECT_EQ(OutsideReaderCount(download, SqlMgr::kDefaultDownloadKey, "DOWNLOAD_DATA", "task"), 0);
    EXPECT_EQ(OutsideReaderCount(finish, SqlMgr::kDefaultFinishKey, "FINISH_DATA", "task"), 1);
    EXPECT_GT(LocksHeldOn(download), 0);
    EXPECT_GT(LocksHeldOn(finish), 0);

    // The next start sees the task finished, once.
    SqlMgr::releaseInstance();
    Open();
    EXPECT_TRUE(All(0).isEmpty());
    EXPECT_EQ(All(1), QStringList{"finished"});
}

namespace {

// A database as an older version left it, keyed by the library itself with
// the passphrase, holding the rows (index and data) given.
bool MakeOlderDb(const QString &path, const char *passphrase, const char *table,
                 const std::vector<std::pair<const char *, const char *>> &rows)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
              sqlite3_key(db, passphrase, int(std::strlen(passphrase))) == SQLITE_OK &&
              sqlite3_exec(db,
                           (std::string("CREATE TABLE ") + table +
                            "(task_index TEXT PRIMARY KEY,time TEXT NOT NULL,data BLOB NOT NULL);")
                               .c_str(),
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto &row : rows) {
        sqlite3_stmt *st = nullptr;
        ok = ok &&
             sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + table + " VALUES(?,'t',?)").c_str(), -1, &st,
                                nullptr) == SQLITE_OK &&
             sqlite3_bind_text(st, 1, row.first, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_blob(st, 2, row.second, int(std::strlen(row.second)), SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

} // namespace

// An older version kept the databases in the program folder; their rows are
// the user's tasks. The first start takes them over (with the key file
// beside them) into the user's folder, once: the older files go. A key is
// the whole text after the equals sign, commas and semicolons included: the
// older files are keyed here with the text as written, not as any reader of
// the key file would take it.
TEST_F(SqlMgrTest, OlderFilesInTheProgramFolderAreTakenOverOnce)
{
    const struct {
        const char *name;
        const char *downloadKey, *finishKey;
    } rows[] = {
        {"plain keys", "11111111111111111111111111111111", "22222222222222222222222222222222"},
        {"keys with a comma and a semicolon", "1111111111111111,1111111111111111", "2222222222222222;2222222222222222"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString app = root.filePath("app"), state = root.filePath("state");
        ASSERT_TRUE(QDir().mkpath(app));
        ASSERT_TRUE(QDir().mkpath(state));
        UseFolder(app);
        QFile key(app + "/" + SqlMgr::kKeyFileName);
        ASSERT_TRUE(key.open(QIODevice::WriteOnly));
        key.write(QByteArray("[Database]\nDownloadDbKey=") + row.downloadKey + "\nFinishDbKey=" + row.finishKey + "\n");
        key.close();
        ASSERT_TRUE(MakeOlderDb(app + "/download.db", row.downloadKey, "DOWNLOAD_DATA",
                                {{"u1", "unfinished 1"}, {"u2", "unfinished 2"}}));
        ASSERT_TRUE(MakeOlderDb(app + "/finish.db", row.finishKey, "FINISH_DATA", {{"f1", "finished 1"}}));

        SqlMgr::SetFolderForTest(state);
        SqlMgr *m = nullptr;
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "first start" : "second start");
            suite::LogCapture log;
            m = Open();
            EXPECT_EQ(All(0), (QStringList{"unfinished 1", "unfinished 2"}));
            EXPECT_EQ(All(1), QStringList{"finished 1"});
            EXPECT_EQ(m->dbPath(0), state + "/download.db");
            for (const char *name : {"download.db", "finish.db", "DlDbKey.ini", "download.db-wal", "finish.db-wal"})
                EXPECT_FALSE(QFile::exists(app + "/" + name)) << name;
            EXPECT_FALSE(log.Contains("could not be taken over")) << log.Text();
            // A task deleted after the take-over stays deleted.
            if (start == 0) {
                ASSERT_TRUE(m->insertData("u3", "unfinished 3", 0) && m->deleteData("u3", 0));
            }
            SqlMgr::releaseInstance();
        }
    }
    UseFolder(dir.path());
}

namespace {

QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// An older file the take-over leaves is named in the log with the reason.
// One it may take is only read: a program folder the user may not write (an
// installation's, 0755 of root) still gives its tasks up, once, with
// nothing made beside the file; a mark in the user's folder says it was
// read. A file whose write-ahead log or journal (which may hold its last
// rows) is not the user's plain file is left whole, and said.
TEST_F(SqlMgrTest, TheTakeOverReadsWithoutWritingAndSaysWhatItLeaves)
{
    enum Side { kNoSide, kLinkedLog, kFifoLog, kOthersLog, kLinkedJournal };
    struct Case {
        const char *name;
        bool linked;   // download.db of the program folder is a link to the user's own file
        bool readOnly; // the program folder cannot be written
        Side side;     // beside download.db of the program folder
        QStringList taken;
        const char *logged;
    } cases[] = {
        {"a link", true, false, kNoSide, {}, "download db of the program folder is a link: not taken over"},
        {"a folder the user may not write",
         false,
         true,
         kNoSide,
         {"older 1", "older 2"},
         "download db of the program folder cannot be removed"},
        {"its -wal a link",
         false,
         false,
         kLinkedLog,
         {},
         "download db of the program folder could not be taken over (its -wal is a link); left in place"},
        {"its -wal a FIFO",
         false,
         false,
         kFifoLog,
         {},
         "download db of the program folder could not be taken over (its -wal is not a plain file); left in place"},
        {"its -journal a link",
         false,
         false,
         kLinkedJournal,
         {},
         "download db of the program folder could not be taken over (its -journal is a link); left in place"},
        // Last: only root can give a file away.
        {"its -wal another user's",
         false,
         false,
         kOthersLog,
         {},
         "download db of the program folder could not be taken over (its -wal belongs to another user (uid 65534)); "
         "left in place"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.side == kOthersLog && ::geteuid() != 0)
            GTEST_SKIP() << "the rows before ran; a -wal of another user needs root to make here";
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString app = root.filePath("app"), state = root.filePath("state"), elsewhere = root.filePath("else");
        for (const QString &folder : {app, state, elsewhere}) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        // The rows, as an older version left them (write-ahead log mode).
        UseFolder(c.linked ? elsewhere : app);
        SqlMgr *m = Open();
        ASSERT_TRUE(m->insertData("o1", "older 1", 0) && m->insertData("o2", "older 2", 0));
        SqlMgr::releaseInstance();
        if (c.linked) {
            ASSERT_TRUE(QFile::link(elsewhere + "/download.db", app + "/download.db"));
        }
        const QByteArray wal = QFile::encodeName(app + "/download.db-wal");
        if (c.side != kNoSide) {
            ASSERT_TRUE(QFile::remove(app + "/finish.db")); // the download db's case alone
        }
        switch (c.side) {
        case kNoSide:
            break;
        case kLinkedLog:
            ASSERT_TRUE(QFile::link(elsewhere + "/some.db-wal", app + "/download.db-wal"));
            break;
        case kFifoLog:
            ASSERT_EQ(::mkfifo(wal.constData(), 0600), 0);
            break;
        case kOthersLog: {
            QFile other(app + "/download.db-wal");
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.close();
            ASSERT_EQ(::chown(wal.constData(), 65534, 65534), 0);
            break;
        }
        case kLinkedJournal:
            ASSERT_TRUE(QFile::link(elsewhere + "/some.db-journal", app + "/download.db-journal"));
            break;
        }
        Appfun::SetAppDirForTest(app);
        SqlMgr::SetFolderForTest(state);
        if (c.readOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0555), 0);
        }
        const QStringList before = Entries(app);
        QStringList expected = c.taken;
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "first start" : "second start");
            suite::LogCapture log;
            {
                // As any user meets the modes: root writes everywhere.
                const suite::ThreadObeysFileModes modes;
                ASSERT_TRUE(modes.Active());
                m = Open();
            }
            EXPECT_EQ(All(0), expected);
            if (start == 0 && !expected.isEmpty()) {
                ASSERT_TRUE(m->deleteData("o2", 0)) << "a task deleted after the take-over stays deleted";
            }
            SqlMgr::releaseInstance();
            EXPECT_EQ(Entries(app), before) << "nothing made or removed in the program folder";
            if (start == 0 || c.taken.isEmpty()) {
                EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
            }
            if (c.side == kNoSide) {
                EXPECT_FALSE(log.Contains("could not be taken over")) << log.Text();
            }
            if (!expected.isEmpty())
                expected = QStringList{"older 1"};
        }
        ::chmod(QFile::encodeName(app).constData(), 0700);
        if (c.linked) {
            // The file the link names is left as it was.
            UseFolder(elsewhere);
            Open();
            EXPECT_EQ(All(0), (QStringList{"older 1", "older 2"}));
            SqlMgr::releaseInstance();
        }
    }
    UseFolder(dir.path());
}

namespace {

constexpr uid_t kOtherUser = 65534;

// Runs `work` in a child process of another user whose state folder is
// `state`: 0 when it returned true, 1 when false, 3 when the user could not
// be taken.
int RunAsOtherUser(const QString &state, const std::function<bool()> &work)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const suite::ScopedEnvironment environment("XDG_STATE_HOME", QFile::encodeName(state).constData());
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            _exit(3);
        const bool ok = work();
        SqlMgr::releaseInstance();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// What the download program does with its databases: open both at its
// start, and rewrite both from its lists when it quits.
bool StartAndQuit(const QStringList &unfinished)
{
    SqlMgr *m = SqlMgr::getInstance();
    m->init(0);
    m->init(1);
    bool ok = m->beginRewrite(0);
    for (const QString &index : unfinished)
        ok = ok && m->insertData(index, index, 0);
    ok = m->commitRewrite(0) && ok;
    ok = m->beginRewrite(1) && m->commitRewrite(1) && ok;
    SqlMgr::releaseInstance();
    return ok;
}

} // namespace

// Two users of one installation whose program folder both may write. The
// second one's program can open none of the first one's files (0600): it
// must neither take them as empty and rewrite them nor remove them, and
// each user keeps their own tasks from then on.
TEST_F(SqlMgrTest, AnotherUserLeavesTheFirstUsersTasksAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: only root can run a second program as another user here (a user namespace "
                        "maps no uid but this user's own); ProgramFolderFilesThatCannotBeReadAreLeftAlone runs the "
                        "part that needs no second user";
    const QString app = dir.filePath("app"), mine = dir.filePath("mine"), theirs = dir.filePath("theirs");
    for (const QString &folder : {app, mine, theirs}) {
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(app).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0700), 0);

    // The first user's tasks, as an older version left them in the program folder.
    UseFolder(app);
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("mine", "mine", 0));
    ASSERT_TRUE(m->insertData("done", "done", 1));
    SqlMgr::releaseInstance();
    SqlMgr::SetFolderForTest(QString());

    // The second user starts and quits: with no tasks, then with one.
    ASSERT_EQ(RunAsOtherUser(theirs,
                             [] {
                                 suite::LogCapture log;
                                 return StartAndQuit({}) &&
                                        log.Contains("download db of the program folder belongs to another user");
                             }),
              0)
        << "the second user's program failed or did not say why it left the files (is the test folder open to "
           "other users?)";
    ASSERT_EQ(RunAsOtherUser(theirs, [] { return StartAndQuit({"theirs"}); }), 0);
    for (const char *name : {"download.db", "finish.db", "DlDbKey.ini"})
        EXPECT_TRUE(QFile::exists(app + "/" + name)) << name;

    // The first user's next start finds every task and takes the files over.
    suite::ScopedEnvironment environment;
    environment.Set("XDG_STATE_HOME", mine);
    m = Open();
    EXPECT_EQ(All(0), QStringList{"mine"});
    EXPECT_EQ(All(1), QStringList{"done"});
    SqlMgr::releaseInstance();
    EXPECT_FALSE(QFile::exists(app + "/download.db"));

    // From then on each sees only their own, whatever the other saves.
    const auto seesOnly = [](const QStringList &expected) {
        SqlMgr *other = SqlMgr::getInstance();
        QStringList rows;
        return other->init(0) && other->selectAllDownloadData(rows) && rows == expected;
    };
    EXPECT_EQ(RunAsOtherUser(theirs, [&] { return seesOnly({"theirs"}); }), 0);
    ASSERT_EQ(RunAsOtherUser(theirs, [] { return StartAndQuit({}); }), 0);
    ASSERT_TRUE(StartAndQuit({"mine"}));
    m = Open();
    EXPECT_EQ(All(0), QStringList{"mine"});
    SqlMgr::releaseInstance();
}

// The files of the program folder that this user's program cannot read (an
// older version's, closed to it) are neither taken as empty, rewritten nor
// removed, and the log says why: the user's own tasks go to their own
// folder, and the files keep their rows for whoever can read them. Runs as
// any user; AnotherUserLeavesTheFirstUsersTasksAlone has a real second user.
TEST_F(SqlMgrTest, ProgramFolderFilesThatCannotBeReadAreLeftAlone)
{
    const QString app = dir.filePath("app"), state = dir.filePath("state");
    ASSERT_TRUE(QDir().mkpath(app) && QDir().mkpath(state));
    UseFolder(app);
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("older", "older", 0) && m->insertData("done", "older done", 1));
    SqlMgr::releaseInstance();
    const QStringList files = Entries(app);
    for (const QString &name : files) {
        ASSERT_EQ(::chmod(QFile::encodeName(app + "/" + name).constData(), 0), 0);
    }
    SqlMgr::SetFolderForTest(state);
    {
        suite::LogCapture log;
        const suite::ThreadObeysFileModes modes;
        ASSERT_TRUE(modes.Active());
        ASSERT_TRUE(StartAndQuit({}));
        ASSERT_TRUE(StartAndQuit({"mine"}));
        EXPECT_EQ(Entries(app), files);
        EXPECT_TRUE(log.Contains("download db of the program folder could not be taken over (cannot be opened"))
            << log.Text();
        m = Open();
        EXPECT_EQ(All(0), QStringList{"mine"});
        EXPECT_TRUE(All(1).isEmpty());
        SqlMgr::releaseInstance();
    }
    for (const QString &name : files) {
        ::chmod(QFile::encodeName(app + "/" + name).constData(), 0600);
    }
    UseFolder(app);
    Open();
    EXPECT_EQ(All(0), QStringList{"older"});
    EXPECT_EQ(All(1), QStringList{"older done"});
    SqlMgr::releaseInstance();
    UseFolder(dir.path());
}
