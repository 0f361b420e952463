#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// The whole screen as the display server composes it: the X server's screen, or weston's
// screenshooter on the private Wayland compositor, whose desktop is plain magenta.
namespace Screenshot {

inline constexpr QRgb kDesktop = 0xffff00ff;

// A null image when it cannot be had (error says why).
QImage screenshot(QString *error);
// Where something other than the desktop shows; empty when nothing does.
QRect shownArea(const QImage &screen);

} // namespace Screenshot
