// The small pop-ups of the play windows and tool bars, offscreen.
#include "CPlayWidget.h"
#include "CSlider.h"
#include "CVolumeDlg.h"
#include "PlaywndTestEnv.h"
#include "QtDigZoomInTip.h"
#include "QtPlayBackScale.h"
#include "TalkTipWid.h"

#include "CPublicConfig.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

void SendMove(QWidget *widget, QPoint pos)
{
    // A drag step is built by hand, with no causing button but Qt::LeftButton in the held set. The
    // global point is mapped from the same local point, so a handler that reads either coordinate
    // sees the same place.
    QMouseEvent e(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &e);
}

// Runs the queued deliveries of the last clicks.
void TurnEventLoop()
{
    // Signals that the widgets deliver through posted events or queued connections only reach the
    // spies after this call. Tests that count signals straight after a click would see zero
    // without it.
    QCoreApplication::processEvents();
}

// Reads the raw stored text under group Tips, key DigZoomIn, rather than IsDigZoomInTip. This lets
// a test check the exact value written, not just how the config reads it back.
QString DigZoomSetting()
{
    return CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"));
}

// Each test gets its own dialog, shown and exposed, and its slider found by object name. A failed
// ASSERT in SetUp ends the test before its body runs, so the bodies may use slider without a null
// check.
class VolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        volume.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&volume));
        slider = volume.findChild<CSlider *>(QStringLiteral("sBtn_Sdr"));
        ASSERT_NE(slider, nullptr);
    }
    CVolumeDlg volume;
    CSlider *slider = nullptr;
};

// Equal minimum and maximum sizes mean the pop-up cannot be resized away from 40x144. The Popup
// flag is what lets a deactivation or an outside click close it.
TEST_F(VolumeTest, IsAFixedNarrowPopup)
{
    EXPECT_EQ(volume.size(), QSize(40, 144));
    EXPECT_EQ(volume.minimumSize(), volume.maximumSize());
    EXPECT_TRUE(volume.windowFlags() & Qt::Popup);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    SaveShot(volume.grab().toImage(), QStringLiteral("volume.png"));
}

// Press near the bottom, two moves with the button held, release at the top. Exactly two seeks are
// expected, one per move, so the press adds none. The last seek is 100 because y=0 is the top of a
// vertical slider. The status signal comes once for the whole drag, not once per step.
TEST_F(VolumeTest, ADragReportsEachValueThenTheStatusOnce)
{
    QSignalSpy seek(&volume, &CVolumeDlg::SigSeekVolume);
    QSignalSpy status(&volume, &CVolumeDlg::SigReportVolumeStatus);
    // The horizontal centre keeps every point on the groove whatever the slider's width.
    const int x = slider->width() / 2;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() - 2));
    SendMove(slider, QPoint(x, slider->height() / 2));
    SendMove(slider, QPoint(x, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, 0));
    TurnEventLoop();
    ASSERT_EQ(seek.count(), 2);
    EXPECT_EQ(seek.at(1).at(0).toInt(), 100);
    EXPECT_EQ(volume.Value(), 100);
    EXPECT_EQ(status.count(), 1);
    SaveShot(volume.grab().toImage(), QStringLiteral("volume_100.png"));
}

// Lambdas connected in this order append to one list, so the comparison checks the order of
// emission, not only the counts. A single click at the top must give "seek 100" and then "status".
TEST_F(VolumeTest, AClickSendsTheValueBeforeTheStatus)
{
    QStringList order;
    QObject::connect(&volume, &CVolumeDlg::SigSeekVolume, [&](int v) { order << QStringLiteral("seek %1").arg(v); });
    QObject::connect(&volume, &CVolumeDlg::SigReportVolumeStatus, [&] { order << QStringLiteral("status"); });
    const QPoint top(slider->width() / 2, 0);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, top);
    TurnEventLoop();
    EXPECT_EQ(order, QStringList({QStringLiteral("seek 100"), QStringLiteral("status")}));
}

// SetValue changes the slider without emitting a seek, even across two calls. The wheel event uses
// an angle delta of 120, one standard notch upward. It is sent straight to the slider and must
// leave the value at 0 and still emit no seek.
TEST_F(VolumeTest, SetValueIsSilentAndTheWheelChangesNothing)
{
    QSignalSpy seek(&volume, &CVolumeDlg::SigSeekVolume);
    volume.SetValue(70);
    volume.SetValue(0);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(volume.Value(), 0);
    QWheelEvent wheel(QPointF(10, 50), QPointF(volume.mapToGlobal(QPoint(10, 50))), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(slider, &wheel);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(seek.count(), 0);
}

// The deactivation is sent directly, as when the pop-up loses activation to another window. It
// must both hide the dialog and emit SigHide exactly once.
TEST_F(VolumeTest, DeactivationHidesIt)
{
    QSignalSpy hidden(&volume, &CVolumeDlg::SigHide);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&volume, &deactivate);
    EXPECT_FALSE(volume.isVisible());
    EXPECT_EQ(hidden.count(), 1);
}

