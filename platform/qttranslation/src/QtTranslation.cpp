#include "qttranslation/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QVariant>

namespace qttranslation {

namespace {
const char kInstalledProperty[] = "_suite_qt_translation";
} // namespace

QString TranslationName()
{
    return QStringLiteral("qtbase_zh_CN");
}

QString InstallQtTranslation()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return QString();
    // Kept on the application, not in a static: the toolkit's library holds
    // a copy of this code of its own, and the translator goes with the
    // application.
    const QVariant done = app->property(kInstalledProperty);
    if (done.isValid())
        return done.toString();
    QString file;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QLatin1String(kInstalledProperty));
    if (translator->load(TranslationName(), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        file = translator->filePath();
    } else {
        delete translator;
    }
    app->setProperty(kInstalledProperty, file);
    return file;
}

void UninstallQtTranslation()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    delete app->findChild<QTranslator *>(QLatin1String(kInstalledProperty), Qt::FindDirectChildrenOnly);
    app->setProperty(kInstalledProperty, QVariant());
}

} // namespace qttranslation
