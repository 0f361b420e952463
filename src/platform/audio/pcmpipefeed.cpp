/*
 * Copies a byte range of an open file into a pipe on its own thread, so that a child process can
 * read it as standard input. open() must come first, then readEnd() is handed to the child, then
 * start() begins the copy. The thread closes the write end when it finishes, which shows the
 * reader end of input. The destructor joins the thread before closing whatever is left.
 */
#include "platform/audio/pcmpipefeed.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

PcmPipeFeed::~PcmPipeFeed()
{
    // The read end is closed first, so that a thread still writing sees no reader and stops
    // instead of blocking forever. Only then is the thread joined.
    if (m_readEnd >= 0)
        ::close(m_readEnd);
    if (m_thread.joinable())
        m_thread.join();
    // The write end is still open here only when the thread never ran, because run() closes it and
    // sets it to -1.
    if (m_writeEnd >= 0)
        ::close(m_writeEnd);
    if (m_file >= 0)
        ::close(m_file);
}

bool PcmPipeFeed::open(const QString &path, qint64 offset, qint64 size, QString *error)
{
    // If the file opens but the pipe does not, m_file stays set and the destructor closes it.
    m_file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int ends[2];
    if (m_file < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
        return false;
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    m_offset = offset;
    m_size = size;
    return true;
}

void PcmPipeFeed::start()
{
    // Without this close, the pipe would keep a reader in this process after the child exits, and
    // the writes would block instead of failing.
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        m_readEnd = -1;
    }
    // Starts nothing after a failed open() or when a thread already exists, so a second start()
    // does nothing.
    if (m_writeEnd >= 0 && !m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void PcmPipeFeed::run()
{
    // A reader that has gone makes the write fail with EPIPE instead of a signal that ends Vorlin.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocking SIGPIPE only on this thread leaves the rest of the process unchanged.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    std::vector<char> buffer(256 * 1024);
    qint64 position = m_offset;
    const qint64 end = m_offset + m_size;
    bool readerGone = false;
    while (position < end && !readerGone) {
        // pread reads at an explicit position, so the file descriptor's own offset is never moved.
        const ssize_t got = ::pread(m_file, buffer.data(),
                                    size_t(qMin<qint64>(end - position, qint64(buffer.size()))), position);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of zero bytes means the file ended before offset + size, and the feed stops
        // there.
        if (got <= 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = ::write(m_writeEnd, buffer.data() + done, size_t(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readerGone = true;
                break;
            }
            done += n;
            // m_fed is atomic so that bytesFed() can be read from another thread while the copy
            // runs; it counts only bytes the pipe accepted.
            m_fed += n;
        }
        position += got;
    }
    // The reader sees the end of its input.
    ::close(m_writeEnd);
    m_writeEnd = -1;
}
