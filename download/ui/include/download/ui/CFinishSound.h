// The sound when a download finishes: "download_complete.wav" from the
// program's folder when it is a 16-bit PCM wave file, else a built-in chime,
// played through the player's sound output (silent without a sound device).
// Thread contract: GUI thread; the sound plays on a thread of its own.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace mavro {
class SoundEffect;
}

class CFinishSound {
public:
    static constexpr int kChimeRate = 22050;

    explicit CFinishSound(const QString &appDir);
    ~CFinishSound();

    void Play();

    // Mono samples and rate of a 16-bit PCM wave file (channels mixed);
    // false for anything else, a file over 10 MB included.
    static bool ReadWave(const QString &path, std::vector<short> *samples, int *rate);
    QString WavePath() const { return m_strWave; }

private:
    QString m_strWave;
    std::unique_ptr<mavro::SoundEffect> m_pEffect;
};
