/*
 * Tests for the progress dialog, the self-drawn and fancy gradient bars, the state monitor slider
 * and the splash screen. Most tests feed a value or a fraction and then read back the child
 * widget's value, the label text or rendered pixels. The progress tests also check that the dialog
 * accepts exactly once when it reaches full, that its poll timer stops after it accepts, and that
 * the timer restarts when a lower value arrives again. The splash screen's static geometry helpers
 * are tested directly with sizes and scales.
 */
#include "pellix/foundation/CFancyFrame.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CProgress.h"
#include "pellix/foundation/CProgressBar.h"
#include "pellix/foundation/CSelfDrawProgressBar.h"
#include "pellix/foundation/CSplashScreen.h"
#include "pellix/foundation/CStateMonitorSlider.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <limits>

namespace {

using namespace Pellix;

// Exposes the protected progress slot and reads state through child objects found by name or type,
// so the tests need no other access to the dialog's internals.
class Progress : public CProgress {
public:
    using CProgress::OnProgressChanged;
    int Bar() const { return findChild<CProgressBar*>(QStringLiteral("pProgressBar"))->value(); }
    // Assumes the dialog owns exactly one QTimer, the one that polls; findChild returns the first
    // one it finds.
    bool Polling() const { return findChild<QTimer*>()->isActive(); }
};

TEST(CProgress, FractionTable)
{
    const struct {
        float fraction;
        int bar;
        bool accepted;
    } cases[] = {{0.5f, 50, false}, {0.999f, 99, false}, {1.0f, 100, true}, {1.7f, 100, true}, {-0.5f, 0, false}};
    for (const auto& c : cases) {
        Progress progress;
        QSignalSpy accepted(&progress, &QDialog::accepted);
        progress.OnProgressChanged(c.fraction);
        EXPECT_EQ(progress.Bar(), c.bar) << c.fraction;
        EXPECT_EQ(accepted.count(), c.accepted ? 1 : 0) << c.fraction;
    }
    Progress progress;
    // NaN must not reach the bar as an undefined integer; it is treated as 0.
    progress.OnProgressChanged(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(progress.Bar(), 0);
    EXPECT_EQ(progress.size(), QSize(374, 184));
    EXPECT_FALSE(progress.GetConfirmBtn()->isVisibleTo(&progress));
    EXPECT_EQ(progress.GetTitle(), QStringLiteral("Progress"));
}

TEST(CProgress, FinishesOnceWhenFull)
{
    Progress progress;
    progress.SetProgressText(QStringLiteral("Exporting"));
    QSignalSpy finished(&progress, &QDialog::finished);
    QSignalSpy cancel(&progress, &CProgress::SignalCancel);
    EXPECT_TRUE(progress.Polling());
    // A zero-delay timer reaches full only after exec has started its event loop, so the accept
    // ends that loop.
    QTimer::singleShot(0, &progress, [&] { progress.OnProgressChanged(1.0f); });
    EXPECT_EQ(progress.exec(), QDialog::Accepted);
    EXPECT_FALSE(progress.Polling());
    // Waiting 250 ms spans two poll periods, so if the timer were still running the finished count
    // would grow.
    suite::RunTimersDueWithin(250);  // two poll periods: a running poll would accept again
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cancel.count(), 0);

    // Fed again from the start, it polls and can finish once more.
    progress.OnProgressChanged(0.2f);
    EXPECT_TRUE(progress.Polling());
    progress.OnProgressChanged(1.0f);
    // The second full value finishes directly, without exec, and finished counts it.
    EXPECT_EQ(finished.count(), 2);
}

TEST(CProgress, TextLineHoldsItsDescendersAboveTheBar)
{
    Progress progress;
    progress.SetProgressText(QStringLiteral("Copying gjpqy"));
    progress.show();
    auto* label = progress.findChild<QLabel*>(QStringLiteral("pProgressLabel"));
    ASSERT_NE(label, nullptr);
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->height(), metrics.height());
    EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
    const QWidget* bar = progress.findChild<QWidget*>(QStringLiteral("pProgressBar"));
    // The label is tall enough for a full line height, so letters that drop below the line such as
    // g, j, p, q and y are not clipped. It also ends no lower than the bar's top.
    EXPECT_LE(label->geometry().bottom(), bar->geometry().top());
}

