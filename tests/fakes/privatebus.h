#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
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
        start({QStringLiteral("--session"), QStringLiteral("--address=") + m_address});
    }
    // A bus that starts the services of serviceDir's .service files when their name is called, as
    // a desktop's session bus does, in environment (which should name this bus).
    PrivateBus(const QString &folder, const QString &serviceDir, const QProcessEnvironment &environment)
        : m_address(QStringLiteral("unix:path=") + folder + QStringLiteral("/bus"))
    {
        const QString config = folder + QStringLiteral("/bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("<busconfig>\n<type>session</type>\n<listen>%1</listen>\n"
                                  "<servicedir>%2</servicedir>\n"
                                  "<limit name=\"service_start_timeout\">60000</limit>\n"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n</busconfig>\n")
                       .arg(m_address.toHtmlEscaped(), serviceDir.toHtmlEscaped())
                       .toUtf8());
        file.close();
        m_daemon.setProcessEnvironment(environment);
        start({QStringLiteral("--config-file=") + config});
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
    void start(const QStringList &arguments)
    {
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       arguments + QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        // It prints its address once it listens.
        m_ready = m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(10000);
    }

    QString m_address;
    QProcess m_daemon;
    bool m_ready = false;
};
