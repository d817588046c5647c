// Reuses the picture buffers handed to the presenter: a buffer is taken
// again once the GUI no longer holds it, so steady playback allocates no
// memory per frame.
#pragma once

#include "Presenter.h"
#include "mavro/Mavro.h"

#include <QImage>

#include <array>
#include <map>

namespace mavro {

class ImagePool {
public:
    // Buffers a window keeps: the picture shown, those waiting for the
    // display tick, and the one the port fills.
    static constexpr int kBuffers = 1 + Presenter::kQueuedPictures + 1;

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
                ++m_made;
                return Hand(img, bits);
            }
        QImage img(size, QImage::Format_RGB32);
        ++m_made;
        *bits = img.bits();
        return img;
    }
    // Buffers made so far (steady playback makes none).
    quint64 Made() const { return m_made; }

private:
    static QImage Hand(QImage &img, uchar **bits)
    {
        *bits = img.bits();
        return img;
    }

    std::map<DAVO_HWND, std::array<QImage, kBuffers>> m_pools;
    quint64 m_made = 0;
};

} // namespace mavro
