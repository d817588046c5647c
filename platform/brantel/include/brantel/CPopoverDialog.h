// A frameless pop-over that stands beside a target rectangle (global
// coordinates) with an arrow pointing at the target's facing edge. The arrow
// is a small window of its own (kArrowBase wide, kArrowDepth deep) in the gap
// between body and target, so the body keeps its whole size for content.
// Near a screen edge the body slides along that edge to stay on screen (the
// arrow still points at the target), and it flips to the other side when the
// asked side has no room. GUI thread.
#pragma once

#include <QColor>
#include <QDialog>
#include <QRectF>

namespace Brantel {

class CPopoverArrow;

class CPopoverDialog : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(QColor borderColor READ BorderColor WRITE SetBorderColor)
public:
    // Where the pop-over stands relative to its target.
    enum PopoverDirection {
        PopoverLeft = 0,  // left of the target, arrow at the middle of its right edge
        PopoverBelow = 1, // below the target, arrow over the centre of its top edge
        PopoverRight = 2, // right of the target, arrow at the middle of its left edge
        PopoverAbove = 7, // above the target, arrow under the centre of its bottom edge
    };
    static constexpr int kArrowBase = 20;
    static constexpr int kArrowDepth = 10;

    explicit CPopoverDialog(QWidget *parent = nullptr, PopoverDirection direction = PopoverAbove);
    ~CPopoverDialog() override;

    void setPopoverDirection(PopoverDirection direction);
    PopoverDirection Direction() const { return m_direction; }
    // The side actually used after the last placement (flipped near an edge).
    PopoverDirection PlacedDirection() const { return m_placed; }
    void setTargetRect(const QRectF &globalRect);
    QRectF TargetRect() const { return m_target; }

    // The global point the arrow's tip touches, and the arrow window.
    QPoint ArrowTip() const { return m_arrowTip; }
    QWidget *ArrowWidget() const;

    QColor BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const QColor &color);
    QColor BorderColor() const { return m_border; }
    void SetBorderColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void Place();
    void PlaceArrow();
    QRect ScreenArea() const;

    PopoverDirection m_direction;
    PopoverDirection m_placed;
    QRectF m_target;
    QPoint m_arrowTip;
    QPoint m_arrowOffset; // arrow window position relative to the body
    QColor m_background{0x33, 0x33, 0x33};
    QColor m_border{0x55, 0x55, 0x55};
    CPopoverArrow *m_pArrow;
    bool m_placing = false;
};

} // namespace Brantel
