#pragma once

#include "platform/desktop/globalhotkeys.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <optional>

class QDBusMessage;
class QEventLoop;

// Global hotkeys where no program may grab keys (Wayland): the desktop's GlobalShortcuts portal
// (org.freedesktop.portal.GlobalShortcuts) on the session bus. One portal session holds the
// hotkeys, bound together so that the desktop asks the user once; a shortcut the desktop does not
// bind, a refusal, or no portal at all counts as a failed registration.
class PortalGlobalHotkeys : public GlobalHotkeys
{
    Q_OBJECT
public:
    explicit PortalGlobalHotkeys(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);
    ~PortalGlobalHotkeys() override;

    QList<bool> registerHotkeys(const QList<Hotkey> &hotkeys) override;
    void unregisterHotkey(int id) override;
    ServiceProblem serviceProblem() const override { return m_problem; }

    // The id registered with the host registry before the first session; none when empty.
    void setApplicationId(const QString &id) { m_applicationId = id; }
    // How long to wait for the portal's answer: binding may wait for the user in a dialog.
    void setTimeouts(int createMs, int bindMs);
    // The portal session that holds the hotkeys; empty when there is none.
    QString sessionHandle() const { return m_session; }

private slots:
    void onResponse(const QDBusMessage &message);
    void onActivated(const QDBusMessage &message);

private:
    struct Response {
        uint code = 2;
        QVariantMap results;
    };

    // Sends a portal request and waits for its Response; nothing when the call failed or timed out.
    std::optional<Response> request(const QString &method, const QVariantList &arguments,
                                    const QString &token, int timeoutMs);
    QString requestPath(const QString &token) const;
    bool createSession();
    // Registers the application id once, where the portal has the registry.
    void registerApplication();
    void closeSession();

    QDBusConnection m_bus;
    QString m_session;
    QHash<QString, int> m_idByName;
    std::optional<Response> m_response;
    QString m_awaitedPath;
    QEventLoop *m_waitLoop = nullptr;
    int m_createTimeoutMs = 10000;
    int m_bindTimeoutMs = 120000;
    int m_nextToken = 0;
    QString m_applicationId;
    bool m_applicationRegistered = false;
    // The D-Bus error of the last portal call, empty when it was answered.
    QString m_callError;
    ServiceProblem m_problem = ServiceProblem::None;
};
