/*
 * Checks the item, model and list-view extensions. For CStandardItem it covers display overrides,
 * the disabled look and locale-aware ordering. For CStandardItemModel it covers header keyword
 * highlighting, role mappings and the key-role removal signal. It also checks the row height and
 * scroll bar classes of CListView and CListWidget. Each test builds its own model, and the keyword
 * test keeps a ModelCheck on the model throughout.
 */
#include "ModelCheck.h"
#include "pellix/foundation/CHorScrollBar.h"
#include "pellix/foundation/CVerScrollBar.h"
#include "pellix/itemviews/CItemDataRole.h"
#include "pellix/itemviews/CListView.h"
#include "pellix/itemviews/CListWidget.h"
#include "pellix/itemviews/CStandardItem.h"
#include "pellix/itemviews/CStandardItemModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Pellix;

TEST(StandardItem, OverridesAndDisabledLook)
{
    CStandardItemModel model;
    auto* item = new CStandardItem(QStringLiteral("own"));
    model.appendRow(item);
    // DisplayOverrideRole takes precedence over the item's own text for both data(DisplayRole) and
    // text().
    item->setData(QStringLiteral("shown"), DisplayOverrideRole);
    EXPECT_EQ(item->data(Qt::DisplayRole).toString(), QStringLiteral("shown"));
    EXPECT_EQ(item->text(), QStringLiteral("shown"));
    // An edit through the model is stored while the override is set. Clearing the override then
    // reveals the edited text, not the original "own".
    model.setData(model.index(0, 0), QStringLiteral("edited"), Qt::EditRole);
    EXPECT_EQ(item->data(Qt::EditRole).toString(), QStringLiteral("edited"));
    item->setData(QVariant(), DisplayOverrideRole);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("edited"));

    const QVariant normal = item->data(Qt::ForegroundRole);
    // Disabling makes StandardItemFlagsRole read 0 and swaps the foreground to the palette's
    // disabled window-text brush, yet leaves the editable flag set. Enabling again restores the
    // earlier foreground exactly.
    item->SetEnabled(false);
    EXPECT_EQ(item->data(StandardItemFlagsRole).toInt(), 0);
    EXPECT_EQ(item->data(Qt::ForegroundRole).value<QBrush>(),
              QApplication::palette().brush(QPalette::Disabled, QPalette::WindowText));
    EXPECT_TRUE(item->flags() & Qt::ItemIsEditable);
    item->SetEnabled(true);
    EXPECT_EQ(item->data(StandardItemFlagsRole).toInt(), 32);
    EXPECT_EQ(item->data(Qt::ForegroundRole), normal);

    // clone and the model's item prototype both yield CStandardItem, so items the model creates
    // for itself keep the subclass behaviour.
    std::unique_ptr<QStandardItem> copy(item->clone());
    EXPECT_NE(dynamic_cast<CStandardItem*>(copy.get()), nullptr);
    EXPECT_NE(dynamic_cast<const CStandardItem*>(model.itemPrototype()), nullptr);
}

TEST(StandardItem, LocaleAwareSorting)
{
    CStandardItem b(QStringLiteral("b")), a(QStringLiteral("A")), c(QStringLiteral("c"));
    // Locale collation puts "A" before "b"; plain comparison would not.
    EXPECT_EQ(a < b, QString::localeAwareCompare("A", "b") < 0);
    // With locale awareness off, the item's < falls back to plain QString comparison.
    a.SetLocalAware(false);
    EXPECT_EQ(a < b, QStringLiteral("A") < QStringLiteral("b"));
    CStandardItemModel model;
    model.appendRow(new CStandardItem(QStringLiteral("c")));
    model.appendRow(new CStandardItem(QStringLiteral("B")));
    model.appendRow(new CStandardItem(QStringLiteral("a")));
    model.sort(0);
    QStringList order;
    for (int r = 0; r < 3; ++r) {
        order << model.item(r)->text();
    }
    // The expected order is computed with localeAwareCompare instead of being written out, so the
    // test holds under any system locale.
    QStringList expected{"c", "B", "a"};
    std::sort(expected.begin(), expected.end(),
              [](const QString& x, const QString& y) { return QString::localeAwareCompare(x, y) < 0; });
    EXPECT_EQ(order, expected);
}

TEST(StandardItemModel, KeywordsMappingAndRoleRemoval)
{
    CStandardItemModel model;
    PellixItemViewsTest::ModelCheck check(&model);
    model.appendRow({new CStandardItem(QStringLiteral("Back Door")), new CStandardItem(QStringLiteral("2"))});
    model.appendRow({new CStandardItem(QStringLiteral("Office")), new CStandardItem(QStringLiteral("3"))});
    const QVariant plain = model.index(0, 0).data(Qt::ForegroundRole);
    // Header filter keywords on column 0 highlight matching cells. "door" matches "Back Door"
    // regardless of case and colours it, while "Office" keeps its plain foreground.
    model.setHeaderData(0, Qt::Horizontal, QStringList{"door"}, HeaderFilterRole);
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(220, 82, 82, 255));
    EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole), plain);
    // A keyword list holding only empty strings removes the highlight.
    model.setHeaderData(0, Qt::Horizontal, QStringList{QString(), QString()}, HeaderFilterRole);
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole), plain);

    // Column 0's tooltip is mapped to column 1's display text, so row 1 reports "3".
    model.AddMapping(0, Qt::ToolTipRole, 1, Qt::DisplayRole);
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("3"));

    // Setting a value emits nothing. Clearing it with an empty QVariant emits once, with the
    // cleared role as the second argument.
    QSignalSpy removed(&model, &CStandardItemModel::SignalRemoveKeyRole);
    model.setData(model.index(0, 0), QStringLiteral("tip"), Qt::ToolTipRole);
    EXPECT_EQ(removed.count(), 0);
    model.setData(model.index(0, 0), QVariant(), Qt::ToolTipRole);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), int(Qt::ToolTipRole));

    // A width given as an int is stored and read back as a double.
    model.setHeaderData(0, Qt::Horizontal, 120, HeaderWidthRole);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, HeaderWidthRole).type(), QVariant::Double);
    model.OnRemoveAllRows();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(check.Failures().isEmpty());
}

TEST(ListView, RowHeightAndModelSignal)
{
    CListView view;
    CStandardItemModel model;
    model.appendRow(new CStandardItem(QStringLiteral("one")));
    model.appendRow(new CStandardItem(QStringLiteral("two")));
    QSignalSpy changed(&view, &CListView::SignalModelChanged);
    view.setModel(&model);
    // Setting the same model a second time still emits, so the count is two.
    view.setModel(&model);
    EXPECT_EQ(changed.count(), 2);
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The view is shown and exposed first, so visualRect reflects laid-out rows, each 34 pixels
    // high.
    EXPECT_EQ(view.visualRect(model.index(0, 0)).height(), 34);
    // Both views swap in the library's own scroll bar classes for horizontal and vertical
    // scrolling.
    EXPECT_NE(qobject_cast<CHorScrollBar*>(view.horizontalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<CVerScrollBar*>(view.verticalScrollBar()), nullptr);

    CListWidget list;
    list.addItem(QStringLiteral("x"));
    EXPECT_NE(qobject_cast<CVerScrollBar*>(list.verticalScrollBar()), nullptr);
    EXPECT_NE(qobject_cast<CHorScrollBar*>(list.horizontalScrollBar()), nullptr);
}
