/*
 * Exercises CAbstractItemView and CAbstractItemViewDelegate through simulated mouse, touch and
 * help events, and checks the ComputeInertia planner on its own. Most tests share ViewFixture,
 * which builds a five-row QStandardItemModel, attaches it to a shown 300 by 400 view and waits for
 * exposure, so visualRect gives real on-screen cell positions. Deferred behaviour is checked in
 * two steps: first that nothing has happened yet, then that the expected effect appears after
 * suite::SpinUntil or suite::RunTimersDueWithin lets queued work run. The delegate tests paint
 * into a QImage or call the static text helpers directly, with little or no view.
 */
#include "../InertiaPlan.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/itemviews/CAbstractItemView.h"
#include "pellix/itemviews/CAbstractItemViewDelegate.h"
#include "pellix/itemviews/CHeaderView.h"
#include "suite/testing/SpinUntil.h"
#include "suite/testing/TimersDue.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolTip>
#include <QTouchEvent>

#include <numeric>

using namespace Pellix;

namespace {

// Reports a hit on the first pixmap for every cell.
class PixmapHitDelegate : public CAbstractItemViewDelegate {
    Q_OBJECT
public:
    using CAbstractItemViewDelegate::CAbstractItemViewDelegate;
    // Returns Pixmap1Role for any valid index and NoneRole otherwise, counting every call so a
    // test can see how many mouse events reached the delegate.
    Q_INVOKABLE Pellix::CItemDataRole OnMouseEvent(QMouseEvent*, QAbstractItemView*, const QStyleOptionViewItem&,
                                                   const QModelIndex& index)
    {
        ++calls;
        return index.isValid() ? Pixmap1Role : NoneRole;
    }
    int calls = 0;
};

// Each test gets a fresh model and view; the view is declared after the model, so it is destroyed
// first and never outlives the model it shows.
struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        for (int r = 0; r < 5; ++r) {
            model.appendRow(new QStandardItem(QStringLiteral("row %1").arg(r)));
        }
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
        // gtest's fatal assertions need a void-returning function, so a constructor can only use
        // EXPECT; a failed exposure is reported and the test still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Centre of a row's first-column cell in viewport coordinates, the frame that QTest mouse
    // events sent to view.viewport() use.
    QPoint CellCentre(int row) { return view.visualRect(model.index(row, 0)).center(); }

    QStandardItemModel model;
    CAbstractItemView view;
};

}  // namespace

TEST_F(ViewFixture, HitsAreReportedThroughTheDelegate)
{
    QStringList log;
    // The two SignalClicked overloads are told apart with QOverload; both append to one log, so
    // the tests also check the order in which they fire.
    QObject::connect(&view, QOverload<const QModelIndex&>::of(&CAbstractItemView::SignalClicked),
                     [&](const QModelIndex& i) { log << QStringLiteral("one %1").arg(i.row()); });
    QObject::connect(&view, QOverload<const QModelIndex&, Pellix::CItemDataRole>::of(&CAbstractItemView::SignalClicked),
                     [&](const QModelIndex& i, Pellix::CItemDataRole role) {
                         log << QStringLiteral("two %1 %2").arg(i.row()).arg(int(role));
                     });

    // The base delegate reports nothing under the mouse.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellCentre(1));
    // With the base delegate the hit role is NoneRole, and only the one-argument signal fires.
    EXPECT_EQ(log, QStringList{"one 1"});

    auto* delegate = new PixmapHitDelegate(&view);
    view.setItemDelegate(delegate);
    log.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellCentre(2));
    // With a delegate that reports a role, the one-argument signal comes first, then the
    // two-argument one carrying Pixmap1Role.
    EXPECT_EQ(log, (QStringList{"one 2", QStringLiteral("two 2 %1").arg(int(Pixmap1Role))}));
    EXPECT_EQ(delegate->calls, 2);  // press and release

    log.clear();
    // Five rows end well above the bottom of a 400-pixel view, so this point hits no item: the
    // index is invalid, its row is -1, and only the one-argument signal fires.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, view.viewport()->height() - 5));
    EXPECT_EQ(log, QStringList{"one -1"});
    log.clear();
    // A right-button click emits neither signal.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, CellCentre(2));
    EXPECT_TRUE(log.isEmpty());

    // With a plain QStyledItemDelegate the view emits only the one-argument signal.
    view.setItemDelegate(new QStyledItemDelegate(&view));
    log.clear();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellCentre(3));
    EXPECT_EQ(log, QStringList{"one 3"});
}

