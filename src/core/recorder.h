#pragma once

#include "core/takepaths.h"
#include "core/takerecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;
class MciChannel;
class StatusPanel;
class RecorderSettings;
class Prompts;
class Clock;
class RecorderHost;
class SaveFolders;
class TakeAutomation;

// The single recorder: one take at a time, driven through command strings to the device alias
// `capture`. It records, stops, plays back, saves and resets the take, polls the take's length
// and shows elapsed time, size and format on the status panel. Every command to the device is
// sent from here; the automation asks for them through the operations below.
class Recorder : public QObject
{
    Q_OBJECT
public:
    Recorder(MciChannel *mci, StatusPanel *panel, RecorderSettings *settings, Prompts *prompts, Clock *clock,
             RecorderHost *host, QObject *parent = nullptr);
    ~Recorder() override;

    // Autostop, autosave and unattended runs; without it a take is only recorded, stopped and
    // saved by hand.
    void setAutomation(TakeAutomation *automation);
    // Where the save dialog opens and what it remembers; without it the dialog opens in the
    // program's folder. Not owned.
    void setSaveFolders(SaveFolders *folders) { m_saveFolders = folders; }

    // The operations of the main window.
    void dorecord();
    // dorecord for a start that nobody confirms at that moment: the timed-recording clock and the
    // next take of an unattended run. It never records into a take that a failed save or autosave
    // left in the device (the user was told that take is kept); the panel says so instead.
    void dorecordAutomatic();
    void dostop();
    // The device's capture ended by itself (the source or the sound server went away): stops the
    // take as the Stop button does, keeping it, and tells the user why.
    void captureEnded(int result);
    void doplayback();
    // The device's playback ended without Stop: result 0 when it played to the end (the panel stays
    // as it is), otherwise it was cut off (the sound server went away): the playback ends as the
    // Stop button ends it, and the user is told why.
    void playbackEnded(int result);
    // True when the take was written where the user chose; false when the dialog was cancelled, the
    // take was empty or the save failed (the take stays in the device).
    bool dosave();
    // False when the user chose to keep a take that a failed save or autosave left in the device:
    // then nothing was reset, and a caller that would go on from a reset (the Record button) stops.
    bool doreset();
    // The Record button's reset before a new take: a take that was neither saved nor autosaved
    // (stopped or still recording) is thrown away only when the user agrees, as doreset asks for a
    // take whose save failed. False: the user kept it, nothing changed.
    bool resetForNewTake();
    void increment();
    // Closes the device at exit.
    void closeDevice();
    // At an exit without questions: ends any capture keeping everything up to now and leaves the take
    // on disk for the next start to offer back (see MciChannel). Returns the device's result (0 = kept
    // or nothing to keep); keptPath gets the spool's path.
    int keepTakeForRecovery(QString *keptPath = nullptr);

    // The device commands that others need too; each is sent from here only.
    // "close all" then "open new type waveaudio alias capture": the device opened empty, as at
    // startup, after a reset and after a save.
    void reopenEmpty();
    // "close all" alone: an autosave drops the take before its reset reopens the device.
    void closeAll();
    // "stop capture".
    void stopCapture();
    // "save capture <path>", the path whole, blanks included; returns the device's result (0 = saved).
    int saveCapture(const QString &path);
    // Where the device ends the take by itself (see MciChannel::setTakeEnd); false when it cannot.
    bool setTakeEnd(qint64 sizeBytes, qint64 lengthMs);

    // The recorder's timers as the main window and the automation start or stop them.
    void startLengthPoll();          // Timer2 on, as from the window's creation (see m_timer2)
    void stopLengthPoll();           // Timer2 off, after an autosave
    void stopReadout();              // Timer3 off: the readout stands still
    void startIntroLater();          // Timer5 on, once at the window's creation
    void clearLine3Later();          // Timer200 on
    void showSavePlayResetLater();   // Timer700 on, after a length autostop
    void cancelSavePlayResetLater(); // Timer700 off, at the end of an unattended run
    // Writes " Save / Play / Reset?" on line 3, animated: the question after a take stopped
    // without an autosave.
    void askSavePlayReset();

    // How the next take that dorecord starts began, for its record ("sound"); dorecord clears it.
    void setStartReason(const QString &reason) { m_nextStartReason = reason; }
    // The reason the next stop of a recording is logged with ("button" unless set); a stop clears it.
    void setStopReason(const QString &reason) { m_stopReason = reason; }
    // A take that is being recorded stops now for reason (empty: the one set before): tells
    // takeStopped what it holds. Nothing happens when no take is being recorded.
    void noteTakeStopped(const QString &reason = QString());
    // A take is being recorded (and its readout runs).
    bool isRecordingTake() const { return isRecording(); }
    // The take is being played back.
    bool isPlaying() const { return m_playing; }

    static QString GetPath(const QString &path);
    static bool hasSpace(const QString &path);
    static bool fileExists(const QString &path);

    static qint16 alignmentFor(qint32 bitsPerSample, qint32 channels);
    static QString formatCommand(qint32 rate, qint32 channels, qint32 bits);

    int lastResult() const { return m_lastResult; }
    QString deviceErrorText(int code) const;

