#pragma once

#include <QtGlobal>

#include <atomic>

// Levels of the audio that goes into a take, measured on the way in (on the sound server's thread,
// without locks): the take's peak, its clipped samples, and the peak since the UI last asked.
// Levels are in 16-bit sample units (0 to 32768) whatever the take's format.
class TakeLevels
{
public:
    // Full scale in the units of peak().
    static constexpr int FullScale = 32768;

    // (Any thread.) Measures size bytes of interleaved PCM of the given width (8 bits unsigned or
    // 16 bits signed little-endian).
    void add(const char *data, qint64 size, int bitsPerSample);
    // A new take.
    void reset();

    int peak() const { return m_peak.load(); }
    qint64 clippedSamples() const { return m_clipped.load(); }
    // The highest level since the last call (or the reset), and starts over; -1 when no audio came
    // in meanwhile.
    int takeRecentPeak() { return m_recent.exchange(-1); }

    // A level in dBFS; -inf for digital silence.
    static double toDbfs(int level);

private:
    std::atomic<int> m_peak{0};
    std::atomic<qint64> m_clipped{0};
    std::atomic<int> m_recent{-1};
};
