// The arithmetic of a surface's digital zoom: wheel steps about the pointer
// and left-button pans turn into the displayed region of the picture.
// A plain value object; GUI thread only, inside the surface.
#pragma once

#include "stLocationPos.h"

#include <QPoint>

class QMouseEvent;
class QWheelEvent;

class DigitalZoom {
public:
    // Results of OnWheel.
    enum WheelResult { kRegion = 0, kAtMax = 1, kAtMin = -1, kNoRegion = 2 };

    struct Box {
        int width = 0;  // displayed picture width
        int height = 0; // displayed picture height
        int x = 0;      // offsets in the surface
        int y = 0;
        bool IsValid() const { return width > 0 && height > 0; }
    };

    void OnPress(const QMouseEvent *event);
    // Fills `region` for the pan so far; false (nothing filled, nothing
    // changed but the moved flag) while a size is not positive.
    bool OnDrag(const QPoint &pos, int width, int height, stLocationPos &region);
    void OnRelease(const QMouseEvent *event);
    // A wheel step about the pointer. kAtMin leaves the whole picture in
    // `region` and the origin at (0, 0); kNoRegion means nothing changed
    // because the surface or the source has no size.
    int OnWheel(const QWheelEvent *event, int width, int height, stLocationPos &region);
    int OnWheelAt(int delta, const QPoint &pos, int width, int height, stLocationPos &region);
    void Step(bool in);
    Box Letterbox(int width, int height) const;
    void SetSourceSize(int width, int height);
    void SetViewSize(int width, int height);

    float Factor() const { return m_factor; }
    QPoint Origin() const { return m_origin; }
    int SourceWidth() const { return m_srcWidth; }
    int SourceHeight() const { return m_srcHeight; }

private:
    QPoint m_pressPoint;
    bool m_moved = false;
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    QPoint m_dragOrigin;
    QPoint m_origin;
    float m_factor = 1.0f;
};
