// A SQLite file layer over the default one that gathers the page writes of
// a database file into writes of up to kBatchBytes. The keyed files have
// 1024-byte pages, and the save at quit writes a fresh file page by page,
// partly out of order (pages of the index among the rows' pages, each
// written when the cache evicts it): pages are kept in a window of slots
// of kBatchBytes (at most 384 KiB) that moves up the file with the writes,
// and a slot goes out in as few writes as its kept runs, whole pages of
// the system's cache instead of a quarter at a time. Kept bytes are
// written before anything else reaches the file (a read, a lock change, a
// sync, the commit's sync request, a close, a write over them). A failed
// write fails that call and every later one that writes or waits for the
// writes: a commit whose pages did not all reach the file fails.
// Every kWriteBehindBytes written, the disk is asked to start writing them
// out (not waited for), so the flush of a large save finds most of its
// pages already written. Log, journal and temporary files pass straight
// through.
// For that it keeps a second descriptor of a database file, closed after
// the library's close (any close drops the process's locks on the file):
// a file opened through this layer is open once in the process.
// Thread contract: as the default layer; a file is used by one connection.
#pragma once

class BatchedWriteVfs {
public:
    // The layer's name for sqlite3_open_v2; registered on the first call,
    // not as the default.
    static const char *Name();
    // The default layer writes at most 128 KiB less one byte per call.
    static constexpr int kBatchBytes = 64 * 1024;
    static constexpr int kWriteBehindBytes = 1024 * 1024;
};
