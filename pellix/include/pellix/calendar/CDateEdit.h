#pragma once

#include "pellix/PellixExport.h"

#include <QDateEdit>

namespace Pellix {

class CComplexCalendarTimePopup;

// Date edit shown as "yyyy-MM-dd". A press on its drop-down area opens the
// toolkit's calendar with time, optionally without its time row.
class PELLIX_EXPORT CDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit CDateEdit(QWidget* parent = nullptr);
    CDateEdit(const QDate& date, QWidget* parent = nullptr);
    ~CDateEdit() override;

    // Read once, when the pop-up is created by the first press.
    void setTimeEditShow(bool show) { m_bTimeEditShow = show; }

    CComplexCalendarTimePopup* Popup() const { return m_pPopup; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Init(bool startToday);

    CComplexCalendarTimePopup* m_pPopup = nullptr;
    bool m_bTimeEditShow = true;
};

}  // namespace Pellix
