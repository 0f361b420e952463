/*
 * Plays a byte range of a file through a playback stream on a shared PulseConnection. start()
 * opens the file and blocks until the stream is ready. From then on the loop thread calls
 * onWrite(), and feed() reads file bytes straight into the server's buffer up to m_end, then
 * drains. The drain callback, a failed stream or a write error each lead to finish(), which acts
 * once and calls the handler. release() cancels the drain and drops the stream and the file.
 */
#include "platform/audio/pulseplaystream.h"

#include "platform/audio/mcicommand.h"
#include "platform/audio/pulseconnection.h"

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

PulsePlayStream::PulsePlayStream(PulseConnection *connection) : m_connection(connection) {}

PulsePlayStream::~PulsePlayStream()
{
    release();
}

int PulsePlayStream::start(const QString &path, qint64 from, qint64 to, const WavFile::Format &format,
                           int timeoutMs, QString *error)
{
    m_position = from;
    m_end = to;
    // An empty or reversed range finishes at once without opening the file or a stream, and the
    // caller sees Ok with hasFinished() true.
    if (from >= to) {
        m_finished = true; // nothing to play
        return Mci::Ok;
    }
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(from)) {
        *error = m_file.errorString();
        return Mci::TakeStorageFailed;
    }

    pa_sample_spec spec;
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = uint32_t(format.sampleRate);
    spec.channels = uint8_t(format.channels);
    m_stream = newProductionStream(m_connection->context(), "Playback", spec);
    if (!m_stream) {
        *error = m_connection->lastErrorText();
        return Mci::DeviceFailure;
    }
    pa_stream_set_state_callback(m_stream, &PulsePlayStream::onState, this);
    pa_stream_set_write_callback(m_stream, &PulsePlayStream::onWrite, this);

    // A short buffer so that "stop" silences playback promptly.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    // 200 ms in bytes: at 44100 Hz with 2 channels of 16 bits, that is 44100 × 4 × 0.2 = 35280
    // bytes.
    attr.tlength = uint32_t(pa_usec_to_bytes(200 * PA_USEC_PER_MSEC, &spec));
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) <
        0) {
        *error = m_connection->lastErrorText();
        release();
        return Mci::DeviceFailure;
    }
    const bool settled = m_connection->waitUntilSettled(m_stream, timeoutMs);
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        *error =
            settled
                ? m_connection->lastErrorText()
                : QStringLiteral("the sound server did not start playing within %1 s").arg(timeoutMs / 1000);
        release();
        // A server that went away during the wait counts as no sound server; a refusal from a live
        // one counts as a device failure.
        return m_connection->isReady() ? Mci::DeviceFailure : Mci::NoSoundServer;
    }
    m_running = true;
    return Mci::Ok;
}

void PulsePlayStream::onState(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<PulsePlayStream *>(userdata);
    // Only a failure after start() succeeded ends playback here; during start() the waiter reads
    // the state itself.
    if (self->m_running && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        self->finish(true);
    self->m_connection->wake();
}

void PulsePlayStream::onWrite(pa_stream *, size_t length, void *userdata)
{
    static_cast<PulsePlayStream *>(userdata)->feed(length);
}

void PulsePlayStream::onDrained(pa_stream *, int, void *userdata)
{
    static_cast<PulsePlayStream *>(userdata)->finish(false);
}

void PulsePlayStream::feed(size_t length)
{
    // length is what the server asked for. The loop writes until that is met, the range is used up
    // or playback stops.
    while (m_stream && !m_finished && !m_draining && length > 0) {
        if (m_position >= m_end) {
            m_draining = true;
            m_drain = pa_stream_drain(m_stream, &PulsePlayStream::onDrained, this);
            if (!m_drain)
                finish(true);
            return;
        }
        void *buffer = nullptr;
        size_t size = qMin<size_t>(length, size_t(m_end - m_position));
        if (pa_stream_begin_write(m_stream, &buffer, &size) < 0 || !buffer) {
            finish(true);
            return;
        }
        // pa_stream_begin_write may change size, so it is clamped to what is left of the range
        // again.
        size = qMin<size_t>(size, size_t(m_end - m_position));
        const qint64 got = m_file.read(static_cast<char *>(buffer), qint64(size));
        if (got <= 0) {
            pa_stream_cancel_write(m_stream);
            // A file shorter than the range moves the end to the current position, so the next
            // pass drains instead of reading.
            m_end = m_position; // the file ends early: play what there was
            continue;
        }
        if (pa_stream_write(m_stream, buffer, size_t(got), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            finish(true);
            return;
        }
        m_position += got;
        // Example: a request of 4096 bytes that gets 1000 leaves 3096 for the next pass.
        length -= qMin(length, size_t(got));
    }
}

void PulsePlayStream::finish(bool failed)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failed = failed;
    m_running = false;
    if (m_stream)
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    m_connection->wake();
    if (m_onFinished)
        m_onFinished();
}

void PulsePlayStream::release()
{
    m_running = false;
    // The drain is cancelled before the stream is dropped, so onDrained does not run for this
    // object afterwards.
    if (m_drain) {
        pa_operation_cancel(m_drain);
        pa_operation_unref(m_drain);
        m_drain = nullptr;
    }
    releaseStream(m_stream);
    m_file.close();
}
