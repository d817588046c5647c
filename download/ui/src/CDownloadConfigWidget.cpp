#include "download/ui/CDownloadConfigWidget.h"

#include "DownloaderLog.h"
#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlTaskLayer.h"
#include "download/ui/CSelectionWidget.h"
#include "pellix/foundation/CComboBox.h"
#include "pellix/foundation/CCommandButton.h"
#include "pellix/foundation/CToolPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CDownloadConfigWidget::WriteFunction g_write = nullptr;

constexpr int kDefaultPackIndex = 1;
constexpr int kDefaultMaxIndex = 9;

} // namespace

void CDownloadConfigWidget::SetWriteFunctionForTest(WriteFunction function)
{
    g_write = function;
}

CDownloadConfigWidget::CDownloadConfigWidget(QWidget *parent) : CQssWidgetBox(parent, true)
{
    setObjectName(QStringLiteral("DownloadConfigWidget"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    resize(620, 457);
    setWindowTitle(tr("DownloadConfigWidget"));

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("config_title_widget"));
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    title->setFixedHeight(48);
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setSpacing(6);
    titleLayout->setContentsMargins(11, 11, 11, 11);
    auto *titleLabel = new QLabel(tr("Download Config"), title);
    titleLabel->setObjectName(QStringLiteral("config_client_title_label"));
    titleLabel->setToolTip(titleLabel->text());
    titleLayout->addWidget(titleLabel);
    titleLayout->addSpacerItem(new QSpacerItem(541, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *closeButton = new QPushButton(title);
    closeButton->setObjectName(QStringLiteral("close_button"));
    closeButton->setMaximumSize(24, 24);
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    closeButton->setToolTip(tr("Close"));
    titleLayout->addWidget(closeButton);
    outer->addWidget(title);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("config_content_widget"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setObjectName(QStringLiteral("verticalLayout"));
    contentLayout->setSpacing(12);
    contentLayout->setContentsMargins(16, 0, 6, 0);
    auto *rowsWidget = new QWidget(content);
    rowsWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *rows = new QVBoxLayout(rowsWidget);
    rows->setContentsMargins(0, 16, 0, 16);
    rows->setSpacing(16);
    contentLayout->addWidget(rowsWidget);
    outer->addWidget(content);

    m_pAutoButton = AddSwitchRow(rows, tr("Auto run after start program"));
    m_pMaxCombo = new Pellix::CComboBox();
    for (int i = 1; i <= 20; ++i) {
        m_pMaxCombo->addItem(QString::number(i));
        m_pMaxCombo->setItemData(i - 1, QString::number(i), Qt::ToolTipRole);
    }
    m_pMaxCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pMaxCombo->setFixedWidth(180);
    AddRow(rows, tr("Max thread"), m_pMaxCombo);
    m_pPackSelector = new CSelectionWidget(
        nullptr, {QStringLiteral("256MB"), QStringLiteral("512MB"), QStringLiteral("1GB"), QStringLiteral("2GB")}, 0);
    AddRow(rows, tr("Pack Size"), m_pPackSelector);
    m_pDeleteButton = AddSwitchRow(rows, tr("Auto delete local file"));
    m_pRingButton = AddSwitchRow(rows, tr("Play Ring"));

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_3"));
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(9, 16, 9, 20);
    bottomLayout->addSpacerItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    const auto command = [bottom](const char *name, const QString &text, int width) {
        auto *button = new Pellix::CCommandButton(bottom);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolTip(text);
        button->setFixedSize(width, 32);
        return button;
    };
    m_pResetButton = command("reset_button", tr("Reset"), 120);
    m_pResetButton->setEnabled(false);
    bottomLayout->addWidget(m_pResetButton);
    bottomLayout->addSpacerItem(new QSpacerItem(408, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pSaveButton = command("save_button", tr("Save"), 96);
    m_pSaveButton->setEnabled(false);
    bottomLayout->addWidget(m_pSaveButton);
    auto *cancel = command("cancle_button", tr("Close"), 96);
    bottomLayout->addWidget(cancel);
    bottomLayout->addSpacerItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    outer->addWidget(bottom);

    onResetConfig();
    connect(m_pSaveButton, &QPushButton::clicked, this, &CDownloadConfigWidget::onSaveConfig);
    connect(m_pResetButton, &QPushButton::clicked, this, &CDownloadConfigWidget::onResetConfig);
    connect(closeButton, &QPushButton::clicked, this, &CDownloadConfigWidget::onCloseWindow);
    connect(cancel, &QPushButton::clicked, this, &CDownloadConfigWidget::onCloseWindow);
}

QWidget *CDownloadConfigWidget::AddRow(QVBoxLayout *rows, const QString &label, QWidget *control)
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row->setFixedHeight(32);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *text = new QLabel(label, row);
    text->setToolTip(label);
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setFixedSize(220, 32);
    text->setObjectName(QStringLiteral("config_index_label"));
    layout->addWidget(text);
    layout->addWidget(control);
    layout->addStretch();
    rows->addWidget(row);
    return row;
}

Pellix::CToolPushButton *CDownloadConfigWidget::AddSwitchRow(QVBoxLayout *rows, const QString &label)
{
    auto *button = new Pellix::CToolPushButton();
    button->setCheckable(true);
    button->setChecked(false);
    button->setFixedSize(44, 22);
    button->setObjectName(QStringLiteral("config_on_off_button"));
    AddRow(rows, label, button);
    return button;
}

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
    if (config.isEmpty()) {
        DLW_LOG(TRESSIC_WARN, "[DL] readconfig fail\n");
        return;
    }
    const QList<QPair<const char *, Pellix::CToolPushButton *>> switches{
        {"dl_auto", m_pAutoButton}, {"del_file", m_pDeleteButton}, {"dl_sound", m_pRingButton}};
    for (const auto &s : switches) {
        if (config.contains(QLatin1String(s.first)))
            s.second->setChecked(config.value(QLatin1String(s.first)).toInt() > 0);
    }
    if (config.contains(QStringLiteral("dl_max"))) {
        const int index = m_pMaxCombo->findText(config.value(QStringLiteral("dl_max")).toString());
        if (index >= 0)
            m_pMaxCombo->setCurrentIndex(index);
    }
    if (config.contains(QStringLiteral("package"))) {
        const quint64 bytes = config.value(QStringLiteral("package")).toULongLong();
        for (int i = 0; i < 4; ++i) {
            if (getPackSize(i) == bytes) {
                m_pPackSelector->SetSelected(i);
                break;
            }
        }
    }
    m_pSaveButton->setEnabled(true);
    m_pResetButton->setEnabled(true);
}

void CDownloadConfigWidget::onSaveConfig()
{
    const auto on = [](const Pellix::CToolPushButton *b) { return QString::fromLatin1(b->isChecked() ? "1" : "0"); };
    QVariantMap config;
    config.insert(QStringLiteral("package"), getPackSize(m_pPackSelector->GetSelected()));
    config.insert(QStringLiteral("dl_max"), m_pMaxCombo->currentText());
    config.insert(QStringLiteral("dl_auto"), on(m_pAutoButton));
    config.insert(QStringLiteral("del_file"), on(m_pDeleteButton));
    config.insert(QStringLiteral("dl_sound"), on(m_pRingButton));
    const bool written = g_write ? g_write(config) : CDLConfigOper::WriteConfig(config);
    CDlTaskLayer::instance()->ShowErrorInfo(written ? tr("Setting save success!") : tr("Setting save failed!"), 3);
    hide();
}

void CDownloadConfigWidget::onResetConfig()
{
    m_pPackSelector->SetSelected(kDefaultPackIndex);
    m_pMaxCombo->setCurrentIndex(kDefaultMaxIndex);
    m_pAutoButton->setChecked(false);
    m_pDeleteButton->setChecked(false);
    m_pRingButton->setChecked(false);
}

void CDownloadConfigWidget::onCloseWindow()
{
    hide();
}
