#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// The web-update component: asks the update server whether a newer Vorlin exists and, when one
// does, downloads its installer into a folder. It never runs, opens or installs what it
// downloaded. The update-check window configures it (in the order of the setters below), starts
// it and waits for finished(); it reads nothing else back.
class WebUpdate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WebUpdate() override = default;

    // The version file (see VersionFile for its format).
    virtual void setVersionFileUrl(const QUrl &url) = 0;
    // The folder address the installer named in the version file is fetched from.
    virtual void setInstallerUrl(const QUrl &url) = 0;
    virtual void setDownloadFolder(const QString &folder) = 0;
    virtual void setCurrentVersion(const QString &version) = 0;
    virtual void setLogFile(const QString &path) = 0;
    // The two switches: report the download's progress; write the log file.
    virtual void setShowProgress(bool on) = 0;
    virtual void setWriteLog(bool on) = 0;

    // Starts a check and returns at once; finished() follows exactly once, whatever the outcome,
    // also after cancel(). Ignored while a check runs.
    virtual void start() = 0;
    // Stops a check or download in progress: the partial download is deleted and finished() is
    // emitted before cancel() returns. Nothing happens when no check runs.
    virtual void cancel() = 0;
    virtual bool isRunning() const = 0;

signals:
    // What the component is doing, in words for the user.
    void statusChanged(const QString &text);
    // Bytes of the installer received; total is -1 while the size is unknown.
    void progressChanged(qint64 received, qint64 total);
    void finished();
};
