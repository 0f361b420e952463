/*
 * Opens and closes an extra PulseAudio-protocol entry point under m_dir. On the classic server it
 * loads a native-protocol socket module through pactl and keeps the module's index; on PipeWire it
 * runs a separate pipewire-pulse process. open() and close() can take turns any number of times,
 * and close(), which the destructor also calls, undoes whichever of the two open() set up.
 */
#include "fakes/serverdoor.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>

QByteArray ServerDoor::address() const
{
    return "unix:" + QFile::encodeName(m_dir + QStringLiteral("/native"));
}

bool ServerDoor::open()
{
    if (!QDir().mkpath(m_dir))
        return false;
    if (!TestEnv::onPipeWire()) {
        m_module =
            TestEnv::pactl({QStringLiteral("load-module"), QStringLiteral("module-native-protocol-unix"),
                            QStringLiteral("socket=") + m_dir + QStringLiteral("/native"),
                            QStringLiteral("auth-anonymous=1")});
        // pactl prints the new module's index; empty means loading failed, and close() needs the
        // index to unload it.
        return !m_module.isEmpty();
    }
    m_server = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's runtime directory is m_dir, where address() points, and it uses the session bus
    // named by VORLIN_TEST_DBUS_SESSION_BUS_ADDRESS.
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               env.value(QStringLiteral("VORLIN_TEST_DBUS_SESSION_BUS_ADDRESS")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server->setProcessEnvironment(env);
    // Gone with this test, however it ends.
    m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_server->start(QStringLiteral("pipewire-pulse"), QStringList());
    if (!m_server->waitForStarted(5000))
        return false;
    bool up = false;
    // Up to 50 probes 100 ms apart, about 5 s, stopping early if the process exits; the door
    // counts as open only once pactl info succeeds through address().
    for (int attempt = 0; attempt < 50 && !up && m_server->state() == QProcess::Running; ++attempt) {
        TestEnv::pactl({QStringLiteral("info")}, &up, QString::fromUtf8(address()));
        if (!up)
            QTest::qWait(100);
    }
    return up;
}

bool ServerDoor::close()
{
    if (!m_module.isEmpty()) {
        bool unloaded = false;
        TestEnv::pactl({QStringLiteral("unload-module"), m_module}, &unloaded);
        // Cleared before returning so that the destructor's close() does not unload it a second
        // time.
        m_module.clear();
        return unloaded;
    }
    if (m_server) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
        m_server.reset();
    }
    return true;
}
