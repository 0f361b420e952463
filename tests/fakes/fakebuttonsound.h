#pragma once

#include "controls/buttonsound.h"

#include <QStringList>

// Takes the button sounds instead of the sound server, so clicks stay out of the test sink.
class FakeButtonSound : public ButtonSound
{
public:
    bool play(const QString &path) override
    {
        played << path;
        return true;
    }

    QStringList played;
};
