// The job's poll (size, speed, silence rules, end time, thumbnail), the
// finish after the last segment, and the resume of a stored task.
#include "download/engine/DownloadClass.h"

#include "download/engine/CDLConfigOper.h"
#include "download/engine/CDlHooks.h"
#include "download/engine/Mp4Pictures.h"
#include "download/engine/PlainCopyEnd.h"
#include "download/engine/RecordFileName.h"
#include "download/engine/ThumbnailMask.h"
#include "CloudAddress.h"
#include "DlLog.h"
#include "nolvex/CNolvex.h"
#include "quennel/Mp4Finish.h"
#include "streamfmt/StreamHeader.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <limits>
#include <thread>

using namespace quol_downloader;

namespace {

bool IsOneOf(int status, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), status) != values.end();
}

std::function<void(CNolvex *)> &PlayerCloseHook()
{
    static std::function<void(CNolvex *)> hook;
    return hook;
}

std::function<void()> &BeforeFinishHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &WhileMeasuringHook()
{
    static std::function<void()> hook;
    return hook;
}

// The thumbnail beside a recording: its path up to the name's last "." and ".jpg".
QString ThumbnailPathOf(const QString &recording)
{
    const int dot = recording.lastIndexOf(QLatin1Char('.'));
    const int slash = recording.lastIndexOf(QLatin1Char('/'));
    return (dot > slash ? recording.left(dot) : recording) + QStringLiteral(".jpg");
}

QString EffectivePlatAddr(const QString &address)
{
    return CheckedCloudAddress(address, DefaultCloudPlatAddr());
}

} // namespace

bool DownloadClass::IsDebugSwitchOn()
{
    return CDLConfigOper::ReadIni(QStringLiteral("Switch"), QStringLiteral("debug"), QStringLiteral("0")) ==
           QLatin1String("1");
}

// ---------------------------------------------------------------- poll

void DownloadClass::UpdateSpeed()
{
    Lock lock(m_mutex);
    const QString path = GetTempFilePath();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        m_running.speed = 0;
        return;
    }
    const int64_t size = info.size();
    m_running.file_size = uint64_t(size);
    // A copy that shrank (truncated by a fresh start) has no speed.
    m_running.speed = size > m_iLastFileSize ? double(size - m_iLastFileSize) * 10 / 2 : 0.0;
    m_iLastFileSize = size;
}

void DownloadClass::ApplySilenceRules()
{
    Lock lock(m_mutex);
    int &status = m_running.iDlstatus;
    if (IsOneOf(status, {DL_STATUS_PAUSED, DL_STATUS_REPORTED, DL_STATUS_FINISHED, 0}))
        return;
    // The finish drains the converters, which takes long for a long file on
    // a busy machine; the copy no longer grows meanwhile. That silence is not
    // a failure: the finish decides.
    if (m_bFinishing)
        return;
    const uint64_t now = win32::GetTickCount64();
    if (m_running.speed != 0) {
        m_lastDataTick = now;
        m_running.last_data_time = QDateTime::currentSecsSinceEpoch();
        return;
    }
    const int64_t elapsed =
        m_bFailNow ? std::numeric_limits<int64_t>::max() : int64_t(now - std::min(now, m_lastDataTick));
    // The fast end is for a device that went quiet: a copy that grows slowly
    // while packets still come (a converter behind on a busy machine) is not
    // one, and ending it there cut the last minutes off.
    const uint64_t lastSign = std::max(m_lastDataTick, m_lastPacketTick);
    const int64_t quiet = m_bFailNow ? elapsed : int64_t(now - std::min(now, lastSign));
    if (m_iDeviceClass == 1 && quiet > kFastEndSilenceMs && m_running.percent > kFastEndPercent)
        StopStream(TESMAR_MSG_PLAY_ARCHIVE_END);
    if (elapsed > kFailSilenceMs) {
        status = DL_STATUS_FAILED;
        // The caller holds m_mutex.
        if (m_running.failReason.isEmpty())
            m_running.failReason = QStringLiteral("长时间未收到录像数据，设备可能离线");
    } else if (!IsOneOf(status, {DL_STATUS_FAILED, DL_STATUS_DOWNLOADING, DL_STATUS_FINISHED}))
        status = DL_STATUS_DOWNLOADING;
}

