#pragma once

#include <QString>

// A file system of a few hundred kilobytes (tmpfs) mounted for one test, to fill a disk for real.
// Mounting needs root; where it is refused, isMounted() is false and error() says why.
class SmallDisk
{
public:
    SmallDisk(const QString &mountPoint, qint64 bytes);
    // Unmounts (lazily, so that a file still open does not keep it mounted).
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    bool m_mounted = false;
};
