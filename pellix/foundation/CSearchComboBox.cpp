/*
 * A non-editable combo box that, when opened, lays a search line over itself and shows its own
 * popup list filtered by the typed text. The combo's model feeds a case-insensitive wildcard
 * proxy, which is shown in m_pDropView, a parentless popup. An event filter on the combo, its
 * normal view and the drop view passes keys and presses on to the search line, so typing edits the
 * search while the list stays open. Choosing a row by click or Enter maps it back to its source
 * row, makes it current and emits SignalActivated, which hides the popup. Once both views are
 * hidden, the search text and the filter are reset.
 */
#include "pellix/foundation/CSearchComboBox.h"

#include "CComboBoxLine.h"
#include "ComboPopupPlacement.h"
#include "pellix/itemviews/CListView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>

namespace Pellix {

CSearchComboBox::CSearchComboBox(QWidget* parent) : CComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    setEditable(false);
    // The combo filters its own events, so a press opens the drop view instead of the normal
    // popup.
    installEventFilter(this);
    m_pView = new CListView(this);
    setView(m_pView);
    m_pView->installEventFilter(this);

    m_pDropView = new CListView(nullptr);
    // As a parentless Qt::Popup window the drop view is not owned by the combo, so the destructor
    // deletes it.
    m_pDropView->setParent(nullptr, Qt::Popup);
    m_pDropView->setMinimumHeight(40);
    m_pDropView->setAttribute(Qt::WA_SetStyle);
    m_pDropView->setFocusProxy(this);
    m_pDropView->installEventFilter(this);

    m_pFilterModel = new QSortFilterProxyModel(this);
    m_pFilterModel->setFilterKeyColumn(0);
    m_pFilterModel->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_pDropView->setModel(m_pFilterModel);
    // When filtering adds or removes rows, the drop view's current row is moved back onto the
    // combo's current item.
    connect(m_pFilterModel, &QAbstractItemModel::rowsInserted, this, &CSearchComboBox::OnFollowCurrentRow);
    connect(m_pFilterModel, &QAbstractItemModel::rowsRemoved, this, &CSearchComboBox::OnFollowCurrentRow);

    m_pLine = new CComboBoxLine(this);
    m_pLine->setPlaceholderText(QStringLiteral("Search"));
    m_pLine->hide();
    // Focus goes on to the drop view, while the key events are relayed to the line by hand.
    m_pLine->setFocusProxy(m_pDropView);
    m_pLine->setStyleSheet(
        QStringLiteral("QLineEdit {border: 1px solid #b3b3b3;color: #666666;padding - left:5px;}"
                       "QLineEdit:hover {border: 1px solid #666666; color: #666666;}"
                       "QLineEdit:focus {border: 1px solid #666666; color: #666666; }"
                       "QLineEdit:disabled {border: 1px solid #eaeaea; color: #cccccc; background-color: #f3f3f3;}"));
    connect(m_pLine, &QLineEdit::textEdited, this, &CSearchComboBox::OnSearchEdited);
    connect(m_pDropView, &QAbstractItemView::clicked, this, &CSearchComboBox::OnComplete);
    connect(this, &CSearchComboBox::SignalActivated, m_pDropView, &QWidget::hide);
    connect(m_pView, &CListView::SignalModelChanged, this, &CSearchComboBox::OnModelChanged);
    // The proxy starts on the current model, and OnModelChanged follows later model changes of the
    // normal view.
    m_pFilterModel->setSourceModel(model());
}

CSearchComboBox::~CSearchComboBox()
{
    // The drop view has no parent; it goes before the base so its hide does not reach a half-gone combo box.
    m_pDropView->removeEventFilter(this);
    m_pView->removeEventFilter(this);
    delete m_pDropView;
    m_pDropView = nullptr;
}

CListView* CSearchComboBox::DropView() { return m_pDropView; }

QLineEdit* CSearchComboBox::SearchLine() const { return m_pLine; }

