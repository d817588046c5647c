/*
 * Shows one information frame per title bar entry, built from the entry's name and colour and laid
 * out by a CGridLayout created on this widget.
 */
#include "pellix/media/charts/CTitleInformationWidget.h"

#include "CGridLayout.h"
#include "pellix/media/charts/CInfomationFrame.h"

namespace Pellix {

CTitleInformationWidget::CTitleInformationWidget(QWidget* parent) : QWidget(parent) { setFixedHeight(60); }

CTitleInformationWidget::~CTitleInformationWidget() = default;

bool CTitleInformationWidget::HasInit() const { return layout() != nullptr; }

void CTitleInformationWidget::LayoutElements(const QList<TitleBar>& elements)
{
    // Only the first call lays out; any later list is ignored.
    if (HasInit())
        return;
    auto* grid = new CGridLayout(this);
    for (const TitleBar& element : elements)
        grid->AppendWidget(new CInfomationFrame(element.strName, element.uiColor, this));
}

}  // namespace Pellix
