#pragma once

#include "pellix/PellixExport.h"

#include <QScrollBar>

namespace Pellix {

// Slim scroll bar: 14 pixels across with a 4-pixel handle.
class PELLIX_EXPORT CScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit CScrollBar(QWidget* parent = nullptr);
    CScrollBar(Qt::Orientation orientation, QWidget* parent);
    ~CScrollBar() override;

private:
    void ApplyStyleSheet();
};

}  // namespace Pellix
