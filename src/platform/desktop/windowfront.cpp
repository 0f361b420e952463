#include "platform/desktop/windowfront.h"

#include <QGuiApplication>
#include <QWidget>

void bringToFront(QWidget *window, const QString &activationToken)
{
    // Qt's Wayland shell hands the compositor the token it finds in the environment when the
    // window asks to be activated, and uses it up.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}
