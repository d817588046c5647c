/*
 * Builds a one-column combined model whose first source is a one-row model holding a non-editable,
 * unchecked "All" item; AddComboBoxModel adds further models and returns AddModel's result.
 */
#include "pellix/itemviews/CComboBoxModel.h"

#include "pellix/itemviews/CItemDataRole.h"

#include <QStandardItemModel>

namespace Pellix {

CComboBoxModel::CComboBoxModel(QObject* parent) : CCombination_Model(parent)
{
    SetColumnCount(1);
    auto* allModel = new QStandardItemModel(this);
    auto* all = new QStandardItem(tr("All"));
    all->setToolTip(tr("All"));
    all->setData(int(Qt::Unchecked), CheckStateDataRole);
    all->setEditable(false);
    allModel->appendRow(all);
    AddModel(allModel);
}

CComboBoxModel::~CComboBoxModel() = default;

bool CComboBoxModel::AddComboBoxModel(QAbstractItemModel* model) { return AddModel(model); }

}  // namespace Pellix
