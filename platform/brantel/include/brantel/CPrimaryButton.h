// The highlighted (confirm) button; Brantel--CPrimaryButton in style sheets.
#pragma once

#include "brantel/CPushButton.h"

namespace Brantel {

class CPrimaryButton : public CPushButton {
    Q_OBJECT
public:
    explicit CPrimaryButton(QWidget *parent = nullptr);
    explicit CPrimaryButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace Brantel
