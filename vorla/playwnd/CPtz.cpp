/*
 * Turns the PTZ panel's buttons, slider and preset entries into stPTZCtrlParam records sent out
 * through SigPtzParam. Direction and lens buttons map to command numbers by their place in one
 * array, and a start is remembered in m_held so a matching stop can still go out if the button is
 * hidden or loses the grab. The preset map is shown ten at a time in a fixed pool of PresetBtn
 * entries; showing a page empties every entry and drops the selection before filling it again.
 * Renaming opens with the modify button and is committed by the next mouse press on the panel
 * itself.
 */
#include "CPtz.h"

#include "PresetBtn.h"
#include "ShowPopupTip.h"
#include "ui_CPtz.h"

#include <QMouseEvent>
#include <QWindow>

namespace {

const char *const kIdleEntryStyle = "background-color:#404047;border:none;color:#eeeeee";
const char *const kSelectedEntryStyle = "border: 1px solid #ff6600;color:#ff6600";
const char *const k3DOnStyle = "color:#ed6e2e";
const char *const k3DOffStyle = "color:#ffffff";
constexpr int kEntryCount = 10;
constexpr int kEntryWidth = 107;
constexpr int kEntryHeight = 20;
constexpr int kStartSpeed = 4;
// Lists this long open on their tenth page.
constexpr int kLongList = 100;
constexpr int kLastPageOfLongList = 9;
constexpr int kEmptyNameTipMs = 3000;

// Setting a style sheet polishes the widget anew even when it is the same:
// a selection change in the grid empties the list and would pay that for
// every entry on the GUI thread.
void SetStyle(QWidget *widget, const char *style)
{
    const QString sheet = QString::fromLatin1(style);
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace

// setupUi must run first: InitControls and InitPresetEntries reach the generated widgets through
// ui. With no parent the panel is a top-level window.
CPtz::CPtz() : QMainWindow(nullptr), ui(new Ui::CPtz)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    InitControls();
    InitPresetEntries();
    setAutoFillBackground(true);
}

// Defined here rather than in the header because the unique_ptr needs Ui::CPtz to be a complete
// type when it deletes it.
CPtz::~CPtz() = default;

void CPtz::InitControls()
{
    // A button's index in this array is the command number it emits, so up is 0 and focal long is
    // 13; reordering the array changes what the camera is told.
    QAbstractButton *const byCommand[] = {
        ui->toolButton_up,         ui->toolButton_down,     ui->toolButton_left,        ui->toolButton_right,
        ui->toolButton_upleft,     ui->toolButton_downleft, ui->toolButton_upright,     ui->toolButton_downright,
        ui->toolButton_focusnear,  ui->toolButton_focusfar, ui->toolButton_irisstartup, ui->toolButton_irisstopdown,
        ui->toolButton_focalshort, ui->toolButton_focallong};
    for (int command = 0; command < int(std::size(byCommand)); ++command) {
        QAbstractButton *button = byCommand[command];
        m_commands.insert(button, command);
        connect(button, &QAbstractButton::pressed, this, &CPtz::SlotPtzStart);
        connect(button, &QAbstractButton::released, this, &CPtz::SlotPtzStop);
        // The filter is what lets eventFilter see Hide and UngrabMouse on a held button.
        button->installEventFilter(this);
    }
    connect(ui->tBtn_3D, &QToolButton::clicked, this, &CPtz::SlotStart3DZoom);
    connect(ui->tBtn_SpeedAdd, &QToolButton::clicked, this, &CPtz::SlotSpeedAdd);
    connect(ui->tBtn_SpeedSub, &QToolButton::clicked, this, &CPtz::SlotSpeedSub);
    connect(ui->tBtn_close, &QToolButton::clicked, this, &CPtz::hide);
    connect(ui->toolButton_add, &QToolButton::clicked, this, &CPtz::SlotAddPreset);
    connect(ui->toolButton_del, &QToolButton::clicked, this, &CPtz::SlotDelPreset);
    connect(ui->toolButton_mod, &QToolButton::clicked, this, &CPtz::SlotModelPreset);
    connect(ui->toolButton_last, &QToolButton::clicked, this, [this] { SlotChangePage(false); });
    connect(ui->toolButton_next, &QToolButton::clicked, this, [this] { SlotChangePage(true); });
    ui->tBtn_3D->setCheckable(false);
    SetEntryButtonsVisible(false);
    ui->horizontalSlider->setValue(kStartSpeed);
}

void CPtz::InitPresetEntries()
{
    // Guards against a second pool, which would double the connections and grid cells.
    if (!m_entries.empty())
        return;
    for (int number = 0; number < kEntryCount; ++number) {
        auto *entry = new PresetBtn(this);
        m_entries[number] = entry;
        InitPresetEntry(entry);
    }
    LayoutPresetEntries();
}

void CPtz::InitPresetEntry(PresetBtn *entry)
{
    entry->setText(QString());
    entry->show();
    entry->setWindowFlag(Qt::FramelessWindowHint);
    SetStyle(entry, kIdleEntryStyle);
    entry->setFixedSize(kEntryWidth, kEntryHeight);
    entry->setAlignment(Qt::AlignCenter);
    connect(entry, &PresetBtn::btnPresss, this, &CPtz::SlotbtnPress);
    connect(entry, &PresetBtn::btndbClick, this, &CPtz::SlotbtndbClicked);
    connect(entry, &PresetBtn::returnPressed, this, &CPtz::SlotBackPress);
    connect(entry, &PresetBtn::sigSetWatch, this, &CPtz::SlotSetKeepwatch);
    connect(entry, &PresetBtn::sigEnter, this, &CPtz::SlotEnterEvent);
    connect(entry, &PresetBtn::sigLeave, this, &CPtz::SlotLeaveEvent);
    entry->setReadOnly(true);
    entry->setEnabled(false);
}

void CPtz::LayoutPresetEntries()
{
    // Two entries per row: entry 7 goes to row 3, column 1.
    for (const auto &entry : m_entries)
        ui->gridLayout_3->addWidget(entry.second, entry.first / 2, entry.first % 2);
}

PresetBtn *CPtz::Entry(int number) const
{
    const auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : it->second;
}

void CPtz::SetPresetList(std::map<int, stPresetInfo> presets)
{
    ClearPresetEntries();
    // UpdateChannelTexts then replaces the channel code and serial from SetChannelParam with the
    // first preset's values, or clears them if the list is empty.
    m_presets = std::move(presets);
    UpdateChannelTexts();
    ClearSelection();
    // NextPage steps one page on from here: 100 presets make 10 pages and 9 becomes 10; 40 presets
    // start at 0 and open on page 1.
    m_curPage = int(m_presets.size()) >= kLongList ? kLastPageOfLongList : 0;
    NextPage();
}

void CPtz::SetChannelParam(QString channelCode, QString deviceSerial)
{
    m_channelCode = std::move(channelCode);
    m_deviceSerial = std::move(deviceSerial);
}

void CPtz::SetActive(bool active)
{
    m_3dZoom = active;
    Apply3DLook();
}

void CPtz::SetPanelGeometry(int x, int y, int width, int height)
{
    // Only when both sizes are negative does the panel just move; with one negative, that
    // dimension keeps its current size.
    if (width < 0 && height < 0) {
        move(x, y);
        return;
    }
    setGeometry(x, y, width < 0 ? this->width() : width, height < 0 ? this->height() : height);
}

int CPtz::PageCount() const
{
    const int count = int(m_presets.size());
    // Rounds up: 23 presets give 2 + 1 = 3 pages, 0 presets give 0.
    return count / kEntriesPerPage + (count % kEntriesPerPage ? 1 : 0);
}

int CPtz::GetSpeed()
{
    // Values at or below 0 become 1, values above 7 become 7, and a clamped value is written back
    // so the slider shows what was sent.
    int speed = ui->horizontalSlider->value();
    if (speed <= 0)
        speed = kMinSpeed;
    else if (speed > kMaxSpeed)
        speed = kMaxSpeed;
    if (speed != ui->horizontalSlider->value())
        ui->horizontalSlider->setValue(speed);
    return speed;
}

QString CPtz::MakeNewPresetName(int number) const
{
    // Starts at the given number and counts up until no preset has that name: with presets named
    // for 3 and 4, a start of 3 returns the name for 5. The loop ends because the map is finite.
    for (;; ++number) {
        const QString name = QStringLiteral("新增预置点%1").arg(number);
        bool taken = false;
        for (const auto &preset : m_presets)
            taken = taken || preset.second.presetName == name;
        if (!taken)
            return name;
    }
}

// --- PTZ commands -----------------------------------------------------------

void CPtz::EmitCommand(int command, int action, int speed)
{
    stPTZCtrlParam param;
    param.iKind = kPtzCommand;
    param.iCommand = command;
    param.iAction = action;
    param.iSpeed = speed;
    param.strText = m_deviceSerial;
    // The serial and code come from the latest SetChannelParam or SetPresetList, whichever ran
    // last.
    param.strChannelText2 = m_channelCode;
    emit SigPtzParam(param);
}

void CPtz::SlotPtzStart()
{
    auto *button = qobject_cast<QAbstractButton *>(sender());
    const auto it = m_commands.constFind(button);
    if (it == m_commands.constEnd())
        return;
    const int speed = GetSpeed();
    // The command and speed are stored so StopHeldMovement can stop exactly what was started.
    m_held = button;
    m_heldCommand = it.value();
    m_heldSpeed = speed;
    EmitCommand(it.value(), kStart, speed);
}

void CPtz::SlotPtzStop()
{
    const auto it = m_commands.constFind(sender());
    if (it == m_commands.constEnd())
        return;
    // A stop from another button leaves the held record in place; only the held button's own
    // release clears it.
    if (m_held == sender())
        m_held = nullptr;
    // The stop carries the slider's current speed, not the speed the start used.
    EmitCommand(it.value(), kStop, GetSpeed());
}

// A held button that stops being held without a release would leave the
// camera moving: its stop goes out here instead.
void CPtz::StopHeldMovement()
{
    if (!m_held)
        return;
    m_held = nullptr;
    EmitCommand(m_heldCommand, kStop, m_heldSpeed);
}

// The button releases itself on focus loss and when disabled, but not when it
// is hidden or loses the mouse grab.
bool CPtz::eventFilter(QObject *watched, QEvent *event)
{
    // The event always goes on to the base filter, so the button still handles it normally.
    if (watched == m_held && (event->type() == QEvent::Hide || event->type() == QEvent::UngrabMouse))
        StopHeldMovement();
    return QMainWindow::eventFilter(watched, event);
}

void CPtz::SlotSpeedAdd()
{
    if (ui->horizontalSlider->value() < kMaxSpeed)
        ui->horizontalSlider->setValue(ui->horizontalSlider->value() + 1);
}

void CPtz::SlotSpeedSub()
{
    if (ui->horizontalSlider->value() > kMinSpeed)
        ui->horizontalSlider->setValue(ui->horizontalSlider->value() - 1);
}

// --- 3D zoom ------------------------------------------------------------------

void CPtz::SlotStart3DZoom()
{
    // Unlike SetActive, a click both changes the state and tells the owner.
    m_3dZoom = !m_3dZoom;
    stPTZCtrlParam param;
    param.iKind = kSwitch3DZoom;
    param.bFlag = m_3dZoom;
    emit SigPtzParam(param);
    Apply3DLook();
}

void CPtz::Apply3DLook()
{
    SetStyle(ui->tBtn_3D, m_3dZoom ? k3DOnStyle : k3DOffStyle);
}

// --- preset list and pages ------------------------------------------------------

void CPtz::UpdateChannelTexts()
{
    // With no presets the panel is left with no channel at all, so later commands carry empty
    // texts.
    if (m_presets.empty()) {
        m_channelId.clear();
        m_channelCode.clear();
        m_deviceSerial.clear();
        return;
    }
    const stPresetInfo &first = m_presets.begin()->second;
    m_channelId = first.channelId;
    m_channelCode = first.channelCode;
    m_deviceSerial = first.deviceSerial;
}

void CPtz::ClearPresetEntries()
{
    // Entries are disabled and read-only while empty, so presses on unused slots stay inert.
    for (const auto &number : m_entries) {
        PresetBtn *entry = number.second;
        entry->setReadOnly(true);
        entry->setEnabled(false);
        SetStyle(entry, kIdleEntryStyle);
        entry->setText(QString());
        entry->setPresetInfo(stPresetInfo());
        entry->showKeepwatch(false);
    }
}

// A page shown anew puts other presets into the entries: a selection kept
// across it would point at a different preset than the one the user chose.
void CPtz::ClearSelection()
{
    m_selected = nullptr;
    m_modify = false;
    SetEntryButtonsVisible(false);
}

void CPtz::NextPage()
{
    const int pages = PageCount();
    if (pages == 0) {
        UpdatePageLabel(m_curPage);
        return;
    }
    // On the last page a further next does nothing and keeps the entries as they are.
    if (m_curPage == pages)
        return;
    // Page 0 means nothing is shown yet; the first step goes to page 1.
    m_curPage = m_curPage == 0 ? 1 : m_curPage + 1;
    ShowPage();
}

void CPtz::PrevPage()
{
    if (PageCount() == 0 || m_curPage <= 1)
        return;
    --m_curPage;
    ShowPage();
}

void CPtz::ShowPage()
{
    ClearPresetEntries();
    ClearSelection();
    for (int number = 0; number < kEntryCount; ++number) {
        // Presets fill positions in order, so the first missing one means the rest of the page is
        // empty.
        const stPresetInfo *preset = GetPresetAt(m_curPage, number);
        if (!preset)
            break;
        PresetBtn *entry = m_entries[number];
        entry->setPresetInfo(*preset);
        entry->setText(preset->presetName);
        entry->showKeepwatch(preset->isPark != 0);
        entry->setReadOnly(true);
        entry->setEnabled(true);
        SetStyle(entry, kIdleEntryStyle);
    }
    UpdatePageLabel(m_curPage);
}

const stPresetInfo *CPtz::GetPresetAt(int page, int number) const
{
    if (page < 1)
        return nullptr;
    // Page 2, entry 3 is position 13. std::next walks the map in key order, so cost grows with the
    // position.
    const int position = (page - 1) * kEntriesPerPage + number;
    if (position >= int(m_presets.size()))
        return nullptr;
    return &std::next(m_presets.begin(), position)->second;
}

void CPtz::UpdatePageLabel(int page)
{
    const int pages = PageCount();
    // Shows "current/total", for example 2/3, and nothing when there are no presets.
    ui->pageNo->setText(pages == 0 ? QString() : QStringLiteral("%1/%2").arg(page).arg(pages));
}

void CPtz::SlotChangePage(bool bChange)
{
    if (bChange)
        NextPage();
    else
        PrevPage();
}

// --- preset operations ------------------------------------------------------------

void CPtz::EmitPresetKind(int kind, const stPresetInfo &preset)
{
    stPTZCtrlParam param;
    param.iKind = kind;
    param.iPresetNo = preset.presetIndex;
    // Uses the preset's own channel id, not m_channelId from the first preset.
    param.strChannelText1 = preset.channelId;
    emit SigPtzParam(param);
}

void CPtz::SlotAddPreset()
{
    stPTZCtrlParam param;
    param.iKind = kAddPreset;
    // The current preset count is the first number tried for the new name.
    param.strPresetName = MakeNewPresetName(int(m_presets.size()));
    param.strChannelText1 = m_channelId;
    emit SigPtzParam(param);
}

void CPtz::SlotDelPreset()
{
    if (!m_selected)
        return;
    const stPresetInfo preset = m_selected->getPresetInfo();
    // Entries whose presetIndex is -1 hold no camera preset and are never sent for deletion.
    if (preset.presetIndex == -1)
        return;
    stPTZCtrlParam param;
    param.iKind = kDeletePreset;
    param.iPresetNo = preset.presetIndex;
    param.strPresetName = preset.presetName;
    param.strChannelText1 = preset.channelId;
    emit SigPtzParam(param);
}

void CPtz::SlotModelPreset()
{
    if (!m_selected)
        return;
    // The entry stays editable until CommitRename runs on the next press on the panel.
    m_selected->setReadOnly(false);
    SetStyle(m_selected, kSelectedEntryStyle);
    m_modify = true;
}

void CPtz::SetEntryButtonsVisible(bool visible)
{
    ui->toolButton_del->setVisible(visible);
    ui->toolButton_mod->setVisible(visible);
}

void CPtz::Deselect(PresetBtn *entry)
{
    if (!entry)
        return;
    SetStyle(entry, kIdleEntryStyle);
    entry->setReadOnly(true);
}

void CPtz::SlotbtnPress(int, std::string)
{
    auto *entry = qobject_cast<PresetBtn *>(sender());
    if (!entry)
        return;
    // The previous selection is restyled first, so at most one entry looks selected.
    Deselect(m_selected);
    if (entry->getPresetInfo().presetIndex != -1) {
        m_selected = entry;
        SetStyle(entry, kSelectedEntryStyle);
        SetEntryButtonsVisible(true);
    } else {
        m_selected = nullptr;
        SetEntryButtonsVisible(false);
    }
    // While a rename is open, choosing another entry makes that entry editable as well, since
    // m_modify stays set.
    if (m_selected && m_modify) {
        m_selected->setReadOnly(false);
        m_selected->setEnabled(true);
    } else if (m_selected) {
        m_selected->setReadOnly(true);
    }
}

void CPtz::SlotbtndbClicked(int, std::string)
{
    auto *entry = qobject_cast<PresetBtn *>(sender());
    if (!entry)
        return;
    SetEntryButtonsVisible(true);
    const stPresetInfo preset = entry->getPresetInfo();
    if (preset.presetIndex == -1) {
        m_selected = nullptr;
        return;
    }
    // A double click calls the preset at once; it does not change the selection.
    EmitPresetKind(kCallPreset, preset);
}

void CPtz::SlotBackPress() {}

void CPtz::SlotEnterEvent()
{
    auto *entry = qobject_cast<PresetBtn *>(sender());
    // Hovering shows the keepwatch mark on any entry that has a channel, as a cue to click it.
    if (entry && !entry->getPresetInfo().channelId.isEmpty())
        entry->showKeepwatch(true);
}

void CPtz::SlotLeaveEvent()
{
    auto *entry = qobject_cast<PresetBtn *>(sender());
    if (entry)
        entry->showKeepwatch(entry->getPresetInfo().isPark != 0);
}

void CPtz::SlotSetKeepwatch()
{
    auto *entry = qobject_cast<PresetBtn *>(sender());
    if (!entry)
        return;
    const stPresetInfo preset = entry->getPresetInfo();
    if (preset.presetIndex == -1) {
        m_selected = nullptr;
        return;
    }
    // The same control toggles: a parked preset is cancelled and any other is set.
    EmitPresetKind(preset.isPark ? kCancelKeepwatch : kSetKeepwatch, preset);
}

// --- the panel itself ---------------------------------------------------------------

void CPtz::mousePressEvent(QMouseEvent *event)
{
    // A press on the panel's own background both starts a drag and ends any open rename.
    StartDrag(event);
    event->ignore();
    CommitRename();
}

// The window manager moves the frameless panel where it can; elsewhere
// (offscreen, or a refused request) the panel follows the pointer until the
// button is released.
void CPtz::StartDrag(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QWindow *window = windowHandle();
    if (window && window->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void CPtz::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - m_dragOffset);
    QMainWindow::mouseMoveEvent(event);
}

void CPtz::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QMainWindow::mouseReleaseEvent(event);
}