    QString RecorderState() const { return m_mode; }
    QString elapsedText() const { return m_elapsedText; }
    // When the last take started (to the second), invalid before the first.
    QDateTime takeStartTime() const { return m_startTime; }
    // The take's size in megabytes as the device counts it now (as the last poll read it, for a device
    // that must be polled).
    QString sizeText() const;
    int elapsedSeconds() const { return m_elapsedSeconds; }
    void setElapsedSeconds(int seconds) { m_elapsedSeconds = seconds; }
    qint16 alignment() const { return m_alignment; }
    qint32 bytesPerSecond() const { return m_bytesPerSecond; }

    // Set by an autosave; doreset shows " File Was Autosaved" once and clears it.
    bool autosavedFlag() const { return m_autosaved; }
    // The device holds audio the user has neither saved nor autosaved: from a record that started
    // until a save, an autosave or a reset empties the device.
    bool hasUnsavedTake() const { return m_takeUnsaved; }
    // A save or autosave of the take in the device failed and the user was told it is kept: it is
    // not discarded without asking, and automatic starts do not record into it.
    bool hasKeptTake() const { return m_takeUnsaved && m_keptAfterFailedSave; }
    // The autosave could not save the take and has told the user it is kept.
    void keepTakeAfterFailedSave() { m_keptAfterFailedSave = true; }
    void setAutosavedFlag(bool on) { m_autosaved = on; }

    TakePaths &paths() { return m_paths; }
    const TakePaths &paths() const { return m_paths; }

    // The main window stops these at exit, in its own order.
    // At exit: none of the recorder's timers fires again.
    void stopTimers();

    QTimer *Timer2() const { return m_timer2; }
    QTimer *Timer3() const { return m_timer3; }
    QTimer *Timer5() const { return m_timer5; }

    StatusPanel *panel() const { return m_panel; }

signals:
    // A take started recording (dorecord succeeded).
    void takeStarted();
    // A recorded take stopped (see noteTakeStopped); the device still holds it.
    void takeStopped(const TakeRecord &record);
    // The take in the device was written to path ("save capture" succeeded).
    void takeSaved(const QString &path);
    // The device was emptied ("close all"): whatever it held and was not saved is gone.
    void takeEmptied();
    // At exit the take was left on disk at spoolPath for the next start to offer back.
    void takeKept(const QString &spoolPath);

public slots:
    void Timer2Tick();
    void Timer3Tick();
    void Timer5Tick();
    void Timer200Tick();
    void Timer300Tick();
    void Timer400Tick();
    void Timer700Tick();
    void Intro();

private:
    // Sends a command and stores its result as the last result.
    int send(const QString &command, QString *answer = nullptr);
    void statusLine(int line, const QString &text, int rate = 100);
    QString formatLine() const;
    bool isRecording() const;
    // The device must be asked for the take's length by command (Timer2).
    bool pollsLength() const;
    // True unless the device holds a take the user was told is kept and now chooses to keep.
    bool confirmDiscard();
    // Asks the device for the take's length in bytes; true when it holds audio or cannot tell.
    bool deviceHoldsAudio();

    MciChannel *m_mci;
    StatusPanel *m_panel;
    RecorderSettings *m_settings;
    Prompts *m_prompts;
    Clock *m_clock;
    RecorderHost *m_host;
    TakeAutomation *m_automation = nullptr;
    SaveFolders *m_saveFolders = nullptr;

    QString m_mode;
    int m_lastResult = 0;
    qint16 m_alignment = 0;
    qint32 m_bytesPerSecond = 0;
    QDateTime m_startTime;
    QString m_elapsedText = QStringLiteral("00:00:00");
    QString m_sizeText = QStringLiteral("0");
    // Wider than the 16 bits of old: a take longer than nine hours must not overflow it.
    int m_elapsedSeconds = 0;
    bool m_autosaved = false;
    bool m_takeUnsaved = false;
    bool m_keptAfterFailedSave = false;
    // Playback was started and has not been stopped or ended yet (the mode text stays "playback"
    // after a stop, so it cannot tell).
    bool m_playing = false;
    TakePaths m_paths;
    QString m_stopReason;
    QString m_nextStartReason;
    QString m_startReason; // of the take in the device

    // Timer2, every 19 ms from the window's creation and while recording: polls the take's length
    // and keeps the size text (sizeText) up to date. Only for a device that must be asked by command:
    // one that tells its length at any moment (takeBytesNow) is read when the size is shown or
    // compared, so nothing wakes while the take stands still.
    QTimer *m_timer2;
    // Timer3, every 1 s while recording: the readout of time, size and format on LCD2.
    QTimer *m_timer3;
    // Timer5, once 2 s after the window's creation: the intro on LCD1.
    QTimer *m_timer5;
    // Timer200, once 100 ms after a stop, a size autostop or the end of an unattended run:
    // clears line 3.
    QTimer *m_timer200;
    // Timer300, once 110 ms after the reset that follows an autosave: " Ready To Record" on line 3.
    QTimer *m_timer300;
    // Timer400, once 115 ms after Stop ended an unattended run: " Please Press Reset" on line 3.
    QTimer *m_timer400;
    // Timer700, once 125 ms after a length autostop: " Save / Play / Reset?" on line 3.
    QTimer *m_timer700;
};
