#pragma once

#include <QObject>
#include <QString>

class QTimer;
class Recorder;
class OptionsStore;
class Prompts;
class DesktopServices;
class RecorderHost;

// Autostop by size and length, autosave into the autosave folder, and unattended runs of N takes.
class Automation : public QObject
{
    Q_OBJECT
public:
    enum class StopReason { Size, Length };

    Automation(Recorder *recorder, OptionsStore *options, Prompts *prompts, DesktopServices *desktop,
               RecorderHost *host, QObject *parent = nullptr);

    // Run by dorecord before anything else; false ends dorecord without starting a take.
    bool unattendedPreconditions();
    // Run after every stop of a recording: autosaves the take or asks " Save / Play / Reset?".
    void doautosavecheck();
    void doautosave();
    void autostop(StopReason reason);

    // The take counter n of an unattended run.
    int takeNumber() const { return m_takeNumber; }
    void setTakeNumber(int n) { m_takeNumber = n; }
    // The number of the last autosave since start-up (0 before the first).
    qint64 autosaveNumber() const { return m_autosaveNumber; }
    QString autosavePath(qint64 number) const;
    QString counterText() const;

    QTimer *Timer4() const { return m_timer4; }
    QTimer *Timer101() const { return m_timer101; }
    QTimer *Timer500() const { return m_timer500; }
    QTimer *Timer900() const { return m_timer900; }

public slots:
    void Timer4Tick();
    void Timer101Tick();
    void Timer500Tick();
    void Timer900Tick();

private:
    void statusLine(int line, const QString &text, int rate = 100);
    void configure(int line, int rate = 100);
    bool saveIntoAutosaveFolder(const QString &path);

    Recorder *m_recorder;
    OptionsStore *m_options;
    Prompts *m_prompts;
    DesktopServices *m_desktop;
    RecorderHost *m_host;

    // Wide enough never to wrap, however many takes a run makes.
    qint64 m_autosaveNumber = 0;
    int m_takeNumber = 1;

    QTimer *m_timer4;
    QTimer *m_timer101;
    QTimer *m_timer500;
    QTimer *m_timer900;
};
