#pragma once

// Helpers shared by the encoder tests: fake encoders put first on PATH, and reading WAV files.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtEndian>

namespace EncoderTestKit {

inline QString toolPath(const QString &name)
{
    return QStringLiteral(VORLIN_TEST_TOOLS "/") + name;
}

// Copies a fake encoder script into dir as "lame" and puts dir first on PATH. The runner looks
// the encoder up at each start, so this takes effect at once.
inline bool useFakeLame(const QString &dir, const QString &script, const QByteArray &originalPath)
{
    const QString target = QDir(dir).filePath(QStringLiteral("lame"));
    QFile::remove(target);
    if (!QFile::copy(toolPath(script), target))
        return false;
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir) + ':' + originalPath);
    return true;
}

// A PATH on which no encoder can be found.
inline void useNoLame(const QString &emptyDir)
{
    qputenv("PATH", QFile::encodeName(emptyDir));
}

inline bool lameBesideExecutable()
{
    return QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/lame"));
}

// Duration of a PCM WAV file in seconds from its header; -1 when it is not a RIFF/WAVE file.
inline double wavSeconds(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    qint64 pos = 12;
    while (pos + 8 <= data.size()) {
        const QByteArray id = data.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(data.constData() + pos + 4);
        if (id == "fmt " && pos + 20 <= data.size())
            byteRate = qFromLittleEndian<quint32>(data.constData() + pos + 16);
        if (id == "data")
            return byteRate ? double(size) / byteRate : -1;
        pos += 8 + size + (size & 1);
    }
    return -1;
}

// Runs the real encoder directly (for fixtures), waiting for it.
inline bool runRealLame(const QStringList &arguments)
{
    QProcess lame;
    lame.start(QStringLiteral("lame"), arguments);
    return lame.waitForFinished(120000) && lame.exitStatus() == QProcess::NormalExit && lame.exitCode() == 0;
}

// Runs a program of the system to its end; its standard output and error together, empty when it
// failed.
inline QString runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool done = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(p.readAll());
}

// What programs that no one here wrote read from a FLAC, Opus or MP3 file (sox and soxi; opusinfo
// and opusdec for Opus, which this sox cannot open).
struct CompressedFileFacts {
    double seconds = -1;
    double peak = -1;  // sox's "Maximum amplitude", 0..1
    QString comments; // the tags as the tool prints them
};

inline CompressedFileFacts readCompressedFile(const QString &path, const QString &scratchDir)
{
    CompressedFileFacts facts;
    QString readable = path;
    if (path.endsWith(QLatin1String(".opus"))) {
        const QString info = runTool(QStringLiteral("opusinfo"), {path});
        facts.comments = info;
        // "Playback length: 0m:02.481s"
        const QString length = info.section(QStringLiteral("Playback length: "), 1).section(u'\n', 0, 0);
        facts.seconds = length.section(u'm', 0, 0).toDouble() * 60 +
                        length.section(QStringLiteral("m:"), 1).chopped(1).toDouble();
        readable = QDir(scratchDir).filePath(QStringLiteral("decoded.wav"));
        runTool(QStringLiteral("opusdec"), {path, readable});
    } else {
        facts.seconds = runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), path}).trimmed().toDouble();
        facts.comments = runTool(QStringLiteral("soxi"), {QStringLiteral("-a"), path});
    }
    const QString stat = runTool(QStringLiteral("sox"), {readable, QStringLiteral("-n"), QStringLiteral("stat")});
    facts.peak = stat.section(QStringLiteral("Maximum amplitude:"), 1).section(u'\n', 0, 0).trimmed().toDouble();
    return facts;
}

} // namespace EncoderTestKit
