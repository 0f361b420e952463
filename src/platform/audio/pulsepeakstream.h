#pragma once

#include "platform/audio/channelmixdown.h"
#include "platform/audio/peakblocks.h"
#include "platform/audio/peakqueue.h"
#include "platform/audio/peakstream.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>

struct pa_context;
struct pa_operation;
struct pa_source_info;
struct pa_stream;
class PulseConnection;

// The level meter's capture on the sound server: a connection of its own (the meter runs for the
// whole life of the window, whatever the take's device does) and one record stream at 8000 Hz,
// 8-bit, with one fragment per block so that a completed block reaches us as soon as the server
// has it. The stream carries the source's own channels and they are averaged into one here, as
// the take's device does for a mono take: servers differ in their own mono mix, and the meter
// must read the same on all of them. Blocks are cut and their peaks computed on the connection's
// loop thread; the peaks wait in a PeakQueue that the UI thread empties.
//
// The stream never follows another source: a missing source fails the open, and a source that
// goes away ends the capture.
class PulsePeakStream : public PeakStream
{
public:
    // A server that accepts the connection but never answers must not hang the window's load.
    static constexpr int OpenTimeoutMs = 3000;
    PulsePeakStream();
    ~PulsePeakStream() override;
    PulsePeakStream(const PulsePeakStream &) = delete;
    PulsePeakStream &operator=(const PulsePeakStream &) = delete;

    bool open(const QString &source, int blockBytes) override;
    void switchSource(const QString &source, int blockBytes) override;
    void close() override;
    void setPaused(bool paused) override;
    bool hasEnded() const override;
    int takePeaks(std::span<int> peaks) override;
    bool callsArrivalNotice() const override { return true; }
    void setArrivalNotice(std::function<void()> notice) override;

private:
    static void onSourceInfo(pa_context *context, const pa_source_info *info, int eol, void *userdata);
    static void onState(pa_stream *stream, void *userdata);
    static void onRead(pa_stream *stream, size_t length, void *userdata);

    // These run with the connection's lock held. Starting a capture asks the server for the
    // source's channels first and connects the stream when the answer comes, without waiting.
    bool startCapture(const QString &source, int blockBytes);
    void connectStream(const pa_source_info &info);
    void stopCapture();
    // (Lock held.) Corks or uncorks the stream as m_paused says, once it can be.
    void applyPause();
    void readAvailable();

    // (Lock held, or on the loop thread.) Brings m_ended up to date after the lookup or the stream
    // changed.
    void noteState();

    std::unique_ptr<PulseConnection> m_connection;
    pa_operation *m_lookup = nullptr; // the question for the source's channels, while open
    QString m_source;
    pa_stream *m_stream = nullptr;
    // The lock held, or on the loop thread:
    ChannelMixdown m_mixdown; // the source's channels to one
    QByteArray m_mixed;       // the last piece mixed down, its room kept for the next
    PeakBlocks m_blocks;      // the block being filled
    bool m_paused = false;    // the window cannot show the meter: the stream is corked

    // Whether the capture has ended, as hasEnded() tells: the meter asks on every display tick, and
    // the answer must not wait for the connection's lock.
    std::atomic<bool> m_ended{true};

    PeakQueue m_pending; // tells of every peak and of the capture's end
};
