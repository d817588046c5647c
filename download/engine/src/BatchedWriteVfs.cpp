#include "download/engine/BatchedWriteVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

sqlite3_vfs *g_real = nullptr;
sqlite3_vfs g_vfs;
std::once_flag g_once;

// Pages of a database file kept for writing, in a window of kSlots slots
// of kBatchBytes that follows the writes up the file from base. The library
// writes a fresh file's pages out of order: runs of a table's pages, and
// among them pages of the index, each written when its cache evicts it, up
// to a cache's size behind. A slot's kept runs are written when the window
// moves past it, so most slots go out whole in one write.
struct Window {
    static constexpr int kGrain = 512; // the smallest page there is
    static constexpr int kGrains = BatchedWriteVfs::kBatchBytes / kGrain;
    // Reaches past the fresh file's page cache (SqlMgr's 256 KiB).
    static constexpr int kSlots = 6;

    struct Slot {
        unsigned char *bytes;
        std::bitset<kGrains> kept;
    };
    Slot slots[kSlots];
    // The slot at base; the others follow it round.
    int first;
    sqlite3_int64 base;
    bool any;

    Slot &At(int k) { return slots[(first + k) % kSlots]; }
    static constexpr sqlite3_int64 Reach() { return sqlite3_int64(kSlots) * BatchedWriteVfs::kBatchBytes; }
};

struct File {
    sqlite3_file base;
    // The default layer's file, in the same allocation after this one.
    sqlite3_file *real;
    bool batched;
    Window window;
    // The first write that failed: every later call that writes or waits
    // for the writes fails with it (the library ignores what some calls
    // answer, and a file with a page missing must not be committed).
    int failed;
    // A descriptor of the same file that only starts its write-back (-1:
    // none), and the bytes written since the last start.
    int behind;
    sqlite3_int64 unsent;
};

constexpr int kFileSize = int((sizeof(File) + 7) / 8 * 8);

