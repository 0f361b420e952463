#pragma once

#include "platform/audio/soundsources.h"

#include <map>
#include <memory>

struct pa_stream;
class PulseConnection;
class QTimer;

// The sound server's inputs through a connection of their own. The server tells of sources and
// outputs that come and go (a subscription); the list is then read again on the UI thread,
// several events making one reading. Levels come from one peak-detecting record stream per input
// at 25 values a second, the way mixers measure them.
class PulseSoundSources : public SoundSources
{
    Q_OBJECT
public:
    // A server that accepts the connection but never answers must not hang the window for long.
    static constexpr int TimeoutMs = 2000;
    static constexpr int LevelRate = 25;

    // Connects and reads the inputs; without a server the list stays empty.
    explicit PulseSoundSources(QObject *parent = nullptr);
    ~PulseSoundSources() override;

    bool isAvailable() const override;
    QList<Input> inputs() const override { return m_inputs; }
    QString defaultInput() const override { return m_default; }
    bool setDefaultInput(const QString &name) override;
    void setLevelsWatched(bool watched) override;
    float takeLevel(const QString &name) override;

public slots:
    // Reads the inputs and the default again; emits changed() when they differ.
    void refresh();

private:
    struct LevelStream;

    static void onEvent(void *userdata);
    // These run with the connection's lock held.
    void syncLevelStreams();
    void releaseLevelStreams();

    std::unique_ptr<PulseConnection> m_connection;
    QTimer *m_refreshTimer = nullptr;
    QList<Input> m_inputs;
    QString m_default;
    bool m_levelsWatched = false;
    std::map<QString, std::unique_ptr<LevelStream>> m_levels; // lock held
};
