/*
 * Makes the desktop session start the program at login by writing, or deleting, a per-user XDG
 * autostart entry. entryPath finds the file under the config directory, entryText builds the
 * entry's bytes, and setEnabled joins them. setEnabled creates the directory if needed and writes
 * through AtomicFile.
 */
#include "platform/desktop/autostart.h"

#include "platform/appinfo.h"
#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

XdgAutostart::XdgAutostart(const QString &executable) : m_executable(executable) {}

QString XdgAutostart::entryPath()
{
    // The base directory rules: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored like an unset one. For example, XDG_CONFIG_HOME="cfg" gives
    // $HOME/.config.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    // cleanPath drops a trailing slash or "..", so "/x/cfg/" yields
    // "/x/cfg/autostart/vorlin.desktop".
    return QDir::cleanPath(config) + QStringLiteral("/autostart/vorlin.desktop");
}

QByteArray XdgAutostart::entryText(const QString &exec)
{
    // exec goes into the Exec line unchanged, so any quoting must already be in it.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=") +
                         AppInfo::title() +
                         QStringLiteral("\n"
                                        "Comment=Sound recorder\n"
                                        "Exec=") +
                         exec + QStringLiteral("\nIcon=") + AppInfo::applicationId() +
                         QStringLiteral("\nTerminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool XdgAutostart::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // An empty executable lets AppInfo choose the command for the running program.
    return AtomicFile::write(path, entryText(m_executable.isEmpty() ? AppInfo::autostartCommand()
                                                                    : AppInfo::autostartCommand(m_executable)));
}
