// One pending allowed-replay request of a play window.
#pragma once

#include "stRecordFrame.h"

#include <QObject>

class CLimitedObj : public QObject {
    Q_OBJECT
public:
    explicit CLimitedObj(QObject *parent = nullptr);

    int m_iWndIndex = -1;

signals:
    void SigWebRqFinished(RecordFrameVector vecLimited);
};
