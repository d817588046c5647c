/*
 * Keeps the newest bytes of a stream in a ring held in an anonymous private mapping, and makes a
 * watermarked copy of it through a CFerrow converter. InputData appends blocks and, once the ring
 * is full, writes over the oldest bytes. The ring is first mapped at kFirstSize and, while
 * growable, doubles up to kGrowLimit; Resize moves it to a new capacity and keeps the newest
 * bytes. WriteToFile writes a header and then the content, oldest first. A copy starts the
 * converter with the header and feeds it the content in pieces; the converter's output is appended
 * to the copy path under the copy lock, and StopRecordIfIdle ends the copy once output stops.
 */
#include "CMemPool.h"

#include "CPublicConfig.h"
#include "CTimePrint.h"
#include "tressic/Tressic.h"
#include "suite/UniqueFd.h"
#include "win32/Clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <new>
#include <unistd.h>

namespace {

const char kModule[] = "CVorla";
const char kTimesModule[] = "OpCountTimes";
const char kBadParam[] = "CreateFile Error Bad Param";
const char kBadParamFeed[] = "CreateFile Error Bad Param ";
constexpr unsigned kTargetContainer = 2;
constexpr unsigned kTargetMp4 = 5;
constexpr int kStreamData = 2;

// Loops over partial writes and retries when a write is interrupted; a write that returns zero or
// an error ends with false.
bool WriteAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t done = write(fd, data, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        length -= static_cast<size_t>(done);
    }
    return true;
}

// Files of the ring are opened without following a link and readable by the user only.
int OpenForWrite(const std::string &path, int flags)
{
    // With O_NOFOLLOW the open fails when the last part of the path is a symbolic link; the 0600
    // mode applies only when the file is created.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | flags, 0600);
}

} // namespace

CMemPool::CMemPool()
{
    m_ferrow.SetProcType(CFerrow::EN_PROC_DIRECT);
}

CMemPool::~CMemPool()
{
    // The converter's callbacks use this pool: stop it before the members go.
    m_ferrow.Stop();
    Free();
}

double CMemPool::ResizeThreshold(int capacity)
{
    struct Band {
        int upTo;
        double threshold;
    };
    static const Band bands[] = {{512000, 0.001}, {1048576, 0.005}, {3145728, 0.01},
                                 {5242879, 0.03}, {10485759, 0.06}, {26214399, 0.07}};
    for (const Band &band : bands)
        if (capacity <= band.upTo)
            return band.threshold;
    return 0.1;
}

// The deleter carries the mapping's length, so munmap gets the size that mmap was given.
void CMemPool::FreeRing::operator()(char *ring) const
{
    if (ring)
        munmap(ring, length);
}

// A capacity of zero or less, or a failed mmap, gives an empty Ring, which callers test with
// !ring. Anonymous pages start out zeroed.
CMemPool::Ring CMemPool::mapRing(int capacity)
{
    if (capacity <= 0)
        return Ring();
    const size_t length = static_cast<size_t>(capacity);
    void *ring = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (ring == MAP_FAILED)
        return Ring();
    return Ring(static_cast<char *>(ring), FreeRing{length});
}

// Faults in pages from m_iTouchedEnd up to end, rounded up to a 64 KiB chunk and capped at the
// capacity. For example, with nothing touched and end 70000, it populates 131072 bytes.
// m_iTouchedEnd only grows until allocate or reallocate sets it again. The unsupported flag is
// static, so one EINVAL turns this off for every pool; other errors only skip this call.
void CMemPool::touchUpTo(int end)
{
#ifdef MADV_POPULATE_WRITE
    // A fault per page costs far more than one call per chunk on virtual
    // machines; the chunk bounds what is resident ahead of the data.
    constexpr int kTouchChunk = 64 * 1024;
    static std::atomic<bool> unsupported{false};
    if (end <= m_iTouchedEnd || unsupported.load(std::memory_order_relaxed))
        return;
    const int64_t rounded = (int64_t(end) + kTouchChunk - 1) / kTouchChunk * kTouchChunk;
    const int newEnd = static_cast<int>(std::min<int64_t>(rounded, m_iCapacity));
    if (madvise(m_pRing.get() + m_iTouchedEnd, static_cast<size_t>(newEnd - m_iTouchedEnd), MADV_POPULATE_WRITE) != 0) {
        // An older kernel: the writes fault the pages in as before.
        if (errno == EINVAL)
            unsupported.store(true, std::memory_order_relaxed);
        return;
    }
    m_iTouchedEnd = newEnd;
#else
    (void)end;
#endif
}

