#pragma once

#include <QDate>
#include <QStyledItemDelegate>
#include <QTableView>

namespace Pellix {

class CCalendarModel;
class CCalendarWidget;

// Table view of a month calendar. It turns keys, clicks, drags, double clicks
// and the wheel into date signals and leaves the model to the calendar, which
// listens. A press on a day of the shown month followed by a drag selects the
// days between row by row, like text; the release reports the range.
// GUI thread only.
class CCalendarView : public QTableView {
    Q_OBJECT
public:
    explicit CCalendarView(QWidget* parent = nullptr);
    ~CCalendarView() override;

    void RefreshGeometries() { updateGeometries(); }

Q_SIGNALS:
    void SignalShowDate(const QDate& date);
    void SignalChangeDate(const QDate& date, bool bMultiSelectedDate);
    void SignalClicked(const QDate& date);
    void SignalSelectDate(const QDate& dtBegin, const QDate& dtEnd);
    void SignalEnterCalendar();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    CCalendarModel* CalendarModel() const;
    QDate DateAtEvent(const QPoint& pos) const;
    // The date of the current cell; the selected date when there is no current
    // cell (a range begun after its end, or a selected date off the page), so
    // keys and the wheel never start from an invalid date.
    QDate StartDate() const;
    void SelectRows(const QModelIndex& pressed, const QModelIndex& hovered);

    bool m_bValidDateClicked = false;
    QModelIndex m_pressIndex;
    QModelIndex m_lastIndex;
    bool m_bPressInShownMonth = false;
};

// Paints a calendar cell: the standard item painting, then the calendar's own
// overlay (today's images, marks, colours, header images).
class CCalendarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CCalendarDelegate(CCalendarWidget* calendar, QObject* parent = nullptr);
    ~CCalendarDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CCalendarWidget* m_pCalendar = nullptr;
};

}  // namespace Pellix
