#pragma once

#include "platform/desktop/systemtray.h"

#include <QObject>
#include <QString>

class GlobalHotkeys;
class Prompts;
class QMenu;
class UserSettings;
class QTimer;
class QWidget;

// What the desktop around the window offers to reach Vorlin: the notification-area icon with its
// menu, and the global hotkeys Ctrl+F3, Ctrl+F4 and Ctrl+F5. Both only ask for an operation by a
// signal; whoever connects them decides what it does. The window goes to the tray and comes back
// from it here, so it is never hidden where nothing could show it again.
class DesktopControls : public QObject
{
    Q_OBJECT
public:
    // window: the main window the icon hides and shows, and the owner of the tray menu.
    DesktopControls(GlobalHotkeys *hotkeys, SystemTray *tray, Prompts *prompts, QWidget *window,
                    QObject *parent = nullptr);

    // Where it is remembered that the user was told why the desktop gave no hotkeys. Not owned.
    void setUserSettings(UserSettings *settings) { m_settings = settings; }
    // Registers the three hotkeys; when none could be had, the user is told so. Where the desktop's
    // hotkey service is missing or refused them (Wayland without the shortcuts portal), the user is
    // told why and what to do instead once, not at every start.
    void registerHotkeys();
    // The message of a desktop whose hotkey service is missing (or refused the keys when refused).
    static QString unavailableText(bool refused);
    // In the per-user settings (section Hotkeys): the reason the user was last told, "missing" or
    // "refused"; gone once hotkeys could be had again.
    static QString toldKey() { return QStringLiteral("ToldUnavailable"); }
    // Whether the hotkey with this id (0 Ctrl+F3, 1 Ctrl+F4, 2 Ctrl+F5) is registered now.
    bool hotkeyRegistered(int id) const;
    void addTrayIcon();
    // At exit: the icon goes, the hotkeys are given back, and nothing is asked for any more.
    void stop();
    bool isStopped() const { return m_stopped; }

    QMenu *trayMenu() const { return m_mnutray; }

    // Minimize and tray-on-start: hidden, to be shown again from the tray icon; where no
    // notification area can show the icon, minimized instead (and the user is told why, once).
    void hideToTray();
    void showFromTray();
    // Tray-on-start: 2000 ms after the load, hides the window again.
    QTimer *Timer2000() const { return m_timer2000; }

public slots:
    void Timer2000Tick();

signals:
    // Ctrl+F3 and the tray menu's Record.
    void recordRequested();
    // Ctrl+F4 ("hotkey") and the tray menu's Stop ("tray"): the reason the take log gives.
    void stopRequested(const QString &reason);
    // Ctrl+F5.
    void resetRequested();
    // The tray menu's Exit.
    void exitRequested();
    // The tray menu's Recent Takes.
    void recentTakesRequested();

private:
    void buildTrayMenu();
    void onTrayClicked(SystemTray::Click click);
    void onHotkey(int id);
    void tellUnavailable(bool refused);

    GlobalHotkeys *m_hotkeys;
    SystemTray *m_tray;
    Prompts *m_prompts;
    UserSettings *m_settings = nullptr;
    QWidget *m_window;
    QMenu *m_mnutray = nullptr;
    // Timer2000: 2 s after a start in the tray, hides the main window once more.
    QTimer *m_timer2000 = nullptr;
    bool m_hotkeyRegistered[3] = {false, false, false};
    bool m_toldNoTray = false;
    bool m_stopped = false;
};
