#include "platform/audio/pulserecordstream.h"

#include "platform/audio/mcicommand.h"
#include "platform/audio/pulseconnection.h"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <QByteArray>
#include <QDeadlineTimer>

namespace {

pa_sample_spec sampleSpec(const WavFile::Format &format)
{
    pa_sample_spec spec;
    spec.format = format.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = uint32_t(format.sampleRate);
    spec.channels = uint8_t(format.channels);
    return spec;
}

// How far a source's clock and the computer's may drift apart before missing frames count as lost:
// a fixed allowance for scheduling and timing noise plus 2000 ppm, far beyond any working sound
// card, so that only audio that really went missing is reported.
qint64 clockTolerance(int rate, double elapsedSeconds)
{
    return qint64(rate * (0.1 + 0.002 * elapsedSeconds));
}

} // namespace

PulseRecordStream::PulseRecordStream(PulseConnection *connection, Writer writer)
    : m_connection(connection), m_writer(std::move(writer))
{
}

PulseRecordStream::~PulseRecordStream()
{
    release();
}

int PulseRecordStream::start(const QString &source, const WavFile::Format &format, int timeoutMs,
                             QString *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    m_format = format;
    m_frameBytes = qMax(1, format.blockAlign());
    pa_sample_spec spec = sampleSpec(format);
    if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) || !pa_sample_spec_valid(&spec)) {
        *error = QStringLiteral("the format %1 Hz, %2 bits, %3 channels cannot be recorded")
                     .arg(format.sampleRate)
                     .arg(format.bitsPerSample)
                     .arg(format.channels);
        return Mci::BadParameter;
    }
    // A mono take records the source's own channels and mixes them down itself. A source the
    // server does not know is left to the connection below, which tells why.
    pa_channel_map sourceMap;
    const bool mixHere = format.channels == 1 &&
                         m_connection->sourceChannelMap(source, &sourceMap, int(deadline.remainingTime())) &&
                         sourceMap.channels > 1;
    if (mixHere)
        spec.channels = sourceMap.channels;
    m_mixdown.reset(format.bitsPerSample, mixHere ? spec.channels : 1);
    m_streamFrameBytes = qint64(pa_frame_size(&spec));
    m_stream =
        newProductionStream(m_connection->context(), "Recording", spec, mixHere ? &sourceMap : nullptr);
    if (!m_stream) {
        *error = m_connection->lastErrorText();
        return Mci::DeviceFailure;
    }
    pa_stream_set_state_callback(m_stream, &PulseRecordStream::onState, this);
    pa_stream_set_read_callback(m_stream, &PulseRecordStream::onRead, this);
    pa_stream_set_latency_update_callback(m_stream, &PulseRecordStream::onTiming, this);

    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(pa_usec_t(FragmentMs) * PA_USEC_PER_MSEC, &spec));
    // DONT_MOVE: when the source goes away the capture must end, not go on from another source.
    // AUTO_TIMING_UPDATE: the server tells now and then where the source stands, and every report
    // is a check of the clock. The reports are taken as they are: an interpolated stream clock
    // runs on through a stall that the server does not call a suspension (as PipeWire's does not)
    // and settles back only slowly, which would count the stalled stretch as audio still on its
    // way, never as lost.
    const auto flags =
        pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | PA_STREAM_AUTO_TIMING_UPDATE);
    const QByteArray device = source.toUtf8();
    if (pa_stream_connect_record(m_stream, source.isEmpty() ? nullptr : device.constData(), &attr, flags) <
        0) {
        *error = m_connection->lastErrorText();
        release();
        return Mci::DeviceFailure;
    }
    const bool settled = m_connection->waitUntilSettled(m_stream, int(deadline.remainingTime()));
    if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
        int result = Mci::DeviceFailure;
        if (!settled) {
            *error = QStringLiteral("the sound server did not start the recording within %1 s")
                         .arg(timeoutMs / 1000);
        } else if (!m_connection->isReady()) {
            result = Mci::NoSoundServer;
            *error = QStringLiteral("the connection to the sound server was lost (%1)")
                         .arg(m_connection->lastErrorText());
        } else if (m_connection->lastError() == PA_ERR_NOENTITY) {
            result = Mci::NoSource;
            *error = source.isEmpty()
                         ? QStringLiteral("the sound server has no default recording source")
                         : QStringLiteral("there is no recording source named \"%1\"").arg(source);
        } else {
            *error = m_connection->lastErrorText();
        }
        release();
        return result;
    }
    if (const char *name = pa_stream_get_device_name(m_stream))
        m_sourceName = QString::fromUtf8(name);
    m_running = true;
    return Mci::Ok;
}

