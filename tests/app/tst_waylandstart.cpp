// The real program on the private Wayland compositor, where hotkeys come only from the desktop's
// GlobalShortcuts portal: without one the user is told why and what to do once, not at every start;
// with the fake portal and its host registry the hotkeys bind. Each test has a session bus of its
// own, so no other test's portal is seen. Commands from a shell tell whether a message waits.
#include "fakes/privatebus.h"
#include "fakes/screenshot.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <optional>

namespace {

class WaylandHome
{
public:
    enum class Start { Later, First };
    explicit WaylandHome(Start start = Start::Later) : m_bus(m_dir.path())
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Not the first start: no source wizard beside the main window.
        QDir().mkpath(m_dir.filePath(QStringLiteral("data/vorlin")));
        QFile marker(m_dir.filePath(QStringLiteral("data/vorlin/first.INI")));
        if (start == Start::Later && marker.open(QIODevice::WriteOnly))
            marker.write("\"true\"\r\n");
        QSettings tips(settingsPath(), QSettings::IniFormat);
        tips.setValue(QStringLiteral("Options/Show Tips at Startup"), 0);
    }
    bool isReady() const { return m_dir.isValid() && m_bus.isReady(); }
    // The process that holds the one-Vorlin-per-user lock (its file's first line), 0 when none.
    qint64 instanceHolder() const
    {
        QFile lock(m_dir.filePath(QStringLiteral("runtime/vorlin.lock")));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("config/vorlin/vorlin.ini")); }
    // The hotkey message was seen at an earlier start.
    void markHotkeyMessageSeen() const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Hotkeys/ToldUnavailable"), QStringLiteral("missing"));
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), TestEnv::waylandDisplay());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        return env;
    }
    // A command from a shell in this home; its exit code, standard error appended to err.
    int run(const QString &program, const QStringList &arguments, QString *err = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, arguments);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        if (err)
            *err += QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private:
    QTemporaryDir m_dir;
    PrivateBus m_bus;
};

// Vorlin takes its name on the bus once its load is through; a message of the load holds it back.
bool loaded(const WaylandHome &home)
{
    QProcess gdbus;
    gdbus.setProcessEnvironment(home.environment());
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("io.github.vorlin.Vorlin")});
    return gdbus.waitForFinished(10000) && gdbus.readAllStandardOutput().contains("true");
}

// The accessibility bus beside a home's session bus, and questions to it as assistive tools ask
// them (tests/tools/atspi-press.py).
class Accessibility
{
public:
    explicit Accessibility(const WaylandHome &home) : m_env(home.environment())
    {
        m_env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        m_launcher.setProcessEnvironment(m_env);
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
    }
    ~Accessibility()
    {
        m_launcher.terminate();
        m_launcher.waitForFinished(5000);
    }
    bool isReady() { return m_launcher.waitForStarted(10000); }
    // The environment of a program whose controls are to be reached.
    QProcessEnvironment environment() const { return m_env; }
    // Presses Vorlin's button of that name; what the tool printed, nothing when it failed.
    std::optional<QString> ask(const QString &what) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        tool.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(VORLIN_TEST_TOOLS "/atspi-press.py"), QStringLiteral("vorlin"), what});
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

private:
    QProcessEnvironment m_env;
    QProcess m_launcher;
};

void startVorlin(QProcess &vorlin, const QProcessEnvironment &env)
{
    vorlin.setProcessEnvironment(env);
    vorlin.setProcessChannelMode(QProcess::ForwardedChannels);
    vorlin.start(QStringLiteral(VORLIN_BINARY), {});
}

void endVorlin(QProcess &vorlin)
{
    QVERIFY(TestEnv::signalProcess(vorlin.processId(), SIGTERM));
    QVERIFY(vorlin.waitForFinished(10000));
    QCOMPARE(vorlin.exitCode(), 0);
}

} // namespace

class TestWaylandStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void noPortalToldOnceNotAtTheNextStart();
    void fakePortalWithTheRegistryBindsTheHotkeys();
    void minimizedWindowComesBackOnSecondStart();
    void firstStartWizardComesAboveTheMainWindow();
};

