// The PTZ panel and its preset entries, offscreen.
#include "CPtz.h"
#include "PlaywndTestEnv.h"
#include "PresetBtn.h"

#include "garrow/GarrowTestHooks.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds count presets keyed 0..count-1, all on channel chan-1 with serial SER1 and code code-1.
// The preset index is 100 plus the key, so key 3 gets index 103; the tests check these numbers as
// iPresetNo. Only the key equal to parkAt is marked as park, and the default -1 marks none.
std::map<int, stPresetInfo> MakePresets(int count, int parkAt = -1)
{
    std::map<int, stPresetInfo> presets;
    for (int i = 0; i < count; ++i) {
        stPresetInfo p;
        p.presetId = QStringLiteral("id%1").arg(i);
        p.channelId = QStringLiteral("chan-1");
        p.presetName = QStringLiteral("P%1").arg(i);
        p.presetIndex = 100 + i;
        p.deviceSerial = QStringLiteral("SER1");
        p.channelCode = QStringLiteral("code-1");
        p.isPark = i == parkAt ? 1 : 0;
        presets[i] = p;
    }
    return presets;
}

// Types text key by key, as an input method would deliver each character.
void TypeText(QWidget *widget, const QString &text)
{
    // Each character is sent as a KeyPress with key code 0 and that character as its text, with no
    // release. The entry's validator therefore judges the text one character at a time, and a
    // rejected character is simply dropped.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Sent straight to the widget, bypassing QTest, so a move can carry a held button set and the
// causing button is chosen freely.
void SendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
}

// The collector is connected before the panel is shown, so any SigPtzParam emitted from then on
// lands in sent. The tip history is cleared after showing, so only tips raised by the test body
// count. TearDown checks the invariants after every test.
class PtzTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&panel, &CPtz::SigPtzParam, [this](stPTZCtrlParam p) { sent.push_back(p); });
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        garrow_test::ClearTipHistory();
    }
    void TearDown() override { CheckInvariants(); }

public:
    // Searches all descendants of the panel by object name. The result is null when no such child
    // exists.
    template <typename T> T *Child(const char *name) { return panel.findChild<T *>(QLatin1String(name)); }
    QToolButton *Button(const char *name) { return Child<QToolButton>(name); }
    QString PageLabel() { return Child<QLabel>("pageNo")->text(); }

