/*
 * Writes and reads the JSON sidecar beside a take's spool, and tells whether a path names the
 * spool or its sidecar. write() puts fixed application, contents and version markers and the
 * take's fields into one JSON object and hands the text to AtomicFile. read() rejects a file that
 * is missing, too large, not a JSON object, of other markers or version, or without a valid
 * format, start time or process; only then does it overwrite *sidecar.
 */
#include "platform/audio/takesidecar.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1String Application("Vorlin");
const QLatin1String Contents("take spool");
constexpr int Version = 1;
// A sidecar is a few hundred bytes; anything much larger is not one.
constexpr qint64 MaxSize = 64 * 1024;

// Stores the text only when the caller asked for it, and returns false, so each failure path is a
// single return.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString isoTime(const QDateTime &time)
{
    // An invalid time is written as an empty string; read() turns that back into an invalid
    // QDateTime, which it rejects for started.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

} // namespace

QString TakeSidecar::pathFor(const QString &spoolPath)
{
    const QFileInfo info(spoolPath);
    // completeBaseName drops only the last suffix, so "a.take.wav" gives "a.take.json" in the same
    // folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".json"));
}

bool TakeSidecar::isTakeFile(const QString &spoolPath, const QString &path)
{
    if (spoolPath.isEmpty() || path.isEmpty())
        return false;
    const auto same = [](const QString &a, const QString &b) {
        const QFileInfo first(a);
        const QFileInfo second(b);
        // absoluteFilePath settles relative paths, "." and ".." without touching the disk;
        // canonicalFilePath also follows links but is empty for a file that does not exist, so two
        // missing files would otherwise compare equal.
        if (first.absoluteFilePath() == second.absoluteFilePath())
            return true;
        const QString canonical = first.canonicalFilePath();
        return !canonical.isEmpty() && canonical == second.canonicalFilePath();
    };
    return same(path, spoolPath) || same(path, pathFor(spoolPath));
}

bool TakeSidecar::write(const QString &path, QString *error) const
{
    QJsonObject o;
    o.insert(QStringLiteral("application"), Application);
    o.insert(QStringLiteral("contents"), Contents);
    o.insert(QStringLiteral("version"), Version);
    o.insert(QStringLiteral("sampleRate"), format.sampleRate);
    o.insert(QStringLiteral("channels"), format.channels);
    o.insert(QStringLiteral("bitsPerSample"), format.bitsPerSample);
    o.insert(QStringLiteral("started"), isoTime(started));
    o.insert(QStringLiteral("lastStarted"), isoTime(lastStarted));
    o.insert(QStringLiteral("captures"), captures);
    o.insert(QStringLiteral("processId"), processId);
    o.insert(QStringLiteral("kept"), kept);
    const QByteArray text = QJsonDocument(o).toJson();

    QString reason;
    if (!AtomicFile::write(path, text, &reason))
        return failWith(error, QStringLiteral("%1: %2").arg(path, reason));
    return true;
}

bool TakeSidecar::read(const QString &path, TakeSidecar *sidecar, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return failWith(error, QStringLiteral("it has no description (%1)").arg(QFileInfo(path).fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > MaxSize)
        return failWith(error, QStringLiteral("its description is not Vorlin's"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject())
        return failWith(error,
                        QStringLiteral("its description is damaged (%1)").arg(parseError.errorString()));
    const QJsonObject o = document.object();
    if (o.value(QLatin1String("application")).toString() != Application ||
        o.value(QLatin1String("contents")).toString() != Contents)
        return failWith(error, QStringLiteral("its description is not Vorlin's"));
    if (o.value(QLatin1String("version")).toInt() != Version)
        return failWith(error, QStringLiteral("its description is of another version of Vorlin"));

    TakeSidecar s;
    s.format.sampleRate = o.value(QLatin1String("sampleRate")).toInt();
    s.format.channels = o.value(QLatin1String("channels")).toInt();
    s.format.bitsPerSample = o.value(QLatin1String("bitsPerSample")).toInt();
    s.started = QDateTime::fromString(o.value(QLatin1String("started")).toString(), Qt::ISODateWithMs);
    s.lastStarted =
        QDateTime::fromString(o.value(QLatin1String("lastStarted")).toString(), Qt::ISODateWithMs);
    s.captures = o.value(QLatin1String("captures")).toInt();
    // Read as a double and then converted, so a process id beyond int range still comes through; a
    // missing key gives 0 and fails the check below.
    s.processId = qint64(o.value(QLatin1String("processId")).toDouble());
    s.kept = o.value(QLatin1String("kept")).toBool();
    if (!s.format.isValid())
        return failWith(error, QStringLiteral("its description names no valid format"));
    if (!s.started.isValid())
        return failWith(error, QStringLiteral("its description has no start time"));
    if (s.processId <= 0)
        return failWith(error, QStringLiteral("its description names no process"));
    *sidecar = s;
    return true;
}
