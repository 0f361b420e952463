/*
 * Wraps a libpulse context driven by a threaded main loop that the constructor starts. Callers
 * hold the loop lock and call connect(), then make requests whose callbacks set a flag and call
 * wake(). waitUntil() sleeps on the loop's condition until that flag holds or a timer posted on
 * the same loop fires, so every wait ends by its deadline. The free functions create and tear down
 * streams on the context.
 */
#include "platform/audio/pulseconnection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <sys/time.h>

namespace {

void onContextState(pa_context *, void *userdata)
{
    // Only signals the waiter: connect() reads the state itself each time it wakes.
    static_cast<PulseConnection *>(userdata)->wake();
}

} // namespace

PulseConnection::PulseConnection()
{
    m_mainloop = pa_threaded_mainloop_new();
    // A loop thread that fails to start leaves m_mainloop null, which lock(), unlock(), connect()
    // and the destructor check for.
    if (m_mainloop && pa_threaded_mainloop_start(m_mainloop) < 0) {
        pa_threaded_mainloop_free(m_mainloop);
        m_mainloop = nullptr;
    }
}

PulseConnection::~PulseConnection()
{
    if (!m_mainloop)
        return;
    // The context is dropped under the lock and before the loop stops, with its state callback
    // detached first.
    lock();
    dropContext();
    unlock();
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

void PulseConnection::lock()
{
    if (m_mainloop)
        pa_threaded_mainloop_lock(m_mainloop);
}

void PulseConnection::unlock()
{
    if (m_mainloop)
        pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseConnection::wake()
{
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

void PulseConnection::dropContext()
{
    if (!m_context)
        return;
    // Cleared first so that disconnecting does not call onContextState into this object again.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

bool PulseConnection::isReady() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

int PulseConnection::lastError() const
{
    // Without a context there is no server error to read, so a refused connection is reported.
    return m_context ? pa_context_errno(m_context) : int(PA_ERR_CONNECTIONREFUSED);
}

QString PulseConnection::lastErrorText() const
{
    return QString::fromUtf8(pa_strerror(lastError()));
}

bool PulseConnection::connect(int timeoutMs, QString *error)
{
    if (!m_mainloop) {
        *error = QStringLiteral("the sound server's event loop could not be started");
        return false;
    }
    // A ready context is kept, so calling connect() again on a live connection costs nothing.
    if (isReady())
        return true;
    dropContext(); // a context that failed cannot be reused

    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Vorlin");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "vorlin");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "audio-input-microphone");
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_mainloop), "Vorlin", props);
    pa_proplist_free(props);
    if (!m_context) {
        *error = QStringLiteral("the sound server connection could not be created");
        return false;
    }
    pa_context_set_state_callback(m_context, onContextState, this);
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    const QString where = server.isEmpty() ? QString() : QStringLiteral(" (server %1)").arg(server);
    // Never start a sound server of our own: a recorder that silently records from a private
    // daemon nobody else plays into would record silence.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *error = lastErrorText() + where;
        dropContext();
        return false;
    }
    // Ends on READY or on any state that PA_CONTEXT_IS_GOOD rejects, such as FAILED or TERMINATED,
    // so a refusal does not wait out the deadline.
    const bool settled = waitUntil(
        [this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeoutMs);
    // Success is judged by the state: settled only tells a server's answer from a timeout. The
    // message rounds down, so 5000 ms reads 5 s and 1500 ms reads 1 s.
    if (isReady())
        return true;
    *error =
        settled ? lastErrorText() + where
                : QStringLiteral("no answer from the sound server within %1 s").arg(timeoutMs / 1000) + where;
    dropContext();
    return false;
}

bool PulseConnection::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // A condition that already holds needs no timer.
    if (done())
        return true;
    struct Deadline {
        PulseConnection *connection;
        bool expired;
    } deadline{this, false};
    // The deadline is absolute, now plus timeoutMs. A negative timeout is clamped to 0, so the
    // timer fires at once.
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, pa_usec_t(qMax(timeoutMs, 0)) * PA_USEC_PER_MSEC);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_mainloop);
    // The timer runs on the loop thread and sets expired on the stack object deadline. It is freed
    // before returning, while deadline still exists.
    pa_time_event *timer = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata) {
            auto *d = static_cast<Deadline *>(userdata);
            d->expired = true;
            d->connection->wake();
        },
        &deadline);
    // pa_threaded_mainloop_wait releases the lock while asleep, so callbacks can run meanwhile. It
    // loops because a wake may come from an unrelated callback.
    while (!done() && !deadline.expired)
        pa_threaded_mainloop_wait(m_mainloop);
    api->time_free(timer);
    return done();
}

