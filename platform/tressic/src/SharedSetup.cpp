/*
 * Records on log4cxx's root logger which copy of this layer made the process's log set-up. It does
 * this with appenders that write nothing and are told apart only by their names. Each copy points
 * to its own mark through g_mark, a weak pointer, so the root logger alone keeps the mark alive.
 * ReplaceOurMark swaps that mark, and MarkOurSetup, MarkJoined, Unmark and
 * RemoveSetupKeepingJoined build on it. CurrentSetup classifies the set-up by scanning the
 * appenders. JoinedMarks and Reattach carry other copies' joined marks across a log4cxx reset, and
 * WriteEveryCopysLines drives each mark's option so that every copy's queued lines are written.
 */
#include "SharedSetup.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <memory>

namespace tressic {
namespace {

// Marks are recognised only by these exact names.
constexpr char kMadeByInit[] = "tressic set-up";
constexpr char kMadeByFirstLine[] = "tressic set-up of a first line";
constexpr char kJoined[] = "tressic joined copy";
constexpr char kWriteQueued[] = "WriteQueuedLines";

// A copy's mark: takes no line; its option writes its copy's queued lines.
class SetupMark : public log4cxx::AppenderSkeleton {
public:
    SetupMark(const char *name, void (*writeQueued)()) : m_writeQueued(writeQueued) { setName(name); }
    // The empty doAppend means events never reach thresholds, filters or append.
    void doAppend(const log4cxx::spi::LoggingEventPtr &, log4cxx::helpers::Pool &) override {}
    void close() override {}
    bool requiresLayout() const override { return false; }
    // setOption is a virtual on log4cxx's appender interface, so one copy can reach another copy's
    // writeQueued through it.
    void setOption(const log4cxx::LogString &option, const log4cxx::LogString &value) override
    {
        if (option == kWriteQueued)
            m_writeQueued();
        else
            AppenderSkeleton::setOption(option, value);
    }

protected:
    void append(const log4cxx::spi::LoggingEventPtr &, log4cxx::helpers::Pool &) override {}

private:
    void (*const m_writeQueued)();
};

// This copy's mark. Held by the root logger alone: a static holding a
// log4cxx object would outlive log4cxx at exit.
std::weak_ptr<SetupMark> g_mark;

bool IsOwnerMark(const log4cxx::LogString &name)
{
    return name == kMadeByInit || name == kMadeByFirstLine;
}

bool IsMark(const log4cxx::AppenderPtr &appender)
{
    const log4cxx::LogString name = appender->getName();
    return IsOwnerMark(name) || name == kJoined;
}

log4cxx::LoggerPtr Root()
{
    return Repository()->getRootLogger();
}

// The old mark is removed only if it is still alive; after a reset dropped it from the root,
// lock() gives null.
void ReplaceOurMark(const char *name, void (*writeQueued)())
{
    const log4cxx::LoggerPtr root = Root();
    if (const std::shared_ptr<SetupMark> old = g_mark.lock())
        root->removeAppender(old);
    const auto mark = std::make_shared<SetupMark>(name, writeQueued);
    g_mark = mark;
    root->addAppender(mark);
}

} // namespace

log4cxx::spi::LoggerRepositoryPtr Repository()
{
    log4cxx::spi::LoggerRepositoryPtr repository = log4cxx::LogManager::getLoggerRepository();
    // The empty callback stands in for log4cxx's own configuration, so it adds no appenders.
    repository->ensureIsConfigured([] {});
    return repository;
}

SetupState CurrentSetup()
{
    const log4cxx::spi::LoggerRepositoryPtr repository = Repository();
    const std::shared_ptr<SetupMark> ours = g_mark.lock();
    bool any = false;
    // The first owner mark on the root decides the result: it is kOurs only when it is this copy's
    // own object.
    for (const log4cxx::AppenderPtr &appender : repository->getRootLogger()->getAllAppenders()) {
        const log4cxx::LogString name = appender->getName();
        if (IsOwnerMark(name)) {
            if (appender == ours)
                return SetupState::kOurs;
            return name == kMadeByFirstLine ? SetupState::kFirstLineOfAnother : SetupState::kAnother;
        }
        // Joined marks alone do not count as a set-up, so a root holding only those gives kNone.
        any = any || name != kJoined;
    }
    for (const log4cxx::LoggerPtr &logger : repository->getCurrentLoggers())
        for (const log4cxx::AppenderPtr &appender : logger->getAllAppenders())
            any = any || !IsMark(appender);
    return any ? SetupState::kAnother : SetupState::kNone;
}

bool MarkOurSetup(bool firstLine, void (*writeQueued)())
{
    // The mark is replaced before anything is checked, so the new mark goes to the end of the
    // root's list.
    ReplaceOurMark(firstLine ? kMadeByFirstLine : kMadeByInit, writeQueued);
    if (!firstLine)
        return true;
    const std::shared_ptr<SetupMark> ours = g_mark.lock();
    // For a first line, the first owner mark on the root decides which copy made the set-up. If it
    // belongs to another copy, this copy's mark becomes a joined one and false is returned.
    for (const log4cxx::AppenderPtr &appender : Root()->getAllAppenders()) {
        if (!IsOwnerMark(appender->getName()))
            continue;
        if (appender == ours)
            return true;
        MarkJoined(writeQueued);
        return false;
    }
    // Reached when no owner mark is found at all; this is still treated as this copy's set-up.
    return true;
}

void MarkJoined(void (*writeQueued)())
{
    const std::shared_ptr<SetupMark> ours = g_mark.lock();
    // This does nothing if this copy is already marked as joined and that mark is still on the
    // root.
    if (ours && ours->getName() == kJoined && Root()->isAttached(ours))
        return;
    ReplaceOurMark(kJoined, writeQueued);
}

void Unmark()
{
    if (const std::shared_ptr<SetupMark> ours = g_mark.lock())
        Root()->removeAppender(ours);
    g_mark.reset();
}

void RemoveSetupKeepingJoined()
{
    const log4cxx::LoggerPtr root = Root();
    const std::shared_ptr<SetupMark> ours = g_mark.lock();
    for (const log4cxx::AppenderPtr &appender : root->getAllAppenders()) {
        // Every appender is removed except other copies' joined marks; this copy's own mark goes
        // whatever its name.
        if (appender != ours && appender->getName() == kJoined)
            continue;
        // Closing writes what a buffered appender still holds.
        root->removeAppender(appender);
        // Closed only after removal, so no new line reaches it.
        appender->close();
    }
    g_mark.reset();
}

std::vector<log4cxx::AppenderPtr> JoinedMarks()
{
    const std::shared_ptr<SetupMark> ours = g_mark.lock();
    std::vector<log4cxx::AppenderPtr> marks;
    // This copy's mark is left out; a caller marks its own set-up again afterwards.
    for (const log4cxx::AppenderPtr &appender : Root()->getAllAppenders())
        if (appender != ours && appender->getName() == kJoined)
            marks.push_back(appender);
    return marks;
}

void Reattach(const std::vector<log4cxx::AppenderPtr> &marks)
{
    const log4cxx::LoggerPtr root = Root();
    for (const log4cxx::AppenderPtr &mark : marks)
        root->addAppender(mark);
}

void WriteEveryCopysLines()
{
    // This includes this copy's mark, and each call returns only once that copy's queued lines are
    // written.
    for (const log4cxx::AppenderPtr &appender : Root()->getAllAppenders())
        if (IsMark(appender))
            appender->setOption(kWriteQueued, log4cxx::LogString());
}

} // namespace tressic
