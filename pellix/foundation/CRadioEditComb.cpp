/*
 * Row widget with a radio button, a line edit and a label for the same text, set between two
 * spacers. SetShowOption makes one of them visible and stretches it to the width between the
 * margins. Clicking the radio button or focusing the line edit emits SignalSelected with m_iId.
 * SetSelected checks the button and can switch the object name so that style sheets restyle the
 * row. Text from the line edit, or confirmed there with Return, Enter or Select, is copied into
 * all three children through SetText.
 */
#include "pellix/foundation/CRadioEditComb.h"
#include "pellix/dialogs/CToolTip.h"
#include "pellix/foundation/CLabel.h"
#include "pellix/foundation/CRadioButton.h"
#include "pellix/foundation/CValidateLineEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpacerItem>
#include <QStyle>

namespace Pellix {

CRadioEditComb::CRadioEditComb(QWidget* parent) : CFrame(parent) { Init(); }

CRadioEditComb::CRadioEditComb(const QString& text, QWidget* parent) : CFrame(parent)
{
    Init();
    SetText(text);
}

CRadioEditComb::~CRadioEditComb()
{
    // The base destructor moves focus away from the line edit, which would
    // otherwise emit editingFinished through this half-destroyed object.
    m_pLineEdit->disconnect(this);
}

void CRadioEditComb::Init()
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    // The left spacer takes m_iLeftMargin once, here. SetLRMargins later changes only the shown
    // child's minimum width, not the spacers.
    m_pLayout->addItem(new QSpacerItem(m_iLeftMargin, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    m_pRadioButton = new CRadioButton(this);
    m_pRadioButton->setMinimumWidth(90);
    m_pLayout->addWidget(m_pRadioButton, 0);
    // clicked fires only on user interaction, so setChecked in SetSelected does not emit
    // SignalSelected.
    connect(m_pRadioButton, &QRadioButton::clicked, this, &CRadioEditComb::OnSetSelected);

    m_pLineEdit = new CValidateLineEdit(this);
    m_pLineEdit->setMinimumWidth(90);
    // The filter lets eventFilter see the line edit's key presses before the line edit handles
    // them.
    m_pLineEdit->installEventFilter(this);
    m_pLayout->addWidget(m_pLineEdit, 0);
    connect(m_pLineEdit, &CLineEdit::SignalFocusIn, this, &CRadioEditComb::OnSetSelected);
    connect(m_pLineEdit, &CValidateLineEdit::SignalTextChanged, this, &CRadioEditComb::OnSetText);
    connect(m_pLineEdit, &QLineEdit::editingFinished, this, &CRadioEditComb::SignalEditingFinished);

    m_pLabel = new CLabel(this);
    m_pLabel->setMinimumWidth(90);
    m_pLayout->addWidget(m_pLabel, 0);

    m_pLayout->addItem(new QSpacerItem(m_iRightMargin, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setLayout(m_pLayout);
}

QWidget* CRadioEditComb::ShownChild() const
{
    switch (m_eShowOption) {
    case ShowRadioButton:
        return m_pRadioButton;
    case ShowLineEdit:
        return m_pLineEdit;
    case ShowLabel:
        return m_pLabel;
    default:
        // ShowNone and any other value map to no child, and callers then do nothing.
        return nullptr;
    }
}

void CRadioEditComb::FitShownChild()
{
    if (QWidget* child = ShownChild()) {
        // Uses the frame's width at call time; a width of 300 with margins 10 and 20 gives a
        // minimum of 270.
        child->setMinimumWidth(width() - m_iLeftMargin - m_iRightMargin);
    }
}

void CRadioEditComb::SetShowOption(ShowOption option)
{
    // ShowNone and the option already set are ignored, so ShowNone can never be set here.
    if (option == ShowNone || option == m_eShowOption) {
        return;
    }
    m_eShowOption = option;
    if (!ShownChild()) {
        // A value with no matching child is stored but leaves the visibility of the children
        // unchanged.
        return;
    }
    m_pRadioButton->setVisible(option == ShowRadioButton);
    m_pLineEdit->setVisible(option == ShowLineEdit);
    m_pLabel->setVisible(option == ShowLabel);
    FitShownChild();
}

void CRadioEditComb::SetText(const QString& text)
{
    // Equal text returns early, so a call back through OnSetText with the same text changes
    // nothing.
    if (text == m_strText) {
        return;
    }
    m_strText = text;
    m_pLineEdit->setText(text);
    m_pLabel->SetText(text);
    m_pRadioButton->setText(text);
}

void CRadioEditComb::SetSelected(bool selected, bool updateStyle)
{
    m_bSelected = selected;
    m_pRadioButton->setChecked(selected);
    if (updateStyle) {
        setObjectName(selected ? QStringLiteral("SelectRadioEditComb") : QStringLiteral("RadioEditComb"));
        // Re-polishing applies style-sheet rules that depend on the new object name; without it
        // the look would stay unchanged.
        style()->polish(this);
    }
}

// Maps the line edit's position within the frame to screen coordinates, so the tooltip appears at
// the edit's top-left corner.
void CRadioEditComb::ShowTooltip(const QString& text) { CToolTip::ShowText(mapToGlobal(m_pLineEdit->pos()), text); }

void CRadioEditComb::SetFocus()
{
    if (QWidget* child = ShownChild()) {
        child->setFocus();
    }
}

void CRadioEditComb::SetMaxLength(int length) { m_pLineEdit->setMaxLength(length); }

const QValidator* CRadioEditComb::Validator() const { return m_pLineEdit->validator(); }

void CRadioEditComb::SetLRMargins(int left, int right)
{
    bool changed = false;
    if (left != m_iLeftMargin) {
        m_iLeftMargin = left;
        changed = true;
    }
    if (right != m_iRightMargin) {
        m_iRightMargin = right;
        changed = true;
    }
    if (changed) {
        FitShownChild();
    }
}

void CRadioEditComb::OnSetSelected()
{
    // Only the radio-button path checks the button. Gaining focus in the line edit emits without
    // changing the check state.
    if (sender() == m_pRadioButton) {
        m_pRadioButton->setChecked(true);
    }
    emit SignalSelected(m_iId);
}

void CRadioEditComb::OnSetText(const QString& strText) { SetText(strText); }

bool CRadioEditComb::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->inherits("QLineEdit") && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
            // Return, Enter and Select commit the line edit's text through SetText before the line
            // edit handles the key.
            OnSetText(m_pLineEdit->text());
        }
    }
    return CFrame::eventFilter(watched, event);  // the key still reaches the line edit
}

void CRadioEditComb::mousePressEvent(QMouseEvent* event)
{
    // Presses on the row emit SignalMousePressLabel only in label mode, and base handling follows
    // in every case.
    if (m_eShowOption == ShowLabel) {
        emit SignalMousePressLabel();
    }
    CFrame::mousePressEvent(event);
}

}  // namespace Pellix
