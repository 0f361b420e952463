#pragma once

#include "platform/audio/soundsources.h"

#include <QHash>
#include <QStringList>

#include <utility>

// The sound server's inputs without a server: the test sets the list, the default and the levels,
// and reads which defaults were asked for.
class FakeSoundSources : public SoundSources
{
public:
    using SoundSources::SoundSources;

    bool isAvailable() const override { return available; }
    QList<Input> inputs() const override { return list; }
    QString defaultInput() const override { return current; }
    bool setDefaultInput(const QString &name) override
    {
        defaultsAsked << name;
        if (!acceptDefault)
            return false;
        current = name;
        emit changed();
        return true;
    }
    void setLevelsWatched(bool on) override { watched = on; }
    float takeLevel(const QString &name) override { return std::exchange(levels[name], 0.0f); }

    // Replaces the inputs as the server would announce it.
    void announce(const QList<Input> &inputs, const QString &defaultName)
    {
        list = inputs;
        current = defaultName;
        emit changed();
    }

    static Input input(const QString &name, const QString &description, const QString &monitorOf = {},
                       bool isMonitor = false)
    {
        Input i;
        i.name = name;
        i.description = description;
        i.monitorOf = monitorOf;
        i.isMonitor = isMonitor || !monitorOf.isEmpty();
        return i;
    }

    bool available = true;
    bool acceptDefault = true;
    bool watched = false;
    QList<Input> list;
    QString current;
    QHash<QString, float> levels;
    QStringList defaultsAsked;
};
