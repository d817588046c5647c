#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"

#include <QDateTime>

#include <memory>

class QDateEdit;

namespace Pellix {

class CCalendarWidget;
class CCommandButton;
class CHourTimeEditPopup;
class CLabel;
class CMinuteTimeEditPopup;
class CMonthTimeEditPopup;
class CCalendarDateWidgetUi;

// One-day picker showing the chosen day's Sunday-to-Saturday week tinted in
// the calendar, over a bar with today's date and "OK". Confirm publishes a
// changed day at 00:00:00. A press on the month caption opens a month grid.
// GUI thread only.
class PELLIX_EXPORT CCalendarDateWidget : public CWidget {
    Q_OBJECT
public:
    explicit CCalendarDateWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CCalendarDateWidget() override;

    CCalendarWidget* GetCalendarWidget() const;
    QDateEdit* GetTimeEdit() const;
    CCommandButton* GetConfirmBtn() const;
    CLabel* GetTimeLabel() const;
    CMonthTimeEditPopup* MonthPopup() const { return m_pMonthPopup; }

    // Invalid date-times are ignored.
    void SetDateTime(const QDateTime& dt);
    void GetDateTime(QDateTime& dt) const;
    void SetDateRange(const QDate& min, const QDate& max);

    // First (Sunday) and last (Saturday) day of the week holding the date.
    static void WeekOf(const QDate& date, QDate* first, QDate* last);
    static const QColor kWeekMarkColor;

Q_SIGNALS:
    void SignalDateTimeChanged(const QDateTime& dtTime);
    void SignalClickedConfirmBtn();
    void SignalPopup(bool isPopup);

private Q_SLOTS:
    void OnClickedTimeEdit();
    void OnClickedConfirmBtn();
    void OnHidePopupTimeWnd();
    void OnClickedCurTimeBtn();
    void OnMonthPopup();
    void OnChangeDate(const QDate& date, bool bMultiSelectedDate);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void MarkWeek(const QDate& date);
    void WriteTimeSection(int value);

    std::unique_ptr<CCalendarDateWidgetUi> m_ui;
    QDateTime m_dateTime;
    CHourTimeEditPopup* m_pHourPopup = nullptr;
    CMinuteTimeEditPopup* m_pMinutePopup = nullptr;
    CMonthTimeEditPopup* m_pMonthPopup = nullptr;
};

}  // namespace Pellix
