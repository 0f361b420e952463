#pragma once

#include "platform/audio/soundplayer.h"

#include <QStringList>

// Records the sounds it was asked to play.
class FakeSoundPlayer : public SoundPlayer
{
public:
    void play(const QString &path) override { played << path; }

    QStringList played;
};
