// The job's two writers: the target file (MP4 while the standard-MP4
// setting is on, watermarked on request) and the plain copy in the temporary
// folder, both fed from the SDK's data thread and written from the writers'
// threads.
#include "download/engine/DownloadClass.h"

#include "download/engine/CDLConfigOper.h"
#include "download/engine/RecordFileName.h"
#include "DlLog.h"
#include "ferrow/CFerrow.h"
#include "streamfmt/StreamPacket.h"
#include "win32/Clock.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "suite/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr unsigned int kTargetPlainCopy = 2;
constexpr unsigned int kTargetMp4 = 5;

std::unique_ptr<CFerrow> NewWriter()
{
    auto writer = std::make_unique<CFerrow>();
    writer->SetProcType(CFerrow::EN_PROC_QUEUED);
    return writer;
}

} // namespace

int DownloadClass::DataCallBack(int dataType, const char *data, int length, void *user)
{
    auto *job = static_cast<DownloadClass *>(user);
    if (!job || !data || length < 0)
        return 1;
    job->InputRecordData(dataType, reinterpret_cast<const unsigned char *>(data), static_cast<unsigned int>(length));
    return 1;
}

bool DownloadClass::PacketIsNew(const unsigned char *data, unsigned int length)
{
    streamfmt::StreamPacket packet;
    uint32_t payload = 0;
    if (!streamfmt::StreamPacket::ParseHeader(data, length, &packet, &payload))
        return true;
    // A resumed stream starts before the written end: what the writers have
    // already had must not reach them again (their timestamps would go back).
    // Sound and pictures each run on in time, the sound up to a picture ahead.
    int64_t &last = packet.IsAudio() ? m_lastFedAudioMs : m_lastFedMs;
    if (last >= 0 && packet.timestampMs <= last)
        return false;
    last = packet.timestampMs;
    if (packet.IsVideo())
        ++m_picturesFed;
    return true;
}

bool DownloadClass::InputRecordData(int type, const unsigned char *data, unsigned int length)
{
    Lock lock(m_mutex);
    if (type != TESMAR_DATA_HEADER) {
        if (!m_copyWriter || !m_targetWriter)
            return false;
        if (!PacketIsNew(data, length))
            return true;
        m_lastPacketTick = win32::GetTickCount64();
        // Copying the block into both queues happens outside the lock, so
        // the poll and the writers' output do not wait for it.
        const std::shared_ptr<CFerrow> copy = m_copyWriter, target = m_targetWriter;
        ++m_feedsInFlight;
        lock.unlock();
        copy->InputData(type, data, length);
        const int ret = target->InputData(type, data, length);
        lock.lock();
        if (--m_feedsInFlight == 0)
            m_feedsDone.notify_all();
        if (ret != 0) {
            DL_LOG(TRESSIC_INFO, "InputData %s failed ret=%d\n", LogEscaped(m_strWriterFileName).constData(), ret);
            return false;
        }
        return true;
    }
    // Only the first header after a record list starts the writers; a
    // resumed job goes on with the writers it kept.
    if (m_bHeaderPending && !m_bAppendMode && !m_copyWriter) {
        SetRecordHeader(reinterpret_cast<const char *>(data), int(length));
        StartRecord();
    }
    m_bHeaderPending = false;
    return true;
}

void DownloadClass::SetRecordHeader(const char *data, int length)
{
    Lock lock(m_mutex);
    std::memset(m_header, 0, sizeof m_header);
    m_headerLength = std::clamp(length, 0, int(sizeof m_header));
    if (data)
        std::memcpy(m_header, data, size_t(m_headerLength));
}

