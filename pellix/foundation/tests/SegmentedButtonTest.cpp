/*
 * Drives CRankButton and CSelfDrawnButton with synthetic mouse releases, moves and clicks, then
 * checks their segment geometry, the rank or index chosen, the signals sent and the pixels grabbed
 * from each segment. Release sends a release at a given x on the widget's middle row and reports
 * acceptance, which is how ignored right-button releases are detected. The drawing checks first
 * capture a highlighted and a plain reference for each segment, then compare every segment in
 * every state against them, so they only mean something when the style draws the two looks
 * differently. SelfDrawnSegments rebuilds the self-drawn button's segment rectangles from font
 * metrics for those comparisons.
 */
#include "pellix/foundation/CRankButton.h"
#include "pellix/foundation/CSelfDrawnButton.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVector>

namespace {

using namespace Pellix;

// Sends a release and tells whether it was accepted.
bool Release(QWidget* w, Qt::MouseButton button, int x)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, w->height() / 2), button, Qt::NoButton, Qt::NoModifier);
    // The event starts accepted, so a false result can only come from the widget ignoring it.
    release.setAccepted(true);
    QCoreApplication::sendEvent(w, &release);
    return release.isAccepted();
}

TEST(CRankButton, SegmentsAndRanks)
{
    CRankButton button;
    button.resize(200, 30);
    EXPECT_EQ(button.GetCurrentRank(), 1u);
    const QRect whole = button.rect();
    // At width 200 with three segments, each is 62 wide with 6-pixel gaps: starts at 0, 68 and
    // 136, and 3 * 62 + 2 * 6 = 198.
    EXPECT_EQ(button.SegmentRect(0, whole), QRect(0, 0, 62, 30));
    EXPECT_EQ(button.SegmentRect(1, whole).x(), 68);
    EXPECT_EQ(button.SegmentRect(2, whole).x(), 136);

    // x 70 falls in the second segment (68 to 129); ranks count from 1, so the rank becomes 2.
    EXPECT_TRUE(Release(&button, Qt::LeftButton, 70));
    EXPECT_EQ(button.GetCurrentRank(), 2u);
    // x 66 lies past the first segment's right edge (61) and before 68, so the release selects
    // nothing.
    Release(&button, Qt::LeftButton, 66);  // in the gap
    EXPECT_EQ(button.GetCurrentRank(), 2u);
    // A right-button release is ignored and leaves the rank alone.
    EXPECT_FALSE(Release(&button, Qt::RightButton, 140));
    EXPECT_EQ(button.GetCurrentRank(), 2u);
    // With three ranks, both 0 and 4 are out of range and are dropped.
    button.SetCurrentRank(0);
    button.SetCurrentRank(4);
    EXPECT_EQ(button.GetCurrentRank(), 2u);

    button.SetRankCount(4);
    // Four segments shrink to 45 wide with a 51-pixel stride: the fourth starts at 3 * 51 = 153
    // and ends at 197.
    EXPECT_EQ(button.SegmentRect(3, whole), QRect(153, 0, 45, 30));
    // x 160 lies inside the fourth segment (153 to 197), giving rank 4.
    Release(&button, Qt::LeftButton, 160);
    EXPECT_EQ(button.GetCurrentRank(), 4u);

    // The move tip names the segment under the mouse.
    button.SetRankCount(3);
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &move);
    // Back to three segments, x 140 is in the third segment, whose default text is the tip.
    EXPECT_EQ(button.toolTip(), QStringLiteral("High"));
    EXPECT_FALSE(button.grab().isNull());
}

// Segments 1 to the current rank are drawn as the style draws a hovered,
// focused button, the others plain. Without texts the segments differ only
// in that: rank 1's first and last segment give the two looks.
TEST(CRankButton, DrawsTheSegmentsUpToTheCurrentRankHighlighted)
{
    CRankButton button;
    // Without texts, the highlight is the only thing that can tell segments apart.
    button.SetRankTextList({});
    button.resize(200, 30);
    const QRect whole = button.rect();
    auto segments = [&](int rank) {
        button.SetCurrentRank(rank);
        const QImage grab = button.grab().toImage();
        QVector<QImage> images;
        for (int i = 0; i < 3; ++i) {
            images << grab.copy(button.SegmentRect(i, whole));
        }
        return images;
    };
    // At rank 1 the first segment is lit and the third is plain, giving one reference for each
    // look.
    const QVector<QImage> first = segments(1);
    const QImage highlighted = first.at(0);
    const QImage plain = first.at(2);
    // If the style draws both looks alike, every later comparison would pass trivially, so the
    // check stops here.
    ASSERT_TRUE(highlighted != plain) << "the style draws a hovered, focused button as a plain one";
    for (int rank = 1; rank <= 3; ++rank) {
        const QVector<QImage> drawn = segments(rank);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "rank " << rank << ", segment " << i + 1);
            // Segments are indexed from 0 and ranks from 1, so rank 2 lights segments 0 and 1.
            const bool lit = i < rank;
            EXPECT_TRUE(drawn.at(i) == (lit ? highlighted : plain)) << (lit ? "not highlighted" : "not plain");
        }
    }
}