TEST_F(ViewFixture, DeferredColumnResizeCoalesces)
{
    // Column 0 is the only, and so the last, section; stretching it would change its width by
    // itself, so stretching is switched off.
    view.header()->setStretchLastSection(false);
    view.setColumnWidth(0, 40);
    QSignalSpy resized(view.header(), &QHeaderView::sectionResized);
    model.appendRow(new QStandardItem(QStringLiteral("a long row that needs more room than forty pixels")));
    suite::RunTimersDueWithin(80);  // past the resize delay
    EXPECT_EQ(resized.count(), 0);  // no column is kept sized yet

    // From here column 0 is sized to its contents; the ten appends below must end in a single
    // resize.
    view.SetColumnResizeToContents(0);
    for (int i = 0; i < 10; ++i) {
        model.appendRow(new QStandardItem(QString(20 + i * 4, QLatin1Char('w'))));
    }
    // The resize is deferred: none has happened by the time the appends return.
    EXPECT_EQ(resized.count(), 0);
    // Exactly one sectionResized follows ten inserts; running the timers again below shows that no
    // second resize was queued.
    ASSERT_TRUE(suite::SpinUntil([&] { return resized.count() == 1; })) << "resized.count() never became 1";
    suite::RunTimersDueWithin(80);
    EXPECT_EQ(resized.count(), 1);
    // The longest appended text has 20 + 9 * 4 = 56 characters, so the column must be at least
    // that wide.
    EXPECT_GE(view.columnWidth(0), QFontMetrics(view.font()).horizontalAdvance(QString(56, QLatin1Char('w'))));

    // With no rows the timer fires and resizes nothing.
    model.removeRows(0, model.rowCount());
    // The width and the spy are reset so that any resize after the rows are gone would be counted.
    view.setColumnWidth(0, 40);
    resized.clear();
    suite::RunTimersDueWithin(80);
    EXPECT_EQ(resized.count(), 0);
}

TEST_F(ViewFixture, HeaderDoubleClickResizesOnNextTurn)
{
    QSignalSpy request(&view, &CAbstractItemView::SignalDoubleClickToResize);
    // Emitting the header's signal directly triggers the view's handler without any mouse events.
    emit view.header()->sectionDoubleClicked(0);
    // The request is not emitted from inside the header signal; it arrives on a later event-loop
    // turn.
    EXPECT_EQ(request.count(), 0);
    ASSERT_TRUE(suite::SpinUntil([&] { return request.count() == 1; })) << "request.count() never became 1";
    // The request names section 0 and carries a positive second value.
    EXPECT_EQ(request.at(0).at(0).toInt(), 0);
    EXPECT_GT(request.at(0).at(1).toInt(), 0);
    // The view installs its own header, scroll bar and delegate types in place of Qt's defaults.
    EXPECT_NE(qobject_cast<CHeaderView*>(view.header()), nullptr);
    EXPECT_NE(qobject_cast<CHorScrollBar*>(view.horizontalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<CVerScrollBar*>(view.verticalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<CAbstractItemViewDelegate*>(view.itemDelegate()), nullptr);
}

TEST_F(ViewFixture, ArrowOnChildlessItems)
{
    // Row 1 gets the UserRole value 1 that SetAlwaysShowArrow is told to match, so this childless
    // row is given an arrow.
    model.item(1)->setData(1, Qt::UserRole);
    view.SetAlwaysShowArrow(true, qMakePair(int(Qt::UserRole), QVariant(1)));
    view.SetEmitClickedOnArrowPressed(true);
    QSignalSpy clicked(&view, &QAbstractItemView::clicked);
    const QRect row = view.visualRect(model.index(1, 0));
    // Half the indentation into the row lands in the branch-arrow area to the left of the text.
    const QPoint arrow(view.indentation() / 2, row.center().y());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, arrow);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, arrow);
    // Styles differ on whether the arrow reacts to a press, so the expand checks run only where
    // the style says it does.
    if (view.style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, &view) ==
        QEvent::MouseButtonPress) {
        EXPECT_TRUE(view.isExpanded(model.index(1, 0)));
        EXPECT_GE(clicked.count(), 1);
        // A press on the arrow expands the row and emits clicked, but leaves the row unselected.
        EXPECT_FALSE(view.selectionModel()->isSelected(model.index(1, 0)));
    }
    // A double click away from the arrow toggles the childless item.
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The state is read first because the press above may or may not have expanded the row,
    // depending on the style.
    const bool before = view.isExpanded(model.index(1, 0));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, row.center() + QPoint(40, 0));
    EXPECT_NE(view.isExpanded(model.index(1, 0)), before);
}

