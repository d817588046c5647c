/*
 * Loads libDraxel.so, embeds its video control in a Qt window and runs a script of lines against
 * it, printing each control event and host result as one compact JSON line. Load resolves the
 * three exports, CreateControl builds the window and registers the event callback, then AddLine
 * and EndOfInput queue lines and schedule Step. Step runs lines until one sets m_bWaiting (wait,
 * expect, pictures or the check after a screenshot); the timer, event or process that ends the
 * wait clears it and schedules Step again. Quit runs once, takes the configured screenshot if no
 * line took it, releases the control and ends the event loop.
 */
#include "CDraxelHost.h"

#include "ShownPictures.h"
#include "suite/UniqueFd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

namespace {
// A check after a screenshot looks at a few windows and one picture, each
// step within a bound of its own (scripts/check-embedding.py: 60 s in all);
// this takes in the command's start too, and ends one that hangs.
const int kAfterScreenshotMs = 75000;
// How often a "pictures" line looks at the play windows.
const int kPicturesLookMs = 200;
// The exit status of a run whose screenshot could not be saved.
const int kScreenshotNotSavedCode = 4;
// The one host the C callback can reach: set by the constructor and cleared by the destructor,
// after which events are dropped.
CDraxelHost *g_pHost = nullptr;
// Stream for the JSON lines: standard output until KeepStdoutForEvents swaps in a private copy of
// it.
FILE *g_pOut = stdout;

int OnIntegrationEvent(int wnd, const char *text)
{
    // Called on the GUI thread by the control.
    if (g_pHost)
        g_pHost->OnEvent(wnd, QByteArray(text ? text : ""));
    return 0;
}
} // namespace

CDraxelHost::CDraxelHost()
{
    g_pHost = this;
    m_clock.start();
    // Every "wait" and "expect" uses this one timer, so only one of them can be pending at a time.
    m_stepTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: "wait 300" must not end at 286.
    m_stepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stepTimer, &QTimer::timeout, this, &CDraxelHost::OnStepTimer);
    m_picturesTimer.setSingleShot(true);
    connect(&m_picturesTimer, &QTimer::timeout, this, &CDraxelHost::LookForPictures);
}

CDraxelHost::~CDraxelHost()
{
    // Destroying the window destroys the control, which ends the program.
    delete m_pWindow;
    m_pWindow = nullptr;
    g_pHost = nullptr;
    // The library stays loaded: Qt keeps references into it until exit.
}

// Order matters: the dup keeps the real standard output alive before dup2 points descriptor 1 at
// standard error, and the flush sends anything already buffered to the real output first. On any
// failure g_pOut stays stdout and nothing is redirected.
void CDraxelHost::KeepStdoutForEvents()
{
    // The pipe framework (in the library and in the program, which inherits
    // our descriptors) prints diagnostics on standard output; those go to
    // standard error so that standard output carries only our JSON lines.
    suite::UniqueFd copy(::dup(STDOUT_FILENO));
    if (copy.Get() < 0)
        return;
    FILE *out = ::fdopen(copy.Get(), "w");
    if (!out)
        return;
    copy.Release(); // the stream owns it now
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    g_pOut = out;
}

// Flushes after each line so a reader on the pipe sees every line at once.
void CDraxelHost::PrintLine(const QJsonObject &obj)
{
    const QByteArray line = QJsonDocument(obj).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), g_pOut);
    std::fputc('\n', g_pOut);
    std::fflush(g_pOut);
}

bool CDraxelHost::Load(QString *pError)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/libDraxel.so");
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call.
    m_pLibrary = ::dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_pLibrary) {
        *pError = QStringLiteral("cannot load %1: %2").arg(path, QString::fromLocal8Bit(::dlerror()));
        return false;
    }
    m_pCreateWnd = reinterpret_cast<CreateWndFn>(::dlsym(m_pLibrary, "createWnd"));
    m_pRequestInterface = reinterpret_cast<RequestInterfaceFn>(::dlsym(m_pLibrary, "requestInterface"));
    m_pSetCallBack = reinterpret_cast<SetCallBackFn>(::dlsym(m_pLibrary, "setIntegrationCallBack"));
    if (!m_pCreateWnd || !m_pRequestInterface || !m_pSetCallBack) {
        *pError = QStringLiteral("%1 lacks the host exports").arg(path);
        return false;
    }
    return true;
}

