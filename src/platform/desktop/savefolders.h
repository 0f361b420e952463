#pragma once

#include <QString>

class UserSettings;

// Where the save and convert dialogs open: the folder a file of that kind (".wav", ".mp3") was
// last saved to or chosen from, else the recordings folder. Remembered in the user settings file
// (section "Folders"), not in the options file: it is no option a profile carries.
class SaveFolders
{
public:
    // settings may be null (nothing is remembered). recordingsDir is the folder a person's file
    // manager shows for their recordings (see recordingsDir()).
    SaveFolders(UserSettings *settings, const QString &recordingsDir);

    // The folder for a dialog on files with that extension. The recordings folder is made when a
    // dialog first opens there; a remembered folder that is gone falls back to it.
    QString folderFor(const QString &extension) const;
    // A file of that kind was saved to or chosen at path: its folder is the next dialog's.
    void remember(const QString &extension, const QString &path);

    QString recordingsFolder() const { return m_recordingsDir; }

    // The "Vorlin" folder in the user's music folder (the XDG music folder, else ~/Music). The
    // program's own folder is hidden from a file manager, so recordings do not go there.
    static QString recordingsDir();

private:
    static QString key(const QString &extension);

    UserSettings *m_settings;
    QString m_recordingsDir;
};
