#pragma once

class QWidget;

// Brings a top-level window to the front as a user expects after asking for it: a minimized one is
// restored, a hidden one shown, then raised and given the focus (where the desktop allows it).
void bringToFront(QWidget *window);
