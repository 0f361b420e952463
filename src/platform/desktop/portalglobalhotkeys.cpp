/*
 * Provides global hotkeys through the desktop's GlobalShortcuts portal over D-Bus. registerHotkeys
 * opens a session on demand, first registering the application id once, and binds all hotkeys in
 * one BindShortcuts request. Names the portal reports as bound go into m_idByName, and Activated
 * signals for that session map back to hotkey ids. Every portal call goes through request, which
 * subscribes to the expected Request object, makes the call, and waits in a local event loop until
 * onResponse stores the answer or the timeout ends it. The session closes when binding fails or
 * its last hotkey is released.
 */
#include "platform/desktop/portalglobalhotkeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kSessionInterface = QStringLiteral("org.freedesktop.portal.Session");
const QString kRegistryInterface = QStringLiteral("org.freedesktop.host.portal.Registry");

// One entry of the portal's a(sa{sv}) shortcut lists.
struct PortalShortcut {
    // The shortcut's id is the hotkey's name, which is what Activated reports back.
    QString id;
    QVariantMap properties;
};

} // namespace

// The metatype lets QVariant carry shortcut lists and lets qdbus_cast read them back from replies.
Q_DECLARE_METATYPE(PortalShortcut)

namespace {

// The field order, id then properties, must match the portal's (sa{sv}) struct in both directions.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// The trigger in the portal's notation: "CTRL+F3".
QString triggerText(const QKeyCombination &key)
{
    // For example, Ctrl+Shift+F3 gives "CTRL+SHIFT+F3", and Meta with the R key gives "LOGO+r",
    // because letter key codes are their upper-case characters.
    QStringList parts;
    const Qt::KeyboardModifiers mods = key.keyboardModifiers();
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (mods & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    const Qt::Key k = key.key();
    // Qt numbers F1 to F35 consecutively, so F12 yields "F12".
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        parts << QStringLiteral("F%1").arg(int(k - Qt::Key_F1) + 1);
    else
        parts << QChar(char16_t(k)).toLower();
    return parts.join(QLatin1Char('+'));
}

QString pathText(const QVariant &value)
{
    // Replies carry a path either as an object path or as a plain string, and both give its text.
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalGlobalHotkeys::PortalGlobalHotkeys(const QDBusConnection &bus, QObject *parent)
    : GlobalHotkeys(parent), m_bus(bus)
{
    // The types must be registered before any BindShortcuts argument or answer is marshalled.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // This subscribes to Activated for every session; onActivated keeps only this object's
    // session.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalGlobalHotkeys::~PortalGlobalHotkeys()
{
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                     SLOT(onActivated(QDBusMessage)));
    // Closing the session on destruction releases its bindings at the portal.
    closeSession();
}

void PortalGlobalHotkeys::setTimeouts(int createMs, int bindMs)
{
    m_createTimeoutMs = createMs;
    m_bindTimeoutMs = bindMs;
}

QString PortalGlobalHotkeys::requestPath(const QString &token) const
{
    // The portal names a request's object after the caller's unique name and the token it chose.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

std::optional<PortalGlobalHotkeys::Response> PortalGlobalHotkeys::request(const QString &method,
                                                                          const QVariantList &arguments,
                                                                          const QString &token, int timeoutMs)
{
    // Listen before asking: the answer may come before the call returns.
    m_response.reset();
    m_awaitedPath = requestPath(token);
    m_bus.connect(kService, m_awaitedPath, kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    // This bounds only the method call itself; the wait for the Response signal uses timeoutMs
    // below.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 10000);
    // createSession reads the recorded error to tell a missing portal from a refusal.
    m_callError = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    QString handle;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        handle = pathText(reply.arguments().constFirst());
    // When the returned handle differs and no answer arrived yet, the subscription moves to that
    // handle.
    if (!handle.isEmpty() && handle != m_awaitedPath && !m_response) {
        // Older portals chose the object themselves.
        m_bus.disconnect(kService, m_awaitedPath, kRequestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
        m_awaitedPath = handle;
        m_bus.connect(kService, m_awaitedPath, kRequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
    }

    // No handle, or an answer already stored, means there is nothing to wait for.
    if (!handle.isEmpty() && !m_response) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(timeoutMs);
        m_waitLoop = &loop;
        // The desktop may ask the user meanwhile; the window takes no input until it has answered.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_waitLoop = nullptr;
    }
    // Unsubscribing on every path stops a late Response from matching a later request.
    m_bus.disconnect(kService, m_awaitedPath, kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(QDBusMessage)));
    m_awaitedPath.clear();
    // The answer is returned and cleared in one step, so a later call never sees it.
    return std::exchange(m_response, std::nullopt);
}

void PortalGlobalHotkeys::onResponse(const QDBusMessage &message)
{
    // Answers for other requests, and messages without code and results, are dropped.
    if (message.path() != m_awaitedPath || message.arguments().size() < 2)
        return;
    Response r;
    r.code = message.arguments().at(0).toUInt();
    r.results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    m_response = r;
    if (m_waitLoop)
        m_waitLoop->quit();
}

void PortalGlobalHotkeys::registerApplication()
{
    if (m_applicationRegistered || m_applicationId.isEmpty())
        return;
    // The flag is set before calling, so a failed registration is not retried for later sessions.
    m_applicationRegistered = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kRegistryInterface, QStringLiteral("Register"));
    call << m_applicationId << QVariantMap();
    // A portal without the registry answers that it has no such method; the session is tried anyway.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") &&
        reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
        qWarning("vorlin: the portal did not register %s: %s", qPrintable(m_applicationId),
                 qPrintable(reply.errorMessage()));
}

bool PortalGlobalHotkeys::createSession()
{
    if (!m_session.isEmpty())
        return true;
    // The problem is preset to Missing and is only replaced once the portal has answered.
    m_problem = ServiceProblem::Missing;
    if (!m_bus.isConnected())
        return false;
    registerApplication();
    // Each request gets a fresh token; the first session uses "vorlin1" and "vorlin_session1".
    const QString token = QStringLiteral("vorlin%1").arg(++m_nextToken);
    const QVariantMap options{
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("session_handle_token"), QStringLiteral("vorlin_session%1").arg(m_nextToken)}};
    const std::optional<Response> r =
        request(QStringLiteral("CreateSession"), {options}, token, m_createTimeoutMs);
    // No portal, or one without GlobalShortcuts, answers the call with an error; a portal that
    // answers and then says no refused.
    if (!r) {
        // A call that succeeded yet brought no Response, for example a timeout, counts as a
        // refusal.
        if (m_callError.isEmpty())
            m_problem = ServiceProblem::Refused;
        return false;
    }
    if (r->code != 0) {
        m_problem = ServiceProblem::Refused;
        return false;
    }
    m_problem = ServiceProblem::None;
    m_session = pathText(r->results.value(QStringLiteral("session_handle")));
    // An answer without a session handle fails, although the problem stays None.
    return !m_session.isEmpty();
}

void PortalGlobalHotkeys::closeSession()
{
    if (m_session.isEmpty())
        return;
    m_bus.call(
        QDBusMessage::createMethodCall(kService, m_session, kSessionInterface, QStringLiteral("Close")),
        QDBus::NoBlock);
    m_session.clear();
    // Name mappings belong to the closed session and go with it.
    m_idByName.clear();
}

QList<bool> PortalGlobalHotkeys::registerHotkeys(const QList<Hotkey> &hotkeys)
{
    // Every result starts false, so the early returns report all hotkeys as failed.
    QList<bool> results(hotkeys.size(), false);
    if (hotkeys.isEmpty() || !createSession())
        return results;

    QList<PortalShortcut> shortcuts;
    for (const Hotkey &h : hotkeys)
        shortcuts << PortalShortcut{h.name,
                                    {{QStringLiteral("description"), h.description},
                                     {QStringLiteral("preferred_trigger"), triggerText(h.key)}}};
    const QString token = QStringLiteral("vorlin%1").arg(++m_nextToken);
    const std::optional<Response> r =
        request(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString(),
                 QVariantMap{{QStringLiteral("handle_token"), token}}},
                token, m_bindTimeoutMs);
    if (!r || r->code != 0) {
        m_problem = ServiceProblem::Refused;
        // A failed bind closes the session, so the next registerHotkeys opens a fresh one.
        closeSession();
        return results;
    }
    QStringList bound;
    // For example, asking for "dorecord" and "dostop" when only "dorecord" comes back gives [true,
    // false].
    for (const PortalShortcut &s :
         qdbus_cast<QList<PortalShortcut>>(r->results.value(QStringLiteral("shortcuts"))))
        bound << s.id;
    for (qsizetype i = 0; i < hotkeys.size(); ++i) {
        results[i] = bound.contains(hotkeys.at(i).name);
        if (results.at(i))
            m_idByName.insert(hotkeys.at(i).name, hotkeys.at(i).id);
    }
    // A session that bound nothing is not kept open.
    if (m_idByName.isEmpty())
        closeSession();
    return results;
}

void PortalGlobalHotkeys::unregisterHotkey(int id)
{
    // The portal unbinds a whole session only: a released hotkey is just no longer answered.
    for (auto it = m_idByName.begin(); it != m_idByName.end(); ++it) {
        if (it.value() == id) {
            m_idByName.erase(it);
            break;
        }
    }
    if (m_idByName.isEmpty())
        closeSession();
}

void PortalGlobalHotkeys::onActivated(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    // The arguments start with the session handle and the shortcut id; other sessions' activations
    // are ignored.
    if (args.size() < 2 || m_session.isEmpty() || pathText(args.at(0)) != m_session)
        return;
    // Released or never-bound names find no entry and emit nothing.
    const auto it = m_idByName.constFind(args.at(1).toString());
    if (it != m_idByName.constEnd())
        emit activated(it.value());
}
