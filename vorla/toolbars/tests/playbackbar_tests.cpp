// The playback tool bar, driven directly: clicks, paging, synchronous play,
// speeds, masks, day marks, the calendar and speed pop-ups.
#include "CComplexCalendarTimePopup.h"
#include "CLayout.h"
#include "CPublicConfig.h"
#include "CplaybackToolBar.h"
#include "QtPlayBackScale.h"
#include "ToolbarsTestEnv.h"

#include "brantel/CCalendarWidget.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives a CplaybackToolBar inside a shown test window and checks what each button emits, how
// paging locks and unlocks, how synchronous play resets stored speeds, how speed steps are
// bounded, how the hide mask and the back-forward setting hide items, and where the calendar,
// speed and layout pop-ups appear. The fixture routes three of the bar's signals into one string
// list, so a click can be compared with a single space-joined string. The mask and step setting
// are global in CPublicConfig, so every case sets them before it builds its own bar. The last test
// saves screenshots of the bar and its pop-ups.
void SetPlaybackMask(int mask)
{
    stInitParam param;
    param.iPlayBackHideItem = mask;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

// Writes the backforward key under Ability as "1" or "0"; the mask table shows that "0" hides
// tBtn_BackForwad and tBtn_FastForwad on a bar built afterwards.
void SetBackForward(bool on)
{
    CPublicConfig::GetInstance()->WriteConfigFile(QStringLiteral("Ability"), QStringLiteral("backforward"),
                                                  on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Each test gets a bar laid out as a 40-pixel strip at y 660 of the frame's 700-high area, which
// leaves room above it for the pop-ups.
class PlaybackBarTest : public ::testing::Test {
protected:
    // The mask and the step setting are written before the bar is constructed, the same order the
    // mask tests use for their fresh bars.
    void SetUp() override
    {
        SetPlaybackMask(0);
        SetBackForward(true);
        bar = new CplaybackToolBar(&host, true);
        bar->setGeometry(0, 660, 1400, 40);
        // Visibility and position checks need a shown window, so the test stops here if the frame
        // cannot be shown.
        ASSERT_TRUE(frame.Show());
        // Each tool signal is logged as "type,press", with press printed as 1 or 0 and the text
        // appended only when it is non-empty. For example, a day button at 08:30:05 on 2024-05-15
        // logs "15,0,2024/05/15 08:30:05", while play logs "0,1".
        QObject::connect(
            bar, &CplaybackToolBar::SigPlaybackToolBtns, [this](int type, bool press, const QString &text) {
                seen << QStringLiteral("%1,%2%3").arg(type).arg(press).arg(text.isEmpty() ? QString() : "," + text);
            });
        QObject::connect(bar, &CplaybackToolBar::SigBatchSetRatio,
                         [this](int ratio) { seen << QStringLiteral("batch %1").arg(ratio); });
        QObject::connect(bar, &CplaybackToolBar::sigShowConfigPathDlg, [this] { seen << QStringLiteral("config"); });
    }
    // Mask 0 and back-forward off are left in the global configuration for whatever runs next.
    void TearDown() override
    {
        SetPlaybackMask(0);
        SetBackForward(false);
    }

    QToolButton *Button(const char *name) const { return bar->findChild<QToolButton *>(QLatin1String(name)); }
    QWidget *Item(const char *name) const { return bar->findChild<QWidget *>(QLatin1String(name)); }
    // Clears the log, clicks, then processes events so that anything the click posts is delivered
    // before the entries are joined; an empty result means none of the three connected signals
    // fired.
    QString Seen(const char *name)
    {
        seen.clear();
        QTest::mouseClick(Button(name), Qt::LeftButton);
        QCoreApplication::processEvents();
        return seen.join(QLatin1Char(' '));
    }

    // The frame is declared before host and window, so it is already built when those references
    // bind to its members.
    BarWindow frame{QRect(80, 40, 1400, 700)};
    QWidget &host = *frame.area;
    QWidget &window = *frame.window;
    CplaybackToolBar *bar = nullptr;
    QStringList seen;
};

TEST_F(PlaybackBarTest, ClicksEmitTheirTypeAndUsageEvents)
{
    PickWatch picks;
    // Disabled buttons ignore mouse clicks, so the play controls are enabled first.
    bar->UpdatePlayButtons(true);
    // Takes seconds since the epoch; the date button shows them as "yyyy/MM/dd hh:mm:ss" in local
    // time.
    bar->SetPlayTime(QDateTime(QDate(2024, 5, 15), QTime(8, 30, 5)).toSecsSinceEpoch());
    EXPECT_EQ(Button("tBtn_ShowDate")->text(), QStringLiteral("2024/05/15 08:30:05"));
    // Row order matters: play/pause toggles, so its first click logs press 1 and its second press
    // 0. Setting logs "config" rather than a type, the layout button logs nothing because it only
    // opens and closes its pop-up, and the step-back click comes last because it disables the play
    // controls checked afterwards.
    const struct {
        const char *button;
        const char *expected;
    } clicks[] = {
        {"tBtn_PlayPause", "0,1"},
        {"tBtn_PlayPause", "0,0"},
        {"tBtn_Stop", "1,0"},
        {"tBtn_Snap", "2,0"},
        {"tBtn_CloseAll", "7,0"},
        {"tBtn_PreDay", "15,0,2024/05/15 08:30:05"},
        {"tBtn_NextDay", "16,0,2024/05/15 08:30:05"},
        {"tBtn_SlowPlay", "20,0"},
        {"tBtn_FastPlay", "21,0"},
        {"tBtn_Fullscreen", "23,0"},
        {"tBtn_Fullscreen", "23,0"},
        {"tBtn_FastForwad", "24,0"},
        {"tBtn_Local", "27,0"},
        {"tBtn_Cloud", "28,0"},
        {"tBtn_Setting", "config"},
        {"tBtn_ChgLayout", ""},
        {"tBtn_ChgLayout", ""},
        {"tBtn_BackForwad", "25,0"},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(Seen(c.button), QLatin1String(c.expected));
    }
    // Step back leaves only close all among the play controls.
    EXPECT_FALSE(Button("tBtn_PlayPause")->isEnabled());
    EXPECT_FALSE(Button("tBtn_PreDay")->isEnabled());
    EXPECT_TRUE(Button("tBtn_CloseAll")->isEnabled());
    EXPECT_EQ(picks.Ids(11), QList<int>({65, 65, 66, 67, 68, 70, 70, 69, 69, 78, 64}));
}

TEST_F(PlaybackBarTest, PagingGoesOutOnThePressAndEndsSynchronousPlay)
{
    bar->SetPageFrameVisible(true);
    // Turning synchronous play on first emits a batch ratio of 0, then type 13 pressed, and hides
    // the speed frame.
    EXPECT_EQ(Seen("tBtn_Synchronous"), QStringLiteral("batch 0 13,1"));
    EXPECT_TRUE(Item("frame_Speed")->isHidden());

    // The press sends the page command, the release locks both buttons and
    // reports the end of synchronous play.
    EXPECT_EQ(Seen("tBtn_NextPage"), QStringLiteral("18,1 13,0"));
    EXPECT_FALSE(Button("tBtn_Synchronous")->isChecked());
    EXPECT_FALSE(Item("frame_Speed")->isHidden());
    EXPECT_FALSE(Button("tBtn_NextPage")->isEnabled());
    EXPECT_FALSE(Button("tBtn_PrevPage")->isEnabled());
    // A page click starts a 5000 ms lock; DelayEnablePageButtons arms a separate 1000 ms unlock
    // timer.
    EXPECT_EQ(bar->PageLockTimer()->interval(), 5000);
    bar->DelayEnablePageButtons();
    EXPECT_EQ(bar->PageUnlockTimer()->interval(), 1000);
    // The unlock timer re-enables the page buttons, and the lock timer firing later leaves them
    // enabled.
    FireTimer(bar->PageUnlockTimer());
    EXPECT_TRUE(Button("tBtn_PrevPage")->isEnabled());
    FireTimer(bar->PageLockTimer());
    EXPECT_TRUE(Button("tBtn_PrevPage")->isEnabled());

    // Without synchronous play a page click is the page command alone.
    EXPECT_EQ(Seen("tBtn_PrevPage"), QStringLiteral("17,0"));
    // A page click locks both buttons again even when synchronous play is off.
    EXPECT_FALSE(Button("tBtn_NextPage")->isEnabled());
}

TEST_F(PlaybackBarTest, SynchronousPlaySetsEveryStoredSpeedToNormal)
{
    // Speeds are stored per window index: window 0 gets 1 and window 2 gets 3.
    for (int wnd : {0, 2}) {
        bar->SetCurWndIndex(wnd);
        bar->SetPlaySpeed(wnd + 1);
    }
    // Turning synchronous play on resets every stored window speed and the batch ratio to 0. The
    // second click only reports the end of synchronous play.
    EXPECT_EQ(Seen("tBtn_Synchronous"), QStringLiteral("batch 0 13,1"));
    EXPECT_EQ(bar->WindowSpeeds(), (QMap<int, int>{{0, 0}, {2, 0}}));
    EXPECT_EQ(bar->GetBatchRatio(), 0);
    EXPECT_EQ(Seen("tBtn_Synchronous"), QStringLiteral("13,0"));

    // Unchecking shows the speed frame even when the mask hides it.
    SetPlaybackMask(1024);
    CplaybackToolBar masked(&host);
    QWidget *frame = masked.findChild<QWidget *>(QStringLiteral("frame_Speed"));
    EXPECT_TRUE(frame->isHidden());
    QToolButton *sync = masked.findChild<QToolButton *>(QStringLiteral("tBtn_Synchronous"));
    QTest::mouseClick(sync, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseClick(sync, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isHidden());
}

// A row with stored 99 skips SetPlaySpeed. Rows {4, up} and {-4, down} leave the speed at 4 or -4
// and keep the 7 set as the batch ratio, so the step is refused at those ends. Row {2, up} steps
// to 3 and writes 3 to both.
TEST_F(PlaybackBarTest, SpeedStepsStayInsideTheTable)
{
    const struct {
        int stored; // 99: none stored
        bool up;
        int speed; // the window's speed afterwards
        int chosen;
    } cases[] = {
        {99, true, 1, 1}, {99, false, -1, -1}, {4, true, 4, 7}, {-4, false, -4, 7},
        {2, true, 3, 3},  {-3, false, -4, -4}, {7, true, 7, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.up ? " up" : " down"));
        // A fresh bar per case keeps stored speeds from carrying over; window 3 is the current
        // window throughout.
        CplaybackToolBar fresh(&host);
        fresh.SetCurWndIndex(3);
        fresh.SetBatchRatio(7); // no window stored yet: only marks "unchanged"
        if (c.stored != 99)
            fresh.SetPlaySpeed(c.stored);
        c.up ? fresh.SpeedUp() : fresh.SpeedDown();
        EXPECT_EQ(fresh.GetCurWndSpeed(), c.speed);
        EXPECT_EQ(fresh.GetBatchRatio(), c.chosen);
    }
    // Speed 3 shows "8x". SetPlaySpeed stores 7 unchanged, and its label is also "8x".
    bar->SetPlaySpeed(3);
    EXPECT_EQ(Button("tBtn_PBScale")->text(), QStringLiteral("8x"));
    bar->SetPlaySpeed(7);
    EXPECT_EQ(Button("tBtn_PBScale")->text(), QStringLiteral("8x"));
    EXPECT_EQ(bar->GetCurWndSpeed(), 7);
}

TEST_F(PlaybackBarTest, MasksAndTheStepSetting)
{
    const struct {
        int mask;
        bool backForward;
        const char *hidden;
    } cases[] = {
        {0, true, ""},
        {0, false, "tBtn_BackForwad tBtn_FastForwad"},
        {65536, true, "tBtn_Download"},
        {32 | 1024 | 4096, true, "tBtn_FastForwad frame_Speed frame_record"},
        {128 | 256 | 512 | 8192 | 16384 | 32768 | 131072 | 262144 | 524288, true,
         "tBtn_PlayPause tBtn_Stop tBtn_Snap tBtn_Ratio tBtn_ChgLayout tBtn_CloseAll tBtn_Setting tBtn_Fullscreen "
         "tBtn_Synchronous"},
    };
    const char *const items[] = {"tBtn_PlayPause",  "tBtn_Stop",       "tBtn_Snap",     "tBtn_BackForwad",
                                 "tBtn_FastForwad", "frame_Speed",     "frame_record",  "tBtn_Ratio",
                                 "tBtn_ChgLayout",  "tBtn_CloseAll",   "tBtn_Download", "tBtn_Setting",
                                 "tBtn_Fullscreen", "tBtn_Synchronous"};
    // Each case writes the configuration, then builds a bar so the new values apply.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " " << c.backForward);
        SetPlaybackMask(c.mask);
        SetBackForward(c.backForward);
        CplaybackToolBar fresh(&host);
        QStringList hidden;
        for (const char *name : items) {
            if (fresh.findChild<QWidget *>(QLatin1String(name))->isHidden())
                hidden << QLatin1String(name);
        }
        // SkipEmptyParts makes an empty string mean that nothing is hidden; both lists are sorted
        // so the order of the names does not matter.
        QStringList expected = QString::fromLatin1(c.hidden).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        hidden.sort();
        expected.sort();
        EXPECT_EQ(hidden, expected);
        // The setters cannot bring back a masked item.
        fresh.SetFrameStepButtonsHidden(false);
        // With the step setting off, this call shows both step buttons again. Only mask bit 32
        // keeps FastForwad hidden, and bit 65536 keeps Download hidden.
        EXPECT_EQ(fresh.findChild<QWidget *>(QStringLiteral("tBtn_BackForwad"))->isHidden(), false);
        EXPECT_EQ(fresh.findChild<QWidget *>(QStringLiteral("tBtn_FastForwad"))->isHidden(), (c.mask & 32) != 0);
        EXPECT_EQ(fresh.findChild<QWidget *>(QStringLiteral("tBtn_Download"))->isHidden(), (c.mask & 65536) != 0);
        // frame_Page is not in the mask list because a new bar starts with it hidden whatever the
        // mask.
        EXPECT_TRUE(fresh.findChild<QWidget *>(QStringLiteral("frame_Page"))->isHidden());
    }
}

TEST_F(PlaybackBarTest, SettersAndTexts)
{
    const std::pair<int, const char *> ratios[] = {{0, ""},     {1, "拉伸"},   {2, "4:3"},
                                                   {3, "16:9"}, {4, "原比例"}, {5, ""}};
    // Values 0 and 5 give empty text; 1 to 4 give the four ratio names, the same values the ratio
    // pop-up emits.
    for (const auto &r : ratios) {
        bar->SetRatioText(r.first);
        EXPECT_EQ(Button("tBtn_Ratio")->text(), QString::fromUtf8(r.second)) << r.first;
    }
    bar->SetPageText(3, 7);
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("label_PageNo"))->text(), QStringLiteral("3/7"));
    bar->SetPageFrameVisible(true);
    EXPECT_FALSE(Item("frame_Page")->isHidden());
    bar->HidePageFrame();
    EXPECT_TRUE(Item("frame_Page")->isHidden());

    // The chosen source swaps the frame's image and marks its own button with #000000 and the
    // other with #ffffff.
    bar->SetRecordSource(CplaybackToolBar::kSourceCloud);
    EXPECT_TRUE(Item("frame_record")->styleSheet().contains(QStringLiteral("cloud_rec.png")));
    EXPECT_TRUE(Button("tBtn_Cloud")->styleSheet().contains(QStringLiteral("#000000")));
    EXPECT_TRUE(Button("tBtn_Local")->styleSheet().contains(QStringLiteral("#ffffff")));
    bar->SetRecordSource(CplaybackToolBar::kSourceLocal);
    EXPECT_TRUE(Item("frame_record")->styleSheet().contains(QStringLiteral("local_rec.png")));
    EXPECT_TRUE(Button("tBtn_Local")->styleSheet().contains(QStringLiteral("#000000")));

    // Snap and the step buttons wait for the main window; step mode holds
    // back the play controls.
    EXPECT_FALSE(Button("tBtn_Snap")->isEnabled());
    EXPECT_FALSE(Button("tBtn_BackForwad")->isEnabled());
    EXPECT_TRUE(Button("tBtn_PlayPause")->isEnabled());
    // With step mode on, enabling the play buttons enables Snap but keeps play/pause and the date
    // button disabled.
    bar->SetFrameStepMode(true);
    bar->UpdatePlayButtons(true);
    EXPECT_TRUE(Button("tBtn_Snap")->isEnabled());
    EXPECT_FALSE(Button("tBtn_PlayPause")->isEnabled());
    EXPECT_FALSE(Button("tBtn_ShowDate")->isEnabled());
    bar->SetFrameStepMode(false);
    // After step mode ends, disabling the play buttons still leaves play/pause enabled but
    // FastForwad disabled.
    bar->UpdatePlayButtons(false);
    EXPECT_TRUE(Button("tBtn_PlayPause")->isEnabled());
    EXPECT_FALSE(Button("tBtn_FastForwad")->isEnabled());

    bar->SetDayButtonsEnabled(false);
    EXPECT_FALSE(Button("tBtn_NextDay")->isEnabled());
    // SetControlsEnabled(true) overrides the earlier SetDayButtonsEnabled(false).
    bar->SetControlsEnabled(true);
    EXPECT_TRUE(Button("tBtn_NextDay")->isEnabled());

    // Play and stop with nothing to act on stay dimmed, whatever enables
    // the other controls.
    bar->SetPlayPauseUsable(false);
    bar->SetStopUsable(false);
    // std::function lets both enabling paths run in one loop; each must leave play and stop dimmed
    // while the other controls come on.
    for (const auto &enable : {std::function<void()>([this] { bar->UpdatePlayButtons(true); }),
                               std::function<void()>([this] { bar->SetControlsEnabled(true); })}) {
        enable();
        EXPECT_FALSE(Button("tBtn_PlayPause")->isEnabled());
        EXPECT_FALSE(Button("tBtn_Stop")->isEnabled());
        EXPECT_TRUE(Button("tBtn_FastPlay")->isEnabled());
    }
    bar->SetPlayPauseUsable(true);
    bar->SetStopUsable(true);
    bar->UpdatePlayButtons(true);
    EXPECT_TRUE(Button("tBtn_PlayPause")->isEnabled());
    EXPECT_TRUE(Button("tBtn_Stop")->isEnabled());
    bar->SetPlayPauseChecked(true);
    EXPECT_TRUE(bar->IsPlayPauseChecked());
    bar->SetFullScreenChecked(true);
    EXPECT_TRUE(Button("tBtn_Fullscreen")->isChecked());
    // The fixture built this bar with true as its second argument; the height is the 40 given to
    // setGeometry.
    EXPECT_TRUE(bar->ConstructionFlag());
    EXPECT_EQ(bar->height(), 40);
}

