// The two converters as a table of functions, so that tests can put a
// converter that misbehaves (stays busy, fails to start) in their place.
#pragma once

#include "ferrow/FerrowTestHooks.h"
#include "hestra/Hestra.h"
#include "quennel/Quennel.h"

namespace ferrow {

struct FerrowBackend {
    QN_HANDLE (*QN_CreateHandle)();
    int (*QN_SetSourceSessionInfo)(QN_HANDLE, int, const QN_SOURCE_SESSION_INFO *);
    int (*QN_SetTargetMediaInfo)(QN_HANDLE, const QN_TARGET_MEDIA_INFO *);
    int (*QN_RegisterTargetDataCallback)(QN_HANDLE, QNTargetDataCallback, void *);
    int (*QN_SetExtendInfo)(QN_HANDLE, const QN_EXTEND_INFO *);
    int (*QN_SetPostProcInfo)(QN_HANDLE, int, const QN_POSTPROC_INFO *, int);
    int (*QN_SetDecryptKey)(QN_HANDLE, int, const char *, int);
    int (*QN_Start)(QN_HANDLE, void *, const char *);
    int (*QN_InputSourceData)(QN_HANDLE, int, const char *, unsigned int);
    int (*QN_Stop)(QN_HANDLE);
    int (*QN_DestroyHandle)(QN_HANDLE);

    int (*HESTRA_Create)(HESTRA_HANDLE *, const HESTRA_CREATE_PARAM *);
    int (*HESTRA_SetEncryptKey)(HESTRA_HANDLE, int, const char *, int);
    int (*HESTRA_EnableCapacity)(HESTRA_HANDLE, const HESTRA_CAPACITY *);
    int (*HESTRA_Start)(HESTRA_HANDLE, void *, const char *);
    int (*HESTRA_RegisterDetailDataCallBack)(HESTRA_HANDLE, HestraDetailDataCallBack, void *);
    int (*HESTRA_InputData)(HESTRA_HANDLE, int, const char *, unsigned int);
    int (*HESTRA_Stop)(HESTRA_HANDLE);
    int (*HESTRA_Release)(HESTRA_HANDLE);

    // The real converters.
    static const FerrowBackend &Real();
};

// How feeding a busy converter and a queued stop behave.
struct FerrowTiming {
    int busyTries = 500;      // feeds of one block before it counts as lost
    int busyPauseMs = 4;      // pause between two feeds of a busy converter
    int stopPauseMs = 1000;   // pause of a queued stop before it stops
    int drainLimitMs = 15000; // longest wait for the queue to drain
    // While a stream flows, how long its blocks may wait to go in one batch
    // (0: each block wakes the worker). Every wake-up of a thread costs more
    // than converting a small block; a stop or drain never waits for it.
    int batchMs = 200;
};

// The table and timing that objects created from now on use (null: the
// real converters / the defaults). For tests.
void SetBackendForTest(const FerrowBackend *backend);
void SetTimingForTest(const FerrowTiming *timing);
const FerrowBackend &CurrentBackend();
FerrowTiming CurrentTiming();
FerrowTestHooks CurrentTestHooks();

} // namespace ferrow
