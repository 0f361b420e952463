#pragma once

#include <QDateTime>
#include <QString>

// The names of autosaved takes. Without a pattern a take is "autos<number>", as always. With one,
// the pattern's fields are filled from the take's start and its number:
//   %Y year, %m month, %d day, %H hour, %M minute, %S second (two digits each but the year),
//   %n the autosave number, %% a percent sign; any other "%" stays as it is.
// Characters that a file system refuses (in the folder separator or on the FAT and NTFS disks a
// recording may go to) become "-", spaces and dots at the ends go, and a name left empty (or "."
// or "..") falls back to "autos<number>". The name has no extension.
class AutosaveName
{
public:
    // Names longer than this (in UTF-8 bytes) are cut, leaving room under the file system's 255
    // for a number added to tell takes apart and the extension.
    static constexpr int MostBytes = 200;

    static QString of(const QString &pattern, const QDateTime &start, qint64 number);
    // Whether the pattern's names differ by the number (it holds %n); without it, two takes in
    // the same second would get one name.
    static bool numbers(const QString &pattern);
};
