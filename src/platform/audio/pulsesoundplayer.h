#pragma once

#include "platform/audio/soundplayer.h"

#include <memory>

class PulseConnection;
class PulsePlayStream;

// Short sounds on the default output through a connection of its own, made at the first sound.
// The samples are read from the file as the server asks for them, on the connection's thread.
class PulseSoundPlayer : public SoundPlayer
{
public:
    // Starting a sound waits at most this long for a server that accepted the connection.
    static constexpr int TimeoutMs = 2000;

    PulseSoundPlayer();
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer &) = delete;
    PulseSoundPlayer &operator=(const PulseSoundPlayer &) = delete;

    void play(const QString &path) override;
    // A sound is playing now.
    bool isPlaying() const;
    void stop();

private:
    std::unique_ptr<PulseConnection> m_connection;
    std::unique_ptr<PulsePlayStream> m_stream;
};