bool DownloadClass::StartRecord()
{
    Lock lock(m_mutex);
    ST_FERROW_PARS pars;
    std::memcpy(pars.szHeader, m_header, sizeof pars.szHeader);
    pars.nHeaderLen = m_headerLength;
    // The key's bytes, bounded by the field (a longer key fails the task
    // before it starts).
    const QByteArray key = m_strStreamKey.toLocal8Bit();
    pars.nKeyLen = std::min(key.size(), int(sizeof pars.szKey));
    std::memcpy(pars.szKey, key.constData(), size_t(pars.nKeyLen));
    pars.strWatermarkText = m_strUserName.toStdString();
    pars.nWidth = unsigned(std::max(m_iWidth, 0));
    pars.nHeight = unsigned(std::max(m_iHeight, 0));

    m_copyWriter = NewWriter();
    m_targetWriter = NewWriter();
    ST_FERROW_PARS copy = pars;
    copy.bWatermark = false;
    copy.nTargetType = kTargetPlainCopy;
    m_copyWriter->SetDataCallBack(&DownloadClass::CopyCallBack, this);
    m_copyWriter->Start(copy);

    pars.bWatermark = m_bOpenMark;
    m_bTargetMp4 = CDLConfigOper::GetStandartMp4();
    pars.nTargetType = m_bTargetMp4 ? kTargetMp4 : kTargetPlainCopy;
    m_targetWriter->SetDataCallBack(&DownloadClass::TargetCallBack, this);
    m_targetWriter->SetDataCallBack(&DownloadClass::TargetCallBack16, this);
    m_lastFedMs = -1;
    m_lastFedAudioMs = -1;
    m_picturesFed = 0;
    m_targetLost = 0;
    return m_targetWriter->Start(pars) == 0;
}

void DownloadClass::DrainWriters()
{
    std::shared_ptr<CFerrow> target, copy;
    {
        Lock lock(m_mutex);
        DL_LOG(TRESSIC_INFO, "StopRecord vecSize=%zu\n", m_segments.size());
        target = std::move(m_targetWriter);
        copy = std::move(m_copyWriter);
        // A block being fed still goes in before the stop.
        m_feedsDone.wait(lock, [this] { return m_feedsInFlight == 0; });
    }
    // Outside the lock: the writers' last output reaches the files through
    // callbacks that take it.
    if (target)
        target->Stop();
    if (copy)
        copy->Stop();
    // A converter that lags behind a fast download is waited for; whatever
    // it still lost means the file is not whole.
    if (target) {
        target->Drain();
        const long long lost = target->LostBlocks();
        Lock lock(m_mutex);
        m_targetLost = lost;
    }
    target.reset();
    copy.reset();
}

void DownloadClass::CopyCallBack(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user)
{
    if (auto *job = static_cast<DownloadClass *>(user))
        job->WriteCopy(data, length);
}

void DownloadClass::TargetCallBack(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
{
    if (auto *job = static_cast<DownloadClass *>(user))
        job->WriteTarget(data, length);
}

void DownloadClass::TargetCallBack16(unsigned short, unsigned short, unsigned char *data, unsigned int length,
                                     void *user)
{
    if (auto *job = static_cast<DownloadClass *>(user))
        job->WriteTarget(data, length);
}

void DownloadClass::WriteCopy(const unsigned char *data, unsigned int length)
{
    WriteOut(m_copyFile, false, data, length);
}

void DownloadClass::WriteTarget(const unsigned char *data, unsigned int length)
{
    WriteOut(m_targetFile, true, data, length);
}

void DownloadClass::WriteOut(QFile &file, bool target, const unsigned char *data, unsigned int length)
{
    std::unique_lock<std::mutex> files(m_fileMutex);
    if (!file.isOpen()) {
        files.unlock();
        // Not open yet: taking the path opens it, under the job's lock.
        Lock lock(m_mutex);
        if ((target ? GetTargetFilePath() : GetTempFilePath()).isEmpty())
            return;
        files.lock();
        if (!file.isOpen())
            return;
    }
    if (file.write(reinterpret_cast<const char *>(data), qint64(length)) < 0)
        DL_LOG(TRESSIC_INFO, "write error len =%u\n", length);
    else if (m_bWriteThrough)
        file.flush();
}

void DownloadClass::CloseFiles()
{
    Lock lock(m_mutex);
    std::lock_guard<std::mutex> files(m_fileMutex);
    if (m_copyFile.isOpen())
        m_copyFile.close();
    if (m_targetFile.isOpen())
        m_targetFile.close();
}

namespace {

// A fresh download truncates what an earlier run or task left under the
// name; a resume appends. Buffered while the job streams: a write call per
// converter output block costs the download a good part of its speed; the
// poll's readers take whole packets only. A paused job writes through (its
// copy's end is where a resume starts), and closing flushes.
QIODevice::OpenMode WriteMode(bool append)
{
    return QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
}

// The plain copy, opened as this user's alone: a fresh one is made anew
// (O_EXCL: never a file or link found there), a resumed one appended to; a
// link is never followed. -1 with the reason in *error.
int OpenPlainCopy(const QString &path, bool append, QString *error)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("no private folder");
        return -1;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (!append && ::lstat(native.constData(), &st) == 0) {
        // What a crash left of this task is removed; anything else there is
        // not ours to replace.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            *error = QStringLiteral("not a file of this user: %1").arg(path);
            return -1;
        }
        ::unlink(native.constData());
    }
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
    suite::UniqueFd fd(::open(native.constData(), flags, 0600));
    if (!fd.IsValid()) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        *error = QStringLiteral("not a file of this user: %1").arg(path);
        return -1;
    }
    return fd.Release();
}

} // namespace

