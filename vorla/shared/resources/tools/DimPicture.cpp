// Draws the disabled look of a tool-bar picture: the same picture with its
// coverage scaled down, so it reads as dimmed on any background.
//   vorla-dimpicture IN.png OUT.png OPACITY     (OPACITY above 0, below 1)
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

int Fail(const QString &message)
{
    std::fprintf(stderr, "vorla-dimpicture: %s\n", qPrintable(message));
    return 1;
}

QImage Dimmed(const QImage &picture, double opacity)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), qRound(qAlpha(line[x]) * opacity));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return Fail(QStringLiteral("usage: vorla-dimpicture IN.png OUT.png OPACITY"));
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    const double opacity = QString::fromLocal8Bit(argv[3]).toDouble(&ok);
    if (!ok || opacity <= 0 || opacity >= 1)
        return Fail(QStringLiteral("the opacity must lie between 0 and 1, not \"%1\"").arg(argv[3]));
    const QImage picture(in);
    if (picture.isNull())
        return Fail(QStringLiteral("cannot read the picture %1").arg(in));
    if (!Dimmed(picture, opacity).save(out, "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
