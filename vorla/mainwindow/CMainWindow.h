// The video program's main window. For now it holds the link to the host
// control and a list of the commands it received; the play area is built by
// the show-window command.
#pragma once

#include "hostlink/QProcessRquest2Web.h"

#include <QMainWindow>
#include <QString>

#include <string>

class CommunicationWithOcx;
class QLabel;
class QListWidget;

class CMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainWindow(QWidget *parent = nullptr);
    ~CMainWindow() override;

    CommunicationWithOcx *Communication() const { return m_pCommunication; }
    // Shows the window as the program starts, with or without a host.
    void ShowAtStart();
    // Queues one event for the page.
    void SendRequestToWeb(const QString &strEvent);
    static QString BuildWebEvent(const QString &strName, const QJsonObject &arguments);

public slots:
    void webInitParam(std::string strParam);
    void webStartPreview(std::string strParam);
    void webStartPlayback(std::string strParam);
    void webStopAllPreview();
    void webStopAllPlayback();
    void webCaptureJPG(std::string strParam);
    void webChangeMode(int iParam);
    void webRequest(std::string strParam);
    void InitMainWindow();
    void SlotCreatedFinshed();

private:
    void NoteCommand(int cmd, const std::string &strText);

    CommunicationWithOcx *m_pCommunication = nullptr;
    QProcessRquest2Web m_webRequest;
    bool m_bSendThreadStarted = false;
    bool m_bInitialised = false;
    bool m_bCreatedFinished = false;
    QLabel *m_pTitle = nullptr;
    QListWidget *m_pCommandList = nullptr;
    QString m_strCommandLog; // file the commands are also appended to (diagnostics)
};
