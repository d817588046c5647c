/*
 * Wraps one download session of the cloud-stream SDK. The start path allocates a session with the
 * class's own message handler and this object as user data, and installs the data writer.
 * SetDownloadParam then fixes the device, channel, folder and file name, and
 * Tesmar_StartSearchExtend_SDK stores the time range and searches. The SDK's record-file message
 * is re-emitted as sigRecordFile, whose slot starts the download for the stored range when the
 * found file has a positive size. Each data block is then appended to the save path plus file
 * name. StopDownload and Tesmar_FreeSession_SDK end the session, and the latter clears the handle
 * so HasSession turns false.
 */
#include "QtQDownloadClass.h"

#include "CNetStreamLogic.h"
#include "CPublicConfig.h"
#include "PictureFiles.h"
#include "tressic/Tressic.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kModule[] = "CVorla";
const char kDownloadModule[] = "CVorla_Download";
// Formats the SDK's current last error code and its UTF-8 description into one log line; callers
// build it right after the call that failed.
QString LastErrorText()
{
    return QString("Tesmar LastErrorCode:%1,ErrorDescibe:%2")
        .arg(Tesmar_GetLastErrorCode())
        .arg(QString::fromUtf8(Tesmar_GetLastErrorDesc()));
}

} // namespace

QtQDownloadClass::QtQDownloadClass(QObject *parent) : QObject(parent)
{
    // Routes the record-file message through a signal, so the SDK's callback only emits. With the
    // default connection the slot runs on this object's thread, queued when the emitter is another
    // thread, and starts the download there.
    connect(this, &QtQDownloadClass::sigRecordFile, this, &QtQDownloadClass::slot_RecordFile);
}

QtQDownloadClass::~QtQDownloadClass() = default;

void QtQDownloadClass::SetDevSerial(const QString &serial)
{
    m_strDevSerial = serial;
}

int QtQDownloadClass::StopDownload()
{
    // Called without a session too: the SDK answers the empty handle with its failure code.
    const int result = Tesmar_StopDownload(m_session);
    // A non-zero answer is read as failure and paired with the SDK's error text; zero logs
    // "NoError!".
    const QString error = result != 0 ? LastErrorText() : QString("NoError!");
    TressicLog(TRESSIC_INFO, kModule, "StopDownload iRet=%d,channel:%s,serial:%s,chan:%d,%s", result,
               m_strChannelName.toUtf8().constData(), m_strDevSerial.toUtf8().constData(), m_iChannelNo,
               error.toUtf8().constData());
    return result;
}

int QtQDownloadClass::Tesmar_FreeSession_SDK()
{
    // With no session there is nothing to free, and the call answers 0, the value the other calls
    // treat as success.
    if (!m_session)
        return 0;
    const int result = Tesmar_FreeSession(m_session);
    // Cleared whatever the free returned, so HasSession turns false and a later free or stop does
    // not reuse the released handle.
    m_session = nullptr;
    m_iSessionLength = 0;
    return result;
}

QString QtQDownloadClass::GetSavePath()
{
    // Each getter copies its string under that string's own lock, because writeBlock reads the
    // name from an SDK thread.
    QMutexLocker lock(&m_pathMutex);
    return m_strSavePath;
}

QString QtQDownloadClass::GetFileName()
{
    QMutexLocker lock(&m_nameMutex);
    return m_strFileName;
}

QString QtQDownloadClass::GetFullFileName()
{
    return m_strSavePath + "/" + m_strFileName;
}

bool QtQDownloadClass::HasSession() const
{
    return m_session != nullptr;
}

int QtQDownloadClass::Tesmar_AllocSessionEx_SDK(TesmarMsgCallBack callback, void *user)
{
    // Null arguments select the class's static handler and this object. The SDK fills m_session
    // and m_iSessionLength. On failure only the error text is logged, and the code goes back to
    // the caller.
    const int result = Tesmar_AllocSessionEx(callback ? callback : &QtQDownloadClass::Tesmar_QDownloadMsgHandlerCB,
                                             user ? user : this, &m_session, &m_iSessionLength);
    if (result != 0)
        TressicLog(TRESSIC_ERROR, kModule, "%s", LastErrorText().toUtf8().constData());
    return result;
}

