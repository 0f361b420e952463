#pragma once

#include <QString>

// The last saved take and the MP3 (or FLAC or Opus file) made from it, shared by the save, the autosave, the encoder
// watch and the post-save windows.
struct TakePaths {
    QString LastSavedPath;
    QString LastSavedDir;
    QString LastMp3Path;
    QString LastMp3Dir;

    // The MP3 made from a saved WAV: its last extension replaced by ".mp3", or ".mp3" added to a
    // name without one; /takes/song.v1.wav gives /takes/song.v1.mp3, /takes/take gives
    // /takes/take.mp3. A dot in a folder's name is no extension.
    static QString mp3PathFor(const QString &wavPath);
    // The same rule for any compressed file: extension is ".mp3", ".flac" or ".opus".
    static QString compressedPathFor(const QString &wavPath, const QString &extension);
};
