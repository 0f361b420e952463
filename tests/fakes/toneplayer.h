#pragma once

#include "testenv.h"

#include <QProcess>
#include <QString>

// Plays a steady tone (1000 Hz sine, amplitude 0.5, stereo 44.1 kHz) into the test sink for as long
// as it lives, so that whatever records the test source hears it.
class TonePlayer
{
public:
    explicit TonePlayer(const QString &dir, double seconds = 60)
    {
        const QString wav = dir + QStringLiteral("/tone.wav");
        if (!TestEnv::makeTone(wav, 1000, seconds, 0.5))
            return;
        m_paplay.start(QStringLiteral("paplay"), TestEnv::paplayArguments(QStringLiteral("vorlin_test_sink"), wav));
        m_paplay.waitForStarted(5000);
    }
    ~TonePlayer()
    {
        m_paplay.kill();
        m_paplay.waitForFinished(5000);
    }
    TonePlayer(const TonePlayer &) = delete;
    TonePlayer &operator=(const TonePlayer &) = delete;

    bool isPlaying() const { return m_paplay.state() == QProcess::Running; }

private:
    QProcess m_paplay;
};
