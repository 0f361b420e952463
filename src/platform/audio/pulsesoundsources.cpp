/*
 * Lists the server's recording sources, marks those that are monitors of an output with that
 * output's description, and tracks the default source. The constructor's first refresh connects,
 * then subscribes to source, sink and server events. Those events arrive on the connection's
 * thread and are handed to the UI thread, where a timer collects a burst into a single refresh.
 * Each refresh queries sinks, sources and server info one after another under the connection's
 * lock and emits changed only when the list or the default differs. While levels are watched, each
 * source also gets a small float record stream whose running peak takeLevel reads and resets.
 */
#include "platform/audio/pulsesoundsources.h"

#include "platform/audio/pulseconnection.h"
#include "platform/namedtimer.h"

#include <QHash>
#include <QMetaObject>
#include <QTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Events from the server come in bursts (a card appearing brings a sink, its monitor and a source);
// one reading a moment later covers them all.
constexpr int RefreshDelayMs = 30;

// (Lock held.) Waits for an operation whose callback sets done; cancels it when the server does not
// answer in time, so that the callback can no longer reach the caller's data.
bool finishOperation(PulseConnection *connection, pa_operation *op, const bool &done, int timeoutMs)
{
    // A null operation means the request could not be sent: false at once, with nothing to wait
    // for.
    if (!op)
        return false;
    // Each callback in this file sets done and then calls wake, which ends this wait early.
    const bool answered = connection->waitUntil([&done] { return done; }, timeoutMs);
    // The listing structs live on the caller's stack, so a late answer must be cancelled before
    // they go out of scope.
    if (!answered)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return answered;
}

// Sink index to description, used to name the output a monitor source listens to.
struct SinkListing {
    PulseConnection *connection;
    QHash<uint32_t, QString> descriptions;
    bool done = false;
};

struct SourceListing {
    PulseConnection *connection;
    struct Entry {
        QString name;
        QString description;
        // PA_INVALID_INDEX for a source that is not a monitor.
        uint32_t monitorOfSink;
    };
    QList<Entry> entries;
    bool done = false;
};

struct ServerListing {
    PulseConnection *connection;
    QString defaultSource;
    bool done = false;
};

// Result of a call that only reports success or failure; success counts only once done is set.
struct Answer {
    PulseConnection *connection;
    bool success = false;
    bool done = false;
};

} // namespace

// One meter per watched source. peak holds the largest magnitude read since the last takeLevel,
// which reads and clears it under the connection's lock.
struct PulseSoundSources::LevelStream {
    pa_stream *stream = nullptr;
    float peak = 0.0f;

    static void onRead(pa_stream *stream, size_t, void *userdata)
    {
        auto *self = static_cast<LevelStream *>(userdata);
        // Drains everything buffered in one callback, so the meter never falls behind.
        while (pa_stream_readable_size(stream) > 0) {
            const void *data = nullptr;
            size_t size = 0;
            // On an error or an empty peek, reading stops here, and the next read callback takes
            // it up again.
            if (pa_stream_peek(stream, &data, &size) < 0 || size == 0)
                return;
            // A hole in the stream comes without data and is only dropped.
            if (data) {
                const auto *bytes = static_cast<const char *>(data);
                // The stream is mono float32 in native order, so every four bytes are one sample,
                // and a partial sample at the end is skipped. For example, 12 bytes give three
                // values.
                for (size_t at = 0; at + sizeof(float) <= size; at += sizeof(float)) {
                    float value;
                    std::memcpy(&value, bytes + at, sizeof value);
                    self->peak = std::max(self->peak, std::fabs(value));
                }
            }
            pa_stream_drop(stream);
        }
    }
};

PulseSoundSources::PulseSoundSources(QObject *parent)
    : SoundSources(parent), m_connection(std::make_unique<PulseConnection>()),
      m_refreshTimer(makeNamedTimer(this, "SourceRefreshTimer", RefreshDelayMs, true, &PulseSoundSources::refresh))
{
    // The first refresh also makes the connection and sets up the event subscription.
    refresh();
}

PulseSoundSources::~PulseSoundSources()
{
    {
        PulseConnection::Locker lock(m_connection.get());
        // Clearing the subscribe callback first stops queued events from reaching this object
        // after it is gone.
        if (m_connection->context())
            pa_context_set_subscribe_callback(m_connection->context(), nullptr, nullptr);
        // The level streams are released while the connection still exists and its lock is held.
        releaseLevelStreams();
    }
    // This happens after the block ends, because the locker refers to the connection and must be
    // gone first.
    m_connection.reset();
}

