#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFancyLineEdit.h"

#include <QDateTime>

namespace Pellix {

class CBeginEndCalendarTimePopup;

// Read-only field showing a date-time range ("yyyy.MM.dd hh:mm:ss-yyyy.MM.dd
// hh:mm:ss"); its right button toggles the range calendar with times. Once
// limits are set, a range outside them is refused with a notice.
// GUI thread only.
class PELLIX_EXPORT CRangeDateTimeEdit : public CFancyLineEdit {
    Q_OBJECT
public:
    explicit CRangeDateTimeEdit(QWidget* parent = nullptr);
    ~CRangeDateTimeEdit() override;

    void SetDateTimeRange(const QDateTime& begin, const QDateTime& end);
    void GetDateTimeRange(QDateTime& begin, QDateTime& end) const;
    void SetMinMaxTime(QDateTime& minimum, QDateTime& maximum);
    CBeginEndCalendarTimePopup* Popup() const { return m_pPopup; }

Q_SIGNALS:
    void SignalDateTimeChanged(const QDateTime& dtBegin, const QDateTime& dtEnd);
    void SignalDateSelFinished();

private Q_SLOTS:
    void OnShowCalendar();
    void OnDateTimeChanged(const QDateTime& begin, const QDateTime& end);

private:
    CBeginEndCalendarTimePopup* m_pPopup = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    QDateTime m_minimum;
    QDateTime m_maximum;
    bool m_bLimited = false;
};

}  // namespace Pellix
