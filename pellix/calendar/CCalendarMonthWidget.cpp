/*
 * Shows the twelve months of one year as a two-row, six-column table and keeps one month selected.
 * Cell (row, column) stands for month row * 6 + column + 1, and DateForCell and CellForDate
 * convert between the two in opposite directions. SetSelectedDate stores the date and its year,
 * then Update moves the table's current cell to that month and the change is signalled. A left
 * click only records the clicked month's first day.
 */
#include "pellix/calendar/CCalendarMonthWidget.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace Pellix {

namespace {
// The 2 × 6 grid holds exactly the 12 months, so each cell index below maps to one month.
constexpr int kRows = 2;
constexpr int kColumns = 6;
// Columns keep this fixed width while rows stretch to fill the height.
constexpr int kColumnWidth = 31;
}  // namespace

CCalendarMonthWidget::CCalendarMonthWidget(QWidget* parent)
    : CNewTableWidget(parent), m_dtSelectedMonth(QDate::currentDate()), m_iYear(m_dtSelectedMonth.year())
{
    setObjectName(QStringLiteral("CCalendarMonthWidget"));
    setFrameShape(QFrame::NoFrame);
    setBackgroundRole(QPalette::Window);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setShowGrid(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRowCount(kRows);
    setColumnCount(kColumns);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem;
            // The cell text is the month number as a string, e.g. "9" for row 1, column 2.
            item->setData(Qt::EditRole, QString::number(DateForCell(row, column).month()));
            item->setTextAlignment(Qt::AlignCenter);
            setItem(row, column, item);
        }
    }
    for (int column = 0; column < kColumns; ++column) {
        setColumnWidth(column, kColumnWidth);
    }
}

CCalendarMonthWidget::~CCalendarMonthWidget() = default;

void CCalendarMonthWidget::SetSelectedDate(const QDate& date)
{
    // An equal or invalid date changes nothing and emits no signal.
    if (date == m_dtSelectedMonth || !date.isValid()) {
        return;
    }
    m_dtSelectedMonth = date;
    m_iYear = date.year();
    Update();
    emit SignalSelectionChanged();
}

QDate CCalendarMonthWidget::DateForCell(int row, int column)
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) {
        return QDate();
    }
    // Always the first day of the month. For example, row 1, column 2 in a year Y gives QDate(Y,
    // 9, 1).
    return QDate(m_iYear, row * kColumns + column + 1, 1);
}

void CCalendarMonthWidget::CellForDate(const QDate& date, int* row, int* column) const
{
    if (!row || !column) {
        return;
    }
    // Truncating division: an invalid date (month 0) lands in column -1.
    *row = (date.month() - 1) / kColumns;
    *column = (date.month() - 1) % kColumns;
}

void CCalendarMonthWidget::Update()
{
    // Selection is only synced in single- or no-selection mode; other modes are left untouched.
    if (selectionMode() != QAbstractItemView::NoSelection && selectionMode() != QAbstractItemView::SingleSelection) {
        return;
    }
    int row = -1;
    int column = -1;
    CellForDate(m_dtSelectedMonth, &row, &column);
    selectionModel()->clear();
    const QModelIndex index = model()->index(row, column);
    // Only a cell that exists in the model becomes current. Otherwise the selection stays cleared.
    if (row != -1 && column != -1 && index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent);
    }
}

void CCalendarMonthWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || selectionMode() == QAbstractItemView::NoSelection) {
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        event->ignore();
    }
    // Records the clicked month but does not call Update or emit SignalSelectionChanged.
    m_dtSelectedMonth = DateForCell(index.row(), index.column());
}

// The empty override keeps double clicks away from the base table's own handler.
void CCalendarMonthWidget::mouseDoubleClickEvent(QMouseEvent* /*event*/) {}

}  // namespace Pellix
