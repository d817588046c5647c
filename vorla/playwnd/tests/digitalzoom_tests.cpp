// Digital zoom arithmetic, table-driven, with the region invariants checked
// after every operation.
#include "DigitalZoom.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// A region is in normalised source coordinates: each edge lies in [0, 1], and left and top stay
// strictly below right and bottom, so the region is never empty or inverted.
void ExpectRegionInside(const stLocationPos &r)
{
    EXPECT_GE(r.fLeft, 0.0f);
    EXPECT_LT(r.fLeft, r.fRight);
    EXPECT_LE(r.fRight, 1.0f);
    EXPECT_GE(r.fTop, 0.0f);
    EXPECT_LT(r.fTop, r.fBottom);
    EXPECT_LE(r.fBottom, 1.0f);
}

// The factor must stay in [1, 8], and the visible part of the source must fit inside the source on
// both axes. That part is SourceWidth / Factor wide from Origin, truncated to int here.
void ExpectStateInside(const DigitalZoom &zoom)
{
    EXPECT_GE(zoom.Factor(), 1.0f);
    EXPECT_LE(zoom.Factor(), 8.0f);
    EXPECT_GE(zoom.Origin().x(), 0);
    EXPECT_GE(zoom.Origin().y(), 0);
    EXPECT_LE(zoom.Origin().x() + int(zoom.SourceWidth() / zoom.Factor()), zoom.SourceWidth());
    EXPECT_LE(zoom.Origin().y() + int(zoom.SourceHeight() / zoom.Factor()), zoom.SourceHeight());
}

// A 1000x1000 source in a surface two pixels larger on each axis; the first Letterbox row shows
// that such a surface gives a 1000x1000 picture box.
DigitalZoom Square1000()
{
    DigitalZoom zoom;
    zoom.SetSourceSize(1000, 1000);
    zoom.SetViewSize(1002, 1002);
    return zoom;
}

void Press(DigitalZoom &zoom, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, button, button, Qt::NoModifier);
    zoom.OnPress(&e);
}

void Release(DigitalZoom &zoom, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, Qt::NoModifier);
    zoom.OnRelease(&e);
}

TEST(DigitalZoomTest, OneStepInAboutTheCentreGivesTheKnownRegion)
{
    DigitalZoom zoom = Square1000();
    stLocationPos r;
    // A wheel delta of 120 is one step, so factor 1.0 becomes 1.1 and the visible side is 1000 /
    // 1.1 ≈ 909 pixels. Centred, the origin is 45, giving left 45 / 1000 = 0.045 and right (45 +
    // 909) / 1000 = 0.954.
    ASSERT_EQ(zoom.OnWheelAt(120, QPoint(501, 501), 1002, 1002, r), DigitalZoom::kRegion);
    EXPECT_FLOAT_EQ(zoom.Factor(), 1.1f);
    EXPECT_FLOAT_EQ(r.fLeft, 0.045f);
    EXPECT_FLOAT_EQ(r.fTop, 0.045f);
    EXPECT_FLOAT_EQ(r.fRight, 0.954f);
    EXPECT_FLOAT_EQ(r.fBottom, 0.954f);
    EXPECT_EQ(zoom.Origin(), QPoint(45, 45));
    ExpectRegionInside(r);
}

TEST(DigitalZoomTest, SeventyStepsReachTheTopAndTheNextReportsTheMaximum)
{
    DigitalZoom zoom = Square1000();
    stLocationPos r;
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(zoom.OnWheelAt(120, QPoint(300, 700), 1002, 1002, r), DigitalZoom::kRegion) << i;
        ExpectRegionInside(r);
        ExpectStateInside(zoom);
    }
    // Seventy steps of the 0.1 seen above give 1 + 70 × 0.1 = 8 in exact arithmetic. The float sum
    // falls just short, so the seventieth step still returns a region and the seventy-first
    // reports the maximum.
    EXPECT_NEAR(zoom.Factor(), 7.9999948f, 1e-6);
    const stLocationPos before = r;
    EXPECT_EQ(zoom.OnWheelAt(120, QPoint(300, 700), 1002, 1002, r), DigitalZoom::kAtMax);
    EXPECT_FLOAT_EQ(zoom.Factor(), 8.0f);
    EXPECT_EQ(r.fLeft, before.fLeft); // no region filled
}

