// Draws the resources that the toolkit loads as PNG or GIF while their artwork
// is kept as SVG:
//   pellix-drawart IN.svg OUT.png WIDTHxHEIGHT
//   pellix-drawart IN.svg OUT.gif WIDTHxHEIGHT@FRAMES   a looping animation:
//                                                     the picture turned a
//                                                     1/FRAMES turn each frame
#include "qtstart/QtStart.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cstdio>

namespace {

constexpr int kFrameDelayCs = 10;  // hundredths of a second per animation frame

QImage Draw(QSvgRenderer& renderer, QSize size, qreal turnDegrees)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(turnDegrees);
    painter.translate(-size.width() / 2.0, -size.height() / 2.0);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// GIF of frames of one size. Index 0 is transparent; the other 255 hold the
// frames' own opaque colours when they fit (flat artwork has few), else a
// 6 x 6 x 6 colour cube.
class GifWriter {
public:
    GifWriter(QSize size, const QList<QImage>& frames) : m_size(size)
    {
        ChoosePalette(frames);
        m_out.append("GIF89a");
        Word(size.width());
        Word(size.height());
        m_out.append(char(0xF7));  // global table of 256 colours
        m_out.append(char(0));     // background: index 0
        m_out.append(char(0));
        for (int i = 0; i < 256; ++i) {
            const QRgb rgb = m_palette.value(i, qRgb(0, 0, 0));
            m_out.append(char(qRed(rgb))).append(char(qGreen(rgb))).append(char(qBlue(rgb)));
        }
        m_out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
        for (const QImage& frame : frames) {
            AddFrame(frame);
        }
    }

    QByteArray Finish() { return m_out + char(0x3B); }

private:
    static bool Opaque(QRgb pixel) { return qAlpha(pixel) >= 128; }

    void ChoosePalette(const QList<QImage>& frames)
    {
        QVector<QRgb> colours;
        for (const QImage& frame : frames) {
            for (int y = 0; y < frame.height() && colours.size() <= 255; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb rgb = line[x] | 0xFF000000u;
                    if (Opaque(line[x]) && !colours.contains(rgb)) {
                        colours << rgb;
                    }
                }
            }
        }
        m_exact = colours.size() <= 255;
        m_palette = {qRgb(0, 0, 0)};
        if (m_exact) {
            m_palette += colours;
            return;
        }
        for (int cube = 0; cube < 216; ++cube) {
            m_palette << qRgb(cube / 36 * 51, cube / 6 % 6 * 51, cube % 6 * 51);
        }
    }

    int IndexOf(QRgb pixel) const
    {
        if (!Opaque(pixel)) {
            return 0;
        }
        if (m_exact) {
            return m_palette.indexOf(pixel | 0xFF000000u);
        }
        auto level = [](int value) { return (value + 25) / 51; };
        return 1 + level(qRed(pixel)) * 36 + level(qGreen(pixel)) * 6 + level(qBlue(pixel));
    }

    void AddFrame(const QImage& image)
    {
        m_out.append("\x21\xF9\x04\x09", 4);  // disposal: restore to background; transparent index given
        Word(kFrameDelayCs);
        m_out.append(char(0)).append(char(0));
        m_out.append(char(0x2C));
        Word(0);
        Word(0);
        Word(m_size.width());
        Word(m_size.height());
        m_out.append(char(0));
        WritePixels(image);
    }

    void Word(int value) { m_out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF)); }

    // LZW with 9-bit codes only: a clear code before the table would grow to
    // 10 bits. Larger, but trivially right, and the pictures are small.
    void WritePixels(const QImage& image)
    {
        constexpr int kClear = 256;
        constexpr int kEnd = 257;
        constexpr int kLiteralsPerClear = 250;
        QByteArray bytes;
        quint32 bits = 0;
        int bitCount = 0;
        auto code = [&](int value) {
            bits |= quint32(value) << bitCount;
            bitCount += 9;
            while (bitCount >= 8) {
                bytes.append(char(bits & 0xFF));
                bits >>= 8;
                bitCount -= 8;
            }
        };
        int sinceClear = kLiteralsPerClear;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (sinceClear == kLiteralsPerClear) {
                    code(kClear);
                    sinceClear = 0;
                }
                code(IndexOf(line[x]));
                ++sinceClear;
            }
        }
        code(kEnd);
        if (bitCount > 0) {
            bytes.append(char(bits & 0xFF));
        }
        m_out.append(char(8));  // minimum code size
        for (int at = 0; at < bytes.size(); at += 255) {
            const QByteArray block = bytes.mid(at, 255);
            m_out.append(char(block.size())).append(block);
        }
        m_out.append(char(0));
    }

    QSize m_size;
    QVector<QRgb> m_palette;
    bool m_exact = false;
    QByteArray m_out;
};

int Fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "pellix-drawart: %s %s\n", what, qPrintable(path));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qtstart::WithoutGl();
    // Texts in the artwork need the font database, which needs a platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QRegularExpressionMatch form =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+))?$")).match(args.value(3));
    const QSize size(form.captured(1).toInt(), form.captured(2).toInt());
    const int frames = form.captured(3).toInt();
    const bool gif = args.value(2).endsWith(QLatin1String(".gif"));
    if (args.size() != 4 || !form.hasMatch() || size.isEmpty() || gif != (frames > 0)) {
        std::fprintf(stderr, "usage: pellix-drawart IN.svg OUT.png WIDTHxHEIGHT\n"
                             "       pellix-drawart IN.svg OUT.gif WIDTHxHEIGHT@FRAMES\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        return Fail("cannot read", args.at(1));
    }
    if (!gif) {
        return Draw(renderer, size, 0).save(args.at(2), "PNG") ? 0 : Fail("cannot write", args.at(2));
    }
    QList<QImage> images;
    for (int i = 0; i < frames; ++i) {
        images << Draw(renderer, size, 360.0 * i / frames);
    }
    GifWriter writer(size, images);
    QFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(writer.Finish()) < 0) {
        return Fail("cannot write", args.at(2));
    }
    return 0;
}
