#include "CMainWindow.h"

#include "CExternLinks.h"
#include "CHostEmbedWait.h"

#include "DetailSearchRecordoThread.h"
#include "MainWidget.h"
#include "StartupPicks.h"

#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "LayoutManager.h"
#include "CPickMgr.h"
#include "CPublicConfig.h"
#include "MsgBoxPop.h"
#include "PreviewManager.h"
#include "ProgramStart.h"
#include "ShowPopupTip.h"
#include "brantel/CModalTipDialog.h"
#include "garrow/GarrowInterface.h"
#include "hostlink/CommunicationWithOcx.h"
#include "objstore/OssApi.h"
#include "proto/Commands.h"
#include "screenplace/CKeepAboveHost.h"
#include "screenplace/ScreenPlace.h"
#include "stMonthRecordInfo.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace {
const char *kModule = "CVorla";
const int kCreatedReportDelayMs = 100;
// A host takes the program's window in within milliseconds of its
// announcement; one that has not after this is not going to.
const int kHostEmbedWaitMs = 3000;
const int kLoggedTextMax = 512;
// Distinct command texts whose masked form is kept (the page repeats few).
const size_t kMaskedCommandsKept = 64;
const char *kProxy3DZoomTypes = "10242,10251";
const char *kDirect3DZoomTypes = "10240,10222,10221,10224,10225,10226,10227,20200";
// A flood's commands and results come within milliseconds of each other;
// the engine's threads wind down within a second or so of their last result.
const int64_t kQuietTrimMs = 500;
const int64_t kFollowUpTrimMs = 1000;
// Host commands run a slice at a time, paints and window-system events in
// between. A pass between slices costs tens of milliseconds in a flood of
// layout switches (the whole grid repaints): 50 ms slices doubled the time a
// flood takes. A command after the flood waits for at most one such pass.
const int kCommandSliceMs = 200;
// Two reads per live start, each may wait for its device: as many as a full
// grid starts at once.
const int kDeviceReadThreads = 64;

void ReturnFreedMemory()
{
    const uint64_t start = win32::GetTickCount64();
    const bool returned = startup::ReturnFreedMemory();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "freed memory given back after a burst: %d (%llu ms)", returned ? 1 : 0,
                 static_cast<unsigned long long>(win32::GetTickCount64() - start));
}
} // namespace

void Ui_MainWindowClass::setupUi(QMainWindow *window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindowClass"));
    window->resize(1111, 830);
    window->setMouseTracking(true);
    window->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(0, 0, 0); font-family: \"MicrosoftYaHei\"; "
                                         "font-size: 12px; color: #FFFFFF; }"));
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    window->setCentralWidget(centralWidget);
    window->setWindowTitle(QCoreApplication::translate("MainWindowClass", "Vorla"));
    QMetaObject::connectSlotsByName(window);
}

CMainWindow::CMainWindow(QWidget *parent)
    : QMainWindow(parent), m_hostCommands(this, std::chrono::milliseconds(kCommandSliceMs)),
      m_quietTrim(kQuietTrimMs, kFollowUpTrimMs, [this] {
          // Off this thread: giving a few hundred megabytes back takes up
          // to a few hundred milliseconds. One at a time.
          m_trimPool.tryStart([] { ReturnFreedMemory(); });
      })
{
    m_pKeepAboveHost = std::make_unique<screenplace::CKeepAboveHost>(*this);
    m_trimPool.setMaxThreadCount(1);
    m_deviceReadPool.setMaxThreadCount(kDeviceReadThreads);
    m_pMsgBoxPop = MsgBoxPop::GetInstance();
    m_pGarrow = GarrowInterface::GetGarrowInterface();
    // Every tip, the engine's and the play windows' too, stands over this
    // window from the start, wherever a host has put it.
    GarrowInterface::SetTipWindow(this, kTipAboveCentre);
    CPublicConfig *config = CPublicConfig::GetInstance();
    m_iPreviewLayout = config->GetLayout(false);
    m_iPlaybackLayout = config->GetLayout(true);
    RegisterMetaTypes();
    m_llCreateClock = qint64(win32::GetTickCount64());
    m_strCommandLog = qEnvironmentVariable("VORLA_COMMAND_LOG");
    BuildPageCommands();
    BuildTransCallbacks();

    m_pCommunication = new CommunicationWithOcx(this);
    ConnectLink();
    SetupForm();
}

