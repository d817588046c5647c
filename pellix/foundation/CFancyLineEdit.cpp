/*
 * Line edit with an icon button on each side, held in the private object and indexed by Side. A
 * click opens that side's menu if one is set, otherwise it emits the click signals. UpdateMargins
 * sizes the text margins from the pixmaps and visibility flags, then UpdateButtonPositions lays
 * each button over its margin, swapping sides in right-to-left layouts. Auto-hide buttons fade in
 * when text appears and out when the line empties. CFilterLineEdit adds a right clear button and
 * reports each new text as a filter.
 */
#include "pellix/foundation/CFancyLineEdit.h"
#include "pellix/foundation/CIconButton.h"

#include "CFancyLineEditPrivate.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QStyle>

#include <algorithm>

namespace Pellix {

CFancyLineEdit::CFancyLineEdit(QWidget* parent) : CLineEdit(parent), d(new CFancyLineEditPrivate(this))
{
    // Signal arguments name the type as the class sees it.
    qRegisterMetaType<CFancyLineEdit::Side>("CFancyLineEdit::Side");
    // Polishing first means UpdateMargins measures against the style the widget will actually use.
    ensurePolished();
    UpdateMargins();
    connect(this, &QLineEdit::textChanged, this, &CFancyLineEdit::OnCheckButtons);
    connect(d->m_pIconButton[Left], &QAbstractButton::clicked, this, &CFancyLineEdit::OnIconClicked);
    connect(d->m_pIconButton[Right], &QAbstractButton::clicked, this, &CFancyLineEdit::OnIconClicked);
}

CFancyLineEdit::~CFancyLineEdit() = default;

void CFancyLineEdit::SetButtonPixmap(Side side, const QPixmap& pixmap)
{
    d->m_pIconButton[side]->SetPixmap(pixmap);
    UpdateMargins();
    UpdateButtonPositions();
    update();
}

QPixmap CFancyLineEdit::ButtonPixmap(Side side) const { return d->m_pIconButton[side]->GetPixmap(); }

void CFancyLineEdit::SetButtonMenu(Side side, QMenu* menu)
{
    d->m_pMenu[side] = menu;
    // A button that has a menu is shown fully opaque.
    d->m_pIconButton[side]->SetIconOpacity(1.0f);
}

QMenu* CFancyLineEdit::ButtonMenu(Side side) const { return d->m_pMenu[side]; }

void CFancyLineEdit::SetButtonVisible(Side side, bool visible)
{
    d->m_pIconButton[side]->setVisible(visible);
    // The flag, not the widget's visibility, decides the margins, since isVisible stays false
    // until the line edit itself is shown.
    d->m_bIconEnabled[side] = visible;
    UpdateMargins();
}

bool CFancyLineEdit::IsButtonVisible(Side side) const { return d->m_bIconEnabled[side]; }

void CFancyLineEdit::SetButtonToolTip(Side side, const QString& tip)
{
    d->m_pIconButton[side]->setToolTip(tip);
    // A single tool tip is kept for both sides. OnCheckButtons restores it on any auto-hide
    // button, so the last call wins.
    m_strButtonToolTip = tip;
}

void CFancyLineEdit::SetButtonFocusPolicy(Side side, Qt::FocusPolicy policy)
{
    d->m_pIconButton[side]->setFocusPolicy(policy);
}

void CFancyLineEdit::SetMenuTabFocusTrigger(Side side, bool on)
{
    if (d->m_bMenuTabFocusTrigger[side] == on) {
        return;
    }
    d->m_bMenuTabFocusTrigger[side] = on;
    // With the trigger on, the button takes tab focus so the keyboard can reach its menu. With it
    // off, the button takes no focus.
    d->m_pIconButton[side]->setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

bool CFancyLineEdit::HasMenuTabFocusTrigger(Side side) const { return d->m_bMenuTabFocusTrigger[side]; }

void CFancyLineEdit::SetAutoHideButton(Side side, bool on)
{
    CIconButton* button = d->m_pIconButton[side];
    button->SetOpenAnimation(on);
    if (on) {
        // An auto-hide button starts invisible on empty text and has no tool tip until text
        // arrives.
        button->SetIconOpacity(text().isEmpty() ? 0.0f : 1.0f);
        button->setToolTip(QString());
    } else {
        button->SetIconOpacity(1.0f);
    }
    UpdateMargins();
}

bool CFancyLineEdit::HasAutoHideButton(Side side) const { return d->m_pIconButton[side]->IsOpenAnimation(); }

void CFancyLineEdit::resizeEvent(QResizeEvent*) { UpdateButtonPositions(); }

void CFancyLineEdit::UpdateMargins()
{
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const Side realLeft = leftToRight ? Left : Right;
    const Side realRight = leftToRight ? Right : Left;
    // Side names the logical side, so in right-to-left layouts Right is on the physical left. Each
    // margin is the pixmap width plus 8, so a 24-pixel pixmap gives 32.
    int leftMargin = d->m_pIconButton[realLeft]->GetPixmap().width() + 8;
    int rightMargin = d->m_pIconButton[realRight]->GetPixmap().width() + 8;
    if (style()->inherits("OxygenStyle")) {
        leftMargin = std::max(24, leftMargin);
        rightMargin = std::max(24, rightMargin);
    }
    const int left = d->m_bIconEnabled[realLeft] ? leftMargin : 0;
    int right = 0;
    if (d->m_bIconEnabled[realRight]) {
        // An auto-hide button reserves its margin only while the line holds text.
        if (d->m_pIconButton[realRight]->IsOpenAnimation()) {
            right = text().isEmpty() ? 0 : rightMargin;
        } else {
            right = rightMargin;
        }
    }
    setTextMargins(left, 0, right, 0);
    UpdateButtonPositions();
}

void CFancyLineEdit::UpdateButtonPositions()
{
    const QRect contents = rect();
    const QMargins margins = textMargins();
    for (int i = 0; i < 2; ++i) {
        Side position = Side(i);
        if (layoutDirection() == Qt::RightToLeft) {
            position = position == Left ? Right : Left;
        }
        if (position == Right) {
            // The button spans the right margin plus 4 pixels up to the edge. With margin 32 on an
            // edit 200 pixels wide, it covers x 164 to 200.
            const int offset = margins.right() + 4;
            d->m_pIconButton[i]->setGeometry(contents.adjusted(width() - offset, 0, 0, 0));
        } else {
            const int offset = margins.left() + 4;
            d->m_pIconButton[i]->setGeometry(contents.adjusted(0, 0, -width() + offset, 0));
        }
    }
}

void CFancyLineEdit::OnCheckButtons(const QString& text)
{
    // The fade runs only when the old or the new text is empty, that is, on the empty/non-empty
    // switch. Typing more into text that is already non-empty skips it.
    if (m_strOldText.isEmpty() || text.isEmpty()) {
        for (CIconButton* button : d->m_pIconButton) {
            if (button->IsOpenAnimation()) {
                button->AnimateShow(!text.isEmpty());
                button->setToolTip(text.isEmpty() ? QString() : m_strButtonToolTip);
            }
        }
        m_strOldText = text;
    }
    // Margins are recomputed on every change because an auto-hide right button reserves space only
    // while text exists.
    UpdateMargins();
}

void CFancyLineEdit::OnIconClicked()
{
    int side = -1;
    for (int i = 0; i < 2; ++i) {
        // Both buttons share this slot, so the sender tells which side was clicked.
        if (sender() == d->m_pIconButton[i]) {
            side = i;
        }
    }
    if (side < 0) {
        return;
    }
    // A side with a menu pops the menu at the cursor and emits no click signals.
    if (d->m_pMenu[side]) {
        d->m_pMenu[side]->exec(QCursor::pos());
        return;
    }
    emit SignalButtonClicked(Side(side));
    if (side == Left) {
        emit SignalLeftButtonClicked();
    } else {
        emit SignalRightButtonClicked();
    }
}

// The last filter starts as the initial text, so the first change is compared against it.
CFilterLineEdit::CFilterLineEdit(QWidget* parent) : CFancyLineEdit(parent), m_strLastFilter(text())
{
    const QIcon icon =
        QIcon::fromTheme(QStringLiteral("edit-clear"), QIcon(QStringLiteral(":/GuiPublic/LineEdit/search_delete.svg")));
    // The theme's clear icon is used if there is one, otherwise the bundled picture, rendered at
    // 24 by 24.
    SetButtonPixmap(Right, icon.pixmap(24, 24, QIcon::Normal, QIcon::Off));
    SetButtonVisible(Right, true);
    setPlaceholderText(tr("Filter"));
    SetButtonToolTip(Right, tr("Clear Text"));
    SetAutoHideButton(Right, true);
    // Clicking the right button clears the line, and the empty text then reaches OnTextChanged as
    // a new filter.
    connect(this, &CFancyLineEdit::SignalRightButtonClicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &CFilterLineEdit::OnTextChanged);
}

CFilterLineEdit::~CFilterLineEdit() = default;

void CFilterLineEdit::OnTextChanged()
{
    // The signal is emitted only when the text differs from the last reported filter.
    if (text() != m_strLastFilter) {
        m_strLastFilter = text();
        emit SignalFilterChanged(m_strLastFilter);
    }
}

}  // namespace Pellix
