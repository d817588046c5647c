/*
 * Keeps the last seconds of one window's stream in a ring and replays them on demand. The data
 * thread calls SetConvertHeader on each stream header and InputData on each block: whole plain
 * packets go straight into the ring, the rest go through the rewriter, whose callback rewritten
 * stores a new header or appends a block. StartInstantPlay writes header plus ring to a temporary
 * file, opens a player port on it, and starts a watermarked copy run by worker tasks that a
 * generation counter cancels. m_lock guards ring, header and file paths; StopInstantPlay and the
 * destructor end the copy, free the port and delete both files.
 */
#include "CInstancePlay.h"

#include "CDavoCtrl.h"
#include "CPublicConfig.h"
#include "EngineWait.h"
#include "PictureFiles.h"
#include "ReplayFiles.h"
#include "tressic/Tressic.h"
#include "win32/Clock.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cstring>
#include <new>

namespace {

const char kModule[] = "CVorla";
// Changed only through SetPositionTimerEnabledForTest; while false, startPositionTimer never
// starts the timer, but stopPositionTimer still stops it.
std::atomic<bool> g_positionTimerEnabled{true};
// Block types the rewriter hands to rewritten: a header, which replaces m_strHeader, and a data
// block, which goes into the ring; any other type is ignored.
constexpr int kConvertedHeader = 1;
constexpr int kConvertedData = 2;
// A header of this stream kind names no stream of its own: the rewrite takes
// the first header met in the data instead.
constexpr uint16_t kHeaderlessKind = 2;
// Byte offset of the 16-bit stream kind in the header, read by memcpy in host byte order.
constexpr size_t kHeaderKindOffset = 8;
constexpr size_t kKeyLength = 128;

// The header the rewrite starts from: the first 40 bytes, zero-padded; empty
// for a headerless kind. False when the header is not one of our container.
bool RewriteHeader(const std::string &header, std::string *out)
{
    // A shorter header is padded with zeros and a longer one cut, so the kind read and the parse
    // always see exactly kHeaderSize bytes.
    std::string padded = header.substr(0, streamfmt::kHeaderSize);
    padded.resize(streamfmt::kHeaderSize, '\0');
    uint16_t kind = 0;
    std::memcpy(&kind, padded.data() + kHeaderKindOffset, sizeof kind);
    out->clear();
    if (kind == kHeaderlessKind)
        return true;
    // Parsed only to validate; the parsed fields are not kept here.
    if (!streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(padded.data()), padded.size(), nullptr))
        return false;
    *out = std::move(padded);
    return true;
}

// Test clock for NowSeconds, set and read under g_clockMutex; NowSeconds copies it out and calls
// it after the lock is released.
std::mutex g_clockMutex;
std::function<time_t()> g_seconds;
// Every block asks for the second: without a test clock, the windows' data
// threads do not meet on the clock's lock.
std::atomic<bool> g_hasSeconds{false};

int ReadKeepSecond()
{
    // A keep time below 0 or above kMaxKeepSecond falls back to kDefaultKeepSecond; 0 passes
    // through and turns buffering off, since the feed, store and copy paths all return early on
    // m_iKeepSecond <= 0.
    const int keep = CPublicConfig::GetInstance()->GetInstantKeepSecond();
    return keep < 0 || keep > CInstancePlay::kMaxKeepSecond ? CInstancePlay::kDefaultKeepSecond : keep;
}

QString AddressText(const void *object)
{
    // The object's address as a decimal number, so two players started in the same tick still get
    // different file stems.
    return QString::number(reinterpret_cast<quintptr>(object));
}

} // namespace

// The keep time is read once here, so a later change of the setting only affects objects built
// afterwards; the overlay object here only receives the watermark text and paints it.
CInstancePlay::CInstancePlay() : m_iKeepSecond(ReadKeepSecond()), m_pOverlay(std::make_unique<CDavoCtrl>())
{
    m_pool.SetGrowable(true);
    // waitForCopy emits from a worker thread, so this automatic connection queues
    // slot_SaveFinished onto this object's thread.
    connect(this, &CInstancePlay::sig_SaveFinished, this, &CInstancePlay::slot_SaveFinished);
}

