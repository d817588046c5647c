// One recorded segment and the list a record search finds.
#pragma once

#include <QMetaType>
#include <QString>
#include <ctime>
#include <vector>

struct stRecordFrame {
    int iFileSource = 1;
    time_t tStartTime = -1; // seconds since 1970, inclusive
    time_t tEndTime = -1;
    QString strInfo;
};

typedef std::vector<stRecordFrame> RecordFrameVector;

Q_DECLARE_METATYPE(stRecordFrame)
Q_DECLARE_METATYPE(RecordFrameVector)