TEST_F(PlaybackBarTest, RecordDaysMarkTheCalendar)
{
    Brantel::CCalendarWidget *calendar = bar->CalendarPopup()->GetCalendarWidget();
    // A mark on 30 April is set beforehand so that the test can show SetRecordDays removes older
    // marks.
    calendar->SetDayMarkColor(QDate(2024, 4, 30), Qt::red, false);
    stMonthRecordInfo month;
    month.year = 2024;
    month.month = 5;
    month.days.push_back({5, 5, true});
    month.days.push_back({6, 6, false});
    month.days.push_back({9, 9, true});
    // Only entries whose third field is true are marked, so days 5 and 9 give a count of 2 and day
    // 6 is left unmarked.
    bar->SetRecordDays(month);
    EXPECT_EQ(calendar->DayMarkCount(), 2);
    EXPECT_TRUE(calendar->HasDayMark(QDate(2024, 5, 5)));
    EXPECT_FALSE(calendar->HasDayMark(QDate(2024, 5, 6)));
    EXPECT_FALSE(calendar->HasDayMark(QDate(2024, 4, 30)));
    bar->ClearDayMarks();
    EXPECT_EQ(calendar->DayMarkCount(), 0);
}

TEST_F(PlaybackBarTest, CalendarPopupPlacementAndConfirmation)
{
    PickWatch picks;
    const QDateTime moment(QDate(2024, 5, 15), QTime(8, 30, 5));
    bar->SetPlayTime(moment.toSecsSinceEpoch());
    CComplexCalendarTimePopup *popup = bar->CalendarPopup();
    // Clicking the date button emits nothing and opens the calendar at the current play time.
    EXPECT_EQ(Seen("tBtn_ShowDate"), QString());
    ASSERT_TRUE(popup->isVisible());
    QDateTime shown;
    popup->GetDateTime(shown);
    EXPECT_EQ(shown, moment);
    // d runs from the date button's left edge to 10 pixels before the bar's right edge. The bar's
    // x is 0 in host, so only the y offset that mapToGlobal adds to pos() has to be taken off
    // again. For example, a pos of (0, 660) adds 660 twice, and subtracting 660 once leaves the
    // bar's global top.
    const int d = bar->width() - Button("tBtn_ShowDate")->x() - 10;
    QPoint g = bar->mapToGlobal(bar->pos());
    g.ry() -= bar->pos().y();
    EXPECT_EQ(popup->pos(),
              QPoint(g.x() + bar->width() - popup->width() / 2 - d / 2 - 20, g.y() - popup->height() - 5));
    // A second click on the date button hides the pop-up, and each of the two clicks records usage
    // id 71.
    Seen("tBtn_ShowDate");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(picks.Ids(2), QList<int>({71, 71}));

    QSignalSpy times(bar, &CplaybackToolBar::sig_DateTimeChanged);
    QSignalSpy months(bar, &CplaybackToolBar::sig_YearMonthChanged);
    const QDateTime chosen(QDate(2024, 3, 2), QTime(23, 59, 58));
    // A confirmed date-time reaches the bar's signal as seconds since the epoch. The year and
    // month are passed on unchanged.
    emit popup->ConfirmBtnClicked(chosen);
    emit popup->SignalYearMonthChanged(2024, 2);
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times[0][0].value<time_t>(), time_t(chosen.toSecsSinceEpoch()));
    ASSERT_EQ(months.count(), 1);
    EXPECT_EQ(months[0][0].toInt(), 2024);
    EXPECT_EQ(months[0][1].toInt(), 2);
}