QList<PulseConnection::SourceInfo> PulseConnection::sources(int timeoutMs, QString *error)
{
    struct Listing {
        PulseConnection *connection;
        QList<SourceInfo> sources;
        bool done = false;
    } listing{this, {}, false};
    if (!isReady()) {
        *error = QStringLiteral("not connected to the sound server");
        return {};
    }
    pa_operation *op = pa_context_get_source_info_list(
        m_context,
        [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
            auto *l = static_cast<Listing *>(userdata);
            // A nonzero eol ends the list, also on error, so the waiter wakes either way; on error
            // the sources gathered so far are returned.
            if (eol) {
                l->done = true;
                l->connection->wake();
                return;
            }
            // monitor_of_sink is PA_INVALID_INDEX for a real input and a sink's index for a
            // monitor.
            l->sources.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description),
                               info->monitor_of_sink != PA_INVALID_INDEX});
        },
        &listing);
    if (!op) {
        *error = lastErrorText();
        return {};
    }
    const bool done = waitUntil([&listing] { return listing.done; }, timeoutMs);
    if (!done)
        pa_operation_cancel(op); // the callback must not run after `listing` is gone
    pa_operation_unref(op);
    if (!done) {
        *error = QStringLiteral("the sound server did not list its sources in time");
        return {};
    }
    return listing.sources;
}

bool PulseConnection::sourceChannelMap(const QString &source, pa_channel_map *map, int timeoutMs)
{
    struct Lookup {
        PulseConnection *connection;
        pa_channel_map *map;
        bool found;
        bool done;
    } lookup{this, map, false, false};
    if (!isReady())
        return false;
    const QByteArray name = sourceLookupName(source);
    pa_operation *op = pa_context_get_source_info_by_name(
        m_context, name.constData(),
        [](pa_context *, const pa_source_info *info, int eol, void *userdata) {
            auto *l = static_cast<Lookup *>(userdata);
            // Only the first answer is stored into the caller's map.
            if (info && !l->found) {
                *l->map = info->channel_map;
                l->found = true;
            }
            // eol also comes when no source has that name, and found then stays false.
            if (eol) {
                l->done = true;
                l->connection->wake();
            }
        },
        &lookup);
    if (!op)
        return false;
    const bool done = waitUntil([&lookup] { return lookup.done; }, timeoutMs);
    if (!done)
        pa_operation_cancel(op); // the callback must not run after `lookup` is gone
    pa_operation_unref(op);
    return done && lookup.found;
}

bool PulseConnection::waitUntilSettled(pa_stream *stream, int timeoutMs)
{
    return waitUntil(
        [stream] {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
        },
        timeoutMs);
}

QByteArray sourceLookupName(const QString &source)
{
    // @DEFAULT_SOURCE@ is the server's alias for whichever source is default when the request
    // arrives.
    return source.isEmpty() ? QByteArrayLiteral("@DEFAULT_SOURCE@") : source.toUtf8();
}

pa_stream *newProductionStream(pa_context *context, const char *name, const pa_sample_spec &spec,
                               const pa_channel_map *map)
{
    pa_channel_map defaultMap;
    if (!map)
        map = pa_channel_map_init_auto(&defaultMap, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "production");
    pa_stream *stream = pa_stream_new_with_proplist(context, name, &spec, map, props);
    pa_proplist_free(props);
    return stream;
}

void releaseStream(pa_stream *&stream)
{
    if (!stream)
        return;
    // Every callback is detached before disconnecting, so none reaches an owner that may be
    // destroyed next.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_latency_update_callback(stream, nullptr, nullptr);
    // Only a stream still connecting or ready is disconnected; a failed or terminated one is only
    // unreferenced.
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}
