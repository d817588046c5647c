// A radio button; Brantel--CRadioButton in style sheets.
#pragma once

#include <QRadioButton>

namespace Brantel {

class CRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit CRadioButton(QWidget *parent = nullptr);
    explicit CRadioButton(const QString &text, QWidget *parent = nullptr);
};

} // namespace Brantel
