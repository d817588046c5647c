/*
 * Tests three pieces. CAutoShader fades a watched widget until it is hidden and pauses while the
 * mouse is over it. CFancyContainerWidget is a titled frame with a close button and a replaceable
 * content widget. CFancyDialog provides one toast for the whole process. Timing is driven by the
 * suite helpers RunTimersDueWithin and SpinUntil, with short fade durations so the waits stay
 * brief. The toast tests delete the current toast in TearDown, so each test builds a fresh one.
 */
#include "pellix/dialogs/CAutoShader.h"
#include "pellix/dialogs/CFancyContainerWidget.h"
#include "pellix/dialogs/CFancyDialog.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Pellix::CAutoShader;
using Pellix::CFancyContainerWidget;
using Pellix::CFancyDialog;

// Delivers a bare event to the widget synchronously. This lets Enter and Leave be simulated
// without moving the real cursor.
void SendEvent(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(AutoShaderTest, DurationFallsBackToTheDefault)
{
    CAutoShader shader;
    EXPECT_EQ(shader.GetShadeDuration(), 4000);
    // Zero and negative durations are rejected: after a valid 250, each bad value resets the
    // duration to the default 4000 rather than keeping 250.
    for (int bad : {0, -5}) {
        shader.SetShadeDuration(250);
        shader.SetShadeDuration(bad);
        EXPECT_EQ(shader.GetShadeDuration(), 4000) << bad;
    }
}

TEST(AutoShaderTest, FadeHidesTheWidgetAndHoverHoldsIt)
{
    QWidget widget;
    CAutoShader shader;
    shader.SetAutoShadeWidget(&widget);
    shader.SetAutoShadeWidget(nullptr);  // keeps the widget
    EXPECT_EQ(shader.GetAutoShadeWidget(), &widget);
    shader.SetShadeDuration(60);
    QSignalSpy finished(&shader, &CAutoShader::SignalShadeActionFinished);

    widget.show();
    // The fade is started on a shown widget so its hiding can be observed.
    shader.StartAutoShade();
    EXPECT_TRUE(shader.IsShading());
    // Entering stops the fade and restores full opacity, 1.0.
    SendEvent(&widget, QEvent::Enter);
    EXPECT_FALSE(shader.IsShading());
    EXPECT_DOUBLE_EQ(widget.windowOpacity(), 1.0);
    suite::RunTimersDueWithin(120);   // twice the fade: a running one would have ended
    EXPECT_TRUE(widget.isVisible());  // held while the mouse is on it
    EXPECT_EQ(finished.count(), 0);

    // Leaving resumes the fade. It then runs to its end, hides the widget and emits the finished
    // signal once.
    SendEvent(&widget, QEvent::Leave);
    EXPECT_TRUE(shader.IsShading());
    ASSERT_TRUE(suite::SpinUntil([&] { return !widget.isVisible(); })) << "never held: !widget.isVisible()";
    EXPECT_EQ(finished.count(), 1);
}

TEST(AutoShaderTest, MovingToAnotherWidgetLeavesTheFirstAlone)
{
    QWidget first;
    QWidget second;
    CAutoShader shader;
    shader.SetShadeDuration(30);
    shader.SetAutoShadeWidget(&first);
    // Setting a second widget replaces the first: only the second fades, and events on the first
    // no longer reach the shader.
    shader.SetAutoShadeWidget(&second);
    first.show();
    second.show();
    shader.StartAutoShade();
    ASSERT_TRUE(suite::SpinUntil([&] { return !second.isVisible(); })) << "never held: !second.isVisible()";
    EXPECT_TRUE(first.isVisible());
    SendEvent(&first, QEvent::Enter);  // no longer watched
    EXPECT_FALSE(shader.IsShading());
}

TEST(FancyContainerTest, MarginsTitleStripAndContent)
{
    CFancyContainerWidget container;
    auto* layout = container.findChild<QHBoxLayout*>(QStringLiteral("ptr_content_layout"));
    ASSERT_NE(layout, nullptr);
    // The argument order differs from QMargins' left, top, right, bottom. Passing 1, 2, 3, 4
    // yields left 2, top 1, right 3, bottom 4, so the first argument is the top margin and the
    // second the left.
    container.SetContentMargin(1, 2, 3, 4);
    EXPECT_EQ(layout->contentsMargins(), QMargins(2, 1, 3, 4));

    container.show();
    auto* title = container.findChild<QWidget*>(QStringLiteral("ptr_title_widget"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    // Hiding the close button hides the whole title strip with it.
    container.SetCloseBtnVisible(false);
    EXPECT_FALSE(title->isVisible());

    auto* first = new QLabel(QStringLiteral("first"), &container);
    auto* second = new QLabel(QStringLiteral("second"), &container);
    // The content widget joins the layout next to the container's own UI widget. A second call
    // puts the new widget in and takes the old one out of the layout.
    container.SetContentWidget(first);
    EXPECT_GE(layout->indexOf(container.GetUiWidget()), 0);
    EXPECT_GE(layout->indexOf(first), 0);
    container.SetContentWidget(second);
    EXPECT_LT(layout->indexOf(first), 0);
    EXPECT_GE(layout->indexOf(second), 0);
}

TEST(FancyContainerTest, CloseButtonClosesAndStopsTheFade)
{
    CAutoShader shader;
    // Handing the shader to the constructor makes the container its watched widget.
    CFancyContainerWidget container(nullptr, &shader);
    EXPECT_EQ(shader.GetAutoShadeWidget(), &container);
    container.show();
    shader.StartAutoShade();
    auto* close = container.findChild<QAbstractButton*>(QStringLiteral("ptr_btn_close"));
    ASSERT_NE(close, nullptr);
    // The glyph fits its 24 px button; the word is the tool tip.
    EXPECT_EQ(close->text(), QString(QChar(0xE6E7)));
    EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    EXPECT_LE(close->fontMetrics().horizontalAdvance(close->text()), close->width());
    // Clicking close both hides the container and stops the fade.
    close->click();
    EXPECT_FALSE(container.isVisible());
    EXPECT_FALSE(shader.IsShading());
}

class ToastTest : public ::testing::Test {
protected:
    // The toast outlives each test, so deleting it here gives the next test a fresh one.
    void TearDown() override { delete CFancyDialog::CurrentEffect(); }
    // Reads the text of the current toast's info label.
    static QString Text() { return CFancyDialog::CurrentEffect()->GetInfoLabel()->text(); }
};

TEST_F(ToastTest, AppendReplaceAndModeChanges)
{
    CFancyDialog::ShowEffect(QStringLiteral("a"), nullptr, QString(), CFancyDialog::AppendMode);
    CFancyDialog* toast = CFancyDialog::CurrentEffect();
    ASSERT_NE(toast, nullptr);
    // After the first append the text holds some prefix followed by "a". Dropping the last
    // character keeps only that prefix, so the next check can expect prefix + "ab".
    const QString before = Text().left(Text().size() - 1);
    CFancyDialog::ShowEffect(QStringLiteral("b"), nullptr, QString(), CFancyDialog::AppendMode);
    EXPECT_EQ(Text(), before + QStringLiteral("ab"));
    // Replace mode discards everything appended so far.
    CFancyDialog::ShowEffect(QStringLiteral("c"), nullptr, QString(), CFancyDialog::ReplaceMode);
    EXPECT_EQ(Text(), QStringLiteral("c"));
    // Appending right after a replace starts over, giving "d" rather than "cd".
    CFancyDialog::ShowEffect(QStringLiteral("d"), nullptr, QString(), CFancyDialog::AppendMode);
    EXPECT_EQ(Text(), QStringLiteral("d"));
    EXPECT_EQ(CFancyDialog::CurrentEffect(), toast);  // one toast for the process
    EXPECT_EQ(toast->size(), QSize(312, 112));
}

TEST_F(ToastTest, AppendedTextIsBounded)
{
    const QString chunk(500, QLatin1Char('x'));
    // Twenty chunks of 500 characters make 10000 characters, plus "END". The text is capped at
    // kMaxTextLength by keeping the newest end, which is why it ends in "xEND".
    for (int i = 0; i < 20; ++i) {
        CFancyDialog::ShowEffect(chunk, nullptr, QString(), CFancyDialog::AppendMode);
    }
    CFancyDialog::ShowEffect(QStringLiteral("END"), nullptr, QString(), CFancyDialog::AppendMode);
    EXPECT_EQ(Text().size(), CFancyDialog::kMaxTextLength);
    EXPECT_TRUE(Text().endsWith(QLatin1String("xEND")));
}

TEST_F(ToastTest, IconLabelOnlyWithAPicture)
{
    QTemporaryDir dir;
    const QString icon = dir.filePath(QStringLiteral("i.png"));
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::green);
    ASSERT_TRUE(pixmap.save(icon));

    // An icon file that loads shows the icon label scaled from 10x10 to 48x48. An empty path or a
    // missing file hides the label.
    CFancyDialog::ShowEffect(QStringLiteral("x"), nullptr, icon, CFancyDialog::ReplaceMode);
    QLabel* label = CFancyDialog::CurrentEffect()->GetIconLabel();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    CFancyDialog::ShowEffect(QStringLiteral("x"), nullptr, QString(), CFancyDialog::ReplaceMode);
    EXPECT_FALSE(label->isVisible());
    CFancyDialog::ShowEffect(QStringLiteral("x"), nullptr, dir.filePath(QStringLiteral("none.png")),
                             CFancyDialog::ReplaceMode);
    EXPECT_FALSE(label->isVisible());
}

TEST_F(ToastTest, FadesAwayAndIsRebuiltAfterItsParentGoes)
{
    auto* parent = new QWidget;
    parent->setGeometry(100, 100, 600, 400);
    parent->show();
    // A toast with a parent is placed over the parent's window.
    CFancyDialog::ShowEffect(QStringLiteral("bye"), parent, QString(), CFancyDialog::ReplaceMode);
    QPointer<CFancyDialog> toast = CFancyDialog::CurrentEffect();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
    // Centred over the parent's window.
    EXPECT_EQ(toast->frameGeometry().center(), parent->frameGeometry().center());
    // The fade is shortened to 50 ms and then stopped and restarted, so it runs again from the
    // start with the short duration.
    toast->GetAutoShader()->SetShadeDuration(50);
    toast->GetAutoShader()->StopAutoShade();
    toast->GetAutoShader()->StartAutoShade();
    ASSERT_TRUE(suite::SpinUntil([&] { return !toast->isVisible(); })) << "never held: !toast->isVisible()";

    // The toast is a child of the parent, so deleting the parent deletes it and CurrentEffect
    // reports null. The next ShowEffect builds a new toast.
    delete parent;
    EXPECT_TRUE(toast.isNull());
    EXPECT_EQ(CFancyDialog::CurrentEffect(), nullptr);
    CFancyDialog::ShowEffect(QStringLiteral("again"), nullptr, QString(), CFancyDialog::ReplaceMode);
    ASSERT_NE(CFancyDialog::CurrentEffect(), nullptr);
    EXPECT_EQ(Text(), QStringLiteral("again"));
}

}  // namespace