void CMainWindow::RegisterMetaTypes()
{
    qRegisterMetaType<ENUM_CAPTURE_TYPE>("ENUM_CAPTURE_TYPE");
    qRegisterMetaType<ENUM_PLAYRESULT>("ENUM_PLAYRESULT");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<stCameraInfo>("stCameraInfo");
    qRegisterMetaType<stPTZCtrlParam>("stPTZCtrlParam");
    qRegisterMetaType<stPlayResultParam>("stPlayResultParam");
    qRegisterMetaType<RecordFrameVector>("RecordFrameVector");
    qRegisterMetaType<stPointFrame>("stPointFrame");
    qRegisterMetaType<stLocationPos>("stLocationPos");
    qRegisterMetaType<stFisheyeParam>("stFisheyeParam");
    qRegisterMetaType<stVideoParam>("stVideoParam");
    qRegisterMetaType<stTransResponseBase>("stTransResponseBase");
    qRegisterMetaType<stDevDetailInfo>("stDevDetailInfo");
}

CLayoutSwitchLedger::Role CMainWindow::RoleOfCommand(int cmd, const std::string &text, int *layoutKind,
                                                     ParsedRequest *request)
{
    using Role = CLayoutSwitchLedger::Role;
    if (cmd == 13)
        return Role::Free;
    if (cmd != 19)
        return Role::Barrier;
    ParsedRequest own;
    ParsedRequest &parsed = request ? *request : own;
    parsed.ok = CParamParse::ParseWebRequest(text, parsed.funcName, parsed.arguments);
    if (!parsed.ok)
        return Role::Free; // dropped unread
    const std::string &funcName = parsed.funcName;
    const std::string &arguments = parsed.arguments;
    if (funcName == "StartPreview" || funcName == "GetLayout")
        return Role::Free;
    if (funcName != "OPen_SetLayout")
        return Role::Barrier;
    int kind = -1;
    if (!CParamParse::ParseSetLayout(QString::fromStdString(arguments), &kind))
        return Role::Free; // dropped unread
    // The grid refuses a kind it cannot show and answers the count on
    // screen: the switches before it are built.
    if (LayoutManager::Placement(kind).empty())
        return Role::Barrier;
    *layoutKind = kind;
    return Role::Switch;
}

