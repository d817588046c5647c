#pragma once

#include "pellix/itemviews/CTreeView.h"

namespace Pellix {

// Plain tree for a location combo box: no root decoration, grid lines or header.
class CComboBoxTreeView : public CTreeView {
    Q_OBJECT
public:
    explicit CComboBoxTreeView(QWidget* parent = nullptr);
};

}  // namespace Pellix
