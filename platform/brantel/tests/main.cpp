// Runs every registered Qt Test object in one QApplication, offscreen, with
// the program's skin applied as the program applies it at start-up.
#include "TestSupport.h"

#include <QApplication>
#include <QtTest>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(BrantelTest::SkinStyleSheet());
    int failed = 0;
    for (const auto &make : BrantelTest::Registry()) {
        std::unique_ptr<QObject> tests = make();
        failed += QTest::qExec(tests.get(), argc, argv);
    }
    return failed;
}