CInstancePlay::~CInstancePlay()
{
    TressicLog(TRESSIC_INFO, kModule, "~CInstancePlay");
    // A running replay holds a port and two files; the copy tasks use this object.
    StopInstantPlay();
    // Bumping the generation first makes running copy tasks skip their feed, leave their wait loop
    // and send no report; StopRecord ends the converter before WaitForCopyTasks waits for them.
    ++m_copyGeneration;
    m_pool.StopRecord();
    WaitForCopyTasks();
    stopPositionTimer();
    if (m_pPosTimer) {
        // SetModel moved the timer to this object's thread: it is deleted directly only on that
        // thread, otherwise deleteLater hands the deletion to that thread's event loop.
        if (m_pPosTimer->thread() == QThread::currentThread())
            delete m_pPosTimer;
        else
            m_pPosTimer->deleteLater();
        m_pPosTimer = nullptr;
    }
    deleteTempFiles();
}

time_t CInstancePlay::NowSeconds()
{
    // g_hasSeconds is set together with g_seconds under the lock; a reader that sees it true but
    // then finds an empty function still falls back to time().
    if (!g_hasSeconds)
        return time(nullptr);
    std::function<time_t()> source;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        source = g_seconds;
    }
    return source ? source() : time(nullptr);
}

void CInstancePlay::SetSecondSourceForTest(std::function<time_t()> source)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_hasSeconds = static_cast<bool>(source);
    g_seconds = std::move(source);
}

void CInstancePlay::SetConvertHeader(const std::string &header, const std::string &key)
{
    // Without a keep time nothing is buffered, so nothing is rewritten either.
    if (m_iKeepSecond <= 0)
        return;
    // The feed lock is held for the whole reset, so an InputData on the data thread never sees the
    // new key with the old rewriter state.
    std::lock_guard<std::mutex> feed(m_feedMutex);
    m_strKey = key;
    // A header that is not ours, or a key that does not open an encrypted
    // stream, feeds nothing until the next header.
    std::string start;
    // && stops at the first failure, so a header that fails validation never starts the rewriter
    // and m_bFeeding stays false until the next header.
    m_bFeeding = RewriteHeader(header, &start) &&
                 m_rewriter.Start(start, streamfmt::PayloadCipher::KeyTextFrom(key.c_str(), kKeyLength),
                                  [this](int type, const std::string &block) { rewritten(type, block); });
    m_strPlainHeader.clear();
    streamfmt::StreamHeader parsed;
    // The direct path of storeWhole is open only for a header that is neither headerless nor
    // encrypted; an empty m_strPlainHeader sends every block through the rewriter.
    if (m_bFeeding && !start.empty() &&
        streamfmt::StreamHeader::Parse(reinterpret_cast<const uint8_t *>(start.data()), start.size(), &parsed) &&
        !parsed.encrypted)
        m_strPlainHeader = parsed.ToBytes();
    // A new header restarts both the one-time header send and the direct path.
    m_bPlainHeaderSent = false;
    m_bParsing = false;
}

bool CInstancePlay::InputData(const char *data, int length)
{
    if (m_iKeepSecond <= 0 || !data || length <= 0)
        return false;
    std::lock_guard<std::mutex> feed(m_feedMutex);
    if (!m_bFeeding)
        return false;
    // Direct storing is tried only until the first block the rewriter takes; from then m_bParsing
    // stays set until the next SetConvertHeader.
    if (!m_bParsing && storeWhole(data, length))
        return true;
    // Once the rewrite holds part of a packet, everything goes through it.
    m_bParsing = true;
    m_rewriter.Push(data, static_cast<size_t>(length));
    return true;
}

