#pragma once

#include <QString>

// Plays the short sounds of the skinned buttons (an XpBs's SoundClick). Playing never waits and
// never reports: a file that is missing or cannot be played is silent.
class ButtonSound
{
public:
    virtual ~ButtonSound() = default;

    // Starts playing the WAV file at path (a file or a ":/" resource); false when nothing was started.
    virtual bool play(const QString &path) = 0;

    // The player every button uses: the desktop's sound server unless replaced. Tests put a quiet
    // one here so that clicks do not sound into the shared test sink. The caller keeps ownership;
    // nullptr restores the default.
    static ButtonSound *current();
    static void setCurrent(ButtonSound *sound);
};
