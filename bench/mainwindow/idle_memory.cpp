// Memory at rest: the video program as a user runs it, started by its host
// (this benchmark, through the pipe, in a throw-away application folder as
// an installation ships it), initialised by the page's "Init", its window
// shown (on its own, as this host does not take it in), then idle; against
// a bare Qt window: a program of its own linked with Qt alone
// (bare_qt_window), with the same font substitutions and no GL, on the same
// display, its window of the size the X server gives the program's, shown
// and painted once. Beside them the program started
// without a host, before any initialisation. All three are started in each
// round, in turning order, after one hosted start that is not counted and
// gives the window's size; each is left to settle (resident size still for
// a second), then its resident size (VmRSS), the shared libraries and the
// font files it maps are read from /proc and its window's size from the X
// server. Each round is printed with the load; the columns are medians:
// "vorla_mb" (hosted), "bare_mb", "ratio" (hosted / bare, goal: at most
// 1.5), "unhosted_mb" and "unhosted_ratio", the libraries of each. It runs
// on the caller's X display (xvfb-run on a machine without one), as the
// windows' sizes are read there.
#include "CE2eHarness.h"
#include "CenterServiceImply.h"
#include "proto/Commands.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kSettleMs = 1500;
constexpr int kStartLimitMs = 30000;

// The top-level windows of a process, read from the X server through the
// _NET_WM_PID that Qt sets on each.
class Display {
    template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

public:
    bool Connect()
    {
        m_conn.reset(xcb_connect(nullptr, nullptr));
        if (!m_conn || xcb_connection_has_error(m_conn.get()))
            return false;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn.get())).data->root;
        static const char kPidName[] = "_NET_WM_PID";
        Reply<xcb_intern_atom_reply_t> atom(
            xcb_intern_atom_reply(m_conn.get(), xcb_intern_atom(m_conn.get(), 0, sizeof kPidName - 1, kPidName),
                                  nullptr),
            &std::free);
        m_pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        return m_pidAtom != XCB_ATOM_NONE;
    }
    // The size of the largest shown window of the process (0x0 when none);
    // below a window manager's frames too.
    QSize LargestWindowOf(qint64 pid) { return Largest(m_root, uint32_t(pid), 0); }

private:
    QSize Largest(xcb_window_t parent, uint32_t pid, int depth)
    {
        QSize best;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_conn.get(), xcb_query_tree(m_conn.get(), parent), nullptr), &std::free);
        if (!tree)
            return best;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            QSize found = Shown(children[i], pid);
            if (found.isEmpty() && depth < 2)
                found = Largest(children[i], pid, depth + 1);
            if (found.width() * found.height() > best.width() * best.height())
                best = found;
        }
        return best;
    }
    QSize Shown(xcb_window_t window, uint32_t pid)
    {
        Reply<xcb_get_property_reply_t> owner(
            xcb_get_property_reply(
                m_conn.get(), xcb_get_property(m_conn.get(), 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr),
            &std::free);
        if (!owner || xcb_get_property_value_length(owner.get()) != 4 ||
            *static_cast<const uint32_t *>(xcb_get_property_value(owner.get())) != pid)
            return {};
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_conn.get(), xcb_get_window_attributes(m_conn.get(), window), nullptr),
            &std::free);
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_conn.get(), xcb_get_geometry(m_conn.get(), window), nullptr), &std::free);
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return {};
        return QSize(geometry->width, geometry->height);
    }

    struct Disconnect {
        void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
    };
    std::unique_ptr<xcb_connection_t, Disconnect> m_conn;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

struct Sample {
    double rssMb = 0;
    int libraries = 0;
    QStringList fonts; // the font files mapped, by name
    QSize window;
};

Sample Measure(qint64 pid, Display &display)
{
    Sample s;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                s.rssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QByteArray> libraries;
    QSet<QString> fonts;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash < 0)
                continue;
            const QByteArray path = line.mid(slash);
            if (path.indexOf(".so") >= 0)
                libraries.insert(path);
            else if (path.endsWith(".ttf") || path.endsWith(".ttc") || path.endsWith(".otf"))
                fonts.insert(QFileInfo(QString::fromUtf8(path)).fileName());
        }
    s.libraries = libraries.size();
    s.fonts = fonts.values();
    s.fonts.sort();
    s.window = display.LargestWindowOf(pid);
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
Sample Run(const QString &program, const QStringList &args, const QProcessEnvironment &env, Display &display,
           Ready ready)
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
    const Sample s = Measure(process.processId(), display);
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
Sample RunHosted(const QString &appDir, const QProcessEnvironment &env, Display &display)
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
        }) &&
        // Linked, it stays hidden until a host takes it in, and shows on its
        // own after a bound: this host never does.
        host.WaitUntil([&] { return !display.LargestWindowOf(process.processId()).isEmpty(); });
    Sample s;
    if (ready) {
        Settle(process.processId());
        s = Measure(process.processId(), display);
    } else {
        std::fprintf(stderr, "the hosted program did not start, link, initialise and show its window\n");
    }
    host.service.Stop(); // the program ends with its host
    if (!process.waitForFinished(5000))
        End(process);
    return s;
}

