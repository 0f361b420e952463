#include "platform/desktop/windowfront.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// Set on a window minimized on Wayland, where Qt forgets the state at the compositor's next
// configure (xdg-shell does not report it).
constexpr char kMinimizedOnWayland[] = "vorlinMinimizedOnWayland";

bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

} // namespace

void minimizeWindow(QWidget *window)
{
    if (onWayland())
        window->setProperty(kMinimizedOnWayland, true);
    window->showMinimized();
}

void bringToFront(QWidget *window, const QString &activationToken)
{
    // Qt's Wayland shell hands the compositor the token it finds in the environment when the
    // window asks to be activated, and uses it up.
    if (!activationToken.isEmpty() && onWayland())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    if (window->property(kMinimizedOnWayland).toBool()) {
        // A Wayland client cannot ask for its minimized window back (xdg-shell has no request for
        // it, and only some compositors let activation do it): the window is mapped anew, which
        // every compositor shows.
        window->setProperty(kMinimizedOnWayland, QVariant());
        window->hide();
        window->showNormal();
    } else if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}
