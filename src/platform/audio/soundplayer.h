#pragma once

#include <QString>

// Plays short WAV files (the source wizard's test sound, the skinned buttons' click sounds) without
// waiting for them. A file that is missing or cannot be played plays nothing and says nothing.
// main() makes one and hands it to whatever plays sounds, so that, as one program's sounds do, a
// new sound ends the one still playing.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the file (a path or a ":/" resource) and returns at once; a sound still
    // playing from here stops first.
    virtual void play(const QString &path) = 0;
};
