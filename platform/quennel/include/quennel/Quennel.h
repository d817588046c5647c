// Format conversion: turns a stream of our container (possibly encrypted)
// into a plain copy of the container (target 2) or an MP4 file (target 5),
// copying the H.264 stream, or, with watermark items, decoding, drawing the
// texts and encoding again. Output goes to a file or to the data callback.
// Input is queued to the converter's own thread; QN_E_BUSY answers a block
// while the queue is full. Output callbacks run on that thread (the last ones
// of a stop on the stopping thread), without the layer's locks held.
//
// Callback rule: QN_Stop, QN_DestroyHandle and detaching the callback
// (QN_RegisterTargetDataCallback) return only once no callback they cut off
// runs, however long that takes; from inside the callback itself they do not
// wait for it, and nothing is called once it has returned. A caller must not
// hold, while calling them, a lock its callback takes (a deadlock: a wait over
// 5 s is logged as a warning naming the converter and the thread).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int QN_HANDLE; // 0 = none

enum {
    QN_OK = 0,
    QN_E_PARA = (int)0x80000001,
    QN_E_BUSY = (int)0x80000002,
    QN_E_HANDLE = (int)0x80000003,
    QN_E_ORDER = (int)0x80000004,
    QN_E_TARGET = (int)0x80000005,
    QN_E_KEY = (int)0x80000006,
    QN_E_FILE = (int)0x80000007,
    QN_E_CODEC = (int)0x80000008,
    QN_E_NO_PICTURE = (int)0x80000009 // QN_Stop: no picture could be converted (no decodable key frame)
};

enum { QN_TARGET_STREAM = 2, QN_TARGET_MP4 = 5 };

typedef struct {
    int nSessionType;    // 1
    int nHeaderLen;      // 40
    const char *pHeader; // the source's stream header
    int nReserved[3];
} QN_SOURCE_SESSION_INFO;

typedef struct {
    int nCodec; // 0x100 H.264
    int nReserved0;
    int nReserved1;
    float fFrameRate; // 0: as the source
    short nReserved2, nReserved3;
    int nReserved[35];
} QN_VIDEO_INFO;

typedef struct {
    int nCodec; // 0x2001
    int nReserved0;
    unsigned short nChannels;
    unsigned short nBitsPerSample;
    int nSampleRate;
    int nBitRate;
    int nReserved[55];
} QN_AUDIO_INFO;

typedef struct {
    int nTargetType; // 2 our container, 5 MP4
    int nVideoCount;
    int nAudioCount;
    int nReserved;
    QN_VIDEO_INFO video;
    QN_AUDIO_INFO audio;
} QN_TARGET_MEDIA_INFO;

typedef struct {
    int nReserved0, nReserved1;
    int nMode; // 2
    int nReserved2;
    int nBufferSize; // bytes of input the converter may queue
    int nReserved3, nReserved4;
    int nInterval;
    int nReserved5[3];
    int nFlags;
    int nReserved6[6];
} QN_EXTEND_INFO;

// One watermark text, laid out as the callers fill it.
typedef struct {
    int nX, nY;                 // pixels; nY is the text's baseline
    unsigned short szText[128]; // UTF-16, NUL-terminated
    unsigned char byColor[3];   // R, G, B
    unsigned char byReserved;
    float fTransparency;  // 0 opaque .. 1 invisible
    int nFontSize;        // pixels
    char szFontPath[256]; // a font file; the system font is used when it cannot be loaded
    float fReserved;
    unsigned char byReserved2[32];
} QN_WATERMARK_ITEM;

typedef struct {
    QN_WATERMARK_ITEM *pItems;
    int nItemCount;
    int nReserved[7];
} QN_POSTPROC_INFO;

// dataType 1: the start of the output (stream header or MP4 header), 2: data.
typedef void (*QNTargetDataCallback)(unsigned int dataType, unsigned int reserved, const unsigned char *data,
                                     unsigned int length, void *user);

QN_HANDLE QN_CreateHandle(void);
int QN_SetSourceSessionInfo(QN_HANDLE handle, int sessionType, const QN_SOURCE_SESSION_INFO *info);
int QN_SetTargetMediaInfo(QN_HANDLE handle, const QN_TARGET_MEDIA_INFO *info);
int QN_RegisterTargetDataCallback(QN_HANDLE handle, QNTargetDataCallback callback, void *user);
int QN_SetExtendInfo(QN_HANDLE handle, const QN_EXTEND_INFO *info);
int QN_SetPostProcInfo(QN_HANDLE handle, int type, const QN_POSTPROC_INFO *info, int size);
// Key: bytes up to the first zero count; 128 zero bytes mean no key.
int QN_SetDecryptKey(QN_HANDLE handle, int keyType, const char *key, int keyLength);
// path: output file, or null for callback output.
int QN_Start(QN_HANDLE handle, void *reserved, const char *path);
int QN_InputSourceData(QN_HANDLE handle, int dataType, const char *data, unsigned int length);
// Writes out what is queued and finishes the output; no callback after it.
// While another thread's stop is still draining, waits for it to end.
int QN_Stop(QN_HANDLE handle);
// Stops as QN_Stop and frees the handle; no callback runs after it returns.
// From inside the callback the rest goes to the file only.
int QN_DestroyHandle(QN_HANDLE handle);

#ifdef __cplusplus
}
#endif