// The old mapping, if any, is unmapped when m_pRing is replaced, and its content is dropped.
bool CMemPool::allocate(int capacity)
{
    Ring ring = mapRing(capacity);
    if (!ring)
        return false;
    m_pRing = std::move(ring);
    m_iCapacity = capacity;
    m_iTouchedEnd = 0;
    m_iWritePos = 0;
    m_bWrapped = false;
    return true;
}

// Splits the content into two spans in write order. Example: capacity 100, write position 30,
// wrapped gives older = bytes 30 to 99 (70 bytes) and newer = bytes 0 to 29. A ring that never
// wrapped has all of its content in older, and newer is empty.
void CMemPool::Stretches(const char *ring, int capacity, int writePos, bool wrapped, Stretch &older, Stretch &newer)
{
    if (wrapped) {
        older = {ring + writePos, capacity - writePos};
        newer = {ring, writePos};
    } else {
        older = {ring, writePos};
        newer = {ring, 0};
    }
}

std::string CMemPool::Content() const
{
    if (!m_pRing)
        return std::string();
    Stretch older, newer;
    Stretches(m_pRing.get(), m_iCapacity, m_iWritePos, m_bWrapped, older, newer);
    std::string content(older.data, static_cast<size_t>(older.length));
    content.append(newer.data, static_cast<size_t>(newer.length));
    return content;
}

// If the new mapping fails, the old ring is left as it was and false is returned. Otherwise the
// newest bytes are kept. Example: capacity 100, wrapped at 30, new capacity 50 gives keepNewer 30
// and keepOlder min(70, 20) = 20. Bytes 80 to 99 and then 0 to 29 are copied, and the write
// position becomes 50, unwrapped.
bool CMemPool::reallocate(int capacity)
{
    Ring ring = mapRing(capacity);
    if (!ring)
        return false;
    Stretch older, newer;
    Stretches(m_pRing.get(), m_iCapacity, m_iWritePos, m_bWrapped, older, newer);
    // The newest bytes that fit, in content order.
    const int keepNewer = std::min(newer.length, capacity);
    const int keepOlder = std::min(older.length, capacity - keepNewer);
    memcpy(ring.get(), older.data + older.length - keepOlder, static_cast<size_t>(keepOlder));
    memcpy(ring.get() + keepOlder, newer.data + newer.length - keepNewer, static_cast<size_t>(keepNewer));
    m_pRing = std::move(ring);
    m_iWritePos = keepOlder + keepNewer;
    m_iCapacity = capacity;
    // The page of the copy's end is resident, not the chunk beyond it.
    const int page = static_cast<int>(sysconf(_SC_PAGESIZE));
    m_iTouchedEnd = std::min(capacity, (m_iWritePos + page - 1) / page * page);
    m_bWrapped = false;
    return true;
}

// Acts only while growable and below kGrowLimit, when the block does not fit after the write
// position. The capacity doubles until the room exceeds the block. Example: capacity 1000, write
// position 900, unwrapped, block 200 gives used 900; 1000 leaves 100 free, so the capacity becomes
// 2000 with 1100 free. Going past the limit clamps to it and ends growth; if reallocate fails, the
// block wraps in the old ring.
void CMemPool::grow(int length)
{
    if (!m_bGrowable || !m_pRing)
        return;
    if (length <= m_iCapacity - m_iWritePos || m_iCapacity >= kGrowLimit)
        return;
    // After the move the content starts at 0, so the room left is measured from its end.
    const int64_t used = m_bWrapped ? m_iCapacity : m_iWritePos;
    int64_t capacity = m_iCapacity;
    while (capacity - used <= length && capacity < kGrowLimit)
        capacity *= 2;
    if (capacity > kGrowLimit) {
        capacity = kGrowLimit;
        m_bGrowable = false;
    }
    reallocate(static_cast<int>(capacity));
}

