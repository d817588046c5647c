// CNetStreamLogic: pictures of what the window shows (local snapshot, web
// capture with upload, picture data for the page, snapshot upload, repeated
// capture), the capture and download requests and the process-wide file
// sequence. Everything runs on the engine thread and blocks it.
//
// Temporary pictures go to a private folder of the user (mode 0700) inside
// the system's temporary location, under names nobody can guess or claim.
#include "CNetStreamLogic.h"

#include "CBase64.h"
#include "CInstancePlay.h"
#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "EngineWait.h"
#include "OssUpload.h"
#include "PictureFiles.h"
#include "suite/UniqueFd.h"
#include "tollan/Tollan.h"
#include "tressic/PrivateDir.h"
#include "tressic/Tressic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace {

const char kModule[] = "CVorla";

// File sequence numbers run 0..99 and then wrap.
constexpr int kSequenceCount = 100;
// Up to 50 checks 100 ms apart, so a decode capture waits about 5 seconds for its file at most.
constexpr int kCaptureLooks = 50;
constexpr int kCaptureLookMs = 100;
// CAPTURE_REPEAT makes up to 50 capture tries with 100 ms pauses between them.
constexpr int kRepeatTries = 50;
constexpr int kRepeatPauseMs = 100;
// Pauses after a local snapshot and before a web upload or picture read.
constexpr int kSnapshotWaitMs = 800;
constexpr int kUploadWaitMs = 400;
// The page takes picture texts up to this size.
constexpr qint64 kMaxBase64Size = 5242880;

// Shared by every CNetStreamLogic in the process, so file names in the same second differ by this
// number.
std::atomic<int> g_fileSequence{0};

QString SequenceText()
{
    // Three digits with leading zeros: sequence 7 gives "007".
    return QString("%1").arg(CNetStreamLogic::GetFileSequence(), 3, 10, QChar('0'));
}

// Folder of today's snapshots by play model.
QString SnapshotFolder(int playModel)
{
    CPublicConfig *config = CPublicConfig::GetInstance();
    // Live play saves to the snapshot path and other models to the capture path, both read from
    // CPublicConfig.
    return playModel == CNetStreamLogic::MODEL_LIVE ? config->GetSnapPath() : config->GetCapturePath();
}

// Creates path exclusively (it must not exist yet).
bool CreateExclusive(const QString &path)
{
    // O_EXCL fails when the path already exists and O_NOFOLLOW when it is a symbolic link, so a
    // true result means this call made a new empty file, readable only by its owner. The
    // descriptor is closed when fd goes out of scope.
    const suite::UniqueFd fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
    return fd.IsValid();
}

} // namespace

// Puts the bucket and a dot right after the "://" of the scheme, or at the start when there is no
// scheme, so a bucket "b" before host "h" gives "b.h".
std::string CNetStreamLogic::BucketEndpoint(const std::string &endpoint, const std::string &bucket)
{
    const size_t scheme = endpoint.find("://");
    const size_t at = scheme == std::string::npos ? 0 : scheme + 3;
    return endpoint.substr(0, at) + bucket + "." + endpoint.substr(at);
}

int CNetStreamLogic::GetFileSequence()
{
    // One atomic step: every caller gets its own number in 0..99.
    int current = g_fileSequence.load();
    int value = 0;
    do {
        // A stored value outside 0..99 restarts at 0; value + 1 is stored. After 99 the store is
        // 100, so the next caller gets 0 and stores 1.
        value = current >= kSequenceCount || current < 0 ? 0 : current;
    } while (!g_fileSequence.compare_exchange_weak(current, value + 1));
    return value;
}

QString CNetStreamLogic::PrivateTempDir()
{
    // Never a guessable /tmp name: another user could make it first.
    std::string why;
    // An empty result means no private folder; why then holds the reason, which is logged.
    const std::string dir = tressic::EnsureUserRuntimeDir("captures", &why);
    if (dir.empty()) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : no private folder for captures: %s", "PrivateTempDir", __LINE__,
                   why.c_str());
        return QString();
    }
    return QFile::decodeName(QByteArray::fromStdString(dir));
}

