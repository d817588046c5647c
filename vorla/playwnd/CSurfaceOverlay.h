// What a video surface paints over the player's picture: while the surface
// owns its painting, the black background and the status text; during a
// rectangle drag, the rubber band. It covers the surface and takes no input,
// so the picture the player paints into the surface stays underneath.
#pragma once

#include <QWidget>

class CPlayWidget;

class CSurfaceOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CSurfaceOverlay(CPlayWidget *surface);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaintText(QPainter &painter, const QString &text);

    CPlayWidget *m_surface;
};
