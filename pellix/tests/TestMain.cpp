// Test program of the toolkit: GoogleTest cases from every folder's list, run
// inside one QApplication (offscreen under ctest).
#include "TestSupport.h"

#include "qtstart/QtStart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace PellixTest {

namespace {
// A function-local static, so registrars running in other files' static initializers find the map
// already constructed, whatever the order of initialization.
QMap<QString, ChildRoutine>& Routines()
{
    static QMap<QString, ChildRoutine> s_routines;
    return s_routines;
}
QString g_program;
}  // namespace

ChildRegistrar::ChildRegistrar(const char* name, ChildRoutine routine)
{
    Routines().insert(QString::fromLatin1(name), std::move(routine));
}

// Relaunches g_program, which main sets before the tests run. A child that does not finish within
// 30 s, or that crashes, is killed and the call returns -1. Standard error is forwarded to this
// process.
int RunChild(const QString& name, const QStringList& args, QByteArray* output)
{
    QProcess process;
    process.setProgram(g_program);
    process.setArguments(QStringList{QStringLiteral("--pellix-child=") + name} + args);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        return -1;
    }
    if (output) {
        *output = process.readAllStandardOutput();
    }
    return process.exitCode();
}

}  // namespace PellixTest

int main(int argc, char** argv)
{
    qtstart::WithoutGl();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // sizeof(kChild) - 1 drops the terminating NUL, so only the prefix is compared and the rest of
    // argv[1] is taken as the routine name.
    const char kChild[] = "--pellix-child=";
    if (argc > 1 && std::strncmp(argv[1], kChild, sizeof(kChild) - 1) == 0) {
        QApplication app(argc, argv);
        const QString name = QString::fromLocal8Bit(argv[1] + sizeof(kChild) - 1);
        QStringList args = app.arguments().mid(2);
        auto it = PellixTest::Routines().find(name);
        // Exit code 125 marks a routine name that no registrar added.
        return it == PellixTest::Routines().end() ? 125 : it.value()(args);
    }

    // Settings written by the tests (and their children) stay in a private folder.
    QTemporaryDir configHome;
    // Set before the QApplication and the tests start. Child processes inherit this environment,
    // so they share the same folder.
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

    QApplication app(argc, argv);
    PellixTest::g_program = QCoreApplication::applicationFilePath();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
