#pragma once

#include <QString>

// The last saved take and the MP3 made from it, shared by the save, the autosave, the encoder
// watch and the post-save windows.
struct TakePaths {
    QString LastSavedPath;
    QString LastSavedDir;
    QString LastMp3Path;
    QString LastMp3Dir;

    // The MP3 made from a saved WAV: the file name (not the folders) cut before its first "."
    // followed by ".mp3"; /takes/song.take.wav gives /takes/song.mp3.
    static QString mp3PathFor(const QString &wavPath);
};
