// Horizontal header of the task table; styled by class in the skin.
#pragma once

#include <QHeaderView>

class CTableViewHead : public QHeaderView {
    Q_OBJECT
public:
    explicit CTableViewHead(Qt::Orientation orientation, QWidget *parent = nullptr);
};