protected:
    // What every operation must leave true.
    void CheckInvariants()
    {
        // The page is 0 only for an empty list, and otherwise lies from 1 to PageCount. Each of
        // the kEntriesPerPage entries is enabled exactly when it holds a preset index other than
        // -1; a fresh entry has -1. A selected entry requires the delete and modify buttons to be
        // visible.
        const int page = panel.CurrentPage();
        EXPECT_TRUE(page == 0 || (page >= 1 && page <= panel.PageCount())) << "page " << page;
        for (int k = 0; k < CPtz::kEntriesPerPage; ++k) {
            PresetBtn *entry = panel.Entry(k);
            EXPECT_EQ(entry->isEnabled(), entry->getPresetInfo().presetIndex != -1) << "entry " << k;
        }
        if (panel.SelectedEntry()) {
            EXPECT_FALSE(Button("toolButton_del")->isHidden());
            EXPECT_FALSE(Button("toolButton_mod")->isHidden());
        }
    }

    // Presses an entry as the user does: the press selects it.
    void PressEntry(int k)
    {
        // Press and release at (10, 10) inside the entry. The press is what selects it, and the
        // invariants are checked afterwards.
        QTest::mousePress(panel.Entry(k), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(panel.Entry(k), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        CheckInvariants();
    }
    // A press on the panel's own background (the commit step).
    void PressBackground()
    {
        // Sent to the panel itself at y=395. The lowest group in the form test ends at 350+31=381,
        // so this point is below every group.
        SendMouse(&panel, QEvent::MouseButtonPress, QPoint(5, 395), Qt::LeftButton, Qt::LeftButton);
        SendMouse(&panel, QEvent::MouseButtonRelease, QPoint(5, 395), Qt::LeftButton, Qt::NoButton);
        CheckInvariants();
    }

    CPtz panel;
    // Every SigPtzParam the fixture's panel emits, in the order emitted.
    std::vector<stPTZCtrlParam> sent;
};

TEST_F(PtzTest, FormHasItsNamesGeometryAndRaiseOrder)
{
    EXPECT_EQ(panel.objectName(), QStringLiteral("CPtz"));
    EXPECT_EQ(panel.size(), QSize(224, 404));
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("云台控制"));
    // Masking out Qt::Window leaves exactly FramelessWindowHint, so no other window hints are
    // expected.
    EXPECT_EQ(panel.windowFlags() & ~Qt::Window, Qt::FramelessWindowHint);
    QWidget *central = panel.centralWidget();
    ASSERT_EQ(central->objectName(), QStringLiteral("centralWidget"));
    const struct {
        const char *name;
        QRect geometry;
    } groups[] = {{"horizontalLayoutWidget_3", {0, 180, 229, 31}},
                  {"horizontalLayoutWidget_4", {0, 230, 221, 111}},
                  {"horizontalLayoutWidget_5", {0, 350, 221, 31}},
                  {"groupBox", {0, 0, 215, 35}},
                  {"label_4", {0, 38, 215, 2}},
                  {"horizontalLayoutWidget_2", {0, 50, 214, 112}},
                  {"horizontalLayoutWidget_6", {0, 160, 211, 31}}};
    // children() lists the widgets in stacking order, bottom first. The expected order is
    // therefore the order of the array, with groupBox fourth even though it sits at the top.
    QStringList stacking;
    for (QObject *child : central->children())
        if (child->isWidgetType())
            stacking << child->objectName();
    QStringList expected;
    for (const auto &g : groups) {
        expected << QLatin1String(g.name);
        QWidget *w = central->findChild<QWidget *>(QLatin1String(g.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(w, nullptr) << g.name;
        EXPECT_EQ(w->geometry(), g.geometry) << g.name;
    }
    EXPECT_EQ(stacking, expected);
    // Every named button must exist. The size and text checks below dereference some of them.
    for (const char *name : {"toolButton_upleft",
                             "toolButton_up",
                             "toolButton_upright",
                             "toolButton_left",
                             "toolButton_auto_1",
                             "toolButton_right",
                             "toolButton_downleft",
                             "toolButton_down",
                             "toolButton_downright",
                             "toolButton_focalshort",
                             "toolButton_focallong",
                             "toolButton_focusfar",
                             "toolButton_focusnear",
                             "toolButton_irisstopdown",
                             "toolButton_irisstartup",
                             "tBtn_close",
                             "tBtn_SpeedSub",
                             "tBtn_SpeedAdd",
                             "tBtn_3D",
                             "toolButton_add",
                             "toolButton_mod",
                             "toolButton_del",
                             "toolButton_last",
                             "toolButton_next"})
        EXPECT_NE(Button(name), nullptr) << name;
    EXPECT_EQ(Button("toolButton_up")->maximumSize(), QSize(36, 36));
    EXPECT_EQ(Button("toolButton_irisstopdown")->minimumSize(), QSize(35, 35));
    EXPECT_EQ(Button("toolButton_focusnear")->toolTip(), QStringLiteral("增加焦距"));
    EXPECT_EQ(Button("tBtn_3D")->text(), QStringLiteral("3D"));
    EXPECT_EQ(Child<QLabel>("pstName")->text(), QStringLiteral("预置点"));
    // The ten entries fill the empty grid in five rows of two.
    auto *grid = Child<QGridLayout>("gridLayout_3");
    for (int k = 0; k < CPtz::kEntriesPerPage; ++k) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(panel.Entry(k)), &row, &column, &rows, &columns);
        EXPECT_EQ(row, k / 2);
        EXPECT_EQ(column, k % 2);
        EXPECT_EQ(panel.Entry(k)->size(), QSize(107, 20));
    }
    EXPECT_TRUE(Button("toolButton_del")->isHidden());
    EXPECT_TRUE(Button("toolButton_mod")->isHidden());
    // The speed slider starts at 4.
    EXPECT_EQ(Child<QSlider>("horizontalSlider")->value(), 4);
}

