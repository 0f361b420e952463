#include "platform/desktop/globalhotkeys.h"

#include "platform/appinfo.h"
#include "platform/desktop/portalglobalhotkeys.h"
#include "platform/desktop/xcbglobalhotkeys.h"

#include <QGuiApplication>

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::forPlatform()
{
    // X11 lets a client grab keys on the root window; Wayland lets no client grab anything, so
    // there the desktop binds the keys for us through its portal.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<XcbGlobalHotkeys>();
    auto portal = std::make_unique<PortalGlobalHotkeys>();
    portal->setApplicationId(AppInfo::applicationId());
    return portal;
}
