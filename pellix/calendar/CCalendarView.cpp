/*
 * Turns mouse, key and wheel input on the month grid into date signals. The view moves the current
 * cell and the drag selection itself, but leaves the model's dates to whatever listens. A press
 * records the pressed cell, whether it lies in the shown month, and the last cell reached. Moves
 * extend a row-by-row selection from that cell, and the release reads the same state to emit a
 * range or a single date before clearing the press. The mouse handlers and moveCursor defer to
 * QTableView unless the model is a CCalendarModel, and the delegate paints the standard item
 * before the calendar draws over it.
 */
#include "CCalendarView.h"

#include "CCalendarModel.h"
#include "pellix/calendar/CCalendarWidget.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Pellix {

namespace {
constexpr int kDaysPerWeek = 7;
// Qt reports wheel rotation in eighths of a degree, and a standard notch is 15 degrees: a delta of
// 120 gives 15 degrees, which is one step.
constexpr int kEighthsPerDegree = 8;
constexpr int kDegreesPerStep = 15;
}  // namespace

CCalendarView::CCalendarView(QWidget* parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    setShowGrid(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setVisible(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CCalendarView::~CCalendarView() = default;

// Null when no model, or a model of another type, is set; each caller checks for that before use.
CCalendarModel* CCalendarView::CalendarModel() const { return qobject_cast<CCalendarModel*>(model()); }

QDate CCalendarView::DateAtEvent(const QPoint& pos) const
{
    CCalendarModel* calendarModel = CalendarModel();
    if (!calendarModel) {
        return QDate();
    }
    const QModelIndex index = indexAt(pos);
    const QDate date = calendarModel->DateForCell(index.row(), index.column());
    // A date outside the model's minimum and maximum counts as no date, so a press, move or
    // release there is handled like one on empty space.
    if (date.isValid() && date >= calendarModel->m_dtMinimum && date <= calendarModel->m_dtMaximum) {
        return date;
    }
    return QDate();
}

QDate CCalendarView::StartDate() const
{
    CCalendarModel* calendarModel = CalendarModel();
    if (!calendarModel) {
        return QDate();
    }
    const QModelIndex current = currentIndex();
    const QDate date = calendarModel->DateForCell(current.row(), current.column());
    return date.isValid() ? date : calendarModel->m_dtSelected;
}

QModelIndex CCalendarView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!CalendarModel()) {
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    // With NoSelection, keys leave both the date and the current cell as they are.
    if (selectionMode() == QAbstractItemView::NoSelection) {
        return currentIndex();
    }
    // Each action moves a date and emits it. MoveUp from 15 March gives 8 March, MoveEnd gives 31
    // March, and MovePageDown from 31 January lands on the last day of February, because
    // QDate::addMonths clamps the day. Left and right swap in right-to-left layouts so the arrow
    // follows the screen.
    QDate date = StartDate();
    const bool rightToLeft = isRightToLeft();
    switch (cursorAction) {
    case QAbstractItemView::MoveUp:
        date = date.addDays(-kDaysPerWeek);
        break;
    case QAbstractItemView::MoveDown:
        date = date.addDays(kDaysPerWeek);
        break;
    case QAbstractItemView::MoveLeft:
        date = date.addDays(rightToLeft ? 1 : -1);
        break;
    case QAbstractItemView::MoveRight:
        date = date.addDays(rightToLeft ? -1 : 1);
        break;
    case QAbstractItemView::MoveHome:
        date = QDate(date.year(), date.month(), 1);
        break;
    case QAbstractItemView::MoveEnd:
        date = QDate(date.year(), date.month(), date.daysInMonth());
        break;
    case QAbstractItemView::MovePageUp:
        date = date.addMonths(-1);
        break;
    case QAbstractItemView::MovePageDown:
        date = date.addMonths(1);
        break;
    case QAbstractItemView::MoveNext:
    case QAbstractItemView::MovePrevious:
        return currentIndex();
    default:
        break;
    }
    // The date is not clamped here; the listener applies it. Passing true makes the listener
    // redraw and signal even when the selected date stays the same.
    emit SignalChangeDate(date, true);
    // Returning the unchanged index stops QAbstractItemView from moving the cursor on its own; the
    // listener moves it.
    return currentIndex();
}

void CCalendarView::mousePressEvent(QMouseEvent* event)
{
    CCalendarModel* calendarModel = CalendarModel();
    if (!calendarModel) {
        QTableView::mousePressEvent(event);
        return;
    }
    // Other buttons, and every press in NoSelection mode, are swallowed without reaching
    // QTableView, so its own selection handling never runs.
    if (event->button() != Qt::LeftButton || selectionMode() == QAbstractItemView::NoSelection) {
        return;
    }
    // Reset on every press so that a flag left by an earlier press cannot start a drag from a
    // press outside the shown month.
    m_bPressInShownMonth = false;
    const QDate date = DateAtEvent(event->pos());
    if (date.isValid()) {
        m_bValidDateClicked = true;
        int row = -1;
        int column = -1;
        calendarModel->CellForDate(date, &row, &column);
        if (row != -1 && column != -1) {
            m_pressIndex = calendarModel->index(row, column);
            m_bPressInShownMonth = date.month() == calendarModel->m_iShownMonth;
            // NoUpdate moves the current cell without selecting it; the selection comes from later
            // moves or from the listener after release.
            selectionModel()->setCurrentIndex(m_pressIndex, QItemSelectionModel::NoUpdate);
        }
    } else {
        m_pressIndex = QModelIndex();
        m_bValidDateClicked = false;
        // Ignored so the press propagates to the parent widget.
        event->ignore();
    }
    // The last-reached cell starts at the pressed cell, so a release without a drag falls back to
    // the pressed cell.
    m_lastIndex = m_pressIndex;
}

// Selects like text: from the pressed cell to the end of its row, whole rows in between, and the
// bottom row from column 0 to its end cell, with the higher of the two cells as the start. In a
// seven-column grid, pressed (2,3) and hovered (4,1) select row 2 columns 3 to 6, row 3 columns 0
// to 6, and row 4 columns 0 to 1.
void CCalendarView::SelectRows(const QModelIndex& pressed, const QModelIndex& hovered)
{
    CCalendarModel* calendarModel = CalendarModel();
    const int lastColumn = calendarModel->columnCount() - 1;
    selectionModel()->clear();
    const bool downward = hovered.row() >= pressed.row();
    const QModelIndex top = downward ? pressed : hovered;
    const QModelIndex bottom = downward ? hovered : pressed;
    for (int i = top.row(); i <= bottom.row(); ++i) {
        QModelIndex first;
        QModelIndex last;
        if (i == top.row()) {
            first = top;
            last = calendarModel->index(i, bottom.row() == i ? bottom.column() : lastColumn);
        } else if (i == bottom.row()) {
            first = calendarModel->index(i, 0);
            last = bottom;
        } else {
            first = calendarModel->index(i, 0);
            last = calendarModel->index(i, lastColumn);
        }
        selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::Select);
        // Ends as the last cell of the bottom row: the hovered cell when dragging down, the
        // pressed cell when dragging up. The release reads it.
        m_lastIndex = last;
    }
}

void CCalendarView::mouseMoveEvent(QMouseEvent* event)
{
    CCalendarModel* calendarModel = CalendarModel();
    if (!calendarModel || selectionMode() == QAbstractItemView::NoSelection) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QDate date = DateAtEvent(event->pos());
    // Moving over no date, or over a day of another month, changes nothing, so the selection keeps
    // the extent it last had.
    if (!date.isValid() || date.month() != calendarModel->m_iShownMonth) {
        return;
    }
    int row = -1;
    int column = -1;
    calendarModel->CellForDate(date, &row, &column);
    if (row == -1 || column == -1) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const QModelIndex hovered = calendarModel->index(row, column);
    // Only a press inside the shown month starts a range drag. Otherwise the hover, reported
    // because setupUi turns on mouse tracking, just moves the current cell.
    if (m_bPressInShownMonth && m_pressIndex.isValid()) {
        SelectRows(m_pressIndex, hovered);
    } else {
        selectionModel()->setCurrentIndex(hovered, QItemSelectionModel::NoUpdate);
    }
    QTableView::mouseMoveEvent(event);
}

void CCalendarView::mouseReleaseEvent(QMouseEvent* event)
{
    CCalendarModel* calendarModel = CalendarModel();
    if (!calendarModel) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton || selectionMode() == QAbstractItemView::NoSelection) {
        return;
    }
    // Only a press that hit a valid date is answered; a double click clears the flag, so the
    // release ending it emits nothing.
    if (m_bValidDateClicked) {
        QDate date = DateAtEvent(event->pos());
        if (date.isValid()) {
            const QDate pressDate = calendarModel->DateForCell(m_pressIndex.row(), m_pressIndex.column());
            // A release on a day of another month falls back to the last-reached cell. A press on
            // 10 March, dragged down to 31 March and released over 2 April, reports 10 to 31
            // March.
            if (date.month() != pressDate.month()) {
                date = calendarModel->DateForCell(m_lastIndex.row(), m_lastIndex.column());
            }
            if (pressDate != date && m_pressIndex.isValid()) {
                emit SignalSelectDate(qMin(pressDate, date), qMax(pressDate, date));
            } else {
                // Equal dates report a single date. The flag is true when two or more cells are
                // still selected, for instance after dragging away and back to the pressed cell,
                // so that the listener clears that selection.
                emit SignalChangeDate(date, selectionModel()->selectedIndexes().size() >= 2);
            }
            emit SignalClicked(date);
        }
        m_bValidDateClicked = false;
    } else {
        event->ignore();
    }
    // Cleared so that a later move without a press cannot extend a range.
    m_pressIndex = QModelIndex();
}

