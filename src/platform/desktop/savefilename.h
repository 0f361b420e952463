#pragma once

#include <QString>

// The name a save dialog's answer stands for. A name typed without an extension gets the one of
// the dialog's filter, so that "evening" saved as a profile shows in the dialog that loads
// profiles; a name typed with an extension is kept as typed.
class SaveFileName
{
public:
    // The extension of the file name (with its dot), or empty: what follows the last "." of the
    // last path element, unless that dot begins the name (".take" is a hidden file, not an
    // extension). A dot in a folder's name is no extension.
    static QString extension(const QString &path);
    // path without extension(path); a name ending in "." loses that dot too.
    static QString withoutExtension(const QString &path);
    // The first extension the filter names ("Wav File (*.wav)" gives ".wav"), or empty.
    static QString filterExtension(const QString &filter);
    // The answer of a save dialog with that filter as the file it names: an empty answer (the
    // dialog was cancelled) stays empty.
    static QString completed(const QString &answer, const QString &filter);
};
