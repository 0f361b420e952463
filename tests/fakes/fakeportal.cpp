/*
 * Runs the fake shortcuts portal script as a child process and talks to it over the session bus.
 * The constructor turns the options into flags, starts the script, and waits for its "ready" line
 * and then for the bus to show its name. Failures are kept in m_error and leave m_ready false. The
 * queries call a control interface on the same service with blocking calls, and the destructor
 * ends the process.
 */
#include "fakes/fakeportal.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QThread>

namespace {

const QString kName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kControlPath = QStringLiteral("/org/vorlin/test/FakePortal");
const QString kControl = QStringLiteral("org.vorlin.test.FakePortal");

// Every query goes through here as a blocking call with a five-second limit. Callers read the
// first reply argument and fall back to -1 or empty when there is none.
QDBusMessage control(const QDBusConnection &bus, const QString &method, const QVariantList &args = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kName, kControlPath, kControl, method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, 5000);
}

} // namespace

FakePortal::FakePortal(const Options &options) : m_bus(QDBusConnection::sessionBus())
{
    QStringList args;
    if (options.refuse)
        args << QStringLiteral("--refuse");
    // Each held id becomes its own "--hold <id>" pair.
    for (const QString &id : options.held)
        args << QStringLiteral("--hold") << id;
    if (options.registry)
        args << QStringLiteral("--registry");
    // The script's error output is forwarded to the test's output, while its standard output stays
    // readable for the "ready" line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(VORLIN_SCRIPTS "/fake-shortcuts-portal.py"), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("the fake portal did not start: ") + m_process.errorString();
        return;
    }
    // "ready" comes once the name is ours; the bus tells the rest of the world a moment later.
    QDeadlineTimer deadline(15000);
    // Polls in 100 ms steps until a whole line is available, the script exits, or the shared 15 s
    // deadline passes.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    const bool saidReady = m_process.readLine().trimmed() == "ready";
    // The second wait uses the same deadline, so both waits together last at most about 15 s.
    while (saidReady && !m_bus.interface()->isServiceRegistered(kName).value() && !deadline.hasExpired())
        QThread::msleep(20);
    // The name is checked again after the loop, so a wait that ran out leaves m_ready false.
    m_ready = saidReady && m_bus.interface()->isServiceRegistered(kName).value();
    if (!m_ready)
        m_error = QStringLiteral("the fake portal did not take its name on the session bus");
}

FakePortal::~FakePortal()
{
    // A script that never started or has already exited needs no stopping.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Terminate is given five seconds, then the process is killed and waited for once more.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int FakePortal::activate(const QString &shortcutId) const
{
    const QDBusMessage reply = control(m_bus, QStringLiteral("Activate"), {shortcutId});
    // The first reply argument is the unsigned number of sessions that fired.
    return reply.arguments().isEmpty() ? -1 : int(reply.arguments().constFirst().toUInt());
}

QList<FakePortal::Binding> FakePortal::bindings() const
{
    QList<Binding> result;
    const QDBusMessage reply = control(m_bus, QStringLiteral("Bindings"));
    if (reply.arguments().isEmpty())
        return result;
    // The reply is an array of structures, each an object path followed by three strings.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Binding b;
        QDBusObjectPath session;
        list.beginStructure();
        // The read order must match the structure's field order: session path, id, trigger,
        // description.
        list >> session >> b.id >> b.trigger >> b.description;
        list.endStructure();
        b.session = session.path();
        result << b;
    }
    list.endArray();
    return result;
}

QStringList FakePortal::openSessions() const
{
    QStringList result;
    const QDBusMessage reply = control(m_bus, QStringLiteral("OpenSessions"));
    if (reply.arguments().isEmpty())
        return result;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QDBusObjectPath path;
        list >> path;
        result << path.path();
    }
    list.endArray();
    return result;
}

QStringList FakePortal::registered() const
{
    const QDBusMessage reply = control(m_bus, QStringLiteral("Registered"));
    return reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
}
