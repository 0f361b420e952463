/*
 * Keeps the player behind current(): the one set through setCurrent, or else one desktop player
 * built on first use.
 */
#include "controls/buttonsound.h"

#include "controls/paplaybuttonsound.h"

namespace {

ButtonSound *g_current = nullptr;

} // namespace

ButtonSound *ButtonSound::current()
{
    if (g_current)
        return g_current;
    static PaplayButtonSound desktopSound;
    return &desktopSound;
}

void ButtonSound::setCurrent(ButtonSound *sound)
{
    g_current = sound;
}
