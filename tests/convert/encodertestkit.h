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

} // namespace EncoderTestKit
