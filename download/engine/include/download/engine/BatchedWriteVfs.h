// A SQLite file layer over the default one that gathers consecutive page
// writes of a database file into one write of up to kBatchBytes. The keyed
// files have 1024-byte pages, so the save at quit, which writes a fresh
// file page after page, made one system call per page. Gathered bytes are
// written before anything else reaches the file (a read, a lock change,
// a sync, the commit's sync request, a close), and a failed write fails
// that call: a commit whose pages did not all reach the file fails.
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
