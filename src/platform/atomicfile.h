#pragma once

#include <QByteArray>
#include <QString>

class QSaveFile;

// Files replaced in one step: the new contents are written beside the old file and renamed over it
// only when every byte reached the disk. QSaveFile::commit() alone is not enough for that: with a
// full disk it can report success after a buffered write failed, and the old file is then replaced
// by an empty or cut one.
namespace AtomicFile {

// Flushes, syncs and commits; cancels the write (the old file stays) when any of it failed.
// *error gets the system's reason, e.g. "No space left on device".
[[nodiscard]] bool commit(QSaveFile &file, QString *error = nullptr);

// Replaces the file at path with bytes, keeping the old file when anything failed.
[[nodiscard]] bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace AtomicFile
