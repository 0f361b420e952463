#include "platform/appinfo.h"

#include <QDir>
#include <QStandardPaths>

namespace AppInfo {

QString title()
{
    return QStringLiteral("Vorlin");
}

QString programDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/vorlin");
    QDir().mkpath(dir);
    return dir;
}

} // namespace AppInfo
