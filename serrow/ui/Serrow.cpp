/*
 * Builds the watchdog's main window around a CWatchdog engine. The constructor creates the engine,
 * builds the title bar, table and repair button, sets up the tray and runs the installer hook. It
 * then starts the engine and wires its signals to the table and to the single QGarrow popup. Each
 * SigRecordsChanged rebuilds the table through UpdateProcessTable. A restart failure leaves a note
 * in m_strRestartNote, which the sibling's row shows until a running or not-installed state clears
 * it. Every popup is placed by PlaceConfirmWindow after it has been filled.
 */
#include "Serrow.h"

#include "CSystemProcessControl.h"
#include "CWindowDrag.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Four columns, matching the four header labels: name, state, version and port.
constexpr int kColumns = 4;
// Compared with the state text the watchdog writes into its records, so these must match that text
// exactly; kRunningState also decides which state cells keep the default colour.
const char *const kRunningState = "正在运行";
const char *const kNotInstalledState = "未安装";
// Column shares of the table's width, in percent: the state column holds
// the longest text ("重启失败，20秒后重试").
constexpr int kColumnShare[kColumns] = {22, 32, 20, 26};

// Font of the given UTF-8 family name and point size, used for the title and the repair button.
QFont FormFont(const char *family, int points)
{
    QFont f(QString::fromUtf8(family));
    f.setPointSize(points);
    return f;
}

} // namespace

// Delegates with the settings file beside the executable and a null process control, which the
// other constructor replaces with the real one.
Serrow::Serrow()
    : Serrow(CWatchSettings::Load(CWatchSettings::DefaultPath(QCoreApplication::applicationDirPath())),
             QCoreApplication::applicationDirPath(), nullptr)
{}

Serrow::Serrow(const CWatchSettings &settings, const QString &appDir, std::unique_ptr<IProcessControl> control,
               CInstallerHook::Starter installerStarter)
    : QMainWindow(nullptr)
{
    // A null control means the real processes, with kills waiting up to the configured timeout,
    // narrowed to 32 bits.
    if (!control)
        control = std::make_unique<CSystemProcessControl>(static_cast<uint32_t>(settings.killTimeoutMs));
    // Every step below uses the engine, so it is created first; as a child of this window it is
    // deleted with it.
    m_pWatchdog = new CWatchdog(settings, appDir, std::move(control), this);

    SetupUi();
    setAutoFillBackground(true);
    setStyleSheet("border:1px solid #e96e3a");
    // Frameless: the orange bar from SetupUi and the drag in mousePressEvent take the place of the
    // system title bar.
    setWindowFlags(Qt::FramelessWindowHint);

    InitTrayIcon();
    // The installer hook runs once, here, and its outcome is kept for InstallerOutcome().
    m_installerOutcome = CInstallerHook(settings, std::move(installerStarter)).LaunchDownloadedInstaller();
    // Runs before the table exists; the port cells later read PortInUse() and Port().
    m_pWatchdog->IsPortInUse();

    InitProcessTable();
    // Started only once the model and table exist.
    m_pWatchdog->Start();

    connect(m_pWatchdog, &CWatchdog::SigRecordsChanged, this, [this] { UpdateProcessTable(m_pWatchdog->Records()); });
    connect(m_pWatchdog, &CWatchdog::SigRestartSucceeded, this, &Serrow::ShowSuccessTip);
    connect(m_pWatchdog, &CWatchdog::SigRestartFailed, this, &Serrow::ShowRestartFailed);
    connect(m_pWatchdog, &CWatchdog::SigRepairRefused, this, &Serrow::ShowNotInstalledTip);
    // Queued, so the popup opens after the click has been handled rather than inside the button's
    // signal.
    connect(m_pRecover, &QToolButton::clicked, this, &Serrow::showMsgBox, Qt::QueuedConnection);
    connect(m_pHide, &QToolButton::clicked, this, &Serrow::HideToTray, Qt::QueuedConnection);
    // Confirming in the popup runs the repair, also after the popup's own click handling has
    // returned.
    connect(&m_garrow, &QGarrow::sig_doReset, this, &Serrow::SlotoneKeyRecover, Qt::QueuedConnection);
    // Stays hidden until a question or tip needs it.
    m_garrow.hide();
}

Serrow::~Serrow() = default;

