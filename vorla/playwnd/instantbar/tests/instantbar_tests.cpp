// The instant-replay bar: status display, the requests of its controls and
// the status that a directly connected handler fills in.
#include "CInstantToolBar.h"
#include "CSlider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers the bar like the engine: fills status requests, keeps the rest.
struct Handler {
    // Returned for every status request; tests set it before they trigger a refresh.
    stInstantPlayInfo status;
    // Copies of every request in the order they were emitted; status requests are copied after
    // they are filled.
    std::vector<stInstantRequst> requests;

    void Attach(CInstantToolBar &bar)
    {
        // A direct connection, because the bar reads the status out of the request as soon as the
        // emit returns.
        QObject::connect(
            &bar, &CInstantToolBar::SigInstantToolBtns, &bar,
            [this](stInstantRequst &request) {
                // 8 is the status request type.
                if (request.iType == 8)
                    request.stInfo = status;
                requests.push_back(request);
            },
            Qt::DirectConnection);
    }
    // Only the codes, so a test can compare a sequence such as {2, 8} directly.
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const auto &r : requests)
            types.push_back(r.iType);
        return types;
    }
};

stInstantPlayInfo TimeStatus(int played, int total)
{
    stInstantPlayInfo info;
    info.iPlayedTime = played;
    info.iTotalTime = total;
    return info;
}

stInstantPlayInfo FrameStatus(int frame, int frames)
{
    stInstantPlayInfo info;
    info.bFrameMode = true;
    info.iCurrentFrame = frame;
    info.iTotalFrame = frames;
    return info;
}

