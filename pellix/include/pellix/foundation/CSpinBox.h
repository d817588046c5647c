#pragma once

#include "pellix/PellixExport.h"

#include <QSpinBox>

namespace Pellix {

// Spin box with 18 x 12 pixel up and down buttons.
class PELLIX_EXPORT CSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CSpinBox(QWidget* parent = nullptr);
    ~CSpinBox() override;
};

}  // namespace Pellix
