/*
 * Hosts the video program inside a Qt widget and passes the page's commands to it through an owned
 * CDispatchExe. Construction sets up the layouts and asks the dispatcher for the embedded play
 * program. The dispatcher's announcement of the program's window leads to SetChildWndParent, which
 * wraps that window in a container in the child layout. If a window manager already holds the
 * window, it first waits for the window manager to let it go. A turn counter cancels an embedding
 * that is still waiting once it is superseded or the container is dropped. Release and destruction
 * remove the container before the program is ended. State at file level is shared by every
 * control: the live set, the integration callback and a count of logger users.
 */
#include "CVorla.h"

#include "DraxelJson.h"

#include "tressic/Tressic.h"

#include <QApplication>
#include <QMutex>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <set>

namespace {
const char *kModule = "CVorla";
// Every constructed control is inserted here and erased in its destructor; FindByWinId searches
// only these.
std::set<CVorla *> g_controls;
// A single callback shared by all controls, stored by SetIntegrationCallBack and loaded afresh on
// each FireEvent.
std::atomic<IntegrationCallBack> g_integrationCallBack{nullptr};
// Counts live controls using the logger: the first constructor initialises it and the last
// destructor shuts it down.
int g_iTressicUsers = 0;

std::string Utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}
} // namespace

CVorla::CVorla(QWidget *parent) : QWidget(parent)
{
    SetupForm();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    if (g_iTressicUsers++ == 0)
        TressicInitFromOwnFolder();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "cplugin constructed");
    g_controls.insert(this);

    // Queued, so SetChildWndParent runs on a later event-loop turn even when the signal is emitted
    // on this thread.
    connect(&m_dispatch, &CDispatchExe::SigSetChildWndParent, this, &CVorla::SetChildWndParent, Qt::QueuedConnection);
    connect(&m_dispatch, &CDispatchExe::SigFireEvent, this, &CVorla::FireEvent);
    connect(&m_dispatch, &CDispatchExe::SigExeGone, this, &CVorla::OnExeGone);

    // The control asks for its program as soon as it exists; ParseSetFrame turns the JSON into the
    // program type and the embed flag.
    OCX_SetFrame(QStringLiteral(R"({"destroyPre":true,"embed":true,"ocxName":"preview"})"));
}

CVorla::~CVorla()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "cplugin destroy");
    g_controls.erase(this);
    if (m_pRectTimer) {
        m_pRectTimer->stop();
        delete m_pRectTimer;
        m_pRectTimer = nullptr;
    }
    // The dispatcher outlives this body: nothing of it may call back here.
    m_dispatch.disconnect(this);
    // The container goes before the program: one left holding a window its
    // program took with it meets X errors, which the host's Qt prints.
    DropContainer(false);
    m_dispatch.ReleaseAllExe();
    // Pre-decrement reaching zero means this was the last control, matching the post-increment
    // from zero in the constructor.
    if (--g_iTressicUsers == 0)
        TressicShutdown();
}

void CVorla::SetupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CVorlaClass"));
    resize(976, 727);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setStyleSheet(QStringLiteral("background-color: rgb(34, 34, 34);"));
    m_pVerticalLayout = new QVBoxLayout(this);
    m_pVerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pVerticalLayout->setSpacing(0);
    m_pVerticalLayout->setContentsMargins(0, 0, 0, 0);
    m_pChildWidgetLayout = new QVBoxLayout();
    m_pChildWidgetLayout->setObjectName(QStringLiteral("childWidgetLayout"));
    m_pChildWidgetLayout->setSpacing(6);
    m_pVerticalLayout->addLayout(m_pChildWidgetLayout);
    setWindowTitle(QApplication::translate("CVorlaClass", "CVorla", nullptr));
}

CVorla *CVorla::FindByWinId(int wnd)
{
    // A control without a native window has internalWinId zero and is skipped, so asking for 0
    // never matches it; the id is compared after truncation to int.
    for (CVorla *control : g_controls)
        if (control->internalWinId() && static_cast<int>(control->internalWinId()) == wnd)
            return control;
    return nullptr;
}

void CVorla::SetIntegrationCallBack(IntegrationCallBack callback)
{
    g_integrationCallBack.store(callback);
}

IntegrationCallBack CVorla::GetIntegrationCallBack()
{
    return g_integrationCallBack.load();
}