void TestWaylandStart::init()
{
    if (!TestEnv::onWayland())
        QSKIP("Wayland only: on X11 the hotkeys are key grabs (tst_mainwindowhotkeys, tst_vorlinprocess).");
}

void TestWaylandStart::noPortalToldOnceNotAtTheNextStart()
{
    WaylandHome home;
    QVERIFY(home.isReady());
    for (int start = 1; start <= 2; ++start) {
        QProcess vorlin;
        startVorlin(vorlin, home.environment());
        QString err;
        // Commands only once this Vorlin holds the instance: one sent before would start a Vorlin of
        // its own, and this one would hand over to it and end.
        QTRY_VERIFY_WITH_TIMEOUT(home.instanceHolder() == vorlin.processId() && vorlin.processId() > 0, 30000);
        if (start == 1) {
            // The message waits for its OK; a command is refused meanwhile, and the load waits.
            QTRY_VERIFY_WITH_TIMEOUT(
                home.run(QStringLiteral(VORLIN_BINARY), {QStringLiteral("--toggle")}, &err) == 1 &&
                    err.contains(QLatin1String("waits for an answer")),
                30000);
            QVERIFY(!loaded(home));
        } else {
            // Nothing holds the load up, and commands go through.
            QTRY_VERIFY_WITH_TIMEOUT(loaded(home), 30000);
            QCOMPARE(home.run(QStringLiteral(VORLIN_BINARY), {QStringLiteral("--toggle")}, &err), 0);
            QCOMPARE(home.run(QStringLiteral(VORLIN_BINARY), {QStringLiteral("--toggle")}, &err), 0);
        }
        QSettings settings(home.settingsPath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Hotkeys/ToldUnavailable")).toString(), QStringLiteral("missing"));
        endVorlin(vorlin);
    }
}

void TestWaylandStart::fakePortalWithTheRegistryBindsTheHotkeys()
{
    WaylandHome home;
    QVERIFY(home.isReady());
    QProcess portal;
    portal.setProcessEnvironment(home.environment());
    portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal.start(QStringLiteral(VORLIN_FIXTURES "/../../scripts/fake-shortcuts-portal.py"), {QStringLiteral("--registry")});
    QVERIFY(portal.waitForReadyRead(15000));
    QCOMPARE(portal.readLine().trimmed(), QByteArray("ready"));

    QProcess vorlin;
    startVorlin(vorlin, home.environment());
    // Registered, then bound: no message holds the load up.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(home), 30000);
    QProcess gdbus;
    gdbus.setProcessEnvironment(home.environment());
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/vorlin/test/FakePortal"), QStringLiteral("--method"),
                 QStringLiteral("org.vorlin.test.FakePortal.Bindings")});
    QVERIFY(gdbus.waitForFinished(10000));
    const QString bindings = QString::fromUtf8(gdbus.readAllStandardOutput());
    for (const char *id : {"dorecord", "dostop", "doreset"})
        QVERIFY2(bindings.contains(QLatin1String(id)), qPrintable(bindings));
    QSettings settings(home.settingsPath(), QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("Hotkeys/ToldUnavailable")));
    endVorlin(vorlin);
    portal.terminate();
    portal.waitForFinished(5000);
}

