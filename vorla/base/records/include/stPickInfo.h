// One usage event while the collector builds it.
#pragma once

#include <QMetaType>
#include <QString>

struct stPickInfo {
    int id = 0;
    QString ety; // "click"
    QString rt;
    QString et; // local time in epoch milliseconds, decimal
    QString v;
    QString extra; // not sent
};

Q_DECLARE_METATYPE(stPickInfo)
