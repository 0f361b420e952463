/*
 * Reads the access key from a caption: the character after the first lone "&", lower-cased,
 * skipping one literal "&&".
 */
#include "controls/accesskey.h"

QChar AccessKey::of(const QString &caption)
{
    if (caption.size() <= 1)
        return {};
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp >= caption.size() - 1)
        return {};
    if (caption.at(amp + 1) != QLatin1Char('&'))
        return caption.at(amp + 1).toLower();
    // After a literal "&&" only the next "&" counts, so "A&&B&c" gives 'c'.
    const qsizetype next = caption.indexOf(QLatin1Char('&'), amp + 2);
    if (next < 0 || next + 1 >= caption.size() || caption.at(next + 1) == QLatin1Char('&'))
        return {};
    return caption.at(next + 1).toLower();
}
