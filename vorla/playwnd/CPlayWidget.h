// The surface in which a play window's video is shown. The player hands the
// decoded pictures to it (by its native window id) and the surface paints the
// newest one itself, with the status text or the 3D-positioning rubber band
// over it; it turns mouse gestures into zoom regions, rectangles and fisheye
// steps.
#pragma once

#include "DigitalZoom.h"
#include "SINGLEMOUSEEVENT.h"
#include "stFisheyeParam.h"
#include "stLocationPos.h"
#include "stPointFrame.h"

#include <QRect>
#include <QWidget>

class QPainter;
class QPushButton;
class QTimer;

class CPlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit CPlayWidget(QWidget *parent = nullptr);
    ~CPlayWidget() override;

    void SetWndIndex(int index);
    void SetZoomSize(int width, int height);
    void SetMouseMode(int mode, bool flag = false);
    int GetMouseMode() const;
    // An empty text while playing hands the picture to the player: the
    // surface paints neither background nor text then. The first picture of
    // a play hands it to the player too, whatever the text; a text set while
    // a play shows stands over black.
    void SetShowText(const QString &text, bool playing);
    // Off: the player owns the picture (the newest frame, black until the
    // first; no background or text of the surface's own). On: the surface
    // paints its black background and text again.
    void SetSurfaceUpdates(bool enabled);
    void ClearText();
    void ShowErrorPanel(bool show, int errorCode);

    // For tests.
    QString ShowText() const { return m_text; }
    bool IsPlayerOwned() const { return m_playerOwned; }
    // The rubber band to draw now; empty when none.
    QRect RubberBand() const;
    bool IsDrawTimerActive() const;
    const DigitalZoom &Zoom() const { return m_zoom; }

signals:
    void SigMouseEvent(SINGLEMOUSEEVENT type);
    void SigMousePoint(stPointFrame stPoint);
    void SigPlayRegion(stLocationPos stLocation);
    void SigFisheyeParam(stFisheyeParam stParam);
    void SigSinglePlayAction(bool rePlay, int nIndex = -1);
    // A play's first picture is about to be painted (the paint follows at
    // once, in the same event).
    void SigFirstPicture();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private slots:
    void SlotSinglePlayAction(bool rePlay);
    void SlotDrawRectTimeout();

private:
    void BuildErrorPanel();
    bool ButtonShowsDetails() const;
    void SendRectangle(const QPoint &release);
    QPoint ClampToSurface(const QPoint &point) const;
    void PaintText(QPainter &painter, const QString &text);
    // What the surface paints of its own: whether the player's picture shows,
    // and the text over black.
    struct Look {
        bool playerOwned = false;
        QString text;
        bool operator==(const Look &other) const { return playerOwned == other.playerOwned && text == other.text; }
    };
    Look CurrentLook() const;
    void RefreshLook();
    void NoteLookPainted(const QPaintEvent *event);

    DigitalZoom m_zoom;
    int m_wndIndex = -1;
    QString m_text;
    bool m_playerOwned = false;
    // The look on the screen (or asked of the next paint); unknown after a
    // paint of part of the surface in another look.
    Look m_screenLook;
    bool m_screenLookKnown = false;
    bool m_lookCheckQueued = false;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    bool m_leftDown = false;
    bool m_moved = false;
    int m_mouseMode = 0;
    QWidget *m_errorPanel = nullptr;
    QPushButton *m_replayButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_widePanel = false;
    int m_errorCode = 0;
    QTimer *m_drawTimer = nullptr;
};
