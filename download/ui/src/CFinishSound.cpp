/*
 * Loads the completion sound from download_complete.wav in the application directory and plays it
 * through a mavro::SoundEffect, falling back to the built-in chime. Play reads the file again on
 * each call. ReadWave walks its RIFF chunks, ReadFormat accepts only 16-bit PCM with one to eight
 * channels at 4000 to 192000 Hz, and MixToMono averages the channels into a single series of
 * samples.
 */
#include "download/ui/CFinishSound.h"

#include "DownloaderLog.h"
#include "mavro/SoundEffect.h"

#include <QFile>
#include <QtEndian>

namespace {

// Files larger than this, 10 MiB, are refused before any byte is read.
constexpr qint64 kMaxWaveBytes = 10 * 1024 * 1024;

// Reads a little-endian 32-bit value at byte offset at; the caller must keep at + 4 within b.
quint32 U32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}

quint16 U16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(b.constData() + at));
}

struct WaveFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool pcm = false;
};

// Reads the format tag (1 means PCM) at offset 0, channels at 2, sample rate at 4 and bits per
// sample at 14 of the fmt chunk body, and fails on anything outside the accepted range.
bool ReadFormat(const QByteArray &chunk, WaveFormat *format)
{
    if (chunk.size() < 16)
        return false;
    format->pcm = U16(chunk, 0) == 1;
    format->channels = U16(chunk, 2);
    format->rate = int(U32(chunk, 4));
    format->bits = U16(chunk, 14);
    return format->pcm && format->bits == 16 && format->channels >= 1 && format->channels <= 8 &&
           format->rate >= 4000 && format->rate <= 192000;
}

// Averages interleaved 16-bit frames: a stereo frame of 1000 and -2000 gives -500, and a trailing
// partial frame is dropped.
std::vector<short> MixToMono(const QByteArray &data, int channels)
{
    const int frames = data.size() / (2 * channels);
    std::vector<short> out(size_t(frames), 0);
    for (int f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += qint16(U16(data, (f * channels + c) * 2));
        out[size_t(f)] = short(sum / channels);
    }
    return out;
}

} // namespace

CFinishSound::CFinishSound(const QString &appDir)
    : m_strWave(appDir + QStringLiteral("/download_complete.wav")), m_pEffect(std::make_unique<mavro::SoundEffect>())
{}

CFinishSound::~CFinishSound() = default;

bool CFinishSound::ReadWave(const QString &path, std::vector<short> *samples, int *rate)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxWaveBytes)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return false;
    WaveFormat format;
    bool haveFormat = false;
    // Chunks: a 4-byte id, a 32-bit size, the body padded to an even length.
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(int(at), 4);
        const qint64 size = U32(bytes, int(at) + 4);
        const qint64 body = at + 8;
        // A chunk that claims more bytes than remain fails the whole file.
        if (size > bytes.size() - body)
            return false;
        const QByteArray chunk = bytes.mid(int(body), int(size));
        if (id == "fmt ") {
            haveFormat = ReadFormat(chunk, &format);
            if (!haveFormat)
                return false;
        } else if (id == "data") {
            // A data chunk that comes before a valid fmt chunk cannot be decoded, so the file is
            // refused.
            if (!haveFormat)
                return false;
            *samples = MixToMono(chunk, format.channels);
            *rate = format.rate;
            return !samples->empty();
        }
        // Odd sizes skip one pad byte: with at = 12 the body starts at 20, and a 5-byte body puts
        // the next chunk at 26.
        at = body + size + (size & 1);
    }
    return false;
}

void CFinishSound::Play()
{
    std::vector<short> samples;
    int rate = 0;
    // A missing file falls back to the chime silently; only a file that exists but cannot be read
    // is logged.
    if (QFile::exists(m_strWave) && !ReadWave(m_strWave, &samples, &rate))
        DLW_LOG(TRESSIC_WARN, "[DL] %s is no 16-bit PCM wave file, the chime plays instead\n",
                m_strWave.toUtf8().constData());
    if (samples.empty()) {
        rate = kChimeRate;
        samples = mavro::SoundEffect::Chime(rate);
    }
    m_pEffect->Play(std::move(samples), rate);
}
