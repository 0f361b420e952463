#include "meter/levelmeter.h"

#include "controls/meterbar.h"
#include "platform/audio/meterpeak.h"
#include "platform/audio/peakstream.h"
#include "platform/audio/takemeterfeed.h"
#include "platform/desktop/prompts.h"
#include "platform/namedtimer.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int Timer6Interval = 21;

} // namespace

LevelMeter::LevelMeter(std::unique_ptr<PeakStream> stream, Prompts &prompts, QObject *parent)
    : QObject(parent), m_stream(std::move(stream)), m_prompts(prompts), 
      m_Timer6(makeNamedTimer(this, "Timer6", Timer6Interval, false, &LevelMeter::Timer6Tick)),
      m_reopenTimer(makeNamedTimer(this, "reopenTimer", 0, true, &LevelMeter::reopenTick)),
      m_wakeTimer(makeNamedTimer(this, "meterWakeTimer", 0, true, &LevelMeter::wakeTick)),
      m_clipHoldTimer(makeNamedTimer(this, "clipHoldTimer", ClipHoldMs, true, &LevelMeter::clipHoldEnded))
{
    // The stream is closed before this meter goes, and no notice comes after that.
    m_stream->setArrivalNotice([this] { noticeArrival(); });
}

LevelMeter::~LevelMeter()
{
    m_Timer6->stop();
    m_reopenTimer->stop();
    followTake(nullptr);
    m_stream->setArrivalNotice({});
    m_stream->close();
}

void LevelMeter::noticeArrival()
{
    // The stream's or the feed's thread: one wake per rest, posted to this thread.
    if (m_resting.exchange(false))
        QMetaObject::invokeMethod(this, &LevelMeter::wake, Qt::QueuedConnection);
}

void LevelMeter::followTake(TakeMeterFeed *feed)
{
    if (m_take)
        m_take->setArrivalNotice({});
    m_take = feed;
    if (m_take) {
        m_take->setBlockBytes(m_bufferSize);
        m_take->setWanted(m_shown && !m_stopped);
        m_take->setArrivalNotice([this] { noticeArrival(); });
    }
    followCapture();
}

void LevelMeter::followCapture()
{
    const bool onTake = m_take && m_take->isRunning();
    if (onTake == m_onTake)
        return;
    // What the one left completed before the switch is shown first.
    takeNewPeaks();
    m_onTake = onTake;
    pauseStreamAsNeeded();
}

void LevelMeter::askStreamPaused()
{
    const bool paused = !m_shown || m_onTake;
    if (paused != m_streamPaused) {
        m_streamPaused = paused;
        m_stream->setPaused(paused);
    }
}

void LevelMeter::pauseStreamAsNeeded()
{
    if (!m_started)
        return;
    askStreamPaused();
    if (!m_streamPaused && m_stream->hasEnded())
        reopen();
}

void LevelMeter::stopTimers()
{
    m_stopped = true;
    m_resting = false;
    m_Timer6->stop();
    m_reopenTimer->stop();
    m_wakeTimer->stop();
    m_clipHoldTimer->stop();
    if (m_take)
        m_take->setWanted(false);
}

void LevelMeter::startTicking()
{
    m_resting = false;
    m_wakeTimer->stop();
    m_Timer6->start();
}

void LevelMeter::restIfNothingWaits()
{
    // A take's feed always tells; the paused stream has nothing to tell.
    if (!(m_onTake || m_stream->callsArrivalNotice()) || m_queueCount > 0 || !m_Timer6->isActive())
        return;
    // An ended capture is noticed by the tick itself (watchStream), which plans the reopening.
    if (!m_onTake && m_started && m_stream->hasEnded() && !m_reopenTimer->isActive())
        return;
    m_resting = true;
    // A peak completed before the stream could see the rest: taken now, and shown at the next tick.
    takeNewPeaks();
    if (m_queueCount > 0) {
        m_resting = false;
        return;
    }
    m_Timer6->stop();
}

void LevelMeter::wake()
{
    m_resting = false;
    if (m_stopped || !m_shown || (!m_bar0 && !m_bar1) || m_Timer6->isActive() || m_wakeTimer->isActive())
        return;
    // Shown at once when a whole step has passed since the last tick (as it has after any real
    // rest), so that the news costs one wakeup; two ticks never come closer than one step.
    const qint64 step = m_Timer6->interval();
    const qint64 sinceTick = m_lastTick.isValid() ? m_lastTick.elapsed() : step;
    if (sinceTick >= step) {
        wakeTick();
        return;
    }
    m_wakeTimer->start(int(step - sinceTick));
}

void LevelMeter::wakeTick()
{
    if (m_stopped || !m_shown)
        return;
    startTicking();
    Timer6Tick();
}

void LevelMeter::setBufferSize(int bytes)
{
    // A block must hold at least one sample, or the cutting would never advance.
    m_bufferSize = std::max(1, bytes);
    if (m_take)
        m_take->setBlockBytes(m_bufferSize);
}

bool LevelMeter::openmeter()
{
    if (m_started)
        return true;

    clearQueue();
    // A hidden meter, or one that a recording take already feeds, starts its stream paused.
    followCapture();
    askStreamPaused();
    if (!m_stream->open(m_source, m_bufferSize)) {
        m_prompts.message(QStringLiteral("Error Code 41. Please contact support"), Prompts::Icon::None);
        return false;
    }
    m_started = true;
    return true;
}

