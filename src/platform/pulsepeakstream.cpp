/*
 * Captures the level meter's input on the sound server and turns it into a queue of block peaks.
 * open builds a private connection and record stream and waits, under one deadline, for the stream
 * to become ready. The loop thread then calls onRead, which cuts blocks through m_blocks and
 * pushes their peaks into a fixed ring that takePeaks drains from the UI thread. switchSource
 * replaces only the stream, and close removes the stream before the connection.
 */
#include "platform/pulsepeakstream.h"

#include "platform/pulseconnection.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <pulse/stream.h>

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
        // The stream is created only once the connection is up, and its state is read after the
        // wait rather than assumed, since the wait may end without READY.
        if (m_connection->connect(int(deadline.remainingTime()), &error) &&
            connectStream(source, blockBytes)) {
            m_connection->waitUntilSettled(m_stream, int(deadline.remainingTime()));
            ok = pa_stream_get_state(m_stream) == PA_STREAM_READY;
        }
    }
    if (!ok)
        close();
    return ok;
}

bool PulsePeakStream::connectStream(const QString &source, int blockBytes)
{
    m_blocks.reset(blockBytes);

    const pa_sample_spec spec{PA_SAMPLE_U8, 8000, 1};
    m_stream = pa_stream_new(m_connection->context(), "Level meter", &spec, nullptr);
    if (!m_stream)
        return false;
    pa_stream_set_state_callback(m_stream, &PulsePeakStream::onState, this);
    pa_stream_set_read_callback(m_stream, &PulsePeakStream::onRead, this);

    // The server chooses every size set to uint32_t(-1); only fragsize is fixed, at one block.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(m_blocks.blockBytes());

    // An empty source name passes null, which records from the server's default source.
    const QByteArray device = source.toUtf8();
    if (pa_stream_connect_record(m_stream, device.isEmpty() ? nullptr : device.constData(), &attr,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
        releaseStream(m_stream);
        return false;
    }
    return true;
}

void PulsePeakStream::switchSource(const QString &source, int blockBytes)
{
    // Before open or after close there is no connection and nothing to switch.
    if (!m_connection)
        return;
    PulseConnection::Locker lock(m_connection.get());
    releaseStream(m_stream);
    // Peaks still waiting belong to the input being left.
    clearPending();
    // A lost server is not called back here: the meter stays quiet rather than wait for it.
    if (m_connection->isReady())
        connectStream(source, blockBytes);
}

void PulsePeakStream::close()
{
    if (m_connection) {
        {
            PulseConnection::Locker lock(m_connection.get());
            releaseStream(m_stream);
        }
        // The connection goes after its stream, and pending peaks are cleared last, once no loop
        // thread can push more.
        m_connection.reset();
    }
    clearPending();
}

bool PulsePeakStream::hasEnded() const
{
    if (!m_connection)
        return true;
    PulseConnection::Locker lock(m_connection.get());
    return !m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream));
}

void PulsePeakStream::onState(pa_stream *, void *userdata)
{
    // A state change only wakes the thread waiting in waitUntilSettled, which reads the state
    // itself.
    static_cast<PulsePeakStream *>(userdata)->m_connection->wake();
}

void PulsePeakStream::onRead(pa_stream *, size_t, void *userdata)
{
    static_cast<PulsePeakStream *>(userdata)->readAvailable();
}

void PulsePeakStream::readAvailable()
{
    // Drains all that is readable in one call; each peek is followed by a drop, and a failed or
    // empty peek ends the loop.
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void *data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(m_stream, &data, &size) < 0 || size == 0)
            return;
        m_blocks.feed(static_cast<const quint8 *>(data), size, [this](int peak) { push(peak); });
        pa_stream_drop(m_stream);
    }
}

void PulsePeakStream::push(int peak)
{
    QMutexLocker lock(&m_pendingMutex);
    // When full, the oldest peak goes: with head 3 and 16 held, head moves to 4 and count to 15,
    // and the new peak lands at (4 + 15) % 16 = 3, the freed slot.
    if (m_pendingCount == PendingCapacity) {
        m_pendingHead = (m_pendingHead + 1) % PendingCapacity;
        --m_pendingCount;
    }
    m_pending[size_t((m_pendingHead + m_pendingCount) % PendingCapacity)] = peak;
    ++m_pendingCount;
}

int PulsePeakStream::takePeaks(std::span<int> peaks)
{
    QMutexLocker lock(&m_pendingMutex);
    int moved = 0;
    // Peaks leave oldest first, at most as many as the span holds; the rest wait for the next
    // call.
    while (m_pendingCount > 0 && size_t(moved) < peaks.size()) {
        peaks[size_t(moved++)] = m_pending[size_t(m_pendingHead)];
        m_pendingHead = (m_pendingHead + 1) % PendingCapacity;
        --m_pendingCount;
    }
    return moved;
}

void PulsePeakStream::clearPending()
{
    QMutexLocker lock(&m_pendingMutex);
    m_pendingHead = 0;
    m_pendingCount = 0;
}
