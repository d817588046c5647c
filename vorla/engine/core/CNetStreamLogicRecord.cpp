// CNetStreamLogic: local recording. The received stream goes through the
// engine's CFerrow converter (MP4 or a copy of our container, with the user
// name burnt in when the page asks for a watermark); its output comes back on
// the converter's thread and is written to the record file.
//
// Locks: the record file, its path and its names have a lock of their own,
// the only one the converter's output callbacks take. Starting, stopping and
// restarting the converter are serialised by a second lock, which no callback
// takes; the converter's Stop waits for its callbacks, so it is never called
// while the file lock or the engine mutex is held.
//
// An MP4 file is fragmented while it is written (a crash loses only the open
// fragment); once closed it is made a plain MP4 (FinishRecordFile).
#include "CNetStreamLogic.h"

#include "CPublicConfig.h"
#include "PictureFiles.h"
#include "ferrow/CFerrow.h"
#include "quennel/Mp4Finish.h"
#include "tressic/Tressic.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const char kModule[] = "CVorla";

std::atomic<qint64> g_recordFileLimit{CNetStreamLogic::kRecordFileLimit};

// Converter targets.
constexpr unsigned kTargetContainer = 2;
constexpr unsigned kTargetMp4 = 5;
constexpr int kSecretKeySize = 128;

// A closed MP4 record file becomes a plain MP4; anything else is left alone.
void FinishRecordFile(const QString &path)
{
    if (path.isEmpty())
        return;
    std::string error;
    if (quennel::FinishMp4File(QFile::encodeName(path).toStdString(), &error) == quennel::Mp4FinishResult::Failed)
        TressicLog(TRESSIC_WARN, kModule, "[%s (%d)] : %s stays fragmented: %s", "FinishRecordFile", __LINE__,
                   path.toUtf8().constData(), error.c_str());
}

} // namespace

void CNetStreamLogic::SetRecordFileLimitForTest(qint64 bytes)
{
    g_recordFileLimit = bytes > 0 ? bytes : kRecordFileLimit;
}

bool CNetStreamLogic::IsRecording() const
{
    return m_bRecording;
}

QString CNetStreamLogic::GetRecordFilePath()
{
    std::lock_guard<std::mutex> lock(m_recordFileMutex);
    return m_strRecordFile;
}

time_t CNetStreamLogic::recordTime() const
{
    if (m_iPlayModel == MODEL_PLAYBACK && GetBoundChannel().iDeviceClass == VEL_DEV)
        return m_tPlayTime;
    return CurrentLocalDateTime().toSecsSinceEpoch();
}

void CNetStreamLogic::DoStartRecord()
{
    TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------user start record-----------------------",
               "DoStartRecord", __LINE__);
    std::lock_guard<std::mutex> control(m_recordControlMutex);
    // A running recording keeps its converter, file and flag; its stop reports it.
    if (m_bRecording || IsRecordFileOpen()) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : already recording, start refused", "DoStartRecord", __LINE__);
        stPlayResultParam refused(PLAYRESULT_RECORD_START_FAILED, m_iWndIndex, 0);
        Report(refused);
        return;
    }
    CPublicConfig *config = CPublicConfig::GetInstance();
    const stBoundChannel bound = GetBoundChannel();
    const QString folder = m_iPlayModel == MODEL_LIVE ? config->GetRecordPath() : config->GetVideoPath();
    const time_t startTime = recordTime();
    const QString stamp = CurrentLocalDateTime().toString("yyyyMMddHHmmss");
    const QString name = GetValidFileName(QString("%1_%2_%3_%4.mp4")
                                              .arg(bound.strStoreName, bound.strChannelName, stamp)
                                              .arg(GetFileSequence(), 3, 10, QChar('0')));
    {
        std::lock_guard<std::mutex> lock(m_recordFileMutex);
        m_strRecordDir = folder;
        m_strRecordBaseName = (bound.strStoreName + bound.strChannelName + stamp).toUtf8();
        m_strRecordFile = folder + "/" + name;
    }
    m_pFerrow->Stop();
    // The file opens before the converter starts, so its first output (the
    // header) has a place to go.
    bool started = OpenRecordFile();
    if (started) {
        m_bRecording = true;
        started = StartRecord();
        if (!started) {
            m_bRecording = false;
            CloseRecordFile();
            QFile::remove(GetRecordFilePath());
        }
    }
    stPlayResultParam result(started ? PLAYRESULT_RECORD_STARTED : PLAYRESULT_RECORD_START_FAILED, m_iWndIndex, 0);
    if (started)
        result.stFileInfo.llValue = startTime;
    Report(result);
}

