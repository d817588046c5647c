// The whole video program under a flood of page commands, through the real
// pipe as its host sends them: the program runs in a process of its own (in
// a throw-away application folder, on the simulated cloud, on the caller's
// display: offscreen only without one), this benchmark plays the host.
//
// The flood: 5,000 layout switches with 5,000 live starts between them (16
// channels in turn), and a "GetLayout" every 20 commands, each followed by a
// "GetOCXVersion" as its marker; then one "GetOCXVersion" more, whose answer
// means every command before it has run. Figures beside their goals:
//   answered_ms   send of the first command to that last answer
//   settled_ms    ... until the program's thread count has held still for 1 s
//                 (the moment it became still; the second itself not counted);
//                 goal: every command answered, settled in under 10 s
//   after flood   a "GetLayout" sent once the flood is answered, to its
//                 answer (goal: 100 ms)
//   rss ratio     resident memory once settled and held still, and once more
//                 after a stop of all live views has run (a "GetOCXVersion"
//                 after it is answered), settled, and held still for a second
//                 (stopped_ms: from the stop's send), both against the program
//                 as its host leaves it once initialised, before any live view
//                 (goal: 1.5). Beside them the same against the program after
//                 its warm-up (16 live views started and stopped), and the
//                 settled figure against the warm-up's 16 live views at rest:
//                 the flood leaves up to 16 playing (its starts name no window
//                 and fill the grid).
// Environment: HOST_FLOOD_ROUNDS repeats the flood and the stop (memory kept
// for good grows round by round), HOST_FLOOD_WRAPPER runs the program under a
// tool, HOST_FLOOD_HOLD_S holds it once initialised, before the flood and after
// the last stop for a look from outside, HOST_FLOOD_LOG_DIR keeps its log.
//   GetLayout     latency of the samples (p50, p99, max; no goal: they wait
//                 behind the commands queued before them): send to the
//                 sample's own answer, the last count before its marker's
//                 answer. Commands run in order, one at a time; a count that
//                 a layout build sends is a queued event of its own and may
//                 come in between, at most the marker's run late. Printed
//                 beside it, the first count of any origin after the send
//                 (an earlier command's answer, or a build's).
// The program's threads by name are printed once initialised, after the
// warm-up and once stopped.
// Reference, in the same run, before the flood: the same number of
// "GetLayout" commands alone (cheap round trips), until the last answer.
// Before the flood the 16 channels are started once and stopped: the
// simulated cloud encodes each camera's clip on its first start (the real
// cloud does not), which would otherwise be counted as settling.
#include "CE2eHarness.h"
#include "CenterServiceImply.h"

#include "proto/Commands.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTime>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSwitches = 5000;
constexpr int kSampleEvery = 20;
constexpr int kWaitMs = 120000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The host's end: the program's events as they arrive, the count answers
// with their arrival time.
struct Host {
    CenterServiceImply service;
    std::atomic<void *> connection{nullptr};
    std::mutex mutex;
    std::vector<Clock::time_point> counts;
    std::vector<Clock::time_point> versions;
    // Counts and versions in the order they arrived: for each version answer,
    // how many counts had come before it.
    std::vector<size_t> countsBeforeVersion;
    bool initDone = false;

