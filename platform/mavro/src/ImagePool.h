// Reuses the picture buffers handed to the presenter: a buffer is taken
// again once the GUI no longer holds it, so steady playback allocates no
// memory per frame.
#pragma once

#include "mavro/Mavro.h"

#include <QImage>

#include <array>
#include <map>

namespace mavro {

class ImagePool {
public:
    QImage Take(DAVO_HWND window, const QSize &size)
    {
        auto &pool = m_pools[window];
        for (QImage &img : pool)
            if (img.size() == size && img.isDetached())
                return img;
        for (QImage &img : pool)
            if (img.isNull() || img.isDetached()) {
                img = QImage(size, QImage::Format_RGB32);
                return img;
            }
        return QImage(size, QImage::Format_RGB32);
    }

private:
    std::map<DAVO_HWND, std::array<QImage, 3>> m_pools;
};

} // namespace mavro
