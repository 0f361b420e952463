// The main window with the real hotkey services: X11 key grabs on the private display (keys typed
// with xdotool, other programs' grabs made by a second X client) and the shortcuts portal as on
// Wayland (the fake portal on the private session bus). The device is the command-recording fake.
// Under X11 the window is on the private X display; in the Wayland pass on the private compositor,
// where only the portal can give hotkeys.
#include "app/desktopcontrols.h"
#include "app/mainwindow.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/statuspanel.h"
#include "fakes/fakeportal.h"
#include "fakes/mainwindowrig.h"
#include "fakes/otherxclient.h"
#include "platform/appinfo.h"
#include "platform/desktop/globalhotkeys.h"
#include "platform/desktop/portalglobalhotkeys.h"
#include "platform/desktop/xcbglobalhotkeys.h"
#include "testenv.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

const QString kNoHotkey = QStringLiteral("No Hotkey could be registered. Hotkeys will be disabled.");

bool xdotool(const QString &keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}) == 0;
}

} // namespace

class TestMainWindowHotkeys : public QObject
{
    Q_OBJECT
private slots:
    void platformChoosesItsHotkeys();
    void x11KeyHeldElsewhereFailsAlone();
    void x11NoGrabAtAllToldOnce();
    void portalShortcutsRunTheirOperations_data();
    void portalShortcutsRunTheirOperations();
    void portalUnavailableToldOnceWithReasonAndRemedy_data();
    void portalUnavailableToldOnceWithReasonAndRemedy();
    void portalWithTheHostRegistryBinds();
};

void TestMainWindowHotkeys::platformChoosesItsHotkeys()
{
    // Wayland lets no client grab keys: there the portal asks the desktop for them.
    const std::unique_ptr<GlobalHotkeys> hotkeys = GlobalHotkeys::forPlatform();
    if (TestEnv::onWayland())
        QVERIFY(dynamic_cast<PortalGlobalHotkeys *>(hotkeys.get()));
    else if (!TestEnv::display().isEmpty())
        QVERIFY(dynamic_cast<XcbGlobalHotkeys *>(hotkeys.get()));
    else
        REQUIRE_DISPLAY();
}

void TestMainWindowHotkeys::x11KeyHeldElsewhereFailsAlone()
{
    if (TestEnv::onWayland())
        QSKIP(
            "Key grabs on the root window are X11's; a Wayland client has none (the portal tests cover it).");
    REQUIRE_DISPLAY();
    OtherXClient other;
    QVERIFY(other.grab(OtherXClient::F4, OtherXClient::Control));
    XcbGlobalHotkeys hotkeys;
    MainWindowRig rig;
    rig.services.hotkeys = &hotkeys;
    auto w = rig.make();
    QVERIFY(w->hotkeyRegistered(0));
    QVERIFY(!w->hotkeyRegistered(1));
    QVERIFY(w->hotkeyRegistered(2));
    QCOMPARE(rig.prompts.count(kNoHotkey), 0);

    rig.mci.clear();
    QVERIFY(xdotool(QStringLiteral("ctrl+F3")));
    QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    QVERIFY(rig.mci.withoutPoll().contains("record capture"));
    // Ctrl+F4 is the other program's: the take goes on. Ctrl+F5 is ours again.
    QVERIFY(xdotool(QStringLiteral("ctrl+F4")));
    QVERIFY(xdotool(QStringLiteral("ctrl+F5")));
    QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Recorder Reset"));
    QVERIFY(!rig.mci.withoutPoll().contains("stop capture"));

    // The shutdown gives back what it took, and only that.
    w->shutdown(false);
    OtherXClient later;
    QVERIFY(later.grab(OtherXClient::F3, OtherXClient::Control));
    QVERIFY(later.grab(OtherXClient::F5, OtherXClient::Control));
    QVERIFY(!later.grab(OtherXClient::F4, OtherXClient::Control));
}

void TestMainWindowHotkeys::x11NoGrabAtAllToldOnce()
{
    if (TestEnv::onWayland())
        QSKIP(
            "Key grabs on the root window are X11's; a Wayland client has none (the portal tests cover it).");
    REQUIRE_DISPLAY();
    OtherXClient other;
    for (std::uint32_t key : {OtherXClient::F3, OtherXClient::F4, OtherXClient::F5})
        QVERIFY(other.grab(key, OtherXClient::Control));
    XcbGlobalHotkeys hotkeys;
    MainWindowRig rig;
    rig.services.hotkeys = &hotkeys;
    auto w = rig.make();
    QCOMPARE(rig.prompts.texts(), QStringList{kNoHotkey});
    QCOMPARE(rig.prompts.asked.at(0).icon, Prompts::Icon::Information);
    for (int id = 0; id < 3; ++id)
        QVERIFY(!w->hotkeyRegistered(id));
    // The window works on without them, and says nothing more at exit.
    w->button(QStringLiteral("Command2"))->click();
    QVERIFY(rig.mci.withoutPoll().contains("record capture"));
    w->shutdown(false);
    QCOMPARE(rig.prompts.texts(), QStringList{kNoHotkey});
}

