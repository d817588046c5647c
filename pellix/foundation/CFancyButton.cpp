/*
 * Push button with a zero-margin horizontal layout of two 27-pixel spacers. AddButton inserts
 * small borderless icon tool buttons between the spacers, and the alignment direction decides
 * which spacer expands.
 */
#include "pellix/foundation/CFancyButton.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>

namespace Pellix {

CFancyButton::CFancyButton(QWidget* parent) : QPushButton(parent) { SetAlignDirectin(AlignRightEnd); }

CFancyButton::~CFancyButton() = default;

void CFancyButton::SetAlignDirectin(const AlignDirection& direction)
{
    // The old layout is deleted first because a widget holds only one layout, so a new
    // QHBoxLayout(this) would not be installed while the old one existed.
    delete m_pLayout;
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    const bool rightEnd = direction == AlignRightEnd;
    // For AlignRightEnd the leading spacer expands and pushes the buttons to the right. Otherwise
    // the trailing spacer expands and the buttons stay at the left.
    m_pLayout->addItem(
        new QSpacerItem(27, 10, rightEnd ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_pLayout->addItem(
        new QSpacerItem(27, 10, rightEnd ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed));
}

QToolButton* CFancyButton::AddButton(const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setIconSize(QSize(16, 16));
    button->setIcon(icon);
    button->setText(text);
    button->setFixedSize(27, 27);
    button->setStyleSheet(QStringLiteral("border:none;background-color: transparent;"));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Index 1 is just after the leading spacer, so each new button goes before those added
    // earlier.
    m_pLayout->insertWidget(1, button, 0, Qt::Alignment());
    return button;
}

}  // namespace Pellix
