#pragma once

#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakemci.h"
#include "fakes/fakerecorderhost.h"
#include "fakes/scriptedprompts.h"
#include "options/optionspresenter.h"
#include "options/optionsrecordersettings.h"
#include "options/optionsstore.h"

#include <QTemporaryDir>
#include <memory>

class QTimer;

// A recorder with its automation on fakes: the device records command strings, prompts answer from
// a script, the clock stands still. Timers are driven by firing them, never by waiting.
struct RecorderRig {
    RecorderRig();
    ~RecorderRig();

    QTemporaryDir dir;
    FakeMci mci;
    ScriptedPrompts prompts;
    FakeClock clock;
    FakeDesktop desktop;
    FakeRecorderHost host;
    std::unique_ptr<StatusPanel> panel;
    std::unique_ptr<OptionsStore> options;
    std::unique_ptr<OptionsRecorderSettings> settings;
    std::unique_ptr<OptionsPresenter> optionsPresenter;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Automation> automation;

    QString line(int lcd, int line) const;
    QString status2() const { return line(1, 2); }
    QString status3() const { return line(1, 3); }
    // The recorder's or the automation's timer of that name ("Timer200", "Timer4", ...); a name
    // that neither has ends the test run, so a renamed timer cannot go unnoticed.
    QTimer *timer(const char *name) const;
    bool isRunning(const char *name) const;
    // Fires the named timer as its interval running out would: its own timeout, with a one-shot
    // timer stopped first. False (with a warning) when the timer was not running or nothing
    // answered its timeout; check it, so that no test passes without the timer's work.
    [[nodiscard]] bool fire(const char *name);
    // Fires the pending one-shot status timers in the order their intervals give.
    void settle();
    // One autostop tick with the device reporting `bytes` as the take's length.
    void tickWithLength(qint64 bytes);
    void set(OptionKey option, const QVariant &value);

private:
    QList<QTimer *> timers() const;
};
