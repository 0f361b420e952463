#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

// A second door into the test server that only one test uses: closing it drops the connections
// that came through it the way a crashing or restarting server would, and opening it again brings
// the server back. The classic server opens another native socket of its own. PipeWire's
// PulseAudio server has no such module, so there the door is a pipewire-pulse of the test's own
// on the same PipeWire, which is stopped and started again without touching the one the other
// tests use.
class ServerDoor
{
public:
    explicit ServerDoor(const QString &dir) : m_dir(dir) {}
    ~ServerDoor() { close(); }
    ServerDoor(const ServerDoor &) = delete;
    ServerDoor &operator=(const ServerDoor &) = delete;

    // The address to give PULSE_SERVER (or a connection) to come in through this door.
    QByteArray address() const;
    bool open();
    bool close();

private:
    QString m_dir;
    QString m_module;
    std::unique_ptr<QProcess> m_server;
};