File *Of(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

const sqlite3_io_methods *Real(File *f)
{
    return f->real->pMethods;
}

// The disk writes what the save has written so far while the save goes on,
// so the flush before the rename waits for little more than the last
// pages. Only a start: a failure here shows in that flush.
void WriteBehind(File *f, int written)
{
    f->unsent += written;
    if (f->behind < 0 || f->unsent < BatchedWriteVfs::kWriteBehindBytes)
        return;
    f->unsent = 0;
    ::sync_file_range(f->behind, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int WriteRun(File *f, const void *bytes, int size, sqlite3_int64 offset)
{
    const int rc = Real(f)->xWrite(f->real, bytes, size, offset);
    if (rc == SQLITE_OK)
        WriteBehind(f, size);
    else if (f->failed == SQLITE_OK)
        f->failed = rc;
    return rc;
}

// Writes the kept runs of a slot starting at offset, and empties it.
void WriteSlot(File *f, Window::Slot &slot, sqlite3_int64 offset)
{
    int grain = 0;
    while (grain < Window::kGrains) {
        if (!slot.kept[size_t(grain)]) {
            ++grain;
            continue;
        }
        const int first = grain;
        while (grain < Window::kGrains && slot.kept[size_t(grain)])
            ++grain;
        WriteRun(f, slot.bytes + first * Window::kGrain, (grain - first) * Window::kGrain,
                 offset + sqlite3_int64(first) * Window::kGrain);
    }
    slot.kept.reset();
}

// Writes the lowest slot and moves the window up by one.
void Advance(File *f)
{
    Window &w = f->window;
    WriteSlot(f, w.At(0), w.base);
    w.first = (w.first + 1) % Window::kSlots;
    w.base += BatchedWriteVfs::kBatchBytes;
}

// Every kept page is written.
int Flush(File *f)
{
    Window &w = f->window;
    if (w.any) {
        for (int k = 0; k < Window::kSlots; ++k)
            WriteSlot(f, w.At(k), w.base + sqlite3_int64(k) * BatchedWriteVfs::kBatchBytes);
        w.any = false;
    }
    return f->failed;
}

// Keeps a write in the window, moving the window up to it; false when it
// is not kept (below the window, or not in whole grains).
bool Keep(File *f, const void *data, int amount, sqlite3_int64 offset)
{
    Window &w = f->window;
    constexpr sqlite3_int64 kSlot = BatchedWriteVfs::kBatchBytes;
    if (offset % Window::kGrain != 0 || amount % Window::kGrain != 0 || amount > kSlot)
        return false;
    if (w.any && offset < w.base)
        return false;
    // Far past the window: it starts again there.
    if (w.any && offset + amount > w.base + 2 * Window::Reach())
        Flush(f);
    if (!w.any) {
        w.base = offset / kSlot * kSlot;
        w.first = 0;
        w.any = true;
    }
    while (offset + amount > w.base + Window::Reach())
        Advance(f);
    sqlite3_int64 at = offset - w.base;
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (int left = amount; left > 0;) {
        Window::Slot &slot = w.At(int(at / kSlot));
        const int inSlot = int(at % kSlot);
        const int size = std::min(left, int(kSlot) - inSlot);
        std::memcpy(slot.bytes + inSlot, bytes, size_t(size));
        for (int grain = inSlot / Window::kGrain; grain < (inSlot + size) / Window::kGrain; ++grain)
            slot.kept.set(size_t(grain));
        bytes += size;
        at += size;
        left -= size;
    }
    return true;
}

enum class Kept { None, Some, All };

// How much of [offset, offset + amount) the window keeps.
Kept KeptOf(File *f, int amount, sqlite3_int64 offset)
{
    const Window &w = f->window;
    if (!w.any || amount <= 0 || offset + amount <= w.base || offset >= w.base + Window::Reach())
        return Kept::None;
    if (offset < w.base || offset + amount > w.base + Window::Reach() || offset % Window::kGrain != 0 ||
        amount % Window::kGrain != 0)
        return Kept::Some;
    int count = 0;
    const sqlite3_int64 first = (offset - w.base) / Window::kGrain;
    const int grains = amount / Window::kGrain;
    for (sqlite3_int64 g = first; g < first + grains; ++g)
        count += w.slots[(w.first + g / Window::kGrains) % Window::kSlots].kept[size_t(g % Window::kGrains)];
    return count == 0 ? Kept::None : count == grains ? Kept::All : Kept::Some;
}

// The kept bytes of [offset, offset + amount), all of them kept.
void CopyKept(File *f, void *out, int amount, sqlite3_int64 offset)
{
    Window &w = f->window;
    constexpr sqlite3_int64 kSlot = BatchedWriteVfs::kBatchBytes;
    sqlite3_int64 at = offset - w.base;
    auto *bytes = static_cast<unsigned char *>(out);
    for (int left = amount; left > 0;) {
        const Window::Slot &slot = w.At(int(at / kSlot));
        const int inSlot = int(at % kSlot);
        const int size = std::min(left, int(kSlot) - inSlot);
        std::memcpy(bytes, slot.bytes + inSlot, size_t(size));
        bytes += size;
        at += size;
        left -= size;
    }
}

int Close(sqlite3_file *file)
{
    File *f = Of(file);
    const int flushed = Flush(f);
    const int closed = Real(f)->xClose(f->real);
    // After the library's close: closing any descriptor of a file drops the
    // process's locks on it.
    if (f->behind >= 0)
        ::close(f->behind);
    f->behind = -1;
    for (Window::Slot &slot : f->window.slots)
        sqlite3_free(slot.bytes);
    return flushed != SQLITE_OK ? flushed : closed;
}

// A page read back while the window keeps it (the library reads pages it
// wrote out of its cache to balance the tree) comes from the window, one
// the window never had from the file; only a read of both flushes first.
int Read(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    File *f = Of(file);
    if (f->failed != SQLITE_OK)
        return f->failed;
    const Kept kept = KeptOf(f, amount, offset);
    if (kept == Kept::All) {
        CopyKept(f, out, amount, offset);
        return SQLITE_OK;
    }
    const int rc = kept == Kept::Some ? Flush(f) : SQLITE_OK;
    return rc != SQLITE_OK ? rc : Real(f)->xRead(f->real, out, amount, offset);
}

int Write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    File *f = Of(file);
    if (!f->batched)
        return Real(f)->xWrite(f->real, data, amount, offset);
    if (f->failed != SQLITE_OK)
        return f->failed;
    if (Keep(f, data, amount, offset))
        return f->failed;
    // Out of the window's reach: straight to the file; after the kept
    // pages when it covers some of them.
    const Window &w = f->window;
    const bool overlaps = w.any && offset < w.base + Window::Reach() && offset + amount > w.base;
    const int rc = overlaps ? Flush(f) : SQLITE_OK;
    return rc != SQLITE_OK ? rc : WriteRun(f, data, amount, offset);
}

int Truncate(sqlite3_file *file, sqlite3_int64 size)
{
    File *f = Of(file);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xTruncate(f->real, size);
}

int Sync(sqlite3_file *file, int flags)
{
    File *f = Of(file);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xSync(f->real, flags);
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    File *f = Of(file);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xFileSize(f->real, size);
}

int Lock(sqlite3_file *file, int level)
{
    File *f = Of(file);
    const int rc = Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file *file, int level)
{
    File *f = Of(file);
    const int rc = Flush(f);
    const int unlocked = Real(f)->xUnlock(f->real, level);
    return rc != SQLITE_OK ? rc : unlocked;
}

int CheckReservedLock(sqlite3_file *file, int *out)
{
    File *f = Of(file);
    return Real(f)->xCheckReservedLock(f->real, out);
}

// The commit's sync request comes here even with syncs off; its failure
// fails the commit. The size hint, given each time the growing file
// passes its last one, only tells the layer below the size to come: the
// window stays.
int FileControl(sqlite3_file *file, int op, void *arg)
{
    File *f = Of(file);
    const int rc = op == SQLITE_FCNTL_SIZE_HINT ? f->failed : Flush(f);
    return rc != SQLITE_OK ? rc : Real(f)->xFileControl(f->real, op, arg);
}

int SectorSize(sqlite3_file *file)
{
    File *f = Of(file);
    return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file *file)
{
    File *f = Of(file);
    return Real(f)->xDeviceCharacteristics(f->real);
}

int ShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    File *f = Of(file);
    const int rc = Flush(f);
    if (rc != SQLITE_OK)
        return rc;
    return Real(f)->iVersion >= 2 ? Real(f)->xShmMap(f->real, region, size, extend, out) : SQLITE_IOERR;
}

int ShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    File *f = Of(file);
    const int rc = Flush(f);
    if (rc != SQLITE_OK)
        return rc;
    return Real(f)->iVersion >= 2 ? Real(f)->xShmLock(f->real, offset, n, flags) : SQLITE_IOERR;
}

