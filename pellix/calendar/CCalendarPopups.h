#pragma once

#include "pellix/calendar/CBeginEndCalendarWidget.h"
#include "pellix/calendar/CCalendarDateWidget.h"
#include "pellix/calendar/CCalendarTimeWidget.h"

#include <QDate>
#include <QWidget>

class QDateTimeEdit;
class QLineEdit;

namespace Pellix {

class CCalendarWidget;

// Sets WA_NoMouseReplay on the pop-up when a press closes it over the
// drop-down arrow of the date editor that opened it (or lands inside it), so
// the closing press does not reopen it.
void GuardArrowPress(QWidget* popup, QMouseEvent* event);

// Moves the pop-up under the editor (above it near the screen's bottom,
// shifted left near the right edge) and shows it.
void ShowPopupUnder(QWidget* editor, QWidget* popup);

class CComplexCalendarTimePopup;
class CFancyLineEdit;

// The bottom-right notice with a plain-text tip that follows the owner's window.
void ShowCalendarTip(QWidget* owner, const QString& text);

// Setup shared by the range fields: read-only, the date picture on the right
// button (always shown), a click on it opens the pop-up.
void InitRangeField(CFancyLineEdit* field, const QPixmap& button);
// The icon of the range date-time fields' button at 24 px.
QPixmap RangeDateButtonIcon();
// "begin-end" in one format, no blanks.
QString RangeText(const QDateTime& begin, const QDateTime& end, const QString& format);

// Setup shared by the date and date-time edits: Qt's arrow, the format, today
// unless the constructor was given a value, and a 24 px arrow.
void InitDropDownEdit(QDateTimeEdit* edit, const QString& format, bool startToday);

// Press on a date or date-time edit's drop-down area: the cursor goes to 0, the
// pop-up is created on first use (without its time row when asked), seeded with
// the editor's range and value and shown under the editor. Returns the pop-up.
CComplexCalendarTimePopup* OpenComplexPopup(QDateTimeEdit* edit, QLineEdit* line, CComplexCalendarTimePopup* popup,
                                            bool timeRow);

// Month calendar as a drop-down window. A clicked date is "activated" and
// closes it; Escape or a press outside closes it and hands back the old date.
// GUI thread only.
class CCalendarTimePopup : public QWidget {
    Q_OBJECT
public:
    // A null calendar makes the pop-up build its own.
    explicit CCalendarTimePopup(QWidget* parent = nullptr, CCalendarWidget* calendar = nullptr);
    ~CCalendarTimePopup() override;

    void SetCalendarWidget(CCalendarWidget* calendar);
    CCalendarWidget* CalendarWidget() const { return m_pCalendar; }
    QDate SelectedDate() const;
    void SetDate(const QDate& date);
    void SetDateRange(const QDate& min, const QDate& max);
    void SetFirstDayOfWeek(Qt::DayOfWeek day);

Q_SIGNALS:
    void activated(const QDate& date);
    void newDateSelected(const QDate& newDate);
    void hidingCalendar(const QDate& oldDate);
    void resetButton();

private Q_SLOTS:
    void dateSelected(const QDate& date);
    void dateSelectionChanged();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CCalendarWidget* m_pCalendar = nullptr;
    QDate m_oldDate;
    bool m_bDateChanged = false;
};

// Calendar with time as a drop-down window; confirm hides it.
class CComplexCalendarTimePopup : public CCalendarTimeWidget {
    Q_OBJECT
public:
    explicit CComplexCalendarTimePopup(QWidget* parent = nullptr);
    ~CComplexCalendarTimePopup() override;

private Q_SLOTS:
    void OnClickedConfirmBtn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Pellix

namespace Pellix {

// Date pop-up calendar as a drop-down window; confirm hides it (after the
// widget's own check), and so does a press outside it.
class CCalendarDatePopup : public CCalendarDateWidget {
    Q_OBJECT
public:
    explicit CCalendarDatePopup(bool unused = false, QWidget* parent = nullptr);
    ~CCalendarDatePopup() override;

private Q_SLOTS:
    void OnClickedConfirmBtn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Pellix

namespace Pellix {

// Range calendar as a drop-down window; every confirm click hides it (after
// the widget's own check), and so does a press outside it.
class CBeginEndCalendarTimePopup : public CBeginEndCalendarWidget {
    Q_OBJECT
public:
    explicit CBeginEndCalendarTimePopup(bool withTime = false, QWidget* parent = nullptr);
    ~CBeginEndCalendarTimePopup() override;

private Q_SLOTS:
    void OnClickedConfirmBtn();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace Pellix
