#include "core/deadairwatch.h"

#include "controls/lcddisplay.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "platform/audio/mcichannel.h"
#include "platform/audio/takelevels.h"
#include "platform/clock.h"
#include "platform/desktop/systemtray.h"
#include "platform/namedtimer.h"

#include <QTimer>
#include <utility>

DeadAirWatch::DeadAirWatch(Recorder *recorder, MciChannel *device, StatusPanel *panel, SystemTray *tray,
                           Clock *clock, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_device(device), m_panel(panel), m_tray(tray), m_clock(clock),
      m_timer(makeNamedTimer(this, "DeadAirTimer", CheckIntervalMs, false, &DeadAirWatch::check))
{
    // The warning belongs to the take: it goes when the take stops, not at the next check (which a
    // window of the stop, open for minutes, would otherwise find the line still showing).
    connect(m_recorder, &Recorder::takeStopped, this, [this] {
        m_lastTakeCheck = QDateTime();
        clear();
    });
    // The watch belongs to takes: between them nothing wakes for it.
    connect(m_recorder, &Recorder::takeStarted, this, [this] {
        if (m_enabled)
            m_timer->start();
    });
}

void DeadAirWatch::stopTimers()
{
    m_timer->stop();
}

QString DeadAirWatch::warningText()
{
    return QStringLiteral(" No Input Signal");
}

QString DeadAirWatch::notificationText(double seconds)
{
    return QStringLiteral("No input signal for %1 seconds. The recording goes on; check that its source "
                          "is not muted, unplugged or the wrong one.")
        .arg(seconds);
}

void DeadAirWatch::setEnabled(bool on)
{
    m_enabled = on;
    if (on) {
        if (m_recorder->isRecordingTake())
            m_timer->start();
    } else {
        m_timer->stop();
        clear();
    }
}

void DeadAirWatch::check()
{
    // Always taken, so that the next take starts a fresh interval.
    const int level = m_device->takeRecentPeak();
    if (!m_enabled || !m_recorder->isRecordingTake() || !m_device->takeSignal().measured) {
        m_lastTakeCheck = QDateTime();
        clear();
        // Started again by the next take.
        if (!m_recorder->isRecordingTake())
            m_timer->stop();
        return;
    }
    const QDateTime now = m_clock->now();
    const QDateTime previous = std::exchange(m_lastTakeCheck, now);
    // No audio at all since the last check (a source that delivers nothing) counts as silence.
    const bool silent = level < 0 || TakeLevels::toDbfs(level) < m_thresholdDb;
    if (!silent) {
        clear();
        return;
    }
    // Silent since the check before, or since now at the take's first check: the warning never
    // claims more silence than the take has had.
    if (!m_silentSince.isValid())
        m_silentSince = previous.isValid() ? previous : now;
    if (!m_warning && m_silentSince.msecsTo(now) >= qint64(m_delaySeconds * 1000.0))
        raise();
}

void DeadAirWatch::raise()
{
    m_warning = true;
    m_panel->LCD1()->WriteLine(WarningLine, warningText());
    if (m_tray)
        m_tray->notify(QStringLiteral("Vorlin"), notificationText(m_delaySeconds));
}

void DeadAirWatch::clear()
{
    m_silentSince = QDateTime();
    if (!m_warning)
        return;
    m_warning = false;
    m_panel->LCD1()->WriteLine(WarningLine, QString());
}