void LevelMeter::takeNewPeaks()
{
    // Every peak waiting in the stream or the take's feed passes through the queue, so that when
    // the UI has fallen behind it is the oldest that are lost, wherever they waited. Of the two,
    // only one runs at a time: the one that ran until now gives its last peaks first.
    std::array<int, QueueCapacity> fresh;
    const auto move = [&](auto take) {
        for (int n = take(); n > 0; n = take()) {
            for (int i = 0; i < n; ++i) {
                if (m_queueCount == QueueCapacity) {
                    m_queueHead = (m_queueHead + 1) % QueueCapacity;
                    --m_queueCount;
                }
                m_queue[size_t((m_queueHead + m_queueCount) % QueueCapacity)] = fresh[size_t(i)];
                ++m_queueCount;
            }
        }
    };
    const auto fromTake = [&] { return m_take ? m_take->takePeaks(fresh) : 0; };
    const auto fromStream = [&] { return m_stream->takePeaks(fresh); };
    if (m_onTake) {
        move(fromTake);
        move(fromStream);
    } else {
        move(fromStream);
        move(fromTake);
    }
}

void LevelMeter::clearQueue()
{
    m_queueHead = 0;
    m_queueCount = 0;
}

int LevelMeter::readlevel()
{
    takeNewPeaks();
    if (m_queueCount > 0) {
        const int peak = m_queue[size_t(m_queueHead)];
        m_lastLevel = MeterPeak::level(peak);
        m_clipSeen = m_clipSeen || MeterPeak::clipped(peak);
        m_queueHead = (m_queueHead + 1) % QueueCapacity;
        --m_queueCount;
    }
    return m_lastLevel;
}

void LevelMeter::watchStream()
{
    // A paused stream that ended is opened again when it is to run (pauseStreamAsNeeded).
    if (!m_shown || m_onTake || m_reopenTimer->isActive() || !m_stream->hasEnded())
        return;
    // What the stream completed before it ended is old news by the time the bars would show it.
    takeNewPeaks();
    clearQueue();
    m_lastLevel = 0;
    m_reopenTimer->start(m_reopenDelayMs);
}

void LevelMeter::reopenTick()
{
    m_reopenTimer->stop();
    if (!m_started)
        return;
    if (!m_stream->hasEnded()) {
        // Brought back meanwhile (a source chosen again).
        m_reopenDelayMs = FirstReopenDelayMs;
        return;
    }
    reopen();
}

void LevelMeter::reopen()
{
    m_reopenTimer->stop();
    clearQueue();
    if (m_stream->open(m_source, m_bufferSize)) {
        m_reopenDelayMs = FirstReopenDelayMs;
        return;
    }
    m_reopenDelayMs = std::min(2 * m_reopenDelayMs, LongestReopenDelayMs);
    m_reopenTimer->start(m_reopenDelayMs);
}

void LevelMeter::setSource(const QString &sourceName)
{
    const bool sameSource = sourceName == m_source;
    m_source = sourceName;
    if (!m_started)
        return;

    // The recorder may name its source again on every take; a stream already recording it is left
    // alone rather than restarted.
    if (sameSource && !m_stream->hasEnded())
        return;
    // Peaks still queued belong to the input the user just left.
    clearQueue();
    m_stream->switchSource(m_source, m_bufferSize);
    // A stream whose server went away cannot switch: it is opened anew, on the new source.
    if (m_stream->hasEnded())
        reopen();
}

void LevelMeter::attachBars(MeterBar *bar0, MeterBar *bar1, std::function<bool()> showPercent)
{
    m_bar0 = bar0;
    m_bar1 = bar1;
    m_showPercent = std::move(showPercent);
    startTicking();
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_surface)
        m_surface->removeEventFilter(this);
    m_surface = nullptr;
    m_window = bar0 ? bar0->window() : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
    watchSurface();
}

void LevelMeter::watchSurface()
{
    if (m_surface || !m_window || !m_window->windowHandle())
        return;
    m_surface = m_window->windowHandle();
    m_surface->installEventFilter(this);
}

bool LevelMeter::eventFilter(QObject *watched, QEvent *event)
{
    // The window system's own hide and show (minimize, restore) come as these events too.
    if (watched == m_window) {
        if (event->type() == QEvent::Hide) {
            setShown(false);
        } else if (event->type() == QEvent::Show) {
            watchSurface();
            setShown(true);
        }
    } else if (watched == m_surface && event->type() == QEvent::Expose) {
        setShown(m_surface->isExposed() && m_window && m_window->isVisible() && !m_window->isMinimized());
    }
    return QObject::eventFilter(watched, event);
}

void LevelMeter::setShown(bool shown)
{
    if (shown == m_shown || m_stopped)
        return;
    m_shown = shown;
    if (m_take)
        m_take->setWanted(shown);
    if (!shown) {
        m_resting = false;
        m_Timer6->stop();
        m_wakeTimer->stop();
        m_reopenTimer->stop();
        pauseStreamAsNeeded();
        // What was measured before the hiding is old news when the window shows again.
        clearQueue();
        m_lastLevel = 0;
        m_clipSeen = false;
        clipHoldEnded();
        return;
    }
    m_onTake = m_take && m_take->isRunning();
    pauseStreamAsNeeded();
    if (m_bar0 || m_bar1)
        startTicking();
}

void LevelMeter::Timer6Tick()
{
    m_lastTick.start();
    followCapture();
    if (m_started)
        watchStream();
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
    if (m_clipSeen) {
        m_clipSeen = false;
        for (MeterBar *bar : {m_bar0.data(), m_bar1.data()})
            if (bar)
                bar->setClipMark(true);
        m_clipHoldTimer->start();
    }
    restIfNothingWaits();
}

void LevelMeter::clipHoldEnded()
{
    m_clipHoldTimer->stop();
    for (MeterBar *bar : {m_bar0.data(), m_bar1.data()})
        if (bar)
            bar->setClipMark(false);
}
