#pragma once

#include "pellix/PellixExport.h"

#include <QSlider>

namespace Pellix {

// Slider that jumps to a click on its groove, can show its value in a tip
// while hovered, and reports press, release and a value changed in between.
class PELLIX_EXPORT CSlider : public QSlider {
    Q_OBJECT
public:
    explicit CSlider(QWidget* parent = nullptr);
    explicit CSlider(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CSlider() override;

    void SetToolTipVisible(bool visible);
    // The coordinate along the slider.
    int GetPick(const QPoint& point) const;
    // Value of a handle whose leading edge sits at `pos`.
    int PixelPosToRangeValue(int pos) const;

public Q_SLOTS:
    virtual void OnShowToolTip(int iValue);

Q_SIGNALS:
    void SignalValueChangedReleased(int iValue);
    void SignalPressed();
    void SignalReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;

    bool ToolTipVisible() const { return m_bToolTipVisible; }

private:
    void Init();

    bool m_bToolTipVisible = false;
    int m_iPressValue = -1;
};

}  // namespace Pellix
