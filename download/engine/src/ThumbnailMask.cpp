/*
 * Stamps a text across a picture file as a translucent, tilted grid. Layout sizes the grid from
 * the picture and text length, Draw paints it, and AddMaskByPath writes the result to a temporary
 * JPEG and renames it over the file, so a failure leaves the original untouched.
 */
#include "download/engine/ThumbnailMask.h"

#include "DlLog.h"

#include <QFile>
#include <QFont>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace {

const QColor kMaskColour(118, 130, 135, 70);
// The layout takes the sine of 45 radians (not degrees); kept, since it
// fixes how dense existing thumbnails are masked.
const double kSine = std::sin(45.0);

} // namespace

ThumbnailMask::Geometry ThumbnailMask::Layout(int width, int height, int textLength)
{
    Geometry g;
    const int d = int(width * kSine + height * kSine);
    // The trailing +1 keeps n at least 1, so the division by n on the next line cannot divide by
    // zero, even for an empty picture.
    g.n = d / ((kPointSize + 1) * (textLength + 1)) + 1;
    g.step = d / g.n + (kPointSize + 1) * 3;
    g.half = g.step / 2;
    return g;
}

void ThumbnailMask::Draw(QImage &picture, const QString &text)
{
    const int w = picture.width();
    const int h = picture.height();
    const Geometry g = Layout(w, h, text.length());
    QPainter painter(&picture);
    QFont font(QStringLiteral("微软雅黑"), kPointSize, 0);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(font);
    painter.setPen(kMaskColour);
    painter.resetTransform();
    painter.translate(w / 3, w / 3);
    // The rotation follows the translation, so the grid turns 315 degrees about (w/3, w/3) rather
    // than the top-left corner.
    painter.rotate(315);
    for (int i = 0; i < g.n; ++i)
        for (int j = 0; j < g.rows(); ++j)
            painter.drawText(w - g.step * i, h - g.half * j, text);
}

bool ThumbnailMask::AddMaskByPath(const QString &path, const QString &text)
{
    QImage picture;
    if (!picture.load(path)) {
        DL_LOG(TRESSIC_INFO, "load imgfile failed\n");
        return false;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    Draw(picture, text);
    const QString temporary = path + QStringLiteral(".mask.jpg");
    // A partly written temporary file is removed so no stray copy is left beside the picture.
    if (!picture.save(temporary, "jpg", 100)) {
        QFile::remove(temporary);
        DL_LOG(TRESSIC_WARN, "save masked picture failed\n");
        return false;
    }
    // rename() replaces the old picture in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        DL_LOG(TRESSIC_WARN, "replace picture with its masked copy failed\n");
        return false;
    }
    return true;
}
