// Plain widget that paints its style-sheet background (background, border,
// border-image rules), and a frameless window with no system menu when it
// has no parent. Base of the download program's windows and panels.
#pragma once

#include <QWidget>

class CQssWidget : public QWidget {
    Q_OBJECT
public:
    explicit CQssWidget(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
