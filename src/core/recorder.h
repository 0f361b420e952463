#pragma once

#include "core/takepaths.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;
class MciChannel;
class StatusPanel;
class OptionsStore;
class Prompts;
class Clock;
class RecorderHost;
class Automation;

// The single recorder: one take at a time, driven through command strings to the device alias
// `capture`. It records, stops, plays back, saves and resets the take, polls the take's length
// and shows elapsed time, size and format on the status panel.
class Recorder : public QObject
{
    Q_OBJECT
public:
    Recorder(MciChannel *mci, StatusPanel *panel, OptionsStore *options, Prompts *prompts, Clock *clock,
             RecorderHost *host, QObject *parent = nullptr);
    ~Recorder() override;

    // Autostop, autosave and unattended runs; without it a stop just asks " Save / Play / Reset?".
    void setAutomation(Automation *automation);

    // The operations of the main window.
    void dorecord();
    void dostop();
    // The device's capture ended by itself (the source or the sound server went away): stops the
    // take as the Stop button does, keeping it, and tells the user why.
    void captureEnded(int result);
    void doplayback();
    void dosave();
    void doreset();
    void increment();
    // Opens the device empty, as the main window does at startup.
    void openDevice();
    // Closes the device at exit.
    void closeDevice();

    QString GetFileName(const QString &name);
    static QString GetPath(const QString &path);
    static bool hasSpace(const QString &path);
    static bool fileExists(const QString &path);

    static qint16 alignmentFor(qint32 bitsPerSample, qint32 channels);
    static QString formatCommand(qint32 rate, qint32 channels, qint32 bits);

    // Sends a command and stores its result as the last result.
    int send(const QString &command, QString *answer = nullptr);
    int lastResult() const { return m_lastResult; }
    QString deviceErrorText(int code) const;

    QString RecorderState() const { return m_mode; }
    QString elapsedText() const { return m_elapsedText; }
    QString sizeText() const { return m_sizeText; }
    int elapsedSeconds() const { return m_elapsedSeconds; }
    void setElapsedSeconds(int seconds) { m_elapsedSeconds = seconds; }
    qint16 alignment() const { return m_alignment; }
    qint32 bytesPerSecond() const { return m_bytesPerSecond; }
    QString baseName() const { return m_baseName; }

    // Set by an autosave; doreset shows " File Was Autosaved" once and clears it.
    bool autosavedFlag() const { return m_autosaved; }
    void setAutosavedFlag(bool on) { m_autosaved = on; }

    TakePaths &paths() { return m_paths; }
    const TakePaths &paths() const { return m_paths; }

    QTimer *Timer2() const { return m_timer2; }
    QTimer *Timer3() const { return m_timer3; }
    QTimer *Timer5() const { return m_timer5; }
    QTimer *Timer200() const { return m_timer200; }
    QTimer *Timer300() const { return m_timer300; }
    QTimer *Timer400() const { return m_timer400; }
    QTimer *Timer700() const { return m_timer700; }

    StatusPanel *panel() const { return m_panel; }
    OptionsStore *options() const { return m_options; }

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
    void statusLine(int line, const QString &text, int rate = 100);
    QString formatLine() const;

    MciChannel *m_mci;
    StatusPanel *m_panel;
    OptionsStore *m_options;
    Prompts *m_prompts;
    Clock *m_clock;
    RecorderHost *m_host;
    Automation *m_automation = nullptr;

    QString m_mode;
    int m_lastResult = 0;
    qint16 m_alignment = 0;
    qint32 m_bytesPerSecond = 0;
    QDateTime m_startTime;
    QString m_elapsedText = QStringLiteral("00:00:00");
    QString m_sizeText = QStringLiteral("0");
    // Wider than the 16 bits of old: a take longer than nine hours must not overflow it.
    int m_elapsedSeconds = 0;
    QString m_baseName;
    bool m_autosaved = false;
    TakePaths m_paths;

    QTimer *m_timer2;
    QTimer *m_timer3;
    QTimer *m_timer5;
    QTimer *m_timer200;
    QTimer *m_timer300;
    QTimer *m_timer400;
    QTimer *m_timer700;
};
