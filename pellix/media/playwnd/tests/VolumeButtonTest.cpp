/*
 * Exercises CVolumeButton through its public calls and the pop-up it exposes from GetVolumeWidget.
 * The pop-up's slider and sound button are found by object name. The tests check four things: the
 * silent start state, that opening only emits on a change, that the sound button only requests a
 * change, and that slider moves are reported while host-side volume changes are not. One test
 * needs a real window system and checks where the pop-up is placed and that the press which closes
 * it does not reopen it.
 */
#include "pellix/media/playwnd/CVolumeButton.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

using Pellix::CVolumeButton;

// A 16 x 16 icon filled with one colour, so that tests can compare icons by cacheKey.
QIcon Dot(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Both helpers find the pop-up's parts by object name, so they return null if those names change.
QSlider* Slider(CVolumeButton& button) { return button.GetVolumeWidget()->findChild<QSlider*>("m_pVolumeSlider"); }
QToolButton* SoundButton(CVolumeButton& button)
{
    return button.GetVolumeWidget()->findChild<QToolButton*>("m_pVolumnBtn");
}

// A new button starts closed at volume 0 with the slider disabled, and the pop-up is a fixed 27 x
// 128 Qt::Popup window.
TEST(CVolumeButton, StartsSilent)
{
    CVolumeButton button;
    EXPECT_FALSE(button.IsSoundOpened());
    EXPECT_EQ(button.GetVolumeValue(), 0);
    ASSERT_NE(Slider(button), nullptr);
    EXPECT_FALSE(Slider(button)->isEnabled());
    EXPECT_EQ(Slider(button)->maximum(), 65535);
    EXPECT_EQ(button.GetVolumeWidget()->size(), QSize(27, 128));
    EXPECT_TRUE(button.GetVolumeWidget()->windowFlags().testFlag(Qt::Popup));
}

// A second OpenSound call while already open emits nothing. The pop-up's open icon is copied to
// the button until SetOpenSoundIcon gives the button its own. CloseSound emits again and disables
// the slider.
TEST(CVolumeButton, OpenSoundEmitsOnceAndFollowsIcons)
{
    CVolumeButton button;
    const QIcon popupOpen = Dot(Qt::green);
    button.GetVolumeWidget()->setProperty("m_iconOpen", popupOpen);
    QSignalSpy opened(&button, &CVolumeButton::SignalSoundOpened);
    button.OpenSound();
    button.OpenSound();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.at(0).at(0).toBool());
    EXPECT_TRUE(Slider(button)->isEnabled());
    EXPECT_EQ(SoundButton(button)->icon().cacheKey(), popupOpen.cacheKey());
    EXPECT_EQ(button.icon().cacheKey(), popupOpen.cacheKey());
    const QIcon own = Dot(Qt::blue);
    button.SetOpenSoundIcon(own);
    EXPECT_EQ(button.icon().cacheKey(), own.cacheKey());
    button.CloseSound();
    EXPECT_FALSE(Slider(button)->isEnabled());
    EXPECT_EQ(opened.count(), 2);
}

// Clicking the pop-up's sound button only emits a request carrying the opposite of the current
// state; it never changes IsSoundOpened by itself.
TEST(CVolumeButton, SoundButtonOnlyRequests)
{
    CVolumeButton button;
    QSignalSpy opened(&button, &CVolumeButton::SignalSoundOpened);
    SoundButton(button)->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_TRUE(opened.at(0).at(0).toBool());
    EXPECT_FALSE(button.IsSoundOpened());
    button.OpenSound();
    EXPECT_EQ(opened.count(), 2);
    SoundButton(button)->click();
    EXPECT_FALSE(opened.last().at(0).toBool());
    EXPECT_TRUE(button.IsSoundOpened());
}

// A move made on the slider is reported through SignalVolumeValueChanged. A value pushed in
// through the pop-up's OnVolumeValueChanged slot updates the volume without emitting.
// SetVolumeValue clamps 70000 to the slider maximum of 65535 and emits.
TEST(CVolumeButton, SliderMovesAreReportedHostMovesAreSilent)
{
    CVolumeButton button;
    QSignalSpy changed(&button, &CVolumeButton::SignalVolumeValueChanged);
    Slider(button)->setValue(30);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 30);
    ASSERT_TRUE(QMetaObject::invokeMethod(button.GetVolumeWidget(), "OnVolumeValueChanged", Q_ARG(int, 40)));
    EXPECT_EQ(button.GetVolumeValue(), 40);
    EXPECT_EQ(changed.count(), 1);
    button.SetVolumeValue(70000);
    EXPECT_EQ(button.GetVolumeValue(), 65535);
    EXPECT_EQ(changed.count(), 2);
}

// The offscreen platform has no real window placement or pop-up closing, so the placement test is
// skipped there.
bool OnScreen() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

TEST(CVolumeButton, OnScreenPopupPlacementAndClosingPress)
{
    if (!OnScreen()) {
        GTEST_SKIP() << "needs a window system";
    }
    QWidget host;
    host.setWindowFlags(Qt::FramelessWindowHint);
    host.setGeometry(300, 400, 200, 60);
    CVolumeButton button(&host);
    button.setGeometry(20, 20, 40, 30);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QWidget* popup = button.GetVolumeWidget();
    // Host point (40, 35) lies inside the button at (20, 15), because the button sits at (20, 20)
    // in the host.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 35));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_FALSE(button.isDown());
    const QPoint origin = button.mapToGlobal(QPoint(0, 0));
    // The pop-up opens 6 px right of the button's left edge, with its bottom touching the button's
    // top, so its top is 128 px above the button.
    EXPECT_EQ(popup->geometry().topLeft(), QPoint(origin.x() + 6, origin.y() - 128));
    EXPECT_EQ(popup->size(), QSize(27, 128));

    // The press on the button closes the pop-up and does not reopen it.
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      popup->mapFromGlobal(origin + QPoint(20, 15)));
    // The click is sent to the pop-up at a point outside it (the button's centre), which is the
    // press that closes a Qt::Popup.
    ASSERT_TRUE(suite::SpinUntil([&] { return !popup->isVisible(); }));
    // The press a closing pop-up hands on is posted: it has come by now.
    suite::RunTimersDueWithin(100);
    // Checked after the posted press has run, so a reopen caused by that press would show here.
    EXPECT_FALSE(popup->isVisible());

    // Near the screen's right edge the pop-up is moved inside.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The window system moves the host asynchronously, so the test spins until the button's global
    // position reflects the move.
    host.move(screen.right() - 45, 400);
    button.move(0, 20);
    ASSERT_TRUE(suite::SpinUntil([&] { return button.mapToGlobal(QPoint(0, 0)) == QPoint(screen.right() - 45, 420); }));
    button.PopupVolumeWidget();
    // Only the right edge is checked: the pop-up must not extend past the screen.
    EXPECT_LE(popup->geometry().right(), screen.right());
    popup->hide();
}

}  // namespace
