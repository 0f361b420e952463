#pragma once

#include <QString>

class DesktopServices;

// Vorlin's help page. It is compiled into the program; the desktop's browser cannot read
// resources, so the page is copied into the program's folder and opened from there.
namespace HelpPage {

// Writes the page to programDir + "/help/index.html" (replacing an older copy) and returns its
// path; empty when it could not be written.
QString extract(const QString &programDir);
// Extracts the page and hands its file: address to the desktop. False when there was no page to
// hand over or the desktop refused it.
bool open(DesktopServices *desktop, const QString &programDir);

} // namespace HelpPage