    static void OnFire(int cmd, const char *text, int, void *user)
    {
        if (cmd != ocx::kFireWebEvent)
            return;
        auto *self = static_cast<Host *>(user);
        const QString name = QJsonDocument::fromJson(QByteArray(text)).object().value("eventName").toString();
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(self->mutex);
        if (name == QLatin1String("FireWndCount"))
            self->counts.push_back(now);
        else if (name == QLatin1String("FireOcxVersion")) {
            self->versions.push_back(now);
            self->countsBeforeVersion.push_back(self->counts.size());
        } else if (name == QLatin1String("FireInitResult"))
            self->initDone = true;
    }
    bool Send(int cmd, const std::string &json = std::string())
    {
        return service.SendMsg(connection.load(), cmd, json, std::string(), -1, nullptr);
    }
    bool Page(const QString &funcName, const QJsonObject &arguments = {})
    {
        const QJsonObject command{{"funcName", funcName}, {"arguments", arguments}};
        return Send(ocx::kCmdWebRequest, QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString());
    }
    size_t CountAnswers()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return counts.size();
    }
    size_t VersionAnswers()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return versions.size();
    }
    // Waits for `expected` count answers in all, or until none has come for
    // half a second (the program's event queue drops what a slow host cannot
    // take); the arrival of the last answer.
    Clock::time_point WaitAnswers(size_t expected)
    {
        size_t seen = CountAnswers();
        Clock::time_point quietSince = Clock::now();
        const Clock::time_point end = quietSince + std::chrono::milliseconds(kWaitMs);
        while (seen < expected && Clock::now() - quietSince < std::chrono::milliseconds(500) && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const size_t now = CountAnswers();
            if (now != seen) {
                seen = now;
                quietSince = Clock::now();
            }
        }
        std::lock_guard<std::mutex> lock(mutex);
        return counts.empty() ? Clock::now() : counts.back();
    }
    template <typename Pred> bool WaitUntil(Pred pred, int ms = kWaitMs)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

long StatusField(qint64 pid, const char *field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Resident size by kind of mapping (kB): the brk heap, other anonymous
// memory (allocator pools, thread stacks, big blocks), and file-backed pages.
struct Resident {
    long heap = 0;
    long anonymous = 0;
    long files = 0;
};

Resident ResidentByKind(qint64 pid)
{
    Resident r;
    QFile file(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return r;
    long *into = nullptr;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 5 && parts[0].contains('-') && !parts[0].endsWith(':')) {
            const QByteArray name = parts.value(5);
            into = name == "[heap]" ? &r.heap : (name.isEmpty() || name.startsWith('[')) ? &r.anonymous : &r.files;
        } else if (into && parts.size() >= 2 && parts[0] == "Rss:") {
            *into += parts[1].toLong();
        }
    }
    return r;
}

// The process running `path` (started through a wrapper); 0 if none.
qint64 ProcessOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(entry)).canonicalFilePath() == target)
            return candidate;
    }
    return 0;
}

// Waits until the resident size has held within 1 MB for a second (the
// program gives freed memory back shortly after a burst, on a thread of its
// own); the moment it became still. Bounded like WaitSettled.
Clock::time_point WaitResidentStill(qint64 pid)
{
    long rss = StatusField(pid, "VmRSS:");
    Clock::time_point since = Clock::now();
    const Clock::time_point end = since + std::chrono::milliseconds(kWaitMs);
    while (Clock::now() - since < std::chrono::seconds(1) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = StatusField(pid, "VmRSS:");
        if (std::labs(now - rss) > 1024) {
            rss = now;
            since = Clock::now();
        }
    }
    return since;
}

// The program's threads by name, with their counts ("davo-port x4, ...").
QString ThreadNames(qint64 pid)
{
    QMap<QString, int> counts;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly))
            ++counts[QString::fromUtf8(comm.readAll().trimmed())];
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// The program's processor time so far (ms), from /proc/<pid>/stat.
double CpuMs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which may hold spaces: utime is the
    // 14th field of the line, stime the 15th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    static const double tick = double(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / tick;
}

// Waits until the program has used under 2 % of a core over a whole second:
// after live views stop, their once-a-second reports go on for a few
// seconds, and the reference must not share the program with them.
void WaitIdle(qint64 pid)
{
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kWaitMs);
    double before = CpuMs(pid);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double now = CpuMs(pid);
        if (now < 0 || now - before < 20)
            return;
        before = now;
    }
}

