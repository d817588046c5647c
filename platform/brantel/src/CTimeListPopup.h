// The time list of CCalendarTimeWidget: a pop-up with either one column of
// the half hours of the day or three columns (hours, minutes, seconds).
// Picking a half hour, or any entry in the three columns, reports the time;
// the single list closes itself after a pick.
#pragma once

#include <QFrame>
#include <QTime>

class QListWidget;
class QListWidgetItem;

namespace Brantel {

class CTimeListPopup : public QFrame {
    Q_OBJECT
public:
    explicit CTimeListPopup(QWidget *parent = nullptr);

    void SetSingle(bool single);
    bool IsSingle() const { return m_single; }
    // Selects the entries of `time` before showing.
    void SetTime(const QTime &time);
    // Picks the entry `row` of `column` (0 in the single list), as a click does.
    void Pick(int column, int row);

signals:
    void TimePicked(const QTime &time);
    void Shown(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QListWidget *MakeColumn(int count, int step, const QString &format);
    void OnItemClicked(QListWidgetItem *item);
    QTime TimeFromColumns() const;

    bool m_single = false;
    QListWidget *m_pHalfHours;
    QListWidget *m_pHours;
    QListWidget *m_pMinutes;
    QListWidget *m_pSeconds;
};

} // namespace Brantel
