// The library's plain button; style sheets address it as Brantel--CPushButton.
#pragma once

#include <QPushButton>

namespace Brantel {

class CPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit CPushButton(QWidget *parent = nullptr);
    explicit CPushButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace Brantel
