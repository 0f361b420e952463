/*
 * Converts between QColor and 0x00BBGGRR words by shifting each 8-bit channel: pure red is
 * 0x0000FF, pure blue 0xFF0000.
 */
#include "platform/bgrcolor.h"

QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor &color)
{
    if (!color.isValid())
        return 0;
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
