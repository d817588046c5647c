// Replay time limits of a channel's day and the wiper request. Holds no
// state: every operation works on its arguments only.
#pragma once

#include "stCameraInfo.h"
#include "stRecordFrame.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>

// Window index -> camera of that window.
typedef std::map<int, stCameraInfo> CameraInfoMap;
// Window index -> the segments the window may play.
typedef std::map<int, RecordFrameVector> WndRecordMap;

class CBusiness {
public:
    static CBusiness *GetInstance();

    // The "LimitedTime" request for the day of `when`; the outputs are left
    // alone when the window has no camera or no channel id.
    void GetLimitedRecord_url(int wndIndex, QDateTime when, const CameraInfoMap &cameras, QString &request,
                              QString &url);

    // Narrows the records to the allowed periods. An empty allowed list (the
    // answer for unrestricted users) or one holding a whole day restricts
    // nothing; allowed periods that overlap no record leave no record.
    void IntersectRecordWithLimited(RecordFrameVector &records, RecordFrameVector allowed);

    // True when the time lies in none of the window's segments; otherwise
    // segmentEnd receives the end of the segment holding it.
    bool IsTimeLimited(int64_t time, int wndIndex, WndRecordMap segments, int64_t &segmentEnd);

    // The first segment in list order that ends at or after the time: time
    // and segmentEnd receive its start and end. False, both untouched, when
    // there is none.
    bool FindNextAllowedSegment(int64_t &time, int wndIndex, WndRecordMap segments, int64_t &segmentEnd);

    // The "ManualWiper" request of the window's live-view channel; the output
    // is left alone when there is none.
    void ManualWiper(int wndIndex, const CameraInfoMap &cameras, QString &request);

    CBusiness(const CBusiness &) = delete;
    CBusiness &operator=(const CBusiness &) = delete;

private:
    CBusiness() = default;
};