bool DownloadClass::HandOutLocked(UPDATE_RUNNINGINFO &out, bool handOut)
{
    out = m_running;
    if (!handOut || m_running.iDlstatus != DL_STATUS_FINISHED)
        return false;
    m_running.iDlstatus = DL_STATUS_REPORTED;
    return true;
}

bool DownloadClass::GetDownloadStatus(UPDATE_RUNNINGINFO &out)
{
    return Poll(out, true);
}

bool DownloadClass::PeekDownloadStatus(UPDATE_RUNNINGINFO &out)
{
    return Poll(out, false);
}

bool DownloadClass::Poll(UPDATE_RUNNINGINFO &out, bool handOut)
{
    EnsureHiddenWindow();
    if (!m_player)
        m_player = std::make_unique<CNolvex>();
    UpdateSpeed();
    ApplySilenceRules();

    Lock lock(m_mutex);
    const int status = m_running.iDlstatus;
    const double speed = m_running.speed;
    if (speed == 0 && status == DL_STATUS_DOWNLOADING) {
        out = m_running;
        return true;
    }
    if (status == DL_STATUS_FINISHED) {
        const bool handed = HandOutLocked(out, handOut);
        lock.unlock();
        if (handed)
            ClosePlayer();
        return true;
    }
    if (status == DL_STATUS_FAILED) {
        if (m_strSearchState != QLatin1String("SUC"))
            gbInitNetQuvex = false;
        out = m_running;
        lock.unlock();
        ClosePlayer();
        return true;
    }
    const QString copyPath = m_strTempFilePath;
    lock.unlock();
    if (copyPath.isEmpty())
        return false;

    // The end time is read from the copy's last packet, since opening a
    // growing copy of gigabytes twice a second would read all of it.
    StepThumbnail(copyPath);
    const int64_t endTime = std::max<int64_t>(PlainCopyEnd::Seconds(copyPath), 0);
    if (WhileMeasuringHook())
        WhileMeasuringHook()();

    lock.lock();
    const int64_t start = RecordSegments::ParseTime(m_qsStartTime);
    const int64_t stop = RecordSegments::ParseTime(m_qsStopTime);
    if (start < 0 || stop < 0)
        return true;
    if (endTime != 0 && m_iBaseEndTime != 0) {
        const double ratio = stop > start ? double(endTime - m_iBaseEndTime) / double(stop - start) : 0.0;
        if (ratio > 0 && ratio < 1)
            m_running.percent = std::max(m_running.percent, ratio);
        else
            m_iBaseEndTime = endTime;
        // Unknown until a fraction is known.
        m_running.total_size = m_running.percent > 0 ? uint64_t(double(m_running.file_size) / m_running.percent) : 0;
        m_running.message = GetTargetFilePath();
    } else if (endTime != 0) {
        m_iBaseEndTime = endTime;
    }
    if (speed == 0)
        DL_LOG(TRESSIC_INFO, "startTime=%s,endTime=%s,vedioTime=%lld\n", m_qsStartTime.toLocal8Bit().constData(),
               m_qsStopTime.toLocal8Bit().constData(), static_cast<long long>(endTime));
    // The finish may have ended while the copy was measured.
    if (HandOutLocked(out, handOut)) {
        lock.unlock();
        ClosePlayer();
    }
    return true;
}

