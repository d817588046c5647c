// Gallery of the toolkit's widgets: one tab per registered page.
//   pellix-gallery                  shows the gallery
//   pellix-gallery --screenshot DIR  writes one PNG per page into DIR and exits;
//                                    fails on a missing picture, file or glyph
#include "GalleryLookCheck.h"
#include "GalleryPage.h"

#include "qtstart/QtStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {

// The gallery is a host of the toolkit: like the download program, it gives
// the toolkit's widgets their pictures through the host style sheet.
void ApplyHostStyleSheet(QApplication& app)
{
    QFile sheet(QStringLiteral(":/Pellix/Host.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    } else {
        qWarning("Cannot open file %s", qPrintable(sheet.fileName()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qtstart::WithoutGl();
    QApplication app(argc, argv);
    QString shotDir;
    const QStringList args = app.arguments();
    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        shotDir = args.at(shot + 1);
        GalleryLookCheck::Start();
    }
    ApplyHostStyleSheet(app);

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
        QStringList problems;
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            // Dialogs size themselves when first shown; let the page lay out again after that.
            for (int pass = 0; pass < 3; ++pass) {
                QApplication::processEvents();
            }
            const QString name = tabs.tabText(i).replace(QLatin1Char(' '), QLatin1Char('_')).toLower();
            if (!tabs.grab().save(
                    QDir(shotDir).filePath(QStringLiteral("%1_%2.png").arg(i, 2, 10, QLatin1Char('0')).arg(name)))) {
                ++failures;
            }
            for (const QString& problem : GalleryLookCheck::ProblemsOf(tabs.widget(i))) {
                problems << tabs.tabText(i) + QStringLiteral(": ") + problem;
            }
        }
        problems << GalleryLookCheck::ProblemsOf(tabs.tabBar()) << GalleryLookCheck::RecordedProblems();
        for (const QString& problem : problems) {
            std::fprintf(stderr, "look: %s\n", qPrintable(problem));
        }
        app.exit(failures == 0 && problems.isEmpty() ? 0 : 1);
    });
    return app.exec();
}
