/*
 * Plays a file into a sink with paplay, then repeatedly records a short probe from that sink's
 * monitor through WaveAudioDevice until the probe carries the tone. It returns the still-running
 * player on success and null on any failure.
 */
#include "fakes/heardtone.h"

#include "fakes/wavanalysis.h"
#include "platform/audio/waveaudiodevice.h"
#include "testenv.h"

#include <QTest>

std::unique_ptr<QProcess> playUntilHeard(const QString &file, const QString &sink, const QString &probeFile)
{
    auto player = std::make_unique<QProcess>();
    player->start(QStringLiteral("paplay"), TestEnv::paplayArguments(sink, file));
    if (!player->waitForStarted(5000))
        return nullptr;
    auto stop = [&player] {
        player->kill();
        player->waitForFinished(5000);
        return nullptr;
    };
    // There are up to 50 probes of about 150 ms each, so it listens for roughly 7.5 s at least
    // before giving up.
    for (int attempt = 0; attempt < 50; ++attempt) {
        WaveAudioDevice probe;
        if (!probe.chooseSource(sink + QStringLiteral(".monitor")))
            return stop();
        probe.sendCommand(QStringLiteral("open new type waveaudio alias probe"));
        probe.sendCommand(QStringLiteral("set probe samplespersec 8000 channels 1 bitspersample 16"));
        probe.sendCommand(QStringLiteral("record probe"));
        QTest::qWait(150);
        probe.sendCommand(QStringLiteral("stop probe"));
        probe.sendCommand(QStringLiteral("save probe ") + probeFile);
        WavAnalysis wav;
        // A 150 ms probe at 8000 frames per second holds about 1200 frames. The frame check keeps
        // tone() from being asked for a negative range on a short or empty file.
        if (wav.load(probeFile) && wav.frames() > 400 && wav.tone(0, wav.frames() - 400).peak > 0.2)
            return player;
        // A player that has already ended can never be heard, so probing stops early.
        if (player->state() != QProcess::Running)
            return stop();
    }
    return stop();
}
