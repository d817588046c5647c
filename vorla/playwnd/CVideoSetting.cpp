/*
 * Lists the stream quality levels as up to four buttons, all hidden until SetLevels shows the ones
 * the page offers. A click emits that button's level and closes the list, and losing window
 * activation closes it too.
 */
#include "CVideoSetting.h"

#include "ui_VideoSet.h"

#include <QEvent>

namespace {

constexpr int kRowHeight = 32;
constexpr int kWidth = 80;

} // namespace

CVideoSetting::CVideoSetting(QWidget *parent) : QWidget(parent), ui(new Ui::VideoSet)
{
    ui->setupUi(this);
    setAutoFillBackground(true);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &CVideoSetting::SlotVideoBtns, Qt::QueuedConnection);
    m_buttons.insert(ui->toolButton_Normal, 0);
    m_buttons.insert(ui->toolButton_Better, 1);
    m_buttons.insert(ui->toolButton_High, 2);
    m_buttons.insert(ui->toolButton_Live, 3);
    // Every level button stays hidden until SetLevels shows it.
    for (QObject *button : m_buttons.keys())
        static_cast<QWidget *>(button)->hide();
}

CVideoSetting::~CVideoSetting() = default;

void CVideoSetting::SetLevels(std::map<int, QString> levels)
{
    QToolButton *const byLevel[] = {ui->toolButton_Normal, ui->toolButton_Better, ui->toolButton_High,
                                    ui->toolButton_Live};
    const QString texts[] = {QStringLiteral("流畅"), QStringLiteral("均衡"), QStringLiteral("高清"),
                             QStringLiteral("超清")};
    for (QToolButton *button : byLevel)
        button->hide();
    // Keys outside 0 to 3 are skipped, and texts come from a fixed table by key, so the map's
    // strings are not shown.
    for (const auto &level : levels) {
        if (level.first < 0 || level.first > 3)
            continue;
        byLevel[level.first]->setText(texts[level.first]);
        byLevel[level.first]->show();
    }
    setFixedHeight(0);
    // Counts every key, skipped ones too: keys {0, 1, 5} give 96 pixels for two visible buttons.
    setFixedHeight(kRowHeight * int(levels.size()));
    setFixedWidth(kWidth);
    repaint();
}

void CVideoSetting::SlotVideoBtns()
{
    const auto it = m_buttons.constFind(sender());
    if (it != m_buttons.constEnd())
        emit SigVideoBtns(it.value());
    // Hides after any click, even from a button without a level.
    hide();
}

bool CVideoSetting::event(QEvent *event)
{
    // A popup window that loses activation, as on a click elsewhere, closes.
    if (event->type() == QEvent::WindowDeactivate)
        hide();
    return QWidget::event(event);
}

void CVideoSetting::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}