bool CInstancePlay::storeWhole(const char *data, int length)
{
    if (m_strPlainHeader.empty())
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(data);
    const auto size = static_cast<size_t>(length);
    streamfmt::StreamPacket packet;
    uint32_t payload = 0;
    // When the bytes do not start a packet, only a repeated stream header of exactly kHeaderSize
    // bytes counts as handled and is dropped; anything else goes to the rewriter.
    if (!streamfmt::StreamPacket::ParseHeader(bytes, size, &packet, &payload))
        // The stream header again (a playback feeds it as data): the rewrite skips it too.
        return size == streamfmt::kHeaderSize && streamfmt::StreamHeader::Parse(bytes, size, nullptr);
    // Encrypted packets and blocks that are not exactly one packet go to the rewriter: a packet
    // announcing 1000 payload bytes is stored directly only when the block is kPacketHeaderSize +
    // 1000 bytes long.
    if (packet.IsEncrypted() || streamfmt::kPacketHeaderSize + payload != size)
        return false;
    // The plain header is handed to rewritten once, before the first direct block, so m_strHeader
    // is set before the ring holds data that needs it.
    if (!m_bPlainHeaderSent) {
        m_bPlainHeaderSent = true;
        rewritten(kConvertedHeader, m_strPlainHeader);
    }
    appendBlock(data, length);
    return true;
}

void CInstancePlay::rewritten(int type, const std::string &block)
{
    if (type == kConvertedHeader) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_strHeader = block;
    } else if (type == kConvertedData) {
        appendBlock(block.data(), static_cast<int>(block.size()));
    }
}

void CInstancePlay::appendBlock(const char *data, int length)
{
    if (m_iKeepSecond <= 0 || length <= 0)
        return;
    // The table keeps one byte count per wall-clock second; limit is the keep time plus
    // kExtraSeconds.
    const size_t limit = static_cast<size_t>(m_iKeepSecond + kExtraSeconds);
    std::lock_guard<std::mutex> lock(m_lock);
    m_seconds[NowSeconds()] += length;
    // The block that pushes the table over its limit is still stored, so the
    // replay has no gap.
    if (m_seconds.size() > limit)
        m_seconds.erase(m_seconds.begin());
    if (m_seconds.size() >= limit) {
        int64_t total = 0;
        for (const auto &second : m_seconds)
            total += second.second;
        // The sum is clamped to INT32_MAX because Resize takes an int.
        m_pool.Resize(static_cast<int>(std::min<int64_t>(total, INT32_MAX)), false);
    }
    m_pool.InputData(data, length);
}

void CInstancePlay::clearRing()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pool.Clear();
    m_seconds.clear();
}

void CInstancePlay::ClearBuffer()
{
    clearRing();
}

void CInstancePlay::ClearBufferStopTimer()
{
    stopPositionTimer();
    clearRing();
}

void CInstancePlay::ReleaseBuffer()
{
    // A copy in progress works from its own snapshot, taken under this lock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_pool.Free();
    m_seconds.clear();
}

void CInstancePlay::SetPlayWnd(HWND window)
{
    m_window = window;
}

void CInstancePlay::SetModel(int model)
{
    // The timer is created only for model 1 and only once; it is made on the calling thread and
    // moved to this object's thread, so its timeout slot runs there.
    if (model == 1 && !m_pPosTimer) {
        m_pPosTimer = new QTimer;
        m_pPosTimer->moveToThread(thread());
        m_pPosTimer->setInterval(kPositionIntervalMs);
        connect(m_pPosTimer, &QTimer::timeout, this, &CInstancePlay::slot_PlayPosUpdate);
        startPositionTimer();
    }
    // Model 0 never creates a timer, so its position is never polled and no end is detected that
    // way.
    m_iModel = model;
}

void CInstancePlay::SetPositionTimerEnabledForTest(bool enabled)
{
    g_positionTimerEnabled = enabled;
}

void CInstancePlay::startPositionTimer()
{
    // invokeMethod queues the start into the timer's thread when called from another thread, since
    // a QTimer may only be started from its own thread.
    if (m_pPosTimer && g_positionTimerEnabled)
        QMetaObject::invokeMethod(m_pPosTimer, QOverload<>::of(&QTimer::start));
}

void CInstancePlay::stopPositionTimer()
{
    if (m_pPosTimer)
        QMetaObject::invokeMethod(m_pPosTimer, &QTimer::stop);
}