QString CNetStreamLogic::newTempPicture()
{
    const QString dir = PrivateTempDir();
    if (dir.isEmpty())
        return QString();
    // The random name passes through GetValidFileName. An empty result, when there is no folder,
    // makes takePicture refuse.
    return dir + "/" + GetValidFileName(QUuid::createUuid().toString()) + ".jpg";
}

// Mode 0 asks the player for a decoded frame and mode 1 grabs the window; any other mode fails.
bool CNetStreamLogic::CaptureByMode(const QString &path, int mode)
{
    if (mode == 0)
        return DoStartDecodeCapture(path);
    if (mode == 1)
        return DoStartScreenCapture(path);
    return false;
}

bool CNetStreamLogic::DoStartDecodeCapture(const QString &path)
{
    // The player's request only starts the capture; success is judged by the file that appears.
    if (!m_pDavo->GetJepgImage(path))
        return false;
    // Every odd check is logged. The file must exist and be non-empty, so an empty file made
    // beforehand does not count until the picture is written into it.
    for (int look = 1; look <= kCaptureLooks; ++look) {
        if (look % 2 == 1)
            TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : the %d check file is exists", "DoStartDecodeCapture",
                       __LINE__, look);
        const QFileInfo info(path);
        if (info.exists() && info.size() > 0) {
            TressicLog(TRESSIC_INFO, kModule, "[%s (%d)] : the %d success", "DoStartDecodeCapture", __LINE__, look);
            return true;
        }
        engine::Wait(kCaptureLookMs);
    }
    // No picture appeared: the capture did not happen.
    return false;
}

bool CNetStreamLogic::DoStartScreenCapture(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const HWND window = GetBoundChannel().hPlayWnd;
    // Fails when there is no primary screen or the channel has no play window.
    if (!screen || !window)
        return false;
    return screen->grabWindow(WId(window)).save(path, "jpg");
}

// An empty path always fails, without capturing.
bool CNetStreamLogic::takePicture(const QString &path, int mode)
{
    if (path.isEmpty())
        return false;
    // While the replay plays, its picture is the one the user sees.
    if (m_pInstant && m_pInstant->IsInstantPlaying())
        return m_pInstant->DoInsPlayCapture(path);
    return CaptureByMode(path, mode);
}

bool CNetStreamLogic::DoLocalCapture(QString &out)
{
    const stBoundChannel bound = GetBoundChannel();
    const QString folder = SnapshotFolder(m_iPlayModel);
    // Names read store_channel_time_sequence.jpg, passed through GetValidFileName; the sequence
    // keeps two captures in one second apart.
    const QString name = GetValidFileName(QString("%1_%2_%3_%4.jpg")
                                              .arg(bound.strStoreName, bound.strChannelName,
                                                   CurrentLocalDateTime().toString("yyyyMMddHHmmss"), SequenceText()));
    const QString path = folder + "/" + name;
    if (!takePicture(path, 0)) {
        stPlayResultParam failed(PLAYRESULT_CAPTURE_FAILED, m_iWndIndex, 0);
        Report(failed);
        return false;
    }
    // The saved result is reported only after this pause.
    engine::Wait(kSnapshotWaitMs);
    stPlayResultParam result(PLAYRESULT_CAPTURE_SAVED, m_iWndIndex, 0);
    result.stFileInfo.strFile = path;
    {
        std::lock_guard<std::mutex> lock(m_recordFileMutex);
        // When a recording file is known, the report also carries its folder.
        if (!m_strRecordFile.isEmpty())
            result.stFileInfo.strDir = QFileInfo(m_strRecordFile).absolutePath();
    }
    Report(result);
    out = path;
    return true;
}

