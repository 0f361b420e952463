#pragma once

#include <QString>
#include <QStringList>

class QUrl;

// The desktop's shell: opening files, folders and addresses, and starting helper programs.
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;

    virtual bool openFolder(const QString &directory) = 0;
    virtual bool openFile(const QString &path) = 0;
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached from Vorlin, with an argument list (never a shell line).
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

// The real one: xdg-open through QDesktopServices, QProcess::startDetached.
class XdgDesktopServices : public DesktopServices
{
public:
    bool openFolder(const QString &directory) override;
    bool openFile(const QString &path) override;
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};