TEST(Inertia, PlanFollowsTheFling)
{
    // 300 px up in 100 ms with 30 px rows: 37 rows at once, then 20 steps of 37 ms adding 28.
    const InertiaPlan plan = ComputeInertia(0, -300, 100, 30, -0.004);
    EXPECT_EQ(plan.iVerticalJump, 37);
    EXPECT_EQ(plan.iHorizontalJump, 0);
    EXPECT_EQ(plan.iGlideStepMs, 37);
    ASSERT_EQ(plan.vecGlide.size(), 20);
    EXPECT_EQ(std::accumulate(plan.vecGlide.begin(), plan.vecGlide.end(), 0), 28);

    // Reversed signs mirror the plan: a dy of 300 gives a jump of -37, and a dx of -300 gives a
    // positive horizontal jump.
    const InertiaPlan down = ComputeInertia(-300, 300, 100, 30, -0.004);
    EXPECT_EQ(down.iVerticalJump, -37);
    EXPECT_GT(down.iHorizontalJump, 0);

    struct Case {
        const char* name;
        int dx, dy, msec, rowHeight;
    };
    // Each case is too slow, has no elapsed time or has no row height, so no vertical motion is
    // planned.
    for (const Case& c :
         {Case{"slow", 100, 100, 100, 30}, Case{"no time", 300, 300, 0, 30}, Case{"zero rows", 0, 300, 100, 0}}) {
        const InertiaPlan none = ComputeInertia(c.dx, c.dy, c.msec, c.rowHeight, -0.004);
        EXPECT_EQ(none.iVerticalJump, 0) << c.name;
        EXPECT_TRUE(none.vecGlide.isEmpty()) << c.name;
        // All three listed cases meet this condition, so each one also expects no horizontal jump.
        if (c.dx <= c.msec || c.msec == 0) {
            EXPECT_EQ(none.iHorizontalJump, 0) << c.name;
        }
    }
}

TEST_F(ViewFixture, TouchDragScrollsByRows)
{
    // Two hundred more rows give the scroll bar enough range to move ten rows on from 20.
    for (int r = 0; r < 200; ++r) {
        model.appendRow(new QStandardItem(QStringLiteral("more %1").arg(r)));
    }
    // Pending events are processed and the layout is done now, so the scroll bar maximum reflects
    // the new rows before it is checked.
    QCoreApplication::processEvents();
    view.doItemsLayout();
    ASSERT_GT(view.verticalScrollBar()->maximum(), 40);
    QTouchDevice* device = QTest::createTouchDevice();
    // Builds a single-point touch event of the given type, derives the point's state from that
    // type, and delivers it synchronously to the viewport.
    auto send = [&](QEvent::Type type, QPointF start, QPointF pos) {
        QTouchEvent::TouchPoint point(0);
        point.setStartPos(start);
        point.setPos(pos);
        point.setState(type == QEvent::TouchEnd     ? Qt::TouchPointReleased
                       : type == QEvent::TouchBegin ? Qt::TouchPointPressed
                                                    : Qt::TouchPointMoved);
        QTouchEvent event(type, device, Qt::NoModifier, point.state(), {point});
        QCoreApplication::sendEvent(view.viewport(), &event);
    };
    view.viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    view.verticalScrollBar()->setValue(20);
    // An end without a tracked move keeps the view where it is.
    send(QEvent::TouchBegin, QPointF(50, 300), QPointF(50, 300));
    send(QEvent::TouchEnd, QPointF(50, 300), QPointF(50, 0));
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);

    send(QEvent::TouchBegin, QPointF(50, 300), QPointF(50, 300));
    // Touching down alone does not scroll.
    EXPECT_EQ(view.verticalScrollBar()->value(), 20);
    // The row height comes from the view, so the drag below spans exactly ten rows whatever font
    // the style uses.
    const int rowHeight = view.sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    send(QEvent::TouchUpdate, QPointF(50, 300), QPointF(50, 300 - 10 * rowHeight));
    // Dragging up by ten row heights moves the value from 20 to 30, one scroll step for each row
    // dragged.
    EXPECT_EQ(view.verticalScrollBar()->value(), 30);
}

