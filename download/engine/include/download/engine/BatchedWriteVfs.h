// A SQLite file layer over the default one that gathers consecutive page
// writes of a database file into one write of up to kBatchBytes. The keyed
// files have 1024-byte pages, so the save at quit, which writes a fresh
// file page after page, made one system call per page. Gathered bytes are
// written before anything else reaches the file (a read, a lock change,
// a sync, the commit's sync request, a close), and a failed write fails
// that call: a commit whose pages did not all reach the file fails.
// Log, journal and temporary files pass straight through.
// Thread contract: as the default layer; a file is used by one connection.
#pragma once

class BatchedWriteVfs {
public:
    // The layer's name for sqlite3_open_v2; registered on the first call,
    // not as the default.
    static const char *Name();
    // The default layer writes at most 128 KiB less one byte per call.
    static constexpr int kBatchBytes = 64 * 1024;
};
