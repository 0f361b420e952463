/*
 * Forwards each desktop-shell request to Qt. Folders and files become local-file URLs for
 * QDesktopServices, and programs start detached through QProcess with the argument list passed as
 * given.
 */
#include "platform/desktop/desktopservices.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool XdgDesktopServices::openFolder(const QString &directory)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(directory));
}

bool XdgDesktopServices::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool XdgDesktopServices::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool XdgDesktopServices::startProgram(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}
