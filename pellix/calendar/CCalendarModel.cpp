/*
 * Backs a calendar view as a table of six week rows by seven day columns, plus a row of day names
 * while the header format is nonzero. Anchor, LeadingColumnOfMonth and the week-start setting
 * together map cells to dates: DateForCell turns a cell into a date and CellForDate does the
 * reverse. Setters for the shown month, selection, date limits, header format and first weekday
 * update the stored state, and most call RefreshAll so views reread every cell. data and flags
 * read from the same mapping, and CellFormat layers palette colors with header, weekday and
 * per-date formats to style each cell.
 */
#include "CCalendarModel.h"

#include <QAbstractItemView>

namespace Pellix {

namespace {
constexpr int kDaysPerWeek = 7;
constexpr int kWeeksShown = 6;
constexpr qint64 kFirstJulianDay = 1;
const QDate kLastDate(7999, 12, 31);
}  // namespace

// The initial limits run from Julian day 1 to the end of year 7999. The view opens on the month of
// today's date, which is also selected.
CCalendarModel::CCalendarModel(QObject* parent)
    : QAbstractTableModel(parent), m_iColumnOffset(1), m_dtSelected(QDate::currentDate()),
      m_dtMinimum(QDate::fromJulianDay(kFirstJulianDay)), m_dtMaximum(kLastDate), m_iShownYear(m_dtSelected.year()),
      m_iShownMonth(m_dtSelected.month()), m_dtBegin(m_dtSelected), m_dtEnd(m_dtSelected)
{
    // Built with a leading header column, which the calendar never shows.
    beginRemoveColumns(QModelIndex(), 0, 0);
    // The offset drops to 0 between begin and end, so column counts report the new shape by the
    // time views are told.
    m_iColumnOffset = 0;
    endRemoveColumns();
    RefreshAll();
}

CCalendarModel::~CCalendarModel() = default;

// A table: children of a cell have no rows or columns, so views and checkers
// never descend into it.
int CCalendarModel::rowCount(const QModelIndex& parent) const
{
    // 6 week rows, or 7 with the header row.
    return parent.isValid() ? 0 : m_iRowOffset + kWeeksShown;
}

int CCalendarModel::columnCount(const QModelIndex& parent) const
{
    // 7 while m_iColumnOffset is 0.
    return parent.isValid() ? 0 : m_iColumnOffset + kDaysPerWeek;
}

QVariant CCalendarModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        // Row 0 holds day names only while the header row exists; its cells outside the day
        // columns stay blank.
        if (m_iRowOffset == 1 && row == 0) {
            if (column >= m_iColumnOffset && column < m_iColumnOffset + kDaysPerWeek) {
                return HeaderDayName(ColumnWeekday(column));
            }
            return QString();
        }
        const QDate date = DateForCell(row, column);
        // Blank when the cell has no date, e.g. a neighbouring month's day while those are hidden.
        return date.isValid() ? QString::number(date.day()) : QString();
    }
    case Qt::ToolTipRole:
        return CellFormat(row, column).toolTip();
    case Qt::FontRole:
        return CellFormat(row, column).font();
    case Qt::TextAlignmentRole:
        return static_cast<int>(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // Only the brush's color is handed over, so patterns or gradients in a format are dropped.
        return CellFormat(row, column).background().color();
    case Qt::ForegroundRole:
        return CellFormat(row, column).foreground().color();
    default:
        return QVariant();
    }
}

bool CCalendarModel::insertRows(int row, int count, const QModelIndex& parent)
{
    beginInsertRows(parent, row, row + count - 1);
    endInsertRows();
    return true;
}

bool CCalendarModel::insertColumns(int column, int count, const QModelIndex& parent)
{
    beginInsertColumns(parent, column, column + count - 1);
    endInsertColumns();
    return true;
}

bool CCalendarModel::removeRows(int row, int count, const QModelIndex& parent)
{
    beginRemoveRows(parent, row, row + count - 1);
    endRemoveRows();
    return true;
}

bool CCalendarModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    beginRemoveColumns(parent, column, column + count - 1);
    endRemoveColumns();
    return true;
}

