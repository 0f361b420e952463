#pragma once

#include "platform/desktop/systemtray.h"

class QSystemTrayIcon;

// The notification-area icon through QSystemTrayIcon: a StatusNotifierItem where the desktop has a
// watcher for them, else an XEmbed icon in the X11 system tray.
class QtSystemTray : public SystemTray
{
    Q_OBJECT
public:
    explicit QtSystemTray(QObject *parent = nullptr);
    ~QtSystemTray() override;

    bool isAvailable() const override;
    void add() override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    void remove() override;
    void popUpMenu(QMenu *menu) override;
    void notify(const QString &title, const QString &text) override;

    // The icon itself, for tests that click it where it is drawn.
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    QSystemTrayIcon *m_icon;
    bool m_added = false;
};
