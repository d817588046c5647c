/*
 * Builds and runs the download window: a frameless dialog with a status list (downloading and
 * completed rows, the all row hidden) and a task table whose model is fed from the task list of
 * the selected row. The constructor wires the title bar, buttons, search line, table delegate and
 * the task layer's signals to this window's slots, starts a 500 ms and a 5 s timer, and opens the
 * two databases. Start-all and stop-all walk the downloading list and hand task indexes to the
 * task layer, start-all throttled through Now(), which tests can replace with SetClockForTest.
 * EnsureSdk keeps the cloud SDK initialised for one app key and one pair of addresses, finishing
 * and initialising it again when any of them changes.
 */
#include "download/ui/CDownloader.h"

#include "DownloaderLog.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/engine/CTesmarWapper.h"
#include "download/engine/SqlMgr.h"
#include "download/engine/Appfun.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlIniWriter.h"
#include "download/ui/CDownloadConfigWidget.h"
#include "download/ui/CFinishSound.h"
#include "download/ui/CRemainingTime.h"
#include "download/ui/CSkinHelper.h"
#include "download/ui/CTableViewHead.h"
#include "download/ui/CTaskStatusTableViewDelegate.h"
#include "download/ui/CTaskTableViewModel.h"
#include "download/ui/ConfirmDialog.h"
#include "lirrel/Lirrel.h"
#include "pellix/dialogs/CInfoDlg.h"
#include "ui_Downloader.h"
#include "win32/Clock.h"
#include "win32/WindowMessageReceiver.h"

#include "CloudAddress.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>

using quol_downloader::DL_TASKINFO;

namespace {

// Function-local static, so the hook exists before first use. It stays empty until SetClockForTest
// fills it, and Now() falls back to the tick count while it is empty.
std::function<int64_t()> &ClockSource()
{
    static std::function<int64_t()> clock;
    return clock;
}

const char *kLabelSheet = "font: 14px Microsoft YaHei; color: %1;";

} // namespace

// Passing an empty function restores the system clock, since Now() tests the function before
// calling it.
void CDownloader::SetClockForTest(std::function<int64_t()> clock)
{
    ClockSource() = std::move(clock);
}

// Returns whole seconds. The added 1 keeps the result above 0 even in the first second of the tick
// count, so 0 can mark "never" in m_tLastStartAll.
int64_t CDownloader::Now()
{
    if (ClockSource())
        return ClockSource()();
    // Monotonic: a clock set back must not block the guards for hours.
    return int64_t(win32::GetTickCount64() / 1000) + 1;
}

