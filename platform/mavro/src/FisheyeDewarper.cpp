/*
 * Builds a table giving, for each output pixel, the source pixel seen along that pixel's ray, then
 * renders by looking every pixel up in it. buildMap stores the sizes and view it was built for,
 * and Render rebuilds only when any of them differ; m_in starts as an invalid size, so the first
 * call with a real picture always builds. Pixels whose ray lies beyond the lens's 90 degree half
 * field, or lands off the source, come out black.
 */
#include "FisheyeDewarper.h"

#include <algorithm>
#include <cmath>

namespace mavro {

void FisheyeDewarper::buildMap(const QSize &in, float pan, float tilt, float zoom, const QSize &out)
{
    m_in = in;
    m_out = out;
    m_pan = pan;
    m_tilt = tilt;
    m_zoom = zoom;
    m_map.assign(size_t(out.width()) * size_t(out.height()), -1);
    const double radius = kCircleFill * std::min(in.width(), in.height()) / 2.0;
    // Equidistant lens: theta = pi/2, the edge of the 180 degree field, lands on the circle's
    // radius. Example: a 1000x800 picture gives radius 392 and lensFocal about 249.6.
    const double lensFocal = radius / (M_PI / 2.0);
    const double field = std::clamp(double(zoom), 0.1, 1.0) * kFullFieldDegrees * M_PI / 180.0;
    // Pinhole focal length that puts the field's edges on the output's left and right borders;
    // zoom 1 on a 640 wide view gives 320 / tan(60 degrees), about 184.8.
    const double viewFocal = (out.width() / 2.0) / std::tan(field / 2.0);
    const double yaw = std::clamp(double(pan), -1.0, 1.0) * M_PI / 2.0;
    const double pitch = std::clamp(double(tilt), -1.0, 1.0) * M_PI / 2.0;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    for (int row = 0; row < out.height(); ++row)
        for (int col = 0; col < out.width(); ++col) {
            // The view's ray, turned by the tilt (about x), then the pan (about y).
            const double x0 = col + 0.5 - out.width() / 2.0, y0 = row + 0.5 - out.height() / 2.0, z0 = viewFocal;
            const double y1 = y0 * cp - z0 * sp, z1 = y0 * sp + z0 * cp;
            const double x2 = x0 * cy + z1 * sy, z2 = -x0 * sy + z1 * cy;
            const double length = std::sqrt(x2 * x2 + y1 * y1 + z2 * z2);
            const double theta = std::acos(std::clamp(z2 / length, -1.0, 1.0));
            // Rays pointing behind the lens plane keep -1 and render black.
            if (theta > M_PI / 2.0)
                continue;
            const double r = lensFocal * theta;
            const double phi = std::atan2(y1, x2);
            const int u = int(std::floor(in.width() / 2.0 + r * std::cos(phi)));
            const int v = int(std::floor(in.height() / 2.0 + r * std::sin(phi)));
            // Guards the index against landing off the picture; such pixels keep -1.
            if (u >= 0 && v >= 0 && u < in.width() && v < in.height())
                m_map[size_t(row) * size_t(out.width()) + size_t(col)] = v * in.width() + u;
        }
}

QImage FisheyeDewarper::Render(const QImage &fisheye, float pan, float tilt, float zoom, const QSize &out)
{
    if (fisheye.isNull() || out.isEmpty())
        return QImage();
    // Exact float comparison: any change in the view, however small, rebuilds the whole map.
    if (fisheye.size() != m_in || out != m_out || pan != m_pan || tilt != m_tilt || zoom != m_zoom)
        buildMap(fisheye.size(), pan, tilt, zoom, out);
    const QImage source =
        fisheye.format() == QImage::Format_RGB32 ? fisheye : fisheye.convertToFormat(QImage::Format_RGB32);
    QImage view(out, QImage::Format_RGB32);
    // Rows may be padded, so they are addressed by bytesPerLine counted in 32-bit pixels, while
    // the map stores v * width + u and is split back into row and column here.
    const int stride = source.bytesPerLine() / 4;
    const QRgb *pixels = reinterpret_cast<const QRgb *>(source.constBits());
    for (int row = 0; row < out.height(); ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(view.scanLine(row));
        const int *map = m_map.data() + size_t(row) * size_t(out.width());
        for (int col = 0; col < out.width(); ++col) {
            const int offset = map[col];
            line[col] =
                offset < 0 ? qRgb(0, 0, 0) : pixels[(offset / source.width()) * stride + offset % source.width()];
        }
    }
    return view;
}

} // namespace mavro