void DownloadClass::StepThumbnail(const QString &copyPath)
{
    // The player opens the copy until the thumbnail is taken, and takes it a
    // poll after it started playing, so no wait is needed. Both steps run on
    // the pool: opening indexes the file, and closing waits for the player's
    // thread, which takes seconds when no picture could be taken.
    Lock lock(m_mutex);
    if (m_bPlayerBusy || ThumbnailTaken())
        return;
    const bool snapshot = m_bPlayerOpen;
    if (!snapshot && m_iThumbnailFailures >= kMaxThumbnailFailures)
        return;
    m_bPlayerBusy = true;
    m_bPlayerWanted = true;
    const unsigned long window = m_windowHandle.load();
    lock.unlock();
    RunOnPool([this, snapshot, copyPath, window] {
        bool open = false;
        if (snapshot) {
            if (!TakeThumbnail())
                ++m_iThumbnailFailures;
            ClosePlayerNow();
        } else {
            open = m_player->StartPlay(copyPath.toLocal8Bit().toStdString(), window, std::string());
        }
        EndPlayerStep(open);
    });
}

void DownloadClass::EndPlayerStep(bool open)
{
    Lock lock(m_mutex);
    if (open && !m_bPlayerWanted) {
        // Closed while it opened.
        lock.unlock();
        ClosePlayerNow();
        open = false;
        lock.lock();
    }
    m_bPlayerOpen = open;
    m_bPlayerBusy = false;
}

void DownloadClass::ClosePlayer(bool onPool)
{
    Lock lock(m_mutex);
    m_bPlayerWanted = false;
    if (m_bPlayerBusy || !m_bPlayerOpen)
        return;
    m_bPlayerBusy = true;
    lock.unlock();
    const auto close = [this] {
        ClosePlayerNow();
        EndPlayerStep(false);
    };
    if (onPool)
        RunOnPool(close);
    else
        close();
}

void DownloadClass::ClosePlayerNow()
{
    if (PlayerCloseHook())
        PlayerCloseHook()(m_player.get());
    else
        m_player->StopPlay();
}

void DownloadClass::SetPlayerCloseForTest(std::function<void(CNolvex *)> close)
{
    PlayerCloseHook() = std::move(close);
}

bool DownloadClass::PlayerPlays() const
{
    return m_player && m_player->IsPlay();
}

bool DownloadClass::ThumbnailTaken() const
{
    Lock lock(m_mutex);
    return !m_strThumbnailPath.isEmpty() && QFileInfo::exists(m_strThumbnailPath);
}

bool DownloadClass::TakeThumbnail()
{
    Lock lock(m_mutex);
    if (ThumbnailTaken())
        return true;
    m_strThumbnailPath = ThumbnailPathOf(m_strFolder + QLatin1Char('/') + m_strFileName);
    const QString path = m_strThumbnailPath;
    const bool mask = m_bOpenMark;
    const QString user = m_strUserName;
    lock.unlock();
    if (!m_player->Snapshot(path.toLocal8Bit().toStdString(), CNolvex::JPEG))
        return false;
    if (mask)
        ThumbnailMask::AddMaskByPath(path, user);
    return true;
}

// ---------------------------------------------------------------- finish

void DownloadClass::Finish()
{
    Lock lock(m_mutex);
    // A second end (the fast-end rule after the end message, or the other
    // way round) would record the finish twice.
    if (m_bFinishing || m_bStopping)
        return;
    m_bHeaderPending = false;
    const QString copyPath = GetTempFilePath();
    if (copyPath.isEmpty() || !QFileInfo::exists(copyPath)) {
        // Nothing ever arrived: the silence rule ends the job.
        RefreshDataTime();
        DL_LOG(TRESSIC_INFO, "[vrq]call StopDownload  OK\n");
        return;
    }
    // The paths are taken before any stop resets the job.
    const QString targetPath = GetTargetFilePath();
    const QString fileName = m_strFileName;
    const std::string index = m_strTaskIndex;
    const bool fast = m_bSupportFastDownload;
    FinishThumbnail thumbnail;
    thumbnail.taken = ThumbnailTaken();
    thumbnail.mask = m_bOpenMark;
    thumbnail.user = m_strUserName;
    // The end of the last segment asked for; a paused copy that reached the
    // end finishes without one, against the end of the range.
    const int64_t rangeEndMs =
        1000 * (m_iSegmentEnd > 0 ? m_iSegmentEnd : std::max<int64_t>(RecordSegments::ParseTime(m_qsStopTime), 0));
    m_bStopping = true;
    m_bFinishing = true;
    lock.unlock();
    RunOnPool([=] {
        if (fast) {
            StopDownload(index, false);
        } else {
            {
                Lock inner(m_mutex);
                m_sdk.Tesmar_StopPlayBackEx_SDK();
            }
            FreeSessionEx();
            DrainWriters();
        }
        if (BeforeFinishHook())
            BeforeFinishHook()();
        FinishDrained(copyPath, targetPath, fileName, index, rangeEndMs, thumbnail);
    });
}