CDownloader::CDownloader(QWidget *parent) : CQssWidget(parent)
{
    ui = new Ui_Downloader();
    ui->setupUi(this);
    gbInitNetQuvex = false;

    // The shadow needs translucent margins, which only a compositor shows.
    const bool shadow = CSkinHelper::instance()->CompositorRunning();
    // Without a compositor the window stays opaque and the layout margins below are set to 0, so
    // no empty frame is left where the shadow would be.
    setAttribute(Qt::WA_TranslucentBackground, shadow);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_bFrameless = true;
    setWindowTitle(QObject::tr("zelm_client_dl_window_title"));
    win32::WindowMessageReceiver::Attach(this);

    // Created without a parent, so the destructor deletes it explicitly.
    m_pConfirmDialog = new ConfirmDialog();
    m_pConfirmDialog->hide();
    connect(m_pConfirmDialog, SIGNAL(sigOk()), this, SLOT(onConfirmOk()));
    connect(m_pConfirmDialog, SIGNAL(sigCancel()), this, SLOT(onConfirmCancel()));

    ui->dl_icon_label->setFixedSize(32, 20);
    ui->dl_client_label->setText(QObject::tr("zelm_client_common_client_title"));
    ui->dl_client_label->setToolTip(ui->dl_client_label->text());
    ui->dl_spliter_label->setFixedSize(1, 16);
    ui->download_title_label->setText(QObject::tr("zelm_client_dl_window_title"));
    ui->download_title_label->setToolTip(ui->download_title_label->text());
    for (QWidget *button :
         {static_cast<QWidget *>(ui->close_button), static_cast<QWidget *>(ui->max_restore_button),
          static_cast<QWidget *>(ui->minimize_button), static_cast<QWidget *>(ui->system_config_button)})
        button->setFixedSize(32, 32);
    ui->max_restore_button->setCheckable(true);
    ui->downloader_title_widget->setFixedHeight(48);
    // Parented to this window, so Qt deletes it with the window; onSetConfig shows it on demand.
    m_pConfigWidget = new CDownloadConfigWidget(this);
    m_pConfigWidget->hide();
    ui->system_config_button->show();

    ui->search_line_edit_->setPlaceholderText(QStringLiteral("搜索任务名称"));
    ui->search_line_edit_->setFixedSize(260, 32);

    ui->task_label->setText(QObject::tr("zelm_client_dl_task"));
    ui->task_label->setToolTip(ui->task_label->text());
    ui->left_title_widget->setFixedHeight(48);
    // Must run before the current-row signal is connected further down, so selecting the
    // downloading row here loads no task list.
    _buildStatusList();
    ui->status_listWidget->setSpacing(0);
    ui->status_listWidget->setFocusPolicy(Qt::NoFocus);
    ui->status_listWidget->setFrameShape(QFrame::NoFrame);
    ui->left_widget->setFixedWidth(256);

    m_pTableHead = new CTableViewHead(Qt::Horizontal, this);
    m_pTaskModel = new CTaskTableViewModel(this);
    m_pTaskDelegate = new CTaskStatusTableViewDelegate(this);
    QTableView *table = ui->dl_task_tableView;
    table->setHorizontalHeader(m_pTableHead);
    table->setModel(m_pTaskModel);
    // The model and delegate go both to the QTableView base and to the view's own
    // SetModel/SetDelegate.
    ui->dl_task_tableView->SetModel(m_pTaskModel);
    ui->dl_task_tableView->SetDelegate(m_pTaskDelegate);
    table->setItemDelegate(m_pTaskDelegate);
    table->setMouseTracking(true);
    // Column 1 (size) is hidden, yet it still gets a width below so the layout holds if it is
    // shown.
    table->setColumnHidden(1, true);
    m_pTaskModel->SetHorizontalHeaderLabels(
        {QObject::tr("zelm_client_dl_task_name"), QObject::tr("zelm_client_dl_task_size"),
         QObject::tr("zelm_client_dl_task_status"), QObject::tr("zelm_client_common_operation")});
    m_pTableHead->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(56);
    m_iTableWidth = table->width();
    m_pTableHead->setFixedHeight(36);
    // The three fixed sections take 92% of the width and the last one stretches. Example: a
    // 1000-pixel table gives sections of 428, 129 and 363 pixels, and the operation column fills
    // the rest.
    m_pTableHead->resizeSection(0, int(float(m_iTableWidth) * 0.428f));
    m_pTableHead->resizeSection(1, int(float(m_iTableWidth) * 0.129f));
    m_pTableHead->resizeSection(2, int(float(m_iTableWidth) * 0.363f));
    m_pTableHead->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setAlternatingRowColors(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pTableHead->setHighlightSections(false);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _refreshOperateState();

    ui->downloader_title_widget->show();

    // Registered so that queued connections, such as the delegate's delete signal and the layer's
    // error signal below, can carry these types; "DWORD" is registered as a name for unsigned
    // long.
    qRegisterMetaType<quol_downloader::pDL_TASKINFO>("quol_downloader::pDL_TASKINFO");
    qRegisterMetaType<quol_downloader::UPDATE_RUNNINGINFO *>("quol_downloader::UPDATE_RUNNINGINFO*");
    qRegisterMetaType<quol_downloader::UPDATE_STATUSINFO *>("quol_downloader::UPDATE_STATUSINFO*");
    qRegisterMetaType<std::map<std::string, DL_TASKINFO>>("std::map<std::string, quol_downloader::DL_TASKINFO>");
    qRegisterMetaType<std::string *>("std::string*");
    qRegisterMetaType<unsigned long>("DWORD");

    connect(ui->max_restore_button, SIGNAL(clicked()), this, SLOT(onMaximizeRestoreWindow()));
    connect(ui->minimize_button, SIGNAL(clicked()), this, SLOT(showMinimized()));
    connect(ui->close_button, SIGNAL(clicked()), this, SLOT(onCloseWindow()));
    connect(ui->system_config_button, SIGNAL(clicked()), this, SLOT(onSetConfig()));
    connect(ui->downloader_title_widget, &CTitleWidget::signalCaptionDragging, this, [this](QPoint point) {
        if (!isMaximized() && !isFullScreen())
            move(point);
    });
    connect(ui->downloader_title_widget, &CTitleWidget::signalCaptionDoubleClicked, this,
            &CDownloader::onMaximizeRestoreWindow);
    connect(ui->downloader_title_widget, &CTitleWidget::signalCaptionMaximizeClicked, this,
            &CDownloader::onMaximizeRestoreWindow);
    ui->testBtn_->hide();
    connect(ui->testBtn_, SIGNAL(clicked()), this, SLOT(onTest()));
    connect(ui->all_start_Button_, SIGNAL(clicked()), this, SLOT(onStartAll()));
    connect(ui->all_stop_Button_, SIGNAL(clicked()), this, SLOT(onStopAll()));
    connect(ui->all_clear_Button_, SIGNAL(clicked()), this, SLOT(onClear()));
    connect(m_pTaskModel, &CTaskTableViewModel::updateCount, this, &CDownloader::OnStyleSheet);
    // Every change of the status row reloads the model with that row's list and clears the search
    // line.
    connect(ui->status_listWidget, &QListWidget::currentItemChanged, this, &CDownloader::onItemClicked);
    connect(this, &CDownloader::signalAddRunningItem, this, &CDownloader::onAddRunningItem);
    connect(m_pTaskDelegate, SIGNAL(signalDeleteData(const QModelIndex &)), this, SLOT(onDelData(const QModelIndex &)),
            Qt::QueuedConnection);
    connect(m_pTaskDelegate, SIGNAL(signalTaskOpreaton(const QModelIndex &, int)), this,
            SLOT(onTaskOper(const QModelIndex &, int)));
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    layer->SetTipWidget(ui->downloader_title_widget);
    // The running limit is read from the config's dl_max entry at start; the settings widget maps
    // the stored value to a count.
    layer->SetMaxRunning(
        CDownloadConfigWidget::MaxRunningFor(CDLConfigOper::ReadConfig().value(QStringLiteral("dl_max"))));
    m_pFinishSound = std::make_unique<CFinishSound>(Appfun::GetAppDir());
    m_pRemaining = std::make_unique<CRemainingTime>();
    m_pIniWriter = std::make_unique<CDlIniWriter>();
    m_pTaskDelegate->SetRemainingTime(m_pRemaining.get());
    connect(layer, &CDlTaskLayer::signalUpdateTaskProc, this, &CDownloader::onUpdateTaskProc);
    connect(layer, &CDlTaskLayer::signalUpdateTaskStatusInfo, this, &CDownloader::onUpdateTaskStatus);
    connect(layer, &CDlTaskLayer::signalErrorInfo, this, &CDownloader::onErrorInfoMessage, Qt::QueuedConnection);
    connect(this, &CDownloader::signalReturnRecordInfo, this, [this](QVariantMap map) { onRecordInfo(map); });
    connect(ui->search_line_edit_, SIGNAL(SignalSearch()), this, SLOT(onQueryTaskName()));
    // An emptied filter ends the search: counts are refreshed and the full row list is shown
    // again, while any other text runs the search at once.
    connect(ui->search_line_edit_, &Pellix::CSearchLine::SignalFilterChanged, this, [this](const QString &text) {
        if (text.isEmpty()) {
            m_bSearching = false;
            onTaskStatusChanged();
            _showRowList();
            return;
        }
        _search(false, true);
    });
    // Engine notices (including the settings dialog's) shown as plain text.
    connect(this, &CDownloader::signalMessageTipNeeded, this,
            [this](const QString &message, int) { _showTip(message); });

    setMouseTracking(false);
    // The two timer ids are kept so the destructor can kill them.
    m_iTaskInfoTimer = startTimer(500, Qt::CoarseTimer);
    m_iScheduleTimer = startTimer(5000, Qt::CoarseTimer);

    ui->downloader_title_widget->show();
    if (shadow) {
        // The 11-pixel margins leave room for the 20-pixel blur of the shadow.
        ui->gridLayout_3->setContentsMargins(11, 11, 11, 11);
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setOffset(0, 0);
        effect->setColor(Qt::gray);
        effect->setBlurRadius(20);
        ui->w->setGraphicsEffect(effect);
    } else {
        ui->gridLayout_3->setContentsMargins(0, 0, 0, 0);
    }

    // Both databases are opened here, before any task arrives through the intake path.
    SqlMgr::getInstance()->init(SqlMgr::DOWNLOAD_DB);
    SqlMgr::getInstance()->init(SqlMgr::FINISH_DB);
    qRegisterMetaType<Pellix::InfoTipsData>("Pellix::InfoTipsData");
}

CDownloader::~CDownloader()
{
    // A timer id of 0 means it was never started, so only live timers are killed; the ids are then
    // zeroed.
    if (m_iTaskInfoTimer)
        killTimer(m_iTaskInfoTimer);
    if (m_iScheduleTimer)
        killTimer(m_iScheduleTimer);
    m_iTaskInfoTimer = m_iScheduleTimer = 0;
    // Engine tasks are cleared and the engine finished before the local lists are emptied and the
    // task layer is finished and released.
    Sorvik_ClearTask();
    Sorvik_UnInit();
    m_lstAllTask.clear();
    m_lstDownloadingTask.clear();
    m_lstCompletedTask.clear();
    m_lstSearchTask.clear();
    m_mapTask.clear();
    m_mapErrorTask.clear();
    CDlTaskLayer::instance()->UnInit();
    CDlTaskLayer::releaseInstance();
    delete m_pConfirmDialog;
    delete ui;
    ui = nullptr;
}

// Each call replaces m_pItemLayout, so after _buildStatusList it points to the layout of the last
// row built. Both labels are children of the returned row, and the count label starts at "0".
QWidget *CDownloader::_buildStatusRow(const QString &title, QLabel *&titleLabel, QLabel *&numLabel,
                                      const char *titleName, const char *numName)
{
    auto *row = new QWidget();
    m_pItemLayout = new QHBoxLayout(row);
    titleLabel = new QLabel(row);
    titleLabel->setObjectName(QLatin1String(titleName));
    numLabel = new QLabel(row);
    numLabel->setObjectName(QLatin1String(numName));
    numLabel->setFixedHeight(16);
    numLabel->setMinimumWidth(16);
    numLabel->setText(QString::number(0));
    numLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setText(title);
    m_pItemLayout->setContentsMargins(16, 14, 24, 15);
    m_pItemLayout->addWidget(titleLabel);
    m_pItemLayout->addStretch();
    m_pItemLayout->addWidget(numLabel);
    return row;
}

void CDownloader::_buildStatusList()
{
    struct Row {
        const char *key;
        QListWidgetItem **item;
        QWidget **widget;
        QLabel **title;
        QLabel **num;
        const char *titleName;
        const char *numName;
    };
    // The order of these entries fixes the list rows: 0 all, 1 downloading, 2 completed.
    // onItemClicked and onStopAll test those row numbers.
    const Row rows[] = {
        {"zelm_client_dl_alltasks", &m_pAllItem, &m_pAllItemWidget, &m_pAllLabel, &m_pAllNumLabel, "DL_label_all",
         "DL_label_all_no"},
        {"zelm_client_dl_downloadingtasks", &m_pDownloadingItem, &m_pDownloadingItemWidget, &m_pDownloadingLabel,
         &m_pDownloadingNumLabel, "DL_label_downloading", "DL_label_downloading_no"},
        {"zelm_client_dl_completetasks", &m_pCompletedItem, &m_pCompletedItemWidget, &m_pCompletedLabel,
         &m_pCompletedNumLabel, "DL_label_completed", "DL_label_completed_no"},
    };
    for (const Row &r : rows) {
        const QString title = QObject::tr(r.key);
        *r.widget = _buildStatusRow(title, *r.title, *r.num, r.titleName, r.numName);
        *r.item = new QListWidgetItem(ui->status_listWidget);
        ui->status_listWidget->addItem(*r.item);
        ui->status_listWidget->setItemWidget(*r.item, *r.widget);
        (*r.item)->setToolTip(title + QStringLiteral("(%1)").arg(0));
        (*r.item)->setSizeHint(QSize(255, 48));
        (*r.widget)->show();
    }
    // The all row is hidden but still holds row 0, and the window opens on the downloading row.
    m_pAllItem->setHidden(true);
    ui->status_listWidget->setCurrentItem(m_pDownloadingItem);
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    m_pCompletedNumLabel->hide();
    m_pAllNumLabel->hide();
    m_pDownloadingNumLabel->hide();
    _setRowTitles();
    m_pAllLabel->setStyleSheet(QString::fromLatin1(kLabelSheet).arg(QLatin1String("#4c4c4c")));
    m_pDownloadingLabel->setStyleSheet(QString::fromLatin1(kLabelSheet).arg(QLatin1String("#000000")));
    m_pCompletedLabel->setStyleSheet(QString::fromLatin1(kLabelSheet).arg(QLatin1String("#BBBBBB")));
    _setTableStyle(false);
}

// Recounts from the lists and reapplies the selected row with the list's signals blocked, so
// onItemClicked does not run, reload the model or clear the search.
void CDownloader::onTaskStatusChanged()
{
    m_iAllCount = m_lstAllTask.size();
    m_iCompletedCount = m_lstCompletedTask.size();
    m_iDownloadingCount = m_lstDownloadingTask.size();
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    _refreshOperateState();
    const QSignalBlocker block(ui->status_listWidget);
    ui->status_listWidget->setCurrentRow(m_curStatusIndex.isValid() ? m_curStatusIndex.row() : -1);
}

// Restyles only when the table switches between empty and non-empty. Example: counts 3 then 5
// change nothing, while 5 then 0 switches the style.
void CDownloader::OnStyleSheet(int count)
{
    const bool has = count > 0;
    if (has == m_bHasTask)
        return;
    m_bHasTask = has;
    _setTableStyle(has);
}

void CDownloader::onItemClicked(QListWidgetItem *, QListWidgetItem *)
{
    m_curStatusIndex = ui->status_listWidget->currentIndex();
    _refreshOperateState();
    // Only the redblack skin uses the per-row colours passed to sheet; any other skin gets #4C4C4C
    // for every label.
    const bool redblack = CSkinHelper::instance()->GetSkinName() == QLatin1String("redblack");
    const auto sheet = [redblack](const char *colour) {
        return QString::fromLatin1(kLabelSheet).arg(QLatin1String(redblack ? colour : "#4C4C4C"));
    };
    const int row = _currentRow();
    if (row == 1) {
        m_pTaskModel->SetTaskList(m_lstDownloadingTask);
        m_pAllLabel->setStyleSheet(sheet("#4C4C4C"));
        m_pDownloadingLabel->setStyleSheet(sheet("#000000"));
        m_pCompletedLabel->setStyleSheet(sheet("#BBBBBB"));
        ui->all_start_Button_->show();
        ui->all_stop_Button_->show();
    } else if (row == 2) {
        m_pTaskModel->SetTaskList(m_lstCompletedTask);
        m_pAllLabel->setStyleSheet(sheet("#4C4C4C"));
        m_pDownloadingLabel->setStyleSheet(sheet("#BBBBBB"));
        m_pCompletedLabel->setStyleSheet(sheet("#000000"));
        ui->all_start_Button_->hide();
        ui->all_stop_Button_->hide();
        // The clear button is only enabled here, never disabled, when the completed list has
        // entries.
        if (!m_lstCompletedTask.isEmpty())
            ui->all_clear_Button_->setEnabled(true);
    } else {
        // Row 0 and no selection (-1) both show every task; only row 0 paints the all label white.
        m_pTaskModel->SetTaskList(m_lstAllTask);
        m_pAllLabel->setStyleSheet(sheet(row == 0 ? "#FFFFFF" : "#4C4C4C"));
        m_pDownloadingLabel->setStyleSheet(sheet("#4C4C4C"));
        m_pCompletedLabel->setStyleSheet(sheet("#4C4C4C"));
    }
    // Any row change ends a running search and empties the search line.
    m_bSearching = false;
    ui->search_line_edit_->clear();
}

int CDownloader::_currentRow() const
{
    return m_curStatusIndex.isValid() ? m_curStatusIndex.row() : -1;
}

void CDownloader::onMaximizeRestoreWindow()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void CDownloader::onCloseWindow()
{
    close();
}

void CDownloader::onSetConfig()
{
    if (!m_pConfigWidget)
        return;
    _placeConfigWidget();
    m_pConfigWidget->show();
    m_pConfigWidget->raise();
    m_pConfigWidget->activateWindow();
    m_pConfigWidget->ReadConfig();
}

// Centres the settings widget over this window, then clamps it into the available area of the
// screen under the window's centre. Example: an area from x 0 to 1919 and a 600-pixel widget with
// left edge at 1500 gives min(1500, 1920 - 600) = 1320.
void CDownloader::_placeConfigWidget()
{
    // A frameless tool window has no window manager placement: without this
    // it opens at the screen's corner, far from the window it belongs to.
    m_pConfigWidget->adjustSize();
    const QRect anchor = frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(anchor.center());
    // The window's centre may lie off every screen; the window's own screen is used then, or the
    // primary one.
    if (!screen)
        screen = windowHandle() ? windowHandle()->screen() : QGuiApplication::primaryScreen();
    const QSize size = m_pConfigWidget->size();
    QPoint topLeft = anchor.center() - QPoint(size.width() / 2, size.height() / 2);
    if (screen) {
        const QRect area = screen->availableGeometry();
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - size.width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - size.height())));
    }
    m_pConfigWidget->move(topLeft);
}

