#pragma once

#include "platform/audio/wavfile.h"

#include <QtGlobal>

// Tells sound from silence in a stream of PCM audio, in blocks of BlockMs: a block is sound when its
// peak reaches the threshold. It finds where the input has been sound for a while (a take starts)
// and where it has been silent for a while (a take ends), to the byte, as the audio arrives. Not
// thread-safe: its owner feeds it from one thread at a time.
class SoundGate
{
public:
    static constexpr int BlockMs = 20;

    // Starts over at byte 0 of a new stream in format; threshold in 16-bit sample units (1 to
    // 32768), the two times in milliseconds (at least one block each).
    void reset(const WavFile::Format &format, int threshold, int soundMs, int silenceMs);

    // Feeds size bytes that follow what was fed before and looks for the moment the input has been
    // sound for soundMs without a silent block: the offset in data just after it, or -1 when it is
    // not in data (everything was fed then). Once found, nothing is fed beyond it and soundStart()
    // tells where that sound began; the search goes on with the next call.
    qint64 feedUntilSound(const char *data, qint64 size);
    // The same for silence of silenceMs without a block of sound.
    qint64 feedUntilSilence(const char *data, qint64 size);

    // Where (in bytes of the stream) the sound that feedUntilSound() found began: the start of its
    // first block.
    qint64 soundStart() const { return m_soundStart; }
    // Bytes fed since reset().
    qint64 position() const { return m_position; }
    // The level of a dBFS value in 16-bit sample units, for reset().
    static int levelOf(double dbfs);

private:
    qint64 feedUntil(bool sound, const char *data, qint64 size);
    // The peak of the frames of data from byte from to byte to (whole samples).
    int peakOf(const char *data, qint64 from, qint64 to) const;

    int m_bits = 16;
    int m_threshold = 1;
    qint64 m_blockBytes = 0;
    qint64 m_soundBytes = 0;
    qint64 m_silenceBytes = 0;
    qint64 m_position = 0;
    // The block being filled: where it began, its peak so far.
    qint64 m_blockStart = 0;
    int m_blockPeak = 0;
    // Where the present run of sound (or of silence) began; -1 when the last block was the other.
    qint64 m_soundSince = -1;
    qint64 m_silenceSince = -1;
    qint64 m_soundStart = -1;
};