void CInstancePlay::SetWatermarkInfo(const std::string &text, int width, int height)
{
    const QString markText = QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_strMarkText = markText;
        m_iWidth = width;
        m_iHeight = height;
    }
    // The overlay gets the same text, so DrawCallback paints it on the replay; the width and
    // height are used only for the watermarked copy.
    m_pOverlay->SetOverlayText(markText);
}

std::string CInstancePlay::GetDataPath() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strDataPath;
}

std::string CInstancePlay::GetCopyPath() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strCopyPath;
}

std::string CInstancePlay::GetBufferedStream()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strHeader + m_pool.Content();
}

int CInstancePlay::GetBufferedBytes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A wrapped ring is full, so its capacity is the byte count; before the first wrap the write
    // position is.
    return m_pool.IsWrapped() ? m_pool.GetCapacity() : m_pool.GetWritePos();
}

int CInstancePlay::GetRingCapacity()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pool.GetCapacity();
}

int CInstancePlay::GetTableSeconds()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_seconds.size());
}

int64_t CInstancePlay::GetTableBytes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    int64_t total = 0;
    for (const auto &second : m_seconds)
        total += second.second;
    return total;
}

bool CInstancePlay::WriteDataFile()
{
    if (m_iKeepSecond <= 0)
        return false;
    // The stem joins the tick count and this object's address, so replays of different windows
    // started in the same tick get different stems.
    const QString stem = QString::number(win32::GetTickCount()) + AddressText(this);
    const std::string path = replay::CreateUniqueFile(stem, ".mp4");
    if (path.empty())
        return false;
    // The ring is written under m_lock so the data thread cannot append mid-write; the path is
    // cleared first so a failed write leaves no path to a removed file.
    std::lock_guard<std::mutex> lock(m_lock);
    m_strDataPath.clear();
    if (!m_pool.WriteToFile(m_strHeader.data(), static_cast<int>(m_strHeader.size()), path)) {
        QFile::remove(QString::fromLocal8Bit(path.c_str()));
        return false;
    }
    m_strDataPath = path;
    return true;
}

bool CInstancePlay::StartMarkFile()
{
    return startCopy(false);
}

bool CInstancePlay::StartMarkFileSync()
{
    return startCopy(true);
}

bool CInstancePlay::startCopy(bool feedNow)
{
    if (m_iKeepSecond <= 0)
        return false;
    // The earlier copy ends before the lock is taken: its stop waits for the
    // converter, and the data thread's appends need the lock meanwhile.
    ++m_copyGeneration;
    m_pool.StopRecord();
    WaitForCopyTasks();
    const QString stem = QString::number(win32::GetTickCount()) + AddressText(this);
    const std::string path = replay::CreateUniqueFile(stem, "Mark.mp4");
    QString text;
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        text = m_strMarkText;
        width = m_iWidth;
        height = m_iHeight;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // The earlier copy's file is removed even when creating the new file failed, so m_strCopyPath
    // never names a stale copy.
    if (!m_strCopyPath.empty())
        QFile::remove(QString::fromLocal8Bit(m_strCopyPath.c_str()));
    m_strCopyPath.clear();
    if (path.empty())
        return false;
    const char *header = m_strHeader.data();
    const int headerLength = static_cast<int>(m_strHeader.size());
    // With feedNow the ring is written into the marked file at once; otherwise recording only
    // starts, and the feed task of startCopyTasks(true) pushes the data.
    const bool started = feedNow ? m_pool.WriteToFileWidthMark(text, width, height, header, headerLength, path)
                                 : m_pool.StartRecordWithMarkAsyn(text, width, height, header, headerLength, path);
    if (!started) {
        QFile::remove(QString::fromLocal8Bit(path.c_str()));
        return false;
    }
    m_strCopyPath = path;
    // m_bSaving stays true until waitForCopy of this generation sees the converter idle.
    m_bSaving = true;
    return true;
}

void CInstancePlay::startCopyTasks(bool feed)
{
    // The generation is read before the task starts; a later startCopy, stop or destruction bumps
    // it, and the task then neither feeds nor reports.
    const unsigned generation = m_copyGeneration;
    // m_taskMutex guards only the futures; WaitForCopyTasks copies them under it and waits outside
    // it.
    std::lock_guard<std::mutex> lock(m_taskMutex);
    if (feed) {
        m_feedTask = QtConcurrent::run([this, generation] {
            if (generation == m_copyGeneration)
                m_pool.WriteToFileWidthMarkAsyn(m_lock);
            waitForCopy(generation);
        });
    } else {
        m_waitTask = QtConcurrent::run([this, generation] { waitForCopy(generation); });
    }
}

