/*
 * Builds the file name of an autosaved take from a user pattern, the take's start time and its
 * autosave number. of() expands each field of the pattern in one pass, then makes the result
 * usable as a name: refused characters become "-", the name is cut to MostBytes of UTF-8, and
 * spaces and dots are trimmed from both ends. An empty pattern, or a name that ends up empty,
 * gives the "autos<number>" form. numbers() reads the same field syntax to tell whether names will
 * differ by number.
 */
#include "automation/autosavename.h"

namespace {

QString design(qint64 number)
{
    return QStringLiteral("autos") + QString::number(number);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool refused(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c);
}

} // namespace

// A "%" is read together with the character after it, so the "%n" in "%%n" is never taken as a
// field: index 0 pairs with the second "%" and is skipped, and the "n" is then read as plain text,
// so the result is false. A lone "%" at the end is never paired.
bool AutosaveName::numbers(const QString &pattern)
{
    for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != u'%')
            continue;
        if (pattern[i + 1] == u'n')
            return true;
        ++i; // "%%" and the other fields
    }
    return false;
}

QString AutosaveName::of(const QString &pattern, const QDateTime &start, qint64 number)
{
    if (pattern.isEmpty())
        return design(number);
    const QDate date = start.date();
    const QTime time = start.time();
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A "%" as the last character has no field after it and is copied as it is.
        if (c != u'%' || i + 1 == pattern.size()) {
            name += c;
            continue;
        }
        // For example, "%H%M" at 9:05 gives "0905". An unknown field such as "%x" stays as "%x".
        const QChar field = pattern[++i];
        switch (field.unicode()) {
        case 'Y':
            name += QString::number(date.year());
            break;
        case 'm':
            name += twoDigits(date.month());
            break;
        case 'd':
            name += twoDigits(date.day());
            break;
        case 'H':
            name += twoDigits(time.hour());
            break;
        case 'M':
            name += twoDigits(time.minute());
            break;
        case 'S':
            name += twoDigits(time.second());
            break;
        case 'n':
            name += QString::number(number);
            break;
        case '%':
            name += u'%';
            break;
        default:
            name += c;
            name += field;
        }
    }
    // "/" and "\" are replaced here too, so a pattern can never make a name that reaches into
    // another folder.
    for (QChar &c : name) {
        if (refused(c))
            c = u'-';
    }
    // Cut at a whole character, within the bytes a name may have.
    while (name.toUtf8().size() > MostBytes)
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    // Trimming runs after the cut, so a cut that leaves a trailing space or dot still loses it.
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'.'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'.'))
        name.chop(1);
    return name.isEmpty() ? design(number) : name;
}