// Reads the version field of a default-constructed CStyleOptionViewItemV5.
static int OptionVersionCheck() { return CStyleOptionViewItemV5().version; }

TEST(AbstractItemViewDelegate, GridLineFollowsTheSwitch)
{
    CAbstractItemViewDelegate delegate;
    // In a 20 by 10 image, y 9 is the bottom pixel row and y 5 the middle.
    QImage image(20, 10, QImage::Format_ARGB32);
    for (bool show : {false, true}) {
        // The image is filled white again for each case, so the second case cannot see the first
        // case's line.
        image.fill(Qt::white);
        QPainter painter(&image);
        CStyleOptionViewItemV5 option;
        option.rect = QRect(0, 0, 20, 10);
        option.m_bShowGridLine = show;
        option.m_colorGridLine = QColor(214, 214, 214);
        delegate.PaintOther(&painter, option, QModelIndex());
        painter.end();
        // With the switch on, the grid colour appears on the bottom row; with it off, that pixel
        // stays white, and the middle is never painted.
        EXPECT_EQ(QColor(image.pixel(10, 9)), show ? QColor(214, 214, 214) : QColor(Qt::white));
        EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(Qt::white));
    }
    // The V5 option reports version 5.
    EXPECT_EQ(OptionVersionCheck(), 5);
}

TEST(AbstractItemViewDelegate, ToolTipsAreBrokenIntoLines)
{
    // Measurements use QToolTip::font(), the same font passed to the helper.
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const QString line = QString(400, QLatin1Char('m'));
    QString text = line;
    // Inserts line breaks into the text in place so that each line fits a 540-pixel width in that
    // font.
    CAbstractItemViewDelegate::ConvertToSpecialString(text, font, 540);
    const QStringList pieces = text.split('\n');
    ASSERT_GT(pieces.size(), 1);
    // Every line but the last is broken at the first character that reaches 540 pixels: with that
    // character the line is at least 540 wide, and without it the line is narrower.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        EXPECT_GE(metrics.horizontalAdvance(pieces[i]), 540);
        EXPECT_LT(metrics.horizontalAdvance(pieces[i].chopped(1)), 540);
    }
    // Only newlines are added; joining the pieces gives back the original characters.
    EXPECT_EQ(pieces.join(QString()), line);

    QString multi = QStringLiteral("short\n\nalso short\n");
    // Empty lines and the trailing newline are dropped from short multi-line text.
    CAbstractItemViewDelegate::ReconstructMultiLineToolTip(multi, font, 540);
    EXPECT_EQ(multi, QStringLiteral("short\nalso short"));

    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("display")));
    model.appendRow(new QStandardItem());
    // Row 1 has no display text at all.
    model.item(1)->setData(QVariant(), Qt::DisplayRole);
    CAbstractItemView view;
    view.setModel(&model);
    CAbstractItemViewDelegate delegate;
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QStyleOptionViewItem option;
    // helpEvent returns true only for the row with display text, and false for a null event or a
    // null view.
    EXPECT_TRUE(delegate.helpEvent(&help, &view, option, model.index(0, 0)));
    EXPECT_FALSE(delegate.helpEvent(&help, &view, option, model.index(1, 0)));
    EXPECT_FALSE(delegate.helpEvent(nullptr, &view, option, model.index(0, 0)));
    EXPECT_FALSE(delegate.helpEvent(&help, nullptr, option, model.index(0, 0)));
    // Hides any tool tip left on screen before the test ends.
    QToolTip::hideText();
}

#include "ItemViewTest.moc"