Qt::ItemFlags CCalendarModel::flags(const QModelIndex& index) const
{
    // Days outside the limits lose every flag, so views neither enable nor select them; header and
    // blank cells keep the default flags.
    const QDate date = DateForCell(index.row(), index.column());
    if (date.isValid() && (date < m_dtMinimum || date > m_dtMaximum)) {
        return Qt::NoItemFlags;
    }
    return QAbstractTableModel::flags(index);
}

// Year and month are stored unchecked; a month outside 1–12 leaves Anchor invalid and every cell
// blank.
void CCalendarModel::SetShownYearMonth(int year, int month)
{
    if (year == m_iShownYear && month == m_iShownMonth) {
        return;
    }
    m_iShownYear = year;
    m_iShownMonth = month;
    RefreshAll();
}

// The early return compares the unclamped date, so asking again for the same out-of-range date
// clamps and emits once more. This collapses the selection to one day and emits SignalDateChanged,
// but does not call RefreshAll.
void CCalendarModel::SetDate(const QDate& date)
{
    if (date == m_dtSelected) {
        return;
    }
    m_dtSelected = date;
    if (m_dtSelected < m_dtMinimum) {
        m_dtSelected = m_dtMinimum;
    } else if (m_dtSelected > m_dtMaximum) {
        m_dtSelected = m_dtMaximum;
    }
    m_dtBegin = m_dtSelected;
    m_dtEnd = m_dtSelected;
    emit SignalDateChanged(m_dtBegin, m_dtEnd);
}

// Stores the range as given, neither ordered nor clamped, and leaves m_dtSelected unchanged.
void CCalendarModel::SetSelection(const QDate& dtBegin, const QDate& dtEnd)
{
    if (dtBegin == m_dtBegin && dtEnd == m_dtEnd) {
        return;
    }
    m_dtBegin = dtBegin;
    m_dtEnd = dtEnd;
    emit SignalDateChanged(m_dtBegin, m_dtEnd);
}

// Invalid dates are ignored. A new minimum above the maximum drags the maximum up to it. The
// selected date is clamped, while m_dtBegin and m_dtEnd stay as they are and no SignalDateChanged
// is emitted.
void CCalendarModel::SetMinimumDate(const QDate& date)
{
    if (!date.isValid() || date == m_dtMinimum) {
        return;
    }
    m_dtMinimum = date;
    if (m_dtMaximum < m_dtMinimum) {
        m_dtMaximum = m_dtMinimum;
    }
    if (m_dtSelected < m_dtMinimum) {
        m_dtSelected = m_dtMinimum;
    }
    RefreshAll();
}

// Mirror of SetMinimumDate: a maximum below the minimum pulls the minimum down to it.
void CCalendarModel::SetMaximumDate(const QDate& date)
{
    if (!date.isValid() || date == m_dtMaximum) {
        return;
    }
    m_dtMaximum = date;
    if (m_dtMinimum > m_dtMaximum) {
        m_dtMinimum = m_dtMaximum;
    }
    if (m_dtSelected > m_dtMaximum) {
        m_dtSelected = m_dtMaximum;
    }
    RefreshAll();
}

// Unlike the single setters, reversed bounds are swapped rather than collapsed, and neither date
// is checked for validity.
void CCalendarModel::SetDateLimits(const QDate& min, const QDate& max)
{
    m_dtMinimum = min;
    m_dtMaximum = max;
    if (m_dtMinimum > m_dtMaximum) {
        qSwap(m_dtMinimum, m_dtMaximum);
    }
    if (m_dtSelected < m_dtMinimum) {
        m_dtSelected = m_dtMinimum;
    }
    if (m_dtSelected > m_dtMaximum) {
        m_dtSelected = m_dtMaximum;
    }
    RefreshAll();
}

// 0 means no header row. Going from 0 to any other format inserts row 0, and going back to 0
// removes it, each wrapped in begin and end calls so views stay in step. Switching between nonzero
// formats only refreshes, and HeaderDayName gives text only for format 1.
void CCalendarModel::SetHorizontalHeaderFormat(int format)
{
    if (format == m_eHeaderFormat) {
        return;
    }
    const int oldFormat = m_eHeaderFormat;
    m_eHeaderFormat = format;
    if (oldFormat == 0) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_iRowOffset = 1;
        endInsertRows();
    } else if (format == 0) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_iRowOffset = 0;
        endRemoveRows();
    }
    RefreshAll();
}

