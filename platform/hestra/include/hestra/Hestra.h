// Stream transform: turns a stream of our container (possibly encrypted)
// into a plain copy of the same container, to a file and/or a callback.
// Input is queued to the transform's own thread; HESTRA_E_BUSY answers a
// block while the queue is full. Output callbacks run on that thread,
// without the layer's locks held.
//
// Callback rule: HESTRA_Stop, HESTRA_Release and detaching the callback
// (HESTRA_RegisterDetailDataCallBack) return only once no callback they cut
// off runs, however long that takes; from inside the callback itself they do
// not wait for it, and nothing is called once it has returned. A caller must
// not hold, while calling them, a lock its callback takes (a deadlock: a wait
// over 5 s is logged as a warning naming the converter and the thread).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int HESTRA_HANDLE; // 0 = none

enum {
    HESTRA_OK = 0,
    HESTRA_E_PARA = (int)0x80000001,
    HESTRA_E_HANDLE = (int)0x80000002,
    HESTRA_E_ORDER = (int)0x80000003,
    HESTRA_E_FILE = (int)0x80000004,
    HESTRA_E_BUSY = (int)0x80000005,
    HESTRA_E_KEY = (int)0x80000006,
    HESTRA_E_HEADER = (int)0x80000007
};

typedef struct {
    const char *pHeader; // the source's 40-byte stream header, or null
    int nHeaderLen;
    int nTargetType; // the output is always our container
    int nReserved[5];
} HESTRA_CREATE_PARAM;

typedef struct {
    int nCapacity;
    int nReserved;
} HESTRA_CAPACITY;

// Output record: type 1 the stream header, type 2 one packet.
typedef struct {
    const char *pData;
    unsigned int nDataLen;
    unsigned short nDataType;
    unsigned short nReserved;
} HESTRA_DETAIL_DATA;

typedef void (*HestraDetailDataCallBack)(HESTRA_DETAIL_DATA *data, void *user);

int HESTRA_Create(HESTRA_HANDLE *handle, const HESTRA_CREATE_PARAM *param);
// Key: bytes up to the first zero count (callers pass 128 bytes).
int HESTRA_SetEncryptKey(HESTRA_HANDLE handle, int keyType, const char *key, int keyLength);
int HESTRA_EnableCapacity(HESTRA_HANDLE handle, const HESTRA_CAPACITY *capacity);
// path: output file (created anew), or null for callback output only.
int HESTRA_Start(HESTRA_HANDLE handle, void *reserved, const char *path);
int HESTRA_RegisterDetailDataCallBack(HESTRA_HANDLE handle, HestraDetailDataCallBack callback, void *user);
// Only type 2 (stream data) is transformed; other types are dropped.
int HESTRA_InputData(HESTRA_HANDLE handle, int dataType, const char *data, unsigned int length);
// Writes out what is queued, then stops; no callback runs after it returns.
// While another thread's stop is still draining, waits for it to end.
int HESTRA_Stop(HESTRA_HANDLE handle);
// Stops as HESTRA_Stop and frees the handle; no callback runs after it
// returns. From inside the callback the rest of the queue goes to the file
// only.
int HESTRA_Release(HESTRA_HANDLE handle);

#ifdef __cplusplus
}
#endif
