// The live-view tool bar, driven directly: clicks, hide masks, modes, the
// page lock and the placement of its pop-ups.
#include "CLayout.h"
#include "CMainToolBar.h"
#include "CPtz.h"
#include "CPublicConfig.h"
#include "PresetBtn.h"
#include "CRadioSelect.h"
#include "ToolbarsTestEnv.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Sets only the preview hide mask on the shared config singleton, so SetUp and TearDown both reset
// it to 0 to keep a test's mask from leaking into the next.
void SetPreviewMask(int mask)
{
    stInitParam param;
    param.iPreviewHideItem = mask;
    CPublicConfig::GetInstance()->SetInitParam(param);
}

// A window standing where the main window would, with the bar along its
// bottom edge.
class MainBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the bar is built, so a mask left by an earlier test cannot shape it.
        SetPreviewMask(0);
        bar = new CMainToolBar(&host);
        // 660 + 40 = 700, the frame's height, so the bar lies along the area's bottom edge.
        bar->setGeometry(0, 660, 1200, 40);
        ASSERT_TRUE(frame.Show());
    }
    void TearDown() override { SetPreviewMask(0); }

    QToolButton *Button(const char *name) const { return bar->findChild<QToolButton *>(QLatin1String(name)); }
    QWidget *Item(const char *name) const { return bar->findChild<QWidget *>(QLatin1String(name)); }
    void Click(const char *name)
    {
        QTest::mouseClick(Button(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // The point the pop-ups are placed from.
    QPoint Anchor() const { return bar->mapToGlobal(host.pos()); }

    // Members are initialised in declaration order, and host and window are references into frame,
    // so frame must stay declared above them.
    BarWindow frame{QRect(100, 60, 1200, 700)};
    QWidget &host = *frame.area;
    QWidget &window = *frame.window;
    CMainToolBar *bar = nullptr;
};

// RecordAll toggles, giving press 1 and then 0, while MaxMin gives 8,1 both times. Setting emits
// the config signal before its type, ChgLayout and Ratio emit no type, and NextPage locks the page
// buttons.
TEST_F(MainBarTest, ClicksEmitTheirTypeAndUsageEventInOrder)
{
    PickWatch picks;
    bar->SetPlayButtonsEnabled(true);
    bar->SetToolMode(CMainToolBar::kModePool);
    QStringList seen;
    QObject::connect(bar, &CMainToolBar::SigMainToolBtns,
                     [&](int type, bool press) { seen << QStringLiteral("%1,%2").arg(type).arg(press); });
    QObject::connect(bar, &CMainToolBar::sigShowConfigPathDlg, [&] { seen << QStringLiteral("config"); });

    const struct {
        const char *button;
        const char *expected;
    } clicks[] = {
        {"tBtn_RecordAll", "0,1"}, {"tBtn_RecordAll", "0,0"}, {"tBtn_SnapAll", "3,1"}, {"tBtn_CloseAll", "4,1"},
        {"tBtn_MaxMin", "8,1"},    {"tBtn_MaxMin", "8,1"},    {"tBtn_Ptz", "9,1"},     {"tBtn_Setting", "config 13,1"},
        {"tBtn_NextPage", "5,1"},  {"tBtn_ChgLayout", ""},    {"tBtn_ChgLayout", ""},  {"tBtn_Ratio", ""},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.button);
        seen.clear();
        Click(c.button);
        EXPECT_EQ(seen.join(QLatin1Char(' ')), QLatin1String(c.expected));
    }
    EXPECT_TRUE(bar->RatioPopup()->isVisible());
    bar->RatioPopup()->hide();
    // The page buttons are locked after the first page click.
    FireTimer(bar->PageLockTimer());
    seen.clear();
    Click("tBtn_PrevPage");
    EXPECT_EQ(seen, QStringList({"6,0"}));
    // PTZ, settings, paging, layout and ratio send none.
    EXPECT_EQ(picks.Ids(6), QList<int>({87, 87, 88, 89, 90, 90}));
}

// A page click disables both page buttons with a 5000 ms lock, and DelayEnablePageButtons arms a
// 1000 ms unlock. Whichever timer fires first enables them, and the second firing leaves them
// enabled.
TEST_F(MainBarTest, PageButtonsStayLockedUntilEitherTimerFires)
{
    bar->SetToolMode(CMainToolBar::kModePool);
    for (bool lockFiresFirst : {true, false}) {
        SCOPED_TRACE(lockFiresFirst);
        Click("tBtn_NextPage");
        EXPECT_FALSE(Button("tBtn_NextPage")->isEnabled());
        EXPECT_FALSE(Button("tBtn_PrevPage")->isEnabled());
        EXPECT_EQ(bar->PageLockTimer()->interval(), 5000);
        bar->DelayEnablePageButtons();
        EXPECT_EQ(bar->PageUnlockTimer()->interval(), 1000);
        FireTimer(lockFiresFirst ? bar->PageLockTimer() : bar->PageUnlockTimer());
        EXPECT_TRUE(Button("tBtn_NextPage")->isEnabled());
        EXPECT_TRUE(Button("tBtn_PrevPage")->isEnabled());
        FireTimer(lockFiresFirst ? bar->PageUnlockTimer() : bar->PageLockTimer());
        EXPECT_TRUE(Button("tBtn_NextPage")->isEnabled());
    }
}

TEST_F(MainBarTest, ClosingKeepsTheBarAndItsTimersDieWithIt)
{
    Click("tBtn_NextPage");
    EXPECT_FALSE(bar->testAttribute(Qt::WA_DeleteOnClose));
    QPointer<CMainToolBar> watch(bar);
    bar->close();
    // Delivering pending deferred deletes shows that close queued no deleteLater, and the timers
    // are parented to the bar so Qt deletes them with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(bar->PageLockTimer()->parent(), bar);
    EXPECT_EQ(bar->PageUnlockTimer()->parent(), bar);
}

// The hidden names are listed in modeItems order, followed by frame_Center. By the table, mode 1
// hides the page frame and mode 3 does not, unless a mask such as 4194304 hides it; tBtn_Fec is
// hidden in every row.
TEST_F(MainBarTest, HideMasksWinOverModes)
{
    const char *const modeItems[] = {"tBtn_RecordAll", "tBtn_SnapAll",   "tBtn_CloseAll",
                                     "tBtn_Ptz",       "tBtn_ChgLayout", "tBtn_MaxMin"};
    const struct {
        int mask;
        int mode;
        const char *hidden; // of the mode's items and the page frame
    } cases[] = {
        {0, 1, "frame_Center"},
        {0, 3, ""},
        {2048, 1, "tBtn_Ptz frame_Center"},
        {2048, 3, "tBtn_Ptz"},
        {4194304, 3, "frame_Center"},
        {512 | 1024 | 16384 | 8192 | 65536, 3, "tBtn_RecordAll tBtn_SnapAll tBtn_CloseAll tBtn_ChgLayout tBtn_MaxMin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " mode " << c.mode);
        SetPreviewMask(c.mask);
        // Each row builds a new bar after setting its mask, so whatever the bar reads from the
        // config sees that row's value.
        CMainToolBar fresh(&host);
        fresh.SetToolMode(c.mode);
        QStringList hidden;
        for (const char *name : modeItems)
            if (fresh.findChild<QWidget *>(QLatin1String(name))->isHidden())
                hidden << QLatin1String(name);
        if (fresh.findChild<QWidget *>(QStringLiteral("frame_Center"))->isHidden())
            hidden << QStringLiteral("frame_Center");
        EXPECT_EQ(hidden.join(QLatin1Char(' ')), QLatin1String(c.hidden));
        EXPECT_TRUE(fresh.findChild<QWidget *>(QStringLiteral("tBtn_Fec"))->isHidden());
    }
}

TEST_F(MainBarTest, ModeOneLeavesPageButtonsAndModeThreeShowsThem)
{
    Button("tBtn_NextPage")->hide();
    // Live mode hides the page frame but does not touch the page buttons' own visibility, so
    // NextPage, hidden by hand, stays hidden.
    bar->SetToolMode(CMainToolBar::kModeLive);
    EXPECT_TRUE(Item("frame_Center")->isHidden());
    EXPECT_TRUE(Button("tBtn_NextPage")->isHidden());
    EXPECT_FALSE(Button("tBtn_PrevPage")->isHidden());
    bar->SetToolMode(CMainToolBar::kModePool);
    EXPECT_FALSE(Item("frame_Center")->isHidden());
    EXPECT_FALSE(Button("tBtn_NextPage")->isHidden());

    // Ratio and settings follow the mask only through ApplyHideItems.
    SetPreviewMask(4096 | 32768);
    bar->SetToolMode(CMainToolBar::kModePool);
    EXPECT_FALSE(Button("tBtn_Ratio")->isHidden());
    // SetToolMode left Ratio shown under the new mask; ApplyHideItems hides Ratio and Setting and
    // leaves RecordAll alone.
    bar->ApplyHideItems();
    EXPECT_TRUE(Button("tBtn_Ratio")->isHidden());
    EXPECT_TRUE(Button("tBtn_Setting")->isHidden());
    EXPECT_FALSE(Button("tBtn_RecordAll")->isHidden());
}

TEST_F(MainBarTest, SettersAndTexts)
{
    // Values 0 and 5, outside the table's 1 to 4, both leave the button's text empty.
    const std::pair<int, const char *> ratios[] = {{0, ""},     {1, "拉伸"},   {2, "4:3"},
                                                   {3, "16:9"}, {4, "原比例"}, {5, ""}};
    for (const auto &r : ratios) {
        bar->SetRatioText(r.first);
        EXPECT_EQ(Button("tBtn_Ratio")->text(), QString::fromUtf8(r.second)) << r.first;
    }
    bar->SetPageText(2, 5);
    EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("label_PageNo"))->text(), QStringLiteral("2/5"));

    // Snap all and record all wait for the main window.
    EXPECT_FALSE(Button("tBtn_RecordAll")->isEnabled());
    EXPECT_FALSE(Button("tBtn_SnapAll")->isEnabled());
    bar->SetPlayButtonsEnabled(true);
    EXPECT_TRUE(Button("tBtn_SnapAll")->isEnabled());
    EXPECT_TRUE(Button("tBtn_Fec")->isEnabled());
    bar->SetRecordAllChecked(true);
    bar->SetFullScreenChecked(true);
    bar->SetFisheyeChecked(true);
    EXPECT_TRUE(Button("tBtn_RecordAll")->isChecked());
    EXPECT_TRUE(Button("tBtn_MaxMin")->isChecked());
    EXPECT_TRUE(Button("tBtn_Fec")->isChecked());
    bar->SetPageFrameVisible(false);
    EXPECT_TRUE(Item("frame_Center")->isHidden());
}

