/*
 * Mounts a tmpfs capped at the given byte count, or keeps an error text when the directory or the
 * mount fails; the destructor undoes only a mount that succeeded.
 */
#include "smalldisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

SmallDisk::SmallDisk(const QString &mountPoint, qint64 bytes) : m_path(mountPoint)
{
    if (!QDir().mkpath(mountPoint)) {
        m_error = QStringLiteral("cannot make %1").arg(mountPoint);
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        // errno is read right after the failed mount, so strerror describes that failure.
        m_error = QStringLiteral("mounting a tmpfs at %1 failed: %2")
                      .arg(mountPoint, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}
