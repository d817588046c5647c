#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QMap>
#include <QTextCharFormat>

class QAbstractItemView;

namespace Pellix {

// Table model of one month calendar: a header row of weekday names (optional)
// over six weeks of seven days. It stores no cells; every value is computed
// from the shown year and month. It also holds the calendar's date state
// (selected date, begin/end range, limits, formats). GUI thread only.
class CCalendarModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CCalendarModel(QObject* parent = nullptr);
    ~CCalendarModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetView(QAbstractItemView* view) { m_pCalendarView = view; }
    void SetShownYearMonth(int year, int month);
    void SetDate(const QDate& date);
    void SetSelection(const QDate& dtBegin, const QDate& dtEnd);
    void SetMinimumDate(const QDate& date);
    void SetMaximumDate(const QDate& date);
    void SetDateLimits(const QDate& min, const QDate& max);
    void SetHorizontalHeaderFormat(int format);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);
    Qt::DayOfWeek GetFirstDayOfWeek() const { return m_eFirstDay; }
    void SetOtherDayShown(bool shown) { m_bOtherDayShown = shown; }
    bool IsOtherDayShown() const { return m_bOtherDayShown; }

    // Invalid when the cell shows no date (header row, outside the grid,
    // a hidden neighbouring-month day).
    QDate DateForCell(int row, int column) const;
    // (-1, -1) when the date has no cell on the shown page.
    void CellForDate(const QDate& date, int* row, int* column) const;
    void RefreshAll();

    // False when the stored state breaks the model's rules (limits ordered,
    // selected date inside them, offsets 0 or 1); tests call it after each step.
    bool CheckInvariants() const;

    int m_iColumnOffset = 0;
    int m_iRowOffset = 1;
    QDate m_dtSelected;
    QDate m_dtMinimum;
    QDate m_dtMaximum;
    int m_iShownYear = 0;
    int m_iShownMonth = 0;
    Qt::DayOfWeek m_eFirstDay = Qt::Sunday;
    int m_eHeaderFormat = 1;
    bool m_bOtherDayShown = true;
    QMap<Qt::DayOfWeek, QTextCharFormat> m_mapWeekdayFormats;
    QMap<QDate, QTextCharFormat> m_mapDateFormats;
    QTextCharFormat m_fmtHeader;
    QAbstractItemView* m_pCalendarView = nullptr;
    QDate m_dtBegin;
    QDate m_dtEnd;

Q_SIGNALS:
    void SignalDateChanged(const QDate& dtBegin, const QDate& dtEnd);

private:
    Qt::DayOfWeek ColumnWeekday(int column) const;
    int ColumnOfWeekday(int day) const;
    QDate Anchor() const;
    int LeadingColumnOfMonth(const QDate& anchor) const;
    QString HeaderDayName(Qt::DayOfWeek day) const;
    QTextCharFormat CellFormat(int row, int column) const;
};

}  // namespace Pellix
