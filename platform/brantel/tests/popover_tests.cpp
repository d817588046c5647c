// The pop-over and its arrow, the table view with its header, the shadow frame.
#include "TestSupport.h"

#include "brantel/CHeaderView.h"
#include "brantel/CPopoverDialog.h"
#include "brantel/CPrimaryButton.h"
#include "brantel/CShadowWidget.h"
#include "brantel/CTableView.h"

#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtTest>

using Brantel::CPopoverDialog;

// Registers QMargins with Qt's meta-type system so that ShadowFollowsItsWindow_data can use it as
// a column type.
Q_DECLARE_METATYPE(QMargins)

namespace {

// Every placement is checked against the primary screen's available area, not its full geometry.
QRect Screen()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A target square at a point given in screen fractions (0..1).
QRect TargetAt(double fx, double fy)
{
    const QRect s = Screen();
    QRect target(0, 0, 20, 20);
    // Centres a 20-pixel square on the fraction's point, then clamps it inside the screen. On a
    // 1920-wide screen at x 0, fx 1.0 puts the centre at 1919 and the left edge at 1909; the clamp
    // moves the left edge to right() - 19 = 1900. fx 0.0 gives a left edge of -10, which is
    // clamped to 0.
    target.moveCenter(QPoint(s.left() + int(fx * (s.width() - 1)), s.top() + int(fy * (s.height() - 1))));
    target.moveLeft(qBound(s.left(), target.left(), s.right() - 19));
    target.moveTop(qBound(s.top(), target.top(), s.bottom() - 19));
    return target;
}

QStandardItemModel *EventModel(QObject *parent, int rows)
{
    // The model is a single column, and its parent owns it. Row i takes name i % 5, so a model of
    // more than five rows repeats names.
    auto *model = new QStandardItemModel(0, 1, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("事件")});
    const QStringList names = {QStringLiteral("移动侦测 10:02:11"), QStringLiteral("区域入侵 10:05:40"),
                               QStringLiteral("越界侦测 10:07:03"), QStringLiteral("人形检测 10:09:30"),
                               QStringLiteral("声音异常 10:12:45")};
    for (int i = 0; i < rows; ++i)
        model->appendRow(new QStandardItem(names.at(i % names.size())));
    return model;
}

} // namespace