void PulseRecordStream::stop(int timeoutMs)
{
    if (m_stream && m_running && !m_ended) {
        // Ask the server where the source stands now, so that what was captured before this moment
        // (in the source's buffer, in the server's queue, on its way to us) is all taken in.
        struct Update {
            PulseConnection *connection;
            bool done;
        } update{m_connection, false};
        pa_operation *op = pa_stream_update_timing_info(
            m_stream,
            [](pa_stream *, int, void *userdata) {
                auto *u = static_cast<Update *>(userdata);
                u->done = true;
                u->connection->wake();
            },
            &update);
        if (op) {
            m_connection->waitUntil([&update, this] { return update.done || m_ended; }, 500);
            if (!update.done)
                pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        qint64 inFlight = 0;
        if (!m_ended && !framesInFlight(&inFlight))
            inFlight = 0;
        m_stopAt = m_bytes + qMax<qint64>(inFlight, 0) * m_frameBytes;
        readAvailable();
        m_connection->waitUntil([this] { return m_ended || m_bytes >= m_stopAt; }, timeoutMs);
    }
    m_running = false;
    release();
}

void PulseRecordStream::onState(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<PulseRecordStream *>(userdata);
    if (self->m_running && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        if (!self->m_connection->isReady())
            self->endCapture(Mci::CaptureInterrupted,
                             QStringLiteral("the connection to the sound server was lost (%1)")
                                 .arg(self->m_connection->lastErrorText()));
        else
            self->endCapture(Mci::CaptureInterrupted,
                             QStringLiteral("the recording source %1 went away (%2)")
                                 .arg(self->m_sourceName, self->m_connection->lastErrorText()));
    }
    self->m_connection->wake();
}

void PulseRecordStream::onRead(pa_stream *, size_t, void *userdata)
{
    static_cast<PulseRecordStream *>(userdata)->readAvailable();
}

void PulseRecordStream::onTiming(pa_stream *, void *userdata)
{
    static_cast<PulseRecordStream *>(userdata)->checkClock();
}

void PulseRecordStream::readAvailable()
{
    while (m_stream && !m_ended) {
        const void *data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(m_stream, &data, &size) < 0) {
            endCapture(Mci::DeviceFailure, m_connection->lastErrorText());
            return;
        }
        if (size == 0)
            break;
        bool ok = true;
        if (data && !m_mixdown.isMixing()) {
            ok = deliver(static_cast<const char *>(data), qint64(size));
        } else if (data) {
            m_mixdown.mix(static_cast<const char *>(data), qint64(size), &m_mixed);
            ok = deliver(m_mixed.constData(), m_mixed.size());
        } else {
            // A hole: the server has no audio for this stretch. Keep the take's timing by filling
            // it with silence, and count it as lost.
            m_mixdown.dropPartialFrame();
            const qint64 holeBytes = qint64(size) / m_streamFrameBytes * m_frameBytes;
            m_holeFrames += holeBytes / m_frameBytes;
            const QByteArray silence(qMin<qint64>(holeBytes, 64 * 1024),
                                     m_format.bitsPerSample == 8 ? '\x80' : '\0');
            for (qint64 left = holeBytes; ok && left > 0; left -= silence.size())
                ok = deliver(silence.constData(), qMin<qint64>(left, silence.size()));
        }
        pa_stream_drop(m_stream);
        if (!ok)
            return;
    }
}

bool PulseRecordStream::deliver(const char *data, qint64 size)
{
    if (m_stopAt >= 0) {
        size = qMin(size, m_stopAt - m_bytes);
        if (size <= 0)
            return true; // audio from after the stop command
    }
    QString reason;
    const int result = m_writer(data, size, &reason);
    if (result != Mci::Ok) {
        endCapture(result, reason);
        return false;
    }
    m_bytes += size;
    if (m_stopAt >= 0 && m_bytes >= m_stopAt)
        m_connection->wake();
    return true;
}

bool PulseRecordStream::framesInFlight(qint64 *frames) const
{
    // The server's write index counts what the source gave this stream, the read index what was
    // taken out here; the source's latency is what it holds that has not reached the server yet.
    const pa_timing_info *info = pa_stream_get_timing_info(m_stream);
    if (!info || info->write_index_corrupt || info->read_index_corrupt)
        return false;
    *frames = (info->write_index - info->read_index) / m_streamFrameBytes +
              qint64(info->source_usec) * m_format.sampleRate / qint64(PA_USEC_PER_SEC);
    return true;
}

void PulseRecordStream::startNewCount()
{
    m_holeFrames = 0;
    m_overflowFrames = 0;
    m_anchored = false;
}

void PulseRecordStream::checkClock()
{
    qint64 inFlight = 0;
    if (!m_stream || m_ended || m_stopAt >= 0 || !framesInFlight(&inFlight))
        return;
    const qint64 produced = m_bytes / m_frameBytes + inFlight;
    const quint64 now = pa_rtclock_now();
    if (!m_anchored) {
        m_anchored = true;
        m_anchorUsec = now;
        m_anchorFrames = produced;
        return;
    }
    const double elapsed = double(now - m_anchorUsec) / double(PA_USEC_PER_SEC);
    const qint64 expected = m_anchorFrames + qint64(elapsed * m_format.sampleRate);
    const qint64 missing = expected - produced;
    if (missing > clockTolerance(m_format.sampleRate, elapsed) && missing > m_overflowFrames)
        m_overflowFrames = missing;
}

void PulseRecordStream::endCapture(int result, const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    m_running = false;
    m_endResult = result;
    m_endReason = reason;
    // The stream itself is released by its owner, outside the server's callbacks.
    if (m_stream) {
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_latency_update_callback(m_stream, nullptr, nullptr);
    }
    m_connection->wake();
    if (m_onEnded)
        m_onEnded();
}

void PulseRecordStream::release()
{
    releaseStream(m_stream);
}
