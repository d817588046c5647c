#include "PictureDecoder.h"

#include <QImageReader>

namespace Pellix {

QImage DecodePictureForBox(const QString& path, const QSize& box, qint64 maxPixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > maxPixels) {
        return QImage();
    }
    if (full.isValid() && box.width() > 0 && box.height() > 0 &&
        (full.width() > box.width() || full.height() > box.height())) {
        // The label stretches the picture over its box, so the box size is all we keep.
        reader.setScaledSize(box.boundedTo(full));
    }
    return reader.read();
}

}  // namespace Pellix