void CDownloader::paintEvent(QPaintEvent *event)
{
    CQssWidget::paintEvent(event);
}

// Keeps the same 42.8/12.9/36.3% split as the constructor, measured from the table width less 100
// pixels. Example: a 1100-pixel table gives 428, 129 and 363.
void CDownloader::resizeEvent(QResizeEvent *)
{
    const int w = ui->dl_task_tableView->width() - 100;
    m_pTableHead->resizeSection(0, int(float(w) * 0.428f));
    m_pTableHead->resizeSection(1, int(float(w) * 0.129f));
    m_pTableHead->resizeSection(2, int(float(w) * 0.363f));
}

void CDownloader::onStartAll()
{
    // An empty downloading list returns before the throttle, so it does not start the 5-second
    // wait.
    if (m_lstDownloadingTask.isEmpty())
        return;
    const int64_t now = Now();
    // Start-all is refused within 5 seconds of the last one. Example: last start at 100 and now
    // 103 gives 3 < 5, so a tip is shown and nothing starts.
    if (m_tLastStartAll != 0 && double(now - m_tLastStartAll) < 5.0) {
        _showTip(QStringLiteral("请不要频繁操作."));
        return;
    }
    m_tLastStartAll = now;
    ui->all_stop_Button_->setEnabled(true);
    CDlTaskLayer *layer = CDlTaskLayer::instance();
    // A copy: a task refused for its folder changes the list.
    for (const quol_downloader::ptr_task_info &task : QList<quol_downloader::ptr_task_info>(m_lstDownloadingTask)) {
        const int s = task->statusInfo.status;
        // Only tasks in states 16, 3 and 1 are continued; every other task is left as it is.
        if (s != 16 && s != 3 && s != 1)
            continue;
        if (_failIfFolderRefused(*task))
            continue;
        // Each accepted task moves the throttle mark forward, so the 5 seconds count from the last
        // task started, not from the click.
        if (layer->ContinueTask(task->TaskIndex()))
            m_tLastStartAll = Now();
        else
            task->statusInfo.status = 1;
    }
    ui->all_start_Button_->setEnabled(false);
    ui->all_stop_Button_->setEnabled(true);
}

