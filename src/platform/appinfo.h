#pragma once

#include <QString>

class QIcon;

// Where Vorlin keeps its files and what it calls itself.
namespace AppInfo {

// The application's title, used on message boxes without a title of their own.
QString title();
// The version of this Vorlin, as its package, its changelog and `vorlin --version` name it,
// e.g. "5.0.0".
QString version();
// The program's folder: the per-user application data folder, created when missing. Settings
// files, profiles, the first-run marker and the default autosave folder live here.
QString programDir();

// The application id: the name of the installed desktop entry (without ".desktop"), of the icon
// in the icon theme and of the AppStream component. Desktops match running windows to the
// desktop entry by it.
QString applicationId();
// The application icon in every size it is drawn in, from the compiled-in resources.
QIcon windowIcon();

// The value of the Exec key of an XDG autostart entry that starts this Vorlin: the absolute path
// of the running executable, so an installed Vorlin autostarts from where it is installed.
QString autostartCommand();
// The same for the given executable, quoted as the desktop entry format wants it: a path with a
// blank or a shell character goes in double quotes, '%' (a field code there) is doubled, and the
// backslashes are doubled once more because the key's value is an escaped string.
QString autostartCommand(const QString &executablePath);

} // namespace AppInfo
