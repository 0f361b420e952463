/*
 * Gives the main window its desktop controls: a tray menu, the three global hotkeys and the tray
 * icon. Each of these only emits a request signal, and all connections are queued. m_stopped is
 * shared state: after stop(), hotkeys and tray clicks are ignored. registerHotkeys fills
 * m_hotkeyRegistered, which hotkeyRegistered and stop then read. The once-only message about
 * missing hotkeys is remembered only when setUserSettings was called before registerHotkeys.
 */
#include "app/desktopcontrols.h"

#include "platform/desktop/globalhotkeys.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/usersettings.h"
#include "platform/desktop/windowfront.h"
#include "platform/namedtimer.h"
#include "windows/largefilewarning.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace {

const char *const kNoHotkeyText = "No Hotkey could be registered. Hotkeys will be disabled.";
const char *const kNoTrayText =
    "This desktop has no notification area (system tray) to keep Vorlin's icon in, so a hidden window "
    "could not be brought back. Vorlin minimizes its window instead.";
const char *const kTrayToolTip = "Right Click For Options";
const char *const kUnavailableText =
    "Vorlin's hotkeys Ctrl+F3 (record), Ctrl+F4 (stop) and Ctrl+F5 (reset) are not available on this "
    "desktop: %1.\n\n"
    "To record and stop from the keyboard, bind the command\n\n    vorlin --toggle\n\n"
    "(or vorlin --record and vorlin --stop) to keys in your desktop's keyboard settings:\n"
    "GNOME: Settings > Keyboard > View and Customize Shortcuts > Custom Shortcuts.\n"
    "KDE Plasma: System Settings > Keyboard > Shortcuts > Add New > Command or Script.\n\n"
    "The README and the man page (man vorlin) show how. This message is not shown again.";
const char *const kNoPortalReason = "it offers no GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts)";
const char *const kPortalRefusedReason = "its GlobalShortcuts portal refused them";
const char *const kHotkeysSection = "Hotkeys";

// The ids are indexes into m_hotkeyRegistered and into the results list; they are also the ids
// given to the hotkey service and taken back from it.
enum HotkeyId { RecordKey = 0, StopKey = 1, ResetKey = 2, HotkeyCount = 3 };

} // namespace

// The menu is built here, so trayMenu() is set as soon as the object exists.
DesktopControls::DesktopControls(GlobalHotkeys *hotkeys, SystemTray *tray, Prompts *prompts, QWidget *window,
                                 QObject *parent)
    : QObject(parent), m_hotkeys(hotkeys), m_tray(tray), m_prompts(prompts), m_window(window),
      m_timer2000(makeNamedTimer(this, "Timer2000", 2000, true, &DesktopControls::Timer2000Tick))
{
    buildTrayMenu();
}

void DesktopControls::buildTrayMenu()
{
    // The window is the menu's parent and deletes it.
    m_mnutray = new QMenu(QStringLiteral("File"), m_window);
    m_mnutray->setObjectName(QStringLiteral("mnutray"));
    QAction *reccy = m_mnutray->addAction(QStringLiteral("Record"));
    reccy->setObjectName(QStringLiteral("reccy"));
    QAction *stop = m_mnutray->addAction(QStringLiteral("Stop"));
    stop->setObjectName(QStringLiteral("stop"));
    QAction *recent = m_mnutray->addAction(QStringLiteral("Recent Takes"));
    recent->setObjectName(QStringLiteral("recentTakes"));
    QAction *seoppy = m_mnutray->addSeparator();
    seoppy->setObjectName(QStringLiteral("seoppy"));
    QAction *exity = m_mnutray->addAction(QStringLiteral("Exit"));
    exity->setObjectName(QStringLiteral("exity"));

    // Queued like the clicks that open the menu: each runs when the UI thread is next idle.
    connect(reccy, &QAction::triggered, this, &DesktopControls::recordRequested, Qt::QueuedConnection);
    connect(
        stop, &QAction::triggered, this, [this] { emit stopRequested(QStringLiteral("tray")); },
        Qt::QueuedConnection);
    connect(exity, &QAction::triggered, this, &DesktopControls::exitRequested, Qt::QueuedConnection);
    connect(recent, &QAction::triggered, this, &DesktopControls::recentTakesRequested, Qt::QueuedConnection);
}

