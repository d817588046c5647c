// The reference download of the benchmarks: the simulated cloud's stream
// straight into one MP4 writer, its output to a file.
#pragma once

#include "download/engine/CTesmarWapper.h"
#include "ferrow/CFerrow.h"
#include "halvane/Halvane.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <memory>
#include <string>

struct StraightDownload {
    QFile out;
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
    bool started = false;
    // Burnt into the pictures when not empty (laid out for width x height).
    std::string watermarkText;
    unsigned width = 0, height = 0;
    CFerrow writer; // destroyed first: its drain still writes to out

    static int OnData(int type, const char *data, int length, void *user)
    {
        auto *self = static_cast<StraightDownload *>(user);
        if (type == 1 && !self->started) {
            ST_FERROW_PARS pars;
            std::memcpy(pars.szHeader, data, size_t(std::min(length, 40)));
            pars.nHeaderLen = std::min(length, 40);
            pars.nTargetType = 5;
            pars.bWatermark = !self->watermarkText.empty();
            pars.strWatermarkText = self->watermarkText;
            pars.nWidth = self->width;
            pars.nHeight = self->height;
            self->writer.Start(pars);
            self->started = true;
        } else if (type == 2) {
            self->writer.InputData(type, data, unsigned(length));
        }
        return 1;
    }
    static void OnMessage(const char *, int type, int, const char *, void *user)
    {
        auto *self = static_cast<StraightDownload *>(user);
        if (type != TESMAR_MSG_PLAY_ARCHIVE_END)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->ended = true;
        self->cv.notify_all();
    }
    static void OnOutput(unsigned int, unsigned int, unsigned char *data, unsigned int length, void *user)
    {
        static_cast<StraightDownload *>(user)->out.write(reinterpret_cast<const char *>(data), length);
    }

    // Downloads the channel's range from..to into path (watermarked when text
    // is not empty); the seconds from the start of the playback to the file
    // written and closed.
    static double Run(const QString &path, const char *serial, const std::string &from, const std::string &to,
                      const std::string &text = std::string(), unsigned width = 0, unsigned height = 0)
    {
        auto download = std::make_unique<StraightDownload>();
        download->watermarkText = text;
        download->width = width;
        download->height = height;
        download->out.setFileName(path);
        download->out.open(QIODevice::WriteOnly);
        download->writer.SetProcType(CFerrow::EN_PROC_QUEUED);
        download->writer.SetDataCallBack(&StraightDownload::OnOutput, download.get());
        CTesmarWapper sdk;
        sdk.Tesmar_SetAccessToken_SDK("token");
        sdk.Tesmar_AllocSessionEx_SDK(&StraightDownload::OnMessage, download.get());
        sdk.Tesmar_SetDataCallBack_SDK(&StraightDownload::OnData, download.get());
        const auto began = std::chrono::steady_clock::now();
        sdk.Tesmar_StartPlayBackEx_SDK(0, serial, 1, "", from.c_str(), to.c_str());
        {
            std::unique_lock<std::mutex> lock(download->mutex);
            download->cv.wait(lock, [&] { return download->ended; });
        }
        sdk.Tesmar_StopPlayBackEx_SDK();
        sdk.Tesmar_FreeSession_SDK();
        download->writer.Stop();
        download.reset(); // drains the writer and closes the file
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
};
