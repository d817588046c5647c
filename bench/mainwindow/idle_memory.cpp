// Memory at rest: the video program as a user runs it, started by its host
// (this benchmark, through the pipe, in a throw-away application folder as
// an installation ships it), its window shown and initialised by the page's
// "Init", then idle; against a bare Qt window with the same font
// substitutions and no GL (this program started with "--bare-window").
// Beside them the program started without a host, before any
// initialisation. All three are started in each round, in turning order;
// each is left to settle (resident size still for a second), then its
// resident size (VmRSS) and the number of shared libraries it maps are read
// from /proc; each round is printed, the columns are medians: "vorla_mb" (hosted), "bare_mb", "ratio" (hosted /
// bare, goal: at most 1.5), "unhosted_mb" and "unhosted_ratio", the
// libraries of each. The platform is the caller's display (offscreen only
// without one), the same for all three.
#include "CE2eHarness.h"
#include "CenterServiceImply.h"
#include "fontmap/FontMap.h"
#include "proto/Commands.h"
#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kSettleMs = 1500;
constexpr int kStartLimitMs = 30000;

struct Sample {
    double rssMb = 0;
    int libraries = 0;
};

Sample Measure(qint64 pid)
{
    Sample s;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                s.rssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> libraries;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash >= 0 && line.indexOf(".so", slash) >= 0)
                libraries.insert(line.mid(slash));
        }
    s.libraries = libraries.size();
    return s;
}

Sample Median(std::vector<Sample> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.rssMb < b.rssMb; });
    return samples[samples.size() / 2];
}

long RssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Lets the program settle, then waits (bounded) until its resident size has
// held within 1 MB for a second.
void Settle(qint64 pid)
{
    QThread::msleep(kSettleMs);
    long rss = RssKb(pid);
    QElapsedTimer still, limit;
    still.start();
    limit.start();
    while (still.elapsed() < 1000 && limit.elapsed() < kStartLimitMs) {
        QThread::msleep(50);
        const long now = RssKb(pid);
        if (std::labs(now - rss) > 1024) {
            rss = now;
            still.restart();
        }
    }
}

void End(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// Starts the program, waits until ready() holds, lets it settle, measures
// and ends it with SIGTERM.
template <typename Ready>
Sample Run(const QString &program, const QStringList &args, const QProcessEnvironment &env, Ready ready)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    while (!ready(process) && timer.elapsed() < kStartLimitMs && process.state() == QProcess::Running)
        QThread::msleep(20);
    Settle(process.processId());
    const Sample s = Measure(process.processId());
    End(process);
    return s;
}

// The host's end of the pipe: which of the program's events have come.
struct Host {
    CenterServiceImply service;
    std::atomic<void *> connection{nullptr};
    std::mutex mutex;
    bool initDone = false;
    int versions = 0;

    static void OnFire(int cmd, const char *text, int, void *user)
    {
        if (cmd != ocx::kFireWebEvent)
            return;
        auto *self = static_cast<Host *>(user);
        const QString name = QJsonDocument::fromJson(QByteArray(text)).object().value("eventName").toString();
        std::lock_guard<std::mutex> lock(self->mutex);
        if (name == QLatin1String("FireInitResult"))
            self->initDone = true;
        else if (name == QLatin1String("FireOcxVersion"))
            ++self->versions;
    }
    bool Page(const QString &funcName, const QJsonObject &arguments = {})
    {
        const QJsonObject command{{"funcName", funcName}, {"arguments", arguments}};
        return service.SendMsg(connection.load(), ocx::kCmdWebRequest,
                               QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString(), std::string(), -1,
                               nullptr);
    }
    template <typename Pred> bool WaitUntil(Pred pred)
    {
        QElapsedTimer timer;
        timer.start();
        while (!pred()) {
            if (timer.elapsed() > kStartLimitMs)
                return false;
            QThread::msleep(10);
        }
        return true;
    }
};

