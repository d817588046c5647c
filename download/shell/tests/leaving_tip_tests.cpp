// The tip of a Downloader start that leaves: the suite's message tip, with
// its icon and margins, at the bottom right of the work area.
#include "LeavingTip.h"

#include "garrow/GarrowTestHooks.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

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

TEST(LeavingTipTest, AStartThatLeavesSaysWhyInTheLookOfEveryTip)
{
    using Start = CDownloaderInstance::Start;
    const struct {
        Start start;
        const char *name;
        QString text; // empty: no tip
    } cases[] = {
        {Start::NoAnswer, "no-answer", QStringLiteral("下载器已在运行，但没有响应，请稍后再试.")},
        {Start::NoLock, "no-lock", QStringLiteral("下载器无法确认只运行一个（状态文件夹不可用），已退出.")},
        {Start::Own, "own", QString()},
        {Start::Raised, "raised", QString()},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        garrow_test::ClearTipHistory();
        downloader::ShowLeavingTip(c.start);
        const auto tips = garrow_test::TipHistory();
        if (c.text.isEmpty()) {
            EXPECT_TRUE(tips.empty());
            continue;
        }
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0].text, c.text);
        EXPECT_EQ(tips[0].kind, 2) << "the failure look";
        EXPECT_EQ(tips[0].milliseconds, downloader::kLeavingTipMs);
        // In the work area's bottom-right corner.
        EXPECT_TRUE(area.contains(tips[0].geometry));
        EXPECT_EQ(tips[0].geometry.right(), area.right());
        EXPECT_EQ(tips[0].geometry.bottom(), area.bottom());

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
        EXPECT_TRUE(image.save(dir + QStringLiteral("/downloader-leaving-tip-%1.png").arg(c.name)));
        garrow_test::ExpireVisibleTips();
    }
}
