// Paging request of the channel list for pool live view and pool playback.
#pragma once

#include <QString>

struct stChannelPageParam {
    QString groupId; // when set, the list is asked by group
    QString storeId; // otherwise by store
    int pageSize = 0;
    int pageNo = 0;
};
