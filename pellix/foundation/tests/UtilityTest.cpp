/*
 * Unit tests for the free helpers in the foundation utility header and for GifScaleForDpi. They
 * cover path lookup, pixmap loading, rounded regions, screen placement, window lookup, event
 * waiting, model walking and copying, text codecs, file-size formatting and event names. Each test
 * builds its own widgets or models on the stack, so nothing carries over between tests. The one
 * exception is the default locale, which the file-size test sets and then puts back.
 */
#include "pellix/foundation/Utility.h"

#include "../GifScale.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTextCodec>
#include <QTimer>

namespace {

using namespace Pellix;

TEST(Utility, Paths)
{
    // Both the target path and the resource path are expected to be the executable's directory
    // with a trailing slash, while an absolute file name is expected back unchanged.
    const QString dir = QCoreApplication::applicationDirPath() + "/";
    EXPECT_EQ(GetTargetPath(), dir);
    EXPECT_EQ(GetResources(), dir);
    EXPECT_EQ(GetTargetPathFile("a.png"), dir + "a.png");
    EXPECT_EQ(GetTargetPathFile("/tmp/a.png"), "/tmp/a.png");
}

TEST(Utility, MissingPixmapIsNotCached)
{
    // A missing file is loaded twice, so the second call also has to come back null and not reuse
    // anything the first call left behind.
    EXPECT_TRUE(QStringCovertPixmap("/nonexistent/picture.png").isNull());
    EXPECT_TRUE(QStringCovertPixmap("/nonexistent/picture.png").isNull());
}

TEST(Utility, RoundedRegionCorners)
{
    // With a 100x50 rectangle and radius 10, the corner pixels (0,0) and (99,49) fall inside the
    // cut arcs, while mid-edge points stay in the region.
    const QRect rect(0, 0, 100, 50);
    const QRegion all = RoundedRect(rect, 10);
    EXPECT_FALSE(all.contains(QPoint(0, 0)));
    EXPECT_FALSE(all.contains(QPoint(99, 49)));
    EXPECT_TRUE(all.contains(QPoint(50, 0)));
    EXPECT_TRUE(all.contains(QPoint(0, 25)));
    const QRegion top = RoundedTopRect(rect, 10);
    EXPECT_FALSE(top.contains(QPoint(0, 0)));
    EXPECT_TRUE(top.contains(QPoint(0, 49)));
    // The left variant cuts only the left corners, so bottom-left (0,49) is gone and bottom-right
    // (99,49) stays; the right variant keeps top-left (0,0).
    EXPECT_FALSE(RoundedLeftRect(rect, 10).contains(QPoint(0, 49)));
    EXPECT_TRUE(RoundedLeftRect(rect, 10).contains(QPoint(99, 49)));
    EXPECT_TRUE(RoundedRightRect(rect, 10).contains(QPoint(0, 0)));
}

TEST(Utility, AvailablePointAndPopupPlacement)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(GetAvailablePoint(avail.bottomRight()), avail.bottomRight());
    // A point left of the available area is expected to be pulled to its left edge with y kept; a
    // point already inside is returned as is.
    EXPECT_EQ(GetAvailablePoint(QPoint(avail.left() - 50, avail.top() + 10)), QPoint(avail.left(), avail.top() + 10));

    QWidget popup;
    popup.resize(120, 100);
    // Near the bottom with room above: opens above the anchor.
    const QRect low(50, screen.bottom() - 30, 80, 20);
    // With a 100-high popup, placement above puts its top 100 pixels over the anchor's top.
    EXPECT_EQ(GetBorderAvailableGeometry(low, &popup).top(), low.top() - 100);
    // Room below: opens below.
    const QRect high(50, 40, 80, 20);
    // QRect::bottom() is top+height-1, so the expected top overlaps the anchor's last row by one
    // pixel.
    EXPECT_EQ(GetBorderAvailableGeometry(high, &popup).top(), high.bottom());
    // Near the right edge: moved left so the width fits.
    const QRect right(screen.right() - 30, 40, 20, 20);
    // The expected left is the screen's right edge minus the 120-pixel popup width.
    EXPECT_EQ(GetBorderAvailableGeometry(right, &popup).left(), screen.right() - 120);
}

TEST(Utility, MoveToScreenCenterUsesScreenOrigin)
{
    QWidget widget;
    widget.resize(200, 100);
    MoveToScreenCenter(&widget);
    const QRect s = QGuiApplication::primaryScreen()->geometry();
    // The expected position adds the screen's origin to half the leftover space, using integer
    // division, so it also holds on a screen that does not start at (0,0).
    EXPECT_EQ(widget.pos(), QPoint(s.x() + (s.width() - 200) / 2, s.y() + (s.height() - 100) / 2));
}

