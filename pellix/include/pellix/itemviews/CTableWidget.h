/*
 * Table view whose cells live in a CTreeViewModel it keeps as m_pModel. The row-and-column methods
 * work on that model's CTreeViewItem rows, TableModel exposes the model, and GetItemFromIndex maps
 * a cell to its item.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CTableView.h"

#include <QPixmap>

namespace Pellix {

// These types are used only through pointers here, so forward declarations are enough.
class CTreeViewItem;
class CTreeViewModel;

// Table view over its own CTreeViewModel with a row-and-column API.
class PELLIX_EXPORT CTableWidget : public CTableView {
    Q_OBJECT
public:
    explicit CTableWidget(QWidget* parent = nullptr);
    ~CTableWidget() override;

    // Keeps the widget's own model.
    void setModel(QAbstractItemModel* model) override;

    QModelIndex GetIndex(int row, int column, const QModelIndex& parent = QModelIndex());
    int TopLevelItemCount() const;
    bool AddTopLevelItem();
    int AddBottomLevelItem();
    void AddTopLevelItems(const QList<CTreeViewItem*>& items) const;
    void TakeBottomLevelRow();
    int InsertItem(int row);
    bool RemoveItem(int row);
    void SetText(int row, int column, const QString& text);
    QString GetText(int row, int column);
    void SetMaxLength(int row, int column, int length);
    void SetColumnCount(int count);
    void SetHeaderLabels(const QStringList& labels);
    bool SetHeaderLabel(int section, const QString& text);
    void SetHeaderCheckable(int section, bool checkable);
    void SetHeaderCheckState(int section, bool checked);
    bool SetCheckState(int row, int column, bool checked);
    void SetButtonState(int row, int column, const QPixmap& pixmap);
    void SetItemWidget(int row, int column, QWidget* widget);
    CTreeViewItem* GetItemFromIndex(const QModelIndex& index);
    Qt::ItemFlags GetFlags(int row, int column);
    void SetFlags(int row, int column, Qt::ItemFlags flags);
    // role selects which data role of the cell is written; GetUserDefineData reads the same role
    // back.
    bool SetUserDefineData(int row, int column, const QVariant& value, int role);
    QVariant GetUserDefineData(int row, int column, int role);
    void Clear();

    CTreeViewModel* TableModel() const;

private:
    void EnsureColumn(int column);

    CTreeViewModel* m_pModel = nullptr;
};

}  // namespace Pellix
