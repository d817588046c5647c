/*
 * Tests for the toolkit's button classes, run under Google Test on widgets built on the stack.
 * Each test drives one button with synthetic input from QTest or sendEvent, then checks emitted
 * signals through QSignalSpy and the button's state through its accessors. Behaviour that hangs on
 * timers is awaited with suite::SpinUntil or suite::RunTimersDueWithin, and the tests send their
 * events in an order that fixes each expected count on any machine speed. Icons are told apart by
 * cacheKey, because every Solid call builds a fresh one.
 */
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CDelayButton.h"
#include "pellix/foundation/CDelayMouseEnterToolButton.h"
#include "pellix/foundation/CFancyButton.h"
#include "pellix/foundation/CIconButton.h"
#include "pellix/foundation/CIconStatusButton.h"
#include "pellix/foundation/CToolButton.h"
#include "pellix/foundation/CToolIconButton.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractEventDispatcher>
#include <QHoverEvent>
#include <QLayout>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Pellix;

// Builds a one-colour icon; each call makes a new QIcon with its own cache key.
QIcon Solid(const QColor& color, int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Exposes the option InitPaintOption fills, so tests can check what would be painted without
// painting.
class OptionProbe : public CPushButton {
public:
    using CPushButton::CPushButton;
    QStyleOptionButton Option() const
    {
        QStyleOptionButton option;
        InitPaintOption(&option);
        return option;
    }
};

TEST(CPushButton, AmpersandShownLiterally)
{
    OptionProbe button(QStringLiteral("Save & Close"));
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // The paint text doubles the '&' so the style draws it literally rather than as a shortcut
    // marker, while text() keeps the single one.
    EXPECT_EQ(button.Option().text, QStringLiteral("Save && Close"));
    EXPECT_EQ(button.text(), QStringLiteral("Save & Close"));
    button.resize(120, 30);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(CPushButton, IconDroppedWhenIconAndTextDoNotFit)
{
    OptionProbe button(Solid(Qt::red), QStringLiteral("Recording"));
    button.setIconSize(QSize(16, 16));
    QStyleOptionButton base;
    base.initFrom(&button);
    // Pixel width of the text in the button's font, used for the fit threshold below.
    const int textWidth = button.fontMetrics().boundingRect(button.text()).width();
    // Width of the contents rectangle for a given button width.
    auto contentsFor = [&](int width) {
        button.resize(width, 30);
        QStyleOptionButton option = button.Option();
        return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    };
    // Searches upward from 40 for the first width whose contents hold icon 16 + text + 4: with a
    // 60 px text the loop stops at the first width giving 80 px of contents.
    int width = 40;
    while (contentsFor(width) < 16 + textWidth + 4) {
        ++width;
    }
    // Exactly the needed width: text alone.
    EXPECT_TRUE(button.Option().icon.isNull());
    // One pixel past that threshold the icon comes back, so the exact fit still counts as too
    // narrow.
    button.resize(width + 1, 30);
    EXPECT_FALSE(button.Option().icon.isNull());

    // With no text the icon stays even at 10x10, so dropping applies only when text is present.
    OptionProbe iconOnly(Solid(Qt::red), QString());
    iconOnly.resize(10, 10);
    EXPECT_FALSE(iconOnly.Option().icon.isNull());
}

TEST(CPushButton, HoverSignalsAndStates)
{
    CCommandButton button;
    button.setText(QStringLiteral("OK"));
    button.setCheckable(true);
    button.resize(80, 30);
    button.show();
    QSignalSpy enter(&button, &CPushButton::SignalMouseEnter);
    QSignalSpy leave(&button, &CPushButton::SignalMouseLeave);
    QSignalSpy toggled(&button, &QPushButton::toggled);
    QEvent enterEvent(QEvent::Enter);
    QEvent leaveEvent(QEvent::Leave);
    // Enter and Leave are sent straight to the button, and each must emit its signal exactly once.
    QCoreApplication::sendEvent(&button, &enterEvent);
    QCoreApplication::sendEvent(&button, &leaveEvent);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);

    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(toggled.count(), 1);

    // Once disabled, a click changes neither the checked state nor the toggled count.
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_STREQ(button.metaObject()->className(), "Pellix::CCommandButton");
}

TEST(CDelayButton, SignalsOnceAfterLastRelease)
{
    CDelayButton button(QStringLiteral("Delay"));
    button.resize(80, 30);
    button.SetResponseTime(300);
    // The spy exists before the clicks so no emission can be missed.
    QSignalSpy delayed(&button, &CDelayButton::SignalDelayRelease);
    // No event is handled between the releases, so the second one always
    // comes before the first one's time runs out, however slow the machine.
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Nothing comes on release itself; the signal only arrives from the response timer.
    EXPECT_EQ(delayed.count(), 0);
    ASSERT_TRUE(suite::SpinUntil([&] { return delayed.count() > 0; }));
    // Nothing more comes once the response time has run out twice over.
    suite::RunTimersDueWithin(600);
    EXPECT_EQ(delayed.count(), 1);
}

TEST(CDelayButton, CheckedButtonWaitsUntilUnchecked)
{
    CDelayButton button(QStringLiteral("Delay"));
    button.setCheckable(true);
    button.resize(80, 30);
    button.SetResponseTime(30);
    QSignalSpy delayed(&button, &CDelayButton::SignalDelayRelease);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.isChecked());
    suite::RunTimersDueWithin(100);  // the response time runs out three times
    EXPECT_EQ(delayed.count(), 0);
    // Unchecking is what lets the held-back signal through, and exactly once.
    button.setChecked(false);
    EXPECT_TRUE(suite::SpinUntil([&] { return delayed.count() == 1; }));
}