void TestMainWindowHotkeys::portalShortcutsRunTheirOperations_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("lastCommand");
    QTest::addColumn<QString>("status");
    QTest::newRow("dorecord") << "dorecord"
                              << "record capture"
                              << " Now Recording";
    QTest::newRow("dostop") << "dostop"
                            << "stop capture"
                            << " Recording Stopped";
    QTest::newRow("doreset") << "doreset"
                             << "open new type waveaudio alias capture"
                             << " Recorder Reset";
}

void TestMainWindowHotkeys::portalShortcutsRunTheirOperations()
{
    QFETCH(QString, shortcut);
    QFETCH(QString, lastCommand);
    QFETCH(QString, status);
    REQUIRE_SESSION_BUS();
    FakePortal portal;
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    MainWindowRig rig;
    rig.services.hotkeys = &hotkeys;
    auto w = rig.make();
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(portal.bindings().size(), 3);

    rig.mci.clear();
    QCOMPARE(portal.activate(shortcut), 1);
    QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), status);
    QCOMPARE(rig.mci.withoutPoll().last(), lastCommand);

    // At shutdown the hotkeys are released: the portal session closes.
    w->shutdown(false);
    QTRY_VERIFY(portal.openSessions().isEmpty());
}

void TestMainWindowHotkeys::portalUnavailableToldOnceWithReasonAndRemedy_data()
{
    QTest::addColumn<QString>("portal");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no portal on the bus") << "none"
                                          << "it offers no GlobalShortcuts portal";
    QTest::newRow("portal refuses the shortcuts") << "refusing"
                                                  << "its GlobalShortcuts portal refused them";
    QTest::newRow("portal refuses a session without the registry")
        << "registry" << "its GlobalShortcuts portal refused them";
}

void TestMainWindowHotkeys::portalUnavailableToldOnceWithReasonAndRemedy()
{
    QFETCH(QString, portal);
    QFETCH(QString, reason);
    REQUIRE_SESSION_BUS();
    std::unique_ptr<FakePortal> fake;
    if (portal != QLatin1String("none")) {
        FakePortal::Options options;
        options.refuse = portal == QLatin1String("refusing");
        options.registry = portal == QLatin1String("registry");
        fake = std::make_unique<FakePortal>(options);
        QVERIFY2(fake->isReady(), qPrintable(fake->error()));
    }
    MainWindowRig rig;
    for (int start = 1; start <= 2; ++start) {
        // Without an application id, as a program the portal cannot tie to one.
        PortalGlobalHotkeys hotkeys;
        rig.services.hotkeys = &hotkeys;
        rig.prompts.asked.clear();
        auto w = rig.make();
        for (int id = 0; id < 3; ++id)
            QVERIFY(!w->hotkeyRegistered(id));
        if (start == 1) {
            // The reason and the remedy, instead of a bare "disabled".
            QCOMPARE(rig.prompts.texts().size(), 1);
            const QString told = rig.prompts.texts().constFirst();
            QVERIFY2(told.contains(reason), qPrintable(told));
            QVERIFY(told.contains(QLatin1String("vorlin --toggle")));
            QVERIFY(told.contains(QLatin1String("GNOME")) && told.contains(QLatin1String("KDE")));
            QCOMPARE(told, DesktopControls::unavailableText(portal != QLatin1String("none")));
            QCOMPARE(rig.prompts.asked.at(0).icon, Prompts::Icon::Information);
        } else {
            // Remembered: the next start says nothing, and the window works on without them.
            QCOMPARE(rig.prompts.texts(), QStringList());
            w->button(QStringLiteral("Command2"))->click();
            QVERIFY(rig.mci.withoutPoll().contains("record capture"));
        }
        w->shutdown(false);
    }
    QVERIFY(!rig.prompts.texts().contains(kNoHotkey));
}

void TestMainWindowHotkeys::portalWithTheHostRegistryBinds()
{
    REQUIRE_SESSION_BUS();
    FakePortal::Options options;
    options.registry = true;
    FakePortal portal(options);
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    // As main() makes it on Wayland: with the application id for the registry.
    PortalGlobalHotkeys hotkeys;
    hotkeys.setApplicationId(AppInfo::applicationId());
    MainWindowRig rig;
    rig.services.hotkeys = &hotkeys;
    auto w = rig.make();
    QCOMPARE(rig.prompts.texts(), QStringList());
    QCOMPARE(portal.registered(), QStringList{QStringLiteral("io.github.vorlin.Vorlin")});
    QCOMPARE(portal.bindings().size(), 3);
    rig.mci.clear();
    QCOMPARE(portal.activate(QStringLiteral("dorecord")), 1);
    QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    w->shutdown(false);
}

// Key grabs need the real X display, not the offscreen platform the other tests use.
VORLIN_WINDOW_TEST_MAIN(TestMainWindowHotkeys, true)

#include "tst_mainwindowhotkeys.moc"
