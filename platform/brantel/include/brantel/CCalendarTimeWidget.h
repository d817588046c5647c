// A date-and-time picker: a month calendar with day marks, a time editor with
// a button that opens a list of times (an inner pop-up), a current-time
// button and a confirm button. GUI thread.
//
// Signals: SignalClickedConfirmBtn() on confirm; SignalPopup(bool) when the
// inner time list opens or closes; SignalYearMonthChanged(year, month) when
// the calendar shows another month.
#pragma once

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace Brantel {

class CCalendarWidget;
class CPrimaryButton;
class CPushButton;
class CTimeEdit;
class CTimeListPopup;

class CCalendarTimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CCalendarTimeWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CPrimaryButton *GetConfirmBtn() const { return m_pConfirmBtn; }
    CPushButton *GetCurrentBtn() const { return m_pCurrentBtn; }
    CTimeEdit *GetTimeEdit() const { return m_pTimeEdit; }
    CCalendarWidget *GetCalendarWidget() const { return m_pCalendar; }
    CPushButton *GetTimeListBtn() const { return m_pTimeListBtn; }

    void GetDateTime(QDateTime &dateTime) const;
    void SetDateTime(const QDateTime &dateTime);

    // Shows or hides the button that opens the time list.
    void SetTimeListViewBtnState(bool shown);
    // True: the time list is one column of the half hours of the day; false:
    // three columns of hours, minutes and seconds.
    void setSingleTimePopUp(bool single);
    bool IsSingleTimePopUp() const;

    // Opens the time list under the time editor.
    void ShowTimeList();
    bool IsTimeListShown() const;
    // Closes the inner pop-ups: the time list and the calendar's own.
    void ClocePopWindow();

    // Day marks of the calendar (see CCalendarWidget).
    void SetDayMarkColor(const QDate &date, const QColor &color, bool fill);
    void RemoveDayMark(const QDate &date);
    void ClearAllDayMark();

signals:
    void SignalClickedConfirmBtn();
    void SignalPopup(bool shown);
    void SignalYearMonthChanged(int year, int month);

private:
    void OnCurrentClicked();
    void OnTimePicked(const QTime &time);

    CCalendarWidget *m_pCalendar;
    QLabel *m_pTimeLabel;
    CTimeEdit *m_pTimeEdit;
    CPushButton *m_pTimeListBtn;
    CPushButton *m_pCurrentBtn;
    CPrimaryButton *m_pConfirmBtn;
    CTimeListPopup *m_pTimeList;
};

} // namespace Brantel