void CPtz::CommitRename()
{
    if (!m_selected)
        return;
    // Without an open rename a press only restyles the selected entry; m_selected and the delete
    // and modify buttons stay.
    if (!m_modify) {
        Deselect(m_selected);
        return;
    }
    const QString name = m_selected->text();
    if (name.isEmpty()) {
        // The rename stays open.
        ShowPopupTip(QStringLiteral("预置点名称不能为空!"), kEmptyNameTipMs);
        return;
    }
    Deselect(m_selected);
    stPTZCtrlParam param;
    param.iKind = kRenamePreset;
    // The index is read before m_selected is cleared two lines below; reversing that order would
    // dereference a null pointer.
    param.iPresetNo = m_selected->getPresetInfo().presetIndex;
    param.strPresetName = name;
    param.strChannelText1 = m_channelId;
    m_selected = nullptr;
    m_modify = false;
    emit SigPtzParam(param);
}

void CPtz::showEvent(QShowEvent *event)
{
    // The widget is flagged as mapped before the base class handles the show.
    setAttribute(Qt::WA_Mapped);
    QMainWindow::showEvent(event);
}

void CPtz::hideEvent(QHideEvent *event)
{
    // Hiding the panel can hide a held button without a release, so the pending stop goes out here
    // too.
    StopHeldMovement();
    QMainWindow::hideEvent(event);
}
