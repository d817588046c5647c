#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CWidget.h"

#include <QDateTime>

#include <memory>

class QFrame;

namespace Pellix {

class CCalendarWidget;
class CCommandButton;
class CHourTimeEditPopup;
class CLabel;
class CMinuteTimeEditPopup;
class CMonthTimeEditPopup;
class CPushButton;
class CTimeEdit;
class CYearTimeEditPopup;
class CCalendarTimeWidgetUi;

// Date-and-time chooser: a month calendar over a bar with "Now", a time edit
// and "OK". A click on a time section opens an hour or minute grid standing on
// the bar; a click on the month or year label opens a month or year grid under
// the calendar's title; a veil covers what lies beneath an open grid. "OK"
// reports a changed date-time that fits an unsigned 32-bit Unix time.
// GUI thread only.
class PELLIX_EXPORT CCalendarTimeWidget : public CWidget {
    Q_OBJECT
public:
    explicit CCalendarTimeWidget(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CCalendarTimeWidget() override;

    CCalendarWidget* GetCalendarWidget() const;
    CTimeEdit* GetTimeEdit() const;
    CCommandButton* GetConfirmBtn() const;
    CPushButton* GetCurrentBtn() const;
    CLabel* GetTimeLabel() const;

    void SetDateTime(const QDateTime& dateTime);
    void GetDateTime(QDateTime& dateTime) const;
    void SetDateRange(const QDate& min, const QDate& max);
    void SetContentsMargins(int left, int top, int right, int bottom);
    // Turns the widget into a date chooser: "Today" and "OK" only.
    void InitDayCalendard();

    // The open grids, null until first opened (for holders and tests).
    CHourTimeEditPopup* HourPopup() const { return m_pHourPopup; }
    CMinuteTimeEditPopup* MinutePopup() const { return m_pMinutePopup; }
    CMonthTimeEditPopup* MonthPopup() const { return m_pMonthPopup; }
    CYearTimeEditPopup* YearPopup() const { return m_pYearPopup; }
    QFrame* OverlayFrame() const { return m_pOverlayFrame; }

    // False when more than one grid is open.
    bool CheckInvariants() const;

    // True when the date-time fits an unsigned 32-bit Unix time.
    static bool IsUnixTime32(const QDateTime& dateTime);

Q_SIGNALS:
    void SignalDateChanged(const QDateTime& dtTime);
    void SignalClickedConfirmBtn();
    void SignalPopup(bool isPopup);
    void SignalDatetimeChange();
    void SignalTimeChanged();
    void SignalSelDateChanged(const QDate& dtBegin, const QDate& dtEnd);
    void SignalSelectionDateChanged();

private Q_SLOTS:
    void OnClickedTimeEdit();
    void OnClickedConfirmBtn();
    void OnHidePopupTimeWnd();
    void OnClickedCurTimeBtn();
    void OnMonthPopup();
    void OnYearPopup();
    void OnDateClicked(const QDate& date);
    void OnPopup(bool isPopup);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowTimeGrid(bool hour, const QString& value);

    std::unique_ptr<CCalendarTimeWidgetUi> m_ui;
    QDateTime m_dateTime;
    CHourTimeEditPopup* m_pHourPopup = nullptr;
    CMinuteTimeEditPopup* m_pMinutePopup = nullptr;
    CMonthTimeEditPopup* m_pMonthPopup = nullptr;
    CYearTimeEditPopup* m_pYearPopup = nullptr;
    QFrame* m_pOverlayFrame = nullptr;
};

}  // namespace Pellix
