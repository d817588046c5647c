// Watermark and conversion library: takes a media stream in blocks (the
// source's 40-byte stream header first, then stream data, possibly
// encrypted), converts it to MP4 (target 5) or to a plain copy of our
// container (target 2), optionally burning a text watermark into the
// picture, and hands the output to a file or to the caller's callbacks.
//
// Each object owns one worker thread, started with the first command it
// queues. Stream data always travels through the worker's queue; Start and Stop run in the caller's thread (direct) or are
// queued to the worker behind the data (queued).
//
// Callbacks run on the converters' threads without this object's locks held.
// Once a direct Stop or the destructor returns, no data callback of the
// object runs (a queued Stop takes effect when the worker reaches it); they
// wait for a running callback however long it takes, so a caller must not
// hold, while stopping or destroying, a lock its callback takes.
#pragma once

#include <atomic>
#include <string>

#define FERROW_API __attribute__((visibility("default")))

class CTransThread;

// Start record of the one-argument Start.
struct FERROW_API ST_FERROW_PARS {
    char szHeader[40] = {}; // the source's stream header
    int nHeaderLen = 0;
    std::string strPath; // output file; empty: callbacks only
    bool bToFile = false;
    bool bWatermark = false;
    unsigned int nTargetType = 5; // 2 our container, 5 MP4
    char szKey[128] = {};         // stream key (bytes up to the first zero count)
    int nKeyLen = 0;
    std::string strWatermarkText; // UTF-8
    unsigned int nWidth = 0;
    unsigned int nHeight = 0;
};

class FERROW_API CFerrow {
public:
    enum EN_PROC_TYPE {
        EN_PROC_DIRECT = 0, // Start and Stop run in the caller's thread
        EN_PROC_QUEUED = 1  // Start and Stop are queued to the worker
    };

    // Output of the MP4 converter: data type (1 start of the output, 2 data),
    // a reserved value, the bytes, their length, the user pointer.
    typedef void (*ConvertDataCallBack)(unsigned int dataType, unsigned int reserved, unsigned char *data,
                                        unsigned int length, void *user);
    // Output of the container copy: data type (1 stream header, 2 stream
    // data), a reserved value, the bytes, their length, the user pointer.
    typedef void (*TransformDataCallBack)(unsigned short dataType, unsigned short reserved, unsigned char *data,
                                          unsigned int length, void *user);

    // InputData: earlier data blocks were lost (refused by the converter).
    enum { FERROW_E_NOT_STARTED = -1, FERROW_E_DATA_LOST = -2 };

    CFerrow();
    // Feeds what is still queued (including a queued Stop), then ends the
    // worker and stops the conversion. Bounded: gives up the rest once the
    // converter takes nothing for a while (a slow one is waited for).
    ~CFerrow();
    CFerrow(const CFerrow &) = delete;
    CFerrow &operator=(const CFerrow &) = delete;

    void SetProcType(EN_PROC_TYPE type);
    // Keeps min(length, 40) bytes, zero-padded.
    void SetHeader(const char *header, int length);
    // Keeps up to 128 bytes, up to the first zero byte. Always 0.
    int SetSecretKey(const char *key, int length);
    // Lays out the watermark for a picture of width x height; -1 for an empty text.
    int SetWatermark(const std::string &text, unsigned int width, unsigned int height);

    // Always direct. 0 when the conversion runs, else the converter's code.
    int Start(const char *path, bool toFile, bool watermark, unsigned int targetType);
    // Direct: 0 when the conversion runs, else the converter's code.
    // Queued: 0 once the start command is queued.
    int Start(const ST_FERROW_PARS &pars);
    // Direct: stops after the queued data is fed; 0, or the converter's stop
    // failure. Queued: 0 once the stop command is queued.
    int Stop();

    void SetDataCallBack(ConvertDataCallBack callback, void *user);
    void SetDataCallBack(TransformDataCallBack callback, void *user);

    // Copies the block and queues it. Stream data (type 2): 0 when queued,
    // FERROW_E_NOT_STARTED when no conversion runs or is about to run,
    // FERROW_E_DATA_LOST (block queued) when earlier data blocks were lost
    // since the last report. Other types (the stream header) are not
    // converted and always answer 0.
    int InputData(int type, const unsigned char *data, unsigned int length);
    int InputData(int type, const char *data, unsigned int length)
    {
        return InputData(type, reinterpret_cast<const unsigned char *>(data), length);
    }
    bool IsStart() const;
    // What the destructor does first: feeds what is still queued (including
    // a queued Stop) and ends the worker, with the same bound. Afterwards
    // LostBlocks is final.
    void Drain();
    // Stream data blocks lost so far: refused by the converter, or dropped
    // when a drain gave up. A file written with losses is not whole.
    long long LostBlocks() const;

private:
    CTransThread *m_pTransThread;
    std::atomic<int> m_procType;
};
