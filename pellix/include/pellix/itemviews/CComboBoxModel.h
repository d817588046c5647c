#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CCombination_Model.h"

namespace Pellix {

// Combination model for a combo box's list: an item "All" first, then the
// rows of the added sources. Never owns the added sources. GUI thread only.
class PELLIX_EXPORT CComboBoxModel : public CCombination_Model {
    Q_OBJECT
public:
    explicit CComboBoxModel(QObject* parent = nullptr);
    ~CComboBoxModel() override;

    bool AddComboBoxModel(QAbstractItemModel* model);
};

}  // namespace Pellix