// Marks tasks in state 2 or 1 as 3, both in the list and in m_mapTask, and collects their indexes.
// The loop over the list finishes before any StopTask call is made.
void CDownloader::onStopAll()
{
    std::vector<std::string> indexes;
    for (const quol_downloader::ptr_task_info &task : m_lstDownloadingTask) {
        const int s = task->statusInfo.status;
        if (s != 2 && s != 1)
            continue;
        task->statusInfo.status = 3;
        auto it = m_mapTask.find(task->TaskIndex());
        if (it != m_mapTask.end())
            it->second.statusInfo.status = 3;
        indexes.push_back(task->TaskIndex());
    }
    DLW_LOG(TRESSIC_WARN, "onStopAll ********** size() =%d *************\n", int(indexes.size()));
    for (const std::string &index : indexes)
        CDlTaskLayer::instance()->StopTask(index, true);
    // The model is refreshed only when the downloading row is shown, since the other rows show
    // other lists.
    if (_currentRow() == 1)
        m_pTaskModel->SetTaskList(m_lstDownloadingTask);
    ui->all_start_Button_->setEnabled(true);
    ui->all_stop_Button_->setEnabled(false);
}

// An empty app key fails before the SDK is touched, and empty addresses fall back to the defaults.
// The addresses are remembered only when the SDK returns 0, so EnsureSdk compares against the last
// initialisation that succeeded.
bool CDownloader::InitNetQuvex(const QString &appKey, const QString &authAddr, const QString &platAddr)
{
    if (appKey.isEmpty())
        return false;
    const QString auth = authAddr.isEmpty() ? DefaultCloudAuthAddr() : authAddr;
    const QString plat = platAddr.isEmpty() ? DefaultCloudPlatAddr() : platAddr;
    DLW_LOG(TRESSIC_INFO, "call QuvexTesmarComm::NetQuvexInit\n");
    if (CTesmarWapper::Tesmar_InitLib_SDK(auth.toStdString(), plat.toStdString(), appKey.toStdString()) == 0) {
        m_strAuthAddr = auth;
        m_strPlatAddr = plat;
        return true;
    }
    DLW_LOG(TRESSIC_INFO, "QuvexTesmarComm::NetQuvexInit is fail.\n");
    return false;
}

