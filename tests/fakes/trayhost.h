#pragma once

#include <QProcess>
#include <QString>

// A notification area on the X display ($DISPLAY) for as long as this object lives: Debian's
// trayer, a small panel that holds the X11 system tray selection and embeds the icons docked in it.
// It sits in the bottom right corner of the screen.
class TrayHost
{
public:
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // True once the tray is there for Qt (QSystemTrayIcon::isSystemTrayAvailable()).
    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    bool m_ready = false;
    QString m_error;
};