TEST(DigZoomTipTest, OkKeepsTheSettingAndNoTipWritesZero)
{
    CPublicConfig::GetInstance()->FlushPendingWrites(); // nothing set before lands after the removal
    // With the file gone the config falls back to its defaults, and the tip must then read as on.
    QFile::remove(CPublicConfig::GetInstance()->GetConfigFilePath());
    ASSERT_TRUE(CPublicConfig::GetInstance()->IsDigZoomInTip());
    QtDigZoomInTip tip;
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip));
    // The tip has a fixed expected size, checked before the buttons are used.
    EXPECT_EQ(tip.size(), QSize(280, 159));
    const QLabel *picture = tip.findChild<QLabel *>(QStringLiteral("m_showPicLab"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull()); // the resource is compiled in
    SaveShot(tip.grab().toImage(), QStringLiteral("digzoom_tip.png"));

    // Ok only hides the tip. The setting must still read as on afterwards.
    QTest::mouseClick(tip.findChild<QPushButton *>(QStringLiteral("pBtnOk")), Qt::LeftButton);
    EXPECT_FALSE(tip.isVisible());
    EXPECT_TRUE(CPublicConfig::GetInstance()->IsDigZoomInTip());

    // Round 0 starts with the setting on. Round 1 first stores "x" and then "0", so the setting is
    // already off before the No-tip click. Both rounds must end with "0" stored and the tip
    // reported off.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // Already off: still written.
            CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"),
                                                     QStringLiteral("x"));
            CPublicConfig::GetInstance()->WriteValue(QStringLiteral("Tips"), QStringLiteral("DigZoomIn"),
                                                     QStringLiteral("0"));
        }
        // Shown again because each click in this test hides it.
        tip.show();
        QTest::mouseClick(tip.findChild<QPushButton *>(QStringLiteral("pBtnNoTip")), Qt::LeftButton);
        EXPECT_FALSE(tip.isVisible());
        EXPECT_EQ(DigZoomSetting(), QStringLiteral("0"));
        EXPECT_FALSE(CPublicConfig::GetInstance()->IsDigZoomInTip());
    }
}

// One row per SetTalkState call: the two inputs, then the expected switch text, its checked state,
// and the info and point label texts afterwards.
struct TalkCase {
    int mode, state;
    QString switchText;
    bool switchChecked;
    QString info, point;
};

TEST(TalkStripTest, SetTalkStateTable)
{
    // A separate strip that is never shown and never set, used only to check the texts it starts
    // with.
    TalkTipWid fresh(nullptr, 4);
    auto *switchButton = fresh.findChild<QToolButton *>(QStringLiteral("tBtn_talk_Switch"));
    auto *info = fresh.findChild<QLabel *>(QStringLiteral("lab_talk_info"));
    auto *point = fresh.findChild<QLabel *>(QStringLiteral("lab_point"));
    EXPECT_EQ(switchButton->text(), QStringLiteral("切换至模式2"));
    EXPECT_TRUE(info->text().isEmpty());
    EXPECT_TRUE(point->text().isEmpty());

    // Rows run in order on the same strip, so a row's labels can depend on the rows before it. The
    // state 1 row expects the failure texts left by the state 2 row. Mode 7 is expected to look
    // like mode 0, and its 7 is still returned.
    const TalkCase cases[] = {
        {0, 0, QStringLiteral("切换至模式2"), false, QStringLiteral("对讲中..."), QStringLiteral("●")},
        {1, 0, QStringLiteral("切换至模式1"), true, QStringLiteral("对讲中..."), QStringLiteral("●")},
        {1, 2, QStringLiteral("切换至模式1"), true, QStringLiteral("对讲失败"), QString()},
        {0, 1, QStringLiteral("切换至模式2"), false, QStringLiteral("对讲失败"), QString()}, // labels kept
        {7, 0, QStringLiteral("切换至模式2"), false, QStringLiteral("对讲中..."), QStringLiteral("●")},
    };
    TalkTipWid strip(nullptr, 4);
    // A fixed size gives the screenshot a stable layout.
    strip.resize(199, 32);
    strip.show();
    for (const TalkCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << "/" << c.state);
        // SetTalkState is expected to return the mode it was given, even an out-of-range one such
        // as 7.
        EXPECT_EQ(strip.SetTalkState(c.mode, c.state), c.mode);
        auto *s = strip.findChild<QToolButton *>(QStringLiteral("tBtn_talk_Switch"));
        EXPECT_EQ(s->text(), c.switchText);
        EXPECT_EQ(s->isChecked(), c.switchChecked);
        EXPECT_EQ(strip.findChild<QLabel *>(QStringLiteral("lab_talk_info"))->text(), c.info);
        EXPECT_EQ(strip.findChild<QLabel *>(QStringLiteral("lab_point"))->text(), c.point);
    }
    // Put back to mode 0, state 0 so the screenshot shows the in-progress look with the point.
    strip.SetTalkState(0, 0);
    SaveShot(strip.grab().toImage(), QStringLiteral("talk_strip.png"));
}

