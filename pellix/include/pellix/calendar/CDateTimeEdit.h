#pragma once

#include "pellix/PellixExport.h"

#include <QDateTimeEdit>

namespace Pellix {

class CComplexCalendarTimePopup;

// Date-time edit shown as "yyyy-MM-dd hh:mm:ss". A press on its drop-down area
// opens the toolkit's calendar with time under it instead of Qt's calendar.
class PELLIX_EXPORT CDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CDateTimeEdit(QWidget* parent = nullptr);
    CDateTimeEdit(const QDateTime& dateTime, QWidget* parent = nullptr);
    CDateTimeEdit(const QDate& date, QWidget* parent = nullptr);
    CDateTimeEdit(const QTime& time, QWidget* parent = nullptr);
    CDateTimeEdit(const QVariant& value, QVariant::Type type, QWidget* parent = nullptr);
    ~CDateTimeEdit() override;

    // The pop-up, null until the first press (for tests and hosts).
    CComplexCalendarTimePopup* Popup() const { return m_pPopup; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Init(bool startToday);

    CComplexCalendarTimePopup* m_pPopup = nullptr;
};

}  // namespace Pellix