TEST_F(MainBarTest, PopupsStandAboveTheBar)
{
    CLayout *layout = bar->LayoutPopup();
    Click("tBtn_ChgLayout");
    ASSERT_TRUE(layout->isVisible());
    const QPoint a = Anchor();
    // The layout pop-up is right-aligned 5 px in from the bar's right edge and stands 5 px above
    // the anchor's top.
    EXPECT_EQ(layout->pos(), QPoint(a.x() + bar->width() - layout->width() - 5, a.y() - layout->height() - 5));
    Click("tBtn_ChgLayout");
    EXPECT_FALSE(layout->isVisible());

    // A press on the bar's background closes the layout pop-up.
    Click("tBtn_ChgLayout");
    ASSERT_TRUE(layout->isVisible());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, 2));
    EXPECT_FALSE(layout->isVisible());

    CRadioSelect *ratio = bar->RatioPopup();
    const QSize before = ratio->size();
    QToolButton *ratioButton = Button("tBtn_Ratio");
    // d is the distance from the ratio button's centre to its parent's right edge, so the pop-up
    // is centred on the button, sits flush above the bar and is expected at a fixed 80 × 128.
    const int d = ratioButton->parentWidget()->width() - (ratioButton->x() + ratioButton->width() / 2);
    Click("tBtn_Ratio");
    ASSERT_TRUE(ratio->isVisible());
    EXPECT_EQ(ratio->geometry(),
              QRect(a.x() + bar->width() - before.width() / 2 - d, a.y() - before.height(), 80, 128));
    ratio->hide();

    CPtz *ptz = bar->PtzPanel();
    bar->TogglePtzPanel();
    ASSERT_TRUE(ptz->isVisible());
    {
        // Above its button, centred on it where the screen allows, and whole
        // on the screen (its preset pager included).
        QToolButton *button = Button("tBtn_Ptz");
        const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect p = ptz->frameGeometry();
        EXPECT_TRUE(area.contains(p)) << p.x() << "," << p.y() << " " << p.width() << "x" << p.height();
        EXPECT_FALSE(p.intersects(b));
        // The gap is checked only when the button is on screen and the panel fits above it;
        // otherwise the panel is clamped into the available area.
        if (area.contains(b) && b.top() - CMainToolBar::kPtzPanelGap - p.height() >= area.top()) {
            EXPECT_EQ(p.bottom(), b.top() - CMainToolBar::kPtzPanelGap);
        }
        if (p.left() > area.left() && p.right() < area.right()) {
            // The centre is compared only when the panel touches neither screen edge; the 1 px
            // allowance covers integer halving of odd widths.
            EXPECT_LE(std::abs(p.center().x() - b.center().x()), 1);
        }
    }
    bar->TogglePtzPanel();
    EXPECT_FALSE(ptz->isVisible());
    bar->TogglePtzPanel();
    bar->HidePtzPanel();
    EXPECT_FALSE(ptz->isVisible());
}

