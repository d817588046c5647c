// Entry of the installation notice: shows it until the user confirms.
#include "CQuitOnSignal.h"
#include "Orlune.h"

#include "qtstart/QtStart.h"

#include <QApplication>
#include <QIcon>

// Q_INIT_RESOURCE must be called outside any namespace.
static void InitResources()
{
    Q_INIT_RESOURCE(orlune);
}

int main(int argc, char *argv[])
{
    // A standard error nobody reads (Qt's warnings go there) ends nothing,
    // and SIGTERM closes the notice as its button does.
    CQuitOnSignal::InstallHandlers();
    qtstart::WithoutGl();
    QApplication app(argc, argv);
    CQuitOnSignal quitOnSignal;
    QObject::connect(&quitOnSignal, &CQuitOnSignal::SigQuitRequested, &app, &QCoreApplication::quit);
    InitResources();
    QApplication::setWindowIcon(QIcon(":/toolimage/res/app.ico"));
    Orlune notice;
    notice.show();
    return app.exec();
}
