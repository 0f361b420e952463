#pragma once

#include "platform/peakblocks.h"
#include "platform/peakstream.h"

#include <QMutex>

#include <array>
#include <memory>

struct pa_stream;
class PulseConnection;

// The level meter's capture on the sound server: a connection of its own (the meter runs for the
// whole life of the window, whatever the take's device does) and one record stream at 8000 Hz,
// 8-bit, mono, with one fragment per block so that a completed block reaches us as soon as the
// server has it. Blocks are cut and their peaks computed on the connection's loop thread; the peaks
// wait in a short queue that the UI thread empties under a lock held only to copy a few numbers.
class PulsePeakStream : public PeakStream
{
public:
    // A server that accepts the connection but never answers must not hang the window's load.
    static constexpr int OpenTimeoutMs = 3000;
    // Peaks kept for a taker that falls behind; the oldest go first.
    static constexpr int PendingCapacity = 16;

    PulsePeakStream();
    ~PulsePeakStream() override;
    PulsePeakStream(const PulsePeakStream &) = delete;
    PulsePeakStream &operator=(const PulsePeakStream &) = delete;

    bool open(const QString &source, int blockBytes) override;
    void switchSource(const QString &source, int blockBytes) override;
    void close() override;
    bool hasEnded() const override;
    int takePeaks(std::span<int> peaks) override;

private:
    static void onState(pa_stream *stream, void *userdata);
    static void onRead(pa_stream *stream, size_t length, void *userdata);

    // These run with the connection's lock held.
    bool connectStream(const QString &source, int blockBytes);
    void readAvailable();

    void push(int peak);
    void clearPending();

    std::unique_ptr<PulseConnection> m_connection;
    pa_stream *m_stream = nullptr;
    PeakBlocks m_blocks; // the block being filled; loop thread, or the lock held

    QMutex m_pendingMutex;
    std::array<int, PendingCapacity> m_pending{};
    int m_pendingHead = 0;
    int m_pendingCount = 0;
};