int CNetStreamLogic::StartWebCapture(int mode)
{
    const QString path = newTempPicture();
    // The result stays PLAYRESULT_UPLOAD_FAILED unless an upload succeeds, so a failed capture or
    // upload is still reported.
    stPlayResultParam result(PLAYRESULT_UPLOAD_FAILED, m_iWndIndex, 0);
    const bool taken = takePicture(path, mode);
    // The pause happens whether or not the picture was taken.
    engine::Wait(kUploadWaitMs);
    if (taken) {
        CPublicConfig *config = CPublicConfig::GetInstance();
        const stBoundChannel bound = GetBoundChannel();
        // Only type 1 uploads through g_s3 with the configured keys and token; any other type uses
        // UploadPictureToOSS.
        if (config->IsWsStsType() == 1) {
            const std::string bucket = config->GetOssBucket().toStdString();
            // Virtual-hosted: the object goes to the bucket's own host, and the
            // storage client, seeing the bucket there, names it in no path.
            const std::string endpoint = BucketEndpoint(config->GetOssEndpoint().toStdString(), bucket);
            // The object key is the configured prefix followed by the temporary file's base name,
            // a random one.
            const std::string key = (config->GetOssObject() + QFileInfo(path).completeBaseName()).toStdString();
            std::string url;
            bool ok = false;
            {
                CTimePrint timing(4391, "CNetStreamLogic::StartWebCapture", "g_s3.UploadFile", 0);
                ok = g_s3.UploadFile(
                    config->GetOssAccessKeyId().toStdString(), config->GetOssAccessKeySecret().toStdString(),
                    config->GetOssSecurityToken().toStdString(), endpoint, bucket, path.toStdString(), key, url);
            }
            if (ok) {
                // On this path the device and channel are stored only after a successful upload.
                config->SetCaptureDeviceSerial(QString::fromStdString(bound.strDeviceSerial));
                config->SetCaptureChannelNo(bound.iChannelNo);
                result.enMsgType = PLAYRESULT_UPLOAD_DONE;
                result.stFileInfo.strText = QString::fromStdString(url);
            }
        } else {
            // On this path they are stored before the upload, whatever its outcome.
            config->SetCaptureDeviceSerial(QString::fromStdString(bound.strDeviceSerial));
            config->SetCaptureChannelNo(bound.iChannelNo);
            QString url;
            if (UploadPictureToOSS(path, url)) {
                result.enMsgType = PLAYRESULT_UPLOAD_DONE;
                result.stFileInfo.strText = url;
            }
        }
    }
    // The uploaded copy is the one that counts.
    if (!path.isEmpty())
        QFile::remove(path);
    Report(result);
    return 0;
}

// The base64 text goes out only when both capture and read worked, but
// PLAYRESULT_CAPTURE_DATA_DONE is reported in every case.
void CNetStreamLogic::StartWebCaptureData()
{
    const QString path = newTempPicture();
    const bool taken = takePicture(path, 0);
    engine::Wait(kUploadWaitMs);
    if (taken) {
        QByteArray text;
        if (getPicBase64Data(QFile::encodeName(path), text))
            emit sig_ReportPictureData(QString::fromLatin1(text));
    }
    if (!path.isEmpty())
        QFile::remove(path);
    stPlayResultParam result(PLAYRESULT_CAPTURE_DATA_DONE, m_iWndIndex, 0);
    Report(result);
}

// Returns true only when out holds text. On success out is replaced, and when the file cannot be
// opened out is left as it was.
bool CNetStreamLogic::getPicBase64Data(const QByteArray &path, QByteArray &out)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return !out.isEmpty();
    const qint64 size = file.size();
    // The page takes no text above its limit; the encoding has 4 bytes per 3.
    if ((size + 2) / 3 * 4 > kMaxBase64Size) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : picture %s too large for its text: %lld bytes",
                   "getPicBase64Data", __LINE__, path.constData(), static_cast<long long>(size));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A short read fails rather than encoding part of the picture.
    if (bytes.size() != size) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : fread  file failed:[%d]", "getPicBase64Data", __LINE__, errno);
        return false;
    }
    // One byte beyond the encoded length, all zero, in case the encoder ends its text with a
    // terminator.
    std::vector<char> encoded(static_cast<size_t>((size + 2) / 3 * 4 + 1), '\0');
    const int length =
        CBase64::EncodeBase64(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), encoded.data());
    if (length < 0) {
        TressicLog(TRESSIC_ERROR, kModule, "[%s (%d)] : EncodeBase64:", "getPicBase64Data", __LINE__);
        return false;
    }
    out = QByteArray(encoded.data(), length);
    return !out.isEmpty();
}

