// A line editor; Brantel--CLineEdit in style sheets.
#pragma once

#include <QLineEdit>

namespace Brantel {

class CLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CLineEdit(QWidget *parent = nullptr);

    void setPlaceholder(const QString &text) { setPlaceholderText(text); }
};

} // namespace Brantel
