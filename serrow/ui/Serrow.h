// The watchdog's main window: a frameless window with the table of watched
// programs, the one-key repair button and a tray icon. It shows what the
// engine (CWatchdog) reports and forwards the user's requests; the tips go
// through its one confirmation window (QGarrow). Hiding the window keeps the
// program running; only the tray menu (or SIGTERM) ends it.
// Thread contract: GUI thread only.
#pragma once

#include "CInstallerHook.h"
#include "CWatchSettings.h"
#include "CWatchdog.h"
#include "QGarrow.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

class QStandardItemModel;
class QTableView;
class QToolButton;

class Serrow : public QMainWindow {
    Q_OBJECT
public:
    // Settings from "Serrow.ini" beside the program, the real processes.
    Serrow();
    // Tests give their own settings, folder and process control.
    Serrow(const CWatchSettings &settings, const QString &appDir, std::unique_ptr<IProcessControl> control,
           CInstallerHook::Starter installerStarter = {});
    ~Serrow() override;

    CWatchdog *Watchdog() const { return m_pWatchdog; }
    QGarrow *ConfirmWindow() { return &m_garrow; }
    QStandardItemModel *Model() const { return m_pModel.get(); }
    QTableView *Table() const { return m_pTable; }
    CInstallerHook::Outcome InstallerOutcome() const { return m_installerOutcome; }

public slots:
    bool SlotchechProcessExist();
    void SlotoneKeyRecover();
    void showMsgBox();
    void TrayIconAction(QSystemTrayIcon::ActivationReason reason);

    // Where the confirmation window goes for a main window at `topLeft`
    // (global) of `size`: centred over it, clamped into `screen`.
    static QPoint ConfirmPosition(const QPoint &topLeft, const QSize &size, const QSize &confirmSize,
                                  const QRect &screen);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    void InitTrayIcon();
    void InitProcessTable();
    void UpdateProcessTable(ProcessRecords records);
    void ShowSuccessTip();
    // No sibling to repair with: said instead of the question.
    void ShowNotInstalledTip();
    // A restart that did not bring the sibling up: its row says so, and a
    // tip once the watchdog gives up.
    void ShowRestartFailed(int attempt, int delayMs);
    void PlaceConfirmWindow();
    void HideToTray();
    void ResizeTable();
    static QString PortCell(bool inUse, uint16_t port);

    QGarrow m_garrow;
    CWatchdog *m_pWatchdog = nullptr;
    std::unique_ptr<QStandardItemModel> m_pModel;
    QTableView *m_pTable = nullptr;
    QWidget *m_pInfo = nullptr;
    QToolButton *m_pHide = nullptr;
    QToolButton *m_pRecover = nullptr;
    QSystemTrayIcon *m_pTray = nullptr;
    CInstallerHook::Outcome m_installerOutcome = CInstallerHook::Outcome::Disabled;
    // Shown after the sibling's state until it is seen running again.
    QString m_strRestartNote;
};
