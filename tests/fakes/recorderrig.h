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
#include "options/optionsstore.h"

#include <QTemporaryDir>
#include <memory>

// A recorder with its automation on fakes: the device records command strings, prompts answer from
// a script, the clock stands still. Timers are driven by calling their slots, never by waiting.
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
    std::unique_ptr<OptionsPresenter> optionsPresenter;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<Automation> automation;

    QString line(int lcd, int line) const;
    QString status2() const { return line(1, 2); }
    QString status3() const { return line(1, 3); }
    // Fires the pending one-shot status timers in the order their intervals give.
    void settle();
    // One autostop tick with the device reporting `bytes` as the take's length.
    void tickWithLength(qint64 bytes);
    void set(OptionKey option, const QVariant &value);
};
