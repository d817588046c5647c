#include "tressic/Tressic.h"

#include "ConsoleWriter.h"
#include "LineQueue.h"
#include "SharedSetup.h"
#include "suite/UniqueFd.h"
#include "tressic/PrivateDir.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/basicconfigurator.h>
#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/transcoder.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <sys/auxv.h>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::mutex g_mutex;
std::atomic<bool> g_configured{false}; // changed under g_mutex
std::mutex g_sinkMutex;
std::function<void(int, const std::string &, const std::string &)> g_sink;
std::atomic<bool> g_hasSink{false};
std::atomic<unsigned long long> g_droppedLines{0};
std::atomic<bool> g_dropReported{false};

// A line the log could not take (full disk, failed flush or roll-over) is
// dropped and counted: logging never ends the program. Said once on stderr,
// which is all that is left to say it on, without waiting for it.
void NoteDroppedLine(const char *why) noexcept
{
    g_droppedLines.fetch_add(1, std::memory_order_relaxed);
    if (g_dropReported.exchange(true))
        return;
    try {
        tressic::ConsoleWriter(STDERR_FILENO)
            .Write(std::string("log write failed (") + (why ? why : "unknown error") + "): failed lines are dropped\n");
    } catch (...) {}
}

// The program file as the process started it, without the mark the
// kernel adds once that file was deleted or replaced (a reinstall).
std::string ProgramFile()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n <= 0 ? std::string() : tressic::WithoutDeletedMark(std::string(buf, static_cast<size_t>(n)));
}

std::string ProgramName()
{
    const std::string name = std::filesystem::path(ProgramFile()).filename().string();
    return name.empty() ? "suite" : name;
}

constexpr int kBackupFiles = 5;

// The private log folder (0700, ours, not a link), or empty with the reason.
std::string LogDir(std::string *error)
{
    if (const char *d = std::getenv("TRESSIC_LOG_DIR"); d && *d) {
        std::filesystem::path dir = std::filesystem::absolute(d).lexically_normal();
        if (dir.filename().empty())
            dir = dir.parent_path();
        std::error_code ec;
        std::filesystem::create_directories(dir.parent_path(), ec);
        return tressic::EnsurePrivateDir(dir.parent_path().string(), dir.filename().string(), error);
    }
    // Never a shared /tmp folder: without a home there is the console only.
    return tressic::EnsureUserStateDir("logs", error);
}

// Makes the log file ours alone before the appender opens it: a symbolic link
// planted at its name is removed rather than followed, the file is created
// or tightened to 0600.
bool PrepareLogFile(const std::string &path)
{
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
    suite::UniqueFd fd(open(path.c_str(), flags, 0600));
    if (!fd.IsValid() && errno == ELOOP && unlink(path.c_str()) == 0)
        fd.Reset(open(path.c_str(), flags, 0600));
    if (!fd.IsValid())
        return false;
    struct stat st {};
    return fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && fchmod(fd.Get(), 0600) == 0;
}

