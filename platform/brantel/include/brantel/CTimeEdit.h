// The time editor of the calendar-time widget: a date-time editor showing
// "HH:mm:ss" without spin buttons.
#pragma once

#include <QDateTimeEdit>

namespace Brantel {

class CTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CTimeEdit(QWidget *parent = nullptr);
};

} // namespace Brantel