TEST_F(MainBarTest, PtzPanelOpensWholeFromItsButton)
{
    std::map<int, stPresetInfo> presets;
    for (int i = 0; i < 12; ++i) {
        stPresetInfo p;
        p.presetName = QStringLiteral("P%1").arg(i);
        p.presetIndex = 100 + i;
        presets[i] = p;
    }
    bar->SetPresetList(presets);
    CPtz *ptz = bar->PtzPanel();
    // As the main window opens it on the button's command.
    bar->TogglePtzPanel();
    ASSERT_TRUE(ptz->isVisible());
    QCoreApplication::processEvents();
    // With twelve presets the panel still opens at a fixed 224 × 404, and every control and preset
    // entry below must lie wholly inside it.
    EXPECT_EQ(ptz->size(), QSize(224, 404));

    QStringList parts = {"tBtn_close", "toolButton_last", "pageNo", "toolButton_next"};
    for (const char *arrow : {"up", "down", "left", "right", "upleft", "upright", "downleft", "downright"})
        parts << QStringLiteral("toolButton_%1").arg(QLatin1String(arrow));
    std::vector<QWidget *> widgets;
    for (const QString &name : parts) {
        QWidget *w = ptz->findChild<QWidget *>(name);
        ASSERT_NE(w, nullptr) << qPrintable(name);
        widgets.push_back(w);
    }
    for (int k = 0; k < CPtz::kEntriesPerPage; ++k)
        widgets.push_back(ptz->Entry(k));
    for (QWidget *w : widgets) {
        SCOPED_TRACE(qPrintable(w->objectName().isEmpty() ? QStringLiteral("preset entry") : w->objectName()));
        EXPECT_TRUE(w->isVisible());
        const QRect r(w->mapTo(ptz, QPoint(0, 0)), w->size());
        EXPECT_TRUE(ptz->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                                             << ptz->width() << "x" << ptz->height();
    }
    // The panel as the screen shows it, not as a grab of the widget redraws it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ptz));
    // The widget is repainted before the screen is grabbed, so the saved shot is the panel as it
    // is currently drawn.
    ptz->repaint();
    SaveShot(ptz->screen()->grabWindow(ptz->winId()).toImage(), QStringLiteral("ptz_panel_from_bar.png"));
    bar->HidePtzPanel();
}

TEST_F(MainBarTest, PanelCommandsTravelQueued)
{
    QObject receiver;
    QList<stPTZCtrlParam> got;
    QObject::connect(
        bar, &CMainToolBar::SigPtzCmd, &receiver, [&](stPTZCtrlParam p) { got << p; }, Qt::QueuedConnection);
    stPTZCtrlParam param;
    param.iKind = CPtz::kCallPreset;
    param.iPresetNo = 7;
    param.strPresetName = QStringLiteral("门口");
    emit bar->PtzPanel()->SigPtzParam(param);
    EXPECT_TRUE(got.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].iKind, CPtz::kCallPreset);
    EXPECT_EQ(got[0].iPresetNo, 7);
    EXPECT_EQ(got[0].strPresetName, QStringLiteral("门口"));

    QSignalSpy layouts(bar, &CMainToolBar::SigSetLayout);
    emit bar->LayoutPopup()->SigSetLayout(4);
    QSignalSpy ratios(bar, &CMainToolBar::sigChangeChannelRatioBtns);
    emit bar->RatioPopup()->sigChangeChannelRatioBtns(3);
    // Layout and ratio picks reach the bar's own signals with no event processing in between,
    // keeping their argument values.
    ASSERT_EQ(layouts.count(), 1);
    EXPECT_EQ(layouts[0][0].toInt(), 4);
    ASSERT_EQ(ratios.count(), 1);
    EXPECT_EQ(ratios[0][0].toInt(), 3);
}

