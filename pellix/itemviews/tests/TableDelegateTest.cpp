/*
 * Exercises the table delegates on a single cell of a QStandardItemModel shown in a CTableView. It
 * covers button and pixmap placement and hit testing, painting, editor creation and commit, and
 * the mouse, hover and tooltip handlers the view calls. The fixture fixes the cell rectangle at x
 * 100 to 399 and y 0 to 39, and every expected coordinate is derived from it. Probe widens access
 * to the protected geometry helpers, and Square supplies solid blue pixmaps so painted output can
 * be counted pixel by pixel.
 */
#include "ModelCheck.h"
#include "pellix/calendar/CDateTimeEdit.h"
#include "pellix/calendar/CYearMonthDayEdit.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CLineEdit.h"
#include "pellix/foundation/CMultiPairData.h"
#include "pellix/foundation/CRegExpValidator.h"
#include "pellix/itemviews/CMoreRightPixmapDelegate.h"
#include "pellix/itemviews/CTreeViewWithRightPixmapDelegate.h"
#include "pellix/itemviews/CTableView.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace Pellix;
using PellixItemViewsTest::ModelCheck;

namespace {

// Opens the protected placement and hit test to the tests.
template <class Delegate> class Probe : public Delegate {
public:
    using Delegate::CheckMousePos;
    using Delegate::Delegate;
    using Delegate::GetItemPixmapRect;
};

// A solid blue square; the paint tests count blue pixels to tell where and whether a pixmap was
// drawn.
QPixmap Square(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::blue);
    return pixmap;
}

class TableDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.setRowCount(1);
        model.setColumnCount(1);
        view.setModel(&model);
        // Rectangle passed as the cell to every delegate call; starting at x 100 rather than 0
        // shows results are placed relative to it.
        option.rect = QRect(100, 0, 300, 40);
    }
    QModelIndex Cell() { return model.index(0, 0); }
    // Writes straight into the model, so the delegate sees the value on its next call.
    void Set(int role, const QVariant& value) { model.setData(Cell(), value, role); }

    QStandardItemModel model;
    CTableView view;
    QStyleOptionViewItem option;
};

}  // namespace

TEST_F(TableDelegateTest, ButtonRectFollowsTextAlignment)
{
    Probe<CTableDelegate> delegate(&view);
    // With no ButtonRole data there is no button, so the rectangle is null.
    EXPECT_TRUE(delegate.GetButtonRect(ButtonRole, option, Cell()).isNull());
    Set(ButtonRole, QStringLiteral("Open"));
    struct Case {
        int alignment;
        QRect expected;
    };
    // The 110 by 30 button sits in the 300 by 40 cell with a 15-pixel side margin. Right gives x
    // 400 - 15 - 110 = 275, left gives 100 + 15 = 115, and centred gives 100 + (300 - 110) / 2 =
    // 195. Vertically, centre gives y (40 - 30) / 2 = 5 and bottom gives 40 - 30 = 10.
    const Case cases[] = {
        {Qt::AlignRight | Qt::AlignVCenter, QRect(275, 5, 110, 30)},
        {Qt::AlignLeft | Qt::AlignTop, QRect(115, 0, 110, 30)},
        {Qt::AlignHCenter | Qt::AlignBottom, QRect(195, 10, 110, 30)},
        {Qt::AlignCenter, QRect(195, 5, 110, 30)},
    };
    for (const Case& c : cases) {
        Set(Qt::TextAlignmentRole, c.alignment);
        EXPECT_EQ(delegate.GetButtonRect(ButtonRole, option, Cell()), c.expected) << c.alignment;
    }
}

