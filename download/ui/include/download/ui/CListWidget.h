// The download window's status list (outside namespace Pellix, beside the
// toolkit's Pellix::CListWidget): a plain list widget the style sheet
// addresses by class.
#pragma once

#include <QListWidget>

class CListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit CListWidget(QWidget *parent = nullptr);
};
