/*
 * Backs the settings page for snapshot and recording folders, sound, file format and favourite
 * alarm types. Folder buttons go through a replaceable chooser, and each choice is checked by
 * RefusalOf before it reaches its field. The alarm-type check boxes sit in a grid and are capped
 * at kMaxTickedTypes ticks. Past the cap, the unticked boxes are greyed. OK builds a
 * ConfigSaveRules::Change, reports its pick ids, and hands every value to CPublicConfig with one
 * shared refusal callback. Cancel restores the fields and hides the dialog. Call SetDialog first:
 * the refusal tip, OK and Cancel all use it.
 */
#include "ConfigPath.h"

#include "CFolderChooser.h"
#include "CPickMgr.h"
#include "CPublicConfig.h"
#include "ConfigSaveRules.h"
#include "ShowPopupTip.h"
#include "ui_ConfigPath.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QScrollBar>
#include <QTemporaryFile>

#include <algorithm>

namespace {

const char kChooserTitle[] = "选择路径";
const char kLineBreakTip[] = "文件夹名称不能包含换行，请重新选择";
const char kUnwritableTip[] = "该文件夹无法写入，请重新选择";
// How long a refused folder's tip stays up, in milliseconds.
const int kRefusedTipMs = 3000;

const char kScrollBarStyle[] =
    "QScrollBar:vertical{width:8px;background:#333333;margin:0px;border:none;}"
    "QScrollBar::handle:vertical{width:8px;background:rgb(81,85,101);border-radius:4px;min-height:20px;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:#333333;}"
    "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}";

const char kBoxStyle[] =
    "QCheckBox{font-family:\"Microsoft YaHei UI\";font-size:14px;color:#FFFFFF;border:none;background:transparent;}"
    "QCheckBox::indicator{width:16px;height:16px;}"
    "QCheckBox::indicator:unchecked{image:url(:/action/image/checkbox/checkbox_nor.svg);}"
    "QCheckBox::indicator:checked,QCheckBox::indicator:checked:hover,QCheckBox::indicator:checked:pressed"
    "{image:url(:/action/image/checkbox/checkbox_sel.svg);}";

const char kGreyBoxStyle[] =
    "QCheckBox{font-family:\"Microsoft YaHei UI\";font-size:14px;color:rgba(255,255,255,0.40);border:none;"
    "background:transparent;}"
    "QCheckBox::indicator{width:16px;height:16px;image:url(:/action/image/checkbox/checkbox_dis.svg);}";

const int kBoxMinWidth = 180;
const int kBoxMinHeight = 25;
const int kCompactWidth = 680;
const int kCompactHeight = 412;
// Twelve pixels shorter than the compact page.
const int kCompactContentsHeight = 400;
const int kCompactSpacing = 12;
const int kCompactFormatGap = 32;

// Whether files can be made in `folder`: one not made yet is made in the
// nearest folder above it that exists, so that one must take them. Tried,
// not judged from its mode: a read-only mount, an access list and root's
// rights all count.
bool CanWriteInto(const QString &folder)
{
    // Walks up, so "/data/a/b" with only "/data" present is probed in "/data".
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo::exists(at)) {
        const QString up = QFileInfo(at).path();
        // Reached the top with nothing existing.
        if (up == at)
            return false;
        at = up;
    }
    // An existing file, not a folder, cannot take files.
    if (!QFileInfo(at).isDir())
        return false;
    // QTemporaryFile deletes the probe again when it goes out of scope.
    QTemporaryFile probe(QDir(at).filePath(QStringLiteral(".write-check-XXXXXX")));
    return probe.open();
}

// Why a chosen folder cannot be kept, empty when it can. The settings file
// holds a value on one line.
QString RefusalOf(const QString &folder)
{
    // Line breaks are checked first, with no disk access.
    if (folder.contains(QLatin1Char('\n')) || folder.contains(QLatin1Char('\r')))
        return QString::fromUtf8(kLineBreakTip);
    if (!CanWriteInto(folder))
        return QString::fromUtf8(kUnwritableTip);
    return QString();
}

} // namespace