bool CDraxelHost::CreateControl(QString *pError)
{
    m_pWindow = new QWidget;
    m_pWindow->setWindowTitle(QStringLiteral("draxel-host"));
    m_pWindow->resize(1024, 720);
    auto *layout = new QVBoxLayout(m_pWindow);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(QStringLiteral("draxel-host: the video program is embedded below"), m_pWindow));
    m_pVideoArea = new QWidget(m_pWindow);
    m_pVideoArea->setObjectName(QStringLiteral("videoArea"));
    layout->addWidget(m_pVideoArea, 1);
    m_pWindow->show();

    // The callback is set before createWnd, so events sent while the control is created already
    // reach OnEvent.
    m_pSetCallBack(&OnIntegrationEvent);
    m_iControlWnd = m_pCreateWnd(static_cast<int>(m_pVideoArea->winId()));
    if (m_iControlWnd == 0) {
        *pError = QStringLiteral("createWnd failed");
        return false;
    }
    // May stay null when no child has that object name; CallControl then returns false and the
    // script line fails.
    m_pControl = m_pVideoArea->findChild<QWidget *>(QStringLiteral("CVorlaClass"));
    PrintLine({{"host", "control"}, {"wnd", m_iControlWnd}});
    return true;
}

void CDraxelHost::AddLine(const ST_SCRIPT_LINE &line)
{
    m_lines.push_back(line);
    // During a wait the next step is left to whatever ends it; a zero timer defers the run to the
    // event loop.
    if (!m_bWaiting && !m_stepTimer.isActive())
        QTimer::singleShot(0, this, &CDraxelHost::Step);
}

void CDraxelHost::EndOfInput()
{
    m_bEnded = true;
    if (!m_bWaiting && !m_stepTimer.isActive())
        QTimer::singleShot(0, this, &CDraxelHost::Step);
}

void CDraxelHost::Fail(const QString &strWhy, int iCode)
{
    PrintLine({{"host", "error"}, {"message", strWhy}});
    // The first failure's code is kept; later ones only print.
    if (m_iExitCode == 0)
        m_iExitCode = iCode;
    Quit();
}

void CDraxelHost::OnEvent(int wnd, const QByteArray &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    QJsonObject line{{"wnd", wnd}};
    // Text that is not a JSON object is printed as text.
    if (err.error == QJsonParseError::NoError && doc.isObject())
        line.insert("event", doc.object());
    else
        line.insert("text", QString::fromUtf8(text));
    PrintLine(line);
    if (doc.isObject())
        AnswerPage(doc.object());
    // doc.object() is empty for non-objects, so such text never ends an expect.
    if (!m_strExpect.isEmpty() && doc.object().value("eventName").toString() == m_strExpect) {
        m_strExpect.clear();
        m_bWaiting = false;
        m_stepTimer.stop();
        QTimer::singleShot(0, this, &CDraxelHost::Step);
    }
}

void CDraxelHost::OnStepTimer()
{
    if (m_bQuitting)
        return;
    if (!m_strExpect.isEmpty()) {
        if (!m_expectDeadline.hasExpired()) {
            // Rearmed for the time left, at least 1 ms, if the timer fires before the deadline has
            // passed.
            m_stepTimer.start(static_cast<int>(qMax<qint64>(1, m_expectDeadline.remainingTime())));
            return;
        }
        const QString name = m_strExpect;
        m_strExpect.clear();
        Fail(QStringLiteral("no event \"%1\" in time").arg(name), 2);
        return;
    }
    // Only the timer of a "wait" or an "expect" ends the waiting; other
    // queued steps leave it alone.
    m_bWaiting = false;
    Step();
}

void CDraxelHost::Step()
{
    if (m_bQuitting || m_bWaiting)
        return;
    // Stops as soon as a line starts a wait or quits; the remaining lines stay queued.
    while (!m_lines.empty() && !m_bWaiting && !m_bQuitting) {
        ST_SCRIPT_LINE line = m_lines.front();
        m_lines.pop_front();
        Run(line);
    }
    // The run ends by itself only when input has ended and the queue is drained.
    if (m_lines.empty() && m_bEnded && !m_bWaiting && !m_bQuitting)
        Quit();
}

