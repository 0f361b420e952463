#pragma once

#include <QString>

class QWidget;

// Brings a top-level window to the front as a user expects after asking for it: a minimized one is
// restored, a hidden one shown, then raised and given the focus (where the desktop allows it).
// activationToken: one a launcher handed out for this (XDG activation); a Wayland compositor lets
// a window come forward only with one. Empty: none.
void bringToFront(QWidget *window, const QString &activationToken = QString());
// Minimizes window so that bringToFront can have it back on every desktop, Wayland included.
void minimizeWindow(QWidget *window);
