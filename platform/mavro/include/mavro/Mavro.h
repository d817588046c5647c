// Player library: plays a stream of our container (or a file of it, or an
// MP4 file) on a port, decoding on the port's own thread and presenting into
// the Qt widget that owns the native window given to Davo_Play.
//
// Davo_ functions answer non-zero for success and 0 for failure; the reason
// then comes from Davo_GetLastError(port).
//
// Callbacks: display and file-end callbacks run on the port's thread, draw
// functions on the GUI thread while the window paints; none runs with the
// layer's locks held. Callback rule: Davo_FreePort, Davo_Stop,
// Davo_CloseStream and Davo_CloseFile return only once no callback they cut
// off runs, however long that takes. From inside a callback of that port they
// do not wait for it: a freed port goes once the callback has returned, and
// nothing of it is called after that. A caller must not hold, while freeing,
// a lock its own callback takes: that is a deadlock, and a wait over 5 s is
// logged as a warning naming the port and the waiting thread.
#pragma once

class QPainter;

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long DAVO_HWND; // native window id of a Qt widget (WId); 0 = none

enum { DAVO_MAX_PORTS = 512, DAVO_STREAM_REALTIME = 0, DAVO_STREAM_FILE = 1 };

// Error codes of Davo_GetLastError.
enum {
    DAVO_NOERROR = 0,
    DAVO_ERR_PARA = 1,   // bad argument
    DAVO_ERR_ORDER = 2,  // call not valid in this state
    DAVO_ERR_PORT = 3,   // no such port
    DAVO_ERR_HEADER = 4, // not a stream header or file we read
    DAVO_ERR_KEY = 5,    // encrypted stream without the right key
    DAVO_ERR_OPEN_FILE = 6,
    DAVO_ERR_DECODE = 7,
    DAVO_ERR_BUF_OVER = 8,   // input buffer full
    DAVO_ERR_NO_PICTURE = 9, // nothing decoded yet
    DAVO_ERR_BUF_SMALL = 10,
    DAVO_ERR_NOT_SUPPORT = 11,
    DAVO_ERR_ALLOC = 12,
    DAVO_ERR_NO_PORT = 13 // all ports in use
};

// Picture record of the display callback: 32-bit fields first, so that the
// 4th and 5th are width and height and the 8th the user pointer.
typedef struct {
    int nPort;
    int nType;  // 3 = I420 picture
    int nStamp; // milliseconds, low 32 bits of the picture's time
    int nWidth;
    int nHeight;
    int nFrameRate;
    int nFrameNum;
    void *pUser;
    const char *pBuf; // null in the Ex callback (pictures are not copied out)
    int nBufLen;
    long long llTimeMs; // the picture's time, ms since 1970
} DAVO_FRAME_INFO;

typedef struct {
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
} DAVO_SYSTEM_TIME;

typedef struct {
    long left, top, right, bottom;
} DAVO_RECT;

typedef struct {
    unsigned char bSupportHardware; // 0: decoding is done in software
    unsigned char bSupportFisheye;
    unsigned char bSupportIntelligent;
    unsigned char bSupportMotion;
} DAVO_ENGINE_SUPPORT;

typedef void (*DavoDisplayCallBackEx)(DAVO_FRAME_INFO *info);
// Older form: an I420 copy of each picture.
typedef void (*DavoDisplayCallBack)(int nPort, const char *pBuf, int nSize, int nWidth, int nHeight, int nStamp,
                                    int nType, void *pReserved);
// Draw callback: called on the GUI thread while the picture is painted.
typedef void (*DavoDrawFun)(int nPort, QPainter *painter, void *pUser);
typedef void (*DavoFileEndCallBack)(int nPort, void *pUser);
typedef void (*DavoFileRefCallBack)(int nPort, void *pUser);
typedef void (*DavoFecDrawCallBack)(void *pUser, unsigned int nSubPort, unsigned int nType, QPainter *painter,
                                    unsigned int nWidth, unsigned int nHeight);

int Davo_GetPort(int *port);
int Davo_FreePort(int port);
int Davo_GetLastError(int port);
int Davo_GetEngineSupport(int port, DAVO_ENGINE_SUPPORT *support);