bool DownloadClass::IsFinishing() const
{
    Lock lock(m_mutex);
    return m_bFinishing;
}

void DownloadClass::SetBeforeFinishHookForTest(std::function<void()> hook)
{
    BeforeFinishHook() = std::move(hook);
}

void DownloadClass::SetWhileMeasuringHookForTest(std::function<void()> hook)
{
    WhileMeasuringHook() = std::move(hook);
}

QString DownloadClass::MissingPart(const QString &targetPath, int64_t rangeEndMs) const
{
    Lock lock(m_mutex);
    streamfmt::StreamHeader header;
    const bool known =
        streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(m_header), size_t(m_headerLength), &header);
    const int64_t frameMs = 1000 / std::max<int64_t>(known ? header.frameRate : 25, 1);
    const int64_t lastFed = m_lastFedMs;
    const int64_t fed = m_picturesFed;
    const bool mp4 = m_bTargetMp4;
    lock.unlock();
    // Nothing to judge by when the job's state was already reset (the fast
    // path stops and resets before the finish); the size check stands.
    if (lastFed < 0)
        return QString();
    // The stream itself stopped short of the range: its end was never sent.
    if (rangeEndMs > 0 && lastFed + 2 * frameMs < rangeEndMs)
        return QStringLiteral("the stream ended at %1 ms, %2 ms before the end of the range")
            .arg(lastFed)
            .arg(rangeEndMs - lastFed);
    // The writer lost pictures it was given.
    if (mp4) {
        const int64_t written = Mp4Pictures::Count(targetPath);
        if (written + 1 < fed)
            return QStringLiteral("the file holds %1 of %2 pictures").arg(written).arg(fed);
    } else {
        const int64_t writtenEnd = PlainCopyEnd::Milliseconds(targetPath);
        if (writtenEnd + frameMs < lastFed)
            return QStringLiteral("the file ends at %1 ms, the stream at %2 ms").arg(writtenEnd).arg(lastFed);
    }
    return QString();
}

void DownloadClass::TakeLastThumbnail(const QString &copyPath, const QString &targetPath,
                                      const FinishThumbnail &thumbnail)
{
    constexpr int kClaimTries = 250;
    constexpr int kPictureTries = 60;
    constexpr auto kPause = std::chrono::milliseconds(20);
    const QString path = ThumbnailPathOf(targetPath);
    // The poll's player step may still run on the copy: wait for it to end
    // and keep the next one out meanwhile.
    Lock lock(m_mutex);
    for (int i = 0; m_bPlayerBusy && i < kClaimTries; ++i) {
        lock.unlock();
        std::this_thread::sleep_for(kPause);
        lock.lock();
    }
    if (m_bPlayerBusy || thumbnail.taken || (m_strThumbnailPath == path && ThumbnailTaken()))
        return;
    m_bPlayerBusy = true;
    lock.unlock();
    bool taken = false;
    CNolvex player;
    if (player.StartPlay(copyPath.toLocal8Bit().toStdString(), 0, std::string())) {
        // The first picture takes a decode: try until it is there.
        for (int i = 0; !taken && i < kPictureTries; ++i) {
            taken = player.Snapshot(path.toLocal8Bit().toStdString(), CNolvex::JPEG);
            if (!taken)
                std::this_thread::sleep_for(kPause);
        }
        player.StopPlay();
    }
    if (taken && thumbnail.mask)
        ThumbnailMask::AddMaskByPath(path, thumbnail.user);
    if (!taken)
        DL_LOG(TRESSIC_WARN, "[vrq]no thumbnail could be taken from the finished copy\n");
    lock.lock();
    if (taken)
        m_strThumbnailPath = path;
    m_bPlayerBusy = false;
}

