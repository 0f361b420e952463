#include "platform/audio/recoverabletakes.h"

#include "platform/audio/takesidecar.h"
#include "platform/audio/waveaudiodevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Whole frames of audio in the bytes after a header, as many as a WAV file can state.
qint64 wholeFrames(qint64 bytes, const WavFile::Format &format)
{
    const qint64 align = qMax(1, format.blockAlign());
    bytes = qBound<qint64>(0, bytes, WavFile::MaxRf64DataSize);
    return bytes - bytes % align;
}

QString executableOf(const QString &procDir)
{
    QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    const QLatin1String deleted(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    return exe;
}

QString commandOf(const QString &procDir)
{
    QFile comm(procDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

// Where a spool's audio is and in which format: from its sidecar, or from its own header when it
// has none (a WAV file of someone else's that happens to be in the folder).
bool audioOf(const RecoverableTakes::Take &take, WavFile::Format *format, qint64 *offset, QString *error)
{
    if (take.format.isValid()) {
        *format = take.format;
        // A damaged header cannot say where the audio starts: this version's spools have it here.
        *offset = take.headerless ? 0 : take.dataOffset > 0 ? take.dataOffset : WavFile::SpoolHeaderSize;
        if (!take.sidecarPath.isEmpty() || take.headerless)
            return true;
    }
    if (!take.headerless) {
        QFile file(take.path);
        WavFile::Info info;
        QString why;
        if (file.open(QIODevice::ReadOnly) && WavFile::readHeader(&file, &info, &why) &&
            info.formatTag == 1 && info.format.isValid()) {
            *format = info.format;
            *offset = info.dataOffset;
            return true;
        }
    }
    return failWith(
        error, QStringLiteral("%1: the format of its audio is unknown (%2)").arg(take.path, take.problem));
}

enum class SpoolLock { Free, Held, Unknown };

// Whether a recording Vorlin holds the spool's lock (SpoolWriter takes it while the file is open).
SpoolLock spoolLock(const QString &spoolPath)
{
    const int fd =
        ::open(QFile::encodeName(spoolPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return SpoolLock::Unknown;
    SpoolLock lock = SpoolLock::Free;
    int result;
    while ((result = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0)
        lock = errno == EWOULDBLOCK ? SpoolLock::Held : SpoolLock::Unknown;
    ::close(fd); // also lets go of the shared lock at once
    return lock;
}

// Missing, empty or cut short; a description that is whole but not this version's is not.
bool descriptionIsUnreadable(const QString &sidecarPath)
{
    QFile file(sidecarPath);
    if (!file.exists())
        return true;
    if (!QFileInfo(sidecarPath).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return !QJsonDocument::fromJson(file.read(64 * 1024 + 1)).isObject();
}

// A PCM format and where the audio starts, from a spool's header as the writer wrote it.
bool formatFromHeader(const QString &spoolPath, WavFile::Format *format, qint64 *offset)
{
    QFile file(spoolPath);
    WavFile::Info info;
    QString why;
    if (!file.open(QIODevice::ReadOnly) || !WavFile::readHeader(&file, &info, &why) || info.formatTag != 1 ||
        !info.format.isValid() ||
        (info.dataOffset != WavFile::SpoolHeaderSize && info.dataOffset != WavFile::HeaderSize))
        return false;
    *format = info.format;
    *offset = info.dataOffset;
    return true;
}

} // namespace

RecoverableTakes::RecoverableTakes() : m_directory(WaveAudioDevice::spoolDirectory()) {}

RecoverableTakes::RecoverableTakes(const QString &directory) : m_directory(directory) {}

QList<RecoverableTakes::Take> RecoverableTakes::list() const
{
    const QFileInfoList files =
        QDir(m_directory)
            .entryInfoList({QStringLiteral("vorlin-take-*.wav"), QStringLiteral("vorlin-take-*.pcm")},
                           QDir::Files | QDir::Hidden, QDir::Name);
    QList<Take> takes;
    for (const QFileInfo &file : files)
        takes << inspect(file.filePath());
    std::stable_sort(takes.begin(), takes.end(), [](const Take &a, const Take &b) {
        if (a.started.isValid() != b.started.isValid())
            return a.started.isValid();
        return a.started < b.started;
    });
    return takes;
}

RecoverableTakes::Take RecoverableTakes::inspect(const QString &spoolPath) const
{
    Take take;
    take.path = spoolPath;
    const QFileInfo info(spoolPath);
    take.fileBytes = info.size();
    take.headerless = info.suffix() == QLatin1String("pcm");

    const QString sidecarPath = TakeSidecar::pathFor(spoolPath);
    if (QFileInfo::exists(sidecarPath))
        take.sidecarPath = sidecarPath;
    const SpoolLock lock = spoolLock(spoolPath);
    TakeSidecar sidecar;
    QString why;
    if (!TakeSidecar::read(sidecarPath, &sidecar, &why)) {
        if (lock == SpoolLock::Held) {
            if (!take.headerless)
                formatFromHeader(spoolPath, &take.format, &take.dataOffset);
            take.state = State::InUse;
            return take;
        }
        // A description lost to a full disk or a crash while it was written: the spool's own
        // header still says what its audio is, and the file's last change roughly when it was
        // recorded.
        if (!take.headerless && descriptionIsUnreadable(sidecarPath) &&
            formatFromHeader(spoolPath, &take.format, &take.dataOffset)) {
            take.started = info.lastModified().toUTC();
            take.dataBytes = wholeFrames(take.fileBytes - take.dataOffset, take.format);
            take.lengthMs = take.dataBytes / take.format.blockAlign() * 1000 / take.format.sampleRate;
            take.state = State::Recoverable;
            return take;
        }
        take.problem = take.headerless && take.sidecarPath.isEmpty()
                           ? QStringLiteral("a take of an earlier version of Vorlin: its format is unknown")
                           : why;
        return take;
    }
    take.format = sidecar.format;
    take.started = sidecar.started;
    take.processId = sidecar.processId;
    // The lock is what tells a take being recorded; the process id only where the file system
    // keeps no locks, since a process id is reused (and in a container every Vorlin may have the
    // same one).
    if (lock == SpoolLock::Held ||
        (lock == SpoolLock::Unknown && !sidecar.kept && isVorlinProcess(sidecar.processId))) {
        take.state = State::InUse;
        return take;
    }

    qint64 offset = 0;
    if (!take.headerless) {
        QFile file(spoolPath);
        WavFile::Info header;
        if (!file.open(QIODevice::ReadOnly) || !WavFile::readHeader(&file, &header, &why)) {
            take.problem = QStringLiteral("its header is damaged (%1)").arg(why);
            return take;
        }
        // Spools of earlier versions have the plain 44-byte header.
        offset = header.dataOffset;
        if (header.formatTag != 1 || header.format != sidecar.format ||
            (offset != WavFile::SpoolHeaderSize && offset != WavFile::HeaderSize)) {
            take.problem = QStringLiteral("its header does not match its description");
            return take;
        }
    }
    take.dataOffset = offset;
    take.dataBytes = wholeFrames(take.fileBytes - offset, take.format);
    take.lengthMs = take.dataBytes / take.format.blockAlign() * 1000 / take.format.sampleRate;
    take.state = State::Recoverable;
    return take;
}

bool RecoverableTakes::repair(const QString &spoolPath, QString *error) const
{
    const Take take = inspect(spoolPath);
    if (take.state == State::InUse)
        return failWith(
            error,
            QStringLiteral("%1 is being recorded by Vorlin (process %2)").arg(spoolPath).arg(take.processId));
    if (take.headerless)
        return failWith(
            error,
            QStringLiteral("%1 has no header to repair; save it as a WAV file instead").arg(spoolPath));
    WavFile::Format format;
    qint64 offset = 0;
    if (!audioOf(take, &format, &offset, error))
        return false;
    if (offset != WavFile::HeaderSize && offset != WavFile::SpoolHeaderSize)
        return failWith(error, QStringLiteral("%1 is not a spool of Vorlin's").arg(spoolPath));

    QFile file(spoolPath);
    if (!file.open(QIODevice::ReadWrite))
        return failWith(error, QStringLiteral("%1: %2").arg(spoolPath, file.errorString()));
    qint64 data = wholeFrames(file.size() - offset, format);
    QByteArray header;
    if (offset == WavFile::SpoolHeaderSize) {
        header = WavFile::spoolHeader(format, data);
    } else {
        // A 44-byte header has no room for RF64's sizes.
        data = qMin(data, WavFile::MaxDataSize - WavFile::MaxDataSize % format.blockAlign());
        header = WavFile::header(format, data);
    }
    if (!file.resize(offset + data) || !file.seek(0) || file.write(header) != header.size() ||
        !file.flush() || ::fsync(file.handle()) != 0)
        return failWith(error, QStringLiteral("%1: %2").arg(spoolPath, file.errorString()));
    return true;
}

bool RecoverableTakes::saveTo(const QString &spoolPath, const QString &destPath, QString *error, bool tagged) const
{
    const Take take = inspect(spoolPath);
    if (take.state == State::InUse)
        return failWith(
            error,
            QStringLiteral("%1 is being recorded by Vorlin (process %2)").arg(spoolPath).arg(take.processId));
    WavFile::Format format;
    qint64 offset = 0;
    if (!audioOf(take, &format, &offset, error))
        return false;
    QFile in(spoolPath);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(offset))
        return failWith(error, QStringLiteral("%1: %2").arg(spoolPath, in.errorString()));
    const qint64 data = wholeFrames(in.size() - offset, format);
    QString why;
    const QByteArray tags = tagged ? WavFile::takeInfoChunk(destPath, take.started) : QByteArray();
    if (!WavFile::write(destPath, format, &in, data, &why, tags))
        return failWith(error, QStringLiteral("%1: %2").arg(destPath, why));
    return true;
}

bool RecoverableTakes::discard(const QString &spoolPath, QString *error) const
{
    const Take take = inspect(spoolPath);
    if (take.state == State::InUse)
        return failWith(
            error,
            QStringLiteral("%1 is being recorded by Vorlin (process %2)").arg(spoolPath).arg(take.processId));
    for (const QString &path : {spoolPath, TakeSidecar::pathFor(spoolPath)}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            return failWith(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return true;
}

bool RecoverableTakes::isVorlinProcess(qint64 processId)
{
    if (processId <= 0 || processId > 0x7FFFFFFF)
        return false;
    const QString procDir = QStringLiteral("/proc/") + QString::number(processId);
    // A process that has ended but whose parent has not yet collected it is a zombie: "Z" (or "X")
    // after the command in parentheses.
    QFile stat(procDir + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size() || line.at(close + 2) == 'Z' || line.at(close + 2) == 'X')
        return false;
    if (processId == QCoreApplication::applicationPid())
        return true;

    const QString self = executableOf(QStringLiteral("/proc/self"));
    const QString exe = executableOf(procDir);
    if (!exe.isEmpty())
        return exe == self || QFileInfo(exe).fileName() == QLatin1String("vorlin");
    // Another user's process hides its executable; its command name still shows.
    const QString command = commandOf(procDir);
    return command == QLatin1String("vorlin") ||
           (!command.isEmpty() && command == commandOf(QStringLiteral("/proc/self")));
}
