/*
 * Editable combo box whose typed text filters its items into a separate popup list. A
 * case-insensitive wildcard proxy over the combo's model feeds that popup, a parentless Qt::Popup
 * list view. The event filter turns the popup's keys into list navigation, choice or closing, and
 * hands other keys back to the combo so they reach the edit field. Picking a row maps it back to
 * the source model, makes it current and emits SignalActivated, which hides the popup.
 */
#include "pellix/foundation/CFilterComboBox.h"

#include "ComboPopupPlacement.h"
#include "pellix/itemviews/CListView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSortFilterProxyModel>

namespace Pellix {

CFilterComboBox::CFilterComboBox(QWidget* parent) : CComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setEditable(true);
    // Typing filters the list; no completion of its own.
    setCompleter(nullptr);
    m_pView = new CListView(this);
    setView(m_pView);

    // The popup has no parent, which is why the destructor deletes it.
    m_pCompletion = new CListView(nullptr);
    m_pCompletion->setParent(nullptr, Qt::Popup);
    m_pCompletion->setFocusPolicy(Qt::NoFocus);
    m_pCompletion->setAttribute(Qt::WA_SetStyle);
    // With the combo as focus proxy, the edit keeps typing focus while the list is open.
    m_pCompletion->setFocusProxy(this);
    m_pCompletion->installEventFilter(this);

    m_pFilterModel = new QSortFilterProxyModel(this);
    m_pFilterModel->setFilterKeyColumn(0);
    m_pFilterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_pCompletion->setModel(m_pFilterModel);

    // textEdited fires only for user edits; the filter is set before the popup is sized, since
    // connected slots run in connection order.
    connect(lineEdit(), &QLineEdit::textEdited, m_pFilterModel, &QSortFilterProxyModel::setFilterWildcard);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CFilterComboBox::OnShowFilterCompletion);
    connect(m_pCompletion, &QAbstractItemView::clicked, this, &CFilterComboBox::OnComplete);
    connect(this, &CFilterComboBox::SignalActivated, m_pCompletion, &QWidget::hide);
    // When the view reports a new model, the proxy is pointed at the combo's current model again.
    connect(m_pView, &CListView::SignalModelChanged, this, &CFilterComboBox::OnModelChanged);
    m_pFilterModel->setSourceModel(model());
}

CFilterComboBox::~CFilterComboBox()
{
    delete m_pCompletion;
    m_pCompletion = nullptr;
}

CListView* CFilterComboBox::filterCompletion() { return m_pCompletion; }

QSortFilterProxyModel* CFilterComboBox::filterModel() { return m_pFilterModel; }

void CFilterComboBox::OnShowFilterCompletion() { ShowGeometry(QRect()); }

void CFilterComboBox::OnComplete(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    const QModelIndex source = m_pFilterModel->mapToSource(index);
    setCurrentIndex(source.row());
    emit SignalActivated(source);
}

void CFilterComboBox::OnModelChanged() { m_pFilterModel->setSourceModel(model()); }

void CFilterComboBox::ShowGeometry(const QRect& rect)
{
    // With no matching row the popup is left as it is and not shown.
    const int rows = m_pFilterModel->rowCount();
    if (rows == 0) {
        return;
    }
    m_pCompletion->setGeometry(ComboPopupGeometry(this, m_pCompletion, rows, maxVisibleItems(), rect));
    if (m_pCompletion->isHidden()) {
        m_pCompletion->show();
    }
}

bool CFilterComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pCompletion) {
        return CComboBox::eventFilter(watched, event);
    }
    // A press outside the popup's own rect closes it and is swallowed; presses inside go on to the
    // list.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_pCompletion->rect().contains(me->pos())) {
            m_pCompletion->hide();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* ke = static_cast<QKeyEvent*>(event);
    const QModelIndex cur = m_pCompletion->currentIndex();
    const int rows = m_pFilterModel->rowCount();
    const int key = ke->key();
    switch (key) {
    case Qt::Key_End:
    case Qt::Key_Home:
        // Ctrl+Home and Ctrl+End go to the list; plain Home and End fall through to the edit
        // field.
        if (ke->modifiers() & Qt::ControlModifier) {
            return false;
        }
        break;
    case Qt::Key_Up:
        // With nothing current, Up starts at the last row (with 5 rows, row 4) and Down at row 0.
        if (!cur.isValid()) {
            m_pCompletion->setCurrentIndex(m_pFilterModel->index(rows - 1, 0));
            return true;
        }
        // Up on the first row and Down on the last are swallowed, so the selection does not wrap;
        // other Up and Down presses go to the list.
        if (cur.row() == 0) {
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (!cur.isValid()) {
            m_pCompletion->setCurrentIndex(m_pFilterModel->index(0, 0));
            return true;
        }
        if (cur.row() == rows - 1) {
            return true;
        }
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Escape:
    case Qt::Key_Backtab:
        m_pCompletion->hide();
        return true;
    // Accepting keys close the popup and choose the current row; with no current row OnComplete
    // does nothing.
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        m_pCompletion->hide();
        OnComplete(cur);
        return true;
    case Qt::Key_F4:
        if (ke->modifiers() & Qt::AltModifier) {
            m_pCompletion->hide();
            return true;
        }
        break;
    default:
        break;
    }
    // Everything else is typed into the edit field.
    ke->ignore();
    // If the combo leaves the key unaccepted while the popup is open, it is dropped; otherwise the
    // popup is resized to the new filter result.
    CComboBox::event(ke);
    if (!ke->isAccepted() && m_pCompletion->isVisible()) {
        return true;
    }
    ShowGeometry(QRect());
    return true;
}

}  // namespace Pellix
