#pragma once

#include <QString>

class Automation;
class Prompts;
class Recorder;

// What becomes of a take that was neither saved nor autosaved when Vorlin ends. An exit the user asks
// for (the exit button, the tray menu's Exit, the window manager's close) first asks whether to save
// it; an end without questions (a signal, a logout) keeps it on disk for the next start to offer
// back. No path discards a take the user did not choose to discard.
class UnsavedTakeGuard
{
public:
    UnsavedTakeGuard(Recorder *recorder, Automation *automation, Prompts *prompts);

    static QString questionText();

    // Asked before anything of an exit happens. Yes stops a recording as the Stop button does (which
    // autosaves it when autosave is on) and saves the take as the Save button does; No discards it;
    // Cancel keeps Vorlin running with the take as it was. True when the exit may go on: nothing was
    // unsaved, the take was saved, or the user discarded it. A save that did not happen (its dialog
    // cancelled, or failed) keeps Vorlin running.
    bool settleBeforeExit();
    // An end without questions: a take not yet saved stays on disk for the next start.
    void keepForRecovery();

private:
    bool isRecording() const;

    Recorder *m_recorder;
    Automation *m_automation;
    Prompts *m_prompts;
    bool m_asking = false;
};
