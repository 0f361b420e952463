#include "platform/audio/spoolwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString systemReason(int errorNumber)
{
    return qt_error_string(errorNumber);
}

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

SpoolWriter::~SpoolWriter()
{
    abandon();
}

bool SpoolWriter::create(const QString &directory, const WavFile::Format &format, QString *error)
{
    QByteArray name = QFile::encodeName(QDir(directory).filePath(QStringLiteral("vorlin-take-XXXXXX.wav")));
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(directory, systemReason(errno)));
    return start(fd, QFile::decodeName(name), format, error);
}

bool SpoolWriter::open(const QString &path, const WavFile::Format &format, QString *error)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(path, systemReason(errno)));
    return start(fd, path, format, error);
}

bool SpoolWriter::start(int fd, const QString &path, const WavFile::Format &format, QString *error)
{
    abandon();
    // Held for as long as the file is open, by this process alone: whoever finds the spool can tell
    // a take still being recorded from one left behind, whatever became of the process id that its
    // description names (reused after a crash, or the same in every container). Where the file
    // system has no such locks the description's process id is all there is.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    m_fd = fd;
    m_path = path;
    m_format = format;
    m_appended = 0;
    m_stored = 0;
    m_failed = false;
    m_error.clear();
    m_pending.clear();
    m_headerBytes = 0;
    // The header goes first and at once, so that a file that cannot even hold it is known now.
    const QByteArray header = WavFile::spoolHeader(format, 0);
    // (pwrite leaves the file position alone: the audio is written after the header.)
    if (::pwrite(m_fd, header.constData(), size_t(header.size()), 0) != header.size() ||
        ::lseek(m_fd, WavFile::SpoolHeaderSize, SEEK_SET) != WavFile::SpoolHeaderSize) {
        const int errorNumber = errno ? errno : EIO;
        ::close(m_fd);
        m_fd = -1;
        return failWith(error, QStringLiteral("%1: %2").arg(path, systemReason(errorNumber)));
    }
    m_unsynced = true;
    m_directorySynced = false;
    m_quit = false;
    m_flushRequested = m_flushDone = 0;
    m_durableRequested = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

QString SpoolWriter::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool SpoolWriter::append(const char *data, qint64 size)
{
    if (m_failed.load())
        return false;
    if (size <= 0)
        return true;
    std::lock_guard lock(m_mutex);
    if (qint64(m_pending.size()) + size > MaxPendingBytes) {
        m_failed = true;
        m_error = QStringLiteral("%1: the disk did not take the recording in time (%2 MB were waiting)")
                      .arg(m_path)
                      .arg(m_pending.size() / (1024 * 1024));
        return false;
    }
    m_pending.insert(m_pending.end(), data, data + size);
    m_appended += size;
    // The writer sleeps without a deadline only when it has nothing to do; otherwise it writes in
    // its own rhythm, and waking it for every piece would only cost wakeups.
    if (m_idle)
        m_wake.notify_one();
    return true;
}

bool SpoolWriter::flush(bool durable, QString *error)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_thread.joinable()) {
            const quint64 ticket = ++m_flushRequested;
            if (durable)
                m_durableRequested = true;
            m_wake.notify_one();
            m_done.wait(lock, [this, ticket] { return m_flushDone >= ticket; });
        }
        if (!m_failed.load())
            return true;
    }
    return failWith(error, errorText());
}

