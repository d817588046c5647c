// Gallery of the toolkit's widgets: one tab per registered page.
//   pellix-gallery                  shows the gallery
//   pellix-gallery --screenshot DIR  writes one PNG per page into DIR and exits
#include "GalleryPage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString shotDir;
    const QStringList args = app.arguments();
    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        shotDir = args.at(shot + 1);
    }

    QTabWidget tabs;
    tabs.setWindowTitle(QStringLiteral("Pellix gallery"));
    tabs.resize(960, 680);
    const QList<GalleryPageInfo> pages = GalleryPages();
    for (const GalleryPageInfo& page : pages) {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(page.factory(area));
        tabs.addTab(area, page.title);
    }
    tabs.show();

    if (shotDir.isEmpty()) {
        return app.exec();
    }
    QDir().mkpath(shotDir);
    int failures = 0;
    QTimer::singleShot(200, [&] {
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            QApplication::processEvents();
            const QString name = tabs.tabText(i).replace(QLatin1Char(' '), QLatin1Char('_')).toLower();
            if (!tabs.grab().save(QDir(shotDir).filePath(QStringLiteral("%1_%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(name)))) {
                ++failures;
            }
        }
        app.exit(failures == 0 ? 0 : 1);
    });
    return app.exec();
}