TEST_F(PtzTest, PageLabelsFollowTheListLength)
{
    const struct {
        int presets;
        QString label;
        int page;
        int entriesShown;
    } cases[] = {{0, QString(), 0, 0}, {10, "1/1", 1, 10},     {11, "1/2", 1, 10},
                 {99, "1/10", 1, 10},  {100, "10/10", 10, 10}, {105, "10/11", 10, 10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.presets);
        panel.SetPresetList(MakePresets(c.presets));
        CheckInvariants();
        EXPECT_EQ(PageLabel(), c.label);
        EXPECT_EQ(panel.CurrentPage(), c.page);
        int shown = 0;
        for (int k = 0; k < CPtz::kEntriesPerPage; ++k)
            shown += panel.Entry(k)->isEnabled() ? 1 : 0;
        EXPECT_EQ(shown, c.entriesShown);
    }
    // An empty list empties the channel texts as well.
    panel.SetPresetList({});
    EXPECT_EQ(panel.CurrentPage(), 0);
    EXPECT_TRUE(panel.ChannelId().isEmpty());
    EXPECT_TRUE(panel.ChannelCode().isEmpty());
    EXPECT_TRUE(panel.DeviceSerial().isEmpty());
    // Paging with an empty list must leave the label empty and the invariants intact.
    Button("toolButton_next")->click();
    Button("toolButton_last")->click();
    EXPECT_EQ(PageLabel(), QString());
}

TEST_F(PtzTest, PresetsRunInKeyOrderTenAPage)
{
    std::map<int, stPresetInfo> presets;
    // Keys decide the order, not names or preset indexes.
    for (int key : {5, 0, 12, 3, 7, 1, 9, 2, 4, 6, 8}) {
        stPresetInfo p;
        p.channelId = QStringLiteral("c");
        p.presetName = QStringLiteral("k%1").arg(key);
        p.presetIndex = 50 - key;
        presets[key] = p;
    }
    panel.SetPresetList(presets);
    const QStringList firstPage = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(panel.Entry(k)->text(), firstPage[k]);
    // The previous button on page 1 is expected to stay on page 1.
    Button("toolButton_last")->click(); // previous on page 1
    EXPECT_EQ(PageLabel(), QStringLiteral("1/2"));
    // Eleven presets give two pages. The second page holds only key 12, in entry 0, and entry 1 is
    // disabled.
    Button("toolButton_next")->click();
    CheckInvariants();
    EXPECT_EQ(PageLabel(), QStringLiteral("2/2"));
    EXPECT_EQ(panel.Entry(0)->text(), QStringLiteral("k12"));
    EXPECT_FALSE(panel.Entry(1)->isEnabled());
    Button("toolButton_next")->click(); // next on the last page
    EXPECT_EQ(PageLabel(), QStringLiteral("2/2"));
    EXPECT_EQ(panel.Entry(0)->text(), QStringLiteral("k12"));
}

TEST_F(PtzTest, SpeedStaysBetweenOneAndSeven)
{
    auto *slider = Child<QSlider>("horizontalSlider");
    // At 7 the add button must not raise the value, and at 1 the subtract button must not lower
    // it. From 1, one add gives GetSpeed 2.
    slider->setValue(7);
    Button("tBtn_SpeedAdd")->click();
    EXPECT_EQ(slider->value(), 7);
    slider->setValue(1);
    Button("tBtn_SpeedSub")->click();
    EXPECT_EQ(slider->value(), 1);
    Button("tBtn_SpeedAdd")->click();
    EXPECT_EQ(panel.GetSpeed(), 2);
}

