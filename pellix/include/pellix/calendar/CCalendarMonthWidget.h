#pragma once

#include "pellix/PellixExport.h"
#include "pellix/itemviews/CNewTableWidget.h"

#include <QDate>

namespace Pellix {

// Grid of the months 1 to 12 of one year, two rows of six, for choosing a whole
// month. It keeps one selected date (the first of a month after a click) and
// the year the grid stands for. A release outside the cells leaves an invalid
// selected date, which the holder reads back. GUI thread only.
class PELLIX_EXPORT CCalendarMonthWidget : public CNewTableWidget {
    Q_OBJECT
public:
    explicit CCalendarMonthWidget(QWidget* parent = nullptr);
    ~CCalendarMonthWidget() override;

    void SetSelectedDate(const QDate& date);
    QDate GetSelectedDate() const { return m_dtSelectedMonth; }

Q_SIGNALS:
    void SignalSelectionChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QDate DateForCell(int row, int column);
    void CellForDate(const QDate& date, int* row, int* column) const;
    void Update();

    QDate m_dtSelectedMonth;
    int m_iYear = 0;
};

}  // namespace Pellix