TEST_F(MainBarTest, Screenshots)
{
    // Enabled play buttons and pool mode make all ten buttons visible for the shot.
    bar->SetPlayButtonsEnabled(true);
    bar->SetToolMode(CMainToolBar::kModePool);
    bar->SetPageText(2, 5);
    QCoreApplication::processEvents();
    for (const char *name : {"tBtn_RecordAll", "tBtn_SnapAll", "tBtn_CloseAll", "tBtn_Ptz", "tBtn_Ratio",
                             "tBtn_ChgLayout", "tBtn_Setting", "tBtn_MaxMin", "tBtn_PrevPage", "tBtn_NextPage"})
        EXPECT_TRUE(Button(name)->isVisible()) << name;
    SaveShot(bar->grab().toImage(), QStringLiteral("main_toolbar.png"));

    Click("tBtn_ChgLayout");
    bar->TogglePtzPanel();
    QCoreApplication::processEvents();
    // Compose paints the window and the open pop-ups together on a dark background; the layout
    // pop-up is closed before the ratio shot so only one pop-up overlaps the PTZ panel.
    const QImage withLayout = Compose({&window, bar->LayoutPopup(), bar->PtzPanel()}, QColor(20, 20, 20));
    SaveShot(withLayout, QStringLiteral("main_toolbar_layout_ptz.png"));
    bar->LayoutPopup()->ShowPopup(false);
    Click("tBtn_Ratio");
    QCoreApplication::processEvents();
    SaveShot(Compose({&window, bar->RatioPopup(), bar->PtzPanel()}, QColor(20, 20, 20)),
             QStringLiteral("main_toolbar_ratio.png"));
    bar->RatioPopup()->hide();
    bar->HidePtzPanel();
}

} // namespace
