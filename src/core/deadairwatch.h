#pragma once

#include <QDateTime>
#include <QObject>

class QTimer;
class Clock;
class MciChannel;
class Recorder;
class StatusPanel;
class SystemTray;

// The dead-air warning: while a take is recorded and its input stays below a threshold (or is
// digital silence) for a while, line 1 of LCD1 (a line no status text uses) shows
// " No Input Signal" and a desktop notification says so once; the line clears when sound returns or
// the take stops. The level is the one the device measures on the take's own audio. It never stops
// the take.
class DeadAirWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int CheckIntervalMs = 500;
    static constexpr int WarningLine = 1;

    DeadAirWatch(Recorder *recorder, MciChannel *device, StatusPanel *panel, SystemTray *tray, Clock *clock,
                 QObject *parent = nullptr);

    static QString warningText();
    static QString notificationText(double seconds);

    void setEnabled(bool on);
    void setThresholdDb(double db) { m_thresholdDb = db; }
    void setDelaySeconds(double seconds) { m_delaySeconds = seconds; }
    bool isWarning() const { return m_warning; }
    QTimer *timer() const { return m_timer; }
    // At exit: no check runs again.
    void stopTimers();

public slots:
    // Every CheckIntervalMs: takes the level since the last check.
    void check();

private:
    void raise();
    void clear();

    Recorder *m_recorder;
    MciChannel *m_device;
    StatusPanel *m_panel;
    SystemTray *m_tray;
    Clock *m_clock;
    QTimer *m_timer;
    bool m_enabled = true;
    double m_thresholdDb = -60.0;
    double m_delaySeconds = 30.0;
    QDateTime m_silentSince; // invalid while there is sound (or no take)
    // The last check made during the take; invalid before its first. The level a check takes covers
    // the time since the check before, which at a take's first check began before the take.
    QDateTime m_lastTakeCheck;
    bool m_warning = false;
};
