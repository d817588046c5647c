#pragma once

#include "pellix/PellixExport.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QVariant>

#include <vector>

namespace Pellix {

// One row of the toolkit's item store: per column a short list of (role, value)
// pairs, and owned child items. Items own their children, so they are not copyable.
class PELLIX_EXPORT CTreeViewItem {
public:
    explicit CTreeViewItem(CTreeViewItem* parent = nullptr);
    virtual ~CTreeViewItem();

    CTreeViewItem(const CTreeViewItem&) = delete;
    CTreeViewItem& operator=(const CTreeViewItem&) = delete;

    CTreeViewItem* Child(int row);
    int ChildCount() const;
    int ChildNumber() const;
    int ColumnCount() const;
    CTreeViewItem* parent() const;
    void SetParent(CTreeViewItem* parent);

    QVariant data(int column, int role) const;
    // Grows the columns as needed; false only for a negative column.
    bool SetData(int column, int role, const QVariant& value);

    bool InsertChildren(int position, int count, int columns);
    bool InsertChild(int position, CTreeViewItem* item);
    bool InsertChilds(int position, const QList<CTreeViewItem*>& items);
    bool InsertColumns(int position, int count);
    bool RemoveChildren(int position, int count);
    // Removes the columns that exist in [position, position + count) here and below.
    bool RemoveColumns(int position, int count);

    Qt::ItemFlags GetFlags(int column) const;
    void SetFlags(int column, Qt::ItemFlags flags);
    void SetEnabled(int column, bool enabled);

    void SetText(int column, const QString& text);
    void SetIcon(int column, const QIcon& icon);
    void SetToolTip(int column, const QString& text);
    void SetStatusTip(int column, const QString& text);
    void SetWhatsThis(int column, const QString& text);
    QFont font(int column) const;
    void SetTextAlignment(int column, int alignment);
    int TextAlignment(int column) const;
    void SetBackground(int column, const QBrush& brush);
    void SetBackgroundColor(int column, const QColor& color);
    QBrush Background(int column) const;
    QColor BackgroundColor(int column) const;
    void SetForeground(int column, const QBrush& brush);
    void SetTextColor(int column, const QColor& color);
    QBrush Foreground(int column) const;
    QColor TextColor(int column) const;
    void SetCheckBoxState(int column, Qt::CheckState state);
    void SetCheckBoxState(int column, bool checked);
    Qt::CheckState checkState(int column) const;

    static Qt::ItemFlags DefaultFlags();

protected:
    void ChangeFlags(int column, bool on, Qt::ItemFlags flags);

private:
    using Column = QList<QPair<int, QVariant>>;

    QList<CTreeViewItem*> m_listChildItems;
    CTreeViewItem* m_pParentItem = nullptr;
    std::vector<Column> m_vecItemData;
};

}  // namespace Pellix
