#pragma once

#include "platform/audio/channelmixdown.h"
#include "platform/audio/wavfile.h"

#include <QByteArray>
#include <QString>

#include <functional>

struct pa_stream;
class PulseConnection;

// One stretch of capture from a source: a PulseAudio record stream in the take's format whose data
// goes, in order and without gaps, to a writer. Everything here is called with the connection's
// lock held; the writer and the ended handler run on the main loop's thread.
//
// A mono take is the average of the source's channels. Servers differ in how they mix a source
// down to one channel (PipeWire adds the channels where PulseAudio averages them, which takes a
// full-scale stereo signal past the clipping point), so the stream asks for the source's own
// channels at the take's rate and sample format and mixes them down here, before the writer sees
// them. Every count below (bytes, frames, holes, loss) is in the take's format.
//
// Audio the server drops is counted, never lost quietly: a hole in the stream is filled with
// silence of its length, and data the server discarded because its queue overflowed shows up as
// fewer frames received than the source produced since the capture began.
class PulseRecordStream
{
public:
    // Receives the captured bytes; a result other than Mci::Ok ends the capture with that result
    // and reason (the take cannot take more).
    using Writer = std::function<int(const char *data, qint64 size, QString *reason)>;

    // Small fragments keep little audio in flight, so a stop has little to wait for.
    static constexpr int FragmentMs = 25;

    PulseRecordStream(PulseConnection *connection, Writer writer);
    // Disconnects from the server; no callback runs afterwards.
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream &) = delete;
    PulseRecordStream &operator=(const PulseRecordStream &) = delete;

    // Connects to source (empty: the server's default source) in format and waits until the
    // stream runs. On failure returns an Mci::Result and the reason. The stream never follows
    // another source: if its source goes away the capture ends.
    int start(const QString &source, const WavFile::Format &format, int timeoutMs, QString *error);

    // Ends the capture keeping everything the source had captured up to this call: asks the
    // server where the source is now, takes in the data up to that point (bounded by timeoutMs)
    // and disconnects. Audio that arrives for later moments is not written.
    void stop(int timeoutMs);

    // The capture ended by itself (source or server gone, writer refused, stream failed).
    bool hasEnded() const { return m_ended; }
    // Why it ended by itself: an Mci::Result and the server's reason.
    int endResult() const { return m_endResult; }
    QString endReason() const { return m_endReason; }
    // Called on the loop's thread when the capture ends by itself.
    void setEndedHandler(std::function<void()> handler) { m_onEnded = std::move(handler); }

    // (Lock held.) What was lost so far is forgotten and the clock check starts afresh: the
    // capture that listened before a take becomes the take's.
    void startNewCount();

    // Bytes handed to the writer.
    qint64 bytesWritten() const { return m_bytes; }
    // Frames of audio the server did not deliver (holes and overflow), as far as they can be told
    // from the stream's clock; zero when nothing was lost.
    qint64 lostFrames() const { return m_holeFrames + m_overflowFrames; }
    // The source the stream records from, as the server named it.
    QString sourceName() const { return m_sourceName; }

private:
    static void onState(pa_stream *stream, void *userdata);
    static void onRead(pa_stream *stream, size_t length, void *userdata);
    static void onTiming(pa_stream *stream, void *userdata);

    void readAvailable();
    bool deliver(const char *data, qint64 size);
    // (Server's latest report.) Frames captured that have not been received yet; false when the
    // server has not told.
    bool framesInFlight(qint64 *frames) const;
    // Compares the frames received and in flight with the clock; run on every report.
    void checkClock();
    void endCapture(int result, const QString &reason);
    void release();

    PulseConnection *m_connection;
    Writer m_writer;
    std::function<void()> m_onEnded;
    pa_stream *m_stream = nullptr;
    WavFile::Format m_format;
    qint64 m_frameBytes = 1;
    qint64 m_streamFrameBytes = 1; // a frame as the server sends it
    ChannelMixdown m_mixdown;      // the stream's frames to the take's
    QByteArray m_mixed;            // the last piece mixed down, its room kept for the next

    bool m_running = false;
    bool m_ended = false;
    int m_endResult = 0;
    QString m_endReason;
    QString m_sourceName;

    qint64 m_bytes = 0;
    qint64 m_stopAt = -1; // during stop: the byte count that corresponds to the stop command
    qint64 m_holeFrames = 0;
    qint64 m_overflowFrames = 0;

    // The clock check: frames received plus in flight should grow with the monotonic clock.
    bool m_anchored = false;
    quint64 m_anchorUsec = 0;
    qint64 m_anchorFrames = 0;
};