// The dialog's pictures live in this static library.
static void InitConfigResources()
{
    Q_INIT_RESOURCE(config);
}

// The default chooser is owned here; the default pick sink reports to CPickMgr.
ConfigPath::ConfigPath(QWidget *parent, bool bShowAlarmTypes)
    : QWidget(parent), ui(new Ui::ConfigPath), m_bShowAlarmTypes(bShowAlarmTypes), m_defaultChooser(new CFolderChooser),
      m_pChooser(m_defaultChooser.get()), m_pickSink([](int id) { CPickMgr::GetInstance()->AddPick(id); })
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence the file-level helper.
    InitConfigResources();
    ui->setupUi(this);
    connect(ui->pBtnPic, &QPushButton::clicked, this, &ConfigPath::OnSelectFile);
    connect(ui->pBtnVedio, &QPushButton::clicked, this, &ConfigPath::OnSelectFile);

    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->scrollArea->verticalScrollBar()->setStyleSheet(QString::fromLatin1(kScrollBarStyle));

    // Folders are chosen only through the buttons.
    ui->lineEditPic->setEnabled(false);
    ui->lineEditVedio->setEnabled(false);

    m_pGridLayout = new QGridLayout(ui->alarmTypeWidget);
    m_pGridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);

    // Without alarm types, their headings and tips stay hidden.
    for (QLabel *label : {ui->lbAlarmType, ui->lbTips, ui->lbChkTips, ui->lbGernal})
        label->setVisible(m_bShowAlarmTypes);
}

ConfigPath::~ConfigPath() = default;

void ConfigPath::SetDialog(QWidget *dialog)
{
    m_pDialog = dialog;
}

void ConfigPath::SetFolderChooser(CFolderChooser *chooser)
{
    // Null goes back to the owned default chooser.
    m_pChooser = chooser ? chooser : m_defaultChooser.get();
}

void ConfigPath::SetPickSink(std::function<void(int)> sink)
{
    m_pickSink = std::move(sink);
}

void ConfigPath::SetAlarmTypes(const std::vector<stAlarmTypeInfo> &types)
{
    m_bShowAlarmTypes = true;
    for (QLabel *label : {ui->lbAlarmType, ui->lbTips, ui->lbChkTips, ui->lbGernal})
        label->show();
    ui->widget->show();
    ui->widget_2->show();

    // The saved slots decide which of the new boxes start ticked.
    const QStringList saved = StoredSlots();
    // A type the page no longer lists is neither shown nor kept by the next
    // save: its box is cleared and leaves the grid.
    for (QCheckBox *box : m_listAlarmChk) {
        box->setChecked(false);
        box->hide();
        m_pGridLayout->removeWidget(box);
    }

    int count = 0;
    for (const stAlarmTypeInfo &type : types) {
        QCheckBox *box = nullptr;
        // A type that already has a box, matched by object name, reuses it and its connection.
        if (!FindAlarmTypeBox(type.alarmType, box)) {
            box = new QCheckBox(ui->alarmTypeWidget);
            connect(box, &QCheckBox::stateChanged, this, &ConfigPath::OnChkStateChanged);
            box->setStyleSheet(QString::fromLatin1(kBoxStyle));
            m_listAlarmChk.append(box);
        }
        box->setChecked(false);
        box->setObjectName(type.alarmType);
        box->setMinimumSize(kBoxMinWidth, kBoxMinHeight);
        box->setText(type.alarmName);
        // Boxes fill rows kMaxTickedTypes wide: count kMaxTickedTypes starts row 1, column 0.
        m_pGridLayout->addWidget(box, count / kMaxTickedTypes, count % kMaxTickedTypes);
        box->setChecked(saved.contains(type.alarmType));
        // setChecked only signals when the state changes, so the greying is refreshed here for
        // every box.
        OnChkStateChanged(0);
        box->show();
        ++count;
    }
}

