#pragma once

#include "core/takeautomation.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;
class Recorder;
class OptionsStore;
class Prompts;
class DesktopServices;
class RecorderHost;

// Autostop by size and length, autosave into the autosave folder, and unattended runs of N takes.
// It drives the take only through the recorder's operations; the device commands stay there.
class Automation : public QObject, public TakeAutomation
{
    Q_OBJECT
public:
    enum class StopReason { Size, Length, Sound };

    Automation(Recorder *recorder, OptionsStore *options, Prompts *prompts, DesktopServices *desktop,
               RecorderHost *host, QObject *parent = nullptr);

    // TakeAutomation
    bool unattendedPreconditions() override;
    void takeStopped() override;
    void armAutostop() override;
    void disarmAutostop() override;
    void cancelCounterLine() override;
    bool takeEndReached(bool bySize) override;
    bool silenceReached() override;
    void setTakeNumber(int n) override { m_takeNumber = n; }

    // Run after every stop of a recording: autosaves the take or asks " Save / Play / Reset?".
    void doautosavecheck();
    void doautosave();
    void autostop(StopReason reason);

    // Sound activation is armed: the next take of an unattended run waits for sound instead of
    // starting at once.
    void setNextTakeBySound(bool on) { m_nextTakeBySound = on; }
    // The take counter n of an unattended run.
    int takeNumber() const { return m_takeNumber; }
    // The number of the last autosave since start-up (0 before the first). Numbers whose WAV or MP3
    // file is in the autosave folder already are passed over, so an autosave never replaces a file.
    qint64 autosaveNumber() const { return m_autosaveNumber; }
    // The autosave folder's file for the take with that number: "autos<number>.wav", or named by
    // the pattern (AutosaveName) from the take's start; attempt counts the names already found
    // taken for this take.
    QString autosavePath(qint64 number, int attempt = 0) const;
    // The user settings' pattern for autosaved names; empty: "autos<number>".
    void setNamePattern(const QString &pattern) { m_namePattern = pattern; }
    // Where the next autosave would go with that pattern for a take started at start (now when
    // not given), passing over the names that are taken: an example, nothing is reserved.
    QString nextAutosavePath(const QString &pattern, const QDateTime &start = QDateTime::currentDateTime()) const;
    QString counterText() const;

    // At exit: none of the automation's timers fires again.
    void stopTimers();

    QTimer *Timer4() const { return m_timer4; }

public slots:
    void Timer4Tick();
    void Timer101Tick();
    void Timer500Tick();
    void Timer900Tick();

signals:
    // An unattended run made its last take (takes of them), before the question that ends it.
    void unattendedRunFinished(int takes);

private:
    void statusLine(int line, const QString &text, int rate = 100);
    void configure(int line, int rate = 100);
    // Sets the targets on the device as the options stand now; false when the device cannot end a
    // take by itself and Timer4 compares them.
    bool setTakeEndOnDevice();
    // Saves the take as the next free "autos" file and sets LastSavedPath to it; on a failure the
    // take stays in the device, marked as kept, and the user is told.
    bool saveIntoAutosaveFolder();
    // Takes the next number whose WAV and MP3 do not exist and creates its WAV empty; an empty text
    // (and problem set) when no file can be created in the folder.
    QString reserveAutosavePath(QString *problem);

    Recorder *m_recorder;
    OptionsStore *m_options;
    Prompts *m_prompts;
    DesktopServices *m_desktop;
    RecorderHost *m_host;

    // Wide enough never to wrap, however many takes a run makes.
    qint64 m_autosaveNumber = 0;
    QString m_namePattern;

    QString autosavePathFor(const QString &pattern, const QDateTime &start, qint64 number, int attempt) const;
    // A WAV or its MP3 is there under that name (a link too, even one that leads nowhere).
    static bool isTaken(const QString &path);
    int m_takeNumber = 1;
    bool m_nextTakeBySound = false;

    // Timer4, every 1 s from the window's creation and while recording: the autostop check of the
    // take's size and length against their targets. With a device that ends the take itself it only
    // passes on targets changed during the take, and rests between takes.
    QTimer *m_timer4;
    // Timer101, once 250 ms after an unattended take started: the take counter on line 3.
    QTimer *m_timer101;
    // Timer500, once 250 ms after a stop without autosave: " Save / Play / Reset?" on line 3, or
    // during an unattended run the take counter.
    QTimer *m_timer500;
    // Timer900, once 260 ms after an unattended run completed: " Unattended Rec Complete" and
    // " Please Press Reset".
    QTimer *m_timer900;
};
