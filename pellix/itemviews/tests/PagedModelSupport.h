#pragma once

// Builds CTreeViewModel tables for the proxy and paged-view tests.
#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>

namespace PellixItemViewsTest {

// One row per entry; each entry holds the row's column texts.
inline std::unique_ptr<Pellix::CTreeViewModel> MakeTable(const QList<QStringList>& rows, int columns)
{
    auto model = std::make_unique<Pellix::CTreeViewModel>();
    for (int c = 0; c < columns; ++c) {
        model->setHeaderData(c, Qt::Horizontal, QStringLiteral("C%1").arg(c));
    }
    QList<Pellix::CTreeViewItem*> items;
    for (const QStringList& texts : rows) {
        auto* item = new Pellix::CTreeViewItem;
        for (int c = 0; c < columns; ++c) {
            item->SetText(c, texts.value(c));
        }
        items << item;
    }
    if (!items.isEmpty()) {
        model->insertRows(0, items);
    }
    return model;
}

// n rows "Row 0".."Row n-1" with a second column "gate N".
inline std::unique_ptr<Pellix::CTreeViewModel> MakeNumberedTable(int n)
{
    QList<QStringList> rows;
    for (int i = 0; i < n; ++i) {
        rows << QStringList{QStringLiteral("Row %1").arg(i), QStringLiteral("gate %1").arg(i)};
    }
    return MakeTable(rows, 2);
}

inline QStringList ColumnTexts(const QAbstractItemModel& model, int column = 0, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) {
        out << model.index(r, column).data(role).toString();
    }
    return out;
}

}  // namespace PellixItemViewsTest