void Serrow::SetupUi()
{
    setObjectName("SerrowClass");
    setWindowTitle("Serrow");
    setWindowModality(Qt::ApplicationModal);
    // ResizeTable sizes the table from this window size, 622 by 319.
    resize(622, 319);
    setLayoutDirection(Qt::LeftToRight);

    auto *centralWidget = new QWidget(this);
    centralWidget->setObjectName("centralWidget");
    centralWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    centralWidget->setStyleSheet("border-color:#131517;border:2px;");
    auto *verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setSpacing(0);
    // SetFixedSize holds the content at its size hint, so the window does not stretch it.
    verticalLayout->setSizeConstraint(QLayout::SetFixedSize);
    verticalLayout->setContentsMargins(1, 0, 1, 10);
    verticalLayout_2->addLayout(verticalLayout);

    auto *widget = new QWidget(centralWidget);
    widget->setObjectName("widget");
    widget->setMaximumHeight(36);
    widget->setMinimumSize(620, 36);
    widget->setStyleSheet("background-color:#e96e3a;");
    auto *horizontalLayoutWidget = new QWidget(widget);
    horizontalLayoutWidget->setObjectName("horizontalLayoutWidget");
    horizontalLayoutWidget->setGeometry(0, 0, 621, 69);
    auto *horizontalLayout = new QHBoxLayout(horizontalLayoutWidget);
    horizontalLayout->setSpacing(8);
    horizontalLayout->setContentsMargins(6, 2, 6, 29);
    auto *label_2 = new QLabel(horizontalLayoutWidget);
    label_2->setObjectName("label_2");
    label_2->setFixedSize(32, 32);
    label_2->setStyleSheet("image: url(:/toolimage/res/app.ico);");
    auto *label = new QLabel(QString::fromUtf8("视频检测工具(V1.0.2)"), horizontalLayoutWidget);
    label->setObjectName("label");
    label->setFont(FormFont("新宋体", 12));
    label->setLayoutDirection(Qt::RightToLeft);
    // Despite its close icon, this button only hides the window through HideToTray; the tray menu
    // holds the only quit.
    m_pHide = new QToolButton(horizontalLayoutWidget);
    m_pHide->setObjectName("tBtn_hide");
    m_pHide->setMinimumSize(38, 38);
    m_pHide->setStyleSheet("border:none;");
    m_pHide->setIcon(QIcon(":/toolimage/res/close.png"));
    m_pHide->setIconSize(QSize(24, 24));
    horizontalLayout->addWidget(label_2);
    horizontalLayout->addWidget(label);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout->addWidget(m_pHide);

    m_pInfo = new QWidget(centralWidget);
    m_pInfo->setObjectName("wd_info");
    m_pInfo->setMinimumSize(620, 200);
    m_pInfo->setStyleSheet("border-color:rgb(156, 156, 156);");

    auto *horizontalLayout_10 = new QHBoxLayout();
    horizontalLayout_10->setSpacing(6);
    horizontalLayout_10->setContentsMargins(-1, 10, 10, -1);
    horizontalLayout_10->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Clicking opens the confirmation, or the not-installed tip, through showMsgBox; it does not
    // repair directly.
    m_pRecover = new QToolButton(centralWidget);
    m_pRecover->setObjectName("tb_recover");
    m_pRecover->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pRecover->setMinimumHeight(48);
    m_pRecover->setFont(FormFont("宋体", 14));
    // White on the orange: the grey of old could hardly be read.
    m_pRecover->setStyleSheet("QToolButton{border:none;color:#ffffff;background-color:#e96e3a;padding:0 24px;}"
                              "QToolButton:hover{background-color:#c9551f;}");
    m_pRecover->setText(QString::fromUtf8("一键修复"));
    horizontalLayout_10->addWidget(m_pRecover);

    verticalLayout->addWidget(widget);
    verticalLayout->addWidget(m_pInfo);
    verticalLayout->addLayout(horizontalLayout_10);
    setCentralWidget(centralWidget);

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName("menuBar");
    menuBar->setGeometry(0, 0, 622, 23);
    setMenuBar(menuBar);
}

void Serrow::InitTrayIcon()
{
    m_pTray = new QSystemTrayIcon(QIcon(":/toolimage/res/app.ico"), this);
    auto *menu = new QMenu(this);
    menu->addAction(QString::fromUtf8("显示窗口"), this, &QWidget::showNormal);
    menu->addAction(QString::fromUtf8("隐藏窗口"), this, &QWidget::hide);
    // Quits the event loop; main() turns off quitting when the last window closes, so hiding the
    // window keeps the program running.
    menu->addAction(QString::fromUtf8("退出程序"), qApp, &QCoreApplication::quit);
    m_pTray->setContextMenu(menu);
    // Clicks on the icon itself go to TrayIconAction; a right click opens the menu above.
    connect(m_pTray, &QSystemTrayIcon::activated, this, &Serrow::TrayIconAction);
    m_pTray->setVisible(true);
    m_pTray->show();
}

