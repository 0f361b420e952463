#include "platform/desktop/qtsystemtray.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

QtSystemTray::QtSystemTray(QObject *parent) : SystemTray(parent), m_icon(new QSystemTrayIcon(this))
{
    // No context menu is handed to the icon: Qt would pop it up by itself, even while the window
    // that owns the icon wants its clicks ignored.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            emit clicked(Click::Left);
            break;
        case QSystemTrayIcon::Context:
            emit clicked(Click::Right);
            break;
        case QSystemTrayIcon::DoubleClick:
            emit clicked(Click::Double);
            break;
        default:
            emit clicked(Click::Other);
            break;
        }
    });
}

QtSystemTray::~QtSystemTray() = default;

bool QtSystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtSystemTray::add()
{
    m_added = true;
    // Qt shows no icon without a picture; the icon appears when it gets one.
    if (!m_icon->icon().isNull())
        m_icon->show();
}

void QtSystemTray::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
    if (m_added && !icon.isNull())
        m_icon->show();
}

void QtSystemTray::setToolTip(const QString &text)
{
    m_icon->setToolTip(text);
}

void QtSystemTray::remove()
{
    m_added = false;
    m_icon->hide();
}

void QtSystemTray::popUpMenu(QMenu *menu)
{
    menu->popup(QCursor::pos());
}

void QtSystemTray::notify(const QString &title, const QString &text)
{
    if (m_added && m_icon->isVisible() && isAvailable() && QSystemTrayIcon::supportsMessages()) {
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning);
        return;
    }
    // Without an icon to show it, the message goes to the desktop's notification service (there may
    // be none: then nobody is there to see it anyway, and the panel still says it).
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Vorlin") << quint32(0) << QStringLiteral("dialog-warning") << title << text
         << QStringList() << QVariantMap() << qint32(-1);
    QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}