QSortFilterProxyModel* CSearchComboBox::filterModel() const { return m_pFilterModel; }

void CSearchComboBox::OnComplete(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    const QModelIndex source = m_pFilterModel->mapToSource(index);
    // The source row is relative to rootModelIndex, which setCurrentIndex also uses.
    setCurrentIndex(source.row());
    emit SignalActivated(source);
}

void CSearchComboBox::OnModelChanged() { m_pFilterModel->setSourceModel(model()); }

void CSearchComboBox::OnSearchEdited(const QString& text)
{
    m_pFilterModel->setFilterWildcard(text);
    if (m_pFilterModel->rowCount() > 0) {
        ShowGeometry(QRect());
    } else {
        m_pLine->setCursor(Qt::ArrowCursor);
        // With no match the drop view stays open at zero size, so it keeps catching keys for the
        // search while showing nothing.
        ShowZeroGeometry(QRect());
    }
}

void CSearchComboBox::OnFollowCurrentRow()
{
    if (!m_pDropView) {
        return;
    }
    const QModelIndex source = model()->index(currentIndex(), 0, rootModelIndex());
    m_pDropView->setCurrentIndex(m_pFilterModel->mapFromSource(source));
}

void CSearchComboBox::ShowGeometry(const QRect& rect)
{
    const int rows = m_pFilterModel->rowCount();
    m_pDropView->setGeometry(ComboPopupGeometry(this, m_pDropView, rows, maxVisibleItems(), rect));
    // The current row is synced only when the view first appears, so a selection moved by the keys
    // survives later resizes.
    if (m_pDropView->isHidden()) {
        const QModelIndex mapped = m_pFilterModel->mapFromSource(model()->index(currentIndex(), 0, rootModelIndex()));
        if (mapped.isValid()) {
            m_pDropView->setCurrentIndex(mapped);
        }
        m_pDropView->show();
    }
}

void CSearchComboBox::ShowZeroGeometry(const QRect& rect)
{
    const int rows = m_pFilterModel->rowCount();
    QRect geometry = ComboPopupGeometry(this, m_pDropView, rows, maxVisibleItems(), rect);
    geometry.setSize(QSize(0, 0));
    m_pDropView->setGeometry(geometry);
    if (m_pDropView->isHidden()) {
        const QModelIndex mapped = m_pFilterModel->mapFromSource(model()->index(currentIndex(), 0, rootModelIndex()));
        if (mapped.isValid()) {
            m_pDropView->setCurrentIndex(mapped);
        }
        m_pDropView->show();
    }
}

bool CSearchComboBox::HandleDropKey(QObject* watched, QKeyEvent* ke)
{
    const int key = ke->key();
    // With an empty filter result the Ctrl and C keys are swallowed and not relayed.
    if (m_pFilterModel->rowCount() == 0 && (key == Qt::Key_Control || key == Qt::Key_C)) {
        return true;
    }
    // Any other key reopens or resizes the drop view, and a copy edits the search line; a true
    // return consumes the event, and a false one lets the drop view navigate.
    ShowGeometry(QRect());
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
    QApplication::sendEvent(m_pLine, &copy);
    // Keys from the normal view stop once they reach the line.
    if (watched != m_pDropView) {
        return true;
    }
    const QModelIndex cur = m_pDropView->currentIndex();
    const int rows = m_pFilterModel->rowCount();
    switch (key) {
    case Qt::Key_End:
    case Qt::Key_Home:
        // Plain Home and End stay with the line's cursor, while with Ctrl the view jumps to the
        // first or last row.
        return !(ke->modifiers() & Qt::ControlModifier);
    case Qt::Key_Up:
        if (!cur.isValid()) {
            m_pDropView->setCurrentIndex(m_pFilterModel->index(rows - 1, 0));
            return true;
        }
        // Up with no current row selects the last row, and Up on the first row is consumed so the
        // selection stays put.
        return cur.row() == 0;
    case Qt::Key_Down:
        if (!cur.isValid()) {
            m_pDropView->setCurrentIndex(m_pFilterModel->index(0, 0));
            return true;
        }
        return cur.row() == rows - 1;
    // Paging is left to the view.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Escape:
    case Qt::Key_Backtab:
        m_pDropView->hide();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // An invalid current index makes OnComplete do nothing, but the popup still closes.
        OnComplete(cur);
        m_pDropView->hide();
        return true;
    case Qt::Key_F4:
        if (ke->modifiers() & Qt::AltModifier) {
            m_pDropView->hide();
        }
        return true;
    default:
        return true;
    }
}

