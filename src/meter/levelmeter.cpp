#include "meter/levelmeter.h"

#include "controls/meterbar.h"
#include "platform/prompts.h"
#include "platform/pulseconnection.h"

#include <QMutexLocker>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A server that accepts the connection but never answers must not hang the window's load.
constexpr pa_usec_t ConnectTimeout = 3 * PA_USEC_PER_SEC;

constexpr int Timer6Interval = 21;

} // namespace

LevelMeter::LevelMeter(Prompts &prompts, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_Timer6(new QTimer(this))
{
    m_Timer6->setInterval(Timer6Interval);
    connect(m_Timer6, &QTimer::timeout, this, &LevelMeter::Timer6Tick);
}

LevelMeter::~LevelMeter()
{
    m_Timer6->stop();
    closeAll();
}

void LevelMeter::setBufferSize(int bytes)
{
    // A block must hold at least one sample, or the cutting would never advance.
    m_bufferSize = std::max(1, bytes);
}

int LevelMeter::blockPeak(const quint8 *data, int size)
{
    int peak = 0;
    for (int i = 0; i < size; ++i) {
        const int d = std::abs(int(data[i]) - 128);
        if (d > peak)
            peak = d;
    }
    return peak;
}

bool LevelMeter::openmeter()
{
    if (m_started)
        return true;

    bool ok = false;
    m_mainloop = pa_threaded_mainloop_new();
    if (m_mainloop) {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Vorlin");
    }
    if (m_context) {
        pa_context_set_state_callback(
            m_context,
            [](pa_context *, void *userdata) {
                auto *self = static_cast<LevelMeter *>(userdata);
                pa_threaded_mainloop_signal(self->m_mainloop, 0);
            },
            this);
    }
    // The server's address comes from PULSE_SERVER or the client configuration, as for every
    // other client of the desktop; a meter never starts a server of its own.
    if (m_context && pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
        pa_threaded_mainloop_start(m_mainloop) >= 0) {
        pa_threaded_mainloop_lock(m_mainloop);
        m_timedOut = false;
        pa_time_event *timeout = pa_context_rttime_new(
            m_context, pa_rtclock_now() + ConnectTimeout,
            [](pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata) {
                auto *self = static_cast<LevelMeter *>(userdata);
                self->m_timedOut = true;
                pa_threaded_mainloop_signal(self->m_mainloop, 0);
            },
            this);

        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state) || m_timedOut)
                break;
            pa_threaded_mainloop_wait(m_mainloop);
        }

        if (pa_context_get_state(m_context) == PA_CONTEXT_READY && connectStream()) {
            for (;;) {
                const pa_stream_state_t state = pa_stream_get_state(m_stream);
                if (state == PA_STREAM_READY) {
                    ok = true;
                    break;
                }
                if (!PA_STREAM_IS_GOOD(state) || m_timedOut)
                    break;
                pa_threaded_mainloop_wait(m_mainloop);
            }
        }

        if (timeout)
            pa_threaded_mainloop_get_api(m_mainloop)->time_free(timeout);
        pa_threaded_mainloop_unlock(m_mainloop);
    }

    if (!ok) {
        closeAll();
        m_prompts.message(QStringLiteral("Error Code 41. Please contact support"), Prompts::Icon::None);
        return false;
    }
    m_started = true;
    return true;
}