bool CNetStreamLogic::StartRecord()
{
    const QString path = GetRecordFilePath();
    if (m_pFerrow->IsStart()) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : 正在录像：filename = %s, errcode = %d", "StartRecord", __LINE__,
                   path.toUtf8().constData(), 0);
        return false;
    }
    CPublicConfig *config = CPublicConfig::GetInstance();
    char header[kRecordHeaderSize];
    {
        std::lock_guard<std::mutex> lock(m_recordHeaderMutex);
        std::memcpy(header, m_szRecordHeader, sizeof header);
    }
    m_pFerrow->SetHeader(header, kRecordHeaderSize);
    int width = 0, height = 0;
    m_pDavo->GetResolution(width, height);
    m_pFerrow->SetWatermark(config->GetUserName().toStdString(), unsigned(std::max(0, width)),
                            unsigned(std::max(0, height)));
    char key[kSecretKeySize] = {};
    const std::string streamKey = GetBoundChannel().strStreamKey;
    std::memcpy(key, streamKey.data(), std::min(streamKey.size(), sizeof key));
    m_pFerrow->SetSecretKey(key, kSecretKeySize);
    m_pFerrow->SetDataCallBack(static_cast<CFerrow::ConvertDataCallBack>(&CNetStreamLogic::RecordConvertCB), this);
    m_pFerrow->SetDataCallBack(static_cast<CFerrow::TransformDataCallBack>(&CNetStreamLogic::RecordTransformCB), this);
    const int result =
        m_pFerrow->Start(nullptr, false, m_bWaterMark, config->IsStandardMp4() ? kTargetMp4 : kTargetContainer);
    if (result != 0) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : 开始录像失败filename = %s, errcode = %d", "StartRecord",
                   __LINE__, path.toUtf8().constData(), result);
        return false;
    }
    return true;
}

void CNetStreamLogic::RecordConvertCB(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
{
    if (auto *engine = static_cast<CNetStreamLogic *>(user))
        engine->recordOutput(reinterpret_cast<const char *>(data), static_cast<int>(length));
}

void CNetStreamLogic::RecordTransformCB(unsigned short, unsigned short, unsigned char *data, unsigned int length,
                                        void *user)
{
    if (auto *engine = static_cast<CNetStreamLogic *>(user))
        engine->recordOutput(reinterpret_cast<const char *>(data), static_cast<int>(length));
}

void CNetStreamLogic::recordOutput(const char *data, int length)
{
    if (!m_bRecording)
        return;
    if (!IsRecordFileOpen())
        OpenRecordFile();
    WriteRecordFile(data, length);
}

bool CNetStreamLogic::InputRecordData(int type, const char *data, int length)
{
    if (m_bContinueRecord)
        continueRecord();
    // Blocks before the converter runs (a start in progress) have nowhere to go.
    if (!m_pFerrow->IsStart())
        return false;
    const int result = m_pFerrow->InputData(type, data, static_cast<unsigned>(std::max(0, length)));
    if (result != 0 && result != CFerrow::FERROW_E_DATA_LOST) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : 开始录像失败filename = %s, errcode = %d", "InputRecordData",
                   __LINE__, GetRecordFilePath().toUtf8().constData(), result);
        return false;
    }
    return true;
}

