#pragma once

#include "app/mainwindow.h"
#include "app/session.h"
#include "fakes/fakeautostart.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakeglobalhotkeys.h"
#include "fakes/fakemci.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/fakesystemtray.h"
#include "fakes/fakeusersettings.h"
#include "fakes/journal.h"
#include "fakes/scriptedprompts.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

class WaveAudioDevice;
class SystemClock;
class PulseSoundPlayer;

// The main window as main() builds it, on fakes and a fresh program folder. The journal takes the
// calls of every fake and the files written in the program folder, in the order they happened.
//
// With Sound::Fake the device records command strings, the clock stands still, the level meter
// stays off, the source wizard lists no inputs (FakeSoundSources made empty) and its test sound
// goes to soundPlayer. With Sound::Server the window records through the real waveaudio device on
// the test sound server, with the system clock and the meter running, and the source wizard lists
// the server's inputs and plays there, spooling into a cache folder of the rig's own
// (XDG_CACHE_HOME); no take is left over from an earlier run; prompts, desktop and user settings are still
// fakes. In both the skinned buttons' click sounds go to soundPlayer, never to the sound server.
//
// The hotkeys and the tray icon are fakes that register and show everything; they are not in the
// journal unless a test hands it to them. A test may point services.hotkeys or services.tray at
// real ones before make().
class MainWindowRig
{
public:
    enum class Sound { Fake, Server };

    explicit MainWindowRig(Sound sound = Sound::Fake);
    ~MainWindowRig();

    // A new session with its main window, loaded as at program start.
    std::unique_ptr<Session> make() const;

    // A file of the program folder; empty when missing.
    QByteArray file(const QString &name) const;
    // Writes a file of the program folder; its folder must exist.
    bool writeFile(const QString &name, const QByteArray &bytes) const;

    QTemporaryDir dir;
    Journal journal;
    FakeMci mci;
    ScriptedPrompts prompts;
    FakeDesktop desktop;
    FakeClock clock;
    FakeUserSettings settings;
    FakeGlobalHotkeys hotkeys;
    FakeSystemTray tray;
    FakeAutostart autostart;
    FakeSoundPlayer soundPlayer;
    SessionServices services;

private:
    std::unique_ptr<WaveAudioDevice> m_device;
    std::unique_ptr<SystemClock> m_systemClock;
    std::unique_ptr<PulseSoundPlayer> m_player;
};
