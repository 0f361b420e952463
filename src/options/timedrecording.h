#pragma once

#include <QObject>
#include <QString>

class Clock;
class QTimer;

// The timed-recording state behind the "Timed Record" tab and its clock: the start and stop
// times composed from the four time fields, and whether a timed start has happened. The clock
// ticks every second while it runs; a tick in the start minute asks for one recording, a tick in
// the stop minute asks for its stop. Start and stop times in the same minute ask for nothing.
class TimedRecording : public QObject
{
    Q_OBJECT
public:
    explicit TimedRecording(QObject *parent = nullptr);

    // Not owned; the system clock when none is set.
    void setClock(Clock *clock);

    // Back to the state of a new Options window: empty texts, no timed start, clock text "00:00:00".
    void reset();

    // Mirrors OptTimedRecord: the clock acts only while it is set.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setStartHour(const QString &fieldText);   // from mk1
    void setStartMinute(const QString &fieldText); // from mk2
    void setStopHour(const QString &fieldText);    // from mk3
    void setStopMinute(const QString &fieldText);  // from mk4

    QString TimedStartHourText() const { return m_startHour; }
    QString TimedStartMinuteText() const { return m_startMinute; }
    QString TimedStopHourText() const { return m_stopHour; }
    QString TimedStopMinuteText() const { return m_stopMinute; }
    QString TimedStartTime() const;
    QString TimedStopTime() const;
    bool TimedStarted() const { return m_started; }
    // The current-time box of the tab, "hh:mm:ss".
    QString Text1() const { return m_text1; }

    // A one-character time text with a "0" in front when its number lies in 0..9 ("7" -> "07",
    // "" -> "0"); longer texts ("00", "45") stay as they are.
    static QString zeroPrefixed(const QString &text);

    // The clock runs from startClock() to stopClock() while timed recording is set or someone
    // looks at its box (setClockSeen); otherwise a tick could change nothing and show nothing, and
    // the clock rests. Coming out of a rest it ticks at once, so no minute is missed.
    static constexpr int ClockIntervalMs = 1000;
    void startClock();
    void stopClock();
    void setClockSeen(bool seen);
    bool isClockRunning() const;

public slots:
    // One clock tick (the clock timer's work).
    void tick();

signals:
    void Text1Changed(const QString &text);
    // The recorder's dorecord and dostop.
    void dorecordRequested();
    void dostopRequested();

private:
    void runClockAsNeeded();

    Clock *m_clock = nullptr;
    QTimer *m_timer = nullptr;
    bool m_enabled = false;
    bool m_started = false;
    bool m_clockWanted = false; // between startClock() and stopClock()
    bool m_clockSeen = false;
    QString m_startHour, m_startMinute, m_stopHour, m_stopMinute;
    QString m_text1;
};