void CInstancePlay::waitForCopy(unsigned generation)
{
    // Ends once the converter is idle (or the copy was replaced); the saving
    // flag only reports the state, so a late slot_SaveFinished cannot keep it going.
    const uint64_t start = win32::GetTickCount64();
    // StopRecordIfIdle is polled every kCopyPollMs; after kCopyWaitLimitMs the converter is
    // stopped and the wait ends.
    while (generation == m_copyGeneration && !m_pool.StopRecordIfIdle()) {
        if (win32::GetTickCount64() - start >= uint64_t(kCopyWaitLimitMs)) {
            TressicLog(TRESSIC_ERROR, kModule, "instant copy did not finish, converter stopped");
            m_pool.StopRecord();
            break;
        }
        engine::Wait(kCopyPollMs);
    }
    // A copy replaced during the wait leaves m_bSaving and the report to the newer copy.
    if (generation != m_copyGeneration)
        return;
    m_bSaving = false;
    emit sig_SaveFinished();
}

void CInstancePlay::slot_SaveFinished()
{
    std::lock_guard<std::mutex> lock(m_taskMutex);
    // The flag is cleared only when both the feed and the wait task are done.
    if (m_feedTask.isFinished() && m_waitTask.isFinished())
        m_bSaving = false;
}

void CInstancePlay::WaitForCopyTasks()
{
    QFuture<void> feed, wait;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        feed = m_feedTask;
        wait = m_waitTask;
    }
    feed.waitForFinished();
    wait.waitForFinished();
}

bool CInstancePlay::StartInstantPlay(int direction, time_t endTime, bool waterMark, const std::string &key)
{
    // The watermark setting and key reach the pool on every call, including one made while a
    // replay is already playing.
    m_pool.SetMarkParam(waterMark, key);
    m_tEndTime = endTime;
    // Only a start from idle writes files and opens a port; a call while playing only rewinds to
    // the start and leaves frame mode.
    if (!m_bPlaying) {
        if (m_iPort >= 0 && direction == -1)
            StopInstantPlay();
        // A failed marked copy does not stop the replay; only its feed task is then not started.
        if (StartMarkFile())
            startCopyTasks(true);
        if (!openReplay())
            return false;
        engine::Wait(kOpenWaitMs);
    }
    SetInstantPlayPos(0.0f);
    m_bFrameMode = false;
    m_bPlaying = true;
    return true;
}

bool CInstancePlay::openReplay()
{
    if (!WriteDataFile()) {
        TressicLog(TRESSIC_ERROR, kModule, "开始即时回放失败,原因WriteDataFile失败");
        deleteTempFiles();
        return false;
    }
    int port = -1;
    if (!Davo_GetPort(&port)) {
        TressicLog(TRESSIC_ERROR, kModule, "开始即时回放失败,原因Davo_GetPort失败");
        deleteTempFiles();
        return false;
    }
    // The port is stored before any registration, so freePort can release it on a later failure.
    m_iPort = port;
    const std::string path = GetDataPath();
    struct Step {
        bool ok;
        const char *failure;
    };
    // All three registrations run while the array is built, before any result is checked, so each
    // is attempted even after an earlier one failed; the first failure in order is the one logged.
    const Step steps[] = {
        {Davo_SetFileRefCallBack(port, &CInstancePlay::FileRefCallback, this) != 0,
         "开始即时回放失败,原因Davo_SetFileRefCallBack失败, 错误码：%d"},
        {Davo_SetFileEndCallback(port, &CInstancePlay::FileEndCallback, this) != 0,
         "开始即时回放失败,原因Davo_SetFileEndCallback失败, 错误码：%d"},
        {Davo_RegisterDrawFun(port, &CInstancePlay::DrawCallback, this) != 0,
         "开始即时回放失败,原因Davo_RegisterDrawFun失败, 错误码：%d"},
    };
    for (const Step &step : steps)
        if (!step.ok) {
            TressicLog(TRESSIC_ERROR, kModule, step.failure, Davo_GetLastError(port));
            freePort();
            deleteTempFiles();
            return false;
        }
    if (!Davo_OpenFile(port, path.c_str())) {
        TressicLog(TRESSIC_ERROR, kModule, "开始即时回放失败,原因Davo_OpenFile失败, 错误码：%d",
                   Davo_GetLastError(port));
        freePort();
        deleteTempFiles();
        return false;
    }
    // Each failure undoes the steps before it: the file is closed only once it was opened, the
    // port is freed and the temporary files are deleted.
    if (!Davo_Play(port, m_window)) {
        TressicLog(TRESSIC_ERROR, kModule, "开始即时回放失败,原因Davo_Play失败, 错误码：%d", Davo_GetLastError(port));
        Davo_CloseFile(port);
        freePort();
        deleteTempFiles();
        return false;
    }
    return true;
}