// Clears the remembered addresses before finishing the SDK, so the next EnsureSdk sees a change
// and initialises again.
int CDownloader::NetQuvexUnInit()
{
    DLW_LOG(TRESSIC_INFO, "call QuvexTesmarComm::NetQuvexUnInit\n");
    m_strAuthAddr.clear();
    m_strPlatAddr.clear();
    return CTesmarWapper::Tesmar_FiniLib_SDK();
}

bool CDownloader::EnsureSdk(const QString &appKey, const QString &authAddr, const QString &platAddr)
{
    const QString auth = authAddr.isEmpty() ? DefaultCloudAuthAddr() : authAddr;
    const QString plat = platAddr.isEmpty() ? DefaultCloudPlatAddr() : platAddr;
    // Changed addresses count like a changed key: the token must not go to
    // the platform of the earlier initialisation.
    if (appKey != m_strAppKey || !gbInitNetQuvex || auth != m_strAuthAddr || plat != m_strPlatAddr) {
        // The previous initialisation is finished before a new one, so one SDK session is open at
        // a time.
        if (gbInitNetQuvex)
            NetQuvexUnInit();
        gbInitNetQuvex = InitNetQuvex(appKey, auth, plat);
        // The key is remembered only on success; after a failure gbInitNetQuvex is false, and the
        // next call tries again.
        if (gbInitNetQuvex)
            m_strAppKey = appKey;
    }
    return gbInitNetQuvex;
}

void CDownloader::_showTip(const QString &text)
{
    Pellix::InfoTipsData tip;
    tip.strInfo = text;
    tip.iType = 0;
    // The notice is placed by right_widget and is shown through the engine hooks.
    tip.pFollowWidget = ui->right_widget;
    CDlHooks::ShowNotice(tip);
}
