/*
 * Builds a row of exclusive select buttons, one per text, with no margins or spacing and a fixed
 * size of one kButtonWidth per button. m_iCurrent follows whichever button becomes checked, and
 * each such change emits signalButtonSelected. SetSelected goes through the same path by checking
 * a button.
 */
#include "download/ui/CSelectionWidget.h"

#include "download/ui/CSelectButton.h"

#include <QHBoxLayout>
#include <QVariant>

CSelectionWidget::CSelectionWidget(QWidget *parent, const QStringList &texts, int selected)
    : CQssWidget(parent), m_iCurrent(selected)
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new CSelectButton(this);
        button->setText(texts[i]);
        button->setToolTip(texts[i]);
        // The index property lets the style sheet round the ends: two buttons get first_one and
        // last_one, and a single button ends up as only_one after the loop.
        if (i == 0)
            button->setProperty("index", QStringLiteral("first_one"));
        else if (i == texts.size() - 1)
            button->setProperty("index", QStringLiteral("last_one"));
        // Checked before the connection: construction emits nothing.
        if (i == selected)
            button->setChecked(true);
        // Auto-exclusivity also unchecks the old button; its toggled(false) is ignored.
        connect(button, &QAbstractButton::toggled, this, [this, i](bool checked) {
            if (!checked)
                return;
            m_iCurrent = i;
            emit signalButtonSelected(i);
        });
        m_vecButtons.append(button);
        m_pLayout->addWidget(button);
    }
    if (m_vecButtons.size() == 1)
        m_vecButtons[0]->setProperty("index", QStringLiteral("only_one"));
    setFixedSize(m_vecButtons.size() * kButtonWidth, kButtonHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CSelectionWidget::SetSelected(int index)
{
    if (index == m_iCurrent || index < 0 || index >= m_vecButtons.size())
        return;
    m_vecButtons[index]->setChecked(true);
}