void CInstancePlay::freePort()
{
    // exchange frees the port once even when two callers meet; the second reads -1.
    const int port = m_iPort.exchange(-1);
    if (port >= 0)
        Davo_FreePort(port);
}

bool CInstancePlay::StopInstantPlay()
{
    // A stop while not playing does nothing and still returns true.
    if (!m_bPlaying)
        return true;
    TressicLog(TRESSIC_INFO, kModule, "StopInstantPlay");
    const int port = m_iPort;
    if (port >= 0) {
        Davo_Stop(port);
        Davo_CloseFile(port);
    }
    freePort();
    m_bPlaying = false;
    // The copy is not wanted any more once its files go.
    ++m_copyGeneration;
    m_pool.StopRecord();
    WaitForCopyTasks();
    m_bSaving = false;
    deleteTempFiles();
    stopPositionTimer();
    // Model 1 keeps the buffered seconds; in any other model a stop discards them.
    if (m_iModel != 1)
        clearRing();
    return true;
}

void CInstancePlay::deleteTempFiles()
{
    std::lock_guard<std::mutex> lock(m_lock);
    TressicLog(TRESSIC_INFO, kModule, "缓存文件删除前大小:%d", static_cast<int>(m_strDataPath.size()));
    // Both paths are cleared whether or not the removal succeeded.
    if (!m_strDataPath.empty() && QFile::remove(QString::fromLocal8Bit(m_strDataPath.c_str())))
        TressicLog(TRESSIC_INFO, kModule, "缓存文件已删除");
    m_strDataPath.clear();
    if (!m_strCopyPath.empty() && QFile::remove(QString::fromLocal8Bit(m_strCopyPath.c_str())))
        TressicLog(TRESSIC_INFO, kModule, "缓存文件已删除 mark");
    m_strCopyPath.clear();
}

bool CInstancePlay::stepFrame(bool forward)
{
    const int port = m_iPort;
    if (!m_bPlaying || port < 0)
        return false;
    const unsigned before = Davo_GetCurrentFrameNum(port);
    // The player refuses a step past either end of the file; that is the wrap case.
    const bool atEnd = forward ? before + 1 >= Davo_GetFileTotalFrames(port) : before == 0;
    Davo_SkipErrorData(port, 1);
    const int result = forward ? Davo_OneByOne(port) : Davo_OneByOneBack(port);
    if (result != 1 && !(atEnd && Davo_GetLastError(port) == DAVO_ERR_ORDER)) {
        TressicLog(TRESSIC_ERROR, kModule,
                   forward ? "即时回放下一帧播放失败,Davo_OneByOne调用失败,错误码:%d"
                           : "即时回放上一帧播放失败,Davo_OneByOneBack调用失败,错误码:%d",
                   Davo_GetLastError(port));
        return false;
    }
    // At either end the step wraps round to the other end.
    if (Davo_GetCurrentFrameNum(port) == before)
        SetInstantPlayPos(forward ? 0.0f : 1.0f);
    m_bFrameMode = true;
    return true;
}

