/*
 * Push button that emits signals when the mouse enters and leaves, and paints from its own style
 * option. Ampersands in the text are shown as written instead of marking a shortcut. The icon is
 * dropped when icon and text would not fit together. paintEvent builds the option with
 * InitPaintOption and hands it to the style.
 */
#include "pellix/foundation/CPushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace Pellix {

CPushButton::CPushButton(QWidget* parent) : QPushButton(parent) {}
CPushButton::CPushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
CPushButton::CPushButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent) {}
CPushButton::~CPushButton() = default;

void CPushButton::enterEvent(QEvent* event)
{
    emit SignalMouseEnter();
    QPushButton::enterEvent(event);
}

void CPushButton::leaveEvent(QEvent* event)
{
    emit SignalMouseLeave();
    QPushButton::leaveEvent(event);
}

void CPushButton::InitPaintOption(QStyleOptionButton* option) const
{
    initStyleOption(option);
    if (option->text.contains(QLatin1Char('&'))) {
        // Doubling each ampersand makes the style draw it as a character instead of a mnemonic
        // underline; "A&B" becomes "A&&B".
        option->text.replace(QLatin1Char('&'), QLatin1String("&&"));
    }
    if (icon().isNull() || option->text.isEmpty()) {
        return;
    }
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, option, this);
    // The mode and state below pick the same pixmap size the style would draw.
    QIcon::Mode mode = (option->state & QStyle::State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    if (mode == QIcon::Normal && (option->state & QStyle::State_HasFocus)) {
        mode = QIcon::Active;
    }
    const QIcon::State state = (option->state & QStyle::State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = option->icon.pixmap(option->iconSize, mode, state);
    // The space needed is the icon width plus the text width plus 4 px. A 16 px icon with 50 px of
    // text needs 70 px, so contents 70 px wide or narrower lose the icon.
    const int needed = pixmap.width() + fontMetrics().boundingRect(option->text).width() + 4;
    if (needed >= contents.width()) {
        option->icon = QIcon();
        option->iconSize = QSize();
    }
}

void CPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    InitPaintOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace Pellix
