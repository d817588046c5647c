/*
 * Helpers shared by the widget tests. Registry collects test factories, SaveShot writes PNG
 * screenshots under ./screenshots, the skin helpers load the dark resource package, and Compose
 * paints several top-level windows onto one image.
 */
#include "TestSupport.h"

#include "brantel/BrantelResource.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

namespace BrantelTest {

std::vector<Factory> &Registry()
{
    // A function-local static is built on first call, so Register objects in other files can add
    // factories during static initialisation in any order.
    static std::vector<Factory> factories;
    return factories;
}

bool SaveShot(const QImage &image, const QString &name)
{
    // mkpath creates the folder if needed, so the save does not fail on a fresh run.
    QDir().mkpath(QStringLiteral("screenshots"));
    return image.save(QStringLiteral("screenshots/brantel_%1.png").arg(name));
}

bool SaveShot(QWidget *widget, const QString &name)
{
    return SaveShot(widget->grab().toImage(), name);
}

QString SkinPackagePath()
{
    return qEnvironmentVariable("SUITE_BIN_DIR") + QStringLiteral("/rcc/guiresourceDark.rcc");
}

QString SkinStyleSheet()
{
    QString sheet;
    Brantel::InitResource(SkinPackagePath(), sheet, false);
    return sheet;
}

QImage Compose(const std::vector<QWidget *> &windows, const QColor &backdrop)
{
    QRect area;
    for (QWidget *w : windows)
        area |= w->geometry();
    // The union of the windows' geometries gets an 8 px backdrop margin on each side.
    area.adjust(-8, -8, 8, 8);
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(backdrop);
    QPainter painter(&image);
    for (QWidget *w : windows)
        painter.drawImage(w->geometry().topLeft() - area.topLeft(), w->grab().toImage());
    return image;
}

} // namespace BrantelTest
