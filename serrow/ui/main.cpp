// Entry of the watchdog: one window and a tray icon; it ends only through the
// tray menu or SIGTERM.
#include "CQuitOnSignal.h"
#include "Serrow.h"

#include "qtstart/QtStart.h"
#include "qttranslation/QtTranslation.h"
#include "tressic/Tressic.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    qtstart::WithoutGl();
    CQuitOnSignal::InstallHandlers();
    QApplication app(argc, argv);
    // Qt's own texts (standard buttons, edit menus) in Chinese.
    qttranslation::InstallQtTranslation();
    TressicInitFromOwnFolder();
    QApplication::setWindowIcon(QIcon(":/toolimage/res/app.ico"));
    QApplication::setQuitOnLastWindowClosed(false);
    int rc = 0;
    {
        CQuitOnSignal quitOnSignal;
        Serrow window;
        window.show();
        rc = app.exec();
    }
    TressicShutdown();
    return rc;
}
