#include "platform/desktop/savefolders.h"

#include "platform/desktop/usersettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

SaveFolders::SaveFolders(UserSettings *settings, const QString &recordingsDir)
    : m_settings(settings), m_recordingsDir(QDir::cleanPath(recordingsDir))
{
}

QString SaveFolders::key(const QString &extension)
{
    QString name = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    return name.toLower() + QStringLiteral("Dir");
}

QString SaveFolders::folderFor(const QString &extension) const
{
    if (m_settings) {
        const QString remembered =
            m_settings->value(QStringLiteral("Folders"), key(extension), QString()).toString();
        if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
            return remembered;
    }
    if (!m_recordingsDir.isEmpty())
        QDir().mkpath(m_recordingsDir);
    return m_recordingsDir;
}

void SaveFolders::remember(const QString &extension, const QString &path)
{
    if (!m_settings || path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (m_settings->value(QStringLiteral("Folders"), key(extension), QString()).toString() != folder)
        m_settings->setValue(QStringLiteral("Folders"), key(extension), folder);
}

QString SaveFolders::recordingsDir()
{
    // A music folder set in the environment counts, as it does for xdg-user-dir; Qt reads only
    // the user-dirs.dirs file.
    const QString fromEnvironment = qEnvironmentVariable("XDG_MUSIC_DIR");
    QString music = QDir::isAbsolutePath(fromEnvironment)
                        ? fromEnvironment
                        : QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Qt answers the home folder itself when the XDG music folder is unset; recordings must not
    // land loose in the home folder.
    if (music.isEmpty() || QDir(music) == QDir::home())
        music = QDir::homePath() + QStringLiteral("/Music");
    return QDir::cleanPath(music) + QStringLiteral("/Vorlin");
}