int QtQDownloadClass::Tesmar_SetDataCallBack_SDK(TesmarDataCallBack callback, void *user)
{
    // Same defaulting as the session allocation: blocks then go to Tesmar_QDownloadDataCB, which
    // casts user back to this object.
    return Tesmar_SetDataCallBack(m_session, callback ? callback : &QtQDownloadClass::Tesmar_QDownloadDataCB,
                                  user ? user : this);
}

int QtQDownloadClass::Tesmar_SetAccessToken_SDK()
{
    const QString token = CPublicConfig::GetInstance()->GetAccessToken();
    // With no access token in the configuration the SDK is not called and kNotReady comes back.
    if (token.isEmpty())
        return kNotReady;
    return Tesmar_SetAccessToken(token.toUtf8().constData());
}

int QtQDownloadClass::Tesmar_SetSessionConfig_SDK()
{
    return Tesmar_SetSessionConfig(m_session, TESMAR_SESSION_DOWNLOAD, 1);
}

void QtQDownloadClass::SetDownloadParam(const QString &leading, const QString &serial, const QString &channelName,
                                        const QString &extra, int channelNo)
{
    // Stores the device, channel and extra text that the search and the later Tesmar_StartDownload
    // read, then takes the save folder from configuration and builds a new file name.
    m_strLeading = leading;
    m_strDevSerial = serial;
    m_strChannelName = channelName;
    m_strExtra = extra;
    m_iChannelNo = channelNo;
    {
        // Path and name are set under their own locks, one after the other; the path lock is
        // released before the name lock is taken, so the two are not held together here.
        QMutexLocker lock(&m_pathMutex);
        m_strSavePath = CPublicConfig::GetInstance()->GetRecordPath();
    }
    QMutexLocker lock(&m_nameMutex);
    m_strFileName = MakeFileName(leading, channelName, CNetStreamLogic::GetFileSequence());
}

QString QtQDownloadClass::MakeFileName(const QString &leading, const QString &channelName, int sequence)
{
    // Example: leading "rec", channel "Gate 1" and sequence 7 give "rec_Gate 1_<14
    // digits>_007.mp4", and GetValidFileName then drops the space: "rec_Gate1_<14
    // digits>_007.mp4". The sequence is padded to at least three digits, so 1234 stays "1234".
    return GetValidFileName(QString("%1_%2_%3_%4.mp4")
                                .arg(leading, channelName, QDateTime::currentDateTime().toString("yyyyMMddHHmmss"))
                                .arg(sequence, 3, 10, QChar('0')));
}

int QtQDownloadClass::Tesmar_StartSearchExtend_SDK(const QString &startTime, const QString &endTime)
{
    // Without a session nothing is searched. The times are stored only once the search can start,
    // because slot_RecordFile reuses them for the download.
    if (!m_session)
        return kNotReady;
    m_strStartTime = startTime;
    m_strEndTime = endTime;
    // Serial and times are converted with the local 8-bit encoding, while the access token is sent
    // as UTF-8.
    return Tesmar_StartSearchExtend(m_session, m_strDevSerial.toLocal8Bit().constData(), m_iChannelNo,
                                    startTime.toLocal8Bit().constData(), endTime.toLocal8Bit().constData(), 1);
}

int QtQDownloadClass::GetDownloadAbility()
{
    char *json = nullptr;
    int length = 0;
    const int result =
        Tesmar_Data_GetP2PDeviceInfo(m_session, m_strDevSerial.toLocal8Bit().constData(), &json, &length);
    int download = 0;
    if (result == 0 && json) {
        // Only a top-level JSON object counts, and a missing or non-number "download" member gives
        // 0.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json, length));
        download = doc.isObject() ? doc.object().value("download").toInt(0) : 0;
    }
    // The SDK allocates the JSON text, and it is released whenever a pointer came back, even if
    // the call reported failure.
    if (json)
        Tesmar_Data_Free(json);
    return download;
}

