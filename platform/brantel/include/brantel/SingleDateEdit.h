// A date editor ("yyyy-MM-dd") with a drop-down CCalendarWidget. Emits
// SingleDateChange whenever the date changes.
#pragma once

#include <QDateEdit>

namespace Brantel {

class CCalendarWidget;

class SingleDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit SingleDateEdit(QWidget *parent = nullptr);

    QDate GetDate() const { return date(); }
    void SetDate(const QDate &value) { setDate(value); }
    CCalendarWidget *Calendar() const { return m_pCalendar; }

signals:
    void SingleDateChange(const QDate &date);

private:
    CCalendarWidget *m_pCalendar;
};

} // namespace Brantel