bool CDraxelHost::CallControl(const char *slot, const QString &arg)
{
    if (!m_pControl)
        return false;
    // A null QString calls the slot with no argument; an empty but non-null one passes an empty
    // string, which is why "init" without an argument sends QString("").
    if (arg.isNull())
        return QMetaObject::invokeMethod(m_pControl, slot);
    return QMetaObject::invokeMethod(m_pControl, slot, Q_ARG(QString, arg));
}

void CDraxelHost::Run(const ST_SCRIPT_LINE &line)
{
    const QString &verb = line.strVerb;
    bool ok = true;
    if (verb == "init") {
        ok = CallControl("PVX_Init", line.strArg.isNull() ? QString("") : line.strArg);
    } else if (verb == "preview") {
        ok = CallControl("PVX_StartPreview", line.strArg);
    } else if (verb == "playback") {
        ok = CallControl("PBX_StartPlayback", line.strArg);
    } else if (verb == "snap") {
        ok = CallControl("PVX_webSnap", line.strArg);
    } else if (verb == "stoppreview") {
        ok = CallControl("PVX_StopAllPreview", QString());
    } else if (verb == "stopplayback") {
        ok = CallControl("PBX_StopAllPlayback", QString());
    } else if (verb == "mode") {
        ok =
            m_pControl && QMetaObject::invokeMethod(m_pControl, "PVX_ChangePlayModel", Q_ARG(int, line.strArg.toInt()));
    } else if (verb == "request") {
        // Its result is not checked, so this verb never fails the line.
        m_pRequestInterface(m_iControlWnd, line.strArg.toUtf8().constData());
    } else if (verb == "frame") {
        // Stays -1 when the call does not happen; the printed result is true for any other return
        // value.
        int result = -1;
        ok = m_pControl && QMetaObject::invokeMethod(m_pControl, "OCX_SetFrame", Q_RETURN_ARG(int, result),
                                                     Q_ARG(QString, line.strArg));
        PrintLine({{"host", "frame"}, {"result", result != -1}});
    } else if (verb == "release") {
        ok = CallControl("OCX_Release", QString());
    } else if (verb == "status") {
        Status();
    } else if (verb == "screenshot") {
        QString file = line.strArg;
        // With no file named, the configured one is used and marked taken, so Quit does not take
        // it again.
        if (file.isEmpty() && !m_strScreenshot.isEmpty()) {
            file = m_strScreenshot;
            m_bScreenshotTaken = true;
        }
        if (!file.isEmpty()) {
            SaveScreenshot(file);
            RunAfterScreenshot(file);
        }
    } else if (verb == "wait") {
        m_bWaiting = true;
        // A negative or unreadable time becomes 0, so the wait still yields to the event loop
        // once.
        m_stepTimer.start(qMax(0, line.strArg.toInt()));
    } else if (verb == "expect") {
        // The script reader has checked the name and the optional time-out.
        const QStringList parts = line.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_strExpect = parts.value(0);
        // Example: "ready 500" waits up to 500 ms for eventName "ready"; with no time-out given
        // the limit is 10000 ms.
        m_expectDeadline = QDeadlineTimer(parts.size() > 1 ? parts[1].toInt() : 10000);
        m_bWaiting = true;
        m_stepTimer.start(static_cast<int>(qMax<qint64>(1, m_expectDeadline.remainingTime())));
    } else if (verb == "pictures") {
        // The script reader has checked the count and the optional time-out.
        const QStringList parts = line.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_iPicturesWanted = parts.value(0).toInt();
        m_picturesDeadline = QDeadlineTimer(parts.size() > 1 ? parts[1].toInt() : 10000);
        m_bWaiting = true;
        // The first look happens at once, then LookForPictures rearms the timer itself.
        m_picturesTimer.start(0);
    } else if (verb == "quit") {
        Quit();
    } else {
        RunPageRule(line);
    }
    if (!ok)
        Fail(QStringLiteral("line %1: the control did not take \"%2\"").arg(line.iLine).arg(verb), 1);
}

