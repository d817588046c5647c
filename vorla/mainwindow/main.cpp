// Entry of the video program: started by the host control with its pipe id
// as the only argument.
#include "CMainWindow.h"
#include "CQuitOnSignal.h"

#include "fontmap/FontMap.h"
#include "qtstart/QtStart.h"
#include "tressic/Tressic.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qtstart::WithoutGl();
    // First, so a host that ends us during start-up still gets a clean exit.
    CQuitOnSignal::InstallHandlers();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    // The style sheets name Windows faces; map them before any widget exists.
    fontmap::InstallFontSubstitutions();
    TressicInit("log4cxx.properties");
    int rc = 0;
    {
        CQuitOnSignal quitOnSignal;
        CMainWindow window;
        window.ShowAtStart();
        rc = app.exec();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "event loop left (%d)", rc);
    }
    TressicShutdown();
    return rc;
}