void ShmBarrier(sqlite3_file *file)
{
    File *f = Of(file);
    if (Real(f)->iVersion >= 2)
        Real(f)->xShmBarrier(f->real);
}

int ShmUnmap(sqlite3_file *file, int deleteFlag)
{
    File *f = Of(file);
    return Real(f)->iVersion >= 2 ? Real(f)->xShmUnmap(f->real, deleteFlag) : SQLITE_OK;
}

int Fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    File *f = Of(file);
    *out = nullptr;
    const int rc = Flush(f);
    if (rc != SQLITE_OK)
        return rc;
    return Real(f)->iVersion >= 3 ? Real(f)->xFetch(f->real, offset, amount, out) : SQLITE_OK;
}

int Unfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    File *f = Of(file);
    return Real(f)->iVersion >= 3 ? Real(f)->xUnfetch(f->real, offset, page) : SQLITE_OK;
}

const sqlite3_io_methods kMethods = {3,
                                     &Close,
                                     &Read,
                                     &Write,
                                     &Truncate,
                                     &Sync,
                                     &FileSize,
                                     &Lock,
                                     &Unlock,
                                     &CheckReservedLock,
                                     &FileControl,
                                     &SectorSize,
                                     &DeviceCharacteristics,
                                     &ShmMap,
                                     &ShmLock,
                                     &ShmBarrier,
                                     &ShmUnmap,
                                     &Fetch,
                                     &Unfetch};

int Open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    // The library's memory for it: made here, all zero.
    File *f = new (file) File();
    f->behind = -1;
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + kFileSize);
    f->real->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real->pMethods)
            f->real->pMethods->xClose(f->real);
        return rc;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) {
        // Without the window's memory, writes go straight through.
        f->batched = true;
        for (Window::Slot &slot : f->window.slots) {
            slot.bytes = static_cast<unsigned char *>(sqlite3_malloc(BatchedWriteVfs::kBatchBytes));
            f->batched = f->batched && slot.bytes;
        }
    }
    if (f->batched && name)
        f->behind = ::open(name, O_RDONLY | O_CLOEXEC);
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Everything but opening is the default layer's own.
int Delete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}
int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void *DlOpen(sqlite3_vfs *, const char *name)
{
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs *, int size, char *out)
{
    g_real->xDlError(g_real, size, out);
}
void (*DlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs *, void *handle)
{
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs *, int size, char *out)
{
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs *, int micros)
{
    return g_real->xSleep(g_real, micros);
}
int CurrentTime(sqlite3_vfs *, double *out)
{
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs *, int size, char *out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_real->xCurrentTimeInt64(g_real, out);
}

} // namespace

const char *BatchedWriteVfs::Name()
{
    static const char *const kName = "dl-batched-writes";
    std::call_once(g_once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            return;
        std::memset(&g_vfs, 0, sizeof g_vfs);
        g_vfs.iVersion = 2;
        g_vfs.szOsFile = kFileSize + g_real->szOsFile;
        g_vfs.mxPathname = g_real->mxPathname;
        g_vfs.zName = kName;
        g_vfs.xOpen = &Open;
        g_vfs.xDelete = &Delete;
        g_vfs.xAccess = &Access;
        g_vfs.xFullPathname = &FullPathname;
        g_vfs.xDlOpen = &DlOpen;
        g_vfs.xDlError = &DlError;
        g_vfs.xDlSym = &DlSym;
        g_vfs.xDlClose = &DlClose;
        g_vfs.xRandomness = &Randomness;
        g_vfs.xSleep = &Sleep;
        g_vfs.xCurrentTime = &CurrentTime;
        g_vfs.xGetLastError = &GetLastError;
        g_vfs.xCurrentTimeInt64 = g_real->iVersion >= 2 && g_real->xCurrentTimeInt64 ? &CurrentTimeInt64 : nullptr;
        if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK)
            g_real = nullptr;
    });
    // Without the layer, the default one opens the file.
    return g_real ? kName : nullptr;
}
