// One pending allowed-replay request of a play window: what it is for, the
// window and the day it asks about, and when it stops waiting. Its signal
// hands the page's allowed segments (an empty list: no restriction) to the
// requester.
//
// Thread contract: GUI thread (made, answered and deleted there).
#pragma once

#include "stRecordFrame.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <ctime>

class CLimitedObj : public QObject {
    Q_OBJECT
public:
    enum Purpose {
        kPurposePlayback = 0,
        kPurposeDownload = 1,
    };

    explicit CLimitedObj(QObject *parent = nullptr);

    int m_iWndIndex = -1;
    int m_iPurpose = kPurposePlayback;
    time_t m_tDay = 0;            // a time of the day asked about
    QString m_strUrl;             // the request's URL, the answer's match key
    uint64_t m_ullDeadlineMs = 0; // monotonic ms; no answer by then: no restriction

signals:
    void SigWebRqFinished(RecordFrameVector vecLimited);
};
