#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CLineEdit.h"

namespace Pellix {

// Password field: no paste, copy or cut and no context menu.
class PELLIX_EXPORT CPasswordLineEdit : public CLineEdit {
    Q_OBJECT
public:
    explicit CPasswordLineEdit(QWidget* parent = nullptr);
    ~CPasswordLineEdit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace Pellix
