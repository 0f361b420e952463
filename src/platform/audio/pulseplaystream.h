#pragma once

#include "platform/audio/wavfile.h"

#include <QFile>
#include <QString>

#include <functional>

struct pa_operation;
struct pa_stream;
class PulseConnection;

// Plays a stretch of a raw PCM file on the default sink. The data is read from the file on the
// main loop's thread as the server asks for it, so starting never waits for the whole take and
// memory stays small. Everything here is called with the connection's lock held.
class PulsePlayStream
{
public:
    explicit PulsePlayStream(PulseConnection *connection);
    // Stops at once; no callback runs afterwards.
    ~PulsePlayStream();
    PulsePlayStream(const PulsePlayStream &) = delete;
    PulsePlayStream &operator=(const PulsePlayStream &) = delete;

    // Plays bytes [from, to) of the file at path in format. Returns an Mci::Result.
    int start(const QString &path, qint64 from, qint64 to, const WavFile::Format &format, int timeoutMs,
              QString *error);

    // All played out, or ended by a failure (then failed() is true).
    bool hasFinished() const { return m_finished; }
    bool failed() const { return m_failed; }
    // Called on the loop's thread when playing ends by itself.
    void setFinishedHandler(std::function<void()> handler) { m_onFinished = std::move(handler); }

private:
    static void onState(pa_stream *stream, void *userdata);
    static void onWrite(pa_stream *stream, size_t length, void *userdata);
    static void onDrained(pa_stream *stream, int success, void *userdata);

    void feed(size_t length);
    void finish(bool failed);
    void release();

    PulseConnection *m_connection;
    std::function<void()> m_onFinished;
    pa_stream *m_stream = nullptr;
    pa_operation *m_drain = nullptr;
    QFile m_file;
    qint64 m_position = 0;
    qint64 m_end = 0;
    bool m_draining = false;
    bool m_running = false;
    bool m_finished = false;
    bool m_failed = false;
};