TEST_F(PtzTest, EveryMappedButtonStartsOnPressAndStopsOnRelease)
{
    // The code becomes strChannelText2 and the serial becomes strText in every command below.
    panel.SetChannelParam(QStringLiteral("code-9"), QStringLiteral("SER9"));
    // The lens buttons' names do not describe their commands.
    const std::pair<const char *, int> buttons[] = {
        {"toolButton_up", 0},          {"toolButton_down", 1},         {"toolButton_left", 2},
        {"toolButton_right", 3},       {"toolButton_upleft", 4},       {"toolButton_downleft", 5},
        {"toolButton_upright", 6},     {"toolButton_downright", 7},    {"toolButton_focusnear", 8},
        {"toolButton_focusfar", 9},    {"toolButton_irisstartup", 10}, {"toolButton_irisstopdown", 11},
        {"toolButton_focalshort", 12}, {"toolButton_focallong", 13}};
    auto *slider = Child<QSlider>("horizontalSlider");
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.first);
        sent.clear();
        slider->setValue(3);
        // The press sends action 0 with speed 3. The release sends action 1 with the value the
        // slider holds at release time, 5.
        QTest::mousePress(Button(b.first), Qt::LeftButton);
        slider->setValue(5); // the release reads the speed of its own moment
        QTest::mouseRelease(Button(b.first), Qt::LeftButton);
        ASSERT_EQ(sent.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(sent[i].iKind, CPtz::kPtzCommand);
            EXPECT_EQ(sent[i].iCommand, b.second);
            EXPECT_EQ(sent[i].iAction, i);
            EXPECT_EQ(sent[i].strText, QStringLiteral("SER9"));
            EXPECT_EQ(sent[i].strChannelText2, QStringLiteral("code-9"));
        }
        EXPECT_EQ(sent[0].iSpeed, 3);
        EXPECT_EQ(sent[1].iSpeed, 5);
    }
    sent.clear();
    // toolButton_auto_1 is not in the table and must send nothing.
    QTest::mouseClick(Button("toolButton_auto_1"), Qt::LeftButton);
    EXPECT_TRUE(sent.empty());
}

TEST_F(PtzTest, ButtonThatStopsBeingHeldSendsItsStop)
{
    // Each case stops the hold without a mouse release: the panel hidden, the button disabled, or
    // the button's focus lost.
    const struct {
        const char *what;
        std::function<void(CPtz &, QToolButton *)> lose;
    } cases[] = {
        {"panel hidden", [](CPtz &p, QToolButton *) { p.hide(); }},
        {"button disabled (the button's own release)", [](CPtz &, QToolButton *b) { b->setEnabled(false); }},
        {"focus lost (the button's own release)",
         [](CPtz &, QToolButton *b) {
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(b, &out);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel with its own collector for each case, so one case cannot leave a button
        // held for the next or touch the fixture's panel.
        CPtz fresh;
        std::vector<stPTZCtrlParam> out;
        QObject::connect(&fresh, &CPtz::SigPtzParam, [&out](stPTZCtrlParam p) { out.push_back(p); });
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        auto *up = fresh.findChild<QToolButton *>(QStringLiteral("toolButton_up"));
        QTest::mousePress(up, Qt::LeftButton);
        c.lose(fresh, up);
        // The second message must be a stop for command 0, the up button, at the same speed as the
        // start.
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[1].iKind, CPtz::kPtzCommand);
        EXPECT_EQ(out[1].iAction, CPtz::kStop);
        EXPECT_EQ(out[1].iCommand, 0);
        EXPECT_EQ(out[1].iSpeed, out[0].iSpeed);
        // Nothing more once it is stopped.
        fresh.hide();
        EXPECT_EQ(out.size(), 2u);
    }
}

TEST_F(PtzTest, ThreeDToggleEmitsKindFiveAndRecolours)
{
    // Two clicks toggle the 3D state on and then off. Each click sends one kSwitch3DZoom with the
    // new state in bFlag.
    Button("tBtn_3D")->click();
    Button("tBtn_3D")->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].iKind, CPtz::kSwitch3DZoom);
    EXPECT_TRUE(sent[0].bFlag);
    EXPECT_FALSE(sent[1].bFlag);
    EXPECT_EQ(Button("tBtn_3D")->styleSheet(), QStringLiteral("color:#ffffff"));
    // SetActive(true) sends nothing. It is expected to turn 3D on and switch the text colour to
    // #ed6e2e.
    panel.SetActive(true);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(panel.Is3DZoomOn());
    EXPECT_EQ(Button("tBtn_3D")->styleSheet(), QStringLiteral("color:#ed6e2e"));
}