TEST(Utility, GifScaleForDpi)
{
    const struct {
        double dpi;
        int scale;
    } cases[] = {{96, 1}, {72, 1}, {192, 1}, {240, 3}, {288, 3}, {384, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(GifScaleForDpi(c.dpi), c.scale) << c.dpi;
    }
}

TEST(Utility, WindowLookups)
{
    QWidget top;
    auto* button = new QPushButton(&top);
    EXPECT_EQ(GetIndependentWindow(button, nullptr), &top);
    EXPECT_EQ(GetIndependentWindow(nullptr, nullptr), nullptr);

    QMenu menu(&top);
    auto* inMenu = new QPushButton(&menu);
    EXPECT_EQ(GetParentWindow(inMenu), inMenu);
    EXPECT_EQ(GetParentWindow(&menu), &top);
    QObject plain;
    EXPECT_EQ(GetParentWindow(&plain), nullptr);
}

TEST(Utility, WaitProcessesEvents)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    // A zero-delay single-shot timer only fires from the event loop, so this checks that qWait(0)
    // processes pending events.
    qWait(0);
    EXPECT_TRUE(fired);
}

QStandardItem* Checked(const QString& text, Qt::CheckState state, int tag = 0)
{
    auto* item = new QStandardItem(text);
    item->setCheckState(state);
    item->setData(tag, Qt::UserRole);
    return item;
}

TEST(Utility, CheckCountWalksCheckedSubtrees)
{
    QStandardItemModel model;
    QStandardItem* a = Checked("a", Qt::Checked, 1);
    a->appendRow(Checked("a1", Qt::Checked, 1));
    a->appendRow(Checked("a2", Qt::Unchecked, 1));
    QStandardItem* b = Checked("b", Qt::PartiallyChecked, 2);
    b->appendRow(Checked("b1", Qt::Checked, 2));
    QStandardItem* c = Checked("c", Qt::Unchecked, 1);
    c->appendRow(Checked("c1", Qt::Checked, 1));
    model.appendRow(a);
    model.appendRow(b);
    model.appendRow(c);
    // Checked and partially checked items count and children of unchecked items are skipped: a,
    // a1, b and b1 make 4, and c1 is not reached under unchecked c.
    EXPECT_EQ(GetCheckCount(&model, QModelIndex(), -1, QVariant()), 4);
    // Filtering on tag 1 leaves a and a1; c1 is excluded because its parent c is unchecked.
    EXPECT_EQ(GetCheckCount(&model, QModelIndex(), Qt::UserRole, 1), 2);
    // A value given with role -1 is expected to match nothing.
    EXPECT_EQ(GetCheckCount(&model, QModelIndex(), -1, 1), 0);
}

TEST(Utility, CopyModelDataInsertsAtRowInOrder)
{
    QStandardItemModel source;
    auto* x = new QStandardItem("x");
    x->appendRow(new QStandardItem("x1"));
    source.appendRow(x);
    source.appendRow(new QStandardItem("y"));
    QStandardItemModel target;
    target.appendRow(new QStandardItem("old"));
    // Inserting at row 0 puts the source rows ahead of the existing one, keeps their order and
    // copies x's child.
    CopyModelData(&source, QModelIndex(), &target, QModelIndex(), 0);
    ASSERT_EQ(target.rowCount(), 3);
    EXPECT_EQ(target.item(0)->text(), "x");
    EXPECT_EQ(target.item(1)->text(), "y");
    EXPECT_EQ(target.item(2)->text(), "old");
    ASSERT_EQ(target.item(0)->rowCount(), 1);
    EXPECT_EQ(target.item(0)->child(0)->text(), "x1");
}

TEST(Utility, TextConversion)
{
    QTextCodec* gb = QTextCodec::codecForName("GB18030");
    const QString text = QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87");  // two CJK characters
    // In this text, GB18030 uses 2 bytes per character and UTF-8 uses 3, which gives the expected
    // 4 and 6.
    EXPECT_EQ(ConvertFromUnicode(text, gb).size(), 4);
    EXPECT_EQ(ConvertFromUnicode(text, QTextCodec::codecForName("UTF-8")).size(), 6);
    EXPECT_EQ(ConvertToUnicode(ConvertFromUnicode(text, gb).constData(), gb), text);
    // The C-string form converts too.
    EXPECT_EQ(ConvertFromUnicode("\xe4\xb8\xad\xe6\x96\x87", gb), ConvertFromUnicode(text, gb));
}

TEST(Utility, FileSizeTable)
{
    // The US English default fixes the "," group separator in "1,023" and the "." decimal point;
    // the last line restores the system locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        unsigned long long bytes;
        const char* unit;
        int precision;
        const char* text;
    } cases[] = {
        {1536, "", 2, "1.50 KB"},       {1, "GB", 2, "0.01 GB"},         {0, "GB", 2, "0.00 GB"},
        {500, "bytes", 2, "500 bytes"}, {3ULL << 30, "x", 1, "3.0 GB"},  {5ULL << 40, "", 0, "5 TB"},
        {1023, "", 2, "1,023 bytes"},   {2ULL << 20, "MB", 1, "2.0 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileSize(c.bytes, c.unit, c.precision), QString(c.text)) << c.bytes << c.unit;
    }
    QLocale::setDefault(QLocale::system());
}

TEST(Utility, EventNames)
{
    EXPECT_EQ(GetEventName(QEvent::MouseButtonPress), "MouseButtonPress");
    EXPECT_EQ(GetEventName(QEvent::HoverMove), "HoverMove");
    // A type with no name entry is expected to come back as its decimal value.
    EXPECT_EQ(GetEventName(QEvent::Type(15)), "15");
}

}  // namespace