TEST_F(TableDelegateTest, PixmapPlacementAndHits)
{
    Probe<CMoreRightPixmapDelegate> delegate(&view);
    Set(Pixmap1Role, Square(16));
    Set(Pixmap2Role, Square(16));
    // Each 16-pixel pixmap is followed by a 4-pixel gap. The first spans x 104 to 119 at y (40 -
    // 16) / 2 = 12, and the second starts at 119 + 4 = 123. An unset role gives a null rectangle.
    const QRect first = delegate.GetItemPixmapRect(Pixmap1Role, option, Cell(), Qt::AlignLeft);
    const QRect second = delegate.GetItemPixmapRect(Pixmap2Role, option, Cell(), Qt::AlignLeft);
    EXPECT_EQ(first.left(), 104);
    EXPECT_EQ(first.right(), 119);
    EXPECT_EQ(first.top(), 12);
    EXPECT_EQ(second.left(), 123);
    EXPECT_TRUE(delegate.GetItemPixmapRect(Pixmap3Role, option, Cell(), Qt::AlignLeft).isNull());

    // Right alignment: the two pixmaps end at the cell's right edge.
    const QRect rightSecond = delegate.GetItemPixmapRect(Pixmap2Role, option, Cell(), Qt::AlignRight);
    // Each pixmap takes 16 plus 4 pixels, so the pair spans 40 and the second starts at 399 - 40 +
    // 19 = 378.
    EXPECT_EQ(rightSecond.left(), 399 - 2 * 20 + 19);
    // The fourth pixmap follows the last placed one.
    Set(Pixmap4Role, Square(10));
    // Pixmap3 is unset, so the 10-pixel fourth pixmap starts at the second's right edge 138 plus
    // 4, x 142, and ends at 151.
    EXPECT_EQ(delegate.GetItemPixmapRect(Pixmap4Role, option, Cell(), Qt::AlignLeft).left(), second.right() + 4);

    Set(ButtonRole, QStringLiteral("Go"));
    Set(Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignVCenter));  // button from x = 115
    struct Case {
        QPoint point;
        CItemDataRole hit;
    };
    // Worked hits: 110 lies in the first pixmap; 125 lies in the second, which wins over the
    // button; 150 lies in the fourth (142 to 151); 200 lies only in the button (115 to 224); 390
    // is past everything, giving NoneRole.
    const Case cases[] = {
        {QPoint(110, 20), Pixmap1Role}, {QPoint(125, 20), Pixmap2Role},  // inside the second pixmap and the button
        {QPoint(150, 20), Pixmap4Role}, {QPoint(200, 20), ButtonRole},  {QPoint(390, 20), NoneRole},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(delegate.CheckMousePos(c.point, option, Cell()), c.hit) << c.point.x();
    }
}

TEST_F(TableDelegateTest, RightPixmapDelegateShowsOnHoverOnly)
{
    CTreeViewWithRightPixmapDelegate delegate(&view);
    Set(Pixmap1Role, Square(16));
    option.widget = &view;
    QImage image(500, 50, QImage::Format_ARGB32);
    // Counts pixels equal to opaque blue, that is, pixels covered by a drawn pixmap.
    const auto blueCount = [&image]() {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n += image.pixel(x, y) == QColor(Qt::blue).rgba();
            }
        }
        return n;
    };
    image.fill(Qt::white);
    {
        // The painter is scoped so it is finished before the image is read.
        QPainter painter(&image);
        delegate.paint(&painter, option, Cell());
    }
    // Without the mouse-over state, the pixmap is not drawn at all.
    EXPECT_EQ(blueCount(), 0);
    option.state |= QStyle::State_MouseOver;
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, Cell());
    }
    // With hovering, exactly one pixmap's worth of 16 by 16 blue pixels appears.
    EXPECT_EQ(blueCount(), 16 * 16);
}

TEST_F(TableDelegateTest, EditorFollowsCellKind)
{
    CTableDelegate delegate(&view);
    QWidget parent;
    // An invalid index gets no editor.
    EXPECT_EQ(delegate.createEditor(&parent, option, QModelIndex()), nullptr);
    struct Case {
        const char* name;
        int role;
        QVariant value;
        const char* className;
    };
    // The role holding data picks the editor class; a cell carrying only an unrelated role falls
    // back to a line edit.
    const Case cases[] = {
        {"combo", ComboItemsRole, QStringList{QStringLiteral("A")}, "Pellix::CComboBox"},
        {"date time", DateTimeRole, QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)), "Pellix::CDateTimeEdit"},
        {"date", DateRole, QDate(2023, 7, 1), "Pellix::CYearMonthDayEdit"},
        {"line", Qt::UserRole + 50, 1, "Pellix::CLineEdit"},
    };
    for (const Case& c : cases) {
        QStandardItemModel cells(1, 1);
        cells.setData(cells.index(0, 0), QStringLiteral("A"));
        cells.setData(cells.index(0, 0), c.value, c.role);
        QWidget* editor = delegate.createEditor(&parent, option, cells.index(0, 0));
        ASSERT_NE(editor, nullptr) << c.name;
        EXPECT_STREQ(editor->metaObject()->className(), c.className) << c.name;
        // The editor is parented to the widget passed in, and it is deleted here so each case
        // starts clean.
        EXPECT_EQ(editor->parent(), &parent);
        delete editor;
    }
}