void CNetStreamLogic::continueRecord()
{
    std::lock_guard<std::mutex> control(m_recordControlMutex);
    if (!m_bContinueRecord || !m_bRecording)
        return;
    // The old file gets the rest of the converter's output, so it ends properly.
    m_pFerrow->Stop();
    QString full;
    {
        std::lock_guard<std::mutex> lock(m_recordFileMutex);
        full = m_strRecordFile;
        const QString next = GetValidFileName(QString::fromUtf8(m_strRecordBaseName)) +
                             GetValidFileName(QUuid::createUuid().toString()) + ".mp4";
        m_strRecordFile = m_strRecordDir + "/" + next;
        m_recordFile.close();
    }
    // Off the data thread: the stream goes on into the next file meanwhile.
    QThreadPool::globalInstance()->start([full] { FinishRecordFile(full); });
    m_bContinueRecord = false;
    OpenRecordFile();
    StartRecord();
}

void CNetStreamLogic::SetRecordHeader(const char *data, int length)
{
    if (!data || length <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_recordHeaderMutex);
    std::memset(m_szRecordHeader, 0, sizeof m_szRecordHeader);
    m_recordHeaderLength = std::min<size_t>(size_t(length), sizeof m_szRecordHeader);
    std::memcpy(m_szRecordHeader, data, m_recordHeaderLength);
}

bool CNetStreamLogic::OpenRecordFile()
{
    std::lock_guard<std::mutex> lock(m_recordFileMutex);
    if (m_strRecordFile.isEmpty())
        return false;
    if (m_recordFile.isOpen()) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : m_strRecordFile empty", "OpenRecordFile", __LINE__);
        return false;
    }
    m_recordFile.setFileName(m_strRecordFile);
    if (!m_recordFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : open file faild,filename=%s", "OpenRecordFile", __LINE__,
                   m_strRecordFile.toUtf8().constData());
        return false;
    }
    return true;
}

bool CNetStreamLogic::CloseRecordFile()
{
    std::lock_guard<std::mutex> lock(m_recordFileMutex);
    if (m_recordFile.isOpen())
        m_recordFile.close();
    return true;
}

bool CNetStreamLogic::IsRecordFileOpen()
{
    std::lock_guard<std::mutex> lock(m_recordFileMutex);
    return m_recordFile.isOpen();
}

bool CNetStreamLogic::WriteRecordFile(const char *data, int length)
{
    std::lock_guard<std::mutex> lock(m_recordFileMutex);
    if (!m_recordFile.isOpen())
        return false;
    const qint64 written = m_recordFile.write(data, length);
    if (written < 1) {
        const int error = errno;
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : 写入文件失败write = %d,iLen = %d,errstr = %s,errcode:%d",
                   "WriteRecordFile", __LINE__, static_cast<int>(written), length,
                   m_recordFile.errorString().toUtf8().constData(), error);
    } else {
        m_recordFile.flush();
    }
    // The block that reaches the limit stays in this file; the data thread
    // then ends the converter's output here and starts a new file.
    if (!m_bContinueRecord && QFileInfo(m_strRecordFile).size() >= g_recordFileLimit)
        m_bContinueRecord = true;
    return true;
}

void CNetStreamLogic::DoStopRecord()
{
    {
        std::lock_guard<std::mutex> control(m_recordControlMutex);
        m_pFerrow->Stop();
        TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : --------------------stop record-----------------------",
                   "DoStopRecord", __LINE__);
        m_bRecording = false;
        m_bContinueRecord = false;
        CloseRecordFile();
    }
    QString path, folder;
    {
        std::lock_guard<std::mutex> lock(m_recordFileMutex);
        path = m_strRecordFile;
        folder = m_strRecordDir;
    }
    FinishRecordFile(path);
    const time_t stopTime = recordTime();
    const QFileInfo info(path);
    stPlayResultParam result(PLAYRESULT_RECORD_FAILED, m_iWndIndex, 0);
    if (!path.isEmpty() && info.exists() && info.size() > 0) {
        result.enMsgType = PLAYRESULT_RECORD_SAVED;
        result.stFileInfo.llValue = stopTime;
        result.stFileInfo.strFile = path;
        result.stFileInfo.strDir = folder;
    } else if (!path.isEmpty() && info.exists()) {
        result.enMsgType = PLAYRESULT_RECORD_EMPTY;
    }
    Report(result);
}