std::string LoadLine()
{
    std::string line;
    std::getline(std::ifstream("/proc/loadavg"), line);
    return line;
}

QString Size(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A run's own home, logs and socket folder; the program reads them from its
// environment, this process's end of the pipe from its own.
struct RunHome {
    QTemporaryDir home;
    QProcessEnvironment env;

    explicit RunHome(const QProcessEnvironment &base) : env(base)
    {
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("TRESSIC_LOG_DIR"), home.path() + QStringLiteral("/logs"));
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.remove(QStringLiteral("XDG_STATE_HOME"));
        QDir(home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(home.path() + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
        qputenv("XDG_RUNTIME_DIR", (home.path() + QStringLiteral("/run")).toUtf8());
    }
};

void IdleMemory(benchmark::State &state)
{
    const QString dir = QCoreApplication::applicationDirPath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString platform = env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Display display;
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() || platform != QLatin1String("xcb") || !display.Connect()) {
        state.SkipWithError("no X display: the windows' sizes are read from the X server (run under xvfb-run -a -s "
                            "\"-screen 0 1920x1080x24\")");
        return;
    }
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
    // Not counted: gives the size of the program's window for the bare one,
    // and every round after it finds the files in the page cache.
    const QSize window = [&] {
        RunHome first(env);
        return RunHosted(appDir.path(), first.env, display).window;
    }();
    if (window.isEmpty()) {
        state.SkipWithError("the hosted program showed no window");
        return;
    }
    const QStringList bareArgs{QString::number(window.width()), QString::number(window.height())};
    const std::string loadBefore = LoadLine();
    std::vector<Sample> vorla, unhosted, bare;
    int rounds = 0;
    for (auto _ : state) {
        RunHome run(env);
        const QString log = run.home.path() + QStringLiteral("/logs/Vorla.log");
        auto vorlaShown = [&log](QProcess &) {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("main window shown");
        };
        auto barePainted = [](QProcess &p) { return p.waitForReadyRead(20) && p.readAll().contains("painted"); };
        Sample v, u, b;
        for (int turn = 0; turn < 3; ++turn) {
            switch ((rounds + turn) % 3) {
            case 0:
                v = RunHosted(appDir.path(), run.env, display);
                break;
            case 1:
                b = Run(dir + QStringLiteral("/bare_qt_window"), bareArgs, run.env, display, barePainted);
                break;
            default:
                u = Run(dir + QStringLiteral("/Vorla"), {}, run.env, display, vorlaShown);
                break;
            }
        }
        std::printf("round %d: hosted %.1f MB (%s), bare %.1f MB (%s): %.2fx; unhosted %.1f MB (%s): %.2fx; load %s\n",
                    rounds + 1, v.rssMb, qPrintable(Size(v.window)), b.rssMb, qPrintable(Size(b.window)),
                    b.rssMb > 0 ? v.rssMb / b.rssMb : 0, u.rssMb, qPrintable(Size(u.window)),
                    b.rssMb > 0 ? u.rssMb / b.rssMb : 0, LoadLine().c_str());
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
    std::printf("display %s, windows of %s, medians of %d rounds: hosted %.1f MB vs bare Qt window %.1f MB, ratio "
                "%.2f (goal <= 1.5); unhosted %.1f MB, ratio %.2f; libraries %d, %d, %d; fonts mapped: hosted %s, "
                "bare %s; load before: %s; after: %s\n",
                qPrintable(env.value(QStringLiteral("DISPLAY"))), qPrintable(Size(window)), rounds, v.rssMb, b.rssMb,
                b.rssMb > 0 ? v.rssMb / b.rssMb : 0, u.rssMb, b.rssMb > 0 ? u.rssMb / b.rssMb : 0, v.libraries,
                b.libraries, u.libraries, qPrintable(v.fonts.join(QLatin1Char(','))),
                qPrintable(b.fonts.join(QLatin1Char(','))), loadBefore.c_str(), LoadLine().c_str());
}

BENCHMARK(IdleMemory)->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