TEST_F(PtzTest, AddingProposesTheFirstFreeName)
{
    // Key 0 keeps the name P0, and keys 1 and 2 take the proposal prefix with suffixes 3 and 4.
    // The add is then expected to propose suffix 5. MakeNewPresetName(0) gives the prefix followed
    // by 0.
    auto presets = MakePresets(3);
    presets[1].presetName = QStringLiteral("新增预置点3");
    presets[2].presetName = QStringLiteral("新增预置点4");
    panel.SetPresetList(presets);
    Button("toolButton_add")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].iKind, CPtz::kAddPreset);
    EXPECT_EQ(sent[0].strPresetName, QStringLiteral("新增预置点5"));
    // The channel id from the list goes out as strChannelText1.
    EXPECT_EQ(sent[0].strChannelText1, QStringLiteral("chan-1"));
    EXPECT_EQ(panel.MakeNewPresetName(0), QStringLiteral("新增预置点0"));
}

TEST_F(PtzTest, RenameNeedsANameAndEmitsOnce)
{
    panel.SetPresetList(MakePresets(4));
    PressEntry(2);
    EXPECT_EQ(panel.SelectedEntry(), panel.Entry(2));
    Button("toolButton_mod")->click();
    EXPECT_TRUE(panel.IsModifyMode());
    EXPECT_FALSE(panel.Entry(2)->isReadOnly());
    // An empty name must be refused on commit. No signal is sent, one tip is shown for 3000 ms,
    // and modify mode stays on.
    panel.Entry(2)->clear();
    PressBackground();
    EXPECT_TRUE(sent.empty());
    const auto tips = garrow_test::TipHistory();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, QStringLiteral("预置点名称不能为空!"));
    EXPECT_EQ(tips[0].milliseconds, 3000);
    EXPECT_TRUE(panel.IsModifyMode());
    // Expired so the refused name's tip is not still showing for the next step.
    garrow_test::ExpireVisibleTips();

    // A valid two-character name, typed and then committed by a background press. This sends one
    // rename for index 102, which is key 2 plus 100. The entry becomes read-only, the selection
    // clears and modify mode ends.
    TypeText(panel.Entry(2), QStringLiteral("门口"));
    PressBackground();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].iKind, CPtz::kRenamePreset);
    EXPECT_EQ(sent[0].iPresetNo, 102);
    EXPECT_EQ(sent[0].strPresetName, QStringLiteral("门口"));
    EXPECT_EQ(sent[0].strChannelText1, QStringLiteral("chan-1"));
    EXPECT_TRUE(panel.Entry(2)->isReadOnly());
    EXPECT_EQ(panel.SelectedEntry(), nullptr);
    EXPECT_FALSE(panel.IsModifyMode());
    // With nothing selected, a further background press sends nothing.
    PressBackground();
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(PtzTest, PressingAnotherEntryInModifyModeMakesItEditable)
{
    panel.SetPresetList(MakePresets(4));
    PressEntry(0);
    Button("toolButton_mod")->click();
    // In modify mode, pressing another entry moves both the selection and the editability to it.
    // The previous entry goes back to read-only.
    PressEntry(3);
    EXPECT_EQ(panel.SelectedEntry(), panel.Entry(3));
    EXPECT_FALSE(panel.Entry(3)->isReadOnly());
    EXPECT_TRUE(panel.Entry(0)->isReadOnly());
}

