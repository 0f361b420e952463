/*
 * Stands in for the desktop services. Each call appends its argument to a list of its own kind,
 * writes a "desktop" line to the journal when one is set, and returns the scripted result.
 */
#pragma once

#include "fakes/journal.h"
#include "platform/desktop/desktopservices.h"

#include <QStringList>
#include <QUrl>

// Records what would have been opened or started.
class FakeDesktop : public DesktopServices
{
public:
    bool openFolder(const QString &directory) override
    {
        folders << directory;
        note(QStringLiteral("open folder ") + directory);
        return result;
    }
    bool openFile(const QString &path) override
    {
        files << path;
        note(QStringLiteral("open file ") + path);
        return result;
    }
    bool openUrl(const QUrl &url) override
    {
        urls << url.toString();
        note(QStringLiteral("open url ") + url.toString());
        return result;
    }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        // The program and its arguments are joined with single spaces, so ("tool", {"a", "b"}) is
        // kept as "tool a b".
        programs << (QStringList{program} + arguments).join(QLatin1Char(' '));
        note(QStringLiteral("start ") + programs.last());
        // Starting a program answers startResult rather than result, so a test can fail a start
        // while opening still works.
        return startResult;
    }

    QStringList folders, files, urls, programs;
    bool result = true;
    bool startResult = true;
    Journal *journal = nullptr; // when set, takes every call too ("desktop: ...")

private:
    void note(const QString &what)
    {
        if (journal)
            journal->add(QStringLiteral("desktop"), what);
    }
};