// The roll-over files keep the mode of the file they were; a link in their
// place is removed so the roll-over renames over it instead of writing to
// where it points.
void TightenBackups(const std::string &path)
{
    for (int i = 1; i <= kBackupFiles; ++i) {
        const std::string backup = path + "." + std::to_string(i);
        struct stat st {};
        if (lstat(backup.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            unlink(backup.c_str());
        else if (S_ISREG(st.st_mode) && (st.st_mode & 077))
            chmod(backup.c_str(), 0600);
    }
}

// A rolling file appender whose files are private: the file is checked each
// time it is (re)opened, also after a roll-over.
class PrivateRollingFileAppender : public log4cxx::rolling::RollingFileAppender {
protected:
    log4cxx::helpers::WriterPtr createWriter(log4cxx::helpers::OutputStreamPtr &os) override
    {
        std::string path;
        log4cxx::helpers::Transcoder::encode(getFile(), path);
        chmod(path.c_str(), 0600);
        TightenBackups(path);
        return RollingFileAppender::createWriter(os);
    }
};

// The console appender: standard error written without waiting for it, so
// a host that does not read it cannot stop the log (the file is the record).
class ConsoleLineAppender : public log4cxx::AppenderSkeleton {
public:
    explicit ConsoleLineAppender(const log4cxx::LayoutPtr &layout) : m_layout(layout), m_console(STDERR_FILENO)
    {
        setLayout(layout);
    }
    void close() override {}
    bool requiresLayout() const override { return true; }

protected:
    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &pool) override
    {
        log4cxx::LogString text;
        m_layout->format(text, event, pool);
        std::string bytes;
        log4cxx::helpers::Transcoder::encode(text, bytes);
        m_console.Write(bytes);
    }

private:
    const log4cxx::LayoutPtr m_layout;
    tressic::ConsoleWriter m_console;
};

log4cxx::LevelPtr ConsoleThreshold()
{
    const char *v = std::getenv("TRESSIC_CONSOLE");
    std::string s = v ? v : "info";
    if (s == "off" || s == "0")
        return log4cxx::Level::getOff();
    if (s == "error")
        return log4cxx::Level::getError();
    if (s == "warn")
        return log4cxx::Level::getWarn();
    if (s == "debug")
        return log4cxx::Level::getDebug();
    return log4cxx::Level::getInfo();
}

void WriteQueuedLines();

// The built-in set-up: the console and the rolling file. Made by TressicInit
// (which replaces what the root logger had) or by a copy's first line, which
// finds nothing set up.
void ConfigureDefaultLockedOrThrow(bool firstLine)
{
    using namespace log4cxx;
    LoggerPtr root = tressic::Repository()->getRootLogger();
    if (!firstLine)
        tressic::RemoveSetupKeepingJoined();
    g_configured = true;
    if (!tressic::MarkOurSetup(firstLine, &WriteQueuedLines))
        return; // another copy's first line made it meanwhile
    root->setLevel(Level::getDebug());
    LayoutPtr layout(new PatternLayout(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} [%t] %-5p %c - %m%n")));
    helpers::Pool pool;

    auto console = std::make_shared<ConsoleLineAppender>(layout);
    console->setThreshold(ConsoleThreshold());
    console->activateOptions(pool);
    root->addAppender(console);

    std::string why;
    const std::string dir = LogDir(&why);
    const std::string path = dir.empty() ? std::string() : dir + "/" + ProgramName() + ".log";
    if (!path.empty() && PrepareLogFile(path)) {
        TightenBackups(path);
        auto file = std::make_shared<PrivateRollingFileAppender>();
        file->setLayout(layout);
        file->setFile(path);
        file->setAppend(true);
        file->setMaxFileSize(LOG4CXX_STR("10MB"));
        file->setMaxBackupIndex(kBackupFiles);
        file->activateOptions(pool);
        root->addAppender(file);
    } else {
        if (why.empty())
            why = "cannot open " + path + " safely";
        LOG4CXX_WARN(root, "no log file, logging to the console only: " << why);
    }
    g_configured = true;
}

// A set-up that fails part way (its warning cannot be written) still counts
// as done: the appenders it added stay, and it is not tried again per line.
void ConfigureDefaultLocked(bool firstLine) noexcept
{
    try {
        ConfigureDefaultLockedOrThrow(firstLine);
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
    g_configured = true;
}

// Files that a properties file configured are made 0600 once opened.
void TightenConfiguredFiles()
{
    const log4cxx::spi::LoggerRepositoryPtr repository = tressic::Repository();
    log4cxx::LoggerList loggers = repository->getCurrentLoggers();
    loggers.push_back(repository->getRootLogger());
    for (const log4cxx::LoggerPtr &logger : loggers) {
        for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders()) {
            auto file = log4cxx::cast<log4cxx::FileAppender>(appender);
            if (!file)
                continue;
            std::string path;
            log4cxx::helpers::Transcoder::encode(file->getFile(), path);
            if (!path.empty())
                chmod(path.c_str(), 0600);
        }
    }
}

// A copy's first line: the process's set-up, whoever made it, is kept and
// joined; only a process without one gets the built-in set-up.
void EnsureConfigured()
{
    if (g_configured.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_configured)
        return;
    try {
        switch (tressic::CurrentSetup()) {
        case tressic::SetupState::kNone:
            ConfigureDefaultLocked(true);
            return;
        case tressic::SetupState::kOurs:
            break;
        case tressic::SetupState::kFirstLineOfAnother:
        case tressic::SetupState::kAnother:
            tressic::MarkJoined(&WriteQueuedLines);
            break;
        }
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
    g_configured = true;
}

// Never destroyed: a line logged while the program ends still holds its
// level after log4cxx has taken its own copies down.
const log4cxx::LevelPtr *Levels()
{
    static const log4cxx::LevelPtr *const levels = new log4cxx::LevelPtr[4]{
        log4cxx::Level::getDebug(), log4cxx::Level::getInfo(), log4cxx::Level::getWarn(), log4cxx::Level::getError()};
    return levels;
}

log4cxx::LevelPtr LevelFor(int level)
{
    switch (level) {
    case 0:
    case 1:
    case TRESSIC_DEBUG:
        return Levels()[0];
    case TRESSIC_INFO:
        return Levels()[1];
    case TRESSIC_WARN:
        return Levels()[2];
    default:
        return Levels()[3];
    }
}

// Hands one line to its logger's appenders; what they throw stays here.
void DeliverLine(tressic::QueuedLine &line)
{
    try {
        log4cxx::helpers::Pool pool;
        line.logger->callAppenders(line.event, pool);
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
}

// Room for a few seconds of a flood's lines; a caller beyond it waits.
constexpr size_t kQueuedLines = 8192;
constexpr size_t kQueuedBytes = 8u << 20;

// The queue once made, for a signal handler, which may not make it.
std::atomic<tressic::LineQueue *> g_lineQueue{nullptr};

// Never destroyed: lines may come from other static objects' destructors.
tressic::LineQueue &Lines()
{
    static tressic::LineQueue *const lines = [] {
        // log4cxx, and the memory library under it, started first: exit
        // steps run in the reverse order of their registration, so the
        // writer has written everything and ended before they are taken down.
        tressic::Repository();
        Levels();
        log4cxx::helpers::Pool started;
        auto *queue = new tressic::LineQueue(&DeliverLine, kQueuedLines, kQueuedBytes);
        g_lineQueue.store(queue);
        // Everything queued is written before the program ends; later lines
        // are written by their callers.
        std::atexit([] { Lines().Stop(true); });
        // A forked child (a test's, or one that logs before its exec) gets
        // a queue of its own, not the parent's writer it does not have.
        pthread_atfork([] { Lines().BeforeFork(); }, [] { Lines().AfterForkInParent(); },
                       [] { Lines().AfterForkInChild(); });
        return queue;
    }();
    return *lines;
}

// What this copy's mark does for another copy that flushes.
void WriteQueuedLines()
{
    Lines().Flush();
}

// Bumped whenever the set-up changes: the loggers each thread keeps at hand
// are looked up again.
std::atomic<unsigned> g_setupGeneration{0};

// The logger of a module without the hierarchy's lock on every line.
log4cxx::LoggerPtr LoggerFor(const char *module)
{
    struct Cache {
        unsigned generation = ~0u;
        std::vector<std::pair<std::string, log4cxx::LoggerPtr>> loggers;
    };
    static thread_local Cache cache;
    const char *name = module && *module ? module : "suite";
    const unsigned generation = g_setupGeneration.load(std::memory_order_acquire);
    if (cache.generation != generation) {
        cache.loggers.clear();
        cache.generation = generation;
    }
    for (const auto &entry : cache.loggers)
        if (entry.first == name)
            return entry.second;
    log4cxx::LoggerPtr logger = tressic::Repository()->getLogger(name);
    constexpr size_t kKeptLoggers = 32;
    if (cache.loggers.size() < kKeptLoggers)
        cache.loggers.emplace_back(name, logger);
    return logger;
}

// An event names its thread through that thread's own storage, made with
// the thread's first event: made after it, this is undone before it, and a
// thread that ends waits until its lines are written.
struct ThreadLines {
    ~ThreadLines() { Lines().Flush(); }
};

// Writes one finished line, through the writer thread when it runs: the
// event is made here, so its time and thread are the caller's. A failure
// is on disk before its caller goes on.
void WriteLine(int level, const char *module, const std::string &text) noexcept
{
    try {
        EnsureConfigured();
        tressic::QueuedLine line;
        line.logger = LoggerFor(module);
        const log4cxx::LevelPtr lv = LevelFor(level);
        if (!line.logger->isEnabledFor(lv))
            return;
        line.event = std::make_shared<log4cxx::spi::LoggingEvent>(line.logger->getName(), lv, text,
                                                                  log4cxx::spi::LocationInfo::getLocationUnavailable());
        line.bytes = text.size() + 128;
        static thread_local ThreadLines threadLines;
        (void)threadLines;
        // A line the queue refuses is left as it was: the caller writes it.
        if (!Lines().Push(std::move(line), lv->isGreaterOrEqual(Levels()[3])))
            DeliverLine(line);
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
}

} // namespace

bool TressicInit(const char *propertiesPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Lines logged before go where they were meant to.
    Lines().Flush();
    g_setupGeneration.fetch_add(1, std::memory_order_acq_rel);
    try {
        tressic::WriteEveryCopysLines();
        switch (tressic::CurrentSetup()) {
        case tressic::SetupState::kAnother:
            // The program's or the host's own set-up stays: this copy writes
            // into it.
            tressic::MarkJoined(&WriteQueuedLines);
            g_configured = true;
            return false;
        case tressic::SetupState::kFirstLineOfAnother:
            g_configured = false; // a stand-in until the program set its log up
            break;
        case tressic::SetupState::kNone:
        case tressic::SetupState::kOurs:
            break;
        }
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
    std::error_code ec;
    if (propertiesPath && *propertiesPath && std::filesystem::is_regular_file(propertiesPath, ec)) {
        // A shipped properties file names its files "${TRESSIC_LOG_FOLDER}/…",
        // the same private folder as the default set-up.
        std::string why;
        const std::string dir = LogDir(&why);
        if (!dir.empty())
            setenv("TRESSIC_LOG_FOLDER", dir.c_str(), 1);
        try {
            const std::vector<log4cxx::AppenderPtr> joined = tressic::JoinedMarks();
            log4cxx::LogManager::resetConfiguration();
            tressic::Repository();
            log4cxx::PropertyConfigurator::configure(log4cxx::File(std::string(propertiesPath)));
            TightenConfiguredFiles();
            tressic::Reattach(joined);
            tressic::MarkOurSetup(false, &WriteQueuedLines);
            g_configured = true;
            return true;
        } catch (const std::exception &e) {
            NoteDroppedLine(e.what());
        } catch (...) {
            NoteDroppedLine(nullptr);
        }
        g_configured = false;
    }
    if (!g_configured) {
        ConfigureDefaultLocked(false);
        return false;
    }
    try {
        // Its own first line's stand-in is the set-up the program asked for.
        tressic::MarkOurSetup(false, &WriteQueuedLines);
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
    return false;
}

bool TressicInitFromOwnFolder()
{
    const std::string folder = tressic::OwnFolder();
    if (folder.empty()) {
        TressicInit(nullptr);
        TressicLog(TRESSIC_WARN, "suite", "own folder unknown: built-in log set-up");
        return false;
    }
    const std::string path = folder + "/log4cxx.properties";
    std::string why;
    if (!tressic::IsTrustedPropertiesFile(path, &why)) {
        TressicInit(nullptr);
        if (why != "missing")
            TressicLog(TRESSIC_WARN, "suite", "%s refused (%s): built-in log set-up", path.c_str(), why.c_str());
        return false;
    }
    return TressicInit(path.c_str());
}

void TressicShutdown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Every line queued is written; a later one starts the writer again.
    Lines().Stop(false);
    g_setupGeneration.fetch_add(1, std::memory_order_acq_rel);
    if (!g_configured)
        return;
    try {
        // The other copies' lines are written while the set-up is there; a
        // set-up this copy joined stays its maker's.
        if (tressic::CurrentSetup() == tressic::SetupState::kOurs) {
            tressic::WriteEveryCopysLines();
            tressic::RemoveSetupKeepingJoined();
        } else {
            tressic::Unmark();
        }
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
    g_configured = false;
}

namespace {

std::string FormatLine(const char *format, va_list ap)
{
    va_list ap2;
    va_copy(ap2, ap);
    char small[1024];
    int n = std::vsnprintf(small, sizeof(small), format ? format : "", ap);
    std::string text;
    if (n < 0) {
        text = format ? format : "";
    } else if (static_cast<size_t>(n) < sizeof(small)) {
        text.assign(small, static_cast<size_t>(n));
    } else {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, ap2);
        text.assign(big.data(), static_cast<size_t>(n));
    }
    va_end(ap2);
    // One line per message, whatever its values hold; a format's own line
    // end is not part of the text.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return tressic::EscapeControls(text);
}

} // namespace

void TressicLog(int level, const char *module, const char *format, ...)
{
    std::string text;
    va_list ap;
    va_start(ap, format);
    try {
        text = FormatLine(format, ap);
    } catch (...) {
        va_end(ap);
        NoteDroppedLine("out of memory");
        return;
    }
    va_end(ap);
    if (g_hasSink.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        if (g_sink)
            g_sink(level, module ? module : "", text);
    }
    WriteLine(level, module, text);
}

namespace tressic {

std::string OwnFolder()
{
    // The module holding this function: the program itself, or the library
    // the logging layer is linked into (the host control inside its host).
    Dl_info self{};
    Dl_info program{};
    std::string file;
    if (dladdr(reinterpret_cast<void *>(&OwnFolder), &self) != 0 && self.dli_fname) {
        const auto phdr = getauxval(AT_PHDR);
        const bool inProgram =
            phdr != 0 && dladdr(reinterpret_cast<void *>(phdr), &program) != 0 && program.dli_fbase == self.dli_fbase;
        // The program's own name in dladdr is its argv[0]: never resolved
        // against the current folder.
        if (!inProgram && self.dli_fname[0] == '/')
            file = self.dli_fname;
    }
    if (file.empty())
        file = ProgramFile();
    // A file deleted since it was loaded still has its folder.
    char resolved[PATH_MAX];
    std::string path;
    if (realpath(file.c_str(), resolved))
        path = resolved;
    else if (const size_t slash = file.rfind('/');
             slash != std::string::npos && slash > 0 && realpath(file.substr(0, slash).c_str(), resolved))
        path = std::string(resolved) + file.substr(slash);
    else
        return std::string();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string WithoutDeletedMark(const std::string &path)
{
    static const std::string kMark = " (deleted)";
    if (path.size() > kMark.size() && path.compare(path.size() - kMark.size(), kMark.size(), kMark) == 0)
        return path.substr(0, path.size() - kMark.size());
    return path;
}

bool IsTrustedPropertiesFile(const std::string &path, std::string *why)
{
    auto refuse = [why](const char *reason) {
        if (why)
            *why = reason;
        return false;
    };
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return refuse("missing");
    if (S_ISLNK(st.st_mode))
        return refuse("a symbolic link");
    if (!S_ISREG(st.st_mode))
        return refuse("not a regular file");
    if (st.st_uid != geteuid() && st.st_uid != 0)
        return refuse("owned by another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return refuse("writable by group or others");
    return true;
}

void FlushLog()
{
    Lines().Flush();
    try {
        WriteEveryCopysLines();
    } catch (const std::exception &e) {
        NoteDroppedLine(e.what());
    } catch (...) {
        NoteDroppedLine(nullptr);
    }
}

bool WriteQueuedLinesOnCrash(int maxMs)
{
    const LineQueue *queue = g_lineQueue.load();
    return queue == nullptr || queue->WaitWrittenOnCrash(maxMs);
}

unsigned long long DroppedLogLines()
{
    return g_droppedLines.load(std::memory_order_relaxed);
}

unsigned long long DroppedConsoleLines()
{
    return ConsoleWriter::DroppedByAll();
}

void SetLogSinkForTest(std::function<void(int, const std::string &, const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
    g_hasSink.store(static_cast<bool>(g_sink), std::memory_order_release);
}

} // namespace tressic