int QtQDownloadClass::MapMessageType(int sdkType)
{
    // Translates SDK message types into the codes carried by sigMsgHandle; any type not listed
    // becomes 0.
    switch (sdkType) {
    case TESMAR_MSG_PLAY_EXCEPTION:
        return 1;
    case TESMAR_MSG_PLAY_START:
        return 3;
    case TESMAR_MSG_PLAY_STOP:
        return 4;
    case TESMAR_MSG_PLAY_ARCHIVE_END:
        return 2;
    case TESMAR_MSG_RECORD_SEARCH_FAILED:
        return 7;
    case 115:
        return 9;
    default:
        return 0;
    }
}

void QtQDownloadClass::Tesmar_QDownloadMsgHandlerCB(const char *sessionId, int msgType, int errorCode, const char *info,
                                                    void *user)
{
    // Every message is logged before the user check, so messages for a session without user data
    // still reach the log.
    TressicLog(TRESSIC_DEBUG, kDownloadModule,
               "[%s (%d)] : [qxw_debug]call Tesmar_QDownloadMsgHandlerCB return "
               "[szSessionId=%s,iMsgType=%d,iErrorCode=%d,pMessageInfo=%s,pUser=%0x]",
               "Tesmar_QDownloadMsgHandlerCB", __LINE__, sessionId ? sessionId : "", msgType, errorCode,
               info ? info : "", static_cast<unsigned>(reinterpret_cast<quintptr>(user)));
    if (!user)
        return;
    auto *self = static_cast<QtQDownloadClass *>(user);
    // info is copied into an owned QByteArray before emitting, so queued receivers keep the text
    // after the SDK's buffer is gone.
    const QByteArray text(info ? info : "");
    // A record-file message goes out twice: as sigRecordFile to start the download, and through
    // sigMsgHandle with its mapped code.
    if (msgType == TESMAR_MSG_RECORD_FILE)
        emit self->sigRecordFile(text);
    emit self->sigMsgHandle(MapMessageType(msgType), errorCode, text);
}

void QtQDownloadClass::slot_RecordFile(QByteArray messageInfo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(messageInfo);
    const double size = doc.isObject() ? doc.object().value("FileSize").toDouble(0) : 0;
    // A reply that is not a JSON object, or a FileSize that is missing or not positive, means the
    // search found nothing. The owner then gets kMsgNoFile and kErrNoFile, and no download starts.
    if (size <= 0) {
        emit sigMsgHandle(kMsgNoFile, kErrNoFile, QByteArray());
        return;
    }
    // Downloads the range stored by the search on the same session, with the stored serial,
    // channel and extra text; the return value is ignored here.
    Tesmar_StartDownload(m_session, m_strDevSerial.toLocal8Bit().constData(), m_iChannelNo,
                         m_strExtra.toLocal8Bit().constData(), m_strStartTime.toLocal8Bit().constData(),
                         m_strEndTime.toLocal8Bit().constData());
}

int QtQDownloadClass::Tesmar_QDownloadDataCB(int, const char *data, int length, void *user)
{
    // Null or empty blocks are dropped. The data type is not looked at, so blocks of every type
    // are appended alike, and the answer is 0 in each case.
    if (user && data && length > 0)
        static_cast<QtQDownloadClass *>(user)->writeBlock(data, length);
    return 0;
}

void QtQDownloadClass::writeBlock(const char *data, int length)
{
    QString path;
    {
        QMutexLocker lock(&m_nameMutex);
        // With no file name yet (no parameters set), the block is dropped. The path is built under
        // the name lock, so a SetDownloadParam on another thread cannot swap the name mid-build.
        if (m_strFileName.isEmpty())
            return;
        path = GetSavePath() + "/" + m_strFileName;
    }
    // The file is opened in append mode for every block, so blocks land in arrival order and a new
    // name starts a new file.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(data, length);
}