void DownloadClass::FinishDrained(const QString &copyPath, const QString &targetPath, const QString &fileName,
                                  const std::string &index, int64_t rangeEndMs, const FinishThumbnail &thumbnail)
{
    Lock lock(m_mutex);
    CloseFiles();
    if (!targetPath.isEmpty() && QFileInfo(targetPath).size() > 0 && QFileInfo(copyPath).size() > 0) {
        lock.unlock();
        TakeLastThumbnail(copyPath, targetPath, thumbnail);
        lock.lock();
    }
    if (!IsDebugSwitchOn())
        QFile::remove(copyPath);
    if (targetPath.isEmpty() || QFileInfo(targetPath).size() == 0) {
        m_running.iDlstatus = DL_STATUS_FAILED;
        if (m_running.failReason.isEmpty())
            m_running.failReason = QStringLiteral("该时间段无录像");
        Notice(QStringLiteral("下载异常，该时间段无录像：异常码%1 %2").arg(-1).arg(ErrConfigText(-1)));
        if (!targetPath.isEmpty())
            QFile::remove(targetPath);
        QFile::remove(copyPath);
        DL_LOG(TRESSIC_INFO, "[vrq]call StopDownload  OK\n");
        return;
    }
    if (m_targetLost > 0) {
        // Blocks the writer lost are missing from the file: not a finished
        // download, whatever its size.
        DL_LOG(TRESSIC_ERROR, "[vrq]target writer lost %lld blocks: download failed\n", m_targetLost);
        m_running.iDlstatus = DL_STATUS_FAILED;
        if (m_running.failReason.isEmpty())
            m_running.failReason = QStringLiteral("文件写入失败，请检查磁盘空间");
        return;
    }
    lock.unlock();
    const QString missing = MissingPart(targetPath, rangeEndMs);
    if (!missing.isEmpty()) {
        // Not the whole range: the task stays unfinished, with its row, and
        // may be started again.
        DL_LOG(TRESSIC_ERROR, "[vrq]download not whole: %s\n", missing.toUtf8().constData());
        lock.lock();
        m_running.iDlstatus = DL_STATUS_FAILED;
        if (m_running.failReason.isEmpty())
            m_running.failReason = QStringLiteral("录像不完整，可重新下载");
        return;
    }
    // The MP4 target was fragmented while it grew; finished, it is a plain MP4.
    std::string error;
    if (quennel::FinishMp4File(QFile::encodeName(targetPath).toStdString(), &error) == quennel::Mp4FinishResult::Failed)
        DL_LOG(TRESSIC_WARN, "[vrq]target stays a fragmented MP4: %s\n", error.c_str());
    SaveFinishRecord(fileName, targetPath, QString::fromStdString(index));
    lock.lock();
    m_running.percent = 1.0;
    m_running.message = targetPath;
    m_running.iDlstatus = DL_STATUS_FINISHED;
    Notice(targetPath, 2, true);
    DL_LOG(TRESSIC_INFO, "[vrq]call StopDownload  OK\n");
}

// ---------------------------------------------------------------- resume

QString DownloadClass::GetVedioTime()
{
    const int64_t end = PlainCopyEnd::Seconds(GetTempFilePath());
    Lock lock(m_mutex);
    if (end < RecordSegments::ParseTime(m_qsStartTime) || end > RecordSegments::ParseTime(m_qsStopTime)) {
        DL_LOG(TRESSIC_INFO, "[vrq]File time is Err  %lld\n", static_cast<long long>(end));
        return QString();
    }
    const QString point = RecordSegments::FormatTime(end - 1);
    DL_LOG(TRESSIC_INFO, "[vrq]DownloadClass to continue time %s\n", point.toLocal8Bit().constData());
    return point;
}

