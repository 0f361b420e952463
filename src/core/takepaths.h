#pragma once

#include <QString>

// The last saved take and the MP3 made from it, shared by the save, the autosave, the encoder
// watch and the post-save windows.
struct TakePaths
{
    QString LastSavedPath;
    QString LastSavedDir;
    QString LastMp3Path;
    QString LastMp3Dir;
};
