// Memory ring of instant replay: the window's converted stream, appended
// block by block, kept near the bytes of the last seconds, and written out as
// the plain data file the replay plays and as a watermarked copy made by a
// converter of its own.
//
// Threads: the ring has no lock of its own; its owner (CInstancePlay) holds
// its lock around append, resize, clear, the data file and the copy starts,
// and passes that lock to WriteToFileWidthMarkAsyn, which takes only the
// snapshot under it and feeds the snapshot on a pool thread without it. The
// copy's converter calls back on its own threads; those callbacks touch only
// the copy path and the last output tick, both under the pool's small copy
// lock, which is never held across a converter call.
#pragma once

#include "ferrow/CFerrow.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

class CMemPool {
public:
    static constexpr int kFirstSize = 5242880;  // first allocation, 5 MiB
    static constexpr int kGrowLimit = 47185920; // growth stops at 45 MiB
    static constexpr int kFeedChunk = 1048576;  // the copy is fed in 1 MiB chunks
    // The copy counts as finished once it has had no output or input for this long.
    static constexpr uint64_t kIdleMs = 200;
    static constexpr int kKeyLength = 128;

    CMemPool();
    virtual ~CMemPool();
    CMemPool(const CMemPool &) = delete;
    CMemPool &operator=(const CMemPool &) = delete;

    bool InputData(const char *data, int length);
    void Resize(int length, bool growable);
    void SetGrowable(bool growable);
    void Clear();
    void Free();
    void SetMarkParam(bool watermark, const std::string &key);

    // Header and ring content, oldest first, into a file that exists and
    // belongs to the caller (opened without following links, truncated).
    bool WriteToFile(const char *header, int headerLength, const std::string &path);
    // Starts the copy's converter on the given header, output appended to path.
    bool StartRecordWithMarkAsyn(const QString &text, int width, int height, const char *header, int headerLength,
                                 const std::string &path);
    // Feeds a snapshot of the ring to the copy; the snapshot is taken under ownerLock.
    bool WriteToFileWidthMarkAsyn(std::mutex &ownerLock);
    // Starts the copy and feeds the ring itself at once (caller holds its lock).
    bool WriteToFileWidthMark(const QString &text, int width, int height, const char *header, int headerLength,
                              const std::string &path);
    // False while the copy had output or input within kIdleMs; otherwise stops
    // its converter and answers true.
    bool StopRecordIfIdle();
    // Stops the copy's converter now (no lock of the owner may be held: the
    // stop waits for the converter's callbacks).
    void StopRecord();
    bool IsRecording() const;

    // State, for the owner's checks and tests.
    bool IsInitialised() const { return m_bInit; }
    int GetCapacity() const { return m_iCapacity; }
    int GetWritePos() const { return m_iWritePos; }
    bool IsWrapped() const { return m_bWrapped; }
    bool IsGrowable() const { return m_bGrowable; }
    // Bytes held, oldest first.
    std::string Content() const;
    std::string GetCopyPath() const;
    // Relative change a resize needs at this capacity.
    static double ResizeThreshold(int capacity);

private:
    struct Stretch {
        const char *data;
        int length;
    };
    // The older and the newer stretch of a ring in content order.
    static void Stretches(const char *ring, int capacity, int writePos, bool wrapped, Stretch &older, Stretch &newer);
    bool allocate(int capacity);
    void grow(int length);
    // Replaces the ring by one of capacity bytes holding the newest content that fits.
    bool reallocate(int capacity);
    void placeLongBlock(const char *data, int length);
    bool startCopy(const QString &text, int width, int height, const char *header, int headerLength,
                   const std::string &path, const char *failure);
    bool startRecord(const QString &text, int width, int height);
    void feed(const Stretch &stretch, const char *maxTag, const char *minTag);
    void feedContent(const Stretch &older, const Stretch &newer, bool wrapped);
    void touch();
    void appendOutput(const unsigned char *data, unsigned int length);
    static void ConvertOutput(unsigned int dataType, unsigned int reserved, unsigned char *data, unsigned int length,
                              void *user);
    static void TransformOutput(unsigned short dataType, unsigned short reserved, unsigned char *data,
                                unsigned int length, void *user);

    bool m_bInit = false;
    int m_iWritePos = 0;
    struct FreeRing {
        size_t length; // of the mapping
        void operator()(char *ring) const;
    };
    using Ring = std::unique_ptr<char[], FreeRing>;
    // Mapped for itself: the system hands out zero pages as they are first
    // written, so a fresh ring costs nothing until data arrives, and a freed
    // one goes straight back (the ring is freed when a live view stops; from
    // the allocator a ring of a few megabytes would come out of its pools,
    // zeroed page by page, once freed blocks that size had raised its
    // threshold for mapping).
    static Ring mapRing(int capacity);
    // Makes the ring's pages up to `end` resident a chunk at a time, ahead of
    // the writes: one call per chunk instead of a page fault per page.
    void touchUpTo(int end);
    Ring m_pRing;
    int m_iCapacity = 0;
    int m_iTouchedEnd = 0; // the ring's first bytes known resident
    bool m_bGrowable = false;
    bool m_bWaterMark = false;
    CFerrow m_ferrow;
    std::string m_strKey;
    bool m_bWrapped = false;
    // Copy path and last output tick (copy lock).
    mutable std::mutex m_copyMutex;
    std::string m_strCopyPath;
    uint64_t m_lastOutput = 0;
};
