// The reference of vorla_idle_memory: a plain Qt window and nothing else of
// ours loaded (linked with Qt alone; the font mapping and the GL switch are
// compiled in). It starts without GL and maps the Windows font names as the
// video program does, shows one frameless window of the size given on the
// command line (device pixels, as the X server reports the program's) with
// texts in the program's faces, and writes "painted" once the window has
// been painted; then it idles until it is ended.
//
// Usage: bare_qt_window <width> <height>
#include "fontmap/FontMap.h"
#include "qtstart/QtStart.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

class PaintedOnce : public QWidget {
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        std::printf("painted\n");
        std::fflush(stdout);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    qtstart::WithoutGl();
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    const QStringList args = QCoreApplication::arguments();
    const QSize device(args.value(1).toInt(), args.value(2).toInt());
    if (device.isEmpty()) {
        std::fprintf(stderr, "usage: bare_qt_window <width> <height>\n");
        return 2;
    }
    PaintedOnce window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    // The program draws in the system's face and, where its style sheets name
    // a Windows face, in the one the mapping above points it at.
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Vorla 0123456789")));
    QFont face(QStringLiteral("Microsoft YaHei UI"));
    face.setPixelSize(12);
    auto *mapped = new QLabel(QString::fromUtf8("预览中 拉伸 流畅 旗舰店 大门 0123456789"));
    mapped->setFont(face);
    layout->addWidget(mapped);
    window.winId();
    window.resize(device / window.devicePixelRatioF());
    window.show();
    return app.exec();
}
