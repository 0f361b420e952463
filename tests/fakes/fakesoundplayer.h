#pragma once

#include "platform/audio/soundplayer.h"

#include <QStringList>

// Records the sounds it was asked to play instead of playing them, so that no click or test sound
// of a test reaches the shared test sink.
class FakeSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &path) override { played << path; }

    QStringList played;
};