// Waits until the thread count has held for one second; the moment it last
// changed. Bounded: a program that never settles ends the wait after kWaitMs.
Clock::time_point WaitSettled(qint64 pid, int stillMs = 1000)
{
    long threads = StatusField(pid, "Threads:");
    Clock::time_point since = Clock::now();
    const Clock::time_point end = since + std::chrono::milliseconds(kWaitMs);
    while (Clock::now() - since < std::chrono::milliseconds(stillMs) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const long now = StatusField(pid, "Threads:");
        if (now != threads) {
            threads = now;
            since = Clock::now();
        }
    }
    return since;
}

std::string Camera(int channel)
{
    const QJsonObject data{{"storeName", "S001"},
                           {"storeId", "S001"},
                           {"deviceSerial", "HLVN00000001"},
                           {"channelNo", channel},
                           {"channelName", QStringLiteral("ch%1").arg(channel)},
                           {"channelId", QStringLiteral("HLVN00000001-%1").arg(channel)},
                           {"deviceType", "2"}};
    return QJsonDocument(QJsonObject{{"response", QJsonObject{{"data", data}}}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

void HostFlood(benchmark::State &state)
{
    const QString binDir = QCoreApplication::applicationDirPath();
    // Inside the build tree, so that the program's files can be hard links.
    QTemporaryDir appDir(binDir + QStringLiteral("/../flood-XXXXXX"));
    QString why;
    if (!appDir.isValid() || !QDir(appDir.path()).mkpath("run") || !QDir(appDir.path()).mkpath("logs") ||
        !QFile::setPermissions(appDir.path() + "/run",
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
        !CE2eHarness::PlaceShippedFiles(binDir, appDir.path(), &why)) {
        state.SkipWithError(("no application folder: " + why).toStdString().c_str());
        return;
    }
    {
        QFile ini(appDir.path() + "/Vorla.ini");
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Ability]\nopenSound=1\n"); // no first-start question
    }
    // The pipe's socket folder, the same for both ends.
    qputenv("XDG_RUNTIME_DIR", (appDir.path() + "/run").toUtf8());

    Host host;
    host.service.SetFireInfoCallBack(&Host::OnFire, &host);
    host.service.SetConnectCallBack([&host](void *c) { host.connection.store(c); });
    const QString pipeId = QUuid::createUuid().toString().toUpper();
    if (!host.service.Start(pipeId.toStdString())) {
        state.SkipWithError("cannot serve the pipe");
        return;
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The caller's display, as a user's program runs; offscreen without one.
    if (!env.contains("QT_QPA_PLATFORM") && !env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString platform = env.value("QT_QPA_PLATFORM", env.contains("DISPLAY") ? "xcb" : "wayland");
    env.insert("TRESSIC_CONSOLE", "off");
    // HOST_FLOOD_LOG_DIR keeps the program's log (and its timing lines) for a look afterwards,
    // and each round's GetLayout samples: send time and wait (getlayout-samples-<round>.txt).
    const QString keptLogs = qEnvironmentVariable("HOST_FLOOD_LOG_DIR");
    env.insert("TRESSIC_LOG_DIR", keptLogs.isEmpty() ? appDir.path() + "/logs" : keptLogs);
    env.insert("XDG_RUNTIME_DIR", appDir.path() + "/run");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(appDir.path());
    // Its timing lines tell when a live view has its first data.
    const QString timings = (keptLogs.isEmpty() ? appDir.path() : keptLogs) + "/program.err";
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(timings);
    // HOST_FLOOD_WRAPPER runs the program under a tool (e.g. "heaptrack -o
    // /some/file"); its figures are then read from the program's own process.
    const QString program_path = appDir.path() + "/Vorla";
    QStringList wrapper = qEnvironmentVariable("HOST_FLOOD_WRAPPER").split(' ', Qt::SkipEmptyParts);
    if (wrapper.isEmpty()) {
        program.start(program_path, {pipeId + ":"});
    } else {
        const QString tool = wrapper.takeFirst();
        program.start(tool, wrapper << program_path << pipeId + ":");
    }
    qint64 pid = program.waitForStarted() ? program.processId() : 0;
    if (pid && !wrapper.isEmpty() && !host.WaitUntil([&] { return (pid = ProcessOf(program_path)) != 0; }, 30000))
        pid = 0;
    auto end = [&] {
        host.service.Stop(); // the program ends with its host
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    };
    if (!pid || !host.WaitUntil([&] { return host.connection.load() != nullptr; }) || !host.Send(ocx::kCmdShowWindow) ||
        !host.WaitUntil([&] {
            std::lock_guard<std::mutex> lock(host.mutex);
            return host.initDone;
        })) {
        state.SkipWithError("the program did not start and link");
        end();
        return;
    }
    // The page's start-up parameters: without an access token every live
    // start fails at once and no stream is ever opened.
    const QJsonObject initData{{"quvexToken", "token"}, {"appKey", "bench"}};
    host.Page("Init", QJsonObject{{"response", QJsonObject{{"data", initData}}}});
    // Sends "GetOCXVersion" and waits for its answer: every command sent
    // before it has run.
    auto answerVersion = [&] {
        const size_t before = host.VersionAnswers();
        host.Page("GetOCXVersion");
        host.WaitUntil([&] { return host.VersionAnswers() > before; });
    };
    // HOST_FLOOD_HOLD_S holds the program that long once initialised, before the
    // flood and after the last stop, for a look at its memory from outside.
    const int hold = qEnvironmentVariableIntValue("HOST_FLOOD_HOLD_S");
    auto holdProgram = [&](const char *when) {
        if (hold <= 0)
            return;
        std::printf("program %lld held %s for %d s\n", pid, when, hold);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(hold));
    };
    // The program as its host leaves it once initialised: what the memory
    // goals are measured against.
    answerVersion(); // the initialisation has run
    WaitIdle(pid);
    WaitSettled(pid);
    WaitResidentStill(pid);
    const long rssInit = StatusField(pid, "VmRSS:");
    const Resident residentInit = ResidentByKind(pid);
    const long threadsInit = StatusField(pid, "Threads:");
    const QString threadNamesInit = ThreadNames(pid);
    holdProgram("once initialised");
    // Warm-up: every channel's clip encoded once, then all stopped.
    host.Page("OPen_SetLayout", QJsonObject{{"Layout", 12}}); // sixteen windows
    for (int channel = 1; channel <= 16; ++channel)
        host.Send(ocx::kCmdStartPreview, Camera(channel));
    host.WaitUntil([&] {
        QFile file(timings);
        return file.open(QIODevice::ReadOnly) && file.readAll().count(QByteArray("预览取流耗时")) >= 16;
    });
    host.Send(ocx::kCmdStopAllPreview);
    answerVersion(); // the stop has run
    WaitSettled(pid);
    WaitResidentStill(pid);
    const long rssStart = StatusField(pid, "VmRSS:");
    const Resident residentStart = ResidentByKind(pid);
    const long threadsWarm = StatusField(pid, "Threads:");
    const QString threadNamesWarm = ThreadNames(pid);
    // Reference for the settled figure: the same 16 live views, at rest,
    // without a flood. Measured after the warm-up's figures, so those stay
    // that of a program that has only warmed up.
    {
        QFile file(timings);
        const int before = file.open(QIODevice::ReadOnly) ? file.readAll().count(QByteArray("预览取流耗时")) : 0;
        for (int channel = 1; channel <= 16; ++channel)
            host.Send(ocx::kCmdStartPreview, Camera(channel));
        host.WaitUntil([&] {
            QFile again(timings);
            return again.open(QIODevice::ReadOnly) && again.readAll().count(QByteArray("预览取流耗时")) >= before + 16;
        });
    }
    WaitSettled(pid);
    WaitResidentStill(pid);
    const long rssPlaying = StatusField(pid, "VmRSS:");
    host.Send(ocx::kCmdStopAllPreview);
    answerVersion();
    WaitSettled(pid);
    WaitResidentStill(pid);
    WaitIdle(pid);
    holdProgram("before the flood");

    const int samplesPerRound = kSwitches * 2 / kSampleEvery + 1;
    const int commands = 2 * kSwitches + 2 * samplesPerRound + 1;
    double referenceMs = 0;
    size_t referenceAnswers = 0;
    double answeredMs = 0;
    double settledMs = 0;
    std::vector<double> samples;      // send to the sample's own answer
    std::vector<double> firstAnswers; // send to the first count of any origin
    int samplesSent = 0;
    std::vector<double> afterFlood; // a GetLayout once the flood is answered
    // HOST_FLOOD_ROUNDS repeats the flood and the stop of all live views: what
    // is kept for good grows round by round, a high-water mark does not.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("HOST_FLOOD_ROUNDS"));
    long rssSettled = 0;
    long threadsSettled = 0;
    long rssStopped = 0;
    long threadsStopped = 0;
    QString threadNamesStopped;
    std::vector<long> rssStoppedByRound;
    double stoppedMs = 0; // the stop of all sent until threads and memory held still
    // Sends a "GetLayout" and its marker; returns the marker's version index.
    auto sendSample = [&](std::vector<Clock::time_point> &sent, std::vector<size_t> &answersBefore) {
        answersBefore.push_back(host.CountAnswers());
        sent.push_back(Clock::now());
        host.Page("GetLayout");
        host.Page("GetOCXVersion");
    };
    // The own answer of the sample whose marker is version `marker` (counts
    // before it at least `floor`): its arrival, or none.
    auto ownAnswer = [&](size_t marker, size_t floor, Clock::time_point *at) {
        std::lock_guard<std::mutex> lock(host.mutex);
        if (marker >= host.countsBeforeVersion.size())
            return false;
        const size_t counted = host.countsBeforeVersion[marker];
        if (counted == 0 || counted - 1 < floor)
            return false;
        *at = host.counts[counted - 1];
        return true;
    };
    for (auto _ : state) {
        // Reference: the same number of layout queries alone.
        size_t before = host.CountAnswers();
        Clock::time_point start = Clock::now();
        for (int i = 0; i < commands; ++i)
            host.Page("GetLayout");
        referenceMs = Ms(host.WaitAnswers(before + size_t(commands)) - start);
        referenceAnswers = host.CountAnswers() - before;

        for (int round = 0; round < rounds; ++round) {
            // The flood.
            std::vector<Clock::time_point> sent;
            std::vector<size_t> answersBefore;
            const size_t markerBase = host.VersionAnswers();
            start = Clock::now();
            if (!keptLogs.isEmpty())
                std::printf("flood from %s\n", qPrintable(QTime::currentTime().toString("hh:mm:ss.zzz")));
            int sinceSample = 0;
            for (int i = 0; i < kSwitches; ++i) {
                host.Page("OPen_SetLayout", QJsonObject{{"Layout", 1 + (i * 7) % 15}});
                host.Send(ocx::kCmdStartPreview, Camera(1 + i % 16));
                sinceSample += 2;
                if (sinceSample >= kSampleEvery) {
                    sendSample(sent, answersBefore);
                    sinceSample = 0;
                }
            }
            sendSample(sent, answersBefore);
            host.Page("GetOCXVersion"); // the last: every command before it has run once it is answered
            const size_t lastMarker = markerBase + sent.size();
            host.WaitUntil([&] { return host.VersionAnswers() > lastMarker; });
            {
                std::lock_guard<std::mutex> lock(host.mutex);
                answeredMs = Ms((host.versions.size() > lastMarker ? host.versions[lastMarker] : Clock::now()) - start);
            }
            // A query once the flood is answered, while the program settles.
            {
                std::vector<Clock::time_point> once;
                std::vector<size_t> countsBefore;
                sendSample(once, countsBefore);
                host.WaitUntil([&] { return host.VersionAnswers() > lastMarker + 1; });
                Clock::time_point at;
                afterFlood.push_back(ownAnswer(lastMarker + 1, countsBefore[0], &at) ? Ms(at - once[0]) : -1);
            }
            settledMs = Ms(WaitSettled(pid) - start);
            {
                // With the log kept, each sample's send time and both waits beside it.
                QFile sampleFile(keptLogs + QStringLiteral("/getlayout-samples-%1.txt").arg(round + 1));
                const bool keepSamples = !keptLogs.isEmpty() && sampleFile.open(QIODevice::WriteOnly);
                for (size_t k = 0; k < sent.size(); ++k) {
                    ++samplesSent;
                    Clock::time_point at;
                    if (!ownAnswer(markerBase + k, answersBefore[k], &at))
                        continue;
                    samples.push_back(Ms(at - sent[k]));
                    {
                        std::lock_guard<std::mutex> lock(host.mutex);
                        firstAnswers.push_back(Ms(host.counts[answersBefore[k]] - sent[k]));
                    }
                    if (keepSamples)
                        sampleFile.write(QByteArray::number(Ms(sent[k] - start), 'f', 1) + ' ' +
                                         QByteArray::number(samples.back(), 'f', 1) + ' ' +
                                         QByteArray::number(firstAnswers.back(), 'f', 1) + '\n');
                }
            }
            WaitResidentStill(pid);
            rssSettled = StatusField(pid, "VmRSS:");
            threadsSettled = StatusField(pid, "Threads:");
            const Clock::time_point stopSent = Clock::now();
            host.Send(ocx::kCmdStopAllPreview);
            answerVersion(); // the stop has run
            WaitSettled(pid);
            stoppedMs = Ms(WaitResidentStill(pid) - stopSent);
            rssStopped = StatusField(pid, "VmRSS:");
            threadsStopped = StatusField(pid, "Threads:");
            threadNamesStopped = ThreadNames(pid);
            rssStoppedByRound.push_back(rssStopped);
        }
        state.SetIterationTime(answeredMs / 1e3);
    }
    const Resident resident = ResidentByKind(pid);
    holdProgram("after the last stop");
    end();

    auto percentile = [](std::vector<double> values, int p) {
        std::sort(values.begin(), values.end());
        return values.empty() ? -1.0 : values[std::min(values.size() - 1, values.size() * size_t(p) / 100)];
    };
    const double p50 = percentile(samples, 50);
    const double p99 = percentile(samples, 99);
    const double maxMs = percentile(samples, 100);
    const double afterMs = afterFlood.empty() || *std::min_element(afterFlood.begin(), afterFlood.end()) < 0
                               ? -1
                               : *std::max_element(afterFlood.begin(), afterFlood.end());
    auto ratio = [](long a, long b) { return b > 0 ? double(a) / double(b) : -1.0; };
    const double rssRatio = ratio(rssSettled, rssInit);
    const double rssStoppedRatio = ratio(rssStopped, rssInit);
    const double rssPlayingRatio = ratio(rssSettled, rssPlaying);
    state.counters["answered_ms"] = answeredMs;
    state.counters["settled_ms"] = settledMs;
    state.counters["reference_ms"] = referenceMs;
    state.counters["reference_answers"] = double(referenceAnswers);
    state.counters["ratio"] = referenceMs > 0 ? answeredMs / referenceMs : -1;
    state.counters["rss_ratio"] = rssRatio;
    state.counters["rss_stopped_ratio"] = rssStoppedRatio;
    state.counters["rss_warm_stopped_ratio"] = ratio(rssStopped, rssStart);
    state.counters["rss_playing_ratio"] = rssPlayingRatio;
    state.counters["stopped_ms"] = stoppedMs;
    state.counters["samples_answered"] = double(samples.size());
    state.counters["getlayout_p50_ms"] = p50;
    state.counters["getlayout_p99_ms"] = p99;
    state.counters["getlayout_max_ms"] = maxMs;
    state.counters["getlayout_after_flood_ms"] = afterMs;

    std::printf("\nplatform %s; %d commands a round (%d switches, %d live starts, %d GetLayout samples and their "
                "markers, one last marker); %d round(s)\n",
                qPrintable(platform), commands, kSwitches, kSwitches, samplesPerRound, rounds);
    std::printf("%-30s %12s %12s\n", "figure", "measured", "goal");
    std::printf("%-30s %12.0f %12s\n", "answered (ms)", answeredMs, "");
    std::printf("%-30s %12.0f %12s\n", "settled (ms)", settledMs, "< 10000");
    std::printf("%-30s %5zu of %-5d %12s\n", "samples with their own answer", samples.size(), samplesSent, "all");
    std::printf("%-30s %12.0f %12s   ratio answered/reference %.2f (%zu of %d answers arrived)\n",
                "reference: GetLayout only (ms)", referenceMs, "", referenceMs > 0 ? answeredMs / referenceMs : -1.0,
                referenceAnswers, commands);
    std::printf("%-30s %12.1f %12s\n", "GetLayout after the flood (ms)", afterMs, "<= 100");
    std::printf("%-30s %12.1f %12s   p99 %.1f, max %.1f (behind the queue, no goal)\n", "GetLayout p50 (ms)", p50, "",
                p99, maxMs);
    std::printf("%-30s %12.1f %12s   p99 %.1f, max %.1f (an earlier command's or a build's count)\n",
                "  first count after send p50", percentile(firstAnswers, 50), "", percentile(firstAnswers, 99),
                percentile(firstAnswers, 100));
    std::printf("%-30s %5ld -> %-5ld %12s   ratio %.2f\n", "RSS (MB) initialised -> settled", rssInit / 1024,
                rssSettled / 1024, "<= 1.5x", rssRatio);
    std::printf("%-30s %5ld -> %-5ld %12s   ratio %.2f\n", "RSS (MB) initialised -> stopped", rssInit / 1024,
                rssStopped / 1024, "<= 1.5x", rssStoppedRatio);
    std::printf("%-30s %5ld -> %-5ld %12s   ratio %.2f (settled %.2f)\n", "RSS (MB) warmed up -> stopped",
                rssStart / 1024, rssStopped / 1024, "", ratio(rssStopped, rssStart), ratio(rssSettled, rssStart));
    std::printf("%-30s %5ld -> %-5ld %12s   ratio %.2f (reference: 16 live views, no flood)\n",
                "RSS (MB) 16 live -> settled", rssPlaying / 1024, rssSettled / 1024, "", rssPlayingRatio);
    std::printf("%-30s %12.0f\n", "all stopped, at rest (ms)", stoppedMs);
    for (size_t round = 0; rounds > 1 && round < rssStoppedByRound.size(); ++round)
        std::printf("%-30s %5ld -> %-5ld %12s   ratio %.2f\n",
                    qPrintable(QStringLiteral("RSS (MB) after round %1").arg(round + 1)), rssInit / 1024,
                    rssStoppedByRound[round] / 1024, "", ratio(rssStoppedByRound[round], rssInit));
    std::printf("%-30s %ld -> %ld -> %ld heap, %ld -> %ld -> %ld other anonymous, %ld -> %ld -> %ld files\n",
                "RSS (MB) init -> warm -> end", residentInit.heap / 1024, residentStart.heap / 1024,
                resident.heap / 1024, residentInit.anonymous / 1024, residentStart.anonymous / 1024,
                resident.anonymous / 1024, residentInit.files / 1024, residentStart.files / 1024,
                resident.files / 1024);
    std::printf("%-30s %ld -> %ld -> %ld -> %ld (stopped)\n", "threads init -> warm -> settled", threadsInit,
                threadsWarm, threadsSettled, threadsStopped);
    std::printf("%-30s %s\n", "threads once initialised", qPrintable(threadNamesInit));
    std::printf("%-30s %s\n", "threads after the warm-up", qPrintable(threadNamesWarm));
    std::printf("%-30s %s\n", "threads once stopped", qPrintable(threadNamesStopped));
}

BENCHMARK(HostFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