TEST_F(TableDelegateTest, LineEditorGetsValidator)
{
    CTableDelegate delegate(&view);
    QWidget parent;
    Set(Qt::DisplayRole, QStringLiteral("abc"));
    // The line editor starts with the cell's display text and, while neither MaxLengthRole nor
    // RegExpRole is set, has no validator.
    auto* plain = qobject_cast<CLineEdit*>(delegate.createEditor(&parent, option, Cell()));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->validator(), nullptr);
    EXPECT_EQ(plain->text(), QStringLiteral("abc"));
    Set(MaxLengthRole, 4);
    Set(RegExpRole, QStringLiteral("[a-z]*"));
    // Like the first editor, this one is a child of parent and is freed with it.
    auto* checked = qobject_cast<CLineEdit*>(delegate.createEditor(&parent, option, Cell()));
    ASSERT_NE(checked, nullptr);
    // The validator is a CRegExpValidator owned by the editor. "ab1" fails on the digit, not on
    // the length limit of 4.
    ASSERT_NE(qobject_cast<const CRegExpValidator*>(checked->validator()), nullptr);
    EXPECT_EQ(checked->validator()->parent(), checked);
    QString text = QStringLiteral("ab1");
    int pos = 0;
    EXPECT_EQ(checked->validator()->validate(text, pos), QValidator::Invalid);
}

TEST_F(TableDelegateTest, ComboAppendsDisplayTextAndCommits)
{
    ModelCheck check(&model);
    CTableDelegate delegate(&view);
    QSignalSpy changed(&view, &CAbstractItemView::SignalComboBoxTextChanged);
    QWidget parent;
    Set(Qt::DisplayRole, QStringLiteral("Other"));
    Set(ComboItemsRole, QStringList{QStringLiteral("One"), QStringLiteral("Two")});
    // "Other" is not among the items, so it is appended as a third entry, made current, and
    // written back into the cell's ComboItemsRole list.
    auto* combo = qobject_cast<CComboBox*>(delegate.createEditor(&parent, option, Cell()));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Other"));
    EXPECT_EQ(Cell().data(ComboItemsRole).toStringList(),
              QStringList({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Other")}));
    // The editor is sized to the cell rectangle.
    EXPECT_EQ(combo->size(), option.rect.size());
    combo->setCurrentIndex(1);
    // Committing index 1 stores its text, stores its index in ComboIndexRole, and emits the view's
    // text-changed signal once.
    delegate.setModelData(combo, &model, Cell());
    EXPECT_EQ(Cell().data().toString(), QStringLiteral("Two"));
    EXPECT_EQ(Cell().data(ComboIndexRole).toInt(), 1);
    EXPECT_EQ(changed.count(), 1);

    // Pair entries: icon of key 1, text of key 0, data of the combo-data key.
    CMultiPairData entry;
    entry.InsertPairData(0, QStringLiteral("Hall"));
    entry.InsertPairData(ComboDataRole, 42);
    Set(ComboItemsRole, QVariant::fromValue(QList<CMultiPairData>{entry}));
    // ComboIndexRole 0 selects the single pair entry, so committing copies its ComboDataRole value
    // 42 into the cell.
    Set(ComboIndexRole, 0);
    auto* pairs = qobject_cast<CComboBox*>(delegate.createEditor(&parent, option, Cell()));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs->itemText(0), QStringLiteral("Hall"));
    delegate.setModelData(pairs, &model, Cell());
    EXPECT_EQ(Cell().data(ComboDataRole).toInt(), 42);
    EXPECT_TRUE(check.Failures().isEmpty()) << check.Failures().join('\n').toStdString();
}

TEST_F(TableDelegateTest, DateEditorsCommitRoleAndText)
{
    CTableDelegate delegate(&view);
    QWidget parent;
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 15));
    Set(DateTimeRole, when);
    auto* edit = qobject_cast<CDateTimeEdit*>(delegate.createEditor(&parent, option, Cell()));
    ASSERT_NE(edit, nullptr);
    // setEditorData loads DateTimeRole into the editor. After the value moves one day forward, the
    // commit writes it back and also writes the date alone, as year-month-day text without the
    // time, into EditRole.
    delegate.setEditorData(edit, Cell());
    EXPECT_EQ(edit->dateTime(), when);
    edit->setDateTime(when.addDays(1));
    delegate.setModelData(edit, &model, Cell());
    EXPECT_EQ(Cell().data(DateTimeRole).toDateTime(), when.addDays(1));
    EXPECT_EQ(Cell().data(Qt::EditRole).toString(), QStringLiteral("2024-03-01"));

    QStandardItemModel dates(1, 1);
    dates.setData(dates.index(0, 0), QDate(2023, 7, 1), DateRole);
    // The date editor is filled from DateRole on creation, without a setEditorData call.
    // Committing writes both DateRole and the display text.
    auto* dateEdit = qobject_cast<CYearMonthDayEdit*>(delegate.createEditor(&parent, option, dates.index(0, 0)));
    ASSERT_NE(dateEdit, nullptr);
    EXPECT_EQ(dateEdit->date(), QDate(2023, 7, 1));
    dateEdit->setDate(QDate(2023, 12, 24));
    delegate.setModelData(dateEdit, &dates, dates.index(0, 0));
    EXPECT_EQ(dates.index(0, 0).data(DateRole).toDate(), QDate(2023, 12, 24));
    EXPECT_EQ(dates.index(0, 0).data().toString(), QStringLiteral("2023-12-24"));
}

