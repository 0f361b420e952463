#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The lock a recording Vorlin holds on its take's spool, held by the test instead: it stands for a
// Vorlin that is still recording that take.
class HeldSpoolLock
{
public:
    explicit HeldSpoolLock(const QString &spoolPath)
        : m_fd(::open(QFile::encodeName(spoolPath).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldSpoolLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldSpoolLock(const HeldSpoolLock &) = delete;
    HeldSpoolLock &operator=(const HeldSpoolLock &) = delete;

    bool isHeld() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};
