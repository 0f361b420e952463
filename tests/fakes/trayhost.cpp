/*
 * Starts trayer as a 120x32 pixel panel and waits until Qt reports a system tray, keeping an error
 * text when either step fails. The destructor stops trayer and then waits for Qt to see the tray
 * gone. Both waits poll every 20 ms and run pending events so that Qt can take in the change.
 */
#include "fakes/trayhost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSystemTrayIcon>
#include <QThread>

TrayHost::TrayHost()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Its output is discarded, while its error output goes to the test's own.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                     QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                     QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("32"),
                     QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("trayer did not start: ") + m_process.errorString();
        return;
    }
    const QDeadlineTimer deadline(15000);
    // Stops early if trayer exits, and after 15 s at most.
    while (!QSystemTrayIcon::isSystemTrayAvailable() && m_process.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    m_ready = QSystemTrayIcon::isSystemTrayAvailable();
    if (!m_ready)
        m_error = QStringLiteral("trayer did not take the system tray selection");
}

TrayHost::~TrayHost()
{
    // Nothing to stop or wait for, e.g. when trayer never started.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Terminate first; kill only after 5 s without an exit.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Qt learns of the tray's end through the X server; let it, before the next test asks.
    const QDeadlineTimer deadline(5000);
    while (QSystemTrayIcon::isSystemTrayAvailable() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}
