/*
 * Turns a sound path into a file on disk and starts paplay on it, without waiting for it.
 * playableFile caches one entry per resource path, so each resource is copied out at most once.
 */
#include "controls/paplaybuttonsound.h"

#include "platform/resources.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

PaplayButtonSound::PaplayButtonSound()
{
    registerResources();
}
PaplayButtonSound::~PaplayButtonSound() = default;

QString PaplayButtonSound::playableFile(const QString &path)
{
    if (path.isEmpty())
        return {};
    // A path outside the resources is used as it stands, but only if it names an existing regular
    // file.
    if (!path.startsWith(QLatin1Char(':')))
        return QFileInfo(path).isFile() ? path : QString();

    auto it = m_extracted.constFind(path);
    if (it == m_extracted.constEnd()) {
        QFile resource(path);
        std::shared_ptr<QFile> copy;
        if (resource.exists())
            copy.reset(QTemporaryFile::createNativeFile(resource));
        // A missing resource or a failed copy is cached as a null pointer, so it is not looked up
        // again and always yields an empty file name.
        it = m_extracted.insert(path, copy);
    }
    return it.value() ? it.value()->fileName() : QString();
}

bool PaplayButtonSound::play(const QString &path)
{
    const QString file = playableFile(path);
    if (file.isEmpty())
        return false;
    QProcess player;
    player.setProgram(QStringLiteral("paplay"));
    player.setArguments({file});
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    // The result tells only whether paplay could be started; its output and errors are discarded.
    return player.startDetached();
}