TEST_F(TableDelegateTest, ProgressAndColourCellsPaint)
{
    CTableDelegate delegate(&view);
    option.widget = &view;
    Set(ProgressRole, 37);
    Set(ButtonRole, QStringLiteral("ignored"));
    QImage image(500, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, Cell());
    }
    // Nothing is drawn within the 2-pixel inset.
    EXPECT_EQ(image.pixel(100, 20), QColor(Qt::white).rgba());
    // The progress value is cleared so the next paint takes the colour path. The pixmap set next
    // covers x 104 to 119, where the red is then read.
    model.setData(Cell(), QVariant(), ProgressRole);
    Set(Pixmap1Role, Square(16));
    Set(CellColorRole, QColor(Qt::red));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        delegate.paint(&painter, option, Cell());
    }
    EXPECT_EQ(image.pixel(110, 20), QColor(Qt::red).rgba());  // fill covers the pixmap
}

TEST_F(TableDelegateTest, ViewReachesOwnHandlersByName)
{
    // The delegate is parented to the view, which frees it.
    auto* delegate = new CMoreRightPixmapDelegate(&view);
    view.setItemDelegate(delegate);
    Set(Pixmap1Role, Square(16));
    Set(Pixmap1TipRole, QStringLiteral("Recording"));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(110, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    CItemDataRole hit = NoneRole;
    // Invoking OnMouseEvent by name through the meta-object shows a view can reach it without the
    // concrete type. A press at x 110 hits the first pixmap.
    ASSERT_TRUE(QMetaObject::invokeMethod(delegate, "OnMouseEvent", Qt::DirectConnection,
                                          Q_RETURN_ARG(Pellix::CItemDataRole, hit), Q_ARG(QMouseEvent*, &press),
                                          Q_ARG(QAbstractItemView*, &view), Q_ARG(QStyleOptionViewItem, option),
                                          Q_ARG(QModelIndex, Cell())));
    EXPECT_EQ(hit, Pixmap1Role);
    // An invalid index or a null event yields NoneRole.
    EXPECT_EQ(delegate->OnMouseEvent(&press, &view, option, QModelIndex()), NoneRole);
    EXPECT_EQ(delegate->OnMouseEvent(nullptr, &view, option, Cell()), NoneRole);

    struct Case {
        QPointF pos;
        Qt::CursorShape cursor;
    };
    // Hovering the pixmap shows a pointing hand, and elsewhere an arrow.
    const Case cases[] = {{QPointF(110, 20), Qt::PointingHandCursor}, {QPointF(300, 20), Qt::ArrowCursor}};
    for (const Case& c : cases) {
        QHoverEvent move(QEvent::HoverMove, c.pos, c.pos);
        delegate->OnHoverEvent(&move, &view, option, Cell());
        EXPECT_EQ(view.cursor().shape(), c.cursor) << c.pos.x();
    }
    // HandCursorRole makes the whole cell show the hand, even at x 300 away from the pixmap. A
    // leave event resets the cursor to the arrow.
    Set(HandCursorRole, true);
    QHoverEvent move(QEvent::HoverMove, QPointF(300, 20), QPointF(300, 20));
    delegate->OnHoverEvent(&move, &view, option, Cell());
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(), QPointF());
    delegate->OnHoverEvent(&leave, &view, option, Cell());
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);

    // A tooltip over the pixmap shows the pixmap's own tip.
    QHelpEvent overPixmap(QEvent::ToolTip, QPoint(110, 5), QPoint(110, 5));
    EXPECT_TRUE(delegate->helpEvent(&overPixmap, &view, option, Cell()));
    // A null event is not handled.
    EXPECT_FALSE(delegate->helpEvent(nullptr, &view, option, Cell()));
}
