/*
 * Copies the built-in help page out of the resources into a help folder under programDir and has
 * the desktop open that copy; extract gives an empty path at whichever step fails first.
 */
#include "options/helppage.h"

#include "platform/atomicfile.h"
#include "platform/desktop/desktopservices.h"
#include "platform/resources.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace HelpPage {

QString extract(const QString &programDir)
{
    registerResources();
    QFile page(QStringLiteral(":/help/index.html"));
    if (!page.open(QIODevice::ReadOnly))
        return {};
    const QString dir = programDir + QStringLiteral("/help");
    if (!QDir().mkpath(dir))
        return {};
    const QString target = dir + QStringLiteral("/index.html");
    if (!AtomicFile::write(target, page.readAll()))
        return {};
    return target;
}

bool open(DesktopServices *desktop, const QString &programDir)
{
    const QString page = extract(programDir);
    // The page is written even when desktop is null; the call refuses only after that.
    if (page.isEmpty() || !desktop)
        return false;
    return desktop->openUrl(QUrl::fromLocalFile(page));
}

} // namespace HelpPage
