// The start-time editor of the download range: a CTimeLineEdit edited by keys
// and the wheel, without spin buttons, the hour section selected on focus.
#pragma once

#include "brantel/CTimeLineEdit.h"

namespace Brantel {

class CSingleTimeEdit : public CTimeLineEdit {
    Q_OBJECT
public:
    explicit CSingleTimeEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace Brantel
