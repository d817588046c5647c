/*
 * Exercises the picture label widgets only through their public calls. The tests load files into a
 * fixed-size label and sample the rendered centre pixel, and check that large files are decoded
 * down to the box while files over a class-wide pixel limit are refused. They also cover animation
 * states mapped to frames, caption and tooltip geometry, mouse signals, the selection border, and
 * the strokes recorded by the editable label. Each test builds its own label and, where files are
 * needed, a PictureDir whose folder name has spaces and non-ASCII characters, so every load goes
 * through such a path.
 */
#include "PictureFixtures.h"
#include "pellix/media/pictures/CEditablePicLabel.h"
#include "pellix/media/pictures/CPicLabel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

using namespace Pellix;
using PictureFixtures::PictureDir;

// Renders the widget with grab and reads the middle pixel; a single-colour picture scaled into the
// box shows that colour at the centre whatever the margins are.
QRgb CentrePixel(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST(PicLabel, ShowsFilesAndKeepsPictureWhenMissing)
{
    PictureDir dir;
    const QString red = dir.Make(QStringLiteral("red one.png"), QSize(40, 30), Qt::red);
    CPicLabel label;
    label.setFixedSize(100, 100);
    label.PutPicture(3, red);
    EXPECT_EQ(label.GetPicLsh(), 3u);
    EXPECT_EQ(label.GetPicPath(), red);
    EXPECT_TRUE(label.IsPictureLoaded());
    EXPECT_EQ(QColor(CentrePixel(label)), QColor(Qt::red));

    // A failed load still takes the new serial 4 but keeps the previous path and pixmap, so the
    // red picture stays on screen.
    label.PutPicture(4, dir.Path() + QStringLiteral("/missing.png"));
    EXPECT_EQ(label.GetPicLsh(), 4u);
    EXPECT_EQ(label.GetPicPath(), red);
    EXPECT_EQ(QColor(CentrePixel(label)), QColor(Qt::red));

    // A path written with backslashes loads through slashes and reads back as written.
    QDir(dir.Path()).mkdir(QStringLiteral("sub"));
    // The blue 64x48 file sits at sub/b.jpg and the red 8x8 file is written under the name with a
    // backslash; a mostly blue centre shows the label loaded through the slash form. The colour
    // bounds allow for JPEG error.
    dir.Make(QStringLiteral("sub/b.jpg"), QSize(64, 48), Qt::blue);
    const QString backslashed = dir.Make(QStringLiteral("sub\\b.jpg"), QSize(8, 8), Qt::red);
    label.PutPicture(5, backslashed);
    EXPECT_EQ(label.GetPicPath(), backslashed);
    const QColor centre(CentrePixel(label));
    EXPECT_LT(centre.red(), 30);
    EXPECT_GT(centre.blue(), 220);
}

// A 1600x1200 file in a 104x104 label comes back no larger than 100 on either side, so decoding
// targets the picture box rather than the file's size.
TEST(PicLabel, DecodesAtBoxSizeAndRefusesHugeImages)
{
    PictureDir dir;
    const QString big = dir.Make(QStringLiteral("big.jpg"), QSize(1600, 1200), Qt::green);
    CPicLabel label;
    label.setFixedSize(104, 104);
    label.PutPicture(1, big);
    EXPECT_LE(label.GetPixmap().width(), 100);
    EXPECT_LE(label.GetPixmap().height(), 100);

    // The pixel limit is static and shared by every label, so it is saved here and restored at the
    // end. At 1000*1000 the 1,920,000-pixel file is over the limit.
    const qint64 limit = CPicLabel::GetMaxImagePixels();
    CPicLabel::SetMaxImagePixels(1000 * 1000);
    const QPixmap before = label.GetPixmap();
    label.PutPicture(2, big);
    EXPECT_FALSE(label.IsPictureLoaded());
    // An unchanged cache key means the refused load left the old pixmap in place.
    EXPECT_EQ(label.GetPixmap().cacheKey(), before.cacheKey());
    CPicLabel::SetMaxImagePixels(limit);
}

TEST(PicLabel, AnimationFramesAndCaption)
{
    CPicLabel label;
    const struct {
        int state;
        int frame;
    } cases[] = {{9, 7}, {8, 8}, {16, 8}, {1, 7}, {7, 1}, {0, 0}};
    for (const auto& c : cases) {
        label.SetAnimationState(c.state);
        EXPECT_EQ(label.GetAnimationFrame(), c.frame) << c.state;
        EXPECT_EQ(label.IsAnimating(), c.state != 0);
    }

    label.resize(100, 100);
    label.SetTips(QStringLiteral("tip"));
    // A caption replaces the SetTips tooltip and shrinks the 100x100 label's picture box to 75x75
    // at (12,5). Clearing it empties the tooltip and restores a 96x96 box with a 2-pixel margin.
    label.SetText(QStringLiteral("Camera 1"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Camera 1"));
    EXPECT_EQ(label.PictureBox(), QRect(12, 5, 75, 75));
    label.SetText(QString());
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_EQ(label.PictureBox(), QRect(2, 2, 96, 96));
}

TEST(PicLabel, SignalsAndSelection)
{
    CPicLabel label;
    label.resize(50, 50);
    // No file exists at this path, so nothing loads, yet the label still emits its signals with
    // serial 9.
    label.PutPicture(9, QStringLiteral("/nonexistent"));
    QSignalSpy clicked(&label, &CPicLabel::SignalPicLabelClicked);
    QSignalSpy doubled(&label, &CPicLabel::SignalDoubleClicked);
    QTest::mousePress(&label, Qt::RightButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    // Only a lower bound is checked, because the double-click helper can deliver presses that also
    // count as clicks.
    EXPECT_GE(clicked.count(), 1);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.at(0).at(0).toUInt(), 9u);

    label.SetSelected(true);
    EXPECT_TRUE(label.IsSelected());
    const QImage image = label.grab().toImage();
    // A selected label draws a yellow border out to its left edge, sampled here at mid-height.
    EXPECT_EQ(QColor(image.pixel(0, 25)), QColor(255, 255, 0));
}

// An empty pixmap leaves only strokes to draw. A left drag from (10,40) to (70,40) records a
// two-point stroke, and a right press and release records an empty stroke. Each press emits one
// click, giving 2. The red line covers (40,40) but not (40,60).
TEST(EditablePicLabel, DrawsRedStrokesAndStoresEmptyRightButtonStroke)
{
    CEditablePicLabel label;
    label.resize(80, 80);
    label.PutPicture(QPixmap());
    QSignalSpy clicked(&label, &CPicLabel::SignalPicLabelClicked);
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(10, 40));
    // The move carries Qt::LeftButton as a held button, so the label treats it as part of the drag
    // and appends the point.
    QMouseEvent move(QEvent::MouseMove, QPointF(70, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &move);
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(70, 40));
    QTest::mousePress(&label, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));

    EXPECT_EQ(clicked.count(), 2);
    const QList<QPolygon> strokes = label.GetStrokes();
    ASSERT_EQ(strokes.size(), 2);
    EXPECT_EQ(strokes.at(0), QPolygon(QVector<QPoint>{QPoint(10, 40), QPoint(70, 40)}));
    EXPECT_TRUE(strokes.at(1).isEmpty());
    const QImage image = label.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(255, 0, 0));
    EXPECT_NE(QColor(image.pixel(40, 60)), QColor(255, 0, 0));
}

}  // namespace
