// Entry of the video program: started by the host control with its pipe id
// as the only argument.
#include "CMainWindow.h"
#include "CQuitOnSignal.h"
#include "CocoaNativeEventFilter.h"
#include "GlobalApplication.h"
#include "ProgramStart.h"

#include "CPublicConfig.h"
#include "brantel/BrantelResource.h"
#include "fontmap/FontMap.h"
#include "qttranslation/QtTranslation.h"
#include "qtstart/QtStart.h"
#include "tressic/Tressic.h"

#include <QIcon>
#include <QTranslator>
#include <QtPlugin>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// Every play window's style sheets make icons of the same dozen files.
Q_IMPORT_PLUGIN(SharedFileIconPlugin)

int main(int argc, char *argv[])
{
    startup::LimitAllocatorPools();
    startup::FixAllocatorThresholds();
    qtstart::WithoutGl();
    // First, so a host that ends us during start-up still gets a clean exit.
    CQuitOnSignal::InstallHandlers();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    startup::ApplyScaleFactor();
    GlobalApplication app(argc, argv);
    // The style sheets name Windows faces; map them before any widget exists.
    fontmap::InstallFontSubstitutions();
    TressicInitFromOwnFolder();
    startup::RouteQtMessagesToLog();
    QApplication::setWindowIcon(QIcon(QString::fromLatin1(startup::kProgramIcon)));

    // Qt's own texts (file dialogs, standard buttons) in Chinese; the
    // program's translation, installed after it, is searched first.
    if (qttranslation::InstallQtTranslation().isEmpty())
        TRESSIC_LOGF(TRESSIC_WARN, "CVorla", "Qt's own texts stay in English: no %s in Qt's translation folder",
                     qttranslation::TranslationName().toUtf8().constData());
    // Installed for the program's whole run; goes before the application.
    QTranslator translator;
    if (translator.load(QStringLiteral("vorla_zh.qm"), QCoreApplication::applicationDirPath())) {
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::processEvents();
    }
    QString styleSheet;
    Brantel::InitResource(QCoreApplication::applicationDirPath() + QStringLiteral("/rcc/guiresourceDark.rcc"),
                          styleSheet, false);
    app.setStyleSheet(styleSheet);

    int rc = 0;
    std::chrono::steady_clock::time_point quitting;
    {
        CQuitOnSignal quitOnSignal;
        CMainWindow window;
        app.SetMainWindow(&window);
        window.ShowAtStart();
        startup::StartCrashReports(CPublicConfig::GetInstance()->IsDumpSwitch());
        CocoaNativeEventFilter filter(&window);
        app.installNativeEventFilter(&filter);
        rc = app.exec();
        quitting = std::chrono::steady_clock::now();
        app.removeNativeEventFilter(&filter);
        app.SetMainWindow(nullptr);
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "event loop left (%d)", rc);
    }
    // Settings written on their own thread are in the file before we end,
    // unless another program holds the file past the bound (counted from
    // the end of the event loop): they are given up then (the log names
    // them), and the write under way ends with us rather than holding the
    // quit.
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quitting);
    const bool written = CPublicConfig::GetInstance()->FinishPendingWrites(
        std::max(std::chrono::milliseconds(0), CPublicConfig::kQuitWriteWait - waited));
    TressicShutdown();
    if (!written) {
        std::fflush(nullptr);
        std::quick_exit(rc);
    }
    return rc;
}
