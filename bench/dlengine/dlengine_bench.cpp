// Task database rates: the keyed manager beside plain SQLite (same library,
// no key) in WAL mode with synchronous NORMAL, 1,000 tasks per run; and the
// save at quit of 1,000 and 10,000 tasks beside plain SQLite doing the same
// steps with the same journal settings, rounds interleaved.
// BENCH_DIR chooses the folder (default: the current folder), since the
// figures depend on the file system's flush cost.
#include "download/engine/Appfun.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/StoredTaskRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../common/BenchCpu.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

const QByteArray kTime = "2026-12-14 08:00:00";

STORED_TASK FullTask(int i)
{
    STORED_TASK t;
    t.strTaskIndex = IndexOf(i);
    t.AppKey = QStringLiteral("scrambled-key");
    t.AccessToken = QStringLiteral("token-text-of-a-few-dozen-bytes");
    t.QUVEXAuthAddr = QStringLiteral("https://auth.example.test");
    t.QUVEXPlatAddr = QStringLiteral("https://plat.example.test");
    t.strStartTime = QStringLiteral("2026-12-14 08:00:00");
    t.strEndTime = QStringLiteral("2026-12-14 09:00:00");
    t.strStoreName = QStringLiteral("Store %1").arg(i);
    t.strDeviceSerial = QStringLiteral("D%1").arg(i);
    t.strChannelName = QStringLiteral("Channel %1").arg(i);
    t.iChannelNo = 1;
    t.filePath = QStringLiteral("/home/user/Downloads/Store_%1_Channel_20261214.mp4").arg(i);
    t.strUserName = QStringLiteral("user");
    t.Width = 1920;
    t.Height = 1080;
    return t;
}

double MsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void FsyncPath(const QByteArray &path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The reference save: plain SQLite (no key) given the finished row texts.
// Like the manager, it first closes the file it kept open (WAL, synchronous
// NORMAL, its table written through the log: the close checkpoints it);
// then a fresh file, one transaction with one prepared insert run per row,
// close, fsync, rename over the old file, fsync of the folder. The fresh
// file's settings are one of the three below.
const char *const kUsualJournal = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
const char *const kRewriteJournal = "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;";
// The keyed files' page size (their format): a row of a task fills a page.
const char *const kRewriteKeyedPages = "PRAGMA page_size=1024; PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF;";

bool PlainSave(const QString &folder, sqlite3 *kept, const std::vector<QByteArray> &indexes,
               const std::vector<QByteArray> &rows, const char *settings)
{
    bool ok = sqlite3_close(kept) == SQLITE_OK;
    const QByteArray fresh = QFile::encodeName(folder + QStringLiteral("/plain.db.rewrite"));
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/plain.db"));
    sqlite3 *db = nullptr;
    if (sqlite3_open(fresh.constData(), &db) != SQLITE_OK)
        return false;
    sqlite3_exec(db, settings, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS DOWNLOAD_DATA(task_index TEXT PRIMARY KEY,"
                 "time TEXT NOT NULL,data BLOB NOT NULL);",
                 nullptr, nullptr, nullptr);
    ok = sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_stmt *st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "insert into DOWNLOAD_DATA values(?,?,?);", -1, &st, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < rows.size(); ++i) {
        sqlite3_bind_text(st, 1, indexes[i].constData(), indexes[i].size(), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, kTime.constData(), kTime.size(), SQLITE_STATIC);
        sqlite3_bind_blob(st, 3, rows[i].constData(), rows[i].size(), SQLITE_STATIC);
        ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    FsyncPath(fresh, O_RDONLY);
    ok = ok && ::rename(fresh.constData(), path.constData()) == 0;
    FsyncPath(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY);
    return ok;
}

// The file the program keeps open between saves, as the manager opens it.
sqlite3 *OpenKept(const QString &folder)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(folder + QStringLiteral("/plain.db")).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE IF NOT EXISTS DOWNLOAD_DATA(task_index TEXT PRIMARY KEY,"
                 "time TEXT NOT NULL,data BLOB NOT NULL);",
                 nullptr, nullptr, nullptr);
    return db;
}

// The save at quit (the close of the file kept open, rows built from the
// tasks, the keyed rewrite, commit, rename; the saved file is opened again
// on its first use, after the save) beside the plain references, six
// rounds, the order rotating. Headline: ours beside plain SQLite doing the
// same steps with the same journal settings (in memory, no sync): ours_ms,
// plain_ms, ratio (the median of the rounds' ratios). Beside it the same
// reference with the keyed files' 1 KiB pages (plain_1k_ms, ratio_1k: what
// the format costs, apart from the key), and the reference with the usual
// journal (WAL, synchronous NORMAL: plain_wal_ms, ratio_wal), which writes
// every page twice and so flatters ours; the load before and after.
void BM_SaveAtQuitBesidePlainSqlite(benchmark::State &state)
{
    const int count = int(state.range(0));
    std::vector<STORED_TASK> tasks;
    std::vector<QByteArray> indexes, rows;
    for (int i = 0; i < count; ++i) {
        tasks.push_back(FullTask(i));
        indexes.push_back(IndexOf(i).toUtf8());
        rows.push_back(StoredTaskRecord::ToJson(tasks.back()).toUtf8());
    }
    // Per reference: its settings, its times, ours beside it.
    struct Reference {
        const char *settings;
        std::vector<double> ms, ratios;
    };
    Reference same{kRewriteJournal, {}, {}}, small{kRewriteKeyedPages, {}, {}}, wal{kUsualJournal, {}, {}};
    Reference *const references[] = {&same, &small, &wal};
    constexpr int kTurns = 4;
    std::vector<double> ours;
    const double loadBefore = bench::LoadAverage();
    bool ok = true;
    const auto runPlain = [&](const char *settings) {
        QTemporaryDir dir(BaseDir() + QStringLiteral("/dlbench-XXXXXX"));
        sqlite3 *kept = OpenKept(dir.path());
        const auto began = std::chrono::steady_clock::now();
        ok = PlainSave(dir.path(), kept, indexes, rows, settings) && ok;
        return MsSince(began);
    };
    for (auto _ : state) {
        for (int round = 0; round < 6; ++round) {
            double o = 0, p[kTurns - 1] = {};
            for (int turn = 0; turn < kTurns; ++turn) {
                const int which = (turn + round) % kTurns;
                if (which > 0) {
                    p[which - 1] = runPlain(references[which - 1]->settings);
                    continue;
                }
                ManagerDb db; // the old file exists: the save replaces it
                const auto began = std::chrono::steady_clock::now();
                ok = db.mgr->beginRewrite(SqlMgr::DOWNLOAD_DB) && ok;
                for (const STORED_TASK &task : tasks)
                    ok = StoredTaskRecord::Store(task) && ok;
                ok = db.mgr->commitRewrite(SqlMgr::DOWNLOAD_DB) && ok;
                o = MsSince(began);
            }
            ours.push_back(o);
            for (int i = 0; i < kTurns - 1; ++i) {
                references[i]->ms.push_back(p[i]);
                references[i]->ratios.push_back(p[i] > 0 ? o / p[i] : 0);
            }
        }
        state.SetIterationTime(Median(ours) / 1000);
    }
    if (!ok)
        state.SkipWithError("a save failed");
    state.counters["ours_ms"] = Median(ours);
    state.counters["plain_ms"] = Median(same.ms);
    state.counters["ratio"] = Median(same.ratios);
    state.counters["plain_1k_ms"] = Median(small.ms);
    state.counters["ratio_1k"] = Median(small.ratios);
    state.counters["plain_wal_ms"] = Median(wal.ms);
    state.counters["ratio_wal"] = Median(wal.ratios);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = bench::LoadAverage();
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
BENCHMARK(BM_SaveAtQuitBesidePlainSqlite)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_KeyedProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainWalInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainWalProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedWalInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_KeyedWalProgressUpdate)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
