/*
 * Serves org.freedesktop.Application for one application id on a D-Bus connection. publish exports
 * this object's scriptable slots at the path derived from the id, then claims the id as a bus
 * name, and withdraws the export if the name cannot be had. Incoming Activate and Open calls
 * become activateRequested signals carrying the launcher's token, and ActivateAction runs the
 * handler given through setActions. activateRunning is the client side: a later start calls
 * Activate on the instance that owns the name. The destructor releases the object and the name
 * only after a successful publish.
 */
#include "platform/desktop/applicationbus.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace {

const QString Interface = QStringLiteral("org.freedesktop.Application");

} // namespace

ApplicationBus::ApplicationBus(const QString &applicationId, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_applicationId(applicationId), m_bus(bus)
{
}

ApplicationBus::~ApplicationBus()
{
    // Only a successful publish registered anything, so after a failed or skipped one the bus is
    // left alone.
    if (m_published) {
        m_bus.unregisterObject(objectPath(m_applicationId));
        m_bus.unregisterService(m_applicationId);
    }
}

QString ApplicationBus::objectPath(const QString &applicationId)
{
    // For example, "org.example.App-x" becomes "/org/example/App_x". Object path elements allow no
    // dots or dashes.
    QString path = QLatin1Char('/') + applicationId;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return path;
}

void ApplicationBus::setActions(const QStringList &actions, ActionHandler handler)
{
    m_actions = actions;
    m_handler = std::move(handler);
}

bool ApplicationBus::publish()
{
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no session bus: %1").arg(m_bus.lastError().message());
        return false;
    }
    // The object is exported before the name is requested, so a caller that sees the name can
    // already reach it.
    if (!m_bus.registerObject(objectPath(m_applicationId), Interface, this,
                              QDBusConnection::ExportScriptableSlots)) {
        m_error = QStringLiteral("%1 is served already on the bus").arg(objectPath(m_applicationId));
        return false;
    }
    // Never taken from another owner: that would be another Vorlin of this user.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_applicationId, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // Anything but a fresh registration fails, and the export is withdrawn so that nothing stays
    // half published.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_bus.unregisterObject(objectPath(m_applicationId));
        m_error = reply.isValid() ? QStringLiteral("the name %1 is taken").arg(m_applicationId)
                                  : reply.error().message();
        return false;
    }
    m_published = true;
    return true;
}

QString ApplicationBus::tokenOf(const QVariantMap &platformData)
{
    return platformData.value(QStringLiteral("activation-token")).toString();
}

void ApplicationBus::Activate(const QVariantMap &platformData)
{
    emit activateRequested(tokenOf(platformData));
}

void ApplicationBus::Open(const QStringList &uris, const QVariantMap &platformData)
{
    // Vorlin opens no documents (its entry names no file types); a launcher that sends some anyway
    // gets the window, as a start would.
    Q_UNUSED(uris);
    emit activateRequested(tokenOf(platformData));
}

void ApplicationBus::ActivateAction(const QString &actionName, const QVariantList &parameter,
                                    const QVariantMap &platformData)
{
    // Actions take no parameters here. An unknown name or any parameter is answered with
    // InvalidArgs, which lists the known actions.
    if (!m_actions.contains(actionName) || !parameter.isEmpty()) {
        sendErrorReply(QDBusError::InvalidArgs,
                       QStringLiteral("Vorlin has no action \"%1\" with these parameters; it has %2")
                           .arg(actionName, m_actions.join(QStringLiteral(", "))));
        return;
    }
    // The handler reports failure as text; with no handler, every listed action fails.
    // sendErrorReply works because this slot runs inside a bus call, through QDBusContext.
    const QString failed = m_handler ? m_handler(actionName, tokenOf(platformData))
                                     : QStringLiteral("Vorlin takes no actions yet");
    if (!failed.isEmpty())
        sendErrorReply(QDBusError::Failed, failed);
}

bool ApplicationBus::activateRunning(const QString &applicationId, qint64 holderPid, const QString &activationToken,
                                     int timeoutMs, const QDBusConnection &bus)
{
    if (!bus.isConnected() || holderPid <= 0)
        return false;
    // Only the Vorlin that runs: asking for the name must not start another through D-Bus activation.
    const QDBusReply<uint> owner = bus.interface()->servicePid(applicationId);
    // The pid check ties the call to the process holding the lock. If the name has no owner, the
    // reply is invalid and the result is false.
    if (!owner.isValid() || qint64(owner.value()) != holderPid)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(applicationId, objectPath(applicationId), Interface,
                                                       QStringLiteral("Activate"));
    QVariantMap platformData;
    // The token is sent only when there is one, so an empty text is never passed on as a token.
    if (!activationToken.isEmpty())
        platformData.insert(QStringLiteral("activation-token"), activationToken);
    call << platformData;
    call.setAutoStartService(false);
    // Blocks for up to timeoutMs; an error reply or a timeout gives false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
