// One capture request of the page: temporary object-storage credentials and
// the target of the uploaded picture.
#pragma once

#include <QString>

struct stCaptureParam {
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QString bucket;
    QString object;  // object-key prefix
    QString stsType; // "ws": upload through the S3 plug-in
    bool cname = false;
    int devType = -1;
    int captureMode = 0;
    int channelNo = -1;
    QString deviceSerial;
    QString tenantId;
    QString endpoint;
    QString domain;
};
