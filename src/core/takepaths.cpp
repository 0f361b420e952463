#include "core/takepaths.h"

#include "platform/desktop/savefilename.h"

QString TakePaths::mp3PathFor(const QString &wavPath)
{
    // Only the last extension goes: song.v1.wav and song.v2.wav must not both become song.mp3,
    // the second conversion replacing the first.
    const QString mp3 = SaveFileName::withoutExtension(wavPath) + QStringLiteral(".mp3");
    // A WAV saved under an .mp3 name would be the encoder's input and output at once.
    return mp3 == wavPath ? wavPath + QStringLiteral(".mp3") : mp3;
}
