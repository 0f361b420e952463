#include "options/timedrecording.h"

#include "core/textnumber.h"
#include "platform/clock.h"
#include "platform/namedtimer.h"

#include <QDateTime>
#include <QTimer>

TimedRecording::TimedRecording(QObject *parent)
    : QObject(parent), m_timer(makeNamedTimer(this, "TimedRecordingClock", ClockIntervalMs, false, &TimedRecording::tick))
{
    reset();
}

void TimedRecording::setClock(Clock *clock)
{
    m_clock = clock;
}

void TimedRecording::reset()
{
    m_started = false;
    m_startHour.clear();
    m_startMinute.clear();
    m_stopHour.clear();
    m_stopMinute.clear();
    m_text1 = QStringLiteral("00:00:00");
}

void TimedRecording::setStartHour(const QString &fieldText)
{
    m_startHour = zeroPrefixed(fieldText);
}

void TimedRecording::setStartMinute(const QString &fieldText)
{
    m_startMinute = zeroPrefixed(fieldText);
}

void TimedRecording::setStopHour(const QString &fieldText)
{
    m_stopHour = zeroPrefixed(fieldText);
}

void TimedRecording::setStopMinute(const QString &fieldText)
{
    m_stopMinute = zeroPrefixed(fieldText);
}

QString TimedRecording::TimedStartTime() const
{
    if (m_startHour.isEmpty() && m_startMinute.isEmpty())
        return {};
    return m_startHour + u':' + m_startMinute;
}

QString TimedRecording::TimedStopTime() const
{
    if (m_stopHour.isEmpty() && m_stopMinute.isEmpty())
        return {};
    return m_stopHour + u':' + m_stopMinute;
}

QString TimedRecording::zeroPrefixed(const QString &text)
{
    // Only a one-digit text gets the "0": the fields start as "00", and "000" would make a start
    // or stop on the hour or at minute 0 impossible.
    const double value = leadingNumber(text);
    if (text.size() < 2 && value >= 0 && value < 10)
        return u'0' + text;
    return text;
}

void TimedRecording::setEnabled(bool enabled)
{
    m_enabled = enabled;
    runClockAsNeeded();
}

void TimedRecording::startClock()
{
    m_clockWanted = true;
    runClockAsNeeded();
}

void TimedRecording::stopClock()
{
    m_clockWanted = false;
    runClockAsNeeded();
}

void TimedRecording::setClockSeen(bool seen)
{
    m_clockSeen = seen;
    runClockAsNeeded();
}

void TimedRecording::runClockAsNeeded()
{
    const bool run = m_clockWanted && (m_enabled || m_clockSeen);
    if (run == m_timer->isActive())
        return;
    if (!run) {
        m_timer->stop();
        return;
    }
    m_timer->start();
    // Only looked at, a tick just writes the time: the box shows it at once.
    if (!m_enabled) {
        tick();
        return;
    }
    // Set on, a tick may start a take: it comes from the event loop, not from inside whatever set
    // the option.
    QTimer::singleShot(0, this, [this] {
        if (m_timer->isActive())
            tick();
    });
}

bool TimedRecording::isClockRunning() const
{
    return m_timer->isActive();
}

void TimedRecording::tick()
{
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTime();
    m_text1 = now.time().toString(QStringLiteral("HH:mm:ss"));
    emit Text1Changed(m_text1);
    if (!m_enabled)
        return;
    // A minute lasts sixty ticks; TimedStarted makes the start (and the stop) happen once in it.
    // A start and stop in the same minute would still start and stop a take on each of those
    // ticks, so such times do nothing (the store does not let them be ticked on).
    if (TimedStartTime() == TimedStopTime())
        return;
    const QString minute = m_text1.left(5);
    if (minute == TimedStartTime()) {
        if (!m_started)
            emit dorecordRequested();
        m_started = true;
    }
    if (minute == TimedStopTime()) {
        if (m_started)
            emit dostopRequested();
        m_started = false;
    }
}
