/*
 * A strip under the play window that shows the voice-talk state, with a mode-switch button and an
 * exit button. Both buttons are checkable and reach one slot over queued connections. The slot
 * maps the sender through m_buttons to a type, hides the strip on exit, and emits the type, the
 * checked state and the window index. SetTalkState sets the switch button and the labels from a
 * mode and a state. Reset clears the labels and clicks exit, so the same exit signal goes out as
 * for a user.
 */
#include "TalkTipWid.h"

#include "ui_TalkTipWid.h"

namespace {

const char kButtonSheet[] =
    "QToolButton{border:1px solid rgba(255,255,255,0.70);border-radius:2px;font-family:\"Microsoft YaHei UI\";"
    "font-size:10px;color:rgba(255, 255, 255, 0.8);}"
    "QToolButton:hover,QToolButton:checked{border:1px solid #FFFFFF;border-radius:2px;"
    "font-family:\"Microsoft YaHei UI\";font-size:10px;color:#FFFFFF;}";
const char kLabelSheet[] = "font-family:\"Microsoft YaHei UI\";font-size:10px;color:rgba(255, 255, 255, 0.8);"
                           "letter-spacing:0;text-align:right;line-height:16px;";
// Red text, used for the talking dot and for the failure message.
const char kRedSheet[] = "font-family:\"Microsoft YaHei UI\";font-size:10px;color:#FA3239;letter-spacing:0;"
                         "line-height:16px;";

// The strip paints itself as one band, and its labels and buttons sit on it:
// a sheet above the play window (the main window gives every widget a black
// background) would otherwise switch its background filling off and paint
// each empty label as a black square over the video.
const char kStripSheet[] = "TalkTipWid{background-color:rgba(0,0,0,0.70);}QLabel,QToolButton{background:transparent;}";

// Button types sent as the first argument of sigTalkToolBtns, and the values stored in m_buttons.
enum { kSwitchMode = 0, kExitTalk = 1 };

} // namespace

TalkTipWid::TalkTipWid(QWidget *parent, int wndIndex) : QWidget(parent), ui(new Ui::TalkTipWid), m_wndIndex(wndIndex)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowOpacity(0.7);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QLatin1String(kStripSheet));

    for (QToolButton *button : findChildren<QToolButton *>())
        connect(button, &QToolButton::clicked, this, &TalkTipWid::slotTalkToolBtns, Qt::QueuedConnection);
    ui->tBtn_talk_Switch->setText(QStringLiteral("切换至模式2"));
    ui->tBtn_talk_Exit->setText(QStringLiteral("退出"));
    m_buttons.insert(ui->tBtn_talk_Switch, kSwitchMode);
    m_buttons.insert(ui->tBtn_talk_Exit, kExitTalk);
    ui->tBtn_talk_Switch->setCheckable(true);
    ui->tBtn_talk_Exit->setCheckable(true);

    // Mode 0 matches the switch button's first text, which offers mode 2.
    m_talkMode = 0;
    ui->tBtn_talk_Switch->setStyleSheet(QLatin1String(kButtonSheet));
    ui->tBtn_talk_Exit->setStyleSheet(QLatin1String(kButtonSheet));
    ui->lab_talk_info->setStyleSheet(QLatin1String(kLabelSheet));
}

TalkTipWid::~TalkTipWid() = default;

// A mode other than 0 or 1 only updates m_talkMode. A state other than 0 or 2, for example 1,
// leaves both labels as they were. The given mode is returned unchanged.
int TalkTipWid::SetTalkState(int mode, int state)
{
    m_talkMode = mode;
    if (mode == 0) {
        ui->tBtn_talk_Switch->setChecked(false);
        ui->tBtn_talk_Switch->setText(QStringLiteral("切换至模式2"));
    } else if (mode == 1) {
        ui->tBtn_talk_Switch->setChecked(true);
        ui->tBtn_talk_Switch->setText(QStringLiteral("切换至模式1"));
    }
    if (state == 0) {
        ui->lab_talk_info->setText(QStringLiteral("对讲中..."));
        ui->lab_talk_info->setStyleSheet(QLatin1String(kLabelSheet));
        ui->lab_point->setText(QStringLiteral("●"));
        ui->lab_point->setStyleSheet(QLatin1String(kRedSheet));
    } else if (state == 2) {
        ui->lab_talk_info->setText(QStringLiteral("对讲失败"));
        ui->lab_talk_info->setStyleSheet(QLatin1String(kRedSheet));
        ui->lab_point->clear();
    }
    return mode;
}

void TalkTipWid::Reset()
{
    ui->lab_talk_info->clear();
    ui->lab_point->clear();
    // Uses click() rather than a direct emit. The checkable button toggles, and the queued slot
    // later hides the strip and emits the exit type as a user click would.
    ui->tBtn_talk_Exit->click();
}

void TalkTipWid::slotTalkToolBtns()
{
    // A sender missing from m_buttons is ignored; this also covers a direct call, which has no
    // sender.
    const auto it = m_buttons.constFind(sender());
    if (it == m_buttons.constEnd())
        return;
    // The slot runs after the click's toggle, so this is the state after the click.
    const bool pressed = static_cast<QToolButton *>(sender())->isChecked();
    if (it.value() == kExitTalk)
        hide();
    // For exit, the strip is already hidden when receivers run.
    emit sigTalkToolBtns(it.value(), pressed, m_wndIndex);
}
