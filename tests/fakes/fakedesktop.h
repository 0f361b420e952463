#pragma once

#include "platform/desktopservices.h"

#include <QStringList>
#include <QUrl>

// Records what would have been opened or started.
class FakeDesktop : public DesktopServices
{
public:
    bool openFolder(const QString &directory) override { folders << directory; return result; }
    bool openFile(const QString &path) override { files << path; return result; }
    bool openUrl(const QUrl &url) override { urls << url.toString(); return result; }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        programs << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return startResult;
    }

    QStringList folders, files, urls, programs;
    bool result = true;
    bool startResult = true;
};
