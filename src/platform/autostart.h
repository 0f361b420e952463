#pragma once

#include <QByteArray>
#include <QString>

// Starting Vorlin when the user logs in.
class Autostart
{
public:
    virtual ~Autostart() = default;

    // Asks for Vorlin to start at login (true) or not (false); false when that could not be done.
    virtual bool setEnabled(bool enabled) = 0;
};

// The real one: the XDG autostart entry "vorlin.desktop" in $XDG_CONFIG_HOME/autostart (by default
// ~/.config/autostart), which the desktop session reads at login. Enabling writes the entry,
// disabling removes it.
class XdgAutostart : public Autostart
{
public:
    // exec is the value of the entry's Exec key, already quoted; AppInfo::autostartCommand() when
    // empty, so the entry starts the executable that wrote it.
    explicit XdgAutostart(const QString &exec = {});

    bool setEnabled(bool enabled) override;

    // Where the entry lives under the current environment.
    static QString entryPath();
    // The whole entry for an Exec value.
    static QByteArray entryText(const QString &exec);

private:
    QString m_exec;
};
