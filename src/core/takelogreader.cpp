/*
 * Parses a tab-separated take log back into LoggedTake values. A line is kept only if it has the
 * header's column count and a start time in the expected format. The kept takes are then ordered
 * newest first and capped at most.
 */
#include "core/takelogreader.h"

#include <QFile>

#include <algorithm>

QString TakeLogReader::headerLine()
{
    return QStringLiteral("start\tstop\treason\tlength\tsize_bytes\tformat\tpeak_dbfs\tclipped_samples\t"
                          "lost_frames\tfile\tmp3\tnote");
}

QList<LoggedTake> TakeLogReader::read(const QString &path, int most)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString header = headerLine();
    // The column count comes from the header itself (twelve), so a line with more or fewer tabs is
    // dropped.
    const int columns = int(header.count(u'\t')) + 1;
    QList<LoggedTake> takes;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // Header lines are skipped wherever they appear, not only at the top.
        if (line.isEmpty() || line == header)
            continue;
        const QStringList f = line.split(u'\t');
        if (f.size() != columns)
            continue;
        LoggedTake take;
        // A start not in exactly this format rejects the line; a bad stop only leaves stop
        // invalid.
        take.start = QDateTime::fromString(f[0], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!take.start.isValid())
            continue;
        take.stop = QDateTime::fromString(f[1], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Columns 4, 5 and 8 (size, format, lost frames) are checked for presence but not kept.
        take.reason = f[2];
        take.length = f[3];
        take.peakDbfs = f[6];
        take.clippedSamples = f[7];
        take.file = f[9];
        take.mp3 = f[10];
        take.note = f[11];
        takes << take;
    }
    // Lines are written as the takes' fates become known, which is not always in the order they
    // started: newest start first, the later line first among equals.
    std::reverse(takes.begin(), takes.end());
    // Because the list was reversed first, two lines with the same start come out in reverse file
    // order.
    std::stable_sort(takes.begin(), takes.end(),
                     [](const LoggedTake &a, const LoggedTake &b) { return a.start > b.start; });
    // With the default most of 1000 and 1200 valid lines, the 200 oldest starts are dropped.
    if (takes.size() > most)
        takes.resize(most);
    return takes;
}