// Precondition: length > m_iCapacity. The ring ends up holding the block's tail and is full and
// unwrapped, so Stretches returns the whole ring as older.
void CMemPool::placeLongBlock(const char *data, int length)
{
    // Only the newest ring-size bytes of the block fit; nothing goes past the ring.
    memcpy(m_pRing.get(), data + length - m_iCapacity, static_cast<size_t>(m_iCapacity));
    m_iWritePos = m_iCapacity;
    m_bWrapped = false;
}

// The first call maps kFirstSize, even if data is null. A failed mapping leaves m_bInit false, so
// the next call tries again.
bool CMemPool::InputData(const char *data, int length)
{
    if (!m_bInit) {
        if (!allocate(kFirstSize))
            return false;
        m_bGrowable = true;
        m_bInit = true;
    }
    if (!m_pRing || !data || length <= 0)
        return false;
    grow(length);
    const int room = m_iCapacity - m_iWritePos;
    // In the wrap and long-block cases the touch reaches the capacity; bytes before the write
    // position were touched as they were first written.
    touchUpTo(length <= room ? m_iWritePos + length : m_iCapacity);
    if (length <= room) {
        memcpy(m_pRing.get() + m_iWritePos, data, static_cast<size_t>(length));
        m_iWritePos += length;
    } else if (length > m_iCapacity) {
        placeLongBlock(data, length);
    } else {
        memcpy(m_pRing.get() + m_iWritePos, data, static_cast<size_t>(room));
        memcpy(m_pRing.get(), data + room, static_cast<size_t>(length - room));
        m_iWritePos = length - room;
        m_bWrapped = true;
    }
    return true;
}

// The growable flag is set even when nothing else happens. Nothing is resized before the first
// data or for a length of zero or less. A length above kGrowLimit is clamped to it, unless the
// ring is already at the limit. Changes within ResizeThreshold are ignored.
void CMemPool::Resize(int length, bool growable)
{
    m_bGrowable = growable;
    if (!m_bInit || length <= 0)
        return;
    if (length > kGrowLimit) {
        if (m_iCapacity >= kGrowLimit)
            return;
        length = kGrowLimit;
    }
    if (!m_pRing || m_iCapacity <= 0)
        return;
    const double change = std::abs(double(length) - double(m_iCapacity)) / double(m_iCapacity);
    if (change <= ResizeThreshold(m_iCapacity))
        return;
    reallocate(length);
}

void CMemPool::SetGrowable(bool growable)
{
    m_bGrowable = growable;
}

// The mapping, the capacity and m_bInit stay, so the next InputData writes from 0 into the same
// ring.
void CMemPool::Clear()
{
    // Past the write position of a ring that never wrapped, the bytes are still zero.
    if (m_pRing)
        memset(m_pRing.get(), 0, static_cast<size_t>(m_bWrapped ? m_iCapacity : m_iWritePos));
    m_iWritePos = 0;
    m_bWrapped = false;
}

// Clearing m_bInit makes the next InputData map kFirstSize again and turn growth back on.
void CMemPool::Free()
{
    m_pRing.reset();
    m_iCapacity = 0;
    m_iWritePos = 0;
    m_bInit = false;
    m_bWrapped = false;
}

// Kept for the next startRecord: the watermark flag goes to Start, and the key goes to
// SetSecretKey.
void CMemPool::SetMarkParam(bool watermark, const std::string &key)
{
    m_bWaterMark = watermark;
    m_strKey = key;
}

