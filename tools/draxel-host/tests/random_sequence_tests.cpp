// Random page commands against the real window (engine and simulated cloud
// included), with the window's shape checked after every command.
#include "InProcessWindow.h"
#include "PageCommandGenerator.h"

#include "proto/Commands.h"
#include "suite/testing/TestSeed.h"

#include <QCoreApplication>

namespace {

// Each sequence sends this many commands, and the shape is checked after each one, so a single Run
// makes up to 2000 checks.
constexpr int kCommands = 2000;
// Seeds that once failed; each runs as a sequence of its own.
const std::vector<unsigned> kRegressionSeeds = {};

// Counts and visibility of the four bar and grid kinds; each visible flag is true if any instance
// of that kind is visible.
struct ST_WINDOW_SHAPE {
    int grids = 0;
    int mainBars = 0;
    int timeLines = 0;
    int playbackBars = 0;
    bool mainBarVisible = false;
    bool playbackBarVisible = false;
    bool timeLineVisible = false;
};

ST_WINDOW_SHAPE ShapeOf(QWidget &window)
{
    ST_WINDOW_SHAPE shape;
    // findChildren searches recursively by default, so widgets nested at any depth are counted;
    // classes are matched by exact class name, so subclasses under other names are not counted.
    for (QWidget *child : window.findChildren<QWidget *>()) {
        const QLatin1String name(child->metaObject()->className());
        // isVisibleTo is relative to the window, so the check does not depend on whether the
        // window itself is on screen.
        const bool visible = child->isVisibleTo(&window);
        if (name == QLatin1String("CMultiPlayWndManger")) {
            ++shape.grids;
        } else if (name == QLatin1String("CMainToolBar")) {
            ++shape.mainBars;
            shape.mainBarVisible = shape.mainBarVisible || visible;
        } else if (name == QLatin1String("CAnimationProgressBar")) {
            ++shape.timeLines;
            shape.timeLineVisible = shape.timeLineVisible || visible;
        } else if (name == QLatin1String("CplaybackToolBar")) {
            ++shape.playbackBars;
            shape.playbackBarVisible = shape.playbackBarVisible || visible;
        }
    }
    return shape;
}

// Empty when the window's shape holds; else what is wrong.
QString ShapeProblem(CMainWindow &window)
{
    const ST_WINDOW_SHAPE s = ShapeOf(window);
    const int mode = window.PlayMode();
    // Duplicate widgets are checked before the mode, so a duplicate is reported even when the mode
    // is also out of range.
    if (s.grids > 1 || s.mainBars > 1 || s.timeLines > 1 || s.playbackBars > 1)
        return QStringLiteral("%1 grids, %2 main bars, %3 time lines, %4 playback bars")
            .arg(s.grids)
            .arg(s.mainBars)
            .arg(s.timeLines)
            .arg(s.playbackBars);
    // Only modes 0, 1 and 2 are accepted; mode 2 passes every visibility check below.
    if (mode < 0 || mode > 2)
        return QStringLiteral("mode %1").arg(mode);
    if (mode == 0 && (s.playbackBarVisible || s.timeLineVisible))
        return QStringLiteral("playback bars visible in live view");
    // Mode 1 only forbids a visible main bar; the playback bar and time line may be hidden or
    // shown.
    if (mode == 1 && s.mainBarVisible)
        return QStringLiteral("the live bar visible in playback");
    return QString();
}

class RandomSequence : public InProcessWindow {
protected:
    // Runs one seeded sequence; fails with the step and the command that broke it.
    void Run(unsigned seed)
    {
        CPageCommandGenerator generator(seed);
        // seenEvents marks how far the event list has been read, so each FireTransFunction request
        // reaches the generator only once; with 3 events already read and 5 now present, only the
        // last two are fed.
        size_t seenEvents = 0;
        for (int step = 0; step < kCommands; ++step) {
            const std::vector<QJsonObject> events = m_host.Events();
            for (size_t i = seenEvents; i < events.size(); ++i)
                if (events[i]["eventName"].toString() == "FireTransFunction")
                    generator.AddRequest(events[i]["arguments"]["request"].toObject());
            seenEvents = events.size();

            // The generator is fed before each draw, so its next command can take into account
            // requests the window has just made.
            const ST_RANDOM_COMMAND command = generator.Next();
            bool taken = false;
            if (command.eKind == ST_RANDOM_COMMAND::ShowWindow)
                taken = m_host.Send(ocx::kCmdShowWindow);
            else if (command.eKind == ST_RANDOM_COMMAND::Mode)
                taken = m_host.Send(ocx::kCmdChangeMode, std::string(), command.iMode);
            else
                taken = m_host.SendPageText(command.strText);
            // An ASSERT failure returns from Run only, so in the regression test the loop still
            // goes on to the next seed.
            ASSERT_TRUE(taken) << "seed " << seed << " step " << step << ": the window stopped taking commands after "
                               << command.Describe().toStdString();
            // The command's slot runs queued on this thread.
            QCoreApplication::processEvents();
            const QString problem = ShapeProblem(*m_window);
            ASSERT_TRUE(problem.isEmpty()) << "seed " << seed << " step " << step << " ("
                                           << command.Describe().toStdString() << "): " << problem.toStdString();
        }
        // The sequence reached the window's page commands at all.
        EXPECT_FALSE(m_host.Events("FireWndCount").empty()) << "seed " << seed << ": no GetLayout was served";
        // Together these require that the window both answered a layout query and sent at least
        // one answer to the page during the run.
        EXPECT_GT(m_host.PageAnswersSent(), 0u) << "seed " << seed << ": the window asked the page for nothing";
    }
};

TEST_F(RandomSequence, TwoThousandPageCommandsKeepTheWindowsShape)
{
    // SCOPED_TRACE adds the seed note to every failure in this test.
    const unsigned seed = suite::TestSeed();
    SCOPED_TRACE(suite::SeedNote(seed));
    Run(seed);
}

TEST_F(RandomSequence, FormerlyFailingSeeds)
{
    // With the list empty, this test runs no sequence and passes.
    for (unsigned seed : kRegressionSeeds)
        Run(seed);
}

} // namespace
