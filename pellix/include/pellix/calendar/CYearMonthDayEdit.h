#pragma once

#include "pellix/PellixExport.h"

#include <QDateEdit>

namespace Pellix {

class CCalendarTimePopup;

// Date edit in the locale's short date format. A press on its drop-down area
// opens the toolkit's month calendar pop-up, limited to the edit's range.
class PELLIX_EXPORT CYearMonthDayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit CYearMonthDayEdit(QWidget* parent = nullptr);
    CYearMonthDayEdit(const QDate& date, QWidget* parent = nullptr);
    ~CYearMonthDayEdit() override;

    CCalendarTimePopup* Popup() const { return m_pPopup; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Init();

    CCalendarTimePopup* m_pPopup = nullptr;
};

}  // namespace Pellix
