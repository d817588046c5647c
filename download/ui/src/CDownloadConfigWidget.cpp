/*
 * The settings dialog: a column of labelled rows (three on/off switches, a combo of 1 to 20
 * running tasks, a disabled pack-size selector) that starts at default values. ReadConfig loads
 * stored values into the controls, and onResetConfig puts the defaults back without writing
 * anything. onSaveConfig gathers the controls into a map of strings plus a pack byte count. It
 * writes the map, applies the running limit and the autostart entry, shows the outcome, then hides
 * the dialog.
 */
#include "download/ui/CDownloadConfigWidget.h"

#include "DownloaderLog.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/ui/CAutoStart.h"
#include "download/ui/CDownloadConfigContentWidget.h"
#include "download/ui/CLayoutWidget.h"
#include "download/ui/CSelectionWidget.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CToolPushButton.h"
#include "ui_DownloadConfigWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// When set, onSaveConfig writes through this instead of CDLConfigOper::WriteConfig; null uses the
// real writer.
CDownloadConfigWidget::WriteFunction g_write = nullptr;

// The "512MB" button, which is also what getPackSize returns for an unknown index.
constexpr int kDefaultPackIndex = 1;
// The list holds 1 to 20 in order.
constexpr int kDefaultMaxIndex = CDLConfigOper::kDefaultDlMax - 1;

} // namespace

void CDownloadConfigWidget::SetWriteFunctionForTest(WriteFunction function)
{
    g_write = function;
}

CDownloadConfigWidget::CDownloadConfigWidget(QWidget *parent)
    : CQssWidgetBox(parent, true), ui(std::make_unique<Ui::DownloadConfigWidget>())
{
    ui->setupUi(this);
    // Replaces the whole flag set, so the window is a frameless tool window whatever flags the
    // base constructors gave it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);

    // Every AddRow call puts its row into this column, so it has to exist before the first row is
    // added.
    m_pContent = new CDownloadConfigContentWidget(ui->config_content_widget);
    ui->verticalLayout->addWidget(m_pContent);
    m_pAutoButton = AddSwitchRow(tr("Auto run after start program"));
    m_pMaxCombo = new Pellix::CComboBox();
    // Item i-1 shows the text i, so an index is the value minus one; kDefaultMaxIndex and the
    // findText in ReadConfig rely on this order.
    for (int i = 1; i <= 20; ++i) {
        m_pMaxCombo->addItem(QString::number(i));
        m_pMaxCombo->setItemData(i - 1, QString::number(i), Qt::ToolTipRole);
    }
    m_pMaxCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pMaxCombo->setFixedWidth(180);
    AddRow(tr("Max thread"), m_pMaxCombo);
    // Made without a parent; adding it to the row's layout in AddRow reparents it.
    m_pPackSelector = new CSelectionWidget(
        nullptr, {QStringLiteral("256MB"), QStringLiteral("512MB"), QStringLiteral("1GB"), QStringLiteral("2GB")}, 0);
    AddRow(tr("Pack Size"), m_pPackSelector);
    // Recordings are written whole; a choice that changed nothing would only mislead.
    m_pPackSelector->setEnabled(false);
    m_pPackSelector->setToolTip(tr("Not used: each recording is saved as one file"));
    m_pDeleteButton = AddSwitchRow(tr("Auto delete local file"));
    m_pRingButton = AddSwitchRow(tr("Play Ring"));

    // The controls start at the defaults; stored values appear only once ReadConfig is called.
    onResetConfig();
    connect(ui->save_button, &QPushButton::clicked, this, &CDownloadConfigWidget::onSaveConfig);
    connect(ui->reset_button, &QPushButton::clicked, this, &CDownloadConfigWidget::onResetConfig);
    connect(ui->close_button, &QPushButton::clicked, this, &CDownloadConfigWidget::onCloseWindow);
    connect(ui->cancle_button, &QPushButton::clicked, this, &CDownloadConfigWidget::onCloseWindow);
}

CDownloadConfigWidget::~CDownloadConfigWidget() = default;

Pellix::CCommandButton *CDownloadConfigWidget::SaveButton() const
{
    return ui->save_button;
}

Pellix::CCommandButton *CDownloadConfigWidget::ResetButton() const
{
    return ui->reset_button;
}

void CDownloadConfigWidget::AddRow(const QString &label, QWidget *control)
{
    // The row has no parent until the content column's layout adds it.
    auto *row = new CLayoutWidget<QHBoxLayout>();
    QHBoxLayout *layout = row->GetLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row->setFixedHeight(32);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *text = new QLabel(label, row);
    text->setToolTip(label);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFixedSize(220, 32);
    // A text longer than the fixed width (untranslated English) takes a
    // second line instead of being cut; two lines of 12 px fit the height.
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(12);
    text->setFont(font);
    text->setObjectName(QStringLiteral("config_index_label"));
    layout->addWidget(text);
    layout->addWidget(control);
    layout->addStretch();
    m_pContent->AddWidget(row);
}

Pellix::CToolPushButton *CDownloadConfigWidget::AddSwitchRow(const QString &label)
{
    auto *button = new Pellix::CToolPushButton();
    button->setCheckable(true);
    button->setChecked(false);
    button->setFixedSize(44, 22);
    button->setObjectName(QStringLiteral("config_on_off_button"));
    AddRow(label, button);
    return button;
}

