// Collects the log lines of one module while a test runs. The field readers
// log a value only when it is new for its key: each capture starts with none
// logged, so a test does not depend on what ran before it.
#pragma once

#include "CFieldReadLog.h"
#include "tressic/Tressic.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <memory>
#include <string>
#include <vector>

class CaptureAppender : public log4cxx::AppenderSkeleton {
public:
    std::vector<std::string> lines;

    void append(const log4cxx::spi::LoggingEventPtr &event, log4cxx::helpers::Pool &) override
    {
        lines.push_back(event->getRenderedMessage());
    }
    void close() override {}
    bool requiresLayout() const override { return false; }
};

class LogCapture {
public:
    explicit LogCapture(const char *module = "CVorla")
        : m_logger(log4cxx::Logger::getLogger(module)), m_appender(std::make_shared<CaptureAppender>())
    {
        TressicLog(TRESSIC_DEBUG, "test", "capture on"); // configures the default set-up first
        tressic::FlushLog();                             // lines logged before are not captured
        m_logger->addAppender(m_appender);
        CFieldReadLog::Instance().Forget();
    }
    ~LogCapture()
    {
        tressic::FlushLog();
        m_logger->removeAppender(m_appender);
    }

    // The lines reach the appender on the log's own thread: all of them so
    // far before they are read.
    const std::vector<std::string> &Lines() const
    {
        tressic::FlushLog();
        return m_appender->lines;
    }
    std::string All() const
    {
        tressic::FlushLog();
        std::string s;
        for (const auto &l : m_appender->lines)
            s += l + "\n";
        return s;
    }

private:
    log4cxx::LoggerPtr m_logger;
    std::shared_ptr<CaptureAppender> m_appender;
};
