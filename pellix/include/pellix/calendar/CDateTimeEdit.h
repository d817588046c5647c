#pragma once

#include "pellix/PellixExport.h"

#include <QDateTimeEdit>

namespace Pellix {

// Date-time edit shown as "yyyy-MM-dd hh:mm:ss" with a drop-down arrow.
class PELLIX_EXPORT CDateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit CDateTimeEdit(QWidget* parent = nullptr);
    CDateTimeEdit(const QDateTime& dateTime, QWidget* parent = nullptr);
    CDateTimeEdit(const QDate& date, QWidget* parent = nullptr);
    CDateTimeEdit(const QTime& time, QWidget* parent = nullptr);
    CDateTimeEdit(const QVariant& value, QVariant::Type type, QWidget* parent = nullptr);
    ~CDateTimeEdit() override;

private:
    void Init(bool startToday);
};

}  // namespace Pellix