TEST_F(PtzTest, DeleteCallUpAndKeepwatch)
{
    // Five presets with key 1 marked as park, so entry 1 is the keep-watch preset.
    panel.SetPresetList(MakePresets(5, 1));
    Button("toolButton_del")->click(); // no selection: nothing
    EXPECT_TRUE(sent.empty());
    PressEntry(3);
    Button("toolButton_del")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].iKind, CPtz::kDeletePreset);
    EXPECT_EQ(sent[0].iPresetNo, 103);
    EXPECT_EQ(sent[0].strPresetName, QStringLiteral("P3"));
    EXPECT_EQ(panel.SelectedEntry(), panel.Entry(3)); // no question, no change

    sent.clear();
    PressEntry(4); // the double click's first press
    // The double click calls preset 104 and leaves entry 4 selected.
    QTest::mouseDClick(panel.Entry(4), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].iKind, CPtz::kCallPreset);
    EXPECT_EQ(sent[0].iPresetNo, 104);
    EXPECT_EQ(panel.SelectedEntry(), panel.Entry(4));

    // The keep-watch preset shows its mark; the others on hover only.
    EXPECT_FALSE(panel.Entry(1)->keepwatchButton()->isHidden());
    EXPECT_TRUE(panel.Entry(2)->keepwatchButton()->isHidden());
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel.Entry(2), &enter);
    EXPECT_FALSE(panel.Entry(2)->keepwatchButton()->isHidden());
    QCoreApplication::sendEvent(panel.Entry(2), &leave);
    EXPECT_TRUE(panel.Entry(2)->keepwatchButton()->isHidden());
    QCoreApplication::sendEvent(panel.Entry(1), &leave);
    EXPECT_FALSE(panel.Entry(1)->keepwatchButton()->isHidden());

    sent.clear();
    // Entry 1 is park, so its button cancels keep-watch for 101. Entry 2 is not, so its button
    // sets keep-watch for 102. Both messages are sent only after the event loop turns, in click
    // order.
    panel.Entry(1)->keepwatchButton()->click();
    panel.Entry(2)->keepwatchButton()->click();
    EXPECT_TRUE(sent.empty()); // queued
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].iKind, CPtz::kCancelKeepwatch);
    EXPECT_EQ(sent[0].iPresetNo, 101);
    EXPECT_EQ(sent[1].iKind, CPtz::kSetKeepwatch);
    EXPECT_EQ(sent[1].iPresetNo, 102);
    EXPECT_EQ(sent[1].strChannelText1, QStringLiteral("chan-1"));
}

TEST_F(PtzTest, ChannelParamKeepsTheIdUntilTheNextList)
{
    panel.SetPresetList(MakePresets(2));
    // The code and serial are replaced, but the channel id stays until the next list. That list
    // brings its own code and serial back.
    panel.SetChannelParam(QStringLiteral("code-x"), QStringLiteral("SERX"));
    EXPECT_EQ(panel.ChannelId(), QStringLiteral("chan-1"));
    EXPECT_EQ(panel.ChannelCode(), QStringLiteral("code-x"));
    EXPECT_EQ(panel.DeviceSerial(), QStringLiteral("SERX"));
    panel.SetPresetList(MakePresets(1));
    EXPECT_EQ(panel.ChannelCode(), QStringLiteral("code-1"));
    EXPECT_EQ(panel.DeviceSerial(), QStringLiteral("SER1"));
}