// With no tray to hide into, the minimize button minimizes the window, and the compositor hides it;
// xdg-shell has no request to have it back, yet a second start (what a launcher does) must show it.
// The button is pressed through the accessibility bus; the screen comes from the compositor.
void TestWaylandStart::minimizedWindowComesBackOnSecondStart()
{
    WaylandHome home;
    QVERIFY(home.isReady());
    home.markHotkeyMessageSeen();
    Accessibility a11y(home);
    QVERIFY2(a11y.isReady(), "at-spi2-core is missing");
    const QProcessEnvironment env = a11y.environment();
    const auto press = [&](const QString &button) { return a11y.ask(button).has_value(); };
    const auto shown = [] {
        QString error;
        const QImage screen = Screenshot::screenshot(&error);
        return screen.isNull() ? QRect(-1, -1, 0, 0) : Screenshot::shownArea(screen);
    };
    QVERIFY2(shown().isEmpty(), "the desktop is not empty before the start");

    QProcess vorlin;
    startVorlin(vorlin, env);
    QTRY_VERIFY_WITH_TIMEOUT(loaded(home), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(shown().width() > 300, 15000);
    const QRect window = shown();

    QVERIFY(press(QStringLiteral("Minimize")));
    // The desktop has no tray: Vorlin says so once, and minimizes instead of hiding.
    QVERIFY(press(QStringLiteral("OK")));
    QTRY_VERIFY_WITH_TIMEOUT(shown().isEmpty(), 15000);

    QString err;
    QCOMPARE(home.run(QStringLiteral(VORLIN_BINARY), {}, &err), 0);
    QTRY_VERIFY_WITH_TIMEOUT(shown().size() == window.size(), 15000);
    endVorlin(vorlin);
}

// At the first start the source wizard opens before the main window shows; on Wayland it must
// still end up above it (its parent), as on X11. The screen with the wizard is compared with the
// screen once the wizard is closed: where the two windows overlap, the wizard must be what shows.
void TestWaylandStart::firstStartWizardComesAboveTheMainWindow()
{
    WaylandHome home(WaylandHome::Start::First);
    QVERIFY(home.isReady());
    home.markHotkeyMessageSeen();
    Accessibility a11y(home);
    QVERIFY2(a11y.isReady(), "at-spi2-core is missing");
    QProcess vorlin;
    startVorlin(vorlin, a11y.environment());
    QTRY_VERIFY_WITH_TIMEOUT(loaded(home), 30000);
    // The screen once it has not changed for half a second, other than before.
    const auto settledScreen = [](const QImage &before) {
        QString error;
        QImage last;
        QElapsedTimer same;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 15000) {
            const QImage now = Screenshot::screenshot(&error);
            if (now.isNull() || now != last || now == before) {
                last = now;
                same.start();
            } else if (same.elapsed() >= 500) {
                return now;
            }
            QTest::qWait(50);
        }
        return QImage();
    };
    const QImage withWizard = settledScreen(QImage());
    QVERIFY(!withWizard.isNull() && !Screenshot::shownArea(withWizard).isEmpty());
    QVERIFY(a11y.ask(QStringLiteral("I know how to setup my soundcard. Exit this wizard.")).has_value());
    const QImage alone = settledScreen(withWizard);
    QVERIFY(!alone.isNull());
    if (const QString folder = qEnvironmentVariable("VORLIN_TEST_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        withWizard.save(QDir(folder).filePath(QStringLiteral("wayland-first-start.png")));
    }
    endVorlin(vorlin);

    const QRect main = Screenshot::shownArea(alone);
    // The wizard's visible part outside the main window, and how far it reaches.
    QRect wizard;
    for (int y = 0; y < withWizard.height(); ++y)
        for (int x = 0; x < withWizard.width(); ++x)
            if (!main.contains(x, y) && withWizard.pixel(x, y) != Screenshot::kDesktop)
                wizard |= QRect(x, y, 1, 1);
    QVERIFY2(!wizard.isEmpty(), "no wizard on the screen");
    const QRect overlap = main & wizard;
    if (overlap.width() < 20 || overlap.height() < 20)
        QSKIP("the compositor placed the wizard beside the main window: nothing to compare");
    qint64 changed = 0;
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        for (int x = overlap.left(); x <= overlap.right(); ++x)
            changed += withWizard.pixel(x, y) != alone.pixel(x, y);
    QVERIFY2(changed * 2 > qint64(overlap.width()) * overlap.height(),
             qPrintable(QStringLiteral("the main window covers the wizard (%1 of %2 pixels differ)")
                            .arg(changed)
                            .arg(qint64(overlap.width()) * overlap.height())));
}

VORLIN_WINDOW_TEST_MAIN(TestWaylandStart, false)

#include "tst_waylandstart.moc"