void Serrow::InitProcessTable()
{
    // The model is owned by the unique_ptr, not by Qt parenting, while the table is a child of
    // m_pInfo.
    m_pModel = std::make_unique<QStandardItemModel>();
    m_pTable = new QTableView(m_pInfo);
    m_pTable->setObjectName("processTable");
    m_pModel->setColumnCount(kColumns);
    // One comma-separated text split into the four column labels.
    QStringList headers = QString::fromUtf8("进程名,状态,版本信息,端口是否占用").simplified().split(",");
    m_pModel->setHorizontalHeaderLabels(headers);
    m_pModel->setItem(0, 0, new QStandardItem());
    m_pModel->setItem(1, 1, new QStandardItem());
    m_pModel->setItem(0, 2, new QStandardItem());
    m_pModel->setItem(1, 3, new QStandardItem());
    m_pTable->setModel(m_pModel.get());
    m_pTable->verticalHeader()->hide();
    ResizeTable();
    m_pTable->setShowGrid(true);
    // Cells are read-only; the engine is the only source of their content.
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setStyleSheet("QTableView::item:selected{background-color:#e96e3a;}"
                            "QTableView{font-family:wenquanyi;font-size:16px;}");
}

// Shares the table width by kColumnShare. Example: window 622 wide, frame 1, so room is 620.
// Columns get 136, 198 and 124 (each rounded down), and the last gets the remaining 162 instead of
// 161, so the columns always fill the room exactly.
void Serrow::ResizeTable()
{
    m_pTable->resize(width(), height());
    const int room = m_pTable->width() - 2 * m_pTable->frameWidth();
    int left = room;
    for (int c = 0; c < kColumns - 1; ++c) {
        const int w = room * kColumnShare[c] / 100;
        m_pTable->setColumnWidth(c, w);
        left -= w;
    }
    m_pTable->setColumnWidth(kColumns - 1, left);
}

// Port state with the number in brackets; port 8080 gives the in-use or free text followed by
// "(8080)".
QString Serrow::PortCell(bool inUse, uint16_t port)
{
    return QString::fromUtf8(inUse ? "已占用(%1)" : "空闲(%1)").arg(port);
}

// Rewrites every cell of each record's row with fresh items. For the sibling only, a restart note
// replaces the state text until the sibling is seen running or not installed.
void Serrow::UpdateProcessTable(ProcessRecords records)
{
    for (const auto &[key, info] : records) {
        // Record keys start at 1: key 1 fills row 0.
        const int row = key - 1;
        const bool video = key == CWatchdog::kVideoKey;
        QString state = QString::fromStdString(info.state);
        QString tip = state;
        // Sibling seen running again: the note has done its job.
        if (!video && info.state == kRunningState) {
            m_strRestartNote.clear();
        } else if (!video && info.state == kNotInstalledState) {
            m_strRestartNote.clear();
            tip = QString::fromUtf8("未安装：%1 不存在或不能运行，视频程序不会被结束")
                      .arg(m_pWatchdog->SiblingStartPath());
        } else if (!video && !m_strRestartNote.isEmpty()) {
            // The cell says what the watchdog did; the tip adds the state.
            tip = state + QString::fromUtf8("，") + m_strRestartNote;
            state = m_strRestartNote;
        }
        m_pModel->setItem(row, 0, new QStandardItem(QString::fromStdString(info.name)));
        auto *stateItem = new QStandardItem(state);
        stateItem->setToolTip(tip);
        // Every state other than running, including a restart note, is drawn in red.
        if (state != QString::fromUtf8(kRunningState))
            stateItem->setForeground(QColor(0xc0, 0x39, 0x2b));
        m_pModel->setItem(row, 1, stateItem);
        // The record's version ends with a line feed, which a one-line cell
        // would show as "1.0.0...".
        m_pModel->setItem(row, 2, new QStandardItem(info.version.trimmed()));
        // Only the sibling has a port; the video program's cell shows a dash
        // rather than a word that reads like a port state.
        auto *portItem =
            new QStandardItem(video ? QStringLiteral("—") : PortCell(m_pWatchdog->PortInUse(), m_pWatchdog->Port()));
        // The sibling's tip spells out the loopback address with its port and whether it is taken.
        portItem->setToolTip(video ? QString::fromUtf8("视频程序不使用端口")
                                   : QString::fromUtf8("127.0.0.1:%1 %2")
                                         .arg(m_pWatchdog->Port())
                                         .arg(QString::fromUtf8(m_pWatchdog->PortInUse() ? "已被占用" : "未被占用")));
        m_pModel->setItem(row, 3, portItem);
    }
    // New items keep the widths, but they are recomputed from the window size after each rebuild.
    ResizeTable();
    m_pTable->setModel(m_pModel.get());
    m_pTable->show();
}

