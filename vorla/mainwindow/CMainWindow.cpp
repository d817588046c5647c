#include "CMainWindow.h"

#include "hostlink/CommunicationWithOcx.h"

#include "tressic/Tressic.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char *kModule = "CVorla";
const int kCreatedReportDelayMs = 100;
} // namespace

CMainWindow::CMainWindow(QWidget *parent) : QMainWindow(parent)
{
    qRegisterMetaType<std::string>("std::string");
    m_strCommandLog = qEnvironmentVariable("VORLA_COMMAND_LOG");

    m_pCommunication = new CommunicationWithOcx(this);
    connect(m_pCommunication, &CommunicationWithOcx::SigShowWindow, this, &CMainWindow::InitMainWindow,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigStartPreview, this, &CMainWindow::webStartPreview,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigStartPlayback, this, &CMainWindow::webStartPlayback,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigCaptureJPG, this, &CMainWindow::webCaptureJPG,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigChangeMode, this, &CMainWindow::webChangeMode,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigInitParam, this, &CMainWindow::webInitParam,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigStopAllPreview, this, &CMainWindow::webStopAllPreview,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigStopAllPlayback, this, &CMainWindow::webStopAllPlayback,
            Qt::QueuedConnection);
    connect(m_pCommunication, &CommunicationWithOcx::SigWebRequest, this, &CMainWindow::webRequest,
            Qt::QueuedConnection);

    setWindowTitle(tr("Vorla"));
    setAutoFillBackground(true);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindowClass"));
    resize(1111, 830);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QWidget { background-color: rgb(0, 0, 0); font-family: \"MicrosoftYaHei\"; "
                                 "font-size: 12px; color: #FFFFFF; }"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *layout = new QVBoxLayout(central);
    m_pTitle = new QLabel(tr("Vorla: waiting for the host's commands"), central);
    m_pTitle->setStyleSheet(QStringLiteral("font-size: 20px; color: #7FD0FF;"));
    m_pCommandList = new QListWidget(central);
    layout->addWidget(m_pTitle);
    layout->addWidget(m_pCommandList, 1);
    setCentralWidget(central);

    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // Embedded by the host without a frame; the host needs the native id.
    // Without a host the window keeps its frame, so the user can close it.
    if (m_pCommunication->IsLinked())
        setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NativeWindow);
}

void CMainWindow::ShowAtStart()
{
    // Shown at once: with a host it is embedded as soon as the host asks;
    // without one it is an ordinary window the user can see and close,
    // never a hidden process.
    show();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "main window shown (%s)",
                 m_pCommunication->IsLinked() ? "host linked" : "no host");
}

CMainWindow::~CMainWindow()
{
    // An event or notice waiting for a host that does not answer ends with
    // the link, so quitting does not wait out the call's time-out. The sender
    // uses the link object: stop it before the object goes.
    m_pCommunication->CloseLink();
    m_webRequest.StopSendThread();
    delete m_pCommunication;
    m_pCommunication = nullptr;
    NoteCommand(0, "quit");
}

QString CMainWindow::BuildWebEvent(const QString &strName, const QJsonObject &arguments)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("eventName"), strName);
    obj.insert(QStringLiteral("arguments"), arguments);
    return QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Indented));
}

void CMainWindow::SendRequestToWeb(const QString &strEvent)
{
    if (!m_bSendThreadStarted) {
        m_webRequest.StartSendThread();
        m_bSendThreadStarted = true;
    }
    m_webRequest.PushRequest(m_pCommunication, strEvent);
}

void CMainWindow::NoteCommand(int cmd, const std::string &strText)
{
    const std::string masked = tressic::MaskSecrets(strText);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "host command %d: %s", cmd, masked.c_str());
    QString line = cmd ? QStringLiteral("%1 %2").arg(cmd).arg(QString::fromStdString(masked).simplified())
                       : QString::fromStdString(masked);
    if (m_pCommandList && cmd)
        m_pCommandList->addItem(line);
    if (!m_strCommandLog.isEmpty()) {
        QFile file(m_strCommandLog);
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(line.toUtf8() + '\n');
    }
}

void CMainWindow::InitMainWindow()
{
    NoteCommand(11, std::string());
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    show();
    raise();
    m_pTitle->setText(tr("Vorla: play area ready"));
    if (!m_bCreatedFinished)
        QTimer::singleShot(kCreatedReportDelayMs, this, &CMainWindow::SlotCreatedFinshed);
}

void CMainWindow::SlotCreatedFinshed()
{
    if (m_bCreatedFinished)
        return;
    m_bCreatedFinished = true;
    SendRequestToWeb(BuildWebEvent(QStringLiteral("FireInitResult"), QJsonObject{{"bSuccess", true}}));
}

void CMainWindow::webInitParam(std::string strParam)
{
    NoteCommand(12, strParam);
}

void CMainWindow::webStartPreview(std::string strParam)
{
    NoteCommand(13, strParam);
}

void CMainWindow::webStartPlayback(std::string strParam)
{
    NoteCommand(14, strParam);
}

void CMainWindow::webStopAllPreview()
{
    NoteCommand(15, std::string());
}

void CMainWindow::webStopAllPlayback()
{
    NoteCommand(16, std::string());
}

void CMainWindow::webCaptureJPG(std::string strParam)
{
    NoteCommand(17, strParam);
}

void CMainWindow::webChangeMode(int iParam)
{
    NoteCommand(18, std::to_string(iParam));
}

void CMainWindow::webRequest(std::string strParam)
{
    NoteCommand(19, strParam);
}