void CMainWindow::ConnectLink()
{
    auto *link = m_pCommunication;
    // Each command is numbered as it arrives, on the link's thread, and then
    // run here in that order: a command sees whether a newer layout switch is
    // already on its way. Every command is noted as it is run; the page's
    // commands wait while the initialisation runs (see RunOrHoldPageCommand).
    auto queueTurn = [this](int cmd, const std::string &param, CLayoutSwitchLedger::Role role, int kind,
                            std::function<void()> command) {
        const uint64_t turn = m_layoutLedger.Arrived(role, kind);
        m_hostCommands.Push([this, cmd, param, turn, command = std::move(command)] {
            NoteCommand(cmd, param);
            RunOrHoldPageCommand([this, turn, command] {
                FinishPacedStarts();
                const uint64_t outer = std::exchange(m_iCommandTurn, turn);
                command();
                m_iCommandTurn = outer;
                // Outside any command's own event loop, only this turn and
                // a switch still waiting can be asked about again.
                if (outer == 0) {
                    const bool pending = m_iPendingLayoutKind >= 0 && m_iPendingLayoutTurn > 0;
                    m_layoutLedger.ForgetBefore(pending ? std::min(turn, m_iPendingLayoutTurn) : turn);
                }
            });
        });
    };
    auto relay = [queueTurn](int cmd, const std::string &param, std::function<void()> command) {
        int kind = 0;
        const CLayoutSwitchLedger::Role role = RoleOfCommand(cmd, param, &kind);
        queueTurn(cmd, param, role, kind, std::move(command));
    };
    auto text = [this, relay](int cmd, void (CMainWindow::*slot)(std::string)) {
        return [this, cmd, slot, relay](std::string param) {
            relay(cmd, param, [this, slot, param] {
                // A layout switch still waiting is built before the command
                // that came after it (a page command decides by its name).
                ApplyPendingLayout();
                (this->*slot)(param);
            });
        };
    };
    auto plain = [this, relay](int cmd, void (CMainWindow::*slot)()) {
        return [this, cmd, slot, relay] {
            relay(cmd, std::string(), [this, slot] {
                ApplyPendingLayout();
                (this->*slot)();
            });
        };
    };
    // Numbered on the link's thread; each relay queues its command here.
    const auto direct = Qt::DirectConnection;
    const auto queued = Qt::QueuedConnection;
    connect(
        link, &CommunicationWithOcx::SigShowWindow, this,
        [this] {
            m_layoutLedger.Arrived(CLayoutSwitchLedger::Role::Barrier);
            m_hostCommands.Push([this] {
                NoteCommand(11, std::string());
                if (!m_bInitStarted)
                    InitMainWindow();
            });
        },
        direct);
    connect(link, &CommunicationWithOcx::SigStartPreview, this, text(13, &CMainWindow::webStartPreview), direct);
    connect(link, &CommunicationWithOcx::SigStartPlayback, this, text(14, &CMainWindow::webStartPlayback), direct);
    connect(link, &CommunicationWithOcx::SigCaptureJPG, this, text(17, &CMainWindow::webCaptureJPG), direct);
    connect(
        link, &CommunicationWithOcx::SigChangeMode, this,
        [this, relay](int mode) {
            relay(18, std::to_string(mode), [this, mode] {
                ApplyPendingLayout();
                webChangeMode(mode);
            });
        },
        direct);
    connect(link, &CommunicationWithOcx::SigInitParam, this, text(12, &CMainWindow::webInitParam), direct);
    connect(link, &CommunicationWithOcx::SigStopAllPreview, this, plain(15, &CMainWindow::webStopAllPreview), direct);
    connect(link, &CommunicationWithOcx::SigStopAllPlayback, this, plain(16, &CMainWindow::webStopAllPlayback), direct);
    // A page command is read once, here, for its role and for its run.
    connect(
        link, &CommunicationWithOcx::SigWebRequest, this,
        [this, queueTurn](std::string param) {
            auto request = std::make_shared<ParsedRequest>();
            int kind = 0;
            const CLayoutSwitchLedger::Role role = RoleOfCommand(19, param, &kind, request.get());
            queueTurn(19, param, role, kind, [this, request] {
                if (request->ok)
                    RunWebRequest(request->funcName, request->arguments);
            });
        },
        direct);
    // Nobody sees this window once its host is gone: quit the way a SIGTERM
    // does, which also ends a modal dialog's loop.
    connect(
        link, &CommunicationWithOcx::SigLinkEnded, this,
        [](QString) {
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "host gone: quitting");
            QCoreApplication::quit();
        },
        queued);
}

void CMainWindow::SetupForm()
{
    ui.setupUi(this);
    setAutoFillBackground(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // Embedded by the host without a frame; the host needs the native id.
    // Without a host the window keeps its frame, so the user can close it.
    if (m_pCommunication->IsLinked())
        setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_NativeWindow);
    raise();
    activateWindow();
}

void CMainWindow::ShowAtStart()
{
    // Without a host: an ordinary window the user can see and close, never
    // a hidden process. With one: mapped as a top-level window, a window
    // manager would take it before the host could, so it is shown once the
    // host has it (or after a bound: a host that does not embed it).
    if (!m_pCommunication->IsLinked()) {
        show();
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "main window shown (no host)");
        return;
    }
    if (m_pEmbedWait)
        return;
    m_pEmbedWait = new CHostEmbedWait(this);
    connect(m_pEmbedWait, &CHostEmbedWait::SigEnded, this, [this](bool bEmbedded) {
        if (bEmbedded)
            TRESSIC_LOGF(TRESSIC_INFO, kModule, "main window shown (taken in by the host)");
        else
            TRESSIC_LOGF(TRESSIC_WARN, kModule,
                         "main window shown on its own: the host did not take it in within %d ms", kHostEmbedWaitMs);
        show();
    });
    m_pEmbedWait->Start(kHostEmbedWaitMs);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "main window waits for its host");
}

bool CMainWindow::IsAwaitingHost() const
{
    return m_pEmbedWait && m_pEmbedWait->IsWaiting();
}

