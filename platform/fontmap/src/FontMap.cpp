#include "fontmap/FontMap.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMutex>

namespace fontmap {

const QStringList &MappedFamilies()
{
    static const QStringList names{// The UI face and its spellings in style sheets.
                                   QStringLiteral("Microsoft YaHei UI"), QStringLiteral("MicrosoftYaHeiUI"),
                                   QStringLiteral("MicrosoftYaHeiUISemibold"), QStringLiteral("Microsoft YaHei"),
                                   QStringLiteral("MicrosoftYaHei"), QStringLiteral("微软雅黑"),
                                   // Song and FangSong faces: fontconfig would give these a serif.
                                   QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("宋体"),
                                   QStringLiteral("新宋体"), QStringLiteral("FangSong"), QStringLiteral("仿宋"),
                                   // Latin UI faces.
                                   QStringLiteral("Segoe UI"), QStringLiteral("Segoe UI Semibold"),
                                   QStringLiteral("Arial"), QStringLiteral("Aparajita"),
                                   // Names that only a Linux build of the original used.
                                   QStringLiteral("wenquanyi"), QStringLiteral("bold")};
    return names;
}

const QStringList &PreferredFaces()
{
    // Noto Sans CJK carries Latin, so one face draws mixed texts; DejaVu Sans
    // is the Latin face every set-up here has.
    static const QStringList faces{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                                   QStringLiteral("DejaVu Sans")};
    return faces;
}

QStringList InstalledStandIns()
{
    const QStringList installed = QFontDatabase().families();
    QStringList found;
    for (const QString &face : PreferredFaces()) {
        if (installed.contains(face, Qt::CaseInsensitive)) {
            found << face;
        }
    }
    if (found.isEmpty()) {
        found << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }
    return found;
}

QStringList InstallFontSubstitutions()
{
    static QMutex mutex;
    static QStringList installed;
    QMutexLocker lock(&mutex);
    if (!installed.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        return installed;
    }
    installed = InstalledStandIns();
    for (const QString &name : MappedFamilies()) {
        QFont::insertSubstitutions(name, installed);
    }
    return installed;
}

} // namespace fontmap