TEST(DigitalZoomTest, StepOutToOneSendsTheWholePictureAndResetsTheOrigin)
{
    DigitalZoom zoom = Square1000();
    stLocationPos r;
    ASSERT_EQ(zoom.OnWheelAt(120, QPoint(800, 800), 1002, 1002, r), DigitalZoom::kRegion);
    ASSERT_NE(zoom.Origin(), QPoint(0, 0));
    // One step out from 1.1 lands on 1.0, which reports kAtMin while still filling the
    // full-picture region.
    ASSERT_EQ(zoom.OnWheelAt(-120, QPoint(800, 800), 1002, 1002, r), DigitalZoom::kAtMin);
    EXPECT_FLOAT_EQ(zoom.Factor(), 1.0f);
    EXPECT_EQ(zoom.Origin(), QPoint(0, 0));
    EXPECT_FLOAT_EQ(r.fLeft, 0.0f);
    EXPECT_FLOAT_EQ(r.fTop, 0.0f);
    EXPECT_FLOAT_EQ(r.fRight, 1.0f);
    EXPECT_FLOAT_EQ(r.fBottom, 1.0f);
    // Another step out at 1.0 says the same.
    EXPECT_EQ(zoom.OnWheelAt(-120, QPoint(10, 10), 1002, 1002, r), DigitalZoom::kAtMin);
}

struct PanCase {
    const char *name;
    QPoint to;
    float left, top, right, bottom; // expected; negative: only the invariant
};

TEST(DigitalZoomTest, PansPastEachEdgeStopAtTheEdge)
{
    // Dragging the picture far right pans to its left edge (left 0), and far left to its right
    // edge (right 1); down and up work the same way for top and bottom.
    const PanCase cases[] = {
        {"far right", QPoint(5000, 501), 0.0f, -1, -1, -1},
        {"far left", QPoint(-5000, 501), -1, -1, 1.0f, -1},
        {"far down", QPoint(501, 5000), -1, 0.0f, -1, -1},
        {"far up", QPoint(501, -5000), -1, -1, -1, 1.0f},
    };
    for (const PanCase &c : cases) {
        SCOPED_TRACE(c.name);
        DigitalZoom zoom = Square1000();
        stLocationPos r;
        // Ten steps at the centre zoom in to about 2, leaving room to pan in every direction.
        for (int i = 0; i < 10; ++i)
            zoom.OnWheelAt(120, QPoint(501, 501), 1002, 1002, r);
        Press(zoom, QPoint(501, 501));
        ASSERT_TRUE(zoom.OnDrag(c.to, 1002, 1002, r));
        ExpectRegionInside(r);
        if (c.left >= 0) {
            EXPECT_FLOAT_EQ(r.fLeft, c.left);
        }
        if (c.top >= 0) {
            EXPECT_FLOAT_EQ(r.fTop, c.top);
        }
        if (c.right >= 0) {
            EXPECT_FLOAT_EQ(r.fRight, c.right);
        }
        if (c.bottom >= 0) {
            EXPECT_FLOAT_EQ(r.fBottom, c.bottom);
        }
        Release(zoom, c.to);
        ExpectStateInside(zoom);
    }
}

TEST(DigitalZoomTest, APanCommitsItsOriginOnlyAtALeftRelease)
{
    DigitalZoom zoom = Square1000();
    stLocationPos r;
    for (int i = 0; i < 5; ++i)
        zoom.OnWheelAt(120, QPoint(501, 501), 1002, 1002, r);
    const QPoint origin = zoom.Origin();
    Press(zoom, QPoint(500, 500));
    ASSERT_TRUE(zoom.OnDrag(QPoint(450, 480), 1002, 1002, r));
    EXPECT_EQ(zoom.Origin(), origin);
    // A right-button release must not commit the pan; only the left release below moves the
    // origin.
    Release(zoom, QPoint(450, 480), Qt::RightButton);
    EXPECT_EQ(zoom.Origin(), origin);
    Release(zoom, QPoint(450, 480));
    EXPECT_GT(zoom.Origin().x(), origin.x()); // dragging left shows more of the right
    EXPECT_GT(zoom.Origin().y(), origin.y());
    ExpectStateInside(zoom);
}

