// Task database rates: the keyed manager beside plain SQLite (same library,
// no key) in WAL mode with synchronous NORMAL, 1,000 tasks per run.
// BENCH_DIR chooses the folder (default: the current folder), since the
// figures depend on the file system's flush cost.
#include "download/engine/Appfun.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/StoredTaskRecord.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kTasks = 1000;

QString BaseDir()
{
    const char *env = std::getenv("BENCH_DIR");
    return env && *env ? QString::fromLocal8Bit(env) : QDir::currentPath();
}

QString TaskJson(int i)
{
    // About the size of a stored task record.
    return QStringLiteral("{\"strTaskIndex\":\"%1\",\"AppKey\":\"c2NyYW1ibGVkLWtleQ==\",\"AccessToken\":"
                          "\"c2NyYW1ibGVkLXRva2VuLXRleHQtb2YtYS1mZXctZG96ZW4tYnl0ZXM=\",\"QUVEXAuthAddr\":"
                          "\"https://auth.example.test\",\"QUVEXPlatAddr\":\"https://plat.example.test\","
                          "\"strStartTime\":\"2026-12-14 08:00:00\",\"strEndTime\":\"2026-12-14 09:00:00\","
                          "\"strStoreName\":\"Store %1\",\"strDeviceSerial\":\"D%1\",\"strChannelName\":"
                          "\"Channel %1\",\"iChannelNo\":1,\"videoType\":1,\"deviceClass\":0,\"Percent\":%2,"
                          "\"filePath\":\"/home/user/Downloads/Store_%1_Channel_20261214.mp4\"}")
        .arg(i)
        .arg(0.0);
}

QString IndexOf(int i)
{
    return QStringLiteral("9f1c2a4e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
}

// --- keyed manager ---------------------------------------------------------

struct ManagerDb {
    QTemporaryDir dir{BaseDir() + QStringLiteral("/dlbench-XXXXXX")};
    SqlMgr *mgr;
    ManagerDb()
    {
        Appfun::SetAppDirForTest(dir.path());
        mgr = SqlMgr::getInstance();
        mgr->init(SqlMgr::DOWNLOAD_DB);
    }
    ~ManagerDb()
    {
        SqlMgr::releaseInstance();
        Appfun::SetAppDirForTest(QString());
    }
};

void BM_KeyedInsert(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<ManagerDb>();
        state.ResumeTiming();
        for (int i = 0; i < kTasks; ++i)
            benchmark::DoNotOptimize(db->mgr->insertData(IndexOf(i), TaskJson(i), 0));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_KeyedProgressUpdate(benchmark::State &state)
{
    ManagerDb db;
    for (int i = 0; i < kTasks; ++i)
        db.mgr->insertData(IndexOf(i), TaskJson(i), 0);
    for (auto _ : state) {
        for (int i = 0; i < kTasks; ++i)
            benchmark::DoNotOptimize(db.mgr->updateData(IndexOf(i), TaskJson(i), 0));
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

// The save at quit: a rewrite, one stored task row per task (the form and
// the look-up the program uses), the commit with its rename.
void BM_KeyedSaveAtQuit(benchmark::State &state)
{
    std::vector<STORED_TASK> tasks(kTasks);
    for (int i = 0; i < kTasks; ++i) {
        tasks[size_t(i)].strTaskIndex = IndexOf(i);
        tasks[size_t(i)].strDeviceSerial = QStringLiteral("D%1").arg(i);
        tasks[size_t(i)].strChannelName = QStringLiteral("Channel %1").arg(i);
        tasks[size_t(i)].AccessToken = QStringLiteral("token-text-of-a-few-dozen-bytes");
        tasks[size_t(i)].filePath = QStringLiteral("/home/user/Downloads/Store_%1.mp4").arg(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<ManagerDb>();
        state.ResumeTiming();
        db->mgr->beginRewrite(SqlMgr::DOWNLOAD_DB);
        for (const STORED_TASK &task : tasks)
            benchmark::DoNotOptimize(StoredTaskRecord::Store(task));
        benchmark::DoNotOptimize(db->mgr->commitRewrite(SqlMgr::DOWNLOAD_DB));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

// --- plain SQLite, WAL + synchronous NORMAL ----------------------------------

struct PlainDb {
    QTemporaryDir dir{BaseDir() + QStringLiteral("/dlbench-XXXXXX")};
    sqlite3 *db = nullptr;
    explicit PlainDb(const char *key = nullptr)
    {
        sqlite3_open((dir.path() + QStringLiteral("/plain.db")).toUtf8().constData(), &db);
        if (key)
            sqlite3_key(db, key, 32);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS DOWNLOAD_DATA(task_index TEXT PRIMARY KEY,"
                     "time TEXT NOT NULL,data BLOB NOT NULL);",
                     nullptr, nullptr, nullptr);
    }
    ~PlainDb() { sqlite3_close(db); }
    // One statement per call, prepared each time, as the manager does.
    bool Run(const char *sql, const QByteArray &a, const QByteArray &b, const QByteArray &c)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 3, c.constData(), c.size(), SQLITE_TRANSIENT);
        const bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    }
};

const QByteArray kTime = "2026-12-14 08:00:00";

void PlainInsert(benchmark::State &state, const char *key)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<PlainDb>(key);
        state.ResumeTiming();
        for (int i = 0; i < kTasks; ++i)
            benchmark::DoNotOptimize(
                db->Run("insert into DOWNLOAD_DATA values(?,?,?);", IndexOf(i).toUtf8(), kTime, TaskJson(i).toUtf8()));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

void PlainUpdate(benchmark::State &state, const char *key)
{
    PlainDb db(key);
    for (int i = 0; i < kTasks; ++i)
        db.Run("insert into DOWNLOAD_DATA values(?,?,?);", IndexOf(i).toUtf8(), kTime, TaskJson(i).toUtf8());
    for (auto _ : state) {
        for (int i = 0; i < kTasks; ++i)
            benchmark::DoNotOptimize(db.Run("update DOWNLOAD_DATA set time=?2,data=?3 where task_index=?1;",
                                            IndexOf(i).toUtf8(), kTime, TaskJson(i).toUtf8()));
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_PlainWalInsert(benchmark::State &state)
{
    PlainInsert(state, nullptr);
}
void BM_PlainWalProgressUpdate(benchmark::State &state)
{
    PlainUpdate(state, nullptr);
}
// Same journal settings with the key: separates the cipher's cost from the
// journal's.
void BM_KeyedWalInsert(benchmark::State &state)
{
    PlainInsert(state, SqlMgr::kDefaultDownloadKey);
}
void BM_KeyedWalProgressUpdate(benchmark::State &state)
{
    PlainUpdate(state, SqlMgr::kDefaultDownloadKey);
}

} // namespace

BENCHMARK(BM_KeyedInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedSaveAtQuit)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainWalInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainWalProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedWalInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedWalProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