TEST_F(PlaybackBarTest, SpeedAndRatioPopupsStandAboveTheirButtons)
{
    QtPlayBackScale *speed = bar->SpeedPopup();
    const int speedHeight = speed->height();
    QToolButton *speedButton = Button("tBtn_PBScale");
    const QPoint p = speedButton->mapToGlobal(speedButton->pos());
    EXPECT_EQ(Seen("tBtn_PBScale"), QString());
    ASSERT_TRUE(speed->isVisible());
    // The pop-up's own form keeps it at least 288 wide.
    EXPECT_EQ(speed->geometry(), QRect(p.x(), p.y() - speedHeight, std::max(232, speed->minimumWidth()), 76));
    QSignalSpy scales(bar, &CplaybackToolBar::sigChangePlayBackScaleBtns);
    // The pop-up's scale value is forwarded unchanged through the bar's own signal.
    emit speed->sigChangePlayBackScaleBtns(-2);
    ASSERT_EQ(scales.count(), 1);
    EXPECT_EQ(scales[0][0].toInt(), -2);
    speed->hide();

    Seen("tBtn_ChgLayout");
    CLayout *layout = bar->LayoutPopup();
    ASSERT_TRUE(layout->isVisible());
    const QPoint a = bar->mapToGlobal(host.pos());
    // The layout pop-up's right edge is 5 pixels inside the bar's right edge, and its bottom edge
    // is 5 pixels above the mapped point.
    EXPECT_EQ(layout->pos(), QPoint(a.x() + bar->width() - layout->width() - 5, a.y() - layout->height() - 5));
    Seen("tBtn_ChgLayout");
    EXPECT_FALSE(layout->isVisible());
}

