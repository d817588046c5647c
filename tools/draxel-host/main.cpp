// draxel-host: loads the host control library beside it, embeds the video
// program in its window and drives it from a script or standard input.
#include "CDraxelHost.h"

#include "halvane/HalvaneSettings.h"
#include "qtstart/QtStart.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char *argv[])
{
    qtstart::WithoutGl();
    QCommandLineParser parser;
    parser.setApplicationDescription("Test host of the host control library");
    parser.addHelpOption();
    QCommandLineOption scriptOption("script", "Script file (default: standard input).", "FILE");
    QCommandLineOption shotOption("screenshot", "Save a picture of the host window before quitting.", "FILE");
    // The default is the text "60000"; it is converted and checked only after the application has
    // taken its options.
    QCommandLineOption timeoutOption("timeout", "Give up after MS milliseconds (default 60000).", "MS", "60000");
    QCommandLineOption catalogueOption("catalogue",
                                       "Catalogue of the simulated cloud (JSON) for the page and the program.", "FILE");
    QCommandLineOption afterShotOption(
        "after-screenshot",
        "Run COMMAND (with /bin/sh) after each screenshot line of the script, with DRAXEL_SCREENSHOT, "
        "DRAXEL_HOST_WINDOW and DRAXEL_PROGRAM_WINDOW set; the script goes on when it ends, and a failure "
        "is an error line.",
        "COMMAND");
    parser.addOptions({scriptOption, shotOption, timeoutOption, catalogueOption, afterShotOption});
    {
        // The usage needs no display. The rest waits for the application,
        // which takes Qt's own options (-platform …) out first.
        QCoreApplication parseApp(argc, argv);
        // parse() is used here, not process(), so options meant for Qt do not end the run at this
        // point. Only a set --help goes to process(), which prints the usage and exits.
        if (parser.parse(parseApp.arguments()) && parser.isSet(QStringLiteral("help")))
            parser.process(parseApp);
    }
    // Called before the QApplication is built, so the move is in place before the application
    // starts.
    CDraxelHost::KeepStdoutForEvents();
    QApplication app(argc, argv);
    // This second pass sees the arguments after Qt has removed its own options. process() ends the
    // program on an option it does not know.
    parser.process(app);

    bool timeoutOk = false;
    const int timeoutMs = parser.value(timeoutOption).toInt(&timeoutOk);
    // For example "--timeout 0" or "--timeout abc" gives an error line and exit code 1 before any
    // library is loaded.
    if (!timeoutOk || timeoutMs <= 0) {
        CDraxelHost::PrintLine({{"host", "error"},
                                {"message", "--timeout needs a number of milliseconds above 0, not \"" +
                                                parser.value(timeoutOption) + "\""}});
        return 1;
    }

    if (parser.isSet(catalogueOption)) {
        // The program, started later, inherits the setting.
        const QString file = QFileInfo(parser.value(catalogueOption)).absoluteFilePath();
        std::string error;
        if (!halvane::SetCatalogueFile(file.toStdString(), &error)) {
            CDraxelHost::PrintLine({{"host", "error"}, {"message", QString::fromStdString(error)}});
            return 1;
        }
        // The variable is set only after SetCatalogueFile accepted the file, and it carries the
        // absolute path so the program finds the same file.
        qputenv("HALVANE_CATALOGUE", file.toLocal8Bit());
    }

    CDraxelHost host;
    host.SetScreenshotFile(parser.value(shotOption));
    host.SetAfterScreenshot(parser.value(afterShotOption));
    QString error;
    // CreateControl runs only if Load succeeded. Both write into the same error string, so the
    // line names whichever step failed.
    if (!host.Load(&error) || !host.CreateControl(&error)) {
        CDraxelHost::PrintLine({{"host", "error"}, {"message", error}});
        return 1;
    }

    // Fires once, timeoutMs after this point, and hands exit code 3 to Fail, unlike the code 1 of
    // the setup errors above.
    QTimer::singleShot(timeoutMs, &host, [&host] { host.Fail(QStringLiteral("the run took too long"), 3); });

    // For a script file this stays a default-constructed, non-joinable thread.
    std::thread reader;
    if (parser.isSet(scriptOption)) {
        QFile file(parser.value(scriptOption));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            CDraxelHost::PrintLine({{"host", "error"}, {"message", "cannot read " + file.fileName()}});
            return 1;
        }
        QTextStream in(&file);
        in.setCodec("UTF-8");
        int number = 0;
        // The whole file is parsed and queued before the event loop starts. A bad line therefore
        // ends the process with code 1 before any queued line has run.
        while (!in.atEnd()) {
            ST_SCRIPT_LINE line;
            QString lineError;
            // Blank and comment lines still advance the line count, so error messages give the
            // file's own line numbers.
            if (CHostScript::ParseLine(in.readLine(), ++number, line, &lineError))
                host.AddLine(line);
            else if (!lineError.isEmpty()) {
                CDraxelHost::PrintLine({{"host", "error"}, {"message", lineError}});
                return 1;
            }
        }
        host.EndOfInput();
    } else {
        // The reader thread only queues calls. AddLine, the error lines and EndOfInput all run on
        // the host's thread through queued connections.
        reader = std::thread([&host] {
            std::string text;
            int number = 0;
            while (std::getline(std::cin, text)) {
                ST_SCRIPT_LINE line;
                QString lineError;
                if (CHostScript::ParseLine(QString::fromStdString(text), ++number, line, &lineError))
                    QMetaObject::invokeMethod(
                        &host, [&host, line] { host.AddLine(line); }, Qt::QueuedConnection);
                else if (!lineError.isEmpty())
                    QMetaObject::invokeMethod(
                        &host,
                        [lineError] {
                            CDraxelHost::PrintLine({{"host", "error"}, {"message", lineError}});
                        },
                        Qt::QueuedConnection);
            }
            // Queued after every line read, so EndOfInput runs after the last AddLine.
            QMetaObject::invokeMethod(
                &host, [&host] { host.EndOfInput(); }, Qt::QueuedConnection);
        });
        // Detached because getline may stay blocked on standard input. Its queued calls hold host
        // by reference.
        reader.detach();
    }
    app.exec();
    // Read before the host is destroyed below.
    const int code = host.ExitCode();
    if (!parser.isSet(scriptOption)) {
        // The stdin reader may still be blocked in a read: end here, after
        // the control (and with it the video program) has gone.
        host.~CDraxelHost();
        std::fflush(stdout);
        _exit(code);
    }
    // With a script file no reader thread exists, so main returns normally and host and app are
    // destroyed in order.
    return code;
}