class InstantBarTest : public ::testing::Test {
protected:
    // Window index 3 lets tests check the stamp on each request. The bar is shown and exposed so
    // that visibility and click checks mean something.
    void SetUp() override
    {
        bar.SetWndIndex(3);
        handler.Attach(bar);
        bar.resize(640, 32);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    QLabel *Label(const char *name) { return bar.findChild<QLabel *>(QLatin1String(name)); }
    QToolButton *Button(const char *name) { return bar.findChild<QToolButton *>(QLatin1String(name)); }
    CSlider *Slider() { return bar.findChild<CSlider *>(QStringLiteral("horizontalSlider")); }

    CInstantToolBar bar;
    Handler handler;
};

TEST_F(InstantBarTest, StatusIsShownAsPositionSlashLength)
{
    struct Case {
        stInstantPlayInfo info;
        const char *text;
        int max;
        int value;
    };
    // Negative values are clamped to 0, 3725 seconds prints as 62:05 with no hour field, and frame
    // mode prints plain numbers.
    const Case cases[] = {
        {TimeStatus(75, 3725), "01:15/62:05", 3725, 75}, {FrameStatus(120, 3000), "120/3000", 3000, 120},
        {TimeStatus(-4, -10), "00:00/00:00", 0, 0},      {FrameStatus(-1, 50), "0/50", 50, 0},
        {TimeStatus(0, 59), "00:00/00:59", 59, 0},
    };
    for (const Case &c : cases) {
        bar.UpdateStatus(c.info);
        EXPECT_EQ(Label("label_Passed")->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(Slider()->maximum(), c.max) << c.text;
        EXPECT_EQ(Slider()->minimum(), 0);
        EXPECT_EQ(Slider()->value(), c.value) << c.text;
    }
    // The passed label alone shows the status.
    EXPECT_FALSE(Label("label_Total")->isVisible());
    EXPECT_FALSE(Label("label_Div")->isVisible());
    // Showing a status never emits a request.
    EXPECT_TRUE(handler.requests.empty());
}

TEST_F(InstantBarTest, ResetStatusShowsZeroAndUnchecksPlay)
{
    // Built checked, though the bar does not count itself paused.
    EXPECT_TRUE(Button("tBtn_Pause")->isChecked());
    EXPECT_FALSE(bar.IsPaused());
    bar.StartUpdateTimer();
    EXPECT_TRUE(bar.IsUpdateTimerActive());
    bar.UpdateStatus(TimeStatus(75, 3725));
    // The status shown before the reset must not survive it.
    bar.ResetStatus();
    EXPECT_FALSE(bar.IsUpdateTimerActive());
    EXPECT_EQ(Label("label_Passed")->text(), QStringLiteral("0"));
    EXPECT_EQ(Slider()->maximum(), 0);
    EXPECT_EQ(Slider()->value(), 0);
    EXPECT_FALSE(Button("tBtn_Pause")->isChecked());
}

TEST_F(InstantBarTest, TheTimerAndRefreshShowTheHandlersStatus)
{
    handler.status = TimeStatus(12, 30);
    bar.StartUpdateTimer();
    ASSERT_NE(nullptr, bar.findChild<QTimer *>());
    EXPECT_EQ(bar.findChild<QTimer *>()->interval(), 1000);
    // One tick of the status timer, without waiting for it.
    bar.slot_RequestUpdateStatus();
    ASSERT_EQ(handler.Types(), std::vector<int>({8}));
    EXPECT_EQ(handler.requests[0].iWndIndex, 3);
    // The display comes from the handler's status, not from any earlier UpdateStatus.
    EXPECT_EQ(Label("label_Passed")->text(), QStringLiteral("00:12/00:30"));
    EXPECT_EQ(Slider()->value(), 12);
}

TEST_F(InstantBarTest, SliderMovesSendStatusThenSeek)
{
    handler.status = TimeStatus(10, 40);
    bar.UpdateStatus(handler.status);

    // The value it already shows: nothing.
    emit Slider()->sliderMoved(10);
    EXPECT_TRUE(handler.requests.empty());

    // 30 of 40 seconds gives a seek at 0.75, sent after the status request.
    emit Slider()->sliderMoved(30);
    ASSERT_EQ(handler.Types(), std::vector<int>({8, 7}));
    EXPECT_FLOAT_EQ(handler.requests[1].fPos, 0.75f);
    // The position waits for the next status.
    handler.requests.clear();
    emit Slider()->sliderMoved(20);
    ASSERT_EQ(handler.Types(), std::vector<int>({8, 7}));
    // 20 of 40 seconds, since m_currentPos is still 10 from the first UpdateStatus.
    EXPECT_FLOAT_EQ(handler.requests[1].fPos, 0.5f);

    // Frame mode divides by the fresh frame count.
    handler.status = FrameStatus(0, 200);
    bar.UpdateStatus(handler.status);
    handler.requests.clear();
    // 50 of 200 frames gives 0.25.
    emit Slider()->sliderMoved(50);
    ASSERT_EQ(handler.Types(), std::vector<int>({8, 7}));
    EXPECT_FLOAT_EQ(handler.requests[1].fPos, 0.25f);

    // A fresh length of 0 or less: the status request, no seek.
    for (const stInstantPlayInfo &empty : {TimeStatus(0, 0), FrameStatus(0, -3)}) {
        bar.UpdateStatus(FrameStatus(0, 100));
        if (!empty.bFrameMode)
            bar.UpdateStatus(TimeStatus(0, 100));
        handler.status = empty;
        handler.requests.clear();
        emit Slider()->sliderMoved(40);
        EXPECT_EQ(handler.Types(), std::vector<int>({8}));
    }
    // Only the last round's requests remain here; each must carry index 3.
    for (const auto &r : handler.requests)
        EXPECT_EQ(r.iWndIndex, 3);
}

TEST_F(InstantBarTest, ButtonsSendTheirRequests)
{
    handler.status = TimeStatus(5, 20);
    // Pause: from playing, the button's first click pauses.
    QTest::mouseClick(Button("tBtn_Pause"), Qt::LeftButton);
    // The pause code 2 comes first, then the status refresh 8.
    EXPECT_EQ(handler.Types(), std::vector<int>({2, 8}));
    EXPECT_TRUE(bar.IsPaused());
    EXPECT_TRUE(Button("tBtn_Pause")->isChecked());
    EXPECT_EQ(Button("tBtn_Pause")->toolTip(), QStringLiteral("Play"));
    handler.requests.clear();
    QTest::mouseClick(Button("tBtn_Pause"), Qt::LeftButton);
    EXPECT_EQ(handler.Types(), std::vector<int>({3, 8}));
    EXPECT_FALSE(bar.IsPaused());
    EXPECT_FALSE(Button("tBtn_Pause")->isChecked());
    EXPECT_EQ(Button("tBtn_Pause")->toolTip(), QStringLiteral("Pause"));

    // A frame step while playing leaves the bar paused.
    struct Step {
        const char *button;
        int type;
    };
    // Each step starts from playing. The label then shows 00:05/00:20 from the handler's status
    // refresh after the step.
    for (const Step &s : {Step{"tBtn_NextFrame", 6}, Step{"tBtn_PrevFrame", 5}}) {
        bar.SetPaused(false);
        handler.requests.clear();
        QTest::mouseClick(Button(s.button), Qt::LeftButton);
        EXPECT_EQ(handler.Types(), std::vector<int>({s.type, 8})) << s.button;
        EXPECT_TRUE(bar.IsPaused());
        EXPECT_TRUE(Button("tBtn_Pause")->isChecked());
        EXPECT_EQ(Button("tBtn_Pause")->toolTip(), QStringLiteral("Play"));
        EXPECT_EQ(Label("label_Passed")->text(), QStringLiteral("00:05/00:20"));
    }

    handler.requests.clear();
    QTest::mouseClick(Button("tBtn_Save"), Qt::LeftButton);
    // Save sends only 9, with no status refresh.
    EXPECT_EQ(handler.Types(), std::vector<int>({9}));

    // Leaving sends 4 and unpauses.
    handler.requests.clear();
    QTest::mouseClick(Button("tBtn_Quit"), Qt::LeftButton);
    EXPECT_EQ(handler.Types(), std::vector<int>({4}));
    EXPECT_FALSE(bar.IsPaused());
    EXPECT_FALSE(Button("tBtn_Pause")->isChecked());

    handler.requests.clear();
    // Seeking to the start is a seek request with ratio 0.
    bar.SeekToBegin();
    ASSERT_EQ(handler.Types(), std::vector<int>({7}));
    EXPECT_FLOAT_EQ(handler.requests[0].fPos, 0.0f);
    EXPECT_EQ(handler.requests[0].iWndIndex, 3);

    EXPECT_EQ(Button("tBtn_PrevFrame")->toolTip(), QStringLiteral("Frame Backward"));
    EXPECT_EQ(Button("tBtn_NextFrame")->toolTip(), QStringLiteral("Frame Forward"));
    EXPECT_EQ(Button("tBtn_Save")->toolTip(), QStringLiteral("Save InsPlay"));
    EXPECT_EQ(Button("tBtn_Quit")->toolTip(), QStringLiteral("Close InsPlay"));
}

// Works through the base interface. It ends by saving a screenshot of the bar under the working
// directory.
TEST_F(InstantBarTest, ShowAndHideBarThroughTheInterface)
{
    CVirtualSubBar &sub = bar;
    sub.HideBar();
    EXPECT_FALSE(bar.isVisible());
    sub.ShowBar();
    EXPECT_TRUE(bar.isVisible());
    bar.UpdateStatus(TimeStatus(75, 3725));
    // The label's new width is laid out on the next turns.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Screenshots go under the current directory, which is created if missing.
    const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    bar.grab().save(dir + QStringLiteral("/instantbar.png"));
}

} // namespace

// A QApplication must exist before any widget is built, so it is created before the tests run.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
