#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace Pellix {

// Decodes a picture file at most at the size of the box it is shown in
// (JPEG decodes at reduced size); a file whose header announces more than
// maxPixels pixels, or that does not decode, gives a null image.
QImage DecodePictureForBox(const QString& path, const QSize& box, qint64 maxPixels);

}  // namespace Pellix