void CMainWindow::NoteCommand(int cmd, const std::string &strText)
{
    // These commands' slots log their text themselves: once per command is
    // enough, and masking it twice holds up a flood of starts.
    const bool slotLogsText =
        cmd == ocx::kCmdInitParam || cmd == ocx::kCmdStartPreview || cmd == ocx::kCmdStartPlayback;
    static const std::string none;
    const std::string &masked = !slotLogsText || !m_strCommandLog.isEmpty() ? MaskedCommandText(strText) : none;
    if (slotLogsText)
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "host command %d (%zu bytes)", cmd, strText.size());
    else
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "host command %d (%zu bytes): %s", cmd, strText.size(), masked.c_str());
    if (m_strCommandLog.isEmpty())
        return;
    const QString line = cmd ? QStringLiteral("%1 %2").arg(cmd).arg(QString::fromStdString(masked).simplified())
                             : QString::fromStdString(masked);
    QFile file(m_strCommandLog);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

const std::string &CMainWindow::MaskedCommandText(const std::string &strText)
{
    const std::string_view head = std::string_view(strText).substr(0, kLoggedTextMax);
    const std::pair<size_t, size_t> key(std::hash<std::string_view>()(head), head.size());
    const auto kept = m_maskedCommands.find(key);
    if (kept != m_maskedCommands.end())
        return kept->second;
    if (m_maskedCommands.size() >= kMaskedCommandsKept)
        m_maskedCommands.clear();
    return m_maskedCommands.emplace(key, tressic::MaskSecrets(std::string(head))).first->second;
}

void CMainWindow::RunOrHoldPageCommand(std::function<void()> command)
{
    m_commandHold.RunOrHold(std::move(command));
}

void CMainWindow::InitMainWindow()
{
    // The guard is set before the question: its event loop may deliver a
    // second show-window command.
    if (m_bInitStarted)
        return;
    m_bInitStarted = true;
    m_commandHold.Begin();
    if (!IsAwaitingHost())
        show();
    ShowOpenSoundDialog();
    aos_http_io_initialize(nullptr, 0);
    if (BuildMainWidget()) {
        m_previewManger = new (std::nothrow) PreviewManager(m_pMainWidget);
        if (m_previewManger) {
            ConnectPreviewManager();
            m_previewManger->LoadOpenSoundSetting();
        }
        CreatePlayArea(0);
        ConnectPlayWndCommands();
        if (m_bInitAwaitsPlayArea)
            ApplyInitToPlayArea();
    }
    CreateTimers();
    m_pExternLinks = new (std::nothrow) CExternLinks();
    StartSearchThread();
    m_strProxy3DZoomTypes = QString::fromLatin1(kProxy3DZoomTypes);
    m_strDirect3DZoomTypes = QString::fromLatin1(kDirect3DZoomTypes);
    if (!m_bCreatedFinished && m_pEventTimer)
        QTimer::singleShot(kCreatedReportDelayMs, this, &CMainWindow::SlotCreatedFinshed);
    ShowFullScreenState();
    StartPickCollector();
    AddStartupPicks();
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "main window initialised (%zu page commands held)", m_commandHold.HeldCount());
    m_commandHold.Release();
}

bool CMainWindow::BuildMainWidget()
{
    m_pMainWidget = new (std::nothrow) MainWidget(this);
    if (!m_pMainWidget)
        return false;
    m_pMainWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pMainWidget->setUpdatesEnabled(true);
    m_pMainLayout = new (std::nothrow) QVBoxLayout(m_pMainWidget);
    if (!m_pMainLayout)
        return false;
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 0);
    m_pMainWidget->showNormal();
    connect(m_pMainWidget, &MainWidget::SigFullScreenChanged, this, &CMainWindow::ShowFullScreenState);
    connect(m_pMainWidget, &MainWidget::SigKeyForMainWindow, this, [this](QKeyEvent *event) { keyPressEvent(event); });
    setCentralWidget(m_pMainWidget); // deletes the form's placeholder
    ui.centralWidget = m_pMainWidget;
    return true;
}

void CMainWindow::ConnectPreviewManager()
{
    // The record searches, downloads and reports are wired by the parts that
    // handle them.
    ConnectPlayResults();
    ConnectDownload();
    ConnectPlayback();
}

void CMainWindow::CreateTimers()
{
    // Started and stopped by the play-message and tool-bar handlers.
    m_pUpdateStatusTimer = new (std::nothrow) QTimer(this);
    m_pJudgePlayTimeTimer = new (std::nothrow) QTimer(this);
    ConnectToolBarCommands();
}

