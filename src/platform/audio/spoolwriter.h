#pragma once

#include "platform/audio/wavfile.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The file a take is spooled to while it is recorded: a WAV file that any audio program can open,
// written by a thread of its own so that neither the sound server's thread nor the UI thread ever
// waits for the disk.
//
// The file starts with WavFile::spoolHeader(): room for the 64-bit sizes of RF64 is kept from the
// start, so a take that grows past 4 GiB stays one readable file on disk, in place.
//
// The sound server's thread hands its audio over with append(), which only copies it into memory.
// Every SyncIntervalMs the writer thread writes what has gathered in one piece, has it synced to
// the disk (fdatasync) and then rewrites the header with the size that is now on the disk. The
// header therefore never claims more than the disk holds: after a crash, a kill or a power cut the
// file is a valid WAV holding all but the last moments of the take.
//
// A write that fails (a full disk, an I/O error) stops the writing for good; append() then returns
// false and errorText() names the file and the system's reason.
class SpoolWriter
{
public:
    static constexpr int SyncIntervalMs = 500;
    // Audio waiting in memory beyond this means the disk has stopped taking it (about three minutes
    // of the largest format); the take then fails rather than filling the memory.
    static constexpr qint64 MaxPendingBytes = 32 * 1024 * 1024;

    SpoolWriter() = default;
    // Stops the thread without writing what is still waiting; the file stays where it is.
    ~SpoolWriter();
    SpoolWriter(const SpoolWriter &) = delete;
    SpoolWriter &operator=(const SpoolWriter &) = delete;

    // Creates a new spool "vorlin-take-XXXXXX.wav" in directory (readable by the user alone) holding
    // an empty take in format, and starts the writer thread. The file is locked (flock, exclusive)
    // until it is closed: RecoverableTakes tells a take in use by that lock.
    bool create(const QString &directory, const WavFile::Format &format, QString *error);
    // The same on a file of the caller's choice, which is emptied first.
    bool open(const QString &path, const WavFile::Format &format, QString *error);

    QString fileName() const { return m_path; }
    WavFile::Format format() const { return m_format; }

    // (Any thread; never waits for the disk.) Queues audio for the file. False once writing has
    // failed: nothing more is taken then.
    bool append(const char *data, qint64 size);
    // Bytes of audio handed to append(), and those of them written to the file.
    qint64 bytesAppended() const { return m_appended.load(); }
    qint64 bytesStored() const { return m_stored.load(); }
    bool hasFailed() const { return m_failed.load(); }
    // "<file>: <the system's reason>" once writing has failed.
    QString errorText() const;

    // Waits until everything appended so far is written to the file. With durable, it is also on
    // the disk and the header counts it. False (and the reason) when writing has failed.
    [[nodiscard]] bool flush(bool durable, QString *error = nullptr);
    // After a failure: cuts the file back to keepBytes of audio (whole frames the caller counts as
    // the take) and takes audio again, for when the disk has room again.
    bool resume(qint64 keepBytes, QString *error);
    // Writes everything, brings the header up to date, syncs, stops the thread and closes the file,
    // which stays on the disk.
    bool finish(QString *error = nullptr);
    // Stops the thread at once, dropping what has not been written, and closes the file (which
    // stays: deleting it is the owner's choice).
    void abandon();

private:
    bool start(int fd, const QString &path, const WavFile::Format &format, QString *error);
    void run();
    bool writeAll(const char *data, size_t size);
    bool syncAndUpdateHeader();
    bool sync();
    void setFailed(const QString &reason);
    void stopThread();

    int m_fd = -1;
    QString m_path;
    WavFile::Format m_format;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // the writer: audio, a flush or the end
    std::condition_variable m_done;  // the callers of flush()
    std::vector<char> m_pending;     // guarded by m_mutex
    quint64 m_flushRequested = 0;    // guarded
    quint64 m_flushDone = 0;         // guarded
    bool m_durableRequested = false; // guarded
    bool m_quit = false;             // guarded
    bool m_idle = false;             // guarded: the writer waits for audio without a deadline
    QString m_error;                 // guarded

    // The writer thread's own.
    std::vector<char> m_writing;
    qint64 m_headerBytes = 0; // the size the header on the file states
    bool m_unsynced = false;  // written since the last sync (data or header)
    bool m_directorySynced = false;

    std::atomic<bool> m_failed{false};
    std::atomic<qint64> m_appended{0};
    std::atomic<qint64> m_stored{0};
};
