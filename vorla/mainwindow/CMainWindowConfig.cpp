// The settings dialog: folders, recording format, sound and the common
// alarm types, opened from the settings button of either tool bar. Made on
// first use and kept; every opening reapplies sizes, alarm types and paths.
#include "CMainWindow.h"

#include "ConfigPath.h"
#include "CPublicConfig.h"
#include "PreviewManager.h"
#include "brantel/CDialogWithBottom.h"
#include "brantel/CPushButton.h"
#include "screenplace/CKeepAboveHost.h"
#include "screenplace/ScreenPlace.h"

#include <QPushButton>

#include <new>

namespace {
const int kTitleHeight = 35;
const int kFullWidth = 900;
const int kFullHeight = 630;
const int kContentWidth = 900;
const int kCompactWidth = 680;
const int kCompactHeight = 412;
const char kDialogStyle[] = "background-color: #333333;border: 0px solid black; font-family: \"Microsoft YaHei UI\";"
                            "font-size: 14px;color:#FFFFFF;letter-spacing: 0;line-height: 20px;";
const char kCloseStyle[] = "background-color: #333333;";
const char kButtonStyle[] = "border:1px solid #777777;border-radius:2px;color:#ffffff";
} // namespace

void CMainWindow::ConnectConfigPath(QObject *bar)
{
    if (!bar)
        return;
    // Both bars have the signal; connected by name so either bar fits here.
    connect(bar, SIGNAL(sigShowConfigPathDlg()), this, SLOT(OnConfigPath()), Qt::UniqueConnection);
}

void CMainWindow::OnConfigPath()
{
    if (!m_pConfigDlg) {
        auto *dialog = new (std::nothrow) Brantel::CDialogWithBottom(this);
        if (!dialog)
            return;
        dialog->setTitleHeight(kTitleHeight);
        dialog->SetCloseBtnVisible(true);
        dialog->SetTitle(QStringLiteral("设置"));
        dialog->SetConfirmBtnVisible(true);
        dialog->SetCancelBtnVisible(true);
        dialog->SetConfirmBtnText(QStringLiteral("确认"));
        dialog->SetCancelBtnText(QStringLiteral("取消"));
        dialog->setModal(false);
        dialog->GetCloseBtn()->setStyleSheet(QString::fromLatin1(kCloseStyle));
        dialog->setStyleSheet(QString::fromLatin1(kDialogStyle));
        dialog->GetConfirmBtn()->setStyleSheet(QString::fromLatin1(kButtonStyle));
        dialog->GetCancelBtn()->setStyleSheet(QString::fromLatin1(kButtonStyle));

        m_pConfigPath = new ConfigPath(dialog->GetSetUpUiWidget(), m_bPlayBackAlarmOverlying);
        // Windows opened later follow the new sound setting.
        connect(m_pConfigPath, &ConfigPath::sigSaved, this, [this] {
            if (m_previewManger)
                m_previewManger->LoadOpenSoundSetting();
        });
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetConfirmBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotConfigOk);
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetCancelBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotConfigCancel);
        Brantel::CBaseDialogWithBottom::ReConnect(dialog->GetCloseBtn(), &QPushButton::clicked, this,
                                                  &CMainWindow::SlotConfigCancel);
        dialog->SetContentWnd(m_pConfigPath);
        m_pConfigPath->SetDialog(dialog);
        m_pConfigDlg = dialog;
    }
    if (m_bPlayBackAlarmOverlying) {
        m_pConfigDlg->setFixedSize(kFullWidth, kFullHeight);
        m_pConfigPath->SetAlarmTypes(m_vecAlarmTypes);
        // The height is what title and button bar leave; the page scrolls.
        m_pConfigPath->setFixedWidth(kContentWidth);
        m_pConfigPath->setMinimumHeight(0);
        m_pConfigPath->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_pConfigDlg->setFixedSize(kCompactWidth, kCompactHeight);
        m_pConfigPath->SetCompactLayout();
    }
    CPublicConfig *config = CPublicConfig::GetInstance();
    m_pConfigPath->SetPaths(config->GetSnapRootPath(), config->GetRecordRootPath());
    // Over the program's window where the host has it now; one still open
    // stays where the user put it, and comes to the front.
    if (!m_pConfigDlg->isVisible())
        screenplace::CentreOver(*m_pConfigDlg, *this);
    screenplace::CKeepAboveHost::BringToFront(*m_pConfigDlg);
    m_bConfigDlgShow = true;
}

void CMainWindow::SlotConfigOk()
{
    m_bConfigDlgShow = false;
    if (m_pConfigPath)
        m_pConfigPath->OnOKClicked();
}

void CMainWindow::SlotConfigCancel()
{
    m_bConfigDlgShow = false;
    if (m_pConfigPath)
        m_pConfigPath->OnCancelClicked();
}
