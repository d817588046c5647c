/*
 * Editable combo box whose popup is a separate filterable tree view container instead of the
 * built-in list. The container is a parentless tool-tip window owned by this combo, shown by
 * showPopup and hidden by hidePopup, Escape, Return, Enter or a second click on the arrow. With a
 * shared model the combo and the view use one model, and clicking a view row makes that row
 * current in the combo. ParseModel finds the first item whose text contains the combo's text, so
 * the view can point at it.
 */
#include "pellix/foundation/CLocationComboBox.h"

#include "CComboBoxTreeView.h"
#include "ComboPopupPlacement.h"
#include "pellix/foundation/CFilterViewContainer.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QStyleOptionComboBox>

namespace Pellix {

CLocationComboBox::CLocationComboBox(QWidget* parent, bool sharedModel) : CComboBox(parent), m_bSharedModel(sharedModel)
{
    setEditable(true);
    SetViewContainer(new CFilterViewContainer(new CComboBoxTreeView, false, nullptr, Qt::ToolTip));
}

// The container has no parent, so it is deleted here.
CLocationComboBox::~CLocationComboBox() { delete m_pContainer.data(); }

void CLocationComboBox::SetViewContainer(CFilterViewContainer* container)
{
    if (!container) {
        return;
    }
    if (m_pContainer) {
        // The old container is disconnected from this combo and deleted before the new one takes
        // its place.
        m_pContainer->disconnect(this);
        delete m_pContainer.data();
    }
    m_pContainer = container;
    container->hide();
    // Only with a shared model does a clicked row number also name a combo item.
    if (m_bSharedModel) {
        connect(container, &CFilterViewContainer::SignalClicked, this, &CLocationComboBox::OnSetCurrentIndex);
    }
}

CFilterViewContainer* CLocationComboBox::ViewContainer() const { return m_pContainer; }

void CLocationComboBox::SetLocationModel(QAbstractItemModel* model)
{
    if (m_bSharedModel) {
        setModel(model);
    }
    if (!m_pContainer) {
        return;
    }
    // The filter is cleared before the new model is installed.
    m_pContainer->ClearFilterText();
    if (QAbstractItemView* view = m_pContainer->View()) {
        view->setModel(model);
    }
}

QAbstractItemModel* CLocationComboBox::LocationModel() const
{
    QAbstractItemView* view = LocationView();
    return view ? view->model() : nullptr;
}

QAbstractItemView* CLocationComboBox::LocationView() const { return m_pContainer ? m_pContainer->View() : nullptr; }

void CLocationComboBox::SetLocationView(QAbstractItemView* view)
{
    if (m_pContainer) {
        m_pContainer->SetView(view);
    }
}

void CLocationComboBox::SetViewSize(int width, int height)
{
    m_iViewWidth = width;
    m_iViewHeight = height;
}

void CLocationComboBox::ClearFilterText()
{
    if (m_pContainer) {
        m_pContainer->ClearFilterText();
    }
}

void CLocationComboBox::OnLocationViewItem()
{
    QAbstractItemView* view = LocationView();
    if (!view) {
        return;
    }
    // Empty text clears the view's current item, since an empty string would match the very first
    // item.
    if (currentText().isEmpty()) {
        view->setCurrentIndex(QModelIndex());
        return;
    }
    view->setCurrentIndex(ParseModel(LocationModel(), QModelIndex(), currentText()));
}

void CLocationComboBox::OnSetCurrentIndex(const QModelIndex& index)
{
    setCurrentIndex(index.row());
    if (m_pContainer) {
        m_pContainer->hide();
    }
}

// True when the cursor lies inside the combo or the container, both measured in global
// coordinates.
bool CLocationComboBox::IsAtValidRect()
{
    const QPoint cursor = QCursor::pos();
    if (QRect(mapToGlobal(QPoint(0, 0)), size()).contains(cursor)) {
        return true;
    }
    return m_pContainer && QRect(m_pContainer->mapToGlobal(QPoint(0, 0)), m_pContainer->size()).contains(cursor);
}

// Depth-first, pre-order search of column 0 with a case-sensitive substring test; a parent that
// matches wins over its children. With "lib" and top rows "src" (child "mylib") then "lib", the
// child "mylib" is found first.
QModelIndex CLocationComboBox::ParseModel(QAbstractItemModel* model, const QModelIndex& parent, QString text)
{
    if (!model) {
        return QModelIndex();
    }
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex item = model->index(r, 0, parent);
        if (model->data(item, Qt::DisplayRole).toString().contains(text, Qt::CaseSensitive)) {
            return item;
        }
        const QModelIndex found = ParseModel(model, item, text);
        if (found.isValid()) {
            return found;
        }
    }
    return QModelIndex();
}

void CLocationComboBox::showPopup() { ShowCompletionList(); }

void CLocationComboBox::hidePopup()
{
    if (m_pContainer) {
        m_pContainer->hide();
    }
}

void CLocationComboBox::ShowCompletionList()
{
    QAbstractItemModel* model = LocationModel();
    QAbstractItemView* view = LocationView();
    // Nothing is shown without a model, a view, a container or any top-level row.
    if (!model || !view || model->rowCount() == 0 || !m_pContainer) {
        return;
    }
    const QRect geometry =
        ComboPopupGeometry(this, view, model->rowCount(), maxVisibleItems(), QRect(), m_iViewWidth, m_iViewHeight);
    // The view is fixed to the computed width, and the layout is activated so the children are
    // placed before the container appears.
    view->setFixedWidth(geometry.width());
    m_pContainer->setGeometry(geometry);
    if (m_pContainer->layout()) {
        m_pContainer->layout()->activate();
    }
    if (m_pContainer->isHidden()) {
        m_pContainer->show();
        m_pContainer->update();
    }
}

bool CLocationComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // These keys only close the popup and are consumed, so the base combo never sees them.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return CComboBox::event(event);
}

void CLocationComboBox::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_ComboBox, &opt, event->pos(), this);
    // A press on the arrow while the popup is open only closes it, instead of going to the base
    // handler.
    if (m_pContainer && m_pContainer->isVisible() && hit == QStyle::SC_ComboBoxArrow) {
        m_pContainer->hide();
        return;
    }
    CComboBox::mousePressEvent(event);
}

}  // namespace Pellix