// The exit click reports nothing synchronously, and the strip stays visible until the event loop
// turns. Then one sigTalkToolBtns arrives and the strip is hidden. A second click on the hidden
// strip reports again with the flag flipped. The last argument is the 5 passed to the constructor.
TEST(TalkStripTest, ExitClicksReportOnALaterTurnAndFlipTheirState)
{
    TalkTipWid strip(nullptr, 5);
    strip.show();
    QSignalSpy buttons(&strip, &TalkTipWid::sigTalkToolBtns);
    auto *exitButton = strip.findChild<QToolButton *>(QStringLiteral("tBtn_talk_Exit"));
    QTest::mouseClick(exitButton, Qt::LeftButton);
    EXPECT_EQ(buttons.count(), 0);
    EXPECT_TRUE(strip.isVisible());
    TurnEventLoop();
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_FALSE(strip.isVisible());
    QTest::mouseClick(exitButton, Qt::LeftButton);
    TurnEventLoop();
    ASSERT_EQ(buttons.count(), 2);
    EXPECT_EQ(buttons.at(0), QVariantList({1, true, 5}));
    EXPECT_EQ(buttons.at(1), QVariantList({1, false, 5}));
}

// Reset works on a strip that was never shown. It clears the info label at once and queues the
// same exit report, code 1, carrying the strip's number 6.
TEST(TalkStripTest, ResetOnAHiddenStripStillSendsTheExit)
{
    TalkTipWid strip(nullptr, 6);
    strip.SetTalkState(0, 0);
    QSignalSpy buttons(&strip, &TalkTipWid::sigTalkToolBtns);
    strip.Reset();
    EXPECT_TRUE(strip.findChild<QLabel *>(QStringLiteral("lab_talk_info"))->text().isEmpty());
    TurnEventLoop();
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 1);
    EXPECT_EQ(buttons.at(0).at(2).toInt(), 6);
}

TEST(SpeedPopupTest, EveryButtonSendsItsLevelAndThePopupHides)
{
    // Each level is the power of two of the speed factor: 8x is 2^3 so 3, and 1/4x is 2^-2 so -2.
    const struct {
        const char *name;
        const char *text;
        int level;
    } cases[] = {
        {"tbtn_1x", "1x", 0},      {"tbtn_2x", "2x", 1},      {"tbtn_4x", "4x", 2},
        {"tbtn_8x", "8x", 3},      {"tbtn_16x", "16x", 4},    {"tbtn_1_2x", "1/2x", -1},
        {"tbtn_1_4x", "1/4x", -2}, {"tbtn_1_8x", "1/8x", -3}, {"tbtn_1_16x", "1/16x", -4},
    };
    QtPlayBackScale popup;
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // Taken before any click, so no button shows as checked in the picture.
    SaveShot(popup.grab().toImage(), QStringLiteral("speed_popup.png"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each click hides the pop-up, so it is shown again at the start of every round.
        popup.show();
        // A fresh spy each round, so a count of 1 refers to this round's click only.
        QSignalSpy levels(&popup, &QtPlayBackScale::sigChangePlayBackScaleBtns);
        auto *button = popup.findChild<QToolButton *>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(c.text));
        EXPECT_FALSE(button->isChecked()); // no mark of an earlier pick
        QTest::mouseClick(button, Qt::LeftButton);
        TurnEventLoop();
        ASSERT_EQ(levels.count(), 1);
        EXPECT_EQ(levels.at(0).at(0).toInt(), c.level);
        EXPECT_FALSE(popup.isVisible());
    }
}

TEST(SpeedPopupTest, AClickOutsideClosesItWithoutASignal)
{
    QWidget bar;
    bar.resize(400, 300);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Parented to the bar and placed at the bar's (20, 20) in global coordinates, so both windows
    // are exposed together.
    QtPlayBackScale popup(&bar);
    popup.move(bar.mapToGlobal(QPoint(20, 20)));
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    QSignalSpy levels(&popup, &QtPlayBackScale::sigChangePlayBackScaleBtns);
    // Through the pop-up's window, as real input travels: a press outside it.
    QTest::mousePress(popup.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(-50, 200));
    TurnEventLoop();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(levels.count(), 0);
}

TEST(TranslationTest, TheCompiledFileTranslatesTheSurfaceButtons)
{
    QTranslator translator;
    // The compiled translation is looked up in the directory named by SUITE_BIN_DIR. It is
    // installed before the widget is built, so the widget's texts come from the file.
    ASSERT_TRUE(translator.load(QString::fromLocal8Bit(qgetenv("SUITE_BIN_DIR")) + QStringLiteral("/vorla_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        CPlayWidget surface;
        surface.resize(400, 300);
        surface.show();
        // The error panel is shown so its replay and close buttons carry their texts.
        surface.ShowErrorPanel(true, -1);
        EXPECT_EQ(surface.findChild<QPushButton *>(QStringLiteral("btn_replay"))->text(), QStringLiteral("重新播放"));
        EXPECT_EQ(surface.findChild<QPushButton *>(QStringLiteral("btn_close"))->text(), QStringLiteral("关闭窗口"));
        SaveShot(surface.grab().toImage(), QStringLiteral("surface_panel_zh.png"));
    }
    // Removed so that later tests see the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
}

} // namespace
