#include "platform/audio/pulsepeakstream.h"

#include "platform/audio/pulseconnection.h"

#include <QDeadlineTimer>

#include <utility>

#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/stream.h>

namespace {

constexpr int MeterRate = 8000;

} // namespace

PulsePeakStream::PulsePeakStream() = default;

PulsePeakStream::~PulsePeakStream()
{
    close();
}

bool PulsePeakStream::open(const QString &source, int blockBytes)
{
    close();
    // One deadline for the connection and the stream together: the window's load waits for both.
    const QDeadlineTimer deadline(OpenTimeoutMs);
    m_connection = std::make_unique<PulseConnection>();
    bool ok = false;
    {
        PulseConnection::Locker lock(m_connection.get());
        QString error;
        if (m_connection->connect(int(deadline.remainingTime()), &error) &&
            startCapture(source, blockBytes)) {
            m_connection->waitUntil(
                [this] {
                    if (m_lookup)
                        return false;
                    const pa_stream_state_t state =
                        m_stream ? pa_stream_get_state(m_stream) : PA_STREAM_FAILED;
                    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                },
                int(deadline.remainingTime()));
            ok = !m_lookup && m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY;
        }
        noteState();
    }
    if (!ok)
        close();
    return ok;
}

bool PulsePeakStream::startCapture(const QString &source, int blockBytes)
{
    m_source = source;
    m_blocks.reset(blockBytes);
    m_lookup = pa_context_get_source_info_by_name(
        m_connection->context(), sourceLookupName(source).constData(), &PulsePeakStream::onSourceInfo, this);
    noteState();
    return m_lookup != nullptr;
}

void PulsePeakStream::onSourceInfo(pa_context *, const pa_source_info *info, int eol, void *userdata)
{
    auto *self = static_cast<PulsePeakStream *>(userdata);
    if (info && !self->m_stream)
        self->connectStream(*info);
    if (eol && self->m_lookup) {
        // No stream by now: there is no such source, and the capture has ended before it began.
        pa_operation_unref(self->m_lookup);
        self->m_lookup = nullptr;
    }
    self->noteState();
    self->m_connection->wake();
}

void PulsePeakStream::connectStream(const pa_source_info &info)
{
    const pa_sample_spec spec{PA_SAMPLE_U8, MeterRate, info.channel_map.channels};
    m_mixdown.reset(8, spec.channels);
    m_stream = pa_stream_new(m_connection->context(), "Level meter", &spec, &info.channel_map);
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, &PulsePeakStream::onState, this);
    pa_stream_set_read_callback(m_stream, &PulsePeakStream::onRead, this);

    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(m_blocks.blockBytes() * m_mixdown.inFrameBytes());

    // A named source is held (DONT_MOVE): a meter on a missing source must not show the level of
    // another one. Without a name the meter shows the server's default source, so the server may
    // move it when the user makes another input the default.
    const QByteArray device = m_source.toUtf8();
    pa_stream_flags_t flags = device.isEmpty()
                                  ? PA_STREAM_ADJUST_LATENCY
                                  : pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (m_paused)
        flags = pa_stream_flags_t(flags | PA_STREAM_START_CORKED);
    if (pa_stream_connect_record(m_stream, device.isEmpty() ? nullptr : device.constData(), &attr, flags) < 0)
        releaseStream(m_stream);
}

void PulsePeakStream::stopCapture()
{
    if (m_lookup) {
        pa_operation_cancel(m_lookup); // its answer must not start a stream any more
        pa_operation_unref(m_lookup);
        m_lookup = nullptr;
    }
    releaseStream(m_stream);
    noteState();
}

void PulsePeakStream::switchSource(const QString &source, int blockBytes)
{
    if (!m_connection)
        return;
    PulseConnection::Locker lock(m_connection.get());
    stopCapture();
    // Peaks still waiting belong to the input being left.
    m_pending.clear();
    // A lost server is not called back here: the meter stays quiet rather than wait for it.
    if (m_connection->isReady())
        startCapture(source, blockBytes);
}

void PulsePeakStream::close()
{
    if (m_connection) {
        {
            PulseConnection::Locker lock(m_connection.get());
            stopCapture();
        }
        m_connection.reset();
    }
    m_ended = true;
    m_pending.clear();
}

void PulsePeakStream::setPaused(bool paused)
{
    if (!m_connection) {
        m_paused = paused;
        return;
    }
    {
        PulseConnection::Locker lock(m_connection.get());
        m_paused = paused;
        applyPause();
        // A block cut across the pause would join two moments of sound.
        m_blocks.reset(m_blocks.blockBytes());
    }
    m_pending.clear();
}

void PulsePeakStream::applyPause()
{
    // A stream still connecting is corked when it is ready (or started corked).
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return;
    if (bool(pa_stream_is_corked(m_stream) == 1) == m_paused)
        return;
    if (pa_operation *op = pa_stream_cork(m_stream, m_paused ? 1 : 0, nullptr, nullptr))
        pa_operation_unref(op);
}

bool PulsePeakStream::hasEnded() const
{
    return m_ended.load();
}

void PulsePeakStream::noteState()
{
    // Still starting while the source is looked up.
    const bool ended = !m_lookup && (!m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)));
    if (m_ended.exchange(ended) || !ended)
        return;
    m_pending.tell();
}

void PulsePeakStream::setArrivalNotice(std::function<void()> notice)
{
    m_pending.setNotice(std::move(notice));
}

void PulsePeakStream::onState(pa_stream *, void *userdata)
{
    auto *self = static_cast<PulsePeakStream *>(userdata);
    self->noteState();
    self->applyPause();
    self->m_connection->wake();
}

void PulsePeakStream::onRead(pa_stream *, size_t, void *userdata)
{
    static_cast<PulsePeakStream *>(userdata)->readAvailable();
}

void PulsePeakStream::readAvailable()
{
    const auto completed = [this](int peak) { m_pending.push(peak); };
    // Every call into the library checks for a fork with a system call: peek until the queue is
    // empty rather than ask its size first.
    while (m_stream) {
        const void *data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(m_stream, &data, &size) < 0 || size == 0)
            return;
        if (data && MeterPeak::holdsFullScale(static_cast<const char *>(data), qint64(size), 8))
            m_blocks.noteClip();
        if (!data) {
            // A hole counts as silence, in frames of the input.
            m_mixdown.dropPartialFrame();
            m_blocks.feed(nullptr, size / size_t(m_mixdown.inFrameBytes()), completed);
        } else if (m_mixdown.isMixing()) {
            m_mixdown.mix(static_cast<const char *>(data), qint64(size), &m_mixed);
            m_blocks.feed(reinterpret_cast<const quint8 *>(m_mixed.constData()), size_t(m_mixed.size()),
                          completed);
        } else {
            m_blocks.feed(static_cast<const quint8 *>(data), size, completed);
        }
        pa_stream_drop(m_stream);
    }
}

int PulsePeakStream::takePeaks(std::span<int> peaks)
{
    return m_pending.take(peaks);
}
