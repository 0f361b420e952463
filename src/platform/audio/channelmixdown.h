#pragma once

#include <QByteArray>
#include <QtGlobal>

// Turns interleaved frames of several channels into one channel, each sample the average of the
// frame's channels rounded to the nearest value (halves away from the centre, so that a quiet
// signal gains no offset either way). 8-bit samples are unsigned around 128, 16-bit ones signed
// little-endian. This is the mono mix a classic PulseAudio server makes; doing it here keeps a
// mono take at the level of its source on every server. Plain state, no locking: the one who
// feeds it owns it.
class ChannelMixdown
{
public:
    // Mixes frames of `channels` channels (1: passed through unchanged) of bitsPerSample (8 or 16)
    // and forgets any part of a frame held back.
    void reset(int bitsPerSample, int channels);
    int channels() const { return m_channels; }
    bool isMixing() const { return m_channels > 1; }
    int inFrameBytes() const { return m_sampleBytes * m_channels; }
    // Bytes of a frame held back from the last call, which the next call's output begins with.
    int heldBytes() const { return m_partialSize; }

    // Mixes the whole frames of data, with the part of a frame held back from the last call in
    // front, into out (replacing its contents, keeping its capacity); a frame cut off at the end
    // is held back for the next call.
    void mix(const char *data, qint64 size, QByteArray *out);
    // Forgets the part of a frame held back (the input jumped: what follows starts a new frame).
    void dropPartialFrame() { m_partialSize = 0; }

    // The rounded average of count samples that sum to sum, each measured from the centre.
    static int average(int sum, int count)
    {
        return sum >= 0 ? (sum + count / 2) / count : -((-sum + count / 2) / count);
    }

private:
    void mixFrames(const char *frames, qint64 count, char *out) const;

    int m_sampleBytes = 2;
    int m_channels = 1;
    // Room for the largest frame the server sends (32 channels of 16 bits).
    char m_partial[64] = {};
    int m_partialSize = 0;
};