// Truncates the file and writes the header, then the content oldest first. The result is false if
// the pool was never initialised, if any write fails or if the close fails.
bool CMemPool::WriteToFile(const char *header, int headerLength, const std::string &path)
{
    if (!m_bInit || !header || headerLength <= 0 || path.empty()) {
        TressicLog(TRESSIC_ERROR, kModule, "%s", kBadParam);
        return false;
    }
    suite::UniqueFd file(OpenForWrite(path, O_TRUNC));
    if (file.Get() < 0) {
        TressicLog(TRESSIC_ERROR, kModule, "CreateFile Error [%s][%d]", path.c_str(), errno);
        return false;
    }
    bool ok = WriteAll(file.Get(), header, static_cast<size_t>(headerLength));
    TressicLog(TRESSIC_ERROR, kModule, "是否覆盖内存%d", m_bWrapped ? 1 : 0);
    if (m_pRing) {
        Stretch older, newer;
        Stretches(m_pRing.get(), m_iCapacity, m_iWritePos, m_bWrapped, older, newer);
        ok = ok && WriteAll(file.Get(), older.data, static_cast<size_t>(older.length)) &&
             WriteAll(file.Get(), newer.data, static_cast<size_t>(newer.length));
    }
    return file.Close() && ok;
}

void CMemPool::StopRecord()
{
    m_ferrow.Stop();
}

bool CMemPool::IsRecording() const
{
    return m_ferrow.IsStart();
}

// The failure text only selects the log line. The header is handed to the converter before it
// starts.
bool CMemPool::startCopy(const QString &text, int width, int height, const char *header, int headerLength,
                         const std::string &path, const char *failure)
{
    if (!m_bInit || !header || headerLength <= 0 || path.empty()) {
        TressicLog(TRESSIC_ERROR, kModule, "%s", failure);
        return false;
    }
    // The earlier copy's converter is stopped before the path changes, so none
    // of its output reaches the new file.
    m_ferrow.Stop();
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        m_strCopyPath = path;
    }
    m_ferrow.SetHeader(header, headerLength);
    startRecord(text, width, height);
    return true;
}

// touch resets the idle clock, so StopRecordIfIdle does not end the new copy at once. Both
// callback shapes are registered with this pool as their user, and the output format follows the
// configuration.
bool CMemPool::startRecord(const QString &text, int width, int height)
{
    if (m_ferrow.IsStart()) {
        TressicLog(TRESSIC_ERROR, kModule, "Record file is converting");
        return false;
    }
    m_ferrow.SetWatermark(text.toStdString(), static_cast<unsigned>(std::max(width, 0)),
                          static_cast<unsigned>(std::max(height, 0)));
    m_ferrow.SetSecretKey(m_strKey.c_str(), kKeyLength);
    m_ferrow.SetDataCallBack(static_cast<CFerrow::ConvertDataCallBack>(&CMemPool::ConvertOutput), this);
    m_ferrow.SetDataCallBack(static_cast<CFerrow::TransformDataCallBack>(&CMemPool::TransformOutput), this);
    const unsigned target = CPublicConfig::GetInstance()->IsStandardMp4() ? kTargetMp4 : kTargetContainer;
    const int result = m_ferrow.Start(nullptr, false, m_bWaterMark, target);
    TressicLog(TRESSIC_INFO, kModule, "StartRecord mark iRet = %d", result);
    touch();
    return result == 0;
}

bool CMemPool::StartRecordWithMarkAsyn(const QString &text, int width, int height, const char *header, int headerLength,
                                       const std::string &path)
{
    return startCopy(text, width, height, header, headerLength, path, kBadParam);
}

// Cuts the span into pieces of at most kFeedChunk. Pieces of full size are tagged maxTag, and the
// last, shorter piece is tagged minTag. A span of exactly one chunk is fed as a single minTag
// piece. Each piece updates the idle clock, so a long feed is not taken for idleness.
void CMemPool::feed(const Stretch &stretch, const char *maxTag, const char *minTag)
{
    int offset = 0;
    int left = stretch.length;
    while (left > 0) {
        const bool full = left > kFeedChunk;
        const int size = full ? kFeedChunk : left;
        const char *tag = full ? maxTag : minTag;
        int result = 0;
        {
            CTimePrint timing(__LINE__, "CMemPool::feed", tag, 0);
            result = m_ferrow.InputData(kStreamData, stretch.data + offset, static_cast<unsigned>(size));
        }
        TressicLog(TRESSIC_INFO, kTimesModule, "%s, oncesize = %d, ret = %d", tag, size, result);
        touch();
        offset += size;
        left -= size;
    }
}

