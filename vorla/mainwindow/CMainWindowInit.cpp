// The page's initialisation, the play-mode switch and the client report.
#include "CMainWindow.h"

#include "CAnimationProgressBar.h"
#include "CMainToolBar.h"
#include "CMultiPlayWndManger.h"
#include "CParamParse.h"
#include "CPublicConfig.h"
#include "CTesmarWapper.h"
#include "CTimePrint.h"
#include "CplaybackToolBar.h"
#include "EngineSwitches.h"
#include "PageDays.h"
#include "PageText.h"
#include "PreviewManager.h"
#include "stInitParam.h"
#include "tressic/Tressic.h"

#include <QThread>

#include <list>

namespace {
const char *kModule = "CVorla";
const int kModeSwitchPauseMs = 10;

// Live view, playback and the compact live view; anything else would leave
// the window in a mode no part of it knows.
bool IsKnownMode(int mode)
{
    return mode >= 0 && mode <= 2;
}
} // namespace

void CMainWindow::webInitParam(std::string strParam)
{
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "web init param %s", page::LogText(strParam).c_str());
    TRESSIC_LOGF(TRESSIC_INFO, "OpCountTimes", "------------------------VideoControl init------------------------");
    CTimePrint timing(__LINE__, __FUNCTION__, "webInitParam", 0);
    stInitParam param;
    if (CParamParse::ParseInitParam(QString::fromStdString(strParam), param)) {
        CTesmarWapper::Tesmar_InitLib_SDK(param.authAddr.toLocal8Bit().toStdString(),
                                          param.platAddr.toLocal8Bit().toStdString(), param.appKey.toStdString());
        CPublicConfig::GetInstance()->SetInitParam(param);
        m_strInitType = param.type;
        m_iWndType = param.iWndType;
        m_iWndTypeCur = param.iWndType;
        m_bIsRecord = param.isRecord;
        m_bShowMainTool = param.showMainTool;
        m_bShowSubTool = param.showSubTool;
        m_iLayout = param.layout;
        m_bPlayBackAlarmOverlying = param.playBackAlarmOverlyingEnable;
        m_iSetPos = param.isSetPos;
        engine::SetOverlayDefaults(param.intelligenceEnable, param.motionDetectEnable);
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "windtype :%d,init level:%d,encrpty:%d,openmark:%d", param.iWndType,
                     param.videoLevel, int(param.isEncrypt), int(param.waterMark));
        ApplyInitToPlayArea();
    }
    // Asked for also after a text that does not read.
    RequestAlarmType();
}

void CMainWindow::ApplyInitToPlayArea()
{
    if (!m_mulitPlayWnd) {
        m_bInitAwaitsPlayArea = true;
        return;
    }
    m_bInitAwaitsPlayArea = false;
    if (m_iWndType == 1) {
        m_ePrevPlayMode = m_ePlayMode;
        webChangeMode(1);
        m_mulitPlayWnd->SetLayout(1, 0);
        if (m_pPlaybackToolBar)
            m_pPlaybackToolBar->HidePageFrame();
    } else {
        m_mulitPlayWnd->SetLayout(LAYOUT(m_iLayout), 0);
        // The live view's layout from now on, also after a return to it.
        if (m_ePlayMode == 0 && m_mulitPlayWnd->GetLayoutType() == m_iLayout)
            m_iPreviewLayout = m_iLayout;
        if (m_ePlayMode == 0 && m_pMainToolBar) {
            m_pMainToolBar->setVisible(m_bShowMainTool);
            m_pMainToolBar->ApplyHideItems();
        } else if (m_ePlayMode == 1 && m_pPlaybackToolBar) {
            m_pPlaybackToolBar->setVisible(m_bShowMainTool);
            if (m_pTimeBar)
                m_pTimeBar->setVisible(m_bShowMainTool);
        }
    }
    CPublicConfig::GetInstance()->SetLayout(m_iLayout, false);
    m_mulitPlayWnd->disabledTool(m_bShowSubTool);
    m_mulitPlayWnd->SetSubToolMode(m_ePlayMode, -1);
}

