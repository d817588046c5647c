// The date editor with day marks: its drop-down calendar shows the marks.
#pragma once

#include "brantel/SingleDateEdit.h"

namespace Brantel {

class CDateEdit : public SingleDateEdit {
    Q_OBJECT
public:
    explicit CDateEdit(QWidget *parent = nullptr);

    void SetDayMark(const QDate &date, const QColor &color, bool fill);
    void RemoveDayMark(const QDate &date);
    void ClearAllDayMark();
};

} // namespace Brantel