bool SpoolWriter::resume(qint64 keepBytes, QString *error)
{
    if (m_fd < 0)
        return failWith(error, QStringLiteral("the take has no spool file"));
    stopThread();
    keepBytes = qBound<qint64>(0, keepBytes, m_stored.load());
    const QByteArray header = WavFile::spoolHeader(m_format, keepBytes);
    const qint64 end = WavFile::SpoolHeaderSize + keepBytes;
    if (::ftruncate(m_fd, end) != 0 ||
        ::pwrite(m_fd, header.constData(), size_t(header.size()), 0) != header.size() ||
        ::lseek(m_fd, end, SEEK_SET) != end) {
        const int errorNumber = errno ? errno : EIO;
        return failWith(error, QStringLiteral("%1: %2").arg(m_path, systemReason(errorNumber)));
    }
    m_appended = keepBytes;
    m_stored = keepBytes;
    m_headerBytes = keepBytes;
    m_unsynced = true;
    m_pending.clear();
    m_error.clear();
    m_failed = false;
    m_quit = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

bool SpoolWriter::finish(QString *error)
{
    const bool ok = flush(true, error);
    abandon();
    return ok;
}

void SpoolWriter::abandon()
{
    stopThread();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void SpoolWriter::stopThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_quit = false;
    // A flush still waiting would wait forever otherwise.
    m_flushDone = m_flushRequested;
    m_done.notify_all();
}

void SpoolWriter::setFailed(const QString &reason)
{
    std::lock_guard lock(m_mutex);
    if (m_failed.load())
        return;
    m_error = QStringLiteral("%1: %2").arg(m_path, reason);
    m_failed = true;
}

bool SpoolWriter::writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setFailed(systemReason(n < 0 ? errno : EIO));
            return false;
        }
        m_stored += n;
        m_unsynced = true;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool SpoolWriter::sync()
{
    if (!m_unsynced)
        return true;
    // A file that cannot be synced (not on a disk) is as durable as it gets.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        setFailed(systemReason(errno));
        return false;
    }
    m_unsynced = false;
    if (!m_directorySynced) {
        // The file's name must reach the disk too, or a power cut leaves its data without a name.
        const int dir = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        m_directorySynced = true;
    }
    return true;
}

bool SpoolWriter::syncAndUpdateHeader()
{
    // Data first, then the header that counts it: the header never claims audio the disk lacks.
    if (!sync())
        return false;
    // Past the 4 GiB a RIFF size can count, the header turns into RF64 in the same bytes.
    const qint64 stored = m_stored.load();
    if (stored == m_headerBytes)
        return true;
    const QByteArray header = WavFile::spoolHeader(m_format, stored);
    if (::pwrite(m_fd, header.constData(), size_t(header.size()), 0) != header.size()) {
        setFailed(systemReason(errno ? errno : EIO));
        return false;
    }
    m_headerBytes = stored;
    m_unsynced = true; // the header itself reaches the disk with the next sync
    return true;
}

void SpoolWriter::run()
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(SyncIntervalMs);
    std::unique_lock lock(m_mutex);
    auto nextSync = Clock::now() + interval;
    for (;;) {
        if (m_quit)
            return;
        bool flushing = m_flushRequested != m_flushDone;
        if (!flushing) {
            const bool work = !m_pending.empty() || m_unsynced || m_headerBytes != m_stored.load();
            if (!work || m_failed.load()) {
                m_idle = true;
                m_wake.wait(lock, [this] {
                    return m_quit || m_flushRequested != m_flushDone ||
                           (!m_pending.empty() && !m_failed.load());
                });
                m_idle = false;
                nextSync = Clock::now() + interval;
                continue;
            }
            if (m_wake.wait_until(lock, nextSync,
                                  [this] { return m_quit || m_flushRequested != m_flushDone; }))
                continue;
        }
        const quint64 serving = m_flushRequested;
        const bool durable = flushing && m_durableRequested;
        if (flushing)
            m_durableRequested = false;
        m_writing.swap(m_pending);
        lock.unlock();

        if (!m_failed.load() && !m_writing.empty())
            writeAll(m_writing.data(), m_writing.size());
        // Also after a failure: the header then counts what did reach the file.
        if (!flushing || durable)
            syncAndUpdateHeader();
        if (durable)
            sync();
        m_writing.clear();

        lock.lock();
        if (flushing) {
            m_flushDone = serving;
            m_done.notify_all();
        } else {
            nextSync = Clock::now() + interval;
        }
    }
}