TEST_F(PlaybackBarTest, Screenshots)
{
    bar->UpdatePlayButtons(true);
    bar->SetPageFrameVisible(true);
    bar->SetPageText(1, 4);
    bar->SetPlaySpeed(1);
    bar->SetPlayTime(QDateTime(QDate(2024, 5, 15), QTime(8, 30, 5)).toSecsSinceEpoch());
    QCoreApplication::processEvents();
    // With mask 0 and back-forward on, every one of these twenty buttons is visible once controls
    // and the page frame are on.
    for (const char *name :
         {"tBtn_Synchronous", "tBtn_BackForwad", "tBtn_FastForwad", "tBtn_PlayPause", "tBtn_Stop",
          "tBtn_Snap",        "tBtn_PBScale",    "tBtn_PreDay",     "tBtn_ShowDate",  "tBtn_NextDay",
          "tBtn_PrevPage",    "tBtn_NextPage",   "tBtn_Local",      "tBtn_Cloud",     "tBtn_Ratio",
          "tBtn_ChgLayout",   "tBtn_CloseAll",   "tBtn_Download",   "tBtn_Setting",   "tBtn_Fullscreen"})
        EXPECT_TRUE(Button(name)->isVisible()) << name;
    SaveShot(bar->grab().toImage(), QStringLiteral("playback_toolbar.png"));

    Seen("tBtn_PBScale");
    QCoreApplication::processEvents();
    // Compose draws the window and the pop-up together on a dark background so that the pop-up
    // appears in place.
    SaveShot(Compose({&window, bar->SpeedPopup()}, QColor(20, 20, 20)), QStringLiteral("playback_toolbar_speed.png"));
    bar->SpeedPopup()->hide();
    stMonthRecordInfo month;
    month.year = 2024;
    month.month = 5;
    // Five marked days in May 2024 give the calendar screenshot visible marks.
    for (int day : {2, 3, 9, 14, 15})
        month.days.push_back({day, day, true});
    bar->SetRecordDays(month);
    Seen("tBtn_ShowDate");
    QCoreApplication::processEvents();
    SaveShot(Compose({&window, bar->CalendarPopup()}, QColor(20, 20, 20)),
             QStringLiteral("playback_toolbar_calendar.png"));
    bar->CalendarPopup()->hide();
}

} // namespace