class PopoverTests : public QObject {
    Q_OBJECT
private slots:
    void ArrowPointsAtTheTarget_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("fx");
        QTest::addColumn<double>("fy");
        QTest::addColumn<int>("placed");
        // The row names state which side each direction number puts the body on. A flip row places
        // the target at the screen edge on the asked-for side and expects the opposite vertical
        // number.
        QTest::newRow("above, mid screen") << 7 << 0.5 << 0.7 << 7;
        QTest::newRow("above, left edge") << 7 << 0.0 << 0.7 << 7;
        QTest::newRow("above, right edge") << 7 << 1.0 << 0.7 << 7;
        QTest::newRow("above, top edge flips below") << 7 << 0.5 << 0.0 << 1;
        QTest::newRow("below, mid screen") << 1 << 0.5 << 0.3 << 1;
        QTest::newRow("below, left edge") << 1 << 0.0 << 0.3 << 1;
        QTest::newRow("below, right edge") << 1 << 1.0 << 0.3 << 1;
        QTest::newRow("below, bottom edge flips above") << 1 << 0.5 << 1.0 << 7;
        QTest::newRow("left of it, top edge") << 0 << 0.7 << 0.0 << 0;
        QTest::newRow("right of it, bottom edge") << 2 << 0.3 << 1.0 << 2;
    }
    void ArrowPointsAtTheTarget()
    {
        QFETCH(int, direction);
        QFETCH(double, fx);
        QFETCH(double, fy);
        QFETCH(int, placed);
        QWidget owner;
        const QRect target = TargetAt(fx, fy);
        // Built as the time bar builds it: value 1 first, then the real direction.
        CPopoverDialog popover(&owner, CPopoverDialog::PopoverBelow);
        popover.setModal(false);
        popover.setFixedSize(160, 185);
        popover.setTargetRect(QRectF(target));
        popover.setPopoverDirection(static_cast<CPopoverDialog::PopoverDirection>(direction));
        popover.show();

        // The side actually used can differ from the requested one when the requested side has no
        // room for the body.
        QCOMPARE(int(popover.PlacedDirection()), placed);
        const QRect body = popover.geometry();
        const QRect arrow = popover.ArrowWidget()->geometry();
        const QPoint tip = popover.ArrowTip();
        QVERIFY(popover.ArrowWidget()->isVisible());
        // The body must lie wholly on the screen. The arrow must not overlap the target, and the
        // body must overlap neither the arrow nor the target.
        QVERIFY2(Screen().contains(body), qPrintable(QStringLiteral("%1,%2").arg(body.x()).arg(body.y())));
        QVERIFY(!body.intersects(target));
        QVERIFY(!arrow.intersects(body));
        switch (placed) {
        case CPopoverDialog::PopoverAbove:
            QCOMPARE(tip.y(), target.top());
            // QRect's bottom() is inclusive, hence the +1. With it, the arrow fills exactly the
            // rows between the body's last row and the target's first.
            QCOMPARE(arrow.top(), body.bottom() + 1);
            QCOMPARE(arrow.bottom() + 1, target.top());
            QCOMPARE(arrow.size(), QSize(CPopoverDialog::kArrowBase, CPopoverDialog::kArrowDepth));
            break;
        case CPopoverDialog::PopoverBelow:
            QCOMPARE(tip.y(), target.bottom());
            QCOMPARE(arrow.bottom(), body.top() - 1);
            QCOMPARE(arrow.top() - 1, target.bottom());
            break;
        case CPopoverDialog::PopoverLeft:
            QCOMPARE(tip.x(), target.left());
            QCOMPARE(arrow.left(), body.right() + 1);
            break;
        case CPopoverDialog::PopoverRight:
            QCOMPARE(tip.x(), target.right());
            QCOMPARE(arrow.right(), body.left() - 1);
            break;
        }
        // The tip stays on the target's facing edge, at its centre unless a
        // screen edge pushed the body aside.
        QVERIFY(tip.x() >= target.left() && tip.x() <= target.right());
        QVERIFY(tip.y() >= target.top() && tip.y() <= target.bottom());
        const bool vertical = placed == 1 || placed == 7;
        if (vertical)
            QCOMPARE(arrow.left() + CPopoverDialog::kArrowBase / 2, tip.x());
        else
            QCOMPARE(arrow.top() + CPopoverDialog::kArrowBase / 2, tip.y());
        // Only the mid-screen rows check centring, because at a screen edge the body is pushed
        // sideways while the tip stays on the target.
        if (fx == 0.5 && vertical) {
            QCOMPARE(tip.x(), target.center().x());
            // The 20-pixel square under (or over) the body's centre holds the arrow.
            QVERIFY(qAbs(arrow.left() - body.left() - (body.width() - 20) / 2) <= 1);
        }
    }

    void FollowsANewTargetAndHidesItsArrow()
    {
        CPopoverDialog popover(nullptr, CPopoverDialog::PopoverAbove);
        popover.setFixedSize(110, 95);
        popover.setTargetRect(QRectF(TargetAt(0.3, 0.8)));
        popover.show();
        const QRect second = TargetAt(0.6, 0.8);
        // Changing the target after show must re-place the body and the arrow at once, with no
        // further call.
        popover.setTargetRect(QRectF(second));
        QCOMPARE(popover.ArrowTip(), QPoint(second.center().x(), second.top()));
        QCOMPARE(popover.geometry().center().x(), second.center().x());
        popover.hide();
        // The arrow is a widget of its own, so hiding the pop-over is checked to hide it as well.
        QVERIFY(!popover.ArrowWidget()->isVisible());
    }

    void TableViewRowsAndHeaderTakeTheStyle()
    {
        Brantel::CTableView table;
        // Qt style sheets write the namespace separator "::" as "--". The test checks that the
        // 30px item and section heights reach rowHeight and the header's height.
        table.setStyleSheet(
            QStringLiteral("Brantel--CTableView::item{height:30px;}Brantel--CHeaderView::section{height:30px;}"));
        table.setModel(EventModel(&table, 4));
        table.setAlternatingRowColors(false);
        table.setFixedSize(236, 155);
        table.show();
        QCOMPARE(table.model()->columnCount(), 1);
        QVERIFY(qobject_cast<Brantel::CHeaderView *>(table.horizontalHeader()));
        QCOMPARE(table.horizontalHeader()->height(), 30);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(table.rowHeight(row), 30);
        QCOMPARE(table.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("事件"));
        // With a single column, that column must stretch across the whole viewport.
        QCOMPARE(table.columnWidth(0), table.viewport()->width()); // the one column fills the list
        QSignalSpy clicks(&table, &QTableView::clicked);
        // Clicking the centre of row 2's rectangle must emit clicked exactly once, with that row's
        // index.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier,
                          table.visualRect(table.model()->index(2, 0)).center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).toModelIndex().row(), 2);
    }

    void PopoverWithAListScreenshot()
    {
        QWidget bar;
        const QRect target = TargetAt(0.5, 0.8);
        auto *popover = new CPopoverDialog(&bar, CPopoverDialog::PopoverBelow);
        popover->setObjectName(QStringLiteral("m_popoverDialog"));
        popover->setModal(false);
        popover->setTargetRect(QRectF(target));
        popover->setPopoverDirection(CPopoverDialog::PopoverAbove);
        // 185 = 5 rows × 30 + 35. The table below is 5 pixels shorter, 180 high: a 30-pixel header
        // plus five 30-pixel rows, so every row shows without scrolling.
        popover->setFixedSize(236, 5 * 30 + 35);
        auto *table = new Brantel::CTableView(popover);
        table->setObjectName(QStringLiteral("m_TableView"));
        table->setStyleSheet(
            QStringLiteral("Brantel--CTableView::item{height:30px;}Brantel--CHeaderView::section{height:30px;}"));
        table->setFixedSize(popover->width(), popover->height() - 5);
        table->setAlternatingRowColors(false);
        // The model is parented to bar rather than to the table, so bar's lifetime decides when it
        // is deleted.
        table->setModel(EventModel(&bar, 5));
        popover->show();
        // The colour comes from the skin style sheet that main applies to the application.
        QCOMPARE(popover->BackgroundColor(), QColor(0x33, 0x33, 0x33)); // from the skin
        // The pop-over and its separate arrow widget are both passed to Compose, so the picture
        // shows the arrow next to the body.
        QVERIFY(BrantelTest::SaveShot(BrantelTest::Compose({popover, popover->ArrowWidget()}, QColor(0x1e, 0x1e, 0x1e)),
                                      QStringLiteral("popover_list")));
    }

    void ShadowFollowsItsWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QMargins>("margins");
        // "around" adds the shadow width on every side. "below" moves the shadow down by the
        // shift: the top margin shrinks and the bottom grows. If the width were 10 and the shift
        // 4, the margins would be 10, 6, 10, 14.
        const int w = Brantel::CShadowWidget::kShadowWidth, shift = Brantel::CShadowWidget::kBelowShift;
        QTest::newRow("around") << 0 << QMargins(w, w, w, w);
        QTest::newRow("below") << 1 << QMargins(w, w - shift, w, w + shift);
    }
    void ShadowFollowsItsWindow()
    {
        QFETCH(int, mode);
        QFETCH(QMargins, margins);
        QWidget window(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window.setGeometry(120, 90, 200, 150);
        Brantel::CShadowWidget shadow(nullptr, Qt::Popup);
        shadow.setWidget(&window, 2);
        shadow.setShadowMode(mode);
        // The shadow is hidden first, so that its visibility after window.show() can only come
        // from following the window.
        shadow.hide();
        QCOMPARE(int(shadow.Mode()), mode);

        window.show();
        QVERIFY(shadow.isVisible());
        // The shadow's geometry must track the window through show, move and resize, each time as
        // the window's rectangle plus the mode's margins.
        QCOMPARE(shadow.geometry(), window.geometry().marginsAdded(margins));
        window.move(300, 200);
        QCOMPARE(shadow.geometry(), window.geometry().marginsAdded(margins));
        window.resize(260, 180);
        QCOMPARE(shadow.geometry(), window.geometry().marginsAdded(margins));
        window.hide();
        QVERIFY(!shadow.isVisible());

        // The shadow is darkest next to the window and fades outwards.
        window.show();
        const QImage image = shadow.grab().toImage();
        const int y = image.height() / 2;
        // At mid-height, the margin's innermost column (next to the window) must be more opaque
        // than column 0 at the shadow's outer edge.
        const int inner = qAlpha(image.pixel(margins.left() - 1, y));
        const int outer = qAlpha(image.pixel(0, y));
        QVERIFY2(inner > outer, qPrintable(QStringLiteral("%1 %2").arg(inner).arg(outer)));
    }

    void ShadowScreenshot()
    {
        QWidget window(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window.setObjectName(QStringLiteral("shadowed"));
        window.setAttribute(Qt::WA_StyledBackground);
        window.setStyleSheet(QStringLiteral("QWidget#shadowed{background-color:#333333;}"));
        auto *layout = new QVBoxLayout(&window);
        layout->addStretch(1);
        layout->addWidget(new Brantel::CPrimaryButton(QStringLiteral("确定")));
        layout->addWidget(new Brantel::CPushButton(QStringLiteral("此刻")));
        window.setGeometry(200, 200, 180, 120);
        Brantel::CShadowWidget shadow(nullptr, Qt::Popup);
        shadow.setWidget(&window, 2);
        // Mode 0 is the "around" mode, which puts shadow on all four sides of the picture.
        shadow.setShadowMode(0);
        window.show();
        QVERIFY(BrantelTest::SaveShot(BrantelTest::Compose({&shadow, &window}, QColor(0x5a, 0x5a, 0x5a)),
                                      QStringLiteral("shadow_and_buttons")));
    }
};

// This static object adds the test class to the registry at start-up, before main runs every
// registered class in turn.
static BrantelTest::Register<PopoverTests> registerPopoverTests;
#include "popover_tests.moc"
