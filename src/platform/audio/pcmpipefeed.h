#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Feeds a byte range of a file into a pipe on a thread of its own, for a child process that reads
// the audio on its standard input (an encoder that cannot read the file's format itself). The
// pipe's read end goes to the child; when the child ends early the feed stops by itself.
class PcmPipeFeed
{
public:
    PcmPipeFeed() = default;
    // Waits for the feed, which ends once everything is written or the reader is gone.
    ~PcmPipeFeed();
    PcmPipeFeed(const PcmPipeFeed &) = delete;
    PcmPipeFeed &operator=(const PcmPipeFeed &) = delete;

    // Opens the file and the pipe; start() then begins the copy of size bytes from offset.
    bool open(const QString &path, qint64 offset, qint64 size, QString *error);
    // The pipe's read end (close-on-exec: a child gets it as its standard input with dup2).
    int readEnd() const { return m_readEnd; }
    // Starts copying; the read end is closed here, the child holding its own copy by now.
    void start();
    // Bytes written into the pipe so far.
    qint64 bytesFed() const { return m_fed.load(); }

private:
    void run();

    int m_file = -1;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    qint64 m_offset = 0;
    qint64 m_size = 0;
    std::atomic<qint64> m_fed{0};
    std::thread m_thread;
};
