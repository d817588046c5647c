// One alarm message or page event drawn on the time line.
#pragma once

#include <QString>

struct stTimeEventInfo {
    QString type; // alarm type as decimal text
    QString reserved1;
    QString name;
    QString reserved2;
    QString time; // epoch milliseconds as decimal text
};