// Captures a decoded frame into a new private file, uploads it and always reports; the result
// stays PLAYRESULT_AUTO_CAPTURE_FAILED unless the upload works.
int CNetStreamLogic::StartSnapUpload()
{
    stPlayResultParam result(PLAYRESULT_AUTO_CAPTURE_FAILED, m_iWndIndex, 0);
    const QString dir = PrivateTempDir();
    const QString path =
        dir.isEmpty()
            ? QString()
            : dir + "/" +
                  GetValidFileName(
                      QString("snap%1%2.jpg").arg(CurrentLocalDateTime().toString("yyyyMMddHHmmss"), SequenceText()));
    // The name is predictable: it is only used when this call created it.
    const bool created = !path.isEmpty() && CreateExclusive(path);
    if (created && CaptureByMode(path, 0)) {
        QString url;
        if (UploadPictureToOSS(path, url)) {
            result.enMsgType = PLAYRESULT_AUTO_CAPTURE_DONE;
            result.stFileInfo.strText = url;
        }
    }
    if (created)
        QFile::remove(path);
    Report(result);
    return 0;
}

// Every type but CAPTURE_REPEAT clears m_bCaptureToFile before its capture; CAPTURE_REPEAT sets
// it.
void CNetStreamLogic::slot_StartCapture(ENUM_CAPTURE_TYPE enType, int nCaptureMode)
{
    switch (enType) {
    case CAPTURE_TO_FILE: {
        m_bCaptureToFile = false;
        QString path;
        // The watermark with the user name is added only when the snapshot was saved and
        // watermarking is on.
        if (DoLocalCapture(path) && m_bWaterMark)
            addMaskByPath(path, CPublicConfig::GetInstance()->GetUserName());
        break;
    }
    case CAPTURE_WEB_UPLOAD:
        m_bCaptureToFile = false;
        StartWebCapture(nCaptureMode);
        break;
    case CAPTURE_WEB_DATA:
        m_bCaptureToFile = false;
        StartWebCaptureData();
        break;
    case CAPTURE_UPLOAD:
        m_bCaptureToFile = false;
        StartSnapUpload();
        break;
    case CAPTURE_REPEAT: {
        m_bCaptureToFile = true;
        const stBoundChannel bound = GetBoundChannel();
        const QString name =
            GetValidFileName(QString("%1_%2_%3_%4.jpg")
                                 .arg(bound.strStoreName, bound.strChannelName,
                                      CurrentLocalDateTime().toString("yyyyMMddHHmmss"), SequenceText()));
        const QString path = SnapshotFolder(m_iPlayModel) + "/" + name;
        // Every try writes the same path. Success returns with no report, and the 49 pauses come
        // between tries, so each try may still poll up to 5 seconds.
        for (int attempt = 1; attempt <= kRepeatTries; ++attempt) {
            if (CaptureByMode(path, 0))
                return;
            if (attempt < kRepeatTries)
                engine::Wait(kRepeatPauseMs);
        }
        // Reported only after all 50 tries fail.
        stPlayResultParam failed(PLAYRESULT_REPEAT_CAPTURE_FAILED, m_iWndIndex, 0);
        Report(failed);
        break;
    }
    default:
        break;
    }
}

void CNetStreamLogic::slot_StartQDownload(QString strStartTime, QString strEndTime)
{
    const stBoundChannel bound = GetBoundChannel();
    // Hands the time range and the bound channel's names, serial, stream key, channel and window
    // on to whoever handles downloads; the serial and key are converted from local 8-bit text.
    emit SigStartQDownload(strStartTime, strEndTime, bound.strStoreName, bound.strChannelName,
                           QString::fromLocal8Bit(bound.strDeviceSerial.c_str()),
                           QString::fromLocal8Bit(bound.strStreamKey.c_str()), bound.iChannelNo, m_iWndIndex);
}

void CNetStreamLogic::slot_StopQDownload() {}

void CNetStreamLogic::slot_StartRecord()
{
    // Both record slots call the engine's own start and stop directly.
    DoStartRecord();
}

void CNetStreamLogic::slot_StopRecord()
{
    DoStopRecord();
}
