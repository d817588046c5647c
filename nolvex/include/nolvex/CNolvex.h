// Media playback wrapper: plays one recorded file (MP4, or our container,
// also while it is still being written) through the player library, reports
// its begin and end time and length, and writes the current picture to a
// file as JPEG or BMP.
#pragma once

#include "varnu/VarnuMutex.h"

#include <cstdint>
#include <string>

#define NOLVEX_API __attribute__((visibility("default")))

class QPainter;

// Native window id (a Qt widget's WId); 0 = none.
typedef unsigned long HWND;

struct VARNU_SemObject;

class NOLVEX_API CNolvex {
public:
    // A fixed underlying type: callers may pass any int, which is then a
    // valid (if unknown, and refused) value rather than undefined behaviour.
    enum SnapshotType : int { JPEG = 0, BMP = 1 };
    // Draw callback: port, painter over the picture, user pointer.
    typedef void (*DrawFun)(int port, QPainter *painter, void *user);

    CNolvex();
    ~CNolvex();
    CNolvex(const CNolvex &) = delete;
    CNolvex &operator=(const CNolvex &) = delete;

    // Stops a previous file, opens this one (key empty for a plain file)
    // and plays it into the window. False on an empty path, a refused key,
    // a file that cannot be opened or a play that does not start.
    bool StartPlay(const std::string &file, HWND window, const std::string &key);
    void StopPlay();
    bool IsPlay() const;
    // Writes the picture shown last; false (and no file left) on failure.
    bool Snapshot(const std::string &path, SnapshotType type);
    // Seconds since 1970 (UTC) of the file's first and last picture, taken
    // at StartPlay; -1 when there is none.
    int64_t GetEndTime() const;
    int64_t GetBegTime() const;
    // Length of the file in seconds, taken at StartPlay.
    unsigned int GetRecordTime() const;

    unsigned int GetPlayedTime() const;
    // Time of the picture shown, seconds since 1970; -1 when not playing.
    int64_t GetOSDTime() const;
    int GetPlayPos() const; // percent
    bool SetPlayPos(int percent);
    bool Pause(bool pause);
    bool IsPause() const;
    bool RefreshPlay() const;
    bool ThrowBFrame(unsigned int count);
    bool RegisterDrawFun(DrawFun callback, void *user);
    bool SetDisplayRegion(float left, float top, float right, float bottom);
    std::string GetLastSnapshotPath() const;
    // Captures the next picture the player shows; waits up to 2 s.
    bool SnapshotByCBFunc(const std::string &path, SnapshotType type);

    // The player's packed local time (0xFFFFFFFF: none) as seconds since 1970.
    static int64_t DecodePackedTime(uint32_t packed);

private:
    static void DisplayCallBack(int port, const char *buffer, int size, int width, int height, int stamp, int type,
                                void *reserved);
    static void FileEndCallBack(int port, void *user);
    void SnapshotInCallback(const char *buffer, int size, int width, int height);

    int m_port;
    std::string m_file;
    HWND m_window;
    bool m_playing;
    bool m_paused;
    int64_t m_begTime;
    int64_t m_endTime;
    uint32_t m_fileTime;
    // Snapshot through the display callback; guarded by m_snapMutex, which
    // the player's thread takes, never m_mutex.
    VARNU_SemObject *m_snapSem;
    bool m_snapRequested;
    bool m_snapSucceeded;
    SnapshotType m_snapType;
    std::string m_snapPath;
    VARNU_Mutex m_snapMutex;
    std::string m_lastSnapshotPath;
    uint32_t m_bFrames;
    mutable VARNU_Mutex m_mutex;
};
