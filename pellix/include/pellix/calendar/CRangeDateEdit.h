#pragma once

#include "pellix/PellixExport.h"
#include "pellix/calendar/CBeginEndCalendarWidget.h"
#include "pellix/foundation/CFancyLineEdit.h"

#include <QDate>

namespace Pellix {

class CBeginEndCalendarTimePopup;

// Read-only field showing a date range ("yyyy.MM.dd-yyyy.MM.dd" or a caption);
// its right button toggles the range calendar. GUI thread only.
class PELLIX_EXPORT CRangeDateEdit : public CFancyLineEdit {
    Q_OBJECT
public:
    explicit CRangeDateEdit(QWidget* parent = nullptr);
    ~CRangeDateEdit() override;

    void SetDateRange(const QDate& begin, const QDate& end);
    void GetDateRange(QDate& begin, QDate& end) const;
    void SetCustom(const QString& caption);
    void SetCalendarFlag(QFlags<CBeginEndCalendarWidget::CalendarFlag> flags);
    // The pop-up, null until first needed.
    CBeginEndCalendarTimePopup* Popup() const { return m_pPopup; }

Q_SIGNALS:
    void SignalDateChanged(const QDate& dtBegin, const QDate& dtEnd);
    void SignalDateSelFinished();

private Q_SLOTS:
    void OnShowCalendar();
    void OnDateChanged(const QDate& begin, const QDate& end);

private:
    void CreatePopup();
    QString RangeString() const;

    CBeginEndCalendarTimePopup* m_pPopup = nullptr;
    QDate m_begin;
    QDate m_end;
    QString m_caption;
};

}  // namespace Pellix
