#include "platform/atomicfile.h"

#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace AtomicFile {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// The device's own text, unless it has none to give: some failures (a write that failed while
// buffered, then found at commit) leave only the error code, whose text is "Unknown error".
QString reasonOf(const QSaveFile &file, int savedErrno)
{
    if (file.error() != QFileDevice::NoError && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    if (savedErrno != 0)
        return qt_error_string(savedErrno);
    return file.errorString();
}

} // namespace

bool commit(QSaveFile &file, QString *error)
{
    errno = 0;
    const bool flushed = file.flush();
    int savedErrno = errno;
    if (!flushed || file.error() != QFileDevice::NoError) {
        const QString reason = reasonOf(file, savedErrno);
        file.cancelWriting();
        return fail(error, reason);
    }
    // Space on some file systems is only claimed when the data goes to the disk: a full disk shows
    // there and nowhere else.
    if (file.handle() >= 0 && ::fsync(file.handle()) != 0) {
        savedErrno = errno;
        file.cancelWriting();
        return fail(error, qt_error_string(savedErrno));
    }
    errno = 0;
    if (!file.commit()) {
        savedErrno = errno;
        return fail(error, reasonOf(file, savedErrno));
    }
    return true;
}

bool write(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const int savedErrno = errno;
        const QString reason = reasonOf(file, savedErrno);
        file.cancelWriting();
        return fail(error, reason);
    }
    return commit(file, error);
}

} // namespace AtomicFile
