#pragma once

#include "pellix/PellixExport.h"
#include "pellix/foundation/CFancyLineEdit.h"

#include <QDateTime>
#include <QPair>

namespace Pellix {

class CCalendarDatePopup;

// Read-only field showing the Sunday-to-Saturday week around a picked day
// ("yyyy.MM.dd-yyyy.MM.dd" or a caption); its right button toggles the date
// pop-up calendar. GUI thread only.
class PELLIX_EXPORT CRangeDateLineEdit : public CFancyLineEdit {
    Q_OBJECT
public:
    explicit CRangeDateLineEdit(QWidget* parent = nullptr);
    ~CRangeDateLineEdit() override;

    void SetDateRange(const QDateTime& value);
    void GetDateRange(QDateTime& begin, QDateTime& end) const;
    void SetCustom(const QString& caption);
    CCalendarDatePopup* Popup() const { return m_pPopup; }

    // First (Sunday) and last (Saturday) day of the week holding `day`.
    static QPair<QDate, QDate> WeekOf(const QDate& day);

Q_SIGNALS:
    void SignalDateChanged(const QDate& dtBegin, const QDate& dtEnd);
    void SignalDateSelFinished();

private Q_SLOTS:
    void OnShowCalendar();
    void OnDateChanged(const QDateTime& value);

private:
    QString RangeString() const;

    CCalendarDatePopup* m_pPopup = nullptr;
    QDateTime m_begin;
    QDateTime m_end;
    QDateTime m_current;
    QString m_caption;
};

}  // namespace Pellix
