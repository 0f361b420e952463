#pragma once

#include <QProcess>
#include <QString>

// A D-Bus session bus for one test, so that the names on it are that test's alone (other tests'
// Vorlins and fake portals may be on the shared private bus at the same time).
class PrivateBus
{
public:
    // The bus listens on a socket in folder.
    explicit PrivateBus(const QString &folder)
        : m_address(QStringLiteral("unix:path=") + folder + QStringLiteral("/bus"))
    {
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--address=") + m_address, QStringLiteral("--print-address")});
        // It prints its address once it listens.
        m_ready = m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(10000);
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isReady() const { return m_ready; }
    QString address() const { return m_address; }

private:
    QString m_address;
    QProcess m_daemon;
    bool m_ready = false;
};
