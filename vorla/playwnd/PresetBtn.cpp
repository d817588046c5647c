#include "PresetBtn.h"

#include <QRegExpValidator>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// One to ten letters, digits, CJK ideographs, full stops, ideographic commas
// and parentheses of either width.
const char *const kNamePattern = "^[a-zA-Z0-9\u4e00-\u9fa5.\u3001\uff08\uff09()]{1,10}$";
const char *const kKeepwatchStyle = "QToolButton{border: none;image: url(:/ptz/hover/image/ptz/hover/keepWatch.svg);}"
                                    "QToolButton:hover{background-color:#303030}";

} // namespace

PresetBtn::PresetBtn(QWidget *parent) : QLineEdit(parent)
{
    setDragEnabled(true);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocus();
    setValidator(new QRegExpValidator(QRegExp(QString::fromUtf8(kNamePattern)), this));
    initKeepwatchButton();
}

void PresetBtn::setPresetInfo(const stPresetInfo &info)
{
    m_preset = info;
}

stPresetInfo PresetBtn::getPresetInfo() const
{
    return m_preset;
}

void PresetBtn::showKeepwatch(bool show)
{
    m_keepwatch->setVisible(show);
}

void PresetBtn::setKeepwatch()
{
    emit sigSetWatch();
}

void PresetBtn::initKeepwatchButton()
{
    m_keepwatch = new QToolButton(this);
    m_keepwatch->setStyleSheet(QString::fromLatin1(kKeepwatchStyle));
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(m_keepwatch);
    addAction(action, QLineEdit::TrailingPosition);
    // Queued: the panel's answer may restyle or refill this entry, which must
    // not happen inside the mark's own click handling.
    connect(m_keepwatch, &QToolButton::clicked, this, &PresetBtn::setKeepwatch, Qt::QueuedConnection);
    m_keepwatch->hide();
}

std::string PresetBtn::LocalText() const
{
    return text().toLocal8Bit().toStdString();
}

void PresetBtn::mousePressEvent(QMouseEvent *event)
{
    // Reported first: the panel may make the entry editable before the base
    // handling places the cursor.
    emit btnPresss(kPress, LocalText());
    QLineEdit::mousePressEvent(event);
}

void PresetBtn::mouseDoubleClickEvent(QMouseEvent *)
{
    emit btndbClick(kDoubleClick, LocalText());
}

void PresetBtn::focusOutEvent(QFocusEvent *)
{
    emit btnFocusOut(kFocusOut);
}

void PresetBtn::enterEvent(QEvent *)
{
    emit sigEnter();
}

void PresetBtn::leaveEvent(QEvent *)
{
    emit sigLeave();
}