void PulseSoundSources::onEvent(void *userdata)
{
    // On the loop's thread: the reading itself is the UI thread's.
    auto *self = static_cast<PulseSoundSources *>(userdata);
    // Queued to the object's own thread. Each event restarts the short delay, so a burst ends in a
    // single refresh.
    QMetaObject::invokeMethod(
        self, [self] { self->m_refreshTimer->start(); }, Qt::QueuedConnection);
}

bool PulseSoundSources::isAvailable() const
{
    PulseConnection::Locker lock(m_connection.get());
    return m_connection->isReady();
}

void PulseSoundSources::refresh()
{
    QList<Input> inputs;
    QString defaultSource;
    {
        PulseConnection::Locker lock(m_connection.get());
        // A refresh after a lost connection tries to connect again, and every new connection gets
        // its own subscription.
        if (!m_connection->isReady()) {
            QString error;
            if (m_connection->connect(TimeoutMs, &error)) {
                pa_context_set_subscribe_callback(
                    m_connection->context(),
                    [](pa_context *, pa_subscription_event_type_t, uint32_t, void *userdata) {
                        onEvent(userdata);
                    },
                    this);
                // No completion callback is set, so the operation is dropped at once without
                // waiting.
                pa_operation *op = pa_context_subscribe(m_connection->context(),
                                                        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                               PA_SUBSCRIPTION_MASK_SINK |
                                                                               PA_SUBSCRIPTION_MASK_SERVER),
                                                        nullptr, nullptr);
                if (op)
                    pa_operation_unref(op);
            }
        }
        // If the server is still unreachable, the inputs and the default stay empty, so a lost
        // server shows as no sources.
        if (m_connection->isReady()) {
            pa_context *context = m_connection->context();

            // Sinks are read first so that monitor descriptions are at hand. A timeout is not
            // treated as an error: whatever arrived in time is used.
            SinkListing sinks{m_connection.get(), {}, false};
            finishOperation(m_connection.get(),
                            pa_context_get_sink_info_list(
                                context,
                                [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
                                    auto *l = static_cast<SinkListing *>(userdata);
                                    // A nonzero eol, whether the list ended or failed, finishes
                                    // the listing; info is read only when eol is zero.
                                    if (eol != 0) {
                                        l->done = true;
                                        l->connection->wake();
                                        return;
                                    }
                                    l->descriptions.insert(info->index, QString::fromUtf8(info->description));
                                },
                                &sinks),
                            sinks.done, TimeoutMs);

            SourceListing sources{m_connection.get(), {}, false};
            finishOperation(m_connection.get(),
                            pa_context_get_source_info_list(
                                context,
                                [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
                                    auto *l = static_cast<SourceListing *>(userdata);
                                    if (eol != 0) {
                                        l->done = true;
                                        l->connection->wake();
                                        return;
                                    }
                                    l->entries.append({QString::fromUtf8(info->name),
                                                       QString::fromUtf8(info->description),
                                                       info->monitor_of_sink});
                                },
                                &sources),
                            sources.done, TimeoutMs);

            ServerListing server{m_connection.get(), {}, false};
            finishOperation(m_connection.get(),
                            pa_context_get_server_info(
                                context,
                                [](pa_context *, const pa_server_info *info, void *userdata) {
                                    auto *l = static_cast<ServerListing *>(userdata);
                                    // info can be null when the query failed, and then the default
                                    // stays empty.
                                    if (info && info->default_source_name)
                                        l->defaultSource = QString::fromUtf8(info->default_source_name);
                                    l->done = true;
                                    l->connection->wake();
                                },
                                &server),
                            server.done, TimeoutMs);

            for (const SourceListing::Entry &entry : std::as_const(sources.entries)) {
                Input input;
                input.name = entry.name;
                input.description = entry.description;
                input.isMonitor = entry.monitorOfSink != PA_INVALID_INDEX;
                if (input.isMonitor)
                    input.monitorOf = sinks.descriptions.value(entry.monitorOfSink);
                inputs.append(input);
            }
            defaultSource = server.defaultSource;
        }
        // The level streams are synced even when nothing changed, so a meter whose stream failed
        // is made again.
        const bool same = inputs == m_inputs && defaultSource == m_default;
        m_inputs = inputs;
        m_default = defaultSource;
        syncLevelStreams();
        if (same)
            return;
    }
    // Emitted after the lock is dropped, so connected slots do not run while it is held.
    emit changed();
}