// Pack selector index to bytes: 0 is 256 MiB, 2 is 1 GiB, 3 is 2 GiB. Index 1 and every other
// index, -1 included, give 512 MiB.
quint64 CDownloadConfigWidget::getPackSize(int n_idex)
{
    switch (n_idex) {
    case 0:
        return 268435456ULL;
    case 2:
        return 1073741824ULL;
    case 3:
        return 2147483648ULL;
    default:
        return 536870912ULL;
    }
}

void CDownloadConfigWidget::ReadConfig()
{
    const QVariantMap config = CDLConfigOper::ReadConfig();
    // A read that fails leaves every control and the save and reset buttons as they were.
    if (config.isEmpty()) {
        DLW_LOG(TRESSIC_WARN, "[DL] readconfig fail\n");
        return;
    }
    const QList<QPair<const char *, Pellix::CToolPushButton *>> switches{
        {"dl_auto", m_pAutoButton}, {"del_file", m_pDeleteButton}, {"dl_sound", m_pRingButton}};
    for (const auto &s : switches) {
        // Stored switches are strings such as "1" or "0", and toInt() > 0 checks the button; a
        // missing key leaves that switch unchanged.
        if (config.contains(QLatin1String(s.first)))
            s.second->setChecked(config.value(QLatin1String(s.first)).toInt() > 0);
    }
    if (config.contains(QStringLiteral("dl_max"))) {
        // The stored dl_max is matched by text, so a value outside 1 to 20 finds nothing and keeps
        // the current choice.
        const int index = m_pMaxCombo->findText(config.value(QStringLiteral("dl_max")).toString());
        if (index >= 0)
            m_pMaxCombo->setCurrentIndex(index);
    }
    if (config.contains(QStringLiteral("package"))) {
        const quint64 bytes = config.value(QStringLiteral("package")).toULongLong();
        // Only an exact byte count selects a button: 1073741824 selects index 2, while any other
        // count keeps the current selection.
        for (int i = 0; i < 4; ++i) {
            if (getPackSize(i) == bytes) {
                m_pPackSelector->SetSelected(i);
                break;
            }
        }
    }
    // Reached only after a read that returned values.
    ui->save_button->setEnabled(true);
    ui->reset_button->setEnabled(true);
}

void CDownloadConfigWidget::onSaveConfig()
{
    const auto on = [](const Pellix::CToolPushButton *b) { return QString::fromLatin1(b->isChecked() ? "1" : "0"); };
    QVariantMap config;
    // With no button selected, GetSelected() is -1, and getPackSize's default saves 512 MiB.
    config.insert(QStringLiteral("package"), getPackSize(m_pPackSelector->GetSelected()));
    config.insert(QStringLiteral("dl_max"), m_pMaxCombo->currentText());
    config.insert(QStringLiteral("dl_auto"), on(m_pAutoButton));
    config.insert(QStringLiteral("del_file"), on(m_pDeleteButton));
    config.insert(QStringLiteral("dl_sound"), on(m_pRingButton));
    // The settings are applied even when the write fails, and the message reports success only
    // when both the write and the apply succeed.
    const bool written = g_write ? g_write(config) : CDLConfigOper::WriteConfig(config);
    const bool applied = ApplySettings(config);
    CDlTaskLayer::instance()->ShowErrorInfo(
        written && applied ? tr("Setting save success!") : tr("Setting save failed!"), 3);
    // Hides whatever the outcome.
    hide();
}

int CDownloadConfigWidget::MaxRunningFor(const QVariant &stored)
{
    bool ok = false;
    const int n = stored.toString().toInt(&ok);
    // For example "5" gives 5 when it lies within the task layer's limits, while "abc" or an
    // out-of-range number gives kDefaultMaxIndex + 1, the default count.
    return ok && n >= CDlTaskLayer::kMinMaxRunning && n <= CDlTaskLayer::kMaxMaxRunning ? n : kDefaultMaxIndex + 1;
}

QString &CDownloadConfigWidget::ProgramPathSlot()
{
    // Empty unless a test sets it; ApplySettings then falls back to the running executable.
    static QString path;
    return path;
}

void CDownloadConfigWidget::SetProgramPathForTest(const QString &path)
{
    ProgramPathSlot() = path;
}

bool CDownloadConfigWidget::ApplySettings(const QVariantMap &config)
{
    // The sound and the file deletion read their switches when they act.
    CDlTaskLayer::instance()->SetMaxRunning(MaxRunningFor(config.value(QStringLiteral("dl_max"))));
    const QString program = ProgramPathSlot().isEmpty() ? QCoreApplication::applicationFilePath() : ProgramPathSlot();
    const bool autoRun = config.value(QStringLiteral("dl_auto")).toInt() > 0;
    // Turning autostart off succeeds when no entry exists. A failed write or removal is logged
    // with the entry path and makes the save report failure.
    if (!CAutoStart::Apply(autoRun, program)) {
        DLW_LOG(TRESSIC_WARN, "[DL] autostart entry %s could not be %s\n", CAutoStart::EntryPath().toUtf8().constData(),
                autoRun ? "written" : "removed");
        return false;
    }
    return true;
}

void CDownloadConfigWidget::onResetConfig()
{
    // Only the controls change; nothing is stored until the user saves.
    m_pPackSelector->SetSelected(kDefaultPackIndex);
    m_pMaxCombo->setCurrentIndex(kDefaultMaxIndex);
    m_pAutoButton->setChecked(false);
    m_pDeleteButton->setChecked(false);
    m_pRingButton->setChecked(false);
}

void CDownloadConfigWidget::onCloseWindow()
{
    // Hides without saving, and the edited controls keep their values until the next reset or
    // read.
    hide();
}