TEST(CRankButton, NoClickedFromSegments)
{
    CRankButton button;
    button.resize(200, 30);
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // x 150 is in the third segment; the click changes the rank to 3, but the button emits no
    // clicked and is not left pressed.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.GetCurrentRank(), 3u);
    EXPECT_FALSE(button.isDown());
}

TEST(CSelfDrawnButton, MeasuresSelectsAndShrinks)
{
    // DrawCurrent highlights only the current segment.
    CSelfDrawnButton button(3, nullptr, CSelfDrawnButton::DrawCurrent);
    button.SetTextList({"1", "2", "3"});
    QFont font;
    font.setBold(false);
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    int widths[3];
    // Width is each segment's text advance plus 10, plus 6 pixels per segment, which gives 18 for
    // three segments.
    int total = 18;
    for (int i = 0; i < 3; ++i) {
        widths[i] = metrics.horizontalAdvance(QString::number(i + 1)) + 10;
        total += widths[i];
    }
    EXPECT_EQ(button.width(), total);
    button.resize(button.width(), 24);

    QSignalSpy changed(&button, &CSelfDrawnButton::SignalCurChanged);
    // The third segment starts after two segments and two 6-pixel gaps; the +1 lands one pixel
    // inside it.
    const int thirdX = 2 * 6 + widths[0] + widths[1] + 1;
    Release(&button, Qt::LeftButton, thirdX);
    EXPECT_EQ(button.GetCurIndex(), 2);
    EXPECT_EQ(button.GetCurSelText(), QStringLiteral("3"));
    EXPECT_EQ(changed.count(), 1);
    // Choosing the already current index, by click or by SetCurIndex, sends no second
    // SignalCurChanged.
    Release(&button, Qt::LeftButton, thirdX);  // the current one again
    button.SetCurIndex(2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(Release(&button, Qt::RightButton, 1));
    // An index past the list gives an empty string.
    EXPECT_EQ(button.GetButtonText(7), QString());

    // Showing two segments moves the current index from 2 back to 0 without a signal, and the
    // width drops to two segments plus two gaps.
    button.SetCurShowCount(2);
    EXPECT_EQ(button.GetCurIndex(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(button.width(), 12 + widths[0] + widths[1]);
    EXPECT_FALSE(button.grab().isNull());
}

// The rectangles of a CSelfDrawnButton's segments: each its text's width in
// 9-point Arial plus 10, 6 pixels apart.
QVector<QRect> SelfDrawnSegments(const QStringList& texts, int height)
{
    QFont font;
    font.setBold(false);
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    QVector<QRect> rects;
    int x = 0;
    for (const QString& text : texts) {
        // For example, a text 7 pixels wide gives a rectangle at x 0, 17 wide, and the next one
        // starts at 23.
        const int width = metrics.horizontalAdvance(text) + 10;
        rects << QRect(x, 0, width, height);
        x += width + 6;
    }
    return rects;
}

// As the rank button: the current segment alone, or every segment up to it,
// drawn as the style draws a hovered, focused button. Each segment is told
// apart by comparing it with itself drawn current and drawn plain.
TEST(CSelfDrawnButton, DrawsTheHighlightOfItsDrawType)
{
    const QStringList texts = {"1", "2", "3"};
    CSelfDrawnButton button(3, nullptr, CSelfDrawnButton::DrawCurrent);
    button.SetTextList(texts);
    button.resize(button.width(), 24);
    const QVector<QRect> rects = SelfDrawnSegments(texts, 24);
    auto segments = [&](CSelfDrawnButton::DrawType type, int current) {
        button.SetDrawType(type);
        button.SetCurIndex(current);
        const QImage grab = button.grab().toImage();
        QVector<QImage> images;
        for (const QRect& rect : rects) {
            images << grab.copy(rect);
        }
        return images;
    };
    QVector<QImage> highlighted, plain;
    for (int i = 0; i < 3; ++i) {
        // Under DrawCurrent, a segment is highlighted when it is current, and plain when the next
        // one (wrapping, so segment 2 pairs with 0) is current.
        highlighted << segments(CSelfDrawnButton::DrawCurrent, i).at(i);
        plain << segments(CSelfDrawnButton::DrawCurrent, (i + 1) % 3).at(i);
        ASSERT_TRUE(highlighted.at(i) != plain.at(i)) << "segment " << i;
    }
    // Each draw type is paired with its rule for which segments should be lit at a given current
    // index.
    const struct {
        CSelfDrawnButton::DrawType type;
        bool (*lit)(int segment, int current);
    } cases[] = {
        {CSelfDrawnButton::DrawCurrent, [](int segment, int current) { return segment == current; }},
        {CSelfDrawnButton::DrawUpToCurrent, [](int segment, int current) { return segment <= current; }},
    };
    for (const auto& c : cases) {
        for (int current = 0; current < 3; ++current) {
            const QVector<QImage> drawn = segments(c.type, current);
            for (int i = 0; i < 3; ++i) {
                SCOPED_TRACE(testing::Message()
                             << "draw type " << c.type << ", current " << current << ", segment " << i);
                const bool lit = c.lit(i, current);
                // Each segment is compared with its own references, because texts of different
                // widths make the segments differ in size.
                EXPECT_TRUE(drawn.at(i) == (lit ? highlighted : plain).at(i))
                    << (lit ? "not highlighted" : "not plain");
            }
        }
    }
}

}  // namespace