void CCalendarModel::SetFirstDayOfWeek(Qt::DayOfWeek day)
{
    if (day == m_eFirstDay) {
        return;
    }
    m_eFirstDay = day;
    RefreshAll();
}

// Take a week starting Sunday, with no header, in a month whose 1st is a Wednesday: leading is 3,
// so row 0 column 0 is anchor - 3, the Sunday before, and column 3 is the 1st. When the 1st falls
// on a Sunday, leading is 0 and rows shift down one: row 0 column 0 becomes anchor - 7 and the 1st
// moves to row 1.
QDate CCalendarModel::DateForCell(int row, int column) const
{
    if (row < m_iRowOffset || row > m_iRowOffset + kWeeksShown - 1 || column < m_iColumnOffset ||
        column > m_iColumnOffset + kDaysPerWeek - 1) {
        return QDate();
    }
    const QDate anchor = Anchor();
    if (!anchor.isValid()) {
        return QDate();
    }
    const int leading = LeadingColumnOfMonth(anchor);
    int r = row;
    if (leading - m_iColumnOffset <= 0) {
        r -= 1;  // a whole week of the previous month opens the grid
    }
    const QDate date = anchor.addDays(kDaysPerWeek * (r - m_iRowOffset) + column - leading - anchor.day() + 1);
    // With other-month days hidden, their cells get an invalid date and so show blank.
    if (!m_bOtherDayShown && date.month() != m_iShownMonth) {
        return QDate();
    }
    return date;
}

// Inverse of DateForCell. Both outputs become -1 first, so an invalid date, an invalid anchor or a
// date outside the six shown weeks leaves -1. Other-month days still get a cell even when
// DateForCell hides them.
void CCalendarModel::CellForDate(const QDate& date, int* row, int* column) const
{
    if (!row && !column) {
        return;
    }
    if (row) {
        *row = -1;
    }
    if (column) {
        *column = -1;
    }
    const QDate anchor = Anchor();
    if (!anchor.isValid() || !date.isValid()) {
        return;
    }
    const int leading = LeadingColumnOfMonth(anchor);
    const qint64 p = anchor.daysTo(date) - m_iColumnOffset + leading + anchor.day() - 1;
    // C++ division truncates toward zero, so a negative p needs the fix below. With leading 3, a
    // date four days before the 1st gives p = -1, so c becomes 6 and r becomes -1, which falls
    // outside the grid.
    qint64 c = p % kDaysPerWeek;
    qint64 r = p / kDaysPerWeek;
    if (c < 0) {
        c += kDaysPerWeek;
        r -= 1;
    }
    // The same one-row shift as in DateForCell when the 1st opens the first column.
    if (leading - m_iColumnOffset <= 0) {
        r += 1;
    }
    if (r < 0 || r > kWeeksShown - 1 || c < 0 || c > kDaysPerWeek - 1) {
        return;
    }
    if (row) {
        *row = static_cast<int>(r) + m_iRowOffset;
    }
    if (column) {
        *column = static_cast<int>(c) + m_iColumnOffset;
    }
}

