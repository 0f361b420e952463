#pragma once

#include "platform/audio/channelmixdown.h"
#include "platform/audio/peakqueue.h"
#include "platform/audio/wavfile.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <span>
#include <vector>

// The level meter's reading of a take while it records: the peaks of the take's own audio, in the
// meter's blocks and units, so that the meter needs no capture of its own while the take's device
// captures the same input.
//
// The meter's blocks are blockBytes of its 8000 Hz 8-bit mono sound (800 bytes are 100 ms); here a
// block is the same stretch of time at the take's rate, counted exactly, whatever the rate. The
// take's channels are averaged into one as the meter's own capture does, and a peak is measured
// as the meter measures it: the distance from the centre of the 8-bit sample (0 to 128), which for
// 16-bit audio is the sample's high byte, with MeterPeak::Clipped when a sample of any channel of the
// block's frames reached full scale.
//
// Threads: the device calls begin(), add() and end() with its sound server lock held (add() on the
// server's thread); the meter calls the rest on its own thread. Nothing here waits for sound.
class TakeMeterFeed
{
public:
    // (Meter.) The meter's block in bytes of its own sound; applies from the next begin().
    void setBlockBytes(int bytes);
    // (Meter.) Whether anyone looks: while not, the audio is not measured and no peaks wait.
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted.load(); }
    // (Meter.) Called after each completed peak and when a capture begins or ends; see PeakQueue.
    void setArrivalNotice(std::function<void()> notice) { m_peaks.setNotice(std::move(notice)); }
    // (Meter.) Moves the oldest completed peaks into peaks; returns how many.
    int takePeaks(std::span<int> peaks) { return m_peaks.take(peaks); }
    // A capture runs: its peaks come here.
    bool isRunning() const { return m_running.load(); }

    // (Device.) A capture in format starts, with an empty block.
    void begin(const WavFile::Format &format);
    // (Device, lock held, server's thread.) size bytes of the take's audio, in its format.
    void add(const char *data, qint64 size);
    // (Device, any thread.) The capture is over. Nothing happens when none ran.
    void end();

private:
    void restartBlock();
    // (Lock held, before the piece is mixed.) The output samples of the piece whose frames hold a
    // full-scale sample, into m_clipSamples.
    void findClips(const char *data, qint64 size);

    PeakQueue m_peaks;
    std::atomic<int> m_blockBytes{800};
    std::atomic<bool> m_wanted{true};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_looks{0}; // how often someone began to look

    // The device's lock held:
    int m_bits = 16;
    qint64 m_blockUnits = 800LL * 44100; // a block, in units of 1/8000 of a take frame
    qint64 m_units = 0;                 // of the block being filled
    int m_peakSoFar = 0;
    bool m_clipped = false;   // a full-scale sample came in for the block being filled
    int m_oddByte = -1;       // the first byte of a 16-bit sample cut off by the last piece
    std::vector<qint64> m_clipSamples; // of the piece being taken in, in order
    bool m_clipHeld = false;  // the frame held back by the mixdown holds a full-scale sample
    int m_blockLooks = 0;     // the look the block being filled began in
    ChannelMixdown m_mixdown;
    QByteArray m_mixed;
};
