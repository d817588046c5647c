// One download session of the cloud-stream SDK: the session handle, the
// recording's device serial and channel, the folder and file name it is
// written to, and two signals with the SDK's messages. The main window and
// every play engine own one; the rest of the system only sets the serial,
// stops a download, frees the session and reads the names. The start path
// (session, token, download mark, parameters, search, then the download
// once the search found a file) is complete, though nothing calls it today.
//
// Threads: the SDK calls the message handler and the data writer on its own
// threads. The handler only emits signals; the writer appends each block to
// the file under the name lock. The owner connects sigMsgHandle queued;
// sigRecordFile reaches slot_RecordFile on this object's thread, which needs
// an event loop there.
#pragma once

#include "halvane/Halvane.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

class QtQDownloadClass : public QObject {
    Q_OBJECT
public:
    // sigMsgHandle code of a search that found no file to download.
    static constexpr int kMsgNoFile = 22;
    static constexpr int kErrNoFile = 11111111;
    // Answer of the start path's calls that need what is missing.
    static constexpr int kNotReady = -1;

    explicit QtQDownloadClass(QObject *parent = nullptr);
    // Does not free the session: the owner stops and frees it.
    ~QtQDownloadClass() override;

    void SetDevSerial(const QString &serial);
    int StopDownload();
    int Tesmar_FreeSession_SDK();
    QString GetSavePath();
    QString GetFileName();
    QString GetFullFileName();

    // The start path. Null callback or user: the class's own handler and this object.
    int Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback = nullptr, void *user = nullptr);
    int Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback = nullptr, void *user = nullptr);
    int Tesmar_SetAccessToken_SDK();
    int Tesmar_SetSessionConfig_SDK();
    void SetDownloadParam(const QString &leading, const QString &serial, const QString &channelName,
                          const QString &extra, int channelNo);
    int Tesmar_StartSearchExtend_SDK(const QString &startTime, const QString &endTime);
    // The device's "download" value (0 when absent or not JSON).
    int GetDownloadAbility();
    bool HasSession() const;

    // The SDK message type's code for sigMsgHandle.
    static int MapMessageType(int sdkType);
    // "<leading>_<channel>_<yyyyMMddHHmmss>_<NNN>.mp4", made a valid file name.
    static QString MakeFileName(const QString &leading, const QString &channelName, int sequence);

signals:
    void sigMsgHandle(int iMsgType, int iErrorCode, QByteArray messageInfo);
    void sigRecordFile(QByteArray messageInfo);

public slots:
    void slot_RecordFile(QByteArray messageInfo);

private:
    static void Tesmar_QDownloadMsgHandlerCB(const char *sessionId, int msgType, int errorCode, const char *info,
                                             void *user);
    static int Tesmar_QDownloadDataCB(int dataType, const char *data, int length, void *user);
    void writeBlock(const char *data, int length);

    TESMAR_SESSION m_session = nullptr;
    int m_iSessionLength = 0;
    QMutex m_pathMutex{QMutex::Recursive};
    QString m_strSavePath;
    QMutex m_nameMutex{QMutex::Recursive};
    QString m_strFileName;
    QMutex m_dataMutex{QMutex::Recursive};
    QByteArray m_data;
    QString m_strLeading;
    QString m_strDevSerial;
    QString m_strChannelName;
    QString m_strExtra;
    int m_iChannelNo = 0;
    QString m_strStartTime;
    QString m_strEndTime;
};
