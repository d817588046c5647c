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
    // A picture of the size to fill through *bits. The pointer is taken while
    // the pool holds the only reference: asking the returned (shared) copy for
    // bits() would make QImage copy the whole picture first.
    QImage Take(DAVO_HWND window, const QSize &size, uchar **bits)
    {
        auto &pool = m_pools[window];
        for (QImage &img : pool)
            if (img.size() == size && img.isDetached())
                return Hand(img, bits);
        for (QImage &img : pool)
            if (img.isNull() || img.isDetached()) {
                img = QImage(size, QImage::Format_RGB32);
                return Hand(img, bits);
            }
        QImage img(size, QImage::Format_RGB32);
        *bits = img.bits();
        return img;
    }

private:
    static QImage Hand(QImage &img, uchar **bits)
    {
        *bits = img.bits();
        return img;
    }

    std::map<DAVO_HWND, std::array<QImage, 3>> m_pools;
};

} // namespace mavro
