// A small embedding host: loads the host control library from its own
// folder, makes a control in its window, drives it with script lines and
// prints every event of the control as one JSON line on standard output.
// It plays the page too: the program's business requests are answered by
// the page simulator, each request and answer printed as a JSON line.
#pragma once

#include "CHostScript.h"
#include "CPageSimulator.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>

class QWidget;

class CDraxelHost : public QObject {
    Q_OBJECT
public:
    CDraxelHost();
    ~CDraxelHost() override;

    bool Load(QString *pError);
    bool CreateControl(QString *pError);
    void SetScreenshotFile(const QString &strFile) { m_strScreenshot = strFile; }
    // A shell command run after each screenshot of a script line, with the
    // picture's file and the host's and the program's window ids in its
    // environment (DRAXEL_SCREENSHOT, DRAXEL_HOST_WINDOW,
    // DRAXEL_PROGRAM_WINDOW); the script goes on when it has ended, and a
    // failure is an error line.
    void SetAfterScreenshot(const QString &strCommand) { m_strAfterScreenshot = strCommand; }
    void AddLine(const ST_SCRIPT_LINE &line);
    // No more lines will come: quit once the queued ones have run.
    void EndOfInput();
    int ExitCode() const { return m_iExitCode; }
    void Fail(const QString &strWhy, int iCode);

    static void PrintLine(const QJsonObject &obj);
    // Moves the process's standard output aside for PrintLine only.
    static void KeepStdoutForEvents();

public slots:
    void Step();
    void OnStepTimer();
    void OnEvent(int wnd, const QByteArray &text);

private:
    void Run(const ST_SCRIPT_LINE &line);
    void RunPageRule(const ST_SCRIPT_LINE &line);
    void AnswerPage(const QJsonObject &event);
    void SendPageAnswer(const ST_PAGE_ANSWER &answer);
    void Quit();
    void Status();
    // A "pictures" line: looks again until enough play windows show a
    // picture or its bound has passed.
    void LookForPictures();
    void SaveScreenshot(const QString &strFile);
    void RunAfterScreenshot(const QString &strFile);
    // Native id of the program's window the control embeds, 0 when none.
    quintptr ProgramWindow() const;
    bool CallControl(const char *slot, const QString &arg);

    using CreateWndFn = int (*)(int);
    using RequestInterfaceFn = int (*)(int, const char *);
    using CallBackFn = int (*)(int, const char *);
    using SetCallBackFn = int (*)(CallBackFn);

    void *m_pLibrary = nullptr;
    CreateWndFn m_pCreateWnd = nullptr;
    RequestInterfaceFn m_pRequestInterface = nullptr;
    SetCallBackFn m_pSetCallBack = nullptr;
    QWidget *m_pWindow = nullptr;
    QWidget *m_pVideoArea = nullptr;
    QPointer<QWidget> m_pControl;
    int m_iControlWnd = 0;
    std::deque<ST_SCRIPT_LINE> m_lines;
    bool m_bEnded = false;
    bool m_bQuitting = false;
    bool m_bWaiting = false;
    QString m_strExpect;
    QDeadlineTimer m_expectDeadline;
    int m_iPicturesWanted = 0; // play windows a "pictures" line waits for
    QDeadlineTimer m_picturesDeadline;
    QTimer m_picturesTimer;
    QTimer m_stepTimer;
    QElapsedTimer m_clock; // since the host started; status lines report it
    QString m_strScreenshot;
    bool m_bScreenshotTaken = false; // by a "screenshot" line without a file
    QString m_strSavedScreenshot;    // the last one saved, as the quit line names it
    QString m_strAfterScreenshot;
    int m_iExitCode = 0;
    CPageSimulator m_page;
    bool m_bPageOn = true;
};