bool CInstancePlay::InstantPlayPrevFrame()
{
    return stepFrame(false);
}

bool CInstancePlay::InstantPlayNextFrame()
{
    return stepFrame(true);
}

bool CInstancePlay::SetInstantPlayPos(float position)
{
    TressicLog(TRESSIC_INFO, kModule, "SetInstantPlayPos %f", double(position));
    const int port = m_iPort;
    return port >= 0 && Davo_SetPlayPos(port, position) != 0;
}

bool CInstancePlay::PauseInstantPlay(bool pause)
{
    const int port = m_iPort;
    if (!m_bPlaying || port < 0)
        return false;
    // Resuming unpauses and calls Davo_Play again on the same window; only its result decides
    // success, and frame mode ends either way.
    if (pause)
        return Davo_Pause(port, 1) != 0;
    Davo_Pause(port, 0);
    const bool result = Davo_Play(port, m_window) != 0;
    m_bFrameMode = false;
    return result;
}

bool CInstancePlay::OpenInstantSound(bool on)
{
    const int port = m_iPort;
    if (port < 0)
        return false;
    return (on ? Davo_PlaySoundShare(port) : Davo_StopSoundShare(port)) != 0;
}

bool CInstancePlay::RefreshInstantPlay()
{
    const int port = m_iPort;
    if (port >= 0)
        Davo_RefreshPlay(port);
    return true;
}

bool CInstancePlay::DoInsPlayCapture(const QString &path)
{
    // The buffer is allocated per capture without throwing, so a failed allocation of
    // kJpegBufferSize bytes is logged and returns false.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kJpegBufferSize]);
    if (!buffer) {
        TressicLog(TRESSIC_ERROR, kModule, "即时回放抓图失败, new图片缓冲区失败");
        return false;
    }
    const int port = m_iPort;
    unsigned int size = 0;
    if (port < 0 || !Davo_GetJPEG(port, buffer.get(), kJpegBufferSize, &size)) {
        TressicLog(TRESSIC_ERROR, kModule, "即时回放抓图失败, Davo_GetJPEG LsatError:%d", Davo_GetLastError(port));
        return false;
    }
    // Only the size bytes the player reported are saved.
    if (!SavePicture2File(path, reinterpret_cast<const char *>(buffer.get()), static_cast<int>(size))) {
        TressicLog(TRESSIC_ERROR, kModule, "即时回放抓图失败, 保存数据到本地文件失败");
        return false;
    }
    return true;
}

bool CInstancePlay::SaveInstantFile(const std::string &path)
{
    // Needs a target path and a data file, which exists only after an opened replay.
    if (path.empty() || GetDataPath().empty())
        return false;
    // The copy may still be being written: wait for it, within bounds.
    const uint64_t start = win32::GetTickCount64();
    // Polls every kCopyPollMs until the copy exists and m_bSaving is clear; gives up at once when
    // no copy path is set, otherwise after kCopyWaitLimitMs.
    while (!IsMarkFileReady()) {
        if (GetCopyPath().empty() || win32::GetTickCount64() - start >= uint64_t(kCopyWaitLimitMs))
            return false;
        engine::Wait(kCopyPollMs);
    }
    const QString target = QString::fromLocal8Bit(path.c_str());
    // An existing target is removed first, since QFile::copy does not overwrite a file.
    QFile::remove(target);
    return QFile::copy(QString::fromLocal8Bit(GetCopyPath().c_str()), target);
}

void CInstancePlay::WriteMarkFileNow()
{
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        // No copy is made without watermark text or when either picture side is under 11 pixels.
        if (m_strMarkText.isEmpty() || m_iWidth < 11 || m_iHeight < 11)
            return;
    }
    // The sync start writes the copy at once, so only the wait task is needed.
    if (StartMarkFileSync())
        startCopyTasks(false);
}

bool CInstancePlay::IsInstantPlaying() const
{
    return m_bPlaying;
}

bool CInstancePlay::IsFrameMode() const
{
    return m_bFrameMode;
}

