#pragma once

#include "platform/audio/mcichannel.h"

#include <QObject>
#include <QString>

class Automation;
class Recorder;
class StatusPanel;

// Sound activation: while armed, a take starts when the input has stayed at or above a threshold
// for a while and stops after a while of silence (the device measures both, to the frame, on the
// input it keeps; see MciChannel::SoundTrigger). Stopped by silence, a take goes the way an
// autostopped one goes: autosaved when autosave is on, and the next sound starts the next take;
// otherwise it waits to be saved, and the next sound records on into it (nothing is discarded).
// An unattended run counts each such take and waits for sound between them. The take log gives
// "sound" as such a take's stop reason and notes that sound started it.
//
// Armed, line 1 of LCD1 (the dead-air warning's line, free between takes) says " Waiting For
// Sound" while no take records.
class SoundActivation : public QObject
{
    Q_OBJECT
public:
    static constexpr int StateLine = 1;

    SoundActivation(Recorder *recorder, Automation *automation, MciChannel *device, StatusPanel *panel,
                    QObject *parent = nullptr);

    static QString waitingText();

    void setTrigger(double thresholdDb, double startSeconds, double stopSeconds);
    double thresholdDb() const { return m_trigger.thresholdDb; }
    bool isArmed() const { return m_trigger.armed; }
    // False when the device cannot listen (then it stays disarmed).
    bool setArmed(bool on);

signals:
    void armedChanged(bool on);

private:
    void soundHeard();
    void showState();

    Recorder *m_recorder;
    Automation *m_automation;
    MciChannel *m_device;
    StatusPanel *m_panel;
    MciChannel::SoundTrigger m_trigger;
    bool m_lineShown = false;
};
