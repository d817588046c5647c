// The reference of mainwindow_first_picture, in a process of its own that
// stays warm between requests: the libraries loaded, the simulated cloud
// set up and one request done before it answers any.
//
// Each request ("decode" on a line of standard input) starts a fresh live
// session of the bench's channel of the simulated cloud and opens a fresh
// single-threaded H.264 decoder, as a player port does for a new live view,
// and hands it the session's video packets until it gives its first
// picture. Answered on a line of standard output:
//   "<decode ms> <arrival ms> <width> <height>"
// the decode: opening the decoder and the calls that decoded the packets
// (the waits for packets left out); the arrival: from the session's start
// until the packet that gave the picture was in hand. "failed" when no
// picture came.
//
// Usage: first_key_frame <serial> <channel> [<video level>]
#include "halvane/Catalogue.h"
#include "halvane/Halvane.h"
#include "streamfmt/PacketParser.h"
#include "streamfmt/PayloadCipher.h"
#include "suite/AvOwners.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGiveUpMs = 20000;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A live session's video packets as they come, decrypted, with the time
// each was in hand.
class Packets {
public:
    Packets(const std::string &serial, int channelNo) : m_serial(serial), m_channelNo(channelNo)
    {
        for (const auto &ch : halvane::Catalogue::Current()->Channels())
            if (ch.serial == serial && ch.channelNo == channelNo && ch.encrypted)
                m_cipher.SetKey(ch.validateCode.data(), ch.validateCode.size());
        Tesmar_AllocSessionEx(nullptr, nullptr, &m_session, nullptr);
        Tesmar_SetDataCallBack(m_session, &Packets::OnData, this);
    }
    ~Packets()
    {
        Tesmar_StopRealPlayEx(m_session);
        Tesmar_SetDataCallBack(m_session, nullptr, nullptr);
        Tesmar_FreeSession(m_session);
    }
    Clock::time_point Start()
    {
        const Clock::time_point start = Clock::now();
        Tesmar_StartRealPlayEx(m_session, 0, m_serial.c_str(), m_channelNo, "");
        return start;
    }
    // The next packet, waiting up to the bound; false when none came.
    bool Next(std::string *payload, Clock::time_point *inHand)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(kGiveUpMs), [this] { return !m_queue.empty(); }))
            return false;
        *payload = std::move(m_queue.front().first);
        *inHand = m_queue.front().second;
        m_queue.pop_front();
        return true;
    }

private:
    static int OnData(int, const char *data, int length, void *user)
    {
        auto *self = static_cast<Packets *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_parser.Push(data, size_t(length));
        streamfmt::StreamHeader header;
        streamfmt::StreamPacket p;
        for (;;) {
            const auto item = self->m_parser.Next(&header, &p);
            if (item == streamfmt::PacketParser::Item::None)
                break;
            if (item != streamfmt::PacketParser::Item::Packet || !p.IsVideo())
                continue;
            if (p.IsEncrypted())
                self->m_cipher.Apply(&p);
            self->m_queue.emplace_back(std::move(p.payload), Clock::now());
            self->m_cv.notify_all();
        }
        return 1;
    }

    const std::string m_serial;
    const int m_channelNo;
    TESMAR_SESSION m_session = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    streamfmt::PacketParser m_parser;
    streamfmt::PayloadCipher m_cipher;
    std::deque<std::pair<std::string, Clock::time_point>> m_queue;
};

struct Answer {
    double decodeMs = -1;
    double arrivalMs = -1;
    int width = 0;
    int height = 0;
};

Answer DecodeFirstPicture(const std::string &serial, int channelNo)
{
    Answer answer;
    Packets packets(serial, channelNo);
    const Clock::time_point start = packets.Start();
    Clock::duration decoding{};
    std::string payload;
    Clock::time_point inHand;
    if (!packets.Next(&payload, &inHand))
        return answer;
    Clock::time_point from = Clock::now();
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    suite::AvPtr<AVCodecContext> ctx(avcodec_alloc_context3(codec));
    ctx->thread_count = 1;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return answer;
    suite::AvPtr<AVPacket> packet(av_packet_alloc());
    suite::AvPtr<AVFrame> frame(av_frame_alloc());
    for (;;) {
        if (av_new_packet(packet.get(), int(payload.size())) < 0)
            return answer;
        std::copy(payload.begin(), payload.end(), packet->data);
        avcodec_send_packet(ctx.get(), packet.get());
        av_packet_unref(packet.get());
        const bool decoded = avcodec_receive_frame(ctx.get(), frame.get()) == 0;
        decoding += Clock::now() - from;
        if (decoded)
            break;
        if (!packets.Next(&payload, &inHand))
            return answer;
        from = Clock::now();
    }
    answer.decodeMs = Ms(decoding);
    answer.arrivalMs = Ms(inHand - start);
    answer.width = frame->width;
    answer.height = frame->height;
    return answer;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_key_frame <serial> <channel> [<video level>]\n");
        return 2;
    }
    const std::string serial = argv[1];
    const int channelNo = std::atoi(argv[2]);
    Tesmar_InitLib("a", "b", "bench");
    Tesmar_SetAccessToken("token");
    if (argc > 3)
        Tesmar_SetVideoLevel(serial.c_str(), channelNo, std::atoi(argv[3]));
    // Warm: the libraries' code and the clip are in memory before the first answer.
    if (DecodeFirstPicture(serial, channelNo).decodeMs < 0) {
        std::printf("failed\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "decode")
            continue;
        const Answer a = DecodeFirstPicture(serial, channelNo);
        if (a.decodeMs < 0)
            std::printf("failed\n");
        else
            std::printf("%.3f %.3f %d %d\n", a.decodeMs, a.arrivalMs, a.width, a.height);
        std::fflush(stdout);
    }
    return 0;
}
