#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class MeterBar;
class PeakStream;
class Prompts;
class QTimer;
class QWidget;
class QWindow;
class TakeMeterFeed;

// The input level meter. It records the input on a stream of its own (8-bit unsigned, one channel,
// 8000 Hz), separate from the take's device, for the whole life of the main window.
//
// The stream cuts the incoming sound into blocks of the buffer size (800 bytes is 100 ms) and hands
// over the peak of every completed block; the UI thread takes those peaks without ever waiting for
// sound, so a meter tick costs microseconds and a dead input cannot freeze the window.
//
// Timer6 (21 ms) is started by attachBars(); each tick writes BarShowPercent on bar 1 then bar 0,
// then BarValue of bar 0 from one readlevel() and of bar 1 from the next.
//
// Timer6 rests while its tick would change nothing: after a tick that found no peak waiting, on a
// stream that tells when one completes (or when the capture ends), Timer6 stops; the stream's news
// starts it again at the tick it would have made next, 21 ms steps from its last start, so the bars
// show every peak at the same tick as a Timer6 that never stops. Whatever else feeds the tick (the
// percentage option) wakes the meter with wake().
//
// The meter costs nothing while the window cannot show it: when the bars' window is hidden (to the
// tray, or minimized) or no longer exposed (unmapped) Timer6 stops and the stream is paused; when it
// shows again the stream runs again and Timer6 ticks from then on, so the bars move again within
// one tick of the sound.
//
// While a take records, the meter needs no capture of its own: the take's device hands it the peaks
// of the take's audio in the same blocks (followTake), its stream is paused for as long as the
// take's capture runs, and runs again when the capture ends.
//
// A sample that reached full scale (see MeterPeak) holds the end of both bars red for ClipHoldMs,
// counted again from every new one.
//
// A started meter whose capture ends by itself (its source went away, or the sound server
// restarted) shows silence from the next tick on and opens its stream again, 2 s later and then
// at growing intervals while that fails, without a message: the meter comes back by itself as the
// recording device does.
class LevelMeter : public QObject
{
    Q_OBJECT
public:
    // The meter owns its stream and closes it when it goes.
    LevelMeter(std::unique_ptr<PeakStream> stream, Prompts &prompts, QObject *parent = nullptr);
    ~LevelMeter() override;

    // Bytes per block; set before openmeter(). A later change applies from the next setSource().
    void setBufferSize(int bytes);
    int bufferSize() const { return m_bufferSize; }

    // Starts recording from the chosen source (default source when none was chosen). On failure
    // shows "Error Code 41. Please contact support" and returns false; the meter then stays not
    // started. Never waits longer than a few seconds.
    bool openmeter();
    bool isStarted() const { return m_started; }

    // The peak (0..128) of the next completed block; the previous value (0 at first) when no block
    // has completed since the last call. Never waits.
    int readlevel();

    // Follows the recorder's input: an empty name is the server's default source. While the meter
    // runs, the stream is moved over at once; before openmeter() the name is kept for it.
    void setSource(const QString &sourceName);
    QString source() const { return m_source; }

    // The bars Timer6 feeds; showPercent answers OptShowMeterPercent. Starts Timer6, and from now on
    // follows the bars' window as it is hidden and shown (setShown).
    void attachBars(MeterBar *bar0, MeterBar *bar1, std::function<bool()> showPercent);
    // The bars can be seen (true) or not: hidden, Timer6 and any reopening stop and the stream is
    // paused; shown, the stream runs (is reopened when it ended) and Timer6 ticks again.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // The take's audio, shown in place of the meter's own capture while the take's capture runs.
    // The feed must outlive the meter, or be unset first.
    void followTake(TakeMeterFeed *feed);
    // The bars show the take's audio and the stream is paused.
    bool isOnTake() const { return m_onTake; }
    QTimer *Timer6() const { return m_Timer6; }
    // At exit: the display tick and a pending reopening stop; the stream stays as it is.
    void stopTimers();
    // The one-shot timer of the next reopening; running while the capture is down.
    QTimer *reopenTimer() const { return m_reopenTimer; }

    static constexpr int FirstReopenDelayMs = 2000;
    static constexpr int ClipHoldMs = 2000;
    // Runs while the bars show a clip.
    QTimer *clipHoldTimer() const { return m_clipHoldTimer; }
    // Opening may wait a few seconds for a server that hangs: tries stay that far apart at most.
    static constexpr int LongestReopenDelayMs = 16000;

    // The bars' inputs other than the stream changed (the percentage option): a resting Timer6
    // ticks again, at once when a whole step has passed since its last tick.
    void wake();
    // Timer6 rests: stopped until the stream has news (see above).
    bool isResting() const { return m_resting.load(); }

public slots:
    void Timer6Tick();
    // Opens the ended capture again; on failure tries later, after twice the delay.
    void reopenTick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeNewPeaks();
    // Moves to the take's audio while its capture runs, back to the stream when it ends.
    void followCapture();
    // The stream runs only while the bars can be seen and no take feeds them: asks it, when that
    // changed, and (started) reopens a stream that is to run but has ended.
    void askStreamPaused();
    void pauseStreamAsNeeded();
    // The stream's or the feed's thread has news.
    void noticeArrival();
    void clearQueue();
    // (Started.) Notices a capture that ended by itself: the level drops to silence and the
    // reopening is planned.
    void watchStream();
    // (Started.) Opens the stream again now; when that fails, plans the next try.
    void reopen();
    // Follows the native window too, once the bars' window has one.
    void watchSurface();
    // Timer6 starts ticking, its steps counted from now.
    void startTicking();
    // (End of a tick made by Timer6.) Stops Timer6 when nothing waits and the stream will tell.
    void restIfNothingWaits();
    // The resting Timer6 ticks again (after a whole step since its last tick).
    void wakeTick();
    // The clip mark's time is over (or the window hid): the bars' ends go back to the level.
    void clipHoldEnded();

    std::unique_ptr<PeakStream> m_stream;
    TakeMeterFeed *m_take = nullptr;
    bool m_onTake = false;
    bool m_streamPaused = false; // as last asked of the stream
    Prompts &m_prompts;
    // Timer6: the 21 ms display tick that moves completed peaks to the two bars, never waiting.
    QTimer *m_Timer6 = nullptr;
    QTimer *m_reopenTimer = nullptr;
    // One shot to the end of the step that began with the last tick, for news that came sooner.
    QTimer *m_wakeTimer = nullptr;
    QTimer *m_clipHoldTimer = nullptr;
    bool m_clipSeen = false; // a peak taken since the last tick carried a clip
    QElapsedTimer m_lastTick; // since Timer6 last ticked
    // Set on this thread when Timer6 rests; taken (cleared) by the stream's thread, which then
    // posts one wake, or by wake().
    std::atomic<bool> m_resting{false};
    int m_reopenDelayMs = FirstReopenDelayMs;
    QPointer<MeterBar> m_bar0;
    QPointer<MeterBar> m_bar1;
    std::function<bool()> m_showPercent;

    int m_bufferSize = 800;
    QString m_source;
    bool m_started = false;
    bool m_shown = true;
    bool m_stopped = false; // at exit: nothing starts the timers again
    QPointer<QWidget> m_window;  // the bars' window, watched for hide and show
    QPointer<QWindow> m_surface; // its native window, watched for being exposed (unmapped, covered)

    // Peaks of completed blocks, oldest first; the oldest is dropped when the UI falls behind.
    static constexpr int QueueCapacity = 16;
    std::array<int, QueueCapacity> m_queue{};
    int m_queueHead = 0;
    int m_queueCount = 0;

    int m_lastLevel = 0;
};