TEST(CProgress, CancelButtonReportsCancel)
{
    Progress progress;
    QSignalSpy cancel(&progress, &CProgress::SignalCancel);
    // The click has to be queued until exec is running; a click before exec would come before the
    // dialog's loop starts.
    QTimer::singleShot(0, progress.GetCancelBtn(), &QPushButton::click);
    EXPECT_EQ(progress.exec(), QDialog::Rejected);
    EXPECT_EQ(cancel.count(), 1);
}

TEST(CSelfDrawProgressBar, GradientUpToTheValue)
{
    CSelfDrawProgressBar bar;
    bar.resize(240, 30);
    // The two stops at 1.0 share a position; the checks below expect the last one, green, to be
    // drawn at the end.
    bar.SetGradientParams({{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}, {1.0, QColor(0, 255, 0)}});
    const QRgb white = qRgb(255, 255, 255);
    const struct {
        unsigned int value;
        int coveredFrom;  // first background pixel, 224 when none
    } cases[] = {{0, 0}, {25, 56}, {50, 112}, {100, 224}, {250, 224}};
    for (const auto& c : cases) {
        bar.UpdateStateMonitor(c.value);
        const QImage image = bar.grab(QRect(0, 0, 224, 20)).toImage();
        const int y = 10;
        // Value 0 paints nothing, so only non-zero values check that the pixel just before the
        // boundary is coloured.
        if (c.coveredFrom > 0 && c.value > 0) {
            EXPECT_NE(image.pixel(c.coveredFrom - 1, y), white) << c.value;
        }
        if (c.coveredFrom < 224) {
            EXPECT_EQ(image.pixel(c.coveredFrom, y), white) << c.value;
            EXPECT_EQ(image.pixel(223, y), white) << c.value;
        }
        if (c.value >= 100) {  // whole gradient; the later equal stop won
            EXPECT_NE(image.pixel(1, y), white) << c.value;
            // The bottom-right pixel of a full bar has no blue and a strong green, which shows the
            // later equal stop replaced the blue one.
            EXPECT_EQ(qBlue(image.pixel(223, 19)), 0) << c.value;
            EXPECT_GT(qGreen(image.pixel(223, 19)), 200) << c.value;
        }
    }
}

TEST(CFancyFrame, RowsAboveTheLevelAreDimmed)
{
    CFancyFrame frame;
    frame.resize(20, 100);
    QVector<GradientParam> stops{{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 255, 0)}};
    frame.SetGradientParams(stops);
    const QRgb background = frame.BackGroundColor().rgb();
    const QRgb dim = frame.DrawBrushColor().rgb();
    for (const int value : {0, 50, 100}) {
        frame.SetValue(value);
        const QImage image = frame.grab().toImage();
        // Level equals value here because the frame's range is taken as 0..100.
        const int level = 100 * value / 100;
        // Row r (from the bottom) spans y = 98 - 2r .. 99 - 2r.
        for (int r = 0; r < 50; ++r) {
            const QRgb pixel = image.pixel(10, 98 - 2 * r);
            if (r % 2) {
                EXPECT_EQ(pixel, background) << value << " row " << r;
            } else if (2 * r >= level) {
                EXPECT_EQ(pixel, dim) << value << " row " << r;
            } else {
                EXPECT_NE(pixel, dim) << value << " row " << r;
                EXPECT_NE(pixel, background) << value << " row " << r;
            }
        }
    }
}

// Until SetInit is called the slider has no frame, so every setter and update has to tolerate a
// null frame.
TEST(CStateMonitorSlider, CallsBeforeInitDoNothing)
{
    CStateMonitorSlider monitor;
    QVector<GradientParam> stops{{0.0, Qt::red}};
    monitor.SetTitle(QStringLiteral("CPU"));
    monitor.HideTitle();
    monitor.SetGradientParams(stops);
    monitor.SetInterval(4, 4);
    monitor.OnUpdateStateMonitor(50);
    EXPECT_EQ(monitor.GetFrame(), nullptr);

    monitor.SetInit(CStateMonitorSlider::Horizontal);
    ASSERT_NE(monitor.GetFrame(), nullptr);
    // This calls SetInterval a second time after init in horizontal mode; it is expected to add no
    // spacers and must not fail.
    monitor.SetInterval(4, 4);  // no spacers side by side
    CFancyFrame* frame = monitor.GetFrame();
    monitor.SetInit(CStateMonitorSlider::Vertical);
    // A second SetInit keeps the existing frame instead of building another one.
    EXPECT_EQ(monitor.GetFrame(), frame);
}