TEST(CToolIconButton, IconsFollowState)
{
    CToolIconButton button;
    button.setCheckable(true);
    button.resize(40, 40);
    const QIcon normal = Solid(Qt::gray), hover = Solid(Qt::blue), disabled = Solid(Qt::darkGray),
                checkedNormal = Solid(Qt::green), checkedHover = Solid(Qt::cyan),
                checkedDisabled = Solid(Qt::darkGreen);
    button.SetNormalIcon(normal);
    button.SetHoverIcon(hover);
    button.SetDisabledIcon(disabled);
    button.SetCheckedNormalIcon(checkedNormal);
    button.SetCheckedHoverIcon(checkedHover);
    button.SetCheckedDisabledIcon(checkedDisabled);
    EXPECT_EQ(button.icon().cacheKey(), checkedDisabled.cacheKey());  // last setter wins

    button.show();
    // After show the icon reflects the unchecked, unhovered state, not the last setter.
    EXPECT_EQ(button.icon().cacheKey(), normal.cacheKey());
    QTest::mouseClick(&button, Qt::LeftButton);  // checks it
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(button.icon().cacheKey(), checkedHover.cacheKey());
    // HoverLeave from (5, 5) to (-1, -1), a point outside the button.
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.icon().cacheKey(), checkedNormal.cacheKey());
    button.setEnabled(false);
    EXPECT_EQ(button.icon().cacheKey(), checkedDisabled.cacheKey());
    // The hover icon can be read as a Qt property under this name.
    EXPECT_EQ(button.property("m_hoverIcon").value<QIcon>().cacheKey(), hover.cacheKey());
}

TEST(CIconButton, OpacityStartsOpaqueAndFades)
{
    CIconButton button;
    EXPECT_FLOAT_EQ(button.GetIconOpacity(), 1.0f);
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    button.SetOpenAnimation(true);
    button.AnimateShow(false);
    // Compared within 1e-4 rather than for exact equality.
    ASSERT_TRUE(suite::SpinUntil([&] { return std::abs(button.GetIconOpacity() - 0.0f) < 1e-4f; }))
        << "button.GetIconOpacity() never became 0.0f";
    button.AnimateShow(true);
    ASSERT_TRUE(suite::SpinUntil([&] { return std::abs(button.GetIconOpacity() - 1.0f) < 1e-4f; }))
        << "button.GetIconOpacity() never became 1.0f";
}