void ConfigPath::SetCompactLayout()
{
    // No alarm section: its rows would squeeze the others out of the
    // smaller page.
    ui->widget->hide();
    ui->widget_2->hide();
    setFixedSize(kCompactWidth, kCompactHeight);
    ui->scrollAreaWidgetContents->setFixedSize(kCompactWidth, kCompactContentsHeight);
    QMargins margins = ui->verticalLayout_8->contentsMargins();
    margins.setTop(0);
    ui->verticalLayout_8->setContentsMargins(margins);
    // The narrower page keeps the longer format tip whole.
    ui->horizontalSpacer_8->changeSize(kCompactFormatGap, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalLayout_12->invalidate();
    // The rows stay together at the top, inside what the dialog shows.
    if (!m_bCompactStretch) {
        ui->verticalLayout_8->setSpacing(kCompactSpacing);
        ui->verticalLayout_8->addStretch();
        m_bCompactStretch = true;
    }
}

void ConfigPath::SetPaths(QString picPath, QString videoPath)
{
    // Stored paths show only as placeholders; the fields stay empty until a folder is chosen.
    ui->lineEditPic->setPlaceholderText(picPath);
    ui->lineEditVedio->setPlaceholderText(videoPath);
    m_strPicPath = picPath;
    m_strVideoPath = videoPath;
}

bool ConfigPath::FindAlarmTypeBox(const QString &type, QCheckBox *&box)
{
    for (QCheckBox *candidate : m_listAlarmChk) {
        if (candidate->objectName() == type) {
            box = candidate;
            return true;
        }
    }
    return false;
}

int ConfigPath::CountTickedTypes()
{
    int n = 0;
    for (QCheckBox *box : m_listAlarmChk) {
        // Counting stops at the cap, so the result never exceeds kMaxTickedTypes.
        if (box->isChecked() && ++n >= kMaxTickedTypes)
            break;
    }
    return n;
}

void ConfigPath::OnChkStateChanged(int)
{
    // Set by any tick change, including ones made by SetAlarmTypes; showEvent clears it.
    m_bAlarmTypesChanged = true;
    const int n = CountTickedTypes();
    for (QCheckBox *box : m_listAlarmChk) {
        if (box->isChecked())
            continue;
        // Ticked boxes are never disabled, so one can always be unticked to free a place.
        if (n >= kMaxTickedTypes) {
            box->setEnabled(false);
            box->setStyleSheet(QString::fromLatin1(kGreyBoxStyle));
        } else if (!box->isEnabled()) {
            box->setEnabled(true);
            box->setStyleSheet(QString::fromLatin1(kBoxStyle));
        }
    }
    ui->lbChkTips->setText(QStringLiteral("请选择常用的报警类型（%1/5）").arg(n));
}

void ConfigPath::OnSelectFile()
{
    // Both buttons share this slot; the sender tells which field it fills.
    const bool pic = sender() == ui->pBtnPic;
    QLineEdit *edit = pic ? ui->lineEditPic : ui->lineEditVedio;
    const QString stored = pic ? m_strPicPath : m_strVideoPath;
    // An empty field starts from the stored path. For example, with the picture field empty and
    // "/home/u/pic" stored, the chooser opens there.
    const QString start = edit->text().isEmpty() ? stored : edit->text();
    const QString chosen = m_pChooser->ChooseFolder(this, QString::fromUtf8(kChooserTitle), start);
    // An empty result means the user cancelled; the field keeps its text.
    if (chosen.isEmpty())
        return;
    const QString refusal = RefusalOf(chosen);
    if (!refusal.isEmpty()) {
        // At the default point, the dialog's middle, it would cover the field.
        QPoint centre;
        if (RefusalTipCentre(&centre))
            ShowFailureTipAt(refusal, kRefusedTipMs, centre);
        else
            ShowFailureTip(refusal, kRefusedTipMs);
        return;
    }
    edit->setText(chosen);
}

bool ConfigPath::RefusalTipCentre(QPoint *centre) const
{
    // The dialog's bottom bar, found by object name; without it the tip falls back to the default
    // point.
    const QWidget *bar = m_pDialog ? m_pDialog->findChild<QWidget *>(QStringLiteral("m_pBottomBar")) : nullptr;
    if (!bar || !bar->isVisible())
        return false;
    // Centred between the bar's left edge and its leftmost visible button. For example, a 600-wide
    // bar with buttons from x 400 puts the tip at x 200, half the bar's height, in global
    // coordinates. With no visible button, it uses half the width.
    int buttonsLeft = bar->width();
    for (const QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            buttonsLeft = std::min(buttonsLeft, button->x());
    }
    *centre = bar->mapToGlobal(QPoint(buttonsLeft / 2, bar->height() / 2));
    return true;
}

void ConfigPath::OnOKClicked()
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    ConfigSaveRules::Change change;
    // The change pairs each new value with its stored one, from which ConfigSaveRules derives the
    // pick ids.
    change.picFolder = ui->lineEditPic->text();
    change.storedPicFolder = m_strPicPath;
    change.videoFolder = ui->lineEditVedio->text();
    change.storedVideoFolder = m_strVideoPath;
    change.soundBefore = config->IsOpenSound();
    change.soundNew = ConfigSaveRules::SoundChoice(ui->rBtnOpen->isChecked(), ui->rBtnClose->isChecked());
    change.storedSlots = StoredSlots();
    change.newSlots = ConfigSaveRules::SlotValues(TickedTypes());
    if (m_pickSink) {
        for (int id : ConfigSaveRules::Picks(change))
            m_pickSink(id);
    }

    // Written on their own thread: a refusal comes back later, once for
    // all of them, where the dialog was.
    const CPublicConfig::WriteRefused refused = SettingRefusalAt(m_pDialog ? m_pDialog : this);
    config->SetRecordPath(change.videoFolder, refused);
    config->SetSnapPath(change.picFolder, refused);
    config->SetOpenSound(change.soundNew, refused);
    // With neither format button checked, the stored format is left as it is.
    if (ui->rBtnCheckStandMp4->isChecked())
        config->SetStandardMp4(true, refused);
    else if (ui->rBtnVELFormat->isChecked())
        config->SetStandardMp4(false, refused);

    // Hidden before the alarm types are written.
    if (m_pDialog)
        m_pDialog->hide();
    SaveAlarmTypes(refused);
    emit sigSaved();
}