// Marks every cell and both header ranges as changed without altering the table's shape; row count
// changes go through the begin and end calls in SetHorizontalHeaderFormat.
void CCalendarModel::RefreshAll()
{
    emit dataChanged(index(0, 0), index(m_iRowOffset + kWeeksShown - 1, m_iColumnOffset + kDaysPerWeek - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_iRowOffset + kWeeksShown - 1);
    emit headerDataChanged(Qt::Horizontal, 0, m_iColumnOffset + kDaysPerWeek - 1);
}

// m_dtBegin and m_dtEnd are not part of the check.
bool CCalendarModel::CheckInvariants() const
{
    return m_dtMinimum.isValid() && m_dtMaximum.isValid() && m_dtMinimum <= m_dtMaximum &&
           m_dtSelected >= m_dtMinimum && m_dtSelected <= m_dtMaximum &&
           (m_iRowOffset == 1) == (m_eHeaderFormat != 0) && m_iColumnOffset == 0 && m_iShownMonth >= 1 &&
           m_iShownMonth <= 12;
}

// Week start plus column index, wrapped past Sunday (7): starting on Sunday, column 0 gives 7 and
// column 1 gives 8 - 7 = 1, Monday. Columns outside the grid fall back to Sunday.
Qt::DayOfWeek CCalendarModel::ColumnWeekday(int column) const
{
    const int c = column - m_iColumnOffset;
    if (c < 0 || c > kDaysPerWeek - 1) {
        return Qt::Sunday;
    }
    int day = c + static_cast<int>(m_eFirstDay);
    if (day > kDaysPerWeek) {
        day -= kDaysPerWeek;
    }
    return static_cast<Qt::DayOfWeek>(day);
}

// Inverse of ColumnWeekday: starting on Sunday, Wednesday (3) gives 3 - 7 = -4, wrapped to column
// 3. Days outside 1–7 give -1.
int CCalendarModel::ColumnOfWeekday(int day) const
{
    if (day < 1 || day > kDaysPerWeek) {
        return -1;
    }
    int column = day - static_cast<int>(m_eFirstDay);
    if (column < 0) {
        column += kDaysPerWeek;
    }
    return column + m_iColumnOffset;
}

// Normally day 1. For year 0, which QDate rejects, or for a month outside 1–12, no day is valid
// and an invalid date comes back.
QDate CCalendarModel::Anchor() const
{
    for (int day = 1; day <= 31; ++day) {
        const QDate date(m_iShownYear, m_iShownMonth, day);
        if (date.isValid()) {
            return date;
        }
    }
    return QDate();
}

int CCalendarModel::LeadingColumnOfMonth(const QDate& anchor) const
{
    // Steps back from the anchor's column to the column of the 1st. The + 8 is the + 1 for day 1
    // plus a week that keeps the sum nonnegative. With the anchor on the 1st in column 3, this
    // gives (3 - 1 + 8) % 7 = 3.
    return (ColumnOfWeekday(anchor.dayOfWeek()) - anchor.day() % kDaysPerWeek + 8) % kDaysPerWeek;
}

// Only format 1 has text. The view's locale is used when a view is attached. When the standalone
// narrow name equals the ordinary narrow name, only its first character is kept.
QString CCalendarModel::HeaderDayName(Qt::DayOfWeek day) const
{
    if (m_eHeaderFormat != 1) {
        return QString();
    }
    const QLocale locale = m_pCalendarView ? m_pCalendarView->locale() : QLocale();
    const QString name = locale.standaloneDayName(day, QLocale::NarrowFormat);
    if (name == locale.dayName(day, QLocale::NarrowFormat)) {
        return name.left(1);
    }
    return name;
}

// Layers formats from general to specific, each merge overriding properties set earlier. First
// come palette colors for the view's state (disabled, inactive or active), then the header format,
// the column's weekday format and the cell's date format. The out-of-range background and the
// dimmed text for other-month days are applied last, so they win over any date format.
QTextCharFormat CCalendarModel::CellFormat(int row, int column) const
{
    const QPalette palette = m_pCalendarView ? m_pCalendarView->palette() : QPalette();
    QPalette::ColorGroup group = QPalette::Active;
    if (m_pCalendarView && !m_pCalendarView->isEnabled()) {
        group = QPalette::Disabled;
    } else if (m_pCalendarView && !m_pCalendarView->isActiveWindow()) {
        group = QPalette::Inactive;
    }
    QTextCharFormat format;
    format.setFont(m_pCalendarView ? m_pCalendarView->font() : QFont());
    const bool header = m_eHeaderFormat != 0 && row == 0;
    format.setBackground(palette.brush(group, header ? QPalette::AlternateBase : QPalette::Base));
    format.setForeground(palette.brush(group, QPalette::Text));
    if (header) {
        format.merge(m_fmtHeader);
    }
    if (column >= m_iColumnOffset && column < m_iColumnOffset + kDaysPerWeek) {
        const auto it = m_mapWeekdayFormats.constFind(ColumnWeekday(column));
        if (it != m_mapWeekdayFormats.constEnd()) {
            format.merge(it.value());
        }
    }
    if (!header) {
        const QDate date = DateForCell(row, column);
        format.merge(m_mapDateFormats.value(date));
        if (date < m_dtMinimum || date > m_dtMaximum) {
            format.setBackground(palette.brush(group, QPalette::Window));
        }
        if (date.month() != m_iShownMonth) {
            format.setForeground(palette.brush(QPalette::Disabled, QPalette::Text));
        }
    }
    return format;
}

}  // namespace Pellix