void CCalendarView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!CalendarModel()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // Not passed to QTableView, so a double click never starts editing or emits activated.
    if (selectionMode() != QAbstractItemView::NoSelection) {
        m_bValidDateClicked = false;
    }
}

void CCalendarView::wheelEvent(QWheelEvent* event)
{
    // Rolling away from the user gives positive steps and shows earlier months: one notch of 120
    // eighths is 15 degrees, one step, one month back. Deltas below 120, as sent by
    // high-resolution devices, divide to zero steps and re-emit the start month.
    const int degrees = event->angleDelta().y() / kEighthsPerDegree;
    const int steps = degrees / kDegreesPerStep;
    emit SignalShowDate(StartDate().addMonths(-steps));
}

void CCalendarView::enterEvent(QEvent* event)
{
    emit SignalEnterCalendar();
    QTableView::enterEvent(event);
}

// Left empty so that typing does not move the current cell by matching cell text.
void CCalendarView::keyboardSearch(const QString& /*search*/) {}

// With no parent given, the calendar owns the delegate.
CCalendarDelegate::CCalendarDelegate(CCalendarWidget* calendar, QObject* parent)
    : QStyledItemDelegate(parent ? parent : calendar), m_pCalendar(calendar)
{}

CCalendarDelegate::~CCalendarDelegate() = default;

void CCalendarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paint fills its own copy of the option, so the option here still lacks the index's
    // text and font. initStyleOption fills a copy before paintCell reads them.
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem copy = option;
    initStyleOption(&copy, index);
    if (m_pCalendar) {
        m_pCalendar->paintCell(painter, copy, index);
    }
}

}  // namespace Pellix
