/*
 * Container that stacks an optional filter line above one item view and forwards the view's
 * pressed and clicked signals. The filter line is found by its object name, created once at layout
 * index 0, and pointed at each new view; the view goes at index 1 and replaces, and deletes, any
 * earlier one. A mouse press that reaches the container hides it, as a combo box popup would
 * close.
 */
#include "pellix/foundation/CFilterViewContainer.h"

#include "pellix/foundation/CLocationViewWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace Pellix {

namespace {
const char* const kSearchLineName = "CLocationViewWidget";
}

CFilterViewContainer::CFilterViewContainer(QAbstractItemView* view, bool showSearchLine, QWidget* parent,
                                           Qt::WindowFlags f)
    : CWidget(parent, f), m_bShowSearchLine(showSearchLine)
{
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    SetView(view);
}

CFilterViewContainer::~CFilterViewContainer() = default;

void CFilterViewContainer::SetView(QAbstractItemView* view)
{
    if (!view) {
        return;
    }
    // Reusing the named child keeps a single filter line however often SetView runs.
    auto* line = findChild<CLocationViewWidget*>(QLatin1String(kSearchLineName));
    if (!line) {
        line = new CLocationViewWidget(this);
        line->setObjectName(QLatin1String(kSearchLineName));
        m_pLayout->insertWidget(0, line, 0);
    }
    line->SetView(view);
    line->setVisible(m_bShowSearchLine);
    // The old view is disconnected and deleted before the new one is installed; the new view
    // becomes the container's child.
    if (m_pView) {
        disconnect(m_pView, &QAbstractItemView::pressed, this, &CFilterViewContainer::SignalPressed);
        disconnect(m_pView, &QAbstractItemView::clicked, this, &CFilterViewContainer::SignalClicked);
        delete m_pView;
        m_pView = nullptr;
    }
    m_pView = view;
    view->setParent(this);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pLayout->insertWidget(1, view, 0);
    // An ignored size policy lets the container's geometry, not the view's size hint, decide the
    // view's size.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(view, &QAbstractItemView::pressed, this, &CFilterViewContainer::SignalPressed);
    connect(view, &QAbstractItemView::clicked, this, &CFilterViewContainer::SignalClicked);
}

QAbstractItemView* CFilterViewContainer::View() { return m_pView; }

void CFilterViewContainer::ClearFilterText()
{
    if (auto* line = findChild<CLocationViewWidget*>(QLatin1String(kSearchLineName))) {
        line->ClearFilterText();
    }
}

void CFilterViewContainer::mousePressEvent(QMouseEvent* event)
{
    // Without a QComboBox parent the press is ignored and the container stays open.
    auto* combo = qobject_cast<QComboBox*>(parentWidget());
    if (!combo) {
        return;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_ComboBoxArrow;
    opt.editable = combo->isEditable();
    const QPoint pos = combo->mapFromGlobal(event->globalPos());
    const QStyle::SubControl hit = combo->style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, pos, combo);
    // A press on the arrow of an editable combo, or anywhere on a non-editable one, is not
    // replayed to the combo after hiding, so that click closes the popup instead of reopening it.
    if ((combo->isEditable() && hit == QStyle::SC_ComboBoxArrow) || (!combo->isEditable() && hit != QStyle::SC_None)) {
        setAttribute(Qt::WA_NoMouseReplay);
    }
    hide();
}

}  // namespace Pellix
