// Reading back the media files the engine writes: through the player and
// through libavformat.
#pragma once

#include "EngineTestEnv.h"
#include "mavro/Mavro.h"
#include "mavro/MavroFaults.h"
#include "suite/AvOwners.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <vector>

// Seconds of a file as the player sees it (0 when it does not open).
inline unsigned PlayerSeconds(const QString &path)
{
    int port = -1;
    if (!Davo_GetPort(&port))
        return 0;
    unsigned seconds = 0;
    if (Davo_OpenFile(port, path.toUtf8().constData()))
        seconds = Davo_GetFileTime(port);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    return seconds;
}

// The sound the player plays from the file at full volume, start to end
// (the player's sound capture must be on).
inline std::vector<short> PlayerSound(const QString &path)
{
    std::vector<short> heard;
    int port = -1;
    if (!Davo_GetPort(&port))
        return heard;
    std::atomic<bool> ended{false};
    Davo_SetFileEndCallback(
        port, [](int, void *u) { *static_cast<std::atomic<bool> *>(u) = true; }, &ended);
    if (Davo_OpenFile(port, path.toUtf8().constData()) && Davo_PlaySoundShare(port) && Davo_SetVolume(port, 0xFFFF) &&
        Davo_Play(port, 0) && SpinUntil([&] { return ended.load(); }, 20000))
        heard = mavro::faults::TakeCapturedSound(port);
    Davo_Stop(port);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    return heard;
}

// Duration libavformat reads, in seconds (-1 when it does not open).
inline double FormatSeconds(const QString &path)
{
    AVFormatContext *opened = nullptr;
    if (avformat_open_input(&opened, path.toUtf8().constData(), nullptr, nullptr) != 0)
        return -1;
    const suite::AvPtr<AVFormatContext> context(opened);
    double seconds = -1;
    if (avformat_find_stream_info(context.get(), nullptr) >= 0 && context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    return seconds;
}

// The first picture of a recorded file, decoded by the player.
inline QImage FirstPicture(const QString &path)
{
    int port = -1;
    if (!Davo_GetPort(&port))
        return QImage();
    QWidget surface;
    surface.resize(320, 180);
    surface.show();
    std::vector<unsigned char> jpeg(8 << 20);
    unsigned used = 0;
    if (Davo_OpenFile(port, path.toUtf8().constData()) && Davo_Play(port, DAVO_HWND(surface.winId())))
        SpinUntil([&] { return Davo_GetJPEG(port, jpeg.data(), unsigned(jpeg.size()), &used) && used > 0; });
    Davo_Stop(port);
    Davo_CloseFile(port);
    Davo_FreePort(port);
    return used ? QImage::fromData(jpeg.data(), int(used), "JPG") : QImage();
}

// Sharp steps between neighbouring pixels away from the simulator's text
// lines: the clip is smooth apart from its square, the mark's text is not.
inline int SharpEdges(const QImage &picture)
{
    int edges = 0;
    for (int y = 16; y < picture.height() - 16; ++y)
        for (int x = 1; x < picture.width(); ++x)
            if (std::abs(qGray(picture.pixel(x, y)) - qGray(picture.pixel(x - 1, y))) > 30)
                ++edges;
    return edges;
}