int CVorla::ContainerCount() const
{
    int count = 0;
    // Only items holding a widget are counted, so nested layouts and spacers do not add to the
    // count.
    for (int i = 0; i < m_pChildWidgetLayout->count(); ++i)
        if (m_pChildWidgetLayout->itemAt(i)->widget())
            ++count;
    return count;
}

int CVorla::OCX_SetFrame(const QString &lpJson)
{
    ST_FRAME_REQ req;
    if (!ParseSetFrame(lpJson, req)) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "ParseSetFrame failed.");
        return -1;
    }
    m_dispatch.LoadExe(req.iExeType, req.bEmbed ? this : nullptr);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "OCX_SetFrame end");
    // The pointer is returned truncated to int; -1 is reported as 0, presumably because -1 means
    // the parse failed.
    const int value = static_cast<int>(reinterpret_cast<std::uintptr_t>(this));
    return value == -1 ? 0 : value;
}

void CVorla::OCX_Release()
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "OCX_release destroy");
    DropContainer(false); // before the program ends, as in the destructor
    m_dispatch.ReleaseAllExe();
}

QString CVorla::OCX_GetVersion()
{
    return QStringLiteral("2.0.0");
}

void CVorla::SetChildWndParent(int exeType, int childWid)
{
    // Runs before every check below, so queued commands are sent even for an announcement of -1 or
    // of the window already embedded.
    m_dispatch.DoSendExeInfo();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "SetChildWndParent childWid = %d Begin,count = %d", childWid,
                 m_pChildWidgetLayout->count());
    if (childWid == -1)
        return;
    if (m_pContainer && childWid == m_iEmbeddedWid) {
        // The same window announced again: it is already inside.
        m_pContainer->resize(size());
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "SetChildWndParent childWid = %d End", childWid);
        return;
    }
    // Each attempt takes a fresh turn. A later announcement or DropContainer bumps the counter, so
    // the waiting callback sees turn != m_uEmbedTurn and the embedding is off.
    const quint64 turn = ++m_uEmbedTurn;
    // Created on first use and then reused for every later announcement.
    if (!m_pWmRelease)
        m_pWmRelease = std::make_unique<CWmRelease>();
    if (m_pWmRelease->Check(static_cast<uint32_t>(childWid)) == CWmRelease::EState::Managed) {
        // Mapped on its own before we took it: a window manager holds it,
        // and would keep it from the container.
        TRESSIC_LOGF(TRESSIC_WARN, kModule,
                     "SetChildWndParent childWid = %d is held by the window manager: withdrawn first", childWid);
        m_pWmRelease->Withdraw(static_cast<uint32_t>(childWid));
        EmbedWhenReleased(childWid, turn);
        return;
    }
    Embed(childWid);
}

void CVorla::EmbedWhenReleased(int childWid, quint64 turn)
{
    // The first lambda tells whether this attempt is still the latest; the second receives the
    // window's final state and embeds unless the window is gone.
    m_pWmRelease->AwaitRelease(
        static_cast<uint32_t>(childWid), this, [this, turn] { return turn == m_uEmbedTurn; },
        [this, childWid](CWmRelease::EState state) {
            if (state == CWmRelease::EState::Gone) {
                TRESSIC_LOGF(TRESSIC_ERROR, kModule, "SetChildWndParent childWid = %d is gone", childWid);
                return;
            }
            // Still held past the bound: taken all the same, so the host
            // shows the program rather than nothing.
            if (state == CWmRelease::EState::Managed)
                TRESSIC_LOGF(TRESSIC_WARN, kModule,
                             "SetChildWndParent childWid = %d still held after %d ms: taken anyway", childWid,
                             CWmRelease::kReleaseWaitMs);
            Embed(childWid);
        });
}

void CVorla::Embed(int childWid)
{
    // With true, a previous program's window is handed back before its container is deleted, since
    // that program may still be running.
    DropContainer(true);
    // Going through unsigned int keeps a window id that does not fit a signed int from
    // sign-extending into a wrong 64-bit WId.
    QWindow *foreign = QWindow::fromWinId(static_cast<WId>(static_cast<unsigned int>(childWid)));
    if (!foreign) {
        TRESSIC_LOGF(TRESSIC_ERROR, kModule, "SetChildWndParent childWid = %d cannot be wrapped", childWid);
        return;
    }
    m_pForeignWindow = foreign;
    m_pContainer = QWidget::createWindowContainer(foreign);
    m_iEmbeddedWid = childWid;
    m_pContainer->resize(size());
    m_pChildWidgetLayout->addWidget(m_pContainer, 0);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "SetChildWndParent childWid = %d End", childWid);
}

