#pragma once

#include <QString>

// Plays short WAV files (a test sound, button sounds) without waiting for them. A file that is
// missing or cannot be played plays nothing and says nothing.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the file and returns at once; a sound still playing from here stops first.
    virtual void play(const QString &path) = 0;
};
