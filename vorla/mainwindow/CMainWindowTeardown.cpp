// The main window's teardown. Order matters:
//  0. the download hand-off, while the tip and the page can still hear that
//     a task did not reach the download program (a send under way gets a
//     short wait, then it is cancelled: the host kills a program that takes
//     long to quit); the right-click tasks still reading the engine front
//     end;
//  1. the timers;
//  2. the threads that feed events to the page: the record-search worker,
//     the usage-event collector and the device-information reads;
//  3. the event sender (after the link is closed, so a send waiting for a
//     host that stopped answering ends at once), then the link itself;
//  4. the saved-file notice and the tip interfaces;
//  5. the engine front end, which joins its operators (they may upload),
//     and only then the object-storage layer's shutdown;
//  6. the remaining children with the QMainWindow base.
#include "CMainWindow.h"

#include "CExternLinks.h"

#include "DetailSearchRecordoThread.h"

#include "CPickMgr.h"
#include "MsgBoxPop.h"
#include "PreviewManager.h"
#include "garrow/GarrowInterface.h"
#include "hostlink/CommunicationWithOcx.h"
#include "objstore/OssApi.h"
#include "screenplace/CKeepAboveHost.h"
#include "tressic/Tressic.h"

#include <QTimer>

namespace {
const char *kModule = "CVorla";
}

CMainWindow::~CMainWindow()
{
    DropTaskAwaitingDays(CNotHandedOverTip::Why::Ended,
                         "the program quit while the task waited for the page's allowed times");
    if (m_pDownloadHandOff)
        m_pDownloadHandOff->Abandon();
    // Right-click tasks read the engine front end, deleted below.
    WaitRightClickTasks();
    // A corridor answer still on its way no longer reaches this window.
    while (m_corridorWaits > 0)
        EndCorridorWait();
    m_liveStarter.Cancel();
    delete m_pExternLinks;
    m_pExternLinks = nullptr;
    delete m_pJudgePlayTimeTimer;
    m_pJudgePlayTimeTimer = nullptr;
    delete m_pUpdateStatusTimer;
    m_pUpdateStatusTimer = nullptr;

    StopEventFeeders();

    m_pCommunication->CloseLink();
    m_webRequest.StopSendThread();
    delete m_pCommunication;
    m_pCommunication = nullptr;

    if (m_pMsgBoxPop) {
        MsgBoxPop::ReleaseInstance();
        m_pMsgBoxPop = nullptr;
    }
    GarrowInterface::SetTipWindow(nullptr);
    if (m_pGarrow) {
        GarrowInterface::DestroyGarrowInterface(m_pGarrow);
        m_pGarrow = nullptr;
    }
    m_notHandedOverTip.reset();
    if (m_pHandOffTipLayer) {
        GarrowInterface::DestroyGarrowInterface(m_pHandOffTipLayer);
        m_pHandOffTipLayer = nullptr;
    }

    delete m_previewManger;
    m_previewManger = nullptr;
    if (m_bInitStarted)
        aos_http_io_deinitialize();
    NoteCommand(0, "quit");
    // Made without parent by the first event; last, since deleting children
    // above still delivers events here.
    delete m_pEventTimer;
    m_pEventTimer = nullptr;
}

void CMainWindow::StopEventFeeders()
{
    if (m_pSearchThread) {
        m_bQuitSearchThread = true;
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "start quit thread 0");
        m_pSearchThread->Wake();
        m_pSearchThread->quit();
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "start quit thread 1");
        m_pSearchThread->wait();
    }
    if (m_bInitStarted)
        CPickMgr::DestroyInstance();
    m_deviceReads.WaitAll();
}
