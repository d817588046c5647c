// Entry of the installation notice: shows it until the user confirms.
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
    qtstart::WithoutGl();
    QApplication app(argc, argv);
    InitResources();
    QApplication::setWindowIcon(QIcon(":/toolimage/res/app.ico"));
    Orlune notice;
    notice.show();
    return app.exec();
}