bool DownloadClass::PlatformMatches(const STORED_TASK &stored) const
{
    CDLConfigOper::GetAuthAddr();
    return EffectivePlatAddr(stored.QUVEXPlatAddr) == EffectivePlatAddr(CDLConfigOper::GetPlatAddr());
}

void DownloadClass::StartOver()
{
    DrainWriters();
    Lock lock(m_mutex);
    CloseFiles();
    m_strTempFilePath.clear();
    m_strTargetFilePath.clear();
    m_strThumbnailPath.clear();
    const QString target = m_strFolder + QLatin1Char('/') + m_strFileName;
    if (QFileInfo::exists(target)) {
        DL_LOG(TRESSIC_INFO, "[vrq] file.remove()  %s\n", LogEscaped(target).constData());
        QFile::remove(target);
    }
    QFile::remove(PlainCopyPath());
    m_running.percent = 0;
    m_bAppendMode = false;
    m_iLastFileSize = 0;
    m_iBaseEndTime = 0;
    m_lastFedMs = -1;
    m_lastFedAudioMs = -1;
}

void DownloadClass::ContinueTask(const std::string &index, bool restart)
{
    EnsureHiddenWindow();
    DL_LOG(TRESSIC_INFO, "[vrq]ContinueTask index=%s \n", LogEscaped(QString::fromStdString(index)).constData());
    bool paused;
    {
        Lock lock(m_mutex);
        paused = m_bPaused && m_strTaskIndex == index;
    }
    if (paused)
        ResetStreaming();
    else
        ResetTask();
    FreshRunningRecord();
    {
        Lock lock(m_mutex);
        m_strTaskIndex = index;
    }
    STORED_TASK stored;
    if (!StoredTaskRecord::Load(QString::fromStdString(index), stored)) {
        // Nothing to resume from: the search refuses the empty fields and
        // the silence rule ends the job.
        RunOnPool([this] { SearchedDownload(); });
        return;
    }
    TakeStored(stored, paused);
    if (!PlatformMatches(stored) || !KeyFits()) {
        // The stored token belongs to another platform: nothing is sent.
        Notice(QStringLiteral("参数异常"));
        FailNow(QStringLiteral("参数异常"));
        return;
    }
    Lock lock(m_mutex);
    m_running.percent = stored.Percent;
    const QString target = m_strFolder + QLatin1Char('/') + m_strFileName;
    QString point;
    if (paused && !restart && stored.Percent > 0 && QFileInfo::exists(target)) {
        lock.unlock();
        point = GetVedioTime();
        lock.lock();
    }
    if (!point.isEmpty() && RecordSegments::ParseTime(point) + 1 >= RecordSegments::ParseTime(m_qsStopTime)) {
        // The copy reaches the requested end: finish without the cloud.
        m_running.percent = 1.0;
        StopStream(TESMAR_MSG_PLAY_ARCHIVE_END);
        return;
    }
    if (!point.isEmpty()) {
        m_bAppendMode = true;
        m_qsStartTime = point;
        m_iBaseEndTime = RecordSegments::ParseTime(point);
        DL_LOG(TRESSIC_INFO, "[vrq]StartDownload to continue time %s\n", point.toLocal8Bit().constData());
    } else {
        lock.unlock();
        StartOver();
        StoredTaskRecord::Store(MakeStored());
        lock.lock();
    }
    if (!InitTesmarParam()) {
        DL_LOG(TRESSIC_INFO, "InitTesmarParam error\n");
        return;
    }
    RunOnPool([this] { SearchedDownload(); });
    GetTempFilePath();
    m_running.iDlstatus = DL_STATUS_DOWNLOADING;
    DL_LOG(TRESSIC_INFO, "[vrq]ContinueTask index=%s \n", LogEscaped(QString::fromStdString(index)).constData());
}