void DesktopControls::registerHotkeys()
{
    const QList<GlobalHotkeys::Hotkey> hotkeys{
        {RecordKey, QKeyCombination(Qt::ControlModifier, Qt::Key_F3), QStringLiteral("dorecord"),
         QStringLiteral("Start recording")},
        {StopKey, QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("dostop"),
         QStringLiteral("Stop recording")},
        {ResetKey, QKeyCombination(Qt::ControlModifier, Qt::Key_F5), QStringLiteral("doreset"),
         QStringLiteral("Reset the recorder")}};
    // Results match the list by position; a missing entry counts as not registered.
    const QList<bool> results = m_hotkeys->registerHotkeys(hotkeys);
    bool any = false;
    for (int id = 0; id < HotkeyCount; ++id) {
        m_hotkeyRegistered[id] = id < results.size() && results.at(id);
        any = any || m_hotkeyRegistered[id];
    }
    const GlobalHotkeys::ServiceProblem problem = m_hotkeys->serviceProblem();
    // Three cases: none registered and a service problem gives the one-time explanation; none
    // registered and no problem gives the short message on every call; any registered clears the
    // stored reason below.
    if (!any && problem != GlobalHotkeys::ServiceProblem::None)
        tellUnavailable(problem == GlobalHotkeys::ServiceProblem::Refused);
    else if (!any)
        m_prompts->message(QString::fromLatin1(kNoHotkeyText), Prompts::Icon::Information);
    // Had again: a later loss is told again.
    if (any && m_settings &&
        !m_settings->value(QString::fromLatin1(kHotkeysSection), toldKey(), QString()).toString().isEmpty())
        m_settings->setValue(QString::fromLatin1(kHotkeysSection), toldKey(), QString());
    // A key arrives while the UI thread dispatches events; it runs when that pass is done, never
    // in the middle of an operation.
    connect(m_hotkeys, &GlobalHotkeys::activated, this, &DesktopControls::onHotkey, Qt::QueuedConnection);
}

QString DesktopControls::unavailableText(bool refused)
{
    return QString::fromLatin1(kUnavailableText)
        .arg(QString::fromLatin1(refused ? kPortalRefusedReason : kNoPortalReason));
}

void DesktopControls::tellUnavailable(bool refused)
{
    // Said at every start it would only be in the way: once, and again only for another reason.
    const QString reason = refused ? QStringLiteral("refused") : QStringLiteral("missing");
    const QString section = QString::fromLatin1(kHotkeysSection);
    // Example: stored "missing" and now refused shows the message and stores "refused"; refused
    // again returns here. Without settings the message is shown every time.
    if (m_settings && m_settings->value(section, toldKey(), QString()).toString() == reason)
        return;
    if (m_settings)
        m_settings->setValue(section, toldKey(), reason);
    m_prompts->message(unavailableText(refused), Prompts::Icon::Information);
}

bool DesktopControls::hotkeyRegistered(int id) const
{
    // An id out of range gives false instead of reading past the array.
    return id >= 0 && id < HotkeyCount && m_hotkeyRegistered[id];
}

// Any id other than record or stop, including one not in HotkeyId, asks for a reset.
void DesktopControls::onHotkey(int id)
{
    if (m_stopped)
        return;
    // No reset before the record: Ctrl+F3 records into a take that is held.
    if (id == RecordKey)
        emit recordRequested();
    else if (id == StopKey)
        emit stopRequested(QStringLiteral("hotkey"));
    else
        emit resetRequested();
}

void DesktopControls::addTrayIcon()
{
    connect(m_tray, &SystemTray::clicked, this, &DesktopControls::onTrayClicked, Qt::QueuedConnection);
    m_tray->add();
    m_tray->setIcon(m_window->windowIcon());
    m_tray->setToolTip(QString::fromLatin1(kTrayToolTip));
}

void DesktopControls::onTrayClicked(SystemTray::Click click)
{
    // While the large-file warning waits for its button the icon stays quiet.
    if (m_stopped || LargeFileWarningOpen())
        return;
    // Other clicks do nothing.
    if (click == SystemTray::Click::Left)
        showFromTray();
    else if (click == SystemTray::Click::Right)
        m_tray->popUpMenu(m_mnutray);
    // A double click has shown the window with its first click already.
}

void DesktopControls::stop()
{
    // Set first, so hotkeys and clicks already queued are dropped when they arrive.
    m_stopped = true;
    m_timer2000->stop();
    m_tray->remove();
    for (int id = 0; id < HotkeyCount; ++id) {
        // Only keys held are given back, and the flags are cleared, so a second stop does not give
        // them back again.
        if (m_hotkeyRegistered[id]) {
            m_hotkeys->unregisterHotkey(id);
            m_hotkeyRegistered[id] = false;
        }
    }
}

void DesktopControls::showFromTray()
{
    bringToFront(m_window);
}

void DesktopControls::Timer2000Tick()
{
    // Stopped here, so the window is hidden once even if the timer repeats.
    m_timer2000->stop();
    hideToTray();
}

void DesktopControls::hideToTray()
{
    if (m_tray->isAvailable()) {
        m_window->hide();
        return;
    }
    // Never hide what nothing could show again. The message comes first: a box owned by a window
    // that is already minimized may be minimized with it.
    if (!m_toldNoTray) {
        // Once per object, so a second hide minimizes without asking again.
        m_toldNoTray = true;
        m_prompts->message(QString::fromLatin1(kNoTrayText), Prompts::Icon::Information);
    }
    minimizeWindow(m_window);
}
