#include "core/takepaths.h"

#include "platform/desktop/savefilename.h"

QString TakePaths::mp3PathFor(const QString &wavPath)
{
    return compressedPathFor(wavPath, QStringLiteral(".mp3"));
}

QString TakePaths::compressedPathFor(const QString &wavPath, const QString &extension)
{
    // Only the last extension goes: song.v1.wav and song.v2.wav must not both become song.mp3,
    // the second conversion replacing the first.
    const QString out = SaveFileName::withoutExtension(wavPath) + extension;
    // A WAV saved under the compressed file's name would be the encoder's input and output at once.
    return out == wavPath ? wavPath + extension : out;
}
