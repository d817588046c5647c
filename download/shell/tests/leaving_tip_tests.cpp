// The tip of a Downloader start that leaves: the suite's message tip, with
// its icon and margins, at the bottom right of the work area, kept off its
// edges, its text broken after a clause, never inside a word.
#include "LeavingTip.h"

#include "garrow/GarrowTestHooks.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// How far a tip keeps from its work area's edges.
constexpr int kTipMargin = 16;

QWidget *ShownTipWidget()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("GarrowTip") && top->isVisible())
            return top;
    return nullptr;
}

// Whether the columns [from, to) hold, inside the tip's border, a pixel that
// passes `test`.
template <typename Test> bool ColumnsHold(const QImage &image, int from, int to, Test test)
{
    const int border = 3;
    for (int x = from; x < to; ++x)
        for (int y = border; y < image.height() - border; ++y)
            if (test(QColor::fromRgba(image.pixel(x, y))))
                return true;
    return false;
}

bool IconColour(const QColor &c)
{
    return c.hsvSaturation() > 150 && c.alpha() > 200;
}

bool TextColour(const QColor &c)
{
    return c.lightness() > 200 && c.alpha() > 200;
}

} // namespace

// The tip where it stands: the work area's bottom-right corner (grey), the
// tip inside it at its margin from the edges.
QImage InTheCorner(const QImage &tip, const QRect &shown, const QRect &area)
{
    const int m = kTipMargin;
    const QRect corner(shown.topLeft() - QPoint(3 * m, 2 * m), area.bottomRight());
    QImage picture(corner.size(), QImage::Format_ARGB32);
    picture.fill(QColor(0x5A, 0x6B, 0x7C));
    QPainter painter(&picture);
    painter.drawImage(shown.topLeft() - corner.topLeft(), tip);
    return picture;
}

TEST(LeavingTipTest, AStartThatLeavesSaysWhyInTheLookOfEveryTip)
{
    using Start = CDownloaderInstance::Start;
    const struct {
        Start start;
        const char *name;
        QStringList lines; // as the tip draws them; none: no tip
    } cases[] = {
        {Start::NoAnswer, "no-answer", {QStringLiteral("下载器已在运行，但没有响应，请稍后再试")}},
        // Broken after the clause, not inside a word.
        {Start::NoLock,
         "no-lock",
         {QStringLiteral("下载器无法确认只运行一个（状态文件夹不可用），"), QStringLiteral("已退出")}},
        {Start::Own, "own", {}},
        {Start::Raised, "raised", {}},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int m = kTipMargin;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        garrow_test::ClearTipHistory();
        downloader::ShowLeavingTip(c.start);
        const auto tips = garrow_test::TipHistory();
        if (c.lines.isEmpty()) {
            EXPECT_TRUE(tips.empty());
            continue;
        }
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0].text, c.lines.join(QString()));
        EXPECT_EQ(tips[0].lines, c.lines);
        EXPECT_EQ(tips[0].kind, 2) << "the failure look";
        EXPECT_EQ(tips[0].milliseconds, downloader::kLeavingTipMs);
        // In the work area's bottom-right corner, its margin from the edges kept.
        EXPECT_TRUE(area.adjusted(m, m, -m, -m).contains(tips[0].geometry));
        EXPECT_EQ(area.right() - tips[0].geometry.right(), m);
        EXPECT_EQ(area.bottom() - tips[0].geometry.bottom(), m);

        QWidget *shown = ShownTipWidget();
        ASSERT_TRUE(shown);
        const QImage image = shown->grab().toImage();
        // A margin, the icon, then the text.
        EXPECT_FALSE(ColumnsHold(image, 3, 12, IconColour) || ColumnsHold(image, 3, 12, TextColour)) << "no margin";
        EXPECT_TRUE(ColumnsHold(image, 12, 40, IconColour)) << "no icon";
        EXPECT_FALSE(ColumnsHold(image, 40, 44, TextColour)) << "the text touches the icon";
        EXPECT_TRUE(ColumnsHold(image, 44, image.width(), TextColour)) << "no text";
        const QString dir = QDir::currentPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(InTheCorner(image, tips[0].geometry, area)
                        .save(dir + QStringLiteral("/downloader-leaving-tip-%1.png").arg(c.name)));
        garrow_test::ExpireVisibleTips();
    }
}