bool PulseSoundSources::setDefaultInput(const QString &name)
{
    bool ok = false;
    {
        PulseConnection::Locker lock(m_connection.get());
        if (!m_connection->isReady())
            return false;
        // Lives on the stack; finishOperation cancels a late answer so the callback never writes
        // to it after this block.
        Answer answer{m_connection.get(), false, false};
        const QByteArray source = name.toUtf8();
        // True only when the server answered in time and reported success.
        ok = finishOperation(m_connection.get(),
                             pa_context_set_default_source(
                                 m_connection->context(), source.constData(),
                                 [](pa_context *, int success, void *userdata) {
                                     auto *a = static_cast<Answer *>(userdata);
                                     a->success = success != 0;
                                     a->done = true;
                                     a->connection->wake();
                                 },
                                 &answer),
                             answer.done, TimeoutMs) &&
             answer.success;
    }
    // The server's own event follows; reading now shows the choice without waiting for it.
    if (ok)
        refresh();
    return ok;
}

void PulseSoundSources::setLevelsWatched(bool watched)
{
    PulseConnection::Locker lock(m_connection.get());
    m_levelsWatched = watched;
    syncLevelStreams();
}

float PulseSoundSources::takeLevel(const QString &name)
{
    PulseConnection::Locker lock(m_connection.get());
    const auto found = m_levels.find(name);
    if (found == m_levels.end())
        return 0.0f;
    LevelStream *level = found->second.get();
    // Float samples can go past full scale, so the value is capped at 1. Reading clears it, so
    // each call reports the peak since the previous one.
    const float peak = std::min(level->peak, 1.0f);
    level->peak = 0.0f;
    return peak;
}

void PulseSoundSources::syncLevelStreams()
{
    // Not watched, or no server: every meter is dropped.
    if (!m_levelsWatched || !m_connection->isReady()) {
        releaseLevelStreams();
        return;
    }
    std::map<QString, std::unique_ptr<LevelStream>> kept;
    for (const Input &input : std::as_const(m_inputs)) {
        std::unique_ptr<LevelStream> level;
        // Moving the meter out leaves a null entry in m_levels, which releaseLevelStreams skips.
        if (auto found = m_levels.find(input.name); found != m_levels.end())
            level = std::move(found->second);
        // A stream whose source went away (and came back under the same name) is made anew.
        if (level && !PA_STREAM_IS_GOOD(pa_stream_get_state(level->stream))) {
            releaseStream(level->stream);
            level.reset();
        }
        if (!level) {
            // One channel of native float32 at LevelRate.
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(LevelRate), 1};
            pa_stream *stream = pa_stream_new(m_connection->context(), "Input level", &spec, nullptr);
            if (!stream)
                continue;
            level = std::make_unique<LevelStream>();
            level->stream = stream;
            pa_stream_set_read_callback(stream, &LevelStream::onRead, level.get());
            pa_buffer_attr attr;
            // Filling every field with 0xff sets each one to (uint32_t)-1, which leaves it to the
            // server; only fragsize is set, asking for reads as small as one sample.
            std::memset(&attr, 0xff, sizeof attr);
            attr.fragsize = sizeof(float);
            const QByteArray source = input.name.toUtf8();
            // DONT_MOVE keeps the meter on its own source, so it ends when that source goes away
            // and is then made again.
            if (pa_stream_connect_record(stream, source.constData(), &attr,
                                         pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT |
                                                           PA_STREAM_ADJUST_LATENCY)) < 0) {
                // A stream that fails to connect is released, and that input has no meter until a
                // later sync tries again.
                releaseStream(level->stream);
                continue;
            }
        }
        kept[input.name] = std::move(level);
    }
    // Here m_levels holds only the meters of inputs that are gone, plus the null entries left by
    // the moves.
    releaseLevelStreams(); // those of inputs that are gone
    m_levels = std::move(kept);
}

void PulseSoundSources::releaseLevelStreams()
{
    for (auto &entry : m_levels) {
        // Null entries are the ones moved out during a sync.
        if (entry.second)
            releaseStream(entry.second->stream);
    }
    m_levels.clear();
}
