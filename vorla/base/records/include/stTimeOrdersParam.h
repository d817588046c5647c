// Parameters of the POS-order request.
#pragma once

#include <QString>

struct stTimeOrdersParam {
    QString channelId; // also the request's major key
    QString startTime;
    QString endTime;
    QString storeId;
    int riskType = -1;
    QString key;
    int type = 0;
    int pageOperateType = 0; // 0 "default", 1 "next", 2 "prev", 3 "last"
    QString rowKey;
    QString dateTime;
    int pageSize = 3000;
    int pageNo = 1;
};