void CDraxelHost::RunPageRule(const ST_SCRIPT_LINE &line)
{
    // The script reader has checked the arguments.
    const QString &verb = line.strVerb;
    const QStringList parts = line.strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString name = parts.value(0);
    // Example: "error list 503 busy now" gives the rule named "list" code 503 and text "busy now".
    // Verbs that match none of these do nothing.
    if (verb == "delay")
        m_page.SetDelay(name, parts.value(1).toInt());
    else if (verb == "drop")
        m_page.SetFault(name, EPageFault::Drop);
    else if (verb == "error")
        m_page.SetFault(name, EPageFault::Error, parts.value(1).toInt(), parts.mid(2).join(QLatin1Char(' ')));
    else if (verb == "empty")
        m_page.SetFault(name, EPageFault::Empty);
    else if (verb == "stale")
        m_page.SetFault(name, EPageFault::StaleKey);
    else if (verb == "normal")
        m_page.ClearRules(name);
    else if (verb == "page")
        m_bPageOn = line.strArg == "on";
    else if (verb == "posinterval")
        m_page.SetPosIntervalSeconds(line.strArg.toInt());
}

void CDraxelHost::AnswerPage(const QJsonObject &event)
{
    if (!m_bPageOn) {
        m_page.OnEvent(event, nullptr); // still learns the public key, answers nothing
        return;
    }
    ST_PAGE_ANSWER answer;
    // Only events that OnEvent answers or drops produce a page line.
    if (!m_page.OnEvent(event, &answer))
        return;
    PrintLine({{"page", answer.bAnswered ? "request" : "dropped"},
               {"callBack", answer.strCallBack},
               {"url", answer.strUrl},
               {"delayMs", answer.iDelayMs}});
    // The answer is copied into the lambda, so it outlives this call; SendPageAnswer checks
    // m_bQuitting because the delay may end after Quit.
    if (answer.bAnswered)
        QTimer::singleShot(answer.iDelayMs, this, [this, answer] { SendPageAnswer(answer); });
}

void CDraxelHost::SendPageAnswer(const ST_PAGE_ANSWER &answer)
{
    if (m_bQuitting || !m_pRequestInterface)
        return;
    m_pRequestInterface(m_iControlWnd, answer.EncodedCommandText().constData());
    PrintLine({{"page", "answer"},
               {"callBack", answer.strCallBack},
               {"url", answer.request.value("url").toString()},
               {"response", answer.response}});
}

void CDraxelHost::Status()
{
    int containers = 0;
    bool visible = false;
    if (m_pControl) {
        for (QWidget *child : m_pControl->findChildren<QWidget *>()) {
            // Compared by class name, since the container is Qt's internal type; visible is true
            // if any container is visible.
            if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWindowContainer")) {
                ++containers;
                visible = visible || child->isVisible();
            }
        }
    }
    PrintLine({{"host", "status"},
               {"containers", containers},
               {"containerVisible", visible},
               {"elapsedMs", static_cast<double>(m_clock.elapsed())}});
}

void CDraxelHost::LookForPictures()
{
    if (m_bQuitting || m_iPicturesWanted <= 0)
        return;
    int windows = 0;
    const int shown = shownpictures::CountShown(ProgramWindow(), &windows);
    // Clearing the count makes any later firing of this timer return at once.
    if (shown >= m_iPicturesWanted) {
        PrintLine({{"host", "pictures"},
                   {"windows", windows},
                   {"shown", shown},
                   {"elapsedMs", static_cast<double>(m_clock.elapsed())}});
        m_iPicturesWanted = 0;
        m_bWaiting = false;
        QTimer::singleShot(0, this, &CDraxelHost::Step);
        return;
    }
    if (m_picturesDeadline.hasExpired()) {
        const int wanted = m_iPicturesWanted;
        m_iPicturesWanted = 0;
        Fail(QStringLiteral("%1 of %2 play windows show a picture in time (%3 windows seen)")
                 .arg(shown)
                 .arg(wanted)
                 .arg(windows),
             2);
        return;
    }
    // Looks again in 200 ms, or sooner when the deadline is nearer: with 5000 ms left the wait is
    // 200, with 150 ms left it is 150.
    m_picturesTimer.start(
        static_cast<int>(qMin<qint64>(kPicturesLookMs, qMax<qint64>(1, m_picturesDeadline.remainingTime()))));
}

// Returns 0 when there is none; with several, the first one Qt lists wins.
quintptr CDraxelHost::ProgramWindow() const
{
    // The control wraps the program's window in a foreign window of ours.
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->flags().testFlag(Qt::ForeignWindow))
            return static_cast<quintptr>(window->winId());
    return 0;
}

