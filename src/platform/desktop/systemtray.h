#pragma once

#include <QObject>

class QIcon;
class QMenu;
class QString;

// The icon in the desktop's notification area. It lives from add() to remove(), whether the
// window it belongs to is shown or hidden.
class SystemTray : public QObject
{
    Q_OBJECT
public:
    enum class Click { Left, Right, Double, Other };
    Q_ENUM(Click)

    using QObject::QObject;

    // Whether a notification area is there now to show the icon, and so to bring a hidden window
    // back. Without one a window must never be hidden.
    virtual bool isAvailable() const = 0;

    virtual void add() = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void remove() = 0;

    // Pops the menu up where the pointer is, as a notification area's menu.
    virtual void popUpMenu(QMenu *menu) = 0;

    // A desktop notification: the icon's message balloon while the icon is shown in a notification
    // area, otherwise the desktop's notification service.
    virtual void notify(const QString &title, const QString &text) = 0;

signals:
    void clicked(SystemTray::Click click);
};
