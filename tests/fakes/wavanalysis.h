#pragma once

#include "platform/audio/wavfile.h"

#include <QList>
#include <QString>

#include <vector>

// Reads a PCM WAV file (8-bit unsigned or 16-bit signed, any channel count) and measures a steady
// tone in it, for tests that record a known sine and check what arrived.
//
//   WavAnalysis wav;
//   QVERIFY2(wav.load(path), qPrintable(wav.error()));
//   const WavAnalysis::Tone tone = wav.tone(0, wav.sampleRate() / 10);   // skip the first 100 ms
//   QVERIFY(qAbs(tone.frequency - 1000) < 20);
//   QVERIFY(wav.discontinuities(997).isEmpty());
//
// Samples are scaled to -1..1 (8-bit: (v - 128) / 128, 16-bit: v / 32768).
class WavAnalysis
{
public:
    struct Tone {
        double frequency = 0; // Hz, from the mean period between rising zero crossings; 0 if none
        double rms = 0;       // after removing the mean
        double peak = 0;      // largest absolute value after removing the mean
    };

    // Loads the file; false when it is not a PCM WAV this class reads (error() tells why).
    bool load(const QString &path);
    QString error() const { return m_error; }

    const WavFile::Info &info() const { return m_info; }
    int sampleRate() const { return m_info.format.sampleRate; }
    int channels() const { return m_info.format.channels; }
    qint64 frames() const { return m_frames; }
    double seconds() const { return sampleRate() > 0 ? double(m_frames) / sampleRate() : 0.0; }

    // One channel's samples.
    const std::vector<float> &channel(int index) const { return m_channels.at(size_t(index)); }

    // Measures frames [from, from + count) of a channel; count < 0 means to the end.
    Tone tone(int channel = 0, qint64 from = 0, qint64 count = -1) const;

    // Frames at which a steady sine of the given frequency is broken: a jump of its phase (audio
    // dropped or repeated), a sudden change of its amplitude, or a stretch of silence longer than
    // one period. Each sample is predicted from the two before it (a sine obeys
    // x[n] = 2cos(w) x[n-1] - x[n-2]); a break is where the prediction misses by more than
    // tolerance times the tone's peak. Breaks closer than one period are reported once. Empty for
    // a continuous tone. Lossy formats or noisy paths need a larger tolerance; 8-bit audio ~0.1.
    QList<qint64> discontinuities(double frequency, int channel = 0, double tolerance = 0.05) const;

private:
    QString m_error;
    WavFile::Info m_info;
    qint64 m_frames = 0;
    std::vector<std::vector<float>> m_channels;
};
