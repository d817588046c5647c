// One POS (cash-register) order drawn on the time line.
#pragma once

#include <QMetaType>
#include <QString>

struct stPosOrderInfo {
    QString rowKey;
    QString tradeNo;
    QString dateTime; // epoch milliseconds as decimal text
    QString posResultId;
    int ticketType = 0;
};

Q_DECLARE_METATYPE(stPosOrderInfo)
