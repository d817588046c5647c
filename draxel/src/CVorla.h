// The host control: a frameless widget that starts the video program, embeds
// its window, turns the page's calls into pipe commands and hands the
// program's events to the embedding host's callback.
#pragma once

#include "CDispatchExe.h"
#include "wmrelease/CWmRelease.h"

#include "activeqt/QAxBindable.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class QTimer;
class QVBoxLayout;
class QWindow;

// The host's callback: the control's window id and a UTF-8 event text.
typedef int (*IntegrationCallBack)(int wnd, const char *text);

class CVorla : public QWidget, public QAxBindable {
    Q_OBJECT
public:
    explicit CVorla(QWidget *parent = nullptr);
    ~CVorla() override;

    // Plain exports' helpers.
    static CVorla *FindByWinId(int wnd);
    static void SetIntegrationCallBack(IntegrationCallBack callback);
    static IntegrationCallBack GetIntegrationCallBack();
    void StartRectTimer();

    CDispatchExe &Dispatcher() { return m_dispatch; }
    QWidget *Container() const { return m_pContainer; }
    int ContainerCount() const;

public slots:
    int OCX_SetFrame(const QString &lpJson);
    void OCX_Release();
    QString OCX_GetVersion();
    void SetChildWndParent(int exeType, int childWid);
    void PVX_Init(const QString &lpstr);
    void PVX_StartPreview(const QString &lpJson);
    void PVX_StopAllPreview();
    void PVX_webSnap(const QString &lpJson);
    void PVX_ChangePlayModel(int model);
    void PBX_StartPlayback(const QString &lpJson);
    void PBX_StopAllPlayback();
    void sendHeartBeat();
    void dealHeartBeat();

    // A web request (already decoded) for the program.
    void PostWebRequest(const QString &strJson);

protected slots:
    void FireEvent(QString param, int iMsgType);
    void OnCheckRectTimeOut();
    void OnExeGone(int exeType);

private:
    void SetupForm();
    void QueueCmd(int cmd, const QString &strJson = QString(), int iParam = -1);
    void DropContainer(bool bDetach);
    // Wraps the program's window in the container.
    void Embed(int childWid);
    // Embeds the window once its window manager has let go of it (or the
    // bound has passed); a newer announcement or a release cancels it.
    void EmbedWhenReleased(int childWid, quint64 turn);

    QVBoxLayout *m_pVerticalLayout = nullptr;
    QVBoxLayout *m_pChildWidgetLayout = nullptr;
    QTimer *m_pRectTimer = nullptr;
    QRect m_lastRect;
    QWidget *m_pContainer = nullptr;
    QPointer<QWindow> m_pForeignWindow;
    int m_iEmbeddedWid = -1;
    std::unique_ptr<CWmRelease> m_pWmRelease;
    quint64 m_uEmbedTurn = 0; // the announcement being embedded
    CDispatchExe m_dispatch;
};