// At factor 1 the whole source is already visible, so the drag still succeeds but the region keeps
// the full width.
TEST(DigitalZoomTest, APanAtFactorOneShowsTheWholePicture)
{
    DigitalZoom zoom = Square1000();
    stLocationPos r;
    Press(zoom, QPoint(10, 10));
    ASSERT_TRUE(zoom.OnDrag(QPoint(400, 300), 1002, 1002, r));
    EXPECT_FLOAT_EQ(r.fLeft, 0.0f);
    EXPECT_FLOAT_EQ(r.fRight, 1.0f);
}

struct LetterboxCase {
    int viewW, viewH, a, b;
    int dw, dh, ox, oy;
};

TEST(DigitalZoomTest, LetterboxRows)
{
    const LetterboxCase cases[] = {
        {1002, 1002, 1002, 1002, 1000, 1000, 1, 2},
        {0, 0, 642, 362, 640, 360, 1, 2},    // no view size: 16:9
        {0, 0, 642, 600, 640, 360, 1, 121},  // 16:9 in a tall surface
        {0, 0, 1000, 300, 529, 298, 236, 1}, // 16:9 in a wide surface
        {400, 300, 402, 302, 400, 300, 1, 2},
        {0, 300, 402, 302, 0, 0, 0, 0}, // no aspect: no picture
        {400, 0, 402, 302, 0, 0, 0, 0},
    };
    // Each row sets only the view size and asks for the picture box in an a × b surface. Zero in
    // both view dimensions falls back to 16:9, but zero in just one gives an empty box.
    for (const LetterboxCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.viewW << "x" << c.viewH << " in " << c.a << "x" << c.b);
        DigitalZoom zoom;
        zoom.SetViewSize(c.viewW, c.viewH);
        const DigitalZoom::Box box = zoom.Letterbox(c.a, c.b);
        EXPECT_EQ(box.width, c.dw);
        EXPECT_EQ(box.height, c.dh);
        EXPECT_EQ(box.x, c.ox);
        EXPECT_EQ(box.y, c.oy);
    }
}

struct GuardCase {
    const char *name;
    int srcW, srcH, viewW, viewH, a, b;
};

TEST(DigitalZoomTest, NoSizeChangesNothingAndSendsNoRegion)
{
    // Each case lacks a usable size, so a wheel step and a drag must report nothing, keep factor 1
    // and origin (0, 0), and leave the region untouched.
    const GuardCase cases[] = {
        {"surface of 2 pixels", 1000, 1000, 2, 2, 2, 2},
        {"surface of 0", 1000, 1000, 0, 0, 0, 0},
        {"source of 0", 0, 0, 400, 300, 400, 300},
        {"zero view width", 1000, 1000, 0, 300, 400, 300},
    };
    for (const GuardCase &c : cases) {
        SCOPED_TRACE(c.name);
        DigitalZoom zoom;
        zoom.SetSourceSize(c.srcW, c.srcH);
        zoom.SetViewSize(c.viewW, c.viewH);
        stLocationPos r;
        // A sentinel outside [0, 1] shows afterwards that no call wrote the region.
        r.fLeft = -7.0f;
        EXPECT_EQ(zoom.OnWheelAt(120, QPoint(1, 1), c.a, c.b, r), DigitalZoom::kNoRegion);
        EXPECT_FLOAT_EQ(zoom.Factor(), 1.0f);
        Press(zoom, QPoint(0, 0));
        EXPECT_FALSE(zoom.OnDrag(QPoint(1, 1), c.a, c.b, r));
        Release(zoom, QPoint(1, 1));
        EXPECT_EQ(zoom.Origin(), QPoint(0, 0));
        EXPECT_FLOAT_EQ(r.fLeft, -7.0f);
    }
}

} // namespace