void CMainWindow::webChangeMode(std::string strParam)
{
    m_ePrevPlayMode = m_ePlayMode;
    int model = -1;
    if (!CParamParse::ParseChangeModel(QString::fromStdString(strParam), &model) || model == m_ePlayMode ||
        !IsKnownMode(model))
        return;
    if (m_previewManger) {
        std::list<std::pair<int, CPlayOper *>> operators;
        m_previewManger->GetPlayOperList(operators);
        for (const auto &entry : operators)
            ReportWndClose(entry.first);
    }
    LeaveMode(m_ePlayMode);
    QThread::msleep(kModeSwitchPauseMs);
    ShowSwitchModeTip();
    BuildModeArea(model, true);
    ShowMainTool(m_bShowMainTool);
    ShowSmallTool(m_bShowSubTool);
    if (m_mulitPlayWnd)
        m_mulitPlayWnd->SetLayout(LAYOUT(m_iLayout), 0);
    m_ePlayMode = model;
    ShowSelectedWndState();
}

void CMainWindow::webChangeMode(int t)
{
    if (t == m_ePlayMode || !IsKnownMode(t))
        return;
    LeaveMode(m_ePlayMode);
    BuildModeArea(t, false);
    m_ePlayMode = t;
    // The new mode's bar shows what plays now, not what played when the
    // mode was left.
    ShowSelectedWndState();
}

void CMainWindow::LeaveMode(int oldMode)
{
    // The compact live view (2) plays live views too.
    if (oldMode == 1)
        StopAllPlaybackAndClear();
    else
        StopAllPreviewAndClear();
}

// The play area of a mode. `full` is the page's "ChangeModel", which also
// takes the mode's configured layout and knows the compact live view (2).
void CMainWindow::BuildModeArea(int model, bool full)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    if (model == 0 || (full && model == 2)) {
        const int layout = config->GetLayout(false);
        CreateMulitPlayWnd(layout);
        CreateMainToolBar(model);
        // Emptied before the restore: afterwards it would free windows the
        // restore has just filled, and the next start would take them.
        if (m_mulitPlayWnd && full && model == 0)
            m_mulitPlayWnd->ClearWnd(-1);
        SwitchPlayModel(0);
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SetSubToolMode(0, -1);
        if (full)
            m_iLayout = layout;
    } else if (model == 1) {
        const int layout = config->GetLayout(true);
        CreateMulitPlayWnd(layout);
        CreateTimeBar(true);
        CreatePlaybackToolBar();
        if (m_mulitPlayWnd && full)
            m_mulitPlayWnd->ClearWnd(-1);
        SwitchPlayModel(1);
        if (m_mulitPlayWnd)
            m_mulitPlayWnd->SetSubToolMode(1, -1);
        if (full)
            m_iLayout = layout;
        ApplyRecordSourceSetting();
    }
}

void CMainWindow::ApplyRecordSourceSetting()
{
    const QString type =
        CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Record"), QStringLiteral("RecordType"));
    if (!m_pPlaybackToolBar)
        return;
    if (type == QLatin1String("1"))
        m_pPlaybackToolBar->SetRecordSource(1);
    else if (type == QLatin1String("0"))
        m_pPlaybackToolBar->SetRecordSource(2);
}

int CMainWindow::GetRecordSourceSetting()
{
    return page::RecordSourceFromSetting(
        CPublicConfig::GetInstance()->ReadValue(QStringLiteral("Record"), QStringLiteral("RecordType")));
}

void CMainWindow::GetRSAPubKey()
{
    if (!m_strPubKey.empty() && !m_strPriKey.empty()) {
        TRESSIC_LOGF(TRESSIC_INFO, kModule, "no empty");
        return;
    }
    TRESSIC_LOGF(TRESSIC_INFO, kModule, "empty");
    // Made once per process; the private half stays in memory.
    CPublicConfig::GetInstance()->GenerateRsaKeyPair(m_strPubKey, m_strPriKey);
}

void CMainWindow::ReportClientInfo()
{
    SendRequestToWeb(
        CParamParse::BuildFireOcxVersion(CParamParse::ProgramVersion(), QString::fromStdString(m_strPubKey)));
}
