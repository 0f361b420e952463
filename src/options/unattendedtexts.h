#pragma once

#include <QString>

// The texts of the unattended-run guard, which both the Options window's tick and dorecord run.
class UnattendedTexts
{
public:
    // Asked when an unattended run has no autostop chosen.
    static QString autostopQuestion();
    // Said when the run is switched off because a condition was refused.
    static QString disabledText();
};
