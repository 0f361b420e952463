#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_sample_spec;
struct pa_channel_map;

// One connection to the sound server, run by PulseAudio's threaded main loop. Every call into
// libpulse and every value shared with its callbacks is used with the loop's lock held (the
// callbacks themselves run with it held on the loop's thread). Waits are always bounded, so a
// sound server that hangs never hangs the caller.
class PulseConnection
{
public:
    struct SourceInfo {
        QString name;
        QString description;
        bool isMonitor = false; // the monitor of a sink: what the computer plays
    };

    class Locker
    {
    public:
        explicit Locker(PulseConnection *connection) : m_connection(connection) { m_connection->lock(); }
        ~Locker() { m_connection->unlock(); }
        Locker(const Locker &) = delete;
        Locker &operator=(const Locker &) = delete;

    private:
        PulseConnection *m_connection;
    };

    static constexpr int ConnectTimeoutMs = 5000;

    // Starts the main loop thread; connecting waits for the first connect().
    PulseConnection();
    // Stops the loop; everything made on this connection (streams) must be released before.
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    void lock();
    void unlock();

    // (Lock held.) Connects, or reconnects after the server went away, without starting a server of
    // its own (PULSE_SERVER and the client configuration decide which server). Returns false with
    // a reason when no server answers within timeoutMs.
    bool connect(int timeoutMs, QString *error);
    // (Lock held.) Connected and ready for streams.
    bool isReady() const;
    // (Lock held.) The server's last error as text.
    QString lastErrorText() const;
    // (Lock held.) The server's last error code (pa_error_code).
    int lastError() const;

    pa_context *context() const { return m_context; }

    // (Lock held.) Waits until done() holds or timeoutMs passes; returns done(). Callbacks wake
    // the waiter through wake().
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // (Lock held.) Waits until a connecting stream is ready or has failed; false when timeoutMs
    // passed first.
    bool waitUntilSettled(pa_stream *stream, int timeoutMs);
    // Wakes a waiter; called from the loop's callbacks.
    void wake();

    // (Lock held, connected.) The sources of the server, in the server's order.
    QList<SourceInfo> sources(int timeoutMs, QString *error);
    // (Lock held, connected.) The channels of a source (empty: the default source) as the server
    // has them; false when there is no such source or no answer within timeoutMs.
    bool sourceChannelMap(const QString &source, pa_channel_map *map, int timeoutMs);

private:
    void dropContext();

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
};

// The name under which the server looks up a source: its own name, or the default source's alias
// for an empty one.
QByteArray sourceLookupName(const QString &source);
// (Lock held.) A new stream of Vorlin's own audio (media role "production") with the channel map
// map, or the default one for spec when map is null; null when the server refuses it
// (lastErrorText() says why).
pa_stream *newProductionStream(pa_context *context, const char *name, const pa_sample_spec &spec,
                               const pa_channel_map *map = nullptr);
// (Lock held.) Detaches the stream's callbacks, disconnects it and drops it; stream becomes null.
void releaseStream(pa_stream *&stream);
