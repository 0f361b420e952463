/*
 * Builds the SessionServices that make() hands to each new Session. Every fake is wired to the one
 * journal, and the program and recordings folders lie in the rig's temporary folder. The Sound
 * choice picks either the real waveaudio device, system clock, Pulse player and sources, or the
 * fake device, still clock, recording player and an empty FakeSoundSources.
 */
#include "fakes/mainwindowrig.h"

#include "fakes/fakesoundsources.h"
#include "platform/audio/pulsesoundplayer.h"
#include "platform/audio/pulsesoundsources.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/clock.h"

#include <QFile>

MainWindowRig::MainWindowRig(Sound sound)
{
    // Watching starts before any session exists, so every file a session writes lands in the
    // journal between the fake calls it came between.
    journal.watchFolder(dir.path());
    mci.journal = &journal;
    prompts.journal = &journal;
    desktop.journal = &journal;
    settings.journal = &journal;

    services.prompts = &prompts;
    services.desktop = &desktop;
    services.userSettings = &settings;
    services.hotkeys = &hotkeys;
    services.tray = &tray;
    services.autostart = &autostart;
    services.programDir = dir.path();
    // Never the user's own music folder.
    services.recordingsDir = dir.filePath(QStringLiteral("Music/Vorlin"));
    // Clicks are recorded, never played: on the test server they would sound in a take.
    services.buttonSounds = &soundPlayer;
    if (sound == Sound::Server) {
        // The device spools into this rig's own folder, where the window also looks for left-over takes.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        m_device = std::make_unique<WaveAudioDevice>();
        m_systemClock = std::make_unique<SystemClock>();
        services.device = m_device.get();
        services.clock = m_systemClock.get();
        services.startMeter = true;
        m_player = std::make_unique<PulseSoundPlayer>();
        services.soundPlayer = m_player.get();
        // This is a factory, not an instance: each call yields a new sources object that the
        // caller owns.
        services.soundSources = [] { return std::make_unique<PulseSoundSources>(); };
    } else {
        // Only the fake branch names a spool folder, and it is inside the rig's own folder.
        services.spoolDirectory = dir.filePath(QStringLiteral("spool"));
        services.device = &mci;
        services.clock = &clock;
        services.startMeter = false;
        services.soundPlayer = &soundPlayer;
        services.soundSources = [] { return std::make_unique<FakeSoundSources>(); };
    }
}

// Defined here, where WaveAudioDevice, SystemClock and PulseSoundPlayer are complete types, as the
// unique_ptr members need for destruction.
MainWindowRig::~MainWindowRig() = default;

std::unique_ptr<Session> MainWindowRig::make() const
{
    auto w = std::make_unique<Session>(services);
    // Whatever load() writes to the settings or the program folder is already in the journal when
    // make() returns.
    w->load();
    return w;
}

QByteArray MainWindowRig::file(const QString &name) const
{
    QFile f(dir.filePath(name));
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool MainWindowRig::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(dir.filePath(name));
    // Returns false when the folder is missing (open fails) or when fewer bytes were written than
    // given.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
