/*
 * Places the tool bars' pop-ups from a screen anchor taken from the bar, maps ratio codes to their
 * labels, and supplies a timer parented to its owner and an enable switch for the two page
 * buttons.
 */
#include "ToolBarPopups.h"

#include "CLayout.h"
#include "screenplace/ScreenPlace.h"

#include <QTimer>
#include <QWidget>

namespace toolbar {

QPoint PopupAnchor(const QWidget *bar)
{
    const QWidget *parent = bar->parentWidget();
    return screenplace::MapToScreen(*bar, parent ? parent->pos() : QPoint());
}

void ToggleLayoutPopup(CLayout *popup, const QWidget *bar)
{
    if (popup->isVisible()) {
        popup->ShowPopup(false);
        return;
    }
    popup->ShowPopup(true);
    const QPoint anchor = PopupAnchor(bar);
    // The pop-up's right edge stands 5 px in from the bar's right end and its bottom 5 px above
    // the anchor: with anchor (0, 620), bar width 1400 and a 300 x 200 pop-up this gives (1095,
    // 415).
    popup->SetPopupGeometry(anchor.x() + bar->width() - popup->width() - 5, anchor.y() - popup->height() - 5, -1, -1);
}

void ShowRatioPopup(QWidget *popup, const QWidget *bar, const QWidget *ratioButton)
{
    const QRect r = ratioButton->geometry();
    // d is the distance from the button's centre to its parent's right edge; a button at x 1300,
    // 40 wide, in a 1400 wide parent gives d 80, so an 80 wide pop-up starts at anchor.x + 1400 -
    // 40 - 80 = anchor.x + 1280.
    const int d = ratioButton->parentWidget()->width() - (r.x() + r.width() / 2);
    const QPoint anchor = PopupAnchor(bar);
    popup->setGeometry(anchor.x() + bar->width() - popup->width() / 2 - d, anchor.y() - popup->height(), 80, 128);
    popup->show();
}

QString RatioText(int ratio)
{
    static const char *const texts[] = {"拉伸", "4:3", "16:9", "原比例"};
    // Codes outside 1 to 4, such as 0 or 5, give an empty string rather than indexing past the
    // table.
    return ratio >= 1 && ratio <= 4 ? QString::fromUtf8(texts[ratio - 1]) : QString();
}

QTimer *MakeOwnedSingleShot(QObject *owner, int ms, std::function<void()> fired)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(fired));
    return timer;
}

void SetPageButtonsEnabled(QWidget *next, QWidget *prev, bool enable)
{
    for (QWidget *button : {next, prev})
        if (button)
            button->setEnabled(enable);
}

} // namespace toolbar