void CVorla::DropContainer(bool bDetach)
{
    // Bumped even when there is no container, so an embedding still waiting for the window manager
    // is cancelled.
    ++m_uEmbedTurn; // an embedding still waiting is off
    if (!m_pContainer)
        return;
    // A still living program's window is handed back to the desktop first:
    // destroying our window would otherwise destroy it with it.
    if (bDetach && m_pForeignWindow)
        m_pForeignWindow->setParent(nullptr);
    m_pChildWidgetLayout->removeWidget(m_pContainer);
    delete m_pContainer;
    m_pContainer = nullptr;
    // Reset so the same window id announced later is embedded anew rather than taken as a repeat.
    m_iEmbeddedWid = -1;
}

void CVorla::OnExeGone(int)
{
    DropContainer(false);
}

void CVorla::QueueCmd(int cmd, const QString &strJson, int iParam)
{
    m_dispatch.PostCmdToExe(cmd, Utf8(strJson), std::string(), iParam);
}

void CVorla::PVX_Init(const QString &lpstr)
{
    // Parameters first, then the show-window command that builds the play
    // area and reports the initialisation result.
    QueueCmd(12, lpstr);
    QueueCmd(11);
}

void CVorla::PVX_StartPreview(const QString &lpJson)
{
    // The literal text null is treated like an empty string, and nothing is queued.
    if (lpJson.isEmpty() || lpJson == QLatin1String("null")) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "PVX_StartPreview lpJson empty");
        return;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "PVX_StartPreview lpJson = %s", tressic::MaskSecrets(Utf8(lpJson)).c_str());
    QueueCmd(13, lpJson);
}

void CVorla::PVX_StopAllPreview()
{
    QueueCmd(15);
}

void CVorla::PVX_webSnap(const QString &lpJson)
{
    if (lpJson.isEmpty() || lpJson == QLatin1String("null")) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "PVX_Snap lpJson empty");
        return;
    }
    QueueCmd(17, lpJson);
}

void CVorla::PVX_ChangePlayModel(int model)
{
    // Only the integer travels, in iParam; the JSON part is sent empty.
    QueueCmd(18, QString(), model);
}

void CVorla::PBX_StartPlayback(const QString &lpJson)
{
    if (lpJson.isEmpty() || lpJson == QLatin1String("null")) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "PBX_StartPlayback lpJson empty");
        return;
    }
    QueueCmd(14, lpJson);
}

void CVorla::PBX_StopAllPlayback()
{
    QueueCmd(16);
}

void CVorla::sendHeartBeat() {}

void CVorla::dealHeartBeat() {}

void CVorla::PostWebRequest(const QString &strJson)
{
    QueueCmd(19, strJson);
}

void CVorla::FireEvent(QString param, int iMsgType)
{
    IntegrationCallBack callback = g_integrationCallBack.load();
    // Only message type 7 reaches the integration callback; every other type and any event fired
    // before a callback is set are dropped.
    if (iMsgType != 7 || !callback)
        return;
    const QByteArray text = param.toUtf8();
    // The text pointer is valid only during the call, since the byte array is local.
    callback(static_cast<int>(winId()), text.constData());
}

void CVorla::StartRectTimer()
{
    if (!m_pRectTimer) {
        m_pRectTimer = new QTimer(this);
        connect(m_pRectTimer, &QTimer::timeout, this, &CVorla::OnCheckRectTimeOut);
    }
    // Skipped while active, so repeated calls do not restart the one-second period.
    if (!m_pRectTimer->isActive())
        m_pRectTimer->start(1000);
}

void CVorla::OnCheckRectTimeOut()
{
    if (!internalWinId())
        return;
    // Compared in screen coordinates, so a move as well as a resize counts as a change.
    const QRect screenRect(mapToGlobal(QPoint(0, 0)), size());
    if (screenRect == m_lastRect)
        return;
    m_lastRect = screenRect;
    if (m_pContainer) {
        // A one-pixel nudge makes the embedded window take the new size.
        m_pContainer->setGeometry(rect().adjusted(0, 0, 1, 1));
        m_pContainer->setGeometry(rect());
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "控件大小改变了");
    }
}