void CMainWindow::StartSearchThread()
{
    if (m_pSearchThread)
        return;
    m_bQuitSearchThread = false;
    m_pSearchThread = new DetailSearchRecordoThread(this, &m_bQuitSearchThread, [this](int index, RecordFrameVector) {
        // Computed on the GUI thread, which owns the maps and the
        // records, as they are when it comes to them.
        QMetaObject::invokeMethod(
            this, [this, index] { RunAwaitingSearch(index); }, Qt::QueuedConnection);
    });
    m_pSearchThread->start(QThread::InheritPriority);
}

void CMainWindow::StartPickCollector()
{
    CPickMgr *picks = CPickMgr::GetInstance();
    if (!picks)
        return;
    connect(
        picks, &CPickMgr::sendPick, this,
        [this](QString text) {
            if (!text.isEmpty())
                SendRequestToWeb(text);
        },
        Qt::QueuedConnection);
    if (!picks->isRunning())
        picks->start(QThread::InheritPriority);
}

void CMainWindow::AddStartupPicks()
{
    CPickMgr *picks = CPickMgr::GetInstance();
    for (int id : startup::StartupPickIds(m_iPreviewLayout, m_iPlaybackLayout, m_iChannelRatio))
        picks->AddPick(id);
}

int CMainWindow::ShowOpenSoundDialog()
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    if (config->HasOpenSoundKey())
        return 0;
    Brantel::CModalTipDialog dialog;
    dialog.setWindowFlags(dialog.windowFlags() | Qt::WindowStaysOnTopHint);
    dialog.setDialogModel(3);
    dialog.SetConfirmBtnText(QStringLiteral("开启"));
    dialog.SetCancelBtnText(QStringLiteral("关闭"));
    dialog.setContentText(QStringLiteral("需要默认开启声音吗？"));
    connect(dialog.GetConfirmBtn(), &QPushButton::clicked, this, &CMainWindow::SlotOpenSoundDlg_Ok);
    connect(dialog.GetCancelBtn(), &QPushButton::clicked, this, &CMainWindow::SlotOpenSoundDlg_Cancel);
    dialog.setFixedSize(320, 180);
    // Over the middle of the program's window, wherever the host put it:
    // asked once the host has it (within the wait's bound).
    if (m_pEmbedWait)
        m_pEmbedWait->WaitUntilEnded();
    screenplace::CentreOver(dialog, *this);
    if (s_soundDialogHook)
        s_soundDialogHook(&dialog);
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "sound question shown");
    const int answer = dialog.exec();
    // Closed some other way: the question stays for the next start.
    return answer;
}

std::function<void(QDialog *)> CMainWindow::s_soundDialogHook;

void CMainWindow::SetSoundDialogHookForTest(std::function<void(QDialog *)> hook)
{
    s_soundDialogHook = std::move(hook);
}

void CMainWindow::SlotOpenSoundDlg_Ok()
{
    CPublicConfig::GetInstance()->SetOpenSound(true, SettingRefusalAt(this));
}

void CMainWindow::SlotOpenSoundDlg_Cancel()
{
    CPublicConfig::GetInstance()->SetOpenSound(false, SettingRefusalAt(this));
}

void CMainWindow::GetPlayOperStatus(int index, stPlayOperStatus *status)
{
    if (m_previewManger && status)
        m_previewManger->GetPlayOperStatus(index, *status);
}

int CMainWindow::GetLayoutWndNum()
{
    if (!m_mulitPlayWnd)
        return 0;
    return m_mulitPlayWnd->GetLayoutWndNum(m_mulitPlayWnd->GetLayoutType());
}

void CMainWindow::GetDevDetailInfo(int index, stDevDetailInfo *detail)
{
    // Called on the device-information threads: the engine's read for other
    // threads keeps the window's operator alive for the call and makes none.
    if (m_previewManger && detail)
        m_previewManger->ReadDevDetailInfo(index, *detail);
}

void CMainWindow::ShowTip(const QString &text, int ms, int kind)
{
    if (m_pGarrow)
        m_pGarrow->ShowTip(kind, "", "", text.toUtf8().constData(), ms);
}

void CMainWindow::ShowFailure(const QString &text, int ms)
{
    ShowTip(text, ms, GarrowInterface::kTipFailure);
}
