#pragma once

// What the recorder asks of the automation around a take: autostop, autosave and unattended runs
// live above the recorder, so it reaches them only through this. Automation implements it; a
// recorder without one records, stops and saves by hand only.
class TakeAutomation
{
public:
    virtual ~TakeAutomation() = default;

    // Run by dorecord before anything else; false ends dorecord without starting a take.
    virtual bool unattendedPreconditions() = 0;
    // Run after every stop of a recording (doautosavecheck): autosaves the take or asks
    // " Save / Play / Reset?".
    virtual void takeStopped() = 0;
    // Starts and stops the autostop check (Timer4) with the take.
    virtual void armAutostop() = 0;
    virtual void disarmAutostop() = 0;
    // The device ended the take at the end armAutostop set on it (bySize: the size target, else the
    // length target): the autostop of that take. False when no autostop was armed for it.
    virtual bool takeEndReached(bool bySize) = 0;
    // The device ended a take that sound started, after the silence it was set to end at: the stop
    // by sound. False when the automation does not stop takes for it.
    virtual bool silenceReached() = 0;
    // A take that could not start shows no take counter (Timer101).
    virtual void cancelCounterLine() = 0;
    // The take counter n of an unattended run; a stop by hand or by the device sets it back to 1.
    virtual void setTakeNumber(int n) = 0;
};
