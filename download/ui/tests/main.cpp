// Runs every test class of the download window's widgets in one program.
#include "ConfirmDialogTest.h"
#include "DelegateTest.h"
#include "FormTest.h"
#include "LookTest.h"
#include "SkinWidgetsTest.h"
#include "TaskTableTest.h"

#include "fontmap/FontMap.h"

#include <QApplication>
#include <QResource>
#include <QTest>

int main(int argc, char **argv)
{
    // The application must exist before the font substitutions, resources and widgets that the
    // tests use.
    QApplication app(argc, argv);
    fontmap::InstallFontSubstitutions();
    // The skin's packages, as the program registers them at start.
    const QString rcc = qEnvironmentVariable("SUITE_BIN_DIR") + "/skin/redblack/rcc/";
    // Each package is loaded from the skin folder under SUITE_BIN_DIR; a missing one stops the run
    // with qFatal before any test runs.
    for (const char *package : {"guiresource", "Downloader", "timebar_default"})
        if (!QResource::registerResource(rcc + package + ".rcc"))
            qFatal("cannot register %s.rcc from %s", package, qPrintable(rcc));
    // qExec returns the number of failed tests in its class. The classes run in turn on the same
    // arguments, and the sum sets the exit code: 1 when any test failed.
    int failed = 0;
    SkinWidgetsTest skin;
    failed += QTest::qExec(&skin, argc, argv);
    TaskTableTest table;
    failed += QTest::qExec(&table, argc, argv);
    DelegateTest delegate;
    failed += QTest::qExec(&delegate, argc, argv);
    ConfirmDialogTest confirm;
    failed += QTest::qExec(&confirm, argc, argv);
    FormTest form;
    failed += QTest::qExec(&form, argc, argv);
    LookTest look;
    failed += QTest::qExec(&look, argc, argv);
    return failed == 0 ? 0 : 1;
}