void CDraxelHost::SaveScreenshot(const QString &strFile)
{
    // From the screen: the embedded program draws in a window of its own.
    bool saved = false;
    QString why = QStringLiteral("the host has no window");
    if (m_pWindow) {
        QScreen *screen = m_pWindow->screen();
        // Falls back to grabbing the widget itself when it has no screen.
        const QPixmap shot = screen ? screen->grabWindow(m_pWindow->winId()) : m_pWindow->grab();
        QImageWriter writer(strFile);
        saved = writer.write(shot.toImage());
        why = writer.errorString();
    }
    const QString file = QFileInfo(strFile).absoluteFilePath();
    PrintLine({{"host", "screenshot"},
               {"file", file},
               {"saved", saved},
               {"window", QString::number(m_pWindow ? static_cast<quintptr>(m_pWindow->winId()) : 0)},
               {"programWindow", QString::number(ProgramWindow())}});
    if (saved) {
        m_strSavedScreenshot = file;
        return;
    }
    std::fprintf(stderr, "draxel-host: the screenshot was not saved to %s: %s\n", qUtf8Printable(file),
                 qUtf8Printable(why));
    // A lost screenshot does not stop the script; it only sets the exit status to 4 when nothing
    // set one before.
    if (m_iExitCode == 0)
        m_iExitCode = kScreenshotNotSavedCode;
}

void CDraxelHost::RunAfterScreenshot(const QString &strFile)
{
    if (m_strAfterScreenshot.isEmpty() || !m_pWindow)
        return;
    // Parented to the host so it is deleted with it if the check never ends.
    auto *process = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DRAXEL_SCREENSHOT"), strFile);
    env.insert(QStringLiteral("DRAXEL_HOST_WINDOW"), QString::number(static_cast<quintptr>(m_pWindow->winId())));
    env.insert(QStringLiteral("DRAXEL_PROGRAM_WINDOW"), QString::number(ProgramWindow()));
    process->setProcessEnvironment(env);
    // Its report goes with the host's own diagnostics (the process's standard
    // output is the host's standard error; the JSON lines have their own).
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, &QProcess::kill);
    // The script goes on once the command has ended, however it ended.
    m_bWaiting = true;
    // Runs once per process: it disconnects the process's handlers before any second signal could
    // call it, resumes the script, and leaves the exit status alone even when the check fails.
    auto done = [this, process, limit](bool bPassed, const QString &strWhy) {
        limit->stop();
        process->disconnect(this);
        process->deleteLater();
        PrintLine({{"host", "check"}, {"command", m_strAfterScreenshot}, {"passed", bPassed}});
        if (!bPassed)
            PrintLine(
                {{"host", "error"}, {"message", QStringLiteral("the check after the screenshot failed: ") + strWhy}});
        m_bWaiting = false;
        QTimer::singleShot(0, this, &CDraxelHost::Step);
    };
    // Only a failed start ends the check here; other errors are left to the finished handler.
    connect(process, &QProcess::errorOccurred, this, [process, done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false, process->errorString());
    });
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [done](int code, QProcess::ExitStatus status) {
                // A kill by the limit timer ends as a crash exit, so it lands here.
                if (status != QProcess::NormalExit)
                    done(false, QStringLiteral("ended by a signal or after %1 ms").arg(kAfterScreenshotMs));
                else
                    done(code == 0, QStringLiteral("exit status %1").arg(code));
            });
    // The limit starts before the process, so it also covers the start.
    limit->start(kAfterScreenshotMs);
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), m_strAfterScreenshot});
}

void CDraxelHost::Quit()
{
    if (m_bQuitting)
        return;
    m_bQuitting = true;
    m_stepTimer.stop();
    m_picturesTimer.stop();
    // The configured screenshot is taken here only if no "screenshot" line took it.
    if (!m_strScreenshot.isEmpty() && !m_bScreenshotTaken)
        SaveScreenshot(m_strScreenshot);
    // Release and the quit line come before the event loop ends; the quit line names the
    // screenshot only if it was saved.
    CallControl("OCX_Release", QString());
    QJsonObject line{{"host", "quit"}};
    if (!m_strSavedScreenshot.isEmpty())
        line.insert("screenshot", m_strSavedScreenshot);
    PrintLine(line);
    QCoreApplication::quit();
}