bool CInstancePlay::IsMarkFileReady() const
{
    const std::string copy = GetCopyPath();
    // Ready means a copy path is set, the file exists, and no copy of the current generation is
    // still being written.
    return !copy.empty() && QFile::exists(QString::fromLocal8Bit(copy.c_str())) && !m_bSaving;
}

unsigned CInstancePlay::GetPlayedTime() const
{
    const int port = m_iPort;
    return m_bPlaying && port >= 0 ? Davo_GetPlayedTime(port) : 0;
}

unsigned CInstancePlay::GetCurrentFrameNum() const
{
    const int port = m_iPort;
    return m_bPlaying && port >= 0 ? Davo_GetCurrentFrameNum(port) : 0;
}

unsigned CInstancePlay::GetFileTime() const
{
    const int port = m_iPort;
    // Unlike played time and frame number, the file length and frame count are answered whenever a
    // port is held, even when not playing.
    return port >= 0 ? Davo_GetFileTime(port) : 0;
}

unsigned CInstancePlay::GetFileTotalFrames() const
{
    const int port = m_iPort;
    return port >= 0 ? Davo_GetFileTotalFrames(port) : 0;
}

time_t CInstancePlay::shownTime()
{
    const int port = m_iPort;
    Davo_GetSystemTime(port, &m_shownTime);
    TressicLog(TRESSIC_INFO, kModule, "获取时间错误码:%d", Davo_GetLastError(port));
    // The player's date fields are formatted as text and parsed back in local time to get seconds
    // since the epoch.
    const QString text = QString("%1-%2-%3 %4:%5:%6")
                             .arg(m_shownTime.nYear)
                             .arg(m_shownTime.nMonth, 2, 10, QChar('0'))
                             .arg(m_shownTime.nDay, 2, 10, QChar('0'))
                             .arg(m_shownTime.nHour, 2, 10, QChar('0'))
                             .arg(m_shownTime.nMinute, 2, 10, QChar('0'))
                             .arg(m_shownTime.nSecond, 2, 10, QChar('0'));
    TressicLog(TRESSIC_INFO, kModule, "获取时间:%s", text.toUtf8().constData());
    return QDateTime::fromString(text, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch();
}

void CInstancePlay::slot_PlayPosUpdate()
{
    if (!m_bPlaying)
        return;
    const time_t shown = shownTime();
    const bool stalled = shown == m_tLastShown;
    m_tLastShown = shown;
    TressicLog(TRESSIC_INFO, kModule, "即时回放当前播放时间%s",
               QDateTime::fromSecsSinceEpoch(shown).toString("yyyy-MM-dd hh:mm:ss").toUtf8().constData());
    // Stops when the shown time is within kEndMarginSeconds of the end or has not moved since the
    // last tick: with a margin of 2 and an end of 1000, 999 stops, and so does 500 shown twice in
    // a row.
    if (m_tEndTime - shown >= kEndMarginSeconds && !stalled)
        return;
    stopPositionTimer();
    // The gate orders this against MuteStop: once MuteStop returns, no later tick emits
    // sig_InstantStop.
    std::lock_guard<std::mutex> gate(m_stopGate);
    if (!m_bStopMuted)
        emit sig_InstantStop();
}

void CInstancePlay::MuteStop()
{
    std::lock_guard<std::mutex> gate(m_stopGate);
    m_bStopMuted = true;
}

// Does nothing, but its registration is one of openReplay's required steps.
void CInstancePlay::FileRefCallback(int, void *) {}

void CInstancePlay::FileEndCallback(int, void *user)
{
    if (!user)
        return;
    // user is the CInstancePlay that openReplay passed when it registered this callback.
    auto *self = static_cast<CInstancePlay *>(user);
    emit self->sig_InstantFileEnd();
    // Live view reports the end twice; the bar only rewinds to the start.
    if (self->m_iModel == 0)
        emit self->sig_InstantFileEnd();
}

void CInstancePlay::DrawCallback(int, QPainter *painter, void *user)
{
    // The global watermark setting is read at each draw, so turning it off takes effect on the
    // next frame.
    if (!user || !painter || !CPublicConfig::GetInstance()->IsWaterMark())
        return;
    static_cast<CInstancePlay *>(user)->m_pOverlay->PaintOverlay(painter);
}
