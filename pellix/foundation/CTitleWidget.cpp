/*
 * Title bar content: a hidden icon label and an expanding CTitleLabel in a CHBoxLayout. Title
 * text, pixmap and alignment go to the title label, and extra widgets or layouts are appended
 * after it on the right. The icon shows only while a non-null pixmap is set.
 */
#include "pellix/foundation/CTitleWidget.h"
#include "pellix/foundation/CHBoxLayout.h"
#include "pellix/foundation/CTitleLabel.h"

#include <QLabel>

namespace Pellix {

CTitleWidget::CTitleWidget(QWidget* parent) : CFancyTitle(parent)
{
    m_pIconLabel = new QLabel(this);
    m_pTitleLabel = new CTitleLabel(this);
    m_pLayout = new CHBoxLayout(this);
    m_pIconLabel->setObjectName(QStringLiteral("pIconLabel"));
    m_pTitleLabel->setObjectName(QStringLiteral("pTitleLabel"));
    m_pIconLabel->hide();
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Stretch 1 gives the title all leftover width in the row.
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(m_pTitleLabel->sizePolicy().hasHeightForWidth());
    m_pTitleLabel->setSizePolicy(policy);
    m_pLayout->AddWidget(m_pIconLabel);
    m_pLayout->AddWidget(m_pTitleLabel);
}

CTitleWidget::~CTitleWidget() = default;

void CTitleWidget::SetTitle(const QString& title) { m_pTitleLabel->SetTitleText(title); }

QString CTitleWidget::GetTitle() { return m_pTitleLabel->GetTitleText(); }

void CTitleWidget::SetTitlePixmap(const QPixmap& pixmap) { m_pTitleLabel->setPixmap(pixmap); }

// The same alignment governs title text as well as the pixmap, since the label paints both with
// it.
void CTitleWidget::SetTitlePixmapAlignment(Qt::Alignment alignment) { m_pTitleLabel->setAlignment(alignment); }

void CTitleWidget::SetTitleIcon(const QPixmap& icon)
{
    // A null pixmap hides the icon label, so it takes no room in the row.
    m_pIconLabel->setVisible(!icon.isNull());
    m_pIconLabel->setPixmap(icon);
}

void CTitleWidget::AddWidget(QWidget* widget) { m_pLayout->AddWidget(widget); }

void CTitleWidget::AddLayout(QLayout* layout) { m_pLayout->AddLayout(layout); }

void CTitleWidget::SetLayoutContentsMargins(int left, int top, int right, int bottom)
{
    m_pLayout->SetLayoutContentsMargins(left, top, right, bottom);
}

void CTitleWidget::SetLayoutSpacing(int spacing) { m_pLayout->SetLayoutSpacing(spacing); }

}  // namespace Pellix