QString DownloadClass::PlainCopyPath() const
{
    Lock lock(m_mutex);
    const QString folder = RecordTempFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + QLatin1Char('/') + m_strFileName;
    // Downloading into the temporary folder itself: the copy must not be
    // the target.
    const auto same = [](const QString &a, const QString &b) {
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    };
    if (same(path, m_strFolder + QLatin1Char('/') + m_strFileName))
        return path + QStringLiteral(".copy");
    return path;
}

QString DownloadClass::GetTempFilePath()
{
    Lock lock(m_mutex);
    if (m_strTempFilePath.isEmpty() && !m_strFileName.isEmpty()) {
        m_strTempFilePath = PlainCopyPath();
        QString error;
        const int fd = OpenPlainCopy(m_strTempFilePath, m_bAppendMode, &error);
        std::lock_guard<std::mutex> files(m_fileMutex);
        const QIODevice::OpenMode mode =
            m_bAppendMode ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
        if (fd < 0 || !m_copyFile.open(fd, mode, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            DL_LOG(TRESSIC_ERROR, "cannot open the plain copy: %s\n", LogEscaped(error).constData());
            Notice(QStringLiteral("临时文件无法创建."));
            FailNow(QStringLiteral("临时文件无法创建."));
        }
        DL_LOG(TRESSIC_DEBUG, "FileName %s\n", LogEscaped(m_strTempFilePath).constData());
    }
    return m_strTempFilePath;
}

QString DownloadClass::GetTargetFilePath()
{
    Lock lock(m_mutex);
    if (m_strTargetFilePath.isEmpty() && !m_strFileName.isEmpty()) {
        m_strTargetFilePath = m_strFolder + QLatin1Char('/') + m_strFileName;
        m_strWriterFileName = m_strFileName;
        QDir().mkpath(m_strFolder);
        std::lock_guard<std::mutex> files(m_fileMutex);
        if (m_targetFile.isOpen())
            m_targetFile.close();
        m_targetFile.setFileName(m_strTargetFilePath);
        if (!m_targetFile.open(WriteMode(m_bAppendMode)))
            DL_LOG(TRESSIC_WARN, "cannot open the target file\n");
    }
    return m_strTargetFilePath;
}

QString DownloadClass::GetDefaultFolder()
{
    Lock lock(m_mutex);
    if (m_strDefaultFolder.isEmpty()) {
        const QDate today = QDate::currentDate();
        m_strDefaultFolder = QStringLiteral("%1/Record/%2/%3/%4")
                                 .arg(QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
                                 .arg(today.year())
                                 .arg(today.month(), 2, 10, QLatin1Char('0'))
                                 .arg(today.day(), 2, 10, QLatin1Char('0'));
        QDir().mkpath(m_strDefaultFolder);
    }
    return m_strDefaultFolder;
}
