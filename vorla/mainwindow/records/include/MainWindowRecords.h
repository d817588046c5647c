// All main-window records at once.
#pragma once

#include "CLimitedObj.h"
#include "ST_VIDEO_LOG.h"
#include "stAlarmTypeInfo.h"
#include "stChannelPageInfo.h"
#include "stChannelPageParam.h"
#include "stDayRecordInfo.h"
#include "stMonthRecordInfo.h"
#include "stOrderTypeParam.h"
#include "stPosOrderInfo.h"
#include "stPosOrderPage.h"
#include "stPresetInfo.h"
#include "stTimeEventInfo.h"
#include "stTimeOrdersParam.h"
#include "stTransResponseBase.h"
#include "stVideoEventLog.h"
#include "stVideoParam.h"
