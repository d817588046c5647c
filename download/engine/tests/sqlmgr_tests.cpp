#include "download/engine/Appfun.h"
#include "download/engine/SqlMgr.h"

#include "AppDirTest.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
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
    // Until the commit the old file still holds the old rows.
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Path("download.db")).constData(), &db), SQLITE_OK);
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

TEST_F(SqlMgrTest, CrashBetweenWritingAndRenamingKeepsTheOldRows)
{
    SqlMgr *m = Open();
    ASSERT_TRUE(m->insertData("old1", "o1", 0));
    ASSERT_TRUE(m->insertData("old2", "o2", 0));
    SqlMgr::releaseInstance();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqlMgr *c = SqlMgr::getInstance();
        bool ok = c->init(0) && c->beginRewrite(0) && c->insertData("new1", "n1", 0);
        _exit(ok ? 0 : 1); // dies before the rename
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(QFile::exists(Path("download.db.new")));

    m = SqlMgr::getInstance();
    ASSERT_TRUE(m->init(0));
    EXPECT_FALSE(QFile::exists(Path("download.db.new")));
    EXPECT_EQ(All(0), (QStringList{"o1", "o2"}));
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
