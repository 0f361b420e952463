#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// A take as the take log wrote it: the columns a person looks at again.
struct LoggedTake {
    QDateTime start;
    QDateTime stop;
    QString reason;
    QString length;         // hh:mm:ss.s
    QString peakDbfs;       // "-3.2", "-inf", or empty when not measured
    QString clippedSamples; // empty when not measured
    QString file;           // the saved WAV, empty when the take was not saved
    QString mp3;            // the MP3, "failed: ...", "running: ...", or empty
    QString note;           // "discarded", "kept for recovery: ...", "not saved", or empty
};

// Reads a take log back, newest take first, at most `most` of them. A file that is missing or
// holds no log gives none; a line that is not a take's (cut short, another program's) is passed over.
class TakeLogReader
{
public:
    // The take log's first line, naming its tab-separated columns.
    static QString headerLine();
    static QList<LoggedTake> read(const QString &path, int most = 1000);
};