bool CSearchComboBox::HandleViewMouse(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    auto* me = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
        if (!m_pDropView->isVisible()) {
            return false;
        }
        // A left press inside the combo's own screen area goes to the line, mapped into its
        // coordinates and shifted up by its height, and m_bForwarding keeps the moves and the
        // release going there until the button is released.
        const QRect area(mapToGlobal(QPoint(0, 0)), mapToGlobal(QPoint(width(), height())));
        if (me->button() == Qt::LeftButton && area.contains(me->globalPos())) {
            QMouseEvent copy(me->type(), m_pLine->mapFromGlobal(me->globalPos()) - QPoint(0, m_pLine->height()),
                             me->globalPos(), me->button(), me->buttons(), me->modifiers());
            QApplication::sendEvent(m_pLine, &copy);
            m_bForwarding = true;
            return true;
        }
        if (m_pFilterModel->rowCount() == 0) {
            ShowGeometry(QRect());
        }
        // Any other press closes the drop view and is consumed.
        m_pDropView->hide();
        return true;
    }
    if (m_bForwarding) {
        QMouseEvent copy(me->type(), m_pLine->mapFromGlobal(me->globalPos()) - QPoint(0, m_pLine->height()),
                         me->globalPos(), me->button(), me->buttons(), me->modifiers());
        QApplication::sendEvent(m_pLine, &copy);
        if (event->type() == QEvent::MouseButtonRelease) {
            m_bForwarding = false;
        }
        return true;
    }
    return false;
}

void CSearchComboBox::OnViewShown(QObject* watched)
{
    if (!m_pDropView->isVisible() && !m_pView->isVisible()) {
        return;
    }
    // The line is sized to the combo and raised so it covers the combo's face.
    m_pLine->setFixedSize(size());
    m_pLine->raise();
    m_pLine->show();
    // The drop view takes the place of the normal popup.
    if (watched == m_pDropView) {
        hidePopup();
    }
}

void CSearchComboBox::OnViewHidden()
{
    // The reset waits until both views are hidden.
    if (m_pDropView->isVisible() || m_pView->isVisible()) {
        return;
    }
    m_pLine->setText(QString());
    m_pLine->hide();
    m_bForwarding = false;
    m_pFilterModel->setFilterWildcard(QString());
}

bool CSearchComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::MouseButtonPress) {
            ShowGeometry(QRect());
            hidePopup();
            return true;
        }
        if (event->type() == QEvent::Resize) {
            // The line follows the combo's size.
            m_pLine->setFixedSize(size());
        }
        return CComboBox::eventFilter(watched, event);
    }
    if (watched != m_pDropView && watched != m_pView) {
        return CComboBox::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return HandleDropKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return HandleViewMouse(watched, event);
    case QEvent::HoverMove:
        if (m_bForwarding) {
            auto* he = static_cast<QHoverEvent*>(event);
            // Hover moves are relayed too, but only during a forwarded drag.
            QHoverEvent copy(he->type(), he->posF(), he->oldPosF(), he->modifiers());
            QApplication::sendEvent(m_pLine, &copy);
            return true;
        }
        return false;
    case QEvent::Show:
        OnViewShown(watched);
        // Show and Hide are only observed; they still reach the view.
        return false;
    case QEvent::Hide:
        OnViewHidden();
        return false;
    default:
        return false;
    }
}

}  // namespace Pellix
