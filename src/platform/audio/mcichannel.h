#pragma once

#include "platform/audio/wavfile.h"

#include <QDateTime>
#include <QString>

#include <functional>

class TakeMeterFeed;

// The command-string channel to the recording device (alias `capture`). The recorder speaks to the
// sound hardware only through it: one command string in, a result code (0 = success) and, for
// status commands, an answer text out.
class MciChannel
{
public:
    virtual ~MciChannel() = default;

    virtual int sendCommand(const QString &command, QString *answer = nullptr) = 0;
    // A readable text for a result code returned by sendCommand().
    virtual QString errorText(int code) const = 0;
    // Called from the owner thread's event loop when a capture ends without "stop capture": the
    // source or the sound server went away, or the take could not grow. Everything captured before
    // stays in the take; result is the code that errorText() explains. An empty handler removes it.
    virtual void setCaptureEndedHandler(std::function<void(int result)> handler) = 0;
    // Called from the owner thread's event loop when a playback ends without "stop": result is 0 when
    // it played to the end, otherwise the code that errorText() explains (the sound server or the
    // output went away). An empty handler removes it.
    virtual void setPlaybackEndedHandler(std::function<void(int result)> handler) = 0;
    // Keeps the take on disk for a later start to offer back instead of discarding it: ends any
    // capture (keeping everything up to now, as "stop capture" does) or playback, brings the spool
    // up to date on the disk and lets go of it, so that closing the device or the program leaves
    // it in place. The device holds an empty take afterwards. An empty take is discarded, not kept.
    // Returns 0 or a code for errorText(); keptPath gets the spool's path, empty when nothing was
    // kept. On a failure the spool is still left on disk with as much of the take as it holds.
    virtual int keepTakeForRecovery(QString *keptPath = nullptr) = 0;

    // Where the device ends the take by itself, counted in frames as the audio arrives: once the take
    // holds sizeBytes bytes (rounded up to whole frames), or once the capture has recorded lengthMs
    // milliseconds' worth of frames since its "record"; -1 for no end of that kind. Applies to the
    // capture running and to the next ones until set again. The capture then ends exactly there and
    // the capture-ended handler hears Mci::TakeEndBySize or Mci::TakeEndByLength (the size when the
    // same audio reaches both). False when the device cannot do this: the caller watches the take.
    virtual bool setTakeEnd(qint64 /*sizeBytes*/, qint64 /*lengthMs*/) { return false; }
    // The take's length in bytes as the device counts it at this moment, without a command string:
    // what "status capture length" in bytes answers. -1 when the device cannot tell this way.
    virtual qint64 takeBytesNow() const { return -1; }

    // What the device measured of the take's audio on its way in. Levels are in 16-bit sample units
    // (0 to 32768); a device that measures nothing leaves measured false.
    struct TakeSignal {
        bool measured = false;
        int peak = 0;
        qint64 clippedSamples = 0;
        qint64 lostFrames = 0;
    };
    virtual TakeSignal takeSignal() const { return {}; }
    // The highest level of the audio that came in since the last call, -1 when none came in (or the
    // device does not measure). One caller only: each call starts a new interval.
    virtual int takeRecentPeak() { return -1; }
    // The peaks of the take's audio while a capture runs, in the level meter's blocks, for the meter
    // to show instead of capturing the same input a second time; nullptr when the device has none.
    virtual TakeMeterFeed *meterFeed() { return nullptr; }
    // Whether a take may grow past the 4 GiB of a plain WAV file (saved as RF64 then); a device
    // that cannot tell ignores it.
    virtual void setLargeTakesAllowed(bool allowed) { (void)allowed; }
    // The start of the take that "record" has just begun, as the recorder counts it (readouts, names,
    // the take log): what the take's recovery note and a save's tags give as its start.
    virtual void setTakeStart(const QDateTime &start) { (void)start; }
    // Whether "save" writes a LIST/INFO chunk (title, the take's start, "Vorlin") after the samples.
    virtual void setSavedFilesTagged(bool tagged) { (void)tagged; }
    // While nothing records or plays, the last ms of the input in format are kept in memory and
    // become the start of the next new take recorded in that format; 0 keeps nothing and listens
    // to nothing. A device that cannot ignores it.
    virtual void setPreRoll(int ms, const WavFile::Format &format) { (void)ms, (void)format; }

    // Sound activation. While armed and nothing records or plays, the input is listened to in the
    // pre-roll's format; once it has stayed at or above thresholdDb for startMs, the sound-heard
    // handler is called (from the owner thread's event loop). A "record" in that format after it
    // begins the take where that sound began (less the pre-roll, when one is set), and that take
    // ends by itself once the input stayed below the threshold for stopMs: the capture-ended handler
    // hears Mci::TakeEndBySilence. Setting the trigger again (armed or not) forgets a sound heard
    // and not recorded. False when the device cannot listen.
    struct SoundTrigger {
        bool armed = false;
        double thresholdDb = -40.0;
        int startMs = 500;
        int stopMs = 5000;
        friend bool operator==(const SoundTrigger &, const SoundTrigger &) = default;
    };
    virtual bool setSoundTrigger(const SoundTrigger &trigger) { return !trigger.armed; }
    virtual void setSoundHeardHandler(std::function<void()> handler) { (void)handler; }
};