TEST(CFancyButton, ButtonsLandRightToLeftAtTheRightEnd)
{
    CFancyButton fancy;
    QToolButton* a = fancy.AddButton("A", QIcon());
    QToolButton* b = fancy.AddButton("B", QIcon());
    QToolButton* c = fancy.AddButton("C", QIcon());
    fancy.resize(300, 27);
    fancy.show();
    // activate applies the layout now, so positions are final before they are read.
    fancy.layout()->activate();
    EXPECT_LT(c->x(), b->x());
    EXPECT_LT(b->x(), a->x());
    // The rightmost button A ends at x = 300 - 27 - 1 = 272, leaving 27 px free at the right end;
    // each button is 27x27, the widget's height.
    EXPECT_EQ(a->geometry().right(), 300 - 27 - 1);
    EXPECT_EQ(a->size(), QSize(27, 27));
}

TEST(CToolButton, ClickIntervalGuard)
{
    CToolButton button;
    button.resize(30, 30);
    button.show();
    QSignalSpy clicked(&button, &QToolButton::clicked);
    button.SetClickIntervalEnable(true);
    button.SetClickInterval(150);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // The guard's timer is the button's only one: a click is taken again once
    // it has run out, however late a loaded machine delivers it.
    const auto guardRunOut = [&button] {
        // True when no timer is registered on the button.
        return QAbstractEventDispatcher::instance()->registeredTimers(&button).isEmpty();
    };
    ASSERT_TRUE(suite::SpinUntil(guardRunOut));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);

    button.SetClickIntervalEnable(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // With the guard off, both quick clicks count: 2 + 2 = 4.
    EXPECT_EQ(clicked.count(), 4);

    // Zero interval: refused only until the zero-time timer has been delivered.
    button.SetClickIntervalEnable(true);
    button.SetClickInterval(0);
    ASSERT_TRUE(suite::SpinUntil(guardRunOut));  // the 150 ms guard started above
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Of the two back-to-back clicks only the first is taken: 4 + 1 = 5.
    EXPECT_EQ(clicked.count(), 5);
    // Delivers the zero-time timer, after which the next click counts: 6.
    QCoreApplication::processEvents();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 6);
}

TEST(CDelayMouseEnterToolButton, LeaveAlwaysEnterOnlyAfterRest)
{
    CDelayMouseEnterToolButton button;
    button.resize(30, 30);
    button.move(100, 100);
    button.show();
    QSignalSpy entered(&button, &CDelayMouseEnterToolButton::SignalMouseEnter);
    QSignalSpy left(&button, &CDelayMouseEnterToolButton::SignalMouseLeave);
    // The cursor is moved inside the button first, which the closing IsMouseIn check expects.
    QCursor::setPos(button.mapToGlobal(QPoint(10, 10)));
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // Left before the rest can have run out: no event is handled in between.
    QCoreApplication::sendEvent(&button, &enter);
    QCoreApplication::sendEvent(&button, &leave);
    // Leave is signalled at once, with no delay.
    EXPECT_EQ(left.count(), 1);
    suite::RunTimersDueWithin(1000);  // twice the rest: the entry never comes
    EXPECT_EQ(entered.count(), 0);

    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(suite::SpinUntil([&] { return entered.count() == 1; }));
    EXPECT_TRUE(button.IsMouseIn());
}

TEST(CIconStatusButton, HoverPressedNormal)
{
    CIconStatusButton button;
    button.resize(30, 30);
    button.show();
    const QIcon normal = Solid(Qt::gray), hover = Solid(Qt::blue), selected = Solid(Qt::red);
    button.SetNormalIcon(normal);
    button.SetHoverIcon(hover);
    button.SetSelectedIcon(selected);
    // HoverEnter at (5, 5), coming from (-1, -1) outside the button.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.icon().cacheKey(), hover.cacheKey());
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.icon().cacheKey(), selected.cacheKey());
    QTest::mouseRelease(&button, Qt::LeftButton);
    // After release the icon returns to normal, not hover, though no leave was sent.
    EXPECT_EQ(button.icon().cacheKey(), normal.cacheKey());
    // The checked-normal icon was never set, so it stays null.
    EXPECT_TRUE(button.CheckedNormalIcon().isNull());
}

}  // namespace
