#pragma once

#include "pellix/PellixExport.h"

#include <QDateEdit>

namespace Pellix {

// Date edit in the locale's short date format with a drop-down arrow.
class PELLIX_EXPORT CYearMonthDayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit CYearMonthDayEdit(QWidget* parent = nullptr);
    CYearMonthDayEdit(const QDate& date, QWidget* parent = nullptr);
    ~CYearMonthDayEdit() override;

private:
    void Init();
};

}  // namespace Pellix
