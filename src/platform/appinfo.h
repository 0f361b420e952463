#pragma once

#include <QString>

// Where Vorlin keeps its files and what it calls itself.
namespace AppInfo {

// The application's title, used on message boxes without a title of their own.
QString title();
// The program's folder: the per-user application data folder, created when missing. Settings
// files, profiles, the first-run marker and the default autosave folder live here.
QString programDir();

} // namespace AppInfo