// The owner's lock is held only while the whole ring and its write state are copied. Feeding then
// runs on the snapshot outside the lock, so the data thread can keep writing. A failed allocation
// returns false without feeding.
bool CMemPool::WriteToFileWidthMarkAsyn(std::mutex &ownerLock)
{
    // The copy's own snapshot, freed once fed: a ring grows to tens of
    // megabytes, and copies are rare.
    std::unique_ptr<char[]> snapshot;
    bool wrapped = false;
    Stretch older, newer;
    {
        std::lock_guard<std::mutex> lock(ownerLock);
        if (!m_bInit) {
            TressicLog(TRESSIC_ERROR, kModule, "%s", kBadParamFeed);
            return false;
        }
        if (!m_pRing)
            return false;
        snapshot.reset(new (std::nothrow) char[static_cast<size_t>(m_iCapacity)]);
        if (!snapshot)
            return false;
        memcpy(snapshot.get(), m_pRing.get(), static_cast<size_t>(m_iCapacity));
        wrapped = m_bWrapped;
        Stretches(snapshot.get(), m_iCapacity, m_iWritePos, wrapped, older, newer);
    }
    if (wrapped)
        TressicLog(TRESSIC_INFO, kTimesModule, "InputData totalsize =%d", older.length);
    feedContent(older, newer, wrapped);
    return true;
}

// The synchronous form starts the copy and feeds the live ring without a lock or a snapshot, so no
// InputData may run meanwhile.
bool CMemPool::WriteToFileWidthMark(const QString &text, int width, int height, const char *header, int headerLength,
                                    const std::string &path)
{
    if (!startCopy(text, width, height, header, headerLength, path, kBadParamFeed))
        return false;
    if (!m_pRing)
        return false;
    Stretch older, newer;
    Stretches(m_pRing.get(), m_iCapacity, m_iWritePos, m_bWrapped, older, newer);
    feedContent(older, newer, m_bWrapped);
    return true;
}

// An unwrapped ring's newer span is empty, so only older is fed.
void CMemPool::feedContent(const Stretch &older, const Stretch &newer, bool wrapped)
{
    // A wrapped ring whose write position stands at its end is still fed whole.
    if (wrapped) {
        feed(older, "InputData Right Max", "InputData Right Min");
        feed(newer, "InputData Left Max", "InputData Left Min");
    } else {
        feed(older, "InputData Total Max", "InputData Total Min");
    }
    touch();
}

// Returns true and stops the converter once kIdleMs have passed since the last output or feed. The
// output callbacks take the copy lock, so Stop is called after it is released.
bool CMemPool::StopRecordIfIdle()
{
    {
        std::lock_guard<std::mutex> lock(m_copyMutex);
        if (win32::GetTickCount64() - m_lastOutput < kIdleMs)
            return false;
    }
    m_ferrow.Stop();
    return true;
}

std::string CMemPool::GetCopyPath() const
{
    std::lock_guard<std::mutex> lock(m_copyMutex);
    return m_strCopyPath;
}

void CMemPool::touch()
{
    std::lock_guard<std::mutex> lock(m_copyMutex);
    m_lastOutput = win32::GetTickCount64();
}

// The copy file is opened in append mode for each chunk and closed again. With no path set the
// output is dropped, but it still counts as activity. Write errors are ignored.
void CMemPool::appendOutput(const unsigned char *data, unsigned int length)
{
    std::lock_guard<std::mutex> lock(m_copyMutex);
    if (!m_strCopyPath.empty()) {
        suite::UniqueFd file(OpenForWrite(m_strCopyPath, O_APPEND));
        if (file.Get() >= 0)
            WriteAll(file.Get(), reinterpret_cast<const char *>(data), length);
    }
    m_lastOutput = win32::GetTickCount64();
}

// Both converter callback shapes forward here. A null user or data pointer, or a zero length, is
// ignored.
void CMemPool::ConvertOutput(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
{
    if (user && data && length > 0)
        static_cast<CMemPool *>(user)->appendOutput(data, length);
}

void CMemPool::TransformOutput(unsigned short, unsigned short, unsigned char *data, unsigned int length, void *user)
{
    if (user && data && length > 0)
        static_cast<CMemPool *>(user)->appendOutput(data, length);
}
