// Writes a PNG picture as a Windows icon file (the program's window icon).
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dl-pngtoico IN.png OUT.ico\n");
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]));
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "ico");
    if (image.isNull() || !writer.write(image)) {
        std::fprintf(stderr, "dl-pngtoico: cannot convert %s: %s\n", argv[1], qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
