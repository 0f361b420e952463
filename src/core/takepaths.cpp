#include "core/takepaths.h"

QString TakePaths::mp3PathFor(const QString &wavPath)
{
    const qsizetype slash = wavPath.lastIndexOf(QLatin1Char('/'));
    const QString dir = wavPath.left(slash + 1);
    QString file = wavPath.mid(slash + 1);
    const qsizetype dot = file.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        file.truncate(dot);
    return dir + file + QStringLiteral(".mp3");
}
