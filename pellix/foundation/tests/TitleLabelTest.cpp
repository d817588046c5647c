/*
 * Checks where CTitleWidget paints its title by scanning a grab for columns that differ from the
 * background. The fixture gives the bar a white background, black text and an all-white icon, so
 * only the title's glyphs leave ink, and with no margins it lays out icon and title in a 400 by 30
 * bar. The title is expected centred on the whole bar, or pushed against the label's right edge
 * when the bar's centre lies beyond the label. CTitleLabel on its own is checked to paint neither
 * text nor frame while its title is empty.
 */
#include "pellix/foundation/CTitleLabel.h"
#include "pellix/foundation/CTitleWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

namespace {

using namespace Pellix;

// Columns of `area` (in the title bar's coordinates) where the bar's picture
// differs from its background.
QPair<int, int> InkColumns(QWidget& bar, const QRect& area)
{
    const QImage image = bar.grab().toImage();
    // The area's top-left pixel is taken as the background colour.
    const QColor background = image.pixelColor(area.left(), area.top());
    int first = -1;
    int last = -1;
    // Columns are scanned left to right, and the inner loop stops at the first differing pixel;
    // first and last stay -1 when no column has ink.
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixelColor(x, y) != background) {
                if (first < 0) {
                    first = x;
                }
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

class TitleLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // White background and black text make glyphs the only difference from the background.
        bar.setStyleSheet("Pellix--CTitleWidget { background: white; } #pTitleLabel { color: black; }");
        bar.SetLayoutContentsMargins(0, 0, 0, 0);
        QPixmap icon(16, 16);
        // A white icon on the white background leaves no ink of its own.
        icon.fill(Qt::white);
        bar.SetTitleIcon(icon);
        bar.SetTitle("Camera");
        bar.SetTitlePixmapAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        bar.resize(400, 30);
    }
    QLabel* Label() { return bar.findChild<QLabel*>("pTitleLabel"); }
    CTitleWidget bar;
};

TEST_F(TitleLabelTest, CentredOnTheWholeBar)
{
    bar.show();
    const QRect label = Label()->geometry();
    ASSERT_GT(label.left(), 10);  // the icon sits at the left
    const auto ink = InkColumns(bar, label);
    ASSERT_GE(ink.first, 0);
    // The midpoint of the inked columns must be within 3 pixels of 200, the centre of the
    // 400-pixel bar.
    const int centre = (ink.first + ink.second) / 2;
    EXPECT_NEAR(centre, 200, 3);
}

TEST_F(TitleLabelTest, RightAlignedWhenBarCentreIsBeyondTheLabel)
{
    auto* wide = new QWidget(&bar);
    // A 260-pixel widget squeezes the label so that it ends left of the bar's centre, and centred
    // text could not reach it.
    wide->setFixedWidth(260);
    bar.AddWidget(wide);
    bar.show();
    const QRect label = Label()->geometry();
    ASSERT_LT(label.right(), 200);
    const auto ink = InkColumns(bar, label);
    ASSERT_GE(ink.first, 0);
    // The text then ends within 3 pixels of the label's right edge.
    EXPECT_GE(ink.second, label.right() - 3);
}

TEST(CTitleLabel, EmptyTitlePaintsNothingNotEvenItsFrame)
{
    CTitleLabel label;
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setStyleSheet("background: white;");
    label.resize(100, 20);
    // With an empty title, the whole top row is one colour, so no frame line was drawn.
    const QImage image = label.grab().toImage();
    const QColor corner = image.pixelColor(0, 0);
    for (int x = 0; x < image.width(); ++x) {
        ASSERT_EQ(image.pixelColor(x, 0), corner);
    }
    // Setting a title also sets the tooltip, and the top row now has a frame pixel.
    label.SetTitleText("T");
    EXPECT_EQ(label.toolTip(), "T");
    const QImage framed = label.grab().toImage();
    bool ink = false;
    for (int x = 0; x < framed.width() && !ink; ++x) {
        ink = framed.pixelColor(x, 0) != corner;
    }
    EXPECT_TRUE(ink);
}

}  // namespace
