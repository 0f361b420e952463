#include "automation/soundactivation.h"

#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "core/recorder.h"
#include "core/statuspanel.h"

#include <cmath>

SoundActivation::SoundActivation(Recorder *recorder, Automation *automation, MciChannel *device,
                                 StatusPanel *panel, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_automation(automation), m_device(device), m_panel(panel)
{
    m_device->setSoundHeardHandler([this] { soundHeard(); });
    connect(m_recorder, &Recorder::takeStarted, this, &SoundActivation::showState);
    // After the dead-air warning has cleared the line at the same stop.
    connect(m_recorder, &Recorder::takeStopped, this, &SoundActivation::showState, Qt::QueuedConnection);
    // The run is over: further sound records nothing.
    connect(m_automation, &Automation::unattendedRunFinished, this, [this] { setArmed(false); });
}

QString SoundActivation::waitingText()
{
    return QStringLiteral(" Waiting For Sound");
}

void SoundActivation::setTrigger(double thresholdDb, double startSeconds, double stopSeconds)
{
    MciChannel::SoundTrigger trigger = m_trigger;
    trigger.thresholdDb = thresholdDb;
    trigger.startMs = int(std::lround(startSeconds * 1000.0));
    trigger.stopMs = int(std::lround(stopSeconds * 1000.0));
    if (trigger == m_trigger)
        return;
    m_trigger = trigger;
    if (m_trigger.armed)
        m_device->setSoundTrigger(m_trigger);
}

bool SoundActivation::setArmed(bool on)
{
    if (on == m_trigger.armed)
        return true;
    MciChannel::SoundTrigger trigger = m_trigger;
    trigger.armed = on;
    if (!m_device->setSoundTrigger(trigger))
        return false;
    m_trigger = trigger;
    m_automation->setNextTakeBySound(on);
    showState();
    emit armedChanged(on);
    return true;
}

void SoundActivation::soundHeard()
{
    if (!m_trigger.armed)
        return;
    // Recording or playing already, or a take kept after a failed save that nothing may record
    // into: this sound starts nothing, the next one may.
    if (m_recorder->isRecordingTake() || m_recorder->isPlaying() || m_recorder->hasKeptTake()) {
        m_device->setSoundTrigger(m_trigger);
        return;
    }
    m_recorder->setStartReason(QStringLiteral("sound"));
    m_recorder->dorecordAutomatic();
    // It could not start (and the user was told why): waiting on would only fail again at every
    // sound through the night.
    if (!m_recorder->isRecordingTake())
        setArmed(false);
}

void SoundActivation::showState()
{
    const bool waiting = m_trigger.armed && !m_recorder->isRecordingTake();
    if (waiting) {
        m_panel->LCD1()->WriteLine(StateLine, waitingText());
        m_lineShown = true;
    } else if (m_lineShown) {
        m_lineShown = false;
        m_panel->LCD1()->WriteLine(StateLine, QString());
    }
}