// Forwards to the engine; the window keeps no process state of its own.
bool Serrow::SlotchechProcessExist()
{
    return m_pWatchdog->SlotchechProcessExist();
}

void Serrow::SlotoneKeyRecover()
{
    m_pWatchdog->SlotoneKeyRecover();
}

void Serrow::showMsgBox()
{
    // Without a sibling the repair would do nothing: no question that the
    // video will close.
    if (!m_pWatchdog->SiblingInstalled()) {
        ShowNotInstalledTip();
        return;
    }
    // Filled first, then placed, so PlaceConfirmWindow works with the popup's current size.
    m_garrow.showMsgBox(QGarrow::kConfirm, true);
    PlaceConfirmWindow();
}

void Serrow::ShowNotInstalledTip()
{
    // Names the sibling from the engine's record, not from the table text.
    m_garrow.ShowNotInstalled(m_pWatchdog->Name(CWatchdog::kSiblingKey));
    PlaceConfirmWindow();
}

void Serrow::ShowSuccessTip()
{
    // Cleared so the next table rebuild shows the plain state.
    m_strRestartNote.clear();
    m_garrow.showMsgBox(QGarrow::kSuccess, true);
    PlaceConfirmWindow();
}

void Serrow::ShowRestartFailed(int attempt, int delayMs)
{
    if (delayMs > 0) {
        // A retry is pending: the delay is rounded up to whole seconds, so 1500 ms gives 2 and
        // 20000 ms gives 20. No popup is shown while retries continue.
        m_strRestartNote = QString::fromUtf8("重启失败，%1秒后重试").arg((delayMs + 999) / 1000);
    } else {
        // A zero or negative delay means no further retry: the row shows the attempt count and the
        // popup tells the user.
        m_strRestartNote = QString::fromUtf8("重启失败（%1次）").arg(attempt);
        m_garrow.ShowFailed(m_pWatchdog->Name(CWatchdog::kSiblingKey));
        PlaceConfirmWindow();
    }
    // Rebuilt at once so the note appears without waiting for the next record change.
    UpdateProcessTable(m_pWatchdog->Records());
}

// Example: a window at (100,100) of 622 by 319 and a 300 by 150 popup give (261,184), before
// clamping.
QPoint Serrow::ConfirmPosition(const QPoint &topLeft, const QSize &size, const QSize &confirmSize, const QRect &screen)
{
    // Over the window the user just clicked in; never off the screen.
    int x = topLeft.x() + (size.width() - confirmSize.width()) / 2;
    int y = topLeft.y() + (size.height() - confirmSize.height()) / 2;
    // QRect::right() is left plus width minus 1, hence the +1. When the popup is wider than the
    // screen, the max wins and pins it to the left edge.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - confirmSize.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - confirmSize.height()));
    return {x, y};
}

void Serrow::PlaceConfirmWindow()
{
    // With no screen, a 1024 by 768 area at the origin is assumed.
    QScreen *s = screen();
    QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    // A window hidden in the tray: the tip goes to the middle of the screen.
    const QRect over = isVisible() && !isMinimized() ? frameGeometry()
                                                     : QRect(area.center() - QPoint(width() / 2, height() / 2), size());
    QPoint p = ConfirmPosition(over.topLeft(), over.size(), m_garrow.size(), area);
    // Both sizes -1, so PlaceAt only moves the popup and keeps its size.
    m_garrow.PlaceAt(p.x(), p.y(), -1, -1);
}

void Serrow::HideToTray()
{
    // Without a tray there would be no way back to a hidden window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}

void Serrow::TrayIconAction(QSystemTrayIcon::ActivationReason reason)
{
    // A single or double click restores the window; other activations, such as the context menu,
    // are left to Qt.
    if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
        showNormal();
}

void Serrow::mousePressEvent(QMouseEvent *event)
{
    // Any press on the frameless window starts a drag through CWindowDrag.
    CWindowDrag::Start(this);
    event->ignore();
}

void Serrow::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}
