#pragma once

#include <QString>

#include <functional>
#include <memory>

class DesktopServices;
class Prompts;
class SoundPlayer;
class SoundSources;

// What the Recording Source Selection Wizard works through; the main window passes its own.
struct SourceWizardServices {
    Prompts *prompts = nullptr;
    DesktopServices *desktop = nullptr;
    // Plays the test sound; without one the button plays nothing.
    SoundPlayer *soundPlayer = nullptr;
    // Makes the list of the sound server's inputs when a page shows it; without it the pages show
    // no list.
    std::function<std::unique_ptr<SoundSources>()> soundSources;
    QString programDir;
};
