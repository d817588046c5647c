// Memory at rest: the video program started without a host, its main window
// shown and idle, against a bare Qt window with the same font substitutions
// and no GL (this program started with "--bare-window"), both started in the
// same run, alternately. Each is left to settle, then its resident size
// (VmRSS) and the number of shared libraries it maps are read from /proc.
// Columns: "vorla_mb", "bare_mb", "ratio" (goal: at most 1.5), "vorla_libs"
// and "bare_libs". The platform is the caller's QT_QPA_PLATFORM, offscreen
// when unset.
#include "fontmap/FontMap.h"
#include "qtstart/QtStart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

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

// Starts the program, waits until ready() holds, lets it settle, measures
// and ends it with SIGTERM.
template <typename Ready>
Sample Run(const QString &program, const QStringList &args, const QProcessEnvironment &env, Ready ready)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return {};
    }
    QElapsedTimer timer;
    timer.start();
    while (!ready(process) && timer.elapsed() < kStartLimitMs && process.state() == QProcess::Running)
        QThread::msleep(20);
    QThread::msleep(kSettleMs);
    const Sample s = Measure(process.processId());
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return s;
}

void IdleMemory(benchmark::State &state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TRESSIC_CONSOLE"), QStringLiteral("off"));
    Sample vorla, bare;
    int rounds = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        QProcessEnvironment runEnv = env;
        runEnv.insert(QStringLiteral("HOME"), home.path());
        runEnv.insert(QStringLiteral("TRESSIC_LOG_DIR"), home.path() + QStringLiteral("/logs"));
        runEnv.remove(QStringLiteral("XDG_CONFIG_HOME"));
        runEnv.remove(QStringLiteral("XDG_STATE_HOME"));
        const QString log = home.path() + QStringLiteral("/logs/Vorla.log");
        auto vorlaShown = [&log](QProcess &) {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("main window shown");
        };
        auto bareShown = [](QProcess &p) { return p.waitForReadyRead(20) && p.readAll().contains("shown"); };
        const bool vorlaFirst = rounds % 2 == 0;
        Sample v, b;
        if (vorlaFirst)
            v = Run(dir + QStringLiteral("/Vorla"), {}, runEnv, vorlaShown);
        b = Run(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")}, runEnv, bareShown);
        if (!vorlaFirst)
            v = Run(dir + QStringLiteral("/Vorla"), {}, runEnv, vorlaShown);
        vorla.rssMb += v.rssMb;
        bare.rssMb += b.rssMb;
        vorla.libraries = v.libraries;
        bare.libraries = b.libraries;
        ++rounds;
    }
    state.counters["vorla_mb"] = vorla.rssMb / rounds;
    state.counters["bare_mb"] = bare.rssMb / rounds;
    state.counters["ratio"] = bare.rssMb > 0 ? vorla.rssMb / bare.rssMb : 0;
    state.counters["vorla_libs"] = vorla.libraries;
    state.counters["bare_libs"] = bare.libraries;
}

BENCHMARK(IdleMemory)->Iterations(5)->Unit(benchmark::kMillisecond);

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