TEST(CStateMonitorSlider, ValueTable)
{
    CStateMonitorSlider monitor;
    monitor.SetInit(CStateMonitorSlider::Vertical);
    EXPECT_EQ(monitor.GetStateLabel()->objectName(), QStringLiteral("m_pStateLabel"));
    EXPECT_EQ(monitor.GetTitleLabel()->objectName(), QStringLiteral("m_pTitleLabel"));
    const struct {
        double value;
        const char* text;
        int level;
    } cases[] = {{120.0, "100.0 %", 100},
                 {-3, "0.0 %", 0},
                 {45.56, "45.6 %", 45},
                 {45.5, "45.5 %", 45},
                 {std::numeric_limits<double>::quiet_NaN(), "0.0 %", 0}};
    for (const auto& c : cases) {
        monitor.OnUpdateStateMonitor(c.value);
        EXPECT_EQ(monitor.GetStateLabel()->text(), QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(monitor.GetFrame()->Value(), c.level) << c.value;
    }
    monitor.GetFrame()->SetFixedHeight(60);
    monitor.SetInterval(7, 9);
    monitor.resize(monitor.sizeHint());
    monitor.show();
    // The first interval puts 7 px between the frame and the 16 px above it. The second puts 9 px
    // between the 60 px frame and the state label.
    EXPECT_EQ(monitor.GetFrame()->y(), 16 + 7);
    EXPECT_EQ(monitor.GetStateLabel()->y(), 16 + 7 + 60 + 9);
}

TEST(CSplashScreen, EngravingGeometryAndClicks)
{
    const auto lines = CSplashScreen::EngravedLines(QSize(500, 360), 100, 1.0);
    ASSERT_EQ(lines.size(), 4);
    // The first line pair sits at y 340 in a 360 px picture. It leaves a 110 px gap centred on x =
    // 250, from 195 to 305.
    EXPECT_EQ(lines[0].left, QLineF(0, 340, 195, 340));
    EXPECT_EQ(lines[0].right, QLineF(305, 340, 500, 340));
    EXPECT_EQ(lines[3].left.y1(), 352);
    // The message rectangle starts half of the width argument 100 left of the centre: 250 - 50 =
    // 200.
    EXPECT_EQ(CSplashScreen::MessageRect(QSize(500, 360), 100, 12, 1.0).topLeft(), QPoint(200, 332));
    // Doubled: the narrow pairs widen with the scale, the first stays integer.
    const auto doubled = CSplashScreen::EngravedLines(QSize(1000, 720), 100, 2.0);
    // At scale 2 and width 1000 the centre is 500, and the first left line still ends on a whole
    // pixel, 445.
    EXPECT_EQ(doubled[0].left.x2(), 445);
    EXPECT_EQ(doubled[2].left.x2(), 440);

    QPixmap picture(500, 360);
    picture.fill(Qt::darkGray);
    CSplashScreen withoutScale(picture);
    EXPECT_EQ(withoutScale.Scale(), 1.0);
    // A scale of 0 is replaced by 1.0, so later geometry never multiplies by zero.
    CSplashScreen badScale(nullptr, picture, Qt::WindowFlags(), 0.0);
    EXPECT_EQ(badScale.Scale(), 1.0);
    withoutScale.show();
    withoutScale.SetMessageInfo(QStringLiteral("Loading..."), Qt::AlignCenter, Qt::white);
    withoutScale.SetVersionInfo(QStringLiteral("1.0"));
    // A click must not close the splash screen; it stays visible and still renders.
    QTest::mouseClick(&withoutScale, Qt::LeftButton);
    EXPECT_TRUE(withoutScale.isVisible());
    EXPECT_FALSE(withoutScale.grab().isNull());
}

}  // namespace
