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
    // The entry starts executable (an absolute path), or the running executable when it is empty.
    explicit XdgAutostart(const QString &executable = {});

    bool setEnabled(bool enabled) override;

    // Where the entry lives under the current environment.
    static QString entryPath();
    // The whole entry for an Exec value (quoted as the desktop entry format wants it).
    static QByteArray entryText(const QString &exec);

private:
    QString m_executable;
};