// Streams.
int Davo_SetStreamOpenMode(int port, int mode);
// Key: bytes up to the first zero count (callers pass 128 bytes).
int Davo_SetSecretKey(int port, int keyType, const char *key, int keyLength);
int Davo_OpenStream(int port, const char *header, int headerLength, int bufferSize);
int Davo_CloseStream(int port);
// 0 when the block was refused (no stream open, or the buffer is full).
int Davo_InputData(int port, const char *data, int length);
int Davo_GetSourceBufferRemain(int port);
int Davo_SetDecodeEngineEx(int port, int engine);
int Davo_SetDecodeFrameType(int port, int frameType);
int Davo_RenderPrivateData(int port, int dataType, int enable);
int Davo_SetDisplayCallBackEx(int port, DavoDisplayCallBackEx callback, void *user);
int Davo_SetDisplayCallBack(int port, DavoDisplayCallBack callback);
int Davo_RegisterDrawFun(int port, DavoDrawFun callback, void *user);

// Play control.
int Davo_Play(int port, DAVO_HWND window);
int Davo_Stop(int port);
int Davo_Pause(int port, int pause);
int Davo_Fast(int port);
int Davo_Slow(int port);
int Davo_PlaySoundShare(int port);
int Davo_StopSoundShare(int port);
int Davo_SetVolume(int port, unsigned short volume);
unsigned short Davo_GetVolume(int port);
int Davo_RefreshPlay(int port);
int Davo_GetPictureSize(int port, int *width, int *height);
// JPEG or BMP of the last decoded picture into buffer; *used gets its size.
int Davo_GetJPEG(int port, unsigned char *buffer, unsigned int size, unsigned int *used);
int Davo_GetBMP(int port, unsigned char *buffer, unsigned int size, unsigned int *used);
int Davo_GetSystemTime(int port, DAVO_SYSTEM_TIME *time);
// rect null (or enable 0) shows the whole picture again.
int Davo_SetDisplayRegion(int port, int regionNum, const DAVO_RECT *rect, DAVO_HWND window, int enable);

// Fisheye: a sub port shows a movable, zoomable part of the picture.
int Davo_FEC_Enable(int port);
int Davo_FEC_Disable(int port);
int Davo_FEC_SetConfig(int port, int config);
int Davo_FEC_GetPort(int port, unsigned int *subPort, int placeType, int correctType);
int Davo_FEC_DelPort(int port, unsigned int subPort);
int Davo_FEC_SetWnd(int port, unsigned int subPort, DAVO_HWND window);
int Davo_FEC_SetCallBack(int port, unsigned int subPort, DavoFecDrawCallBack callback, void *user);
int Davo_FEC_SetCorrectEffect(int port, unsigned int subPort, int level, float ratio);
// key 1 horizontal view (-1..1), 2 vertical view (-1..1), 3 zoom (0.1..1).
int Davo_FEC_GetViewParam(int port, unsigned int subPort, int key, float *value);
int Davo_FEC_SetViewParam(int port, unsigned int subPort, int key, float value);

// Files: our container (also while it grows) and MP4.
int Davo_OpenFile(int port, const char *path);
int Davo_CloseFile(int port);
int Davo_SetFileEndCallback(int port, DavoFileEndCallBack callback, void *user);
int Davo_SetFileRefCallBack(int port, DavoFileRefCallBack callback, void *user);
unsigned int Davo_GetFileTime(int port);   // seconds
unsigned int Davo_GetPlayedTime(int port); // seconds
unsigned int Davo_GetFileTotalFrames(int port);
unsigned int Davo_GetCurrentFrameNum(int port);
int Davo_SetPlayPos(int port, float position); // 0.0 - 1.0
float Davo_GetPlayPos(int port);
int Davo_OneByOne(int port);
int Davo_OneByOneBack(int port);
int Davo_SkipErrorData(int port, int skip);
int Davo_ThrowBFrameNum(int port, unsigned int count);
// First and last picture times in the packed local form: bits 26-31 year-2000,
// 22-25 month, 17-21 day, 12-16 hour, 6-11 minute, 0-5 second; 0xFFFFFFFF none.
int Davo_GetFileTimeEx(int port, unsigned int *first, unsigned int *last, unsigned int *reserved);
// The shown picture's time in the packed form.
unsigned int Davo_GetSpecialData(int port);
// Pictures handed to the older display callback (I420) to files.
int Davo_ConvertToJpegFile(const char *buffer, int size, int width, int height, int type, const char *path);
int Davo_ConvertToBmpFile(const char *buffer, int size, int width, int height, int type, const char *path);

#ifdef __cplusplus
}
#endif
