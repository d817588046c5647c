/*
 * Wraps CTableView around its own CTreeViewModel and offers helpers that address cells by
 * top-level row and column. setModel is overridden to do nothing, so the model built in the
 * constructor stays in place and every helper forwards to it. Columns appear on demand through
 * SetText, SetItemWidget and the header setters, because the model's index() rejects any column at
 * or past its column count.
 */
#include "pellix/itemviews/CTableWidget.h"

#include "pellix/itemviews/CTreeViewItem.h"
#include "pellix/itemviews/CTreeViewModel.h"

namespace Pellix {

CTableWidget::CTableWidget(QWidget* parent) : CTableView(parent)
{
    m_pModel = new CTreeViewModel(this);
    // Calls the base setModel directly, because this class's own setModel discards its argument.
    QTreeView::setModel(m_pModel);
}

CTableWidget::~CTableWidget() = default;

// Ignores outside models so that m_pModel stays the model behind every helper.
void CTableWidget::setModel(QAbstractItemModel* /*model*/) {}

CTreeViewModel* CTableWidget::TableModel() const { return m_pModel; }

QModelIndex CTableWidget::GetIndex(int row, int column, const QModelIndex& parent)
{
    return m_pModel->index(row, column, parent);
}

int CTableWidget::TopLevelItemCount() const { return m_pModel->rowCount(); }

// Inserts at row 0, so the new row goes to the top and existing rows shift down.
bool CTableWidget::AddTopLevelItem() { return m_pModel->insertRows(0, 1); }

int CTableWidget::AddBottomLevelItem()
{
    const int row = TopLevelItemCount();
    // Appends one row and returns its number. For example, with 3 rows the new row is 3; the
    // result is -1 if the model refuses.
    return m_pModel->insertRows(row, 1) ? row : -1;
}

void CTableWidget::AddTopLevelItems(const QList<CTreeViewItem*>& items) const
{
    if (items.isEmpty()) {
        return;
    }
    // Appends after the last row. The model reparents the items to its root, which then deletes
    // them on removal or Clear.
    m_pModel->insertRows(TopLevelItemCount(), items, QModelIndex());
}

void CTableWidget::TakeBottomLevelRow()
{
    const int rows = TopLevelItemCount();
    if (rows > 0) {
        m_pModel->removeRows(rows - 1, 1);
    }
}

int CTableWidget::InsertItem(int row)
{
    // A row equal to the count is rejected, so this cannot append; AddBottomLevelItem does that.
    if (row < 0 || row >= TopLevelItemCount()) {
        return -1;
    }
    m_pModel->insertRows(row, 1);
    return row;
}

bool CTableWidget::RemoveItem(int row)
{
    if (row < 0 || row >= TopLevelItemCount()) {
        return false;
    }
    return m_pModel->removeRows(row, 1);
}

void CTableWidget::EnsureColumn(int column)
{
    // Adds a single column at index column. The model accepts this only when column is at most the
    // current count: with 2 columns, column 2 is added but column 4 is not.
    if (column >= m_pModel->columnCount()) {
        m_pModel->insertColumns(column, 1);
    }
}

void CTableWidget::SetText(int row, int column, const QString& text)
{
    EnsureColumn(column);
    const QModelIndex index = m_pModel->index(row, column);
    if (index.isValid()) {
        // EditRole is stored as DisplayRole by the item, so GetText reads the text back. The text
        // is also copied into the tooltip.
        m_pModel->setData(index, text, Qt::EditRole);
        m_pModel->setData(index, text, Qt::ToolTipRole);
    }
}

QString CTableWidget::GetText(int row, int column)
{
    const QModelIndex index = m_pModel->index(row, column);
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
}

void CTableWidget::SetMaxLength(int row, int column, int length)
{
    m_pModel->setData(m_pModel->index(row, column), length, MaxLengthRole);
}

void CTableWidget::SetColumnCount(int count)
{
    QStringList labels;
    for (int i = 0; i < count; ++i) {
        // Default labels are the column numbers; for example, count 3 gives "0", "1" and "2".
        labels << QString::number(i);
    }
    SetHeaderLabels(labels);
}

void CTableWidget::SetHeaderLabels(const QStringList& labels)
{
    for (int i = 0; i < labels.size(); ++i) {
        // Each pass inserts a fresh column at i before labeling it, so existing columns shift
        // right rather than being relabeled.
        m_pModel->insertColumns(i, 1);
        m_pModel->setHeaderData(i, Qt::Horizontal, labels.at(i), Qt::ToolTipRole);
        m_pModel->setHeaderData(i, Qt::Horizontal, labels.at(i), Qt::DisplayRole);
    }
}

bool CTableWidget::SetHeaderLabel(int section, const QString& text)
{
    m_pModel->setHeaderData(section, Qt::Horizontal, text, Qt::ToolTipRole);
    return m_pModel->setHeaderData(section, Qt::Horizontal, text, Qt::DisplayRole);
}

void CTableWidget::SetHeaderCheckable(int section, bool checkable)
{
    m_pModel->setHeaderData(section, Qt::Horizontal, checkable, HeaderCheckRole);
}

void CTableWidget::SetHeaderCheckState(int section, bool checked)
{
    // 2 and 0 are the values of Qt::Checked and Qt::Unchecked.
    m_pModel->setHeaderData(section, Qt::Horizontal, checked ? 2 : 0, Qt::CheckStateRole);
    const QString text = m_pModel->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    // Drops a leading two-space prefix from the label, so "  Name" becomes "Name". Other labels
    // stay as they are.
    if (text.startsWith(QLatin1String("  "))) {
        m_pModel->setHeaderData(section, Qt::Horizontal, text.mid(2), Qt::DisplayRole);
    }
}

bool CTableWidget::SetCheckState(int row, int column, bool checked)
{
    const QModelIndex index = m_pModel->index(row, column);
    if (!index.isValid()) {
        return false;
    }
    return m_pModel->setData(index, checked ? 2 : 0, Qt::CheckStateRole);
}

void CTableWidget::SetButtonState(int row, int column, const QPixmap& pixmap)
{
    const QModelIndex index = m_pModel->index(row, column);
    if (index.isValid()) {
        // The pixmap is stored under Pixmap1Role only for existing cells; no column is created
        // here.
        m_pModel->setData(index, pixmap, Pixmap1Role);
    }
}

void CTableWidget::SetItemWidget(int row, int column, QWidget* widget)
{
    EnsureColumn(column);
    const QModelIndex index = m_pModel->index(row, column);
    if (index.isValid()) {
        // The view takes ownership of the widget and shows it over the cell.
        setIndexWidget(index, widget);
    }
}

CTreeViewItem* CTableWidget::GetItemFromIndex(const QModelIndex& index)
{
    // Invalid indexes give nullptr, not the root item that GetItem would otherwise return.
    return index.isValid() ? m_pModel->GetItem(index) : nullptr;
}

Qt::ItemFlags CTableWidget::GetFlags(int row, int column)
{
    const QModelIndex index = m_pModel->index(row, column);
    // Unset flags fall back to the item's defaults, which are not editable.
    return index.isValid() ? m_pModel->GetItem(index)->GetFlags(column) : Qt::ItemFlags();
}

void CTableWidget::SetFlags(int row, int column, Qt::ItemFlags flags)
{
    const QModelIndex index = m_pModel->index(row, column);
    if (index.isValid()) {
        m_pModel->GetItem(index)->SetFlags(column, flags);
    }
}

bool CTableWidget::SetUserDefineData(int row, int column, const QVariant& value, int role)
{
    // No validity check is made here, because the model's setData returns false for an invalid
    // index.
    return m_pModel->setData(m_pModel->index(row, column), value, role);
}

QVariant CTableWidget::GetUserDefineData(int row, int column, int role)
{
    return m_pModel->data(m_pModel->index(row, column), role);
}

// Resets the model. All rows are deleted, but columns and header data stay.
void CTableWidget::Clear() { m_pModel->Clear(); }

}  // namespace Pellix
