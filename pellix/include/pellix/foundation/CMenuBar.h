#pragma once

#include "pellix/PellixExport.h"

#include <QMenuBar>

namespace Pellix {

// Menu bar whose empty area passes presses, moves and releases on to the
// parent (a frameless window can then be dragged by it).
class PELLIX_EXPORT CMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit CMenuBar(QWidget* parent = nullptr);
    ~CMenuBar() override;

private:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    bool m_bPressedOnEmpty = false;
};

}  // namespace Pellix
