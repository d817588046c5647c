// Entry of the download program: started by the video program from its own
// folder, without arguments.
#include "download/engine/CCustomStyle.h"
#include "download/engine/CDlHooks.h"
#include "download/ui/CDownloader.h"

#include "CDownloaderInstance.h"
#include "CDownloaderLifetime.h"
#include "CQuitOnSignal.h"
#include "LeavingTip.h"
#include "fontmap/FontMap.h"
#include "halvane/HalvaneSettings.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "pellix/foundation/CFile.h"
#include "qttranslation/QtTranslation.h"
#include "rellik/Rellik.h"
#include "stelk/Stelk.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QResource>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>

#include <memory>
#include <string>
#include <vector>

namespace {

void ShutdownTressic()
{
    TressicShutdown();
}

void StopRellik()
{
    rellik::stop();
}

QStringList FilesIn(const QString &folder, const QString &pattern = QString())
{
    QDir dir(folder);
    if (!pattern.isEmpty())
        dir.setNameFilters({pattern});
    return dir.entryList(QDir::Files, QDir::Unsorted);
}

// Exit codes of a start that leaves without running.
constexpr int kExitNoAnswer = 1;
constexpr int kExitNoLock = 2;

// Tells the user why this start leaves, for as long as the tip shows (a
// quit signal ends it sooner); returns the exit code.
int ShowLeavingTip(CDownloaderInstance::Start start, QApplication &app)
{
    downloader::ShowLeavingTip(start);
    QTimer::singleShot(downloader::kLeavingTipMs, &app, &QCoreApplication::quit);
    app.exec();
    return start == CDownloaderInstance::Start::NoLock ? kExitNoLock : kExitNoAnswer;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    // The quit signals are caught only once this start has been decided: a
    // start waiting for another program holds nothing, and a quit signal
    // ends it at once.
    ::signal(SIGPIPE, SIG_IGN);
    // Download sessions receive their ranges faster than real time.
    halvane::SetDownloadProcess(true);

    QApplication app(argc, argv);
    const QString appDir = QCoreApplication::applicationDirPath();
    fontmap::InstallFontSubstitutions();
    // Qt's own texts (the folder chooser, standard buttons) in Chinese.
    qttranslation::InstallQtTranslation();

    // Installed for the program's whole run; each one leaves the application
    // when it is destroyed, before the application itself.
    std::vector<std::unique_ptr<QTranslator>> translators;
    const QString languageDir = QStringLiteral("%1/language/zh_CN").arg(appDir);
    for (const QString &name : FilesIn(languageDir, QStringLiteral("*.qm"))) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(name, languageDir))
            continue;
        QCoreApplication::installTranslator(translator.get());
        QCoreApplication::processEvents();
        translators.push_back(std::move(translator));
    }

    TressicInit(QDir(appDir).absoluteFilePath(QStringLiteral("log4cxx.properties")).toUtf8().constData());
    rellik::start();
    // The log's last lines are still on their way when a thread crashes.
    rellik::setLastStep([] { tressic::WriteQueuedLinesOnCrash(); });
    rellik::setDumpFolder(appDir.toLocal8Bit().toStdString());
    rellik::setOption(39783);
    // At the end: the window, then Rellik, then Tressic.
    CDownloaderLifetime lifetime(&ShutdownTressic, &StopRellik);
    stelk::init("zelmclient.1", "127.0.0.1");

    // One program per user, decided before the task databases are opened: a
    // second start brings the first one's window to the front and leaves.
    CDownloaderInstance instance;
    const CDownloaderInstance::Start start = instance.Claim(QObject::tr("zelm_client_dl_window_title").toStdString());
    CQuitOnSignal::InstallHandlers();
    switch (start) {
    case CDownloaderInstance::Start::Raised:
        return 0;
    case CDownloaderInstance::Start::NoAnswer:
    case CDownloaderInstance::Start::NoLock:
        std::fprintf(stderr, "Downloader: %s: this start leaves\n", instance.Reason().c_str());
        break;
    case CDownloaderInstance::Start::Own:
        instance.KeepUntilExit();
        break;
    }

    QDir::setCurrent(appDir);
    QCoreApplication::addLibraryPath(QStringLiteral("./plugins"));
    QResource::registerResource(QStringLiteral("./skin/redblack/rcc/guiresource.rcc"));
    QResource::registerResource(QStringLiteral("./skin/redblack/rcc/Downloader.rcc"));
    QResource::registerResource(QStringLiteral("./skin/redblack/rcc/timebar_default.rcc"));

    const QString toolkitQss = QStringLiteral(":/qss/Pellix/");
    const QString skinQss = QStringLiteral("./skin/redblack/qss/");
    // The toolkit hosts' sheet first: it gives the search field its buttons'
    // pictures; the toolkit's and the skin's sheets may refine it.
    QString sheet = Pellix::CFile::ReadAll(QStringLiteral(":/Pellix/Host.qss"));
    sheet += Pellix::CFile::ReadAll(FilesIn(toolkitQss), toolkitQss);
    sheet += Pellix::CFile::ReadAll(FilesIn(skinQss), skinQss);
    app.setStyleSheet(sheet);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/Downloader/Resources/ambrel.ico")));
    QApplication::setStyle(new CCustomStyle());

    CDlHooks::SetNoticeFunction(
        [](Pellix::InfoTipsData &tip) { Pellix::CInfoDlg::ShowInformationAtScreenRightBottom_V3(tip); });

    CQuitOnSignal quitOnSignal;
    if (start != CDownloaderInstance::Start::Own)
        return ShowLeavingTip(start, app);
    return lifetime.Run(
        [&quitOnSignal] {
            auto window = std::make_unique<CDownloader>();
            // Logout, shutdown or kill: save and leave without the question.
            CDownloader *shown = window.get();
            QObject::connect(&quitOnSignal, &CQuitOnSignal::SigQuitRequested, shown,
                             [shown](int) { shown->SaveAndCloseNow(); });
            shown->show();
            return window;
        },
        [&app] { return app.exec(); });
}
