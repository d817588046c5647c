#include "tressic/Tressic.h"

#include <log4cxx/basicconfigurator.h>
#include <log4cxx/consoleappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/helpers/pool.h>

#include <atomic>
#include <cstdarg>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::mutex g_mutex;
bool g_configured = false;
std::mutex g_sinkMutex;
std::function<void(int, const std::string &, const std::string &)> g_sink;
std::atomic<bool> g_hasSink{false};

std::string programName()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return "suite";
    buf[n] = 0;
    return std::filesystem::path(buf).filename().string();
}

std::filesystem::path logDir()
{
    if (const char *d = std::getenv("TRESSIC_LOG_DIR"); d && *d)
        return d;
    if (const char *s = std::getenv("XDG_STATE_HOME"); s && *s)
        return std::filesystem::path(s) / "vorla-suite" / "logs";
    if (const char *h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".local" / "state" / "vorla-suite" / "logs";
    return std::filesystem::temp_directory_path() / "vorla-suite-logs";
}

log4cxx::LevelPtr consoleThreshold()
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

void configureDefaultLocked()
{
    using namespace log4cxx;
    LoggerPtr root = Logger::getRootLogger();
    root->removeAllAppenders();
    root->setLevel(Level::getDebug());
    LayoutPtr layout(new PatternLayout(LOG4CXX_STR("%d{yyyy-MM-dd HH:mm:ss.SSS} [%t] %-5p %c - %m%n")));
    helpers::Pool pool;

    auto console = std::make_shared<ConsoleAppender>(layout, LOG4CXX_STR("System.err"));
    console->setThreshold(consoleThreshold());
    console->activateOptions(pool);
    root->addAppender(console);

    std::error_code ec;
    std::filesystem::path dir = logDir();
    std::filesystem::create_directories(dir, ec);
    if (!ec) {
        auto file = std::make_shared<rolling::RollingFileAppender>();
        file->setLayout(layout);
        file->setFile((dir / (programName() + ".log")).string());
        file->setAppend(true);
        file->setMaxFileSize(LOG4CXX_STR("10MB"));
        file->setMaxBackupIndex(5);
        file->activateOptions(pool);
        root->addAppender(file);
    }
    g_configured = true;
}

void ensureConfigured()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_configured)
        configureDefaultLocked();
}

log4cxx::LevelPtr levelFor(int level)
{
    switch (level) {
    case 0:
    case 1:
    case TRESSIC_DEBUG:
        return log4cxx::Level::getDebug();
    case TRESSIC_INFO:
        return log4cxx::Level::getInfo();
    case TRESSIC_WARN:
        return log4cxx::Level::getWarn();
    default:
        return log4cxx::Level::getError();
    }
}

} // namespace

bool TressicInit(const char *propertiesPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::error_code ec;
    if (propertiesPath && *propertiesPath && std::filesystem::is_regular_file(propertiesPath, ec)) {
        log4cxx::LogManager::resetConfiguration();
        log4cxx::PropertyConfigurator::configure(log4cxx::File(std::string(propertiesPath)));
        g_configured = true;
        return true;
    }
    if (!g_configured)
        configureDefaultLocked();
    return false;
}

void TressicShutdown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_configured)
        return;
    log4cxx::LogManager::getRootLogger()->removeAllAppenders();
    g_configured = false;
}

void TressicLog(int level, const char *module, const char *format, ...)
{
    ensureConfigured();
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    char small[1024];
    int n = std::vsnprintf(small, sizeof(small), format ? format : "", ap);
    va_end(ap);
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
    if (g_hasSink.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        if (g_sink)
            g_sink(level, module ? module : "", text);
    }
    log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(module && *module ? module : "suite");
    log4cxx::LevelPtr lv = levelFor(level);
    if (logger->isEnabledFor(lv))
        logger->forcedLog(lv, text, log4cxx::spi::LocationInfo::getLocationUnavailable());
}

namespace tressic {

void SetLogSinkForTest(std::function<void(int, const std::string &, const std::string &)> sink)
{
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    g_sink = std::move(sink);
    g_hasSink.store(static_cast<bool>(g_sink), std::memory_order_release);
}

} // namespace tressic