// The program as its host starts it: linked through the pipe, its window
// shown, the page's "Init" run (a "GetOCXVersion" after it answered).
Sample RunHosted(const QString &appDir, const QProcessEnvironment &env)
{
    Host host;
    host.service.SetFireInfoCallBack(&Host::OnFire, &host);
    host.service.SetConnectCallBack([&host](void *c) { host.connection.store(c); });
    const QString pipeId = QUuid::createUuid().toString().toUpper();
    if (!host.service.Start(pipeId.toStdString())) {
        std::fprintf(stderr, "cannot serve the pipe\n");
        return {};
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setWorkingDirectory(appDir);
    process.start(appDir + QStringLiteral("/Vorla"), {pipeId + QStringLiteral(":")});
    const bool ready =
        process.waitForStarted() && host.WaitUntil([&] { return host.connection.load() != nullptr; }) &&
        host.service.SendMsg(host.connection.load(), ocx::kCmdShowWindow, std::string(), std::string(), -1, nullptr) &&
        host.WaitUntil([&] {
            std::lock_guard<std::mutex> lock(host.mutex);
            return host.initDone;
        }) &&
        host.Page(QStringLiteral("Init"),
                  QJsonObject{{"response",
                               QJsonObject{{"data", QJsonObject{{"quvexToken", "token"}, {"appKey", "bench"}}}}}}) &&
        host.Page(QStringLiteral("GetOCXVersion")) && host.WaitUntil([&] {
            std::lock_guard<std::mutex> lock(host.mutex);
            return host.versions > 0;
        });
    Sample s;
    if (ready) {
        Settle(process.processId());
        s = Measure(process.processId());
    } else {
        std::fprintf(stderr, "the hosted program did not start, link and initialise\n");
    }
    host.service.Stop(); // the program ends with its host
    if (!process.waitForFinished(5000))
        End(process);
    return s;
}

void IdleMemory(benchmark::State &state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TRESSIC_CONSOLE"), QStringLiteral("off"));
    // An installation's folder, inside the build tree so its files can be links.
    QTemporaryDir appDir(dir + QStringLiteral("/../idle-XXXXXX"));
    QString why;
    if (!appDir.isValid() || !CE2eHarness::PlaceShippedFiles(dir, appDir.path(), &why)) {
        state.SkipWithError(("no application folder: " + why).toStdString().c_str());
        return;
    }
    {
        QFile ini(appDir.path() + QStringLiteral("/Vorla.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Ability]\nopenSound=1\n"); // no first-start question
    }
    std::vector<Sample> vorla, unhosted, bare;
    int rounds = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment runEnv = env;
        runEnv.insert(QStringLiteral("HOME"), home.path());
        runEnv.insert(QStringLiteral("TRESSIC_LOG_DIR"), home.path() + QStringLiteral("/logs"));
        runEnv.remove(QStringLiteral("XDG_CONFIG_HOME"));
        runEnv.remove(QStringLiteral("XDG_STATE_HOME"));
        // The pipe's socket folder, the same for both ends.
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        runEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/run")).toUtf8());
        const QString log = home.path() + QStringLiteral("/logs/Vorla.log");
        auto vorlaShown = [&log](QProcess &) {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("main window shown");
        };
        auto bareShown = [](QProcess &p) { return p.waitForReadyRead(20) && p.readAll().contains("shown"); };
        Sample v, u, b;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((rounds + turn) % 3) {
            case 0:
                v = RunHosted(appDir.path(), runEnv);
                break;
            case 1:
                b = Run(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, runEnv, bareShown);
                break;
            default:
                u = Run(dir + QStringLiteral("/Vorla"), {}, runEnv, vorlaShown);
                break;
            }
        }
        std::printf("round %d: hosted %.1f MB, bare %.1f MB (%.2f), unhosted %.1f MB (%.2f)\n", rounds + 1, v.rssMb,
                    b.rssMb, b.rssMb > 0 ? v.rssMb / b.rssMb : 0, u.rssMb, b.rssMb > 0 ? u.rssMb / b.rssMb : 0);
        std::fflush(stdout);
        vorla.push_back(v);
        unhosted.push_back(u);
        bare.push_back(b);
        ++rounds;
    }
    // Medians: one start that goes wrong on a loaded machine does not move them.
    const Sample v = Median(vorla), u = Median(unhosted), b = Median(bare);
    state.counters["vorla_mb"] = v.rssMb;
    state.counters["bare_mb"] = b.rssMb;
    state.counters["ratio"] = b.rssMb > 0 ? v.rssMb / b.rssMb : 0;
    state.counters["unhosted_mb"] = u.rssMb;
    state.counters["unhosted_ratio"] = b.rssMb > 0 ? u.rssMb / b.rssMb : 0;
    state.counters["vorla_libs"] = v.libraries;
    state.counters["unhosted_libs"] = u.libraries;
    state.counters["bare_libs"] = b.libraries;
    std::printf(
        "platform %s, medians of %d rounds: hosted %.1f MB, bare %.1f MB, ratio %.2f (goal <= 1.5); "
        "unhosted %.1f MB, ratio %.2f\n",
        qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("display ") + env.value("DISPLAY"))),
        rounds, v.rssMb, b.rssMb, b.rssMb > 0 ? v.rssMb / b.rssMb : 0, u.rssMb, b.rssMb > 0 ? u.rssMb / b.rssMb : 0);
}

BENCHMARK(IdleMemory)->Iterations(6)->Unit(benchmark::kMillisecond);

int BareWindow(int argc, char **argv)
{
    qtstart::WithoutGl();
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    QMainWindow window;
    auto *label = new QLabel(QStringLiteral("Vorla 视频 0123456789"));
    window.setCentralWidget(label);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    std::printf("shown\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return BareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
