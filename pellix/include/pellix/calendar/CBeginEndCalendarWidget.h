#pragma once

#include "pellix/PellixExport.h"

#include <QDateTime>
#include <QFlags>
#include <QScopedPointer>
#include <QWidget>

namespace Pellix {

class CCalendarTimeWidget;
class CCommandButton;
class CHourTimeEditPopup;
class CMinuteTimeEditPopup;
class CBeginEndCalendarWidgetUi;

// Range picker: a begin and an end calendar with time side by side over a bar
// with today's date and "Confirm". Nothing is published while browsing;
// confirm checks the range the flags select and either shows a tip or emits
// it. SignalClickedConfirmBtn() follows every click. GUI thread only.
class PELLIX_EXPORT CBeginEndCalendarWidget : public QWidget {
    Q_OBJECT
public:
    enum CalendarFlag { CalendarDateTime = 1, CalendarDate = 2, CalendarMonth = 4 };
    Q_DECLARE_FLAGS(CalendarFlags, CalendarFlag)

    explicit CBeginEndCalendarWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    CBeginEndCalendarWidget(QWidget* parent, bool withTime, Qt::WindowFlags f = Qt::WindowFlags());
    ~CBeginEndCalendarWidget() override;

    void SetCalendarFlag(QFlags<CalendarFlag> flags);
    QFlags<CalendarFlag> CalendarFlagValue() const { return m_calendarFlags; }
    void SetDateTime(const QDateTime& begin, const QDateTime& end);
    void SetDate(const QDate& begin, const QDate& end);
    void SetDateTimeRange(const QDateTime& min, const QDateTime& max);
    void SetDateRange(const QDate& min, const QDate& max);
    void ResetTodayDate();

    // The two halves and the form's parts, for holders and tests.
    CCalendarTimeWidget* BeginHalf() const;
    CCalendarTimeWidget* EndHalf() const;
    QWidget* Part(const char* objectName) const;
    CCommandButton* GetConfirmBtn() const;
    // Times the visible parts were laid out for the flags.
    int VisibleUpdates() const { return m_visibleUpdates; }
    // False when a half's hour and minute grids are open together.
    bool CheckInvariants() const;

Q_SIGNALS:
    void SignalDateTimeChanged(const QDateTime& dtBegin, const QDateTime& dtEnd);
    void SignalDateChanged(const QDate& dtBegin, const QDate& dtEnd);
    void SignalClickedConfirmBtn();

private Q_SLOTS:
    void OnClickedTimeEdit();
    void OnHidePopupTimeWnd();
    void OnClickedConfirmBtn();
    void OnPrevMonthClicked();
    void OnNextMonthClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Init();
    bool TestCalendarFlag(CalendarFlag flag) const;
    void UpdateVisible();
    void StepMonth(int step);
    void ConfirmDates(const QDate& begin, const QDate& end);
    void ShowTip(const char* text);

    QScopedPointer<CBeginEndCalendarWidgetUi> m_ui;
    QFlags<CalendarFlag> m_calendarFlags;
    QDate m_beginDate;
    QDate m_endDate;
    CHourTimeEditPopup* m_pBeginHourPopup = nullptr;
    CHourTimeEditPopup* m_pEndHourPopup = nullptr;
    CMinuteTimeEditPopup* m_pBeginMinutePopup = nullptr;
    CMinuteTimeEditPopup* m_pEndMinutePopup = nullptr;
    int m_visibleUpdates = 0;
};

}  // namespace Pellix

Q_DECLARE_OPERATORS_FOR_FLAGS(Pellix::CBeginEndCalendarWidget::CalendarFlags)
