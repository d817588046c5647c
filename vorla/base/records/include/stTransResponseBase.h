// Outcome of one business REST answer.
#pragma once

#include <QMetaType>
#include <QString>

struct stTransResponseBase {
    int code = -1;
    QString message;
};

Q_DECLARE_METATYPE(stTransResponseBase)
