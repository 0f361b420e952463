#include "wizards/testsound.h"

#include <QFile>

namespace TestSound {

QString path(const QString &programDir)
{
    return programDir + QStringLiteral("/test.wav");
}

bool install(const QString &programDir)
{
    const QString target = path(programDir);
    if (QFile::exists(target))
        return true;
    if (!QFile::copy(QStringLiteral(":/sounds/test.wav"), target))
        return false;
    // A copy of a resource is read-only; the user may replace the sound.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
    return true;
}

} // namespace TestSound
