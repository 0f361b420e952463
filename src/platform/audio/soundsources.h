#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The sound server's inputs as a mixer shows them: every source, the monitors of the outputs
// included, which of them is the server's default, and a live level for each. Choosing the
// default changes the server's setting only, exactly as the desktop's mixer does; streams that
// record "the default source" (the take's device, the level meter) follow it.
class SoundSources : public QObject
{
    Q_OBJECT
public:
    struct Input {
        QString name;        // the server's name, e.g. "alsa_input.pci-0000_00_1f.3.analog-stereo"
        QString description; // the server's description of the source
        // For the monitor of an output (what the computer plays there): that output's description.
        QString monitorOf;
        bool isMonitor = false;

        friend bool operator==(const Input &, const Input &) = default;
    };

    using QObject::QObject;

    // Connected to a sound server that answered.
    virtual bool isAvailable() const = 0;
    // In the server's order.
    virtual QList<Input> inputs() const = 0;
    // The name of the server's default source; empty when unknown.
    virtual QString defaultInput() const = 0;
    // Makes the input the server's default source; false when the server refused or did not answer.
    virtual bool setDefaultInput(const QString &name) = 0;

    // While watched, each input's level is measured (on the sound server, cheaply: a few peaks
    // a second per input).
    virtual void setLevelsWatched(bool watched) = 0;
    // The highest level (0..1) of the input since the last call; 0 when it is not measured.
    virtual float takeLevel(const QString &name) = 0;

signals:
    // The inputs or the default changed.
    void changed();
};
