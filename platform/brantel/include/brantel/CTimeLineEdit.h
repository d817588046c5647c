// A time editor ("HH:mm:ss"). Emits SingleTimeChange whenever the time changes.
#pragma once

#include <QTimeEdit>

namespace Brantel {

class CTimeLineEdit : public QTimeEdit {
    Q_OBJECT
public:
    explicit CTimeLineEdit(QWidget *parent = nullptr);

    QTime GetTime() const { return time(); }
    void SetTime(const QTime &value) { setTime(value); }

signals:
    void SingleTimeChange(const QTime &time);
};

} // namespace Brantel
