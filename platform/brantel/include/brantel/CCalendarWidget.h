// A month calendar with day marks: a dot below the day number, or a tinted
// cell. The grid of days is the inner frame "m_pFrame_show", so style sheets
// can reach it as "Brantel--CCalendarWidget QFrame#m_pFrame_show".
// GUI thread.
#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QHash>
#include <QMap>

class QTableView;

namespace Brantel {

class CCalendarWidget : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CCalendarWidget(QWidget *parent = nullptr);

    // `fill` tints the whole cell; otherwise a dot stands under the number.
    void SetDayMarkColor(const QDate &date, const QColor &color, bool fill);
    void RemoveDayMark(const QDate &date);
    void ClearAllDayMark();
    bool HasDayMark(const QDate &date) const { return m_marks.contains(date); }
    int DayMarkCount() const { return m_marks.size(); }

    // Where the cell of `date` was last painted, in this widget's coordinates
    // (empty when it was not painted).
    QRect DayCellRect(const QDate &date) const;
    // Where a dot mark of `date` stands, in this widget's coordinates.
    QPoint DayMarkPoint(const QDate &date) const;
    // The inner month menu and year editor are the calendar's own pop-ups.
    void ClosePopups();

protected:
    void paintCell(QPainter *painter, const QRect &rect, const QDate &date) const override;

private:
    struct Mark {
        QColor color;
        bool fill = false;
    };
    struct DayLayout {
        qreal baseline; // of the number
        QPoint dot;     // centre of a dot mark
    };
    static DayLayout LayOutDay(const QRect &cell, const QFont &font);

    QTableView *m_pFrameShow;
    QMap<QDate, Mark> m_marks;
    mutable QHash<QDate, QRect> m_paintedCells; // viewport coordinates
    mutable QHash<QDate, QPoint> m_paintedDots; // from the cell's top left
};

} // namespace Brantel
