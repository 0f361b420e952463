#pragma once

#include <QColor>

// Colours travel as 0x00BBGGRR (red in the low byte) through the options, the settings files and
// the drawn controls, because that is how those files store them; these two functions are the only
// place that form meets QColor.

// The high byte is ignored.
QColor colorFromBgr(quint32 bgr);
// Alpha is dropped; an invalid colour gives 0 (black).
quint32 bgrFromColor(const QColor &color);
