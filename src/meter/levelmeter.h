#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class MeterBar;
class Prompts;
class QTimer;

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

// The input level meter. It records the input on a stream of its own (8-bit unsigned, one channel,
// 8000 Hz), separate from the take's device, for the whole life of the main window.
//
// The sound server's thread cuts the incoming sound into blocks of the buffer size (800 bytes is
// 100 ms) and queues the peak of every completed block; the UI thread takes those peaks without
// ever waiting for sound, so a meter tick costs microseconds and a dead input cannot freeze the
// window.
//
// Timer6 (21 ms) is started by attachBars(); each tick writes BarShowPercent on bar 1 then bar 0,
// then BarValue of bar 0 from one readlevel() and of bar 1 from the next.
class LevelMeter : public QObject
{
    Q_OBJECT
public:
    explicit LevelMeter(Prompts &prompts, QObject *parent = nullptr);
    ~LevelMeter() override;

    // Bytes per block; set before openmeter(). A later change applies from the next setSource().
    void setBufferSize(int bytes);
    int bufferSize() const { return m_bufferSize; }

    // Connects to the sound server and starts recording from the chosen source (default source
    // when none was chosen). On failure shows "Error Code 41. Please contact support" and returns
    // false; the meter then stays not started. Never waits longer than a few seconds.
    bool openmeter();
    bool isStarted() const { return m_started; }

    // The peak (0..128) of the next completed block; the previous value (0 at first) when no block
    // has completed since the last call. Never waits.
    int readlevel();

    // Follows the recorder's input: an empty name is the server's default source. While the meter
    // runs, the stream is moved over at once; before openmeter() the name is kept for it.
    void setSource(const QString &sourceName);
    QString source() const { return m_source; }

    // The bars Timer6 feeds; showPercent answers OptShowMeterPercent. Starts Timer6.
    void attachBars(MeterBar *bar0, MeterBar *bar1, std::function<bool()> showPercent);
    QTimer *Timer6() const { return m_Timer6; }

    // Largest distance of an 8-bit unsigned sample from the centre 128: silence gives 0, a
    // sample of 0 gives 128, a sample of 255 gives 127.
    static int blockPeak(const quint8 *data, int size);

public slots:
    void Timer6Tick();

private:
    // These run with the sound server's loop locked.
    bool connectStream();
    void dropStream();
    void readAvailable();
    void consume(const quint8 *data, size_t size);
    void completeBlock();

    void closeAll();
    void clearQueue();

    Prompts &m_prompts;
    QTimer *m_Timer6 = nullptr;
    QPointer<MeterBar> m_bar0;
    QPointer<MeterBar> m_bar1;
    std::function<bool()> m_showPercent;

    int m_bufferSize = 800;
    QString m_source;

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    bool m_started = false;
    bool m_timedOut = false;

    // Block being filled (sound server thread only).
    int m_blockSize = 800;
    int m_blockFill = 0;
    int m_blockPeakSoFar = 0;

    // Peaks of completed blocks, oldest first; the oldest is dropped when the UI falls behind.
    static constexpr int QueueCapacity = 16;
    QMutex m_queueMutex;
    std::array<int, QueueCapacity> m_queue{};
    int m_queueHead = 0;
    int m_queueCount = 0;

    int m_lastLevel = 0; // UI thread only
};
