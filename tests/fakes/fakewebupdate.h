#pragma once

#include "fakes/journal.h"
#include "platform/net/webupdate.h"

#include <QStringList>

// A web-update component that records how it was configured and started, and finishes when the
// test says so (complete()) or when cancelled.
class FakeWebUpdate : public WebUpdate
{
public:
    using WebUpdate::WebUpdate;

    void setVersionFileUrl(const QUrl &url) override
    {
        note(QStringLiteral("version file ") + url.toString());
    }
    void setInstallerUrl(const QUrl &url) override { note(QStringLiteral("installer ") + url.toString()); }
    void setDownloadFolder(const QString &folder) override { note(QStringLiteral("folder ") + folder); }
    void setCurrentVersion(const QString &version) override { note(QStringLiteral("version ") + version); }
    void setLogFile(const QString &path) override { note(QStringLiteral("log ") + path); }
    void setShowProgress(bool on) override { note(QStringLiteral("show progress %1").arg(on)); }
    void setWriteLog(bool on) override { note(QStringLiteral("write log %1").arg(on)); }

    void start() override
    {
        note(QStringLiteral("start"));
        running = true;
    }
    void cancel() override
    {
        note(QStringLiteral("cancel"));
        complete();
    }
    bool isRunning() const override { return running; }

    // The check's end, as the real component reports it.
    void complete()
    {
        if (!running)
            return;
        running = false;
        note(QStringLiteral("finished"));
        emit finished();
    }

    bool running = false;
    QStringList calls;
    Journal *journal = nullptr; // when set, takes every call too ("update: start")

private:
    void note(const QString &call)
    {
        calls << call;
        if (journal)
            journal->add(QStringLiteral("update"), call);
    }
};