bool LevelMeter::connectStream()
{
    m_blockSize = m_bufferSize;
    m_blockFill = 0;
    m_blockPeakSoFar = 0;

    const pa_sample_spec spec{PA_SAMPLE_U8, 8000, 1};
    m_stream = pa_stream_new(m_context, "Level meter", &spec, nullptr);
    if (!m_stream)
        return false;

    pa_stream_set_state_callback(
        m_stream,
        [](pa_stream *, void *userdata) {
            auto *self = static_cast<LevelMeter *>(userdata);
            pa_threaded_mainloop_signal(self->m_mainloop, 0);
        },
        this);
    pa_stream_set_read_callback(
        m_stream,
        [](pa_stream *, size_t, void *userdata) { static_cast<LevelMeter *>(userdata)->readAvailable(); },
        this);

    // One fragment per block, so a completed block reaches us as soon as the server has it.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(m_blockSize);

    const QByteArray device = m_source.toUtf8();
    if (pa_stream_connect_record(m_stream, device.isEmpty() ? nullptr : device.constData(), &attr,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
        dropStream();
        return false;
    }
    return true;
}

void LevelMeter::dropStream()
{
    releaseStream(m_stream);
}

void LevelMeter::readAvailable()
{
    while (m_stream && pa_stream_readable_size(m_stream) > 0) {
        const void *data = nullptr;
        size_t size = 0;
        if (pa_stream_peek(m_stream, &data, &size) < 0 || size == 0)
            return;
        // A hole (no data) is time that passed without sound: it counts as silence, which keeps
        // the blocks in step with the input.
        consume(static_cast<const quint8 *>(data), size);
        pa_stream_drop(m_stream);
    }
}

void LevelMeter::consume(const quint8 *data, size_t size)
{
    while (size > 0) {
        const int take = int(std::min<size_t>(size, size_t(m_blockSize - m_blockFill)));
        if (data) {
            m_blockPeakSoFar = std::max(m_blockPeakSoFar, blockPeak(data, take));
            data += take;
        }
        m_blockFill += take;
        size -= size_t(take);
        if (m_blockFill == m_blockSize)
            completeBlock();
    }
}

void LevelMeter::completeBlock()
{
    const int peak = m_blockPeakSoFar;
    m_blockFill = 0;
    m_blockPeakSoFar = 0;

    QMutexLocker lock(&m_queueMutex);
    if (m_queueCount == QueueCapacity) {
        m_queueHead = (m_queueHead + 1) % QueueCapacity;
        --m_queueCount;
    }
    m_queue[size_t((m_queueHead + m_queueCount) % QueueCapacity)] = peak;
    ++m_queueCount;
}

void LevelMeter::clearQueue()
{
    QMutexLocker lock(&m_queueMutex);
    m_queueHead = 0;
    m_queueCount = 0;
}

int LevelMeter::readlevel()
{
    QMutexLocker lock(&m_queueMutex);
    if (m_queueCount > 0) {
        m_lastLevel = m_queue[size_t(m_queueHead)];
        m_queueHead = (m_queueHead + 1) % QueueCapacity;
        --m_queueCount;
    }
    return m_lastLevel;
}

void LevelMeter::setSource(const QString &sourceName)
{
    const bool sameSource = sourceName == m_source;
    m_source = sourceName;
    if (!m_started)
        return;

    pa_threaded_mainloop_lock(m_mainloop);
    // The recorder may name its source again on every take; a stream already recording it is
    // left alone rather than restarted.
    if (!sameSource || !m_stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream))) {
        dropStream();
        // Peaks still queued belong to the input the user just left.
        clearQueue();
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            connectStream();
    }
    pa_threaded_mainloop_unlock(m_mainloop);
}

void LevelMeter::attachBars(MeterBar *bar0, MeterBar *bar1, std::function<bool()> showPercent)
{
    m_bar0 = bar0;
    m_bar1 = bar1;
    m_showPercent = std::move(showPercent);
    m_Timer6->start();
}

void LevelMeter::Timer6Tick()
{
    const int show = (m_showPercent && m_showPercent()) ? 1 : 0;
    if (m_bar1)
        m_bar1->setBarShowPercent(show);
    if (m_bar0)
        m_bar0->setBarShowPercent(show);

    const int level0 = readlevel();
    if (m_bar0)
        m_bar0->setBarValue(level0);
    const int level1 = readlevel();
    if (m_bar1)
        m_bar1->setBarValue(level1);
}

void LevelMeter::closeAll()
{
    m_started = false;
    if (!m_mainloop)
        return;

    pa_threaded_mainloop_lock(m_mainloop);
    dropStream();
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_mainloop);

    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
    m_mainloop = nullptr;
    clearQueue();
}