void ConfigPath::OnCancelClicked()
{
    // Without a dialog there is nothing to close, and the fields keep their text.
    if (!m_pDialog)
        return;
    // The fields now hold the stored paths as text, not just as placeholders.
    ui->lineEditPic->setText(m_strPicPath);
    ui->lineEditVedio->setText(m_strVideoPath);
    m_pDialog->hide();
}

void ConfigPath::showEvent(QShowEvent *event)
{
    // Sound and format buttons are reloaded from the settings on every show, discarding unsaved
    // choices.
    m_bAlarmTypesChanged = false;
    CPublicConfig *config = CPublicConfig::GetInstance();
    (config->IsOpenSound() ? ui->rBtnOpen : ui->rBtnClose)->setChecked(true);
    (config->IsStandardMp4() ? ui->rBtnCheckStandMp4 : ui->rBtnVELFormat)->setChecked(true);
    QWidget::showEvent(event);
}

QStringList ConfigPath::TickedTypes() const
{
    QStringList ticked;
    for (QCheckBox *box : m_listAlarmChk) {
        if (box->isChecked())
            ticked << box->objectName();
    }
    return ticked;
}

QStringList ConfigPath::StoredSlots() const
{
    QStringList values;
    // One value per slot, in slot order, read from the settings file.
    for (int i = 0; i < ConfigSaveRules::kSlotCount; ++i)
        values << CPublicConfig::GetInstance()->ReadValue(ConfigSaveRules::Group(), ConfigSaveRules::SlotKey(i));
    return values;
}

void ConfigPath::SaveAlarmTypes(const std::function<void(const win32::ProfileRefusal &)> &refused)
{
    // Every slot index is written, so slots past the ticked types get whatever SlotValues puts
    // there.
    const QStringList values = ConfigSaveRules::SlotValues(TickedTypes());
    for (int i = 0; i < ConfigSaveRules::kSlotCount; ++i)
        CPublicConfig::GetInstance()->WriteValue(ConfigSaveRules::Group(), ConfigSaveRules::SlotKey(i), values.at(i),
                                                 refused);
}