TEST_F(PtzTest, NewListOrPageClearsTheSelection)
{
    const struct {
        const char *what;
        std::function<void(CPtz &, PtzTest &)> show;
    } cases[] = {
        {"new list", [](CPtz &p, PtzTest &) { p.SetPresetList(MakePresets(15)); }},
        {"next page", [](CPtz &, PtzTest &t) { t.Button("toolButton_next")->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        panel.SetPresetList(MakePresets(15));
        PressEntry(1);
        Button("toolButton_mod")->click();
        c.show(panel, *this);
        CheckInvariants();
        EXPECT_EQ(panel.SelectedEntry(), nullptr);
        EXPECT_FALSE(panel.IsModifyMode());
        EXPECT_TRUE(Button("toolButton_del")->isHidden());
        EXPECT_TRUE(Button("toolButton_mod")->isHidden());
        sent.clear();
        Button("toolButton_del")->click();
        EXPECT_TRUE(sent.empty());
    }
}

TEST_F(PtzTest, PanelFollowsThePointerWhereTheSystemWillNotMoveIt)
{
    // A width and height of -1 leave the size unchanged; the call later sets width 300 and keeps
    // height 404.
    panel.SetPanelGeometry(100, 100, -1, -1);
    EXPECT_EQ(panel.pos(), QPoint(100, 100));
    const QPoint start(20, 395);
    SendMouse(&panel, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move of (30, 40) with the left button held shifts the panel from (100, 100) to (130, 140).
    // After the release, moves no longer shift it.
    SendMouse(&panel, QEvent::MouseMove, start + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(panel.pos(), QPoint(130, 140));
    SendMouse(&panel, QEvent::MouseButtonRelease, start + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
    SendMouse(&panel, QEvent::MouseMove, start + QPoint(60, 60), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel.pos(), QPoint(130, 140));
    panel.SetPanelGeometry(10, 20, 300, -1);
    EXPECT_EQ(panel.geometry(), QRect(10, 20, 300, 404));
}

TEST_F(PtzTest, Screenshot)
{
    // Eleven presets with key 10 as park, so page 2 holds only that preset. Entry 0 is pressed, so
    // it shows selected in the picture.
    panel.SetPresetList(MakePresets(11, 10));
    Button("toolButton_next")->click();
    PressEntry(0);
    QApplication::processEvents();
    const QImage shot = panel.grab().toImage();
    SaveShot(shot, QStringLiteral("ptz_panel.png"));
    EXPECT_EQ(PageLabel(), QStringLiteral("2/2"));
}

// --- the preset entry on its own ----------------------------------------------------

TEST(PresetBtnTest, ValidatorTakesShortNamesOfTheAllowedCharacters)
{
    PresetBtn entry;
    const struct {
        QString text;
        bool accepted;
    } cases[] = {{"abcdefghij", true}, {"abcdefghijk", false}, {"a#b", false}, {"a b", false}, {"前门", true},
                 {"A、B", true},       {"（一）", true},       {"(1).", true}, {"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        entry.clear();
        TypeText(&entry, c.text);
        EXPECT_EQ(entry.text() == c.text, c.accepted) << entry.text().toStdString();
    }
    // setText bypasses the validator, which QLineEdit applies only to user input. A fresh entry
    // has index -1 and a hidden keep-watch button.
    entry.setText(QStringLiteral("# set by the program #"));
    EXPECT_EQ(entry.text(), QStringLiteral("# set by the program #"));
    EXPECT_EQ(entry.getPresetInfo().presetIndex, -1);
    EXPECT_TRUE(entry.keepwatchButton()->isHidden());
}

TEST(PresetBtnTest, ReportsPressDoubleClickAndFocusLoss)
{
    PresetBtn entry;
    entry.resize(107, 20);
    entry.setText(QStringLiteral("门 一"));
    entry.setCursorPosition(0);
    entry.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&entry));
    std::vector<std::pair<int, std::string>> events;
    int cursorAtPress = -1;
    // Records the cursor at the moment of the press signal. That checks the signal is emitted
    // before the press moves the cursor from 0.
    QObject::connect(&entry, &PresetBtn::btnPresss, [&](int code, std::string text) {
        events.emplace_back(code, text);
        cursorAtPress = entry.cursorPosition();
    });
    QObject::connect(&entry, &PresetBtn::btndbClick,
                     [&](int code, std::string text) { events.emplace_back(code, text); });
    QObject::connect(&entry, &PresetBtn::btnFocusOut, [&](int code) { events.emplace_back(code, std::string()); });
    // Clicking near the right end must leave the cursor away from 0 once the press has been
    // handled.
    QTest::mouseClick(&entry, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_EQ(cursorAtPress, 0);
    EXPECT_NE(entry.cursorPosition(), 0);
    // A double click, which would normally select a word in a line edit, must leave no text
    // selected here.
    QTest::mouseDClick(&entry, Qt::LeftButton, Qt::NoModifier, QPoint(30, 10));
    EXPECT_FALSE(entry.hasSelectedText());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&entry, &out);
    // The double click may add more press reports. So only the first report, the next-to-last and
    // the last are checked: press (code 1) with the text, double click (code 2), focus loss (code
    // 3).
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), std::make_pair(1, std::string("门 一")));
    EXPECT_EQ(events[events.size() - 2].first, 2);
    EXPECT_EQ(events.back().first, 3);
}

} // namespace
