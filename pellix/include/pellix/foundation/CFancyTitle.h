/*
 * Declares the title-bar frame, whose mouse handlers share the press point and the flags below
 * between press, move and release.
 */
#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFrame.h"
#include "pellix/foundation/CWidgetSizeFactory.h"

namespace Pellix {

// Title bar behaviour: dragging moves the window, a double click (when
// enabled) toggles maximised or full screen.
class PELLIX_EXPORT CFancyTitle : public CFrame, public CWidgetSizeFactory {
    Q_OBJECT
public:
    explicit CFancyTitle(QWidget* parent = nullptr);
    ~CFancyTitle() override;

    void SetOpenWidgetMoveEnable(bool enable);
    void SetOpenDoubleClickEnable(bool enable);

public Q_SLOTS:
    void OnImitateDoubleClick();
    void OnScreenClick();

Q_SIGNALS:
    void SignalWndSizeStatusChanged();
    void SignalMoveChangingSize();
    void SignalMovingStateChanged(bool moving);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Starts at (-1, -1), before any press has been recorded.
    QPoint m_ptPress{-1, -1};
    // Starts true, so dragging moves the window from construction on.
    bool m_bMoveEnable = true;
    // Off by default, so a double click toggles nothing until SetOpenDoubleClickEnable(true) is
    // called.
    bool m_bDoubleClickEnable = false;
    bool m_bSystemMoveTried = false;
};

}  // namespace Pellix
