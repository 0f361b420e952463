/*
 * Answers what the program calls itself and where its files live: a fixed title, a version and id
 * set at build time, a per-user data folder made on demand, an icon gathered from compiled-in
 * resources, and an autostart Exec value escaped in two passes.
 */
#include "platform/appinfo.h"

#include "platform/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <algorithm>

namespace AppInfo {

QString title()
{
    return QStringLiteral("Vorlin");
}

QString version()
{
    return QStringLiteral(VORLIN_VERSION);
}

QString programDir()
{
    // An empty writable location falls back to a fixed folder under home; the path is returned
    // whatever mkpath reports.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/vorlin");
    QDir().mkpath(dir);
    return dir;
}

QString applicationId()
{
    return QStringLiteral(VORLIN_APP_ID);
}

QIcon windowIcon()
{
    // Resources are registered before any icon file is looked up by its resource path.
    registerResources();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/vorlin-%1.png").arg(size), QSize(size, size));
    return icon;
}

QString autostartCommand()
{
    return autostartCommand(QCoreApplication::applicationFilePath());
}

QString autostartCommand(const QString &executablePath)
{
    // The desktop entry format's reserved characters: an argument holding one must be quoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote = std::any_of(executablePath.cbegin(), executablePath.cend(),
                                   [](QChar c) { return reserved.contains(c); });
    QString arg;
    // Example: /opt/My App/vorlin has a blank, so it becomes "/opt/My App/vorlin"; a % becomes %%
    // whether quoted or not.
    for (QChar c : executablePath) {
        if (c == QLatin1Char('%'))
            arg += QStringLiteral("%%");
        else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                           c == QLatin1Char('\\')))
            arg += QLatin1Char('\\') + c;
        else
            arg += c;
    }
    if (quote)
        arg = QLatin1Char('"') + arg + QLatin1Char('"');

    // The key's value is an escaped string on a single line.
    QString value;
    // Second pass over the argument: a backslash escape from the first pass, such as \$, is stored
    // as \\$.
    for (QChar c : std::as_const(arg)) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

} // namespace AppInfo
