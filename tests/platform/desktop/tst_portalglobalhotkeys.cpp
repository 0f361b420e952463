// Hotkeys through the desktop's GlobalShortcuts portal, as on Wayland: the fake portal on the
// private session bus binds, refuses and fires shortcuts the way a desktop does.
#include "fakes/fakeportal.h"
#include "platform/desktop/portalglobalhotkeys.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Ids 0 to 2 in list order; registerHotkeys answers one bool per entry in this same order, as the
// {true, false, true} result below shows.
const QList<GlobalHotkeys::Hotkey> kHotkeys{
    {0, QKeyCombination(Qt::ControlModifier, Qt::Key_F3), QStringLiteral("dorecord"),
     QStringLiteral("Record")},
    {1, QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("dostop"), QStringLiteral("Stop")},
    {2, QKeyCombination(Qt::ControlModifier, Qt::Key_F5), QStringLiteral("doreset"),
     QStringLiteral("Reset")}};

} // namespace

class TestPortalGlobalHotkeys : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void bindsAllThreeInOneSessionWithTheirTriggers();
    void activatedReachesItsId_data();
    void activatedReachesItsId();
    void shortcutTheDesktopLeavesOutFailsAlone();
    void refusalFailsEveryHotkey();
    void noPortalFailsEveryHotkey();
    void releasingTheLastClosesTheSession();
    void hostRegistryBeforeTheSession_data();
    void hostRegistryBeforeTheSession();
};

void TestPortalGlobalHotkeys::init()
{
    // Runs before every test, since each one needs the session bus that the fake portal lives on.
    REQUIRE_SESSION_BUS();
}

void TestPortalGlobalHotkeys::bindsAllThreeInOneSessionWithTheirTriggers()
{
    FakePortal portal;
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    // The QList is wrapped in parentheses because its commas would otherwise split the macro's
    // arguments.
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));

    const QList<FakePortal::Binding> bound = portal.bindings();
    QCOMPARE(bound.size(), 3);
    QStringList seen;
    for (const FakePortal::Binding &b : bound) {
        QCOMPARE(b.session, hotkeys.sessionHandle());
        // Each binding is flattened to id=trigger/description and the list is sorted, so the check
        // does not depend on the order the portal kept them in.
        seen << b.id + QLatin1Char('=') + b.trigger + QLatin1Char('/') + b.description;
    }
    seen.sort();
    QCOMPARE(seen, (QStringList{"dorecord=CTRL+F3/Record", "doreset=CTRL+F5/Reset", "dostop=CTRL+F4/Stop"}));
    // Exactly one session is open, and every binding above named it.
    QCOMPARE(portal.openSessions(), QStringList{hotkeys.sessionHandle()});
}

void TestPortalGlobalHotkeys::activatedReachesItsId_data()
{
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("id");
    QTest::newRow("dorecord") << "dorecord" << 0;
    QTest::newRow("dostop") << "dostop" << 1;
    QTest::newRow("doreset") << "doreset" << 2;
}

void TestPortalGlobalHotkeys::activatedReachesItsId()
{
    QFETCH(QString, shortcut);
    QFETCH(int, id);
    FakePortal portal;
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));

    // The activation comes back as a signal, so the spy is polled with QTRY rather than checked at
    // once.
    QCOMPARE(portal.activate(shortcut), 1);
    QTRY_COMPARE(activated.size(), 1);
    // The signal's first argument is the number from kHotkeys, not the shortcut's name.
    QCOMPARE(activated.at(0).at(0).toInt(), id);
}

void TestPortalGlobalHotkeys::shortcutTheDesktopLeavesOutFailsAlone()
{
    // The list names shortcuts the desktop leaves out; the first field is false here and true in
    // refusalFailsEveryHotkey, where the whole session is refused.
    FakePortal portal({false, {QStringLiteral("dostop")}});
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    // Only the left-out entry fails; the other two still fire, as the doreset activation shows.
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, false, true}));
    QCOMPARE(portal.activate(QStringLiteral("doreset")), 1);
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 2);
}

void TestPortalGlobalHotkeys::refusalFailsEveryHotkey()
{
    FakePortal portal({true, {}});
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{false, false, false}));
    // Refused is kept apart from Missing, which noPortalFailsEveryHotkey expects when there is no
    // portal at all.
    QCOMPARE(hotkeys.serviceProblem(), GlobalHotkeys::ServiceProblem::Refused);
    // Nothing is left open at the desktop for keys that will never be used.
    QTRY_VERIFY(portal.openSessions().isEmpty());
    QVERIFY(hotkeys.sessionHandle().isEmpty());
}

void TestPortalGlobalHotkeys::noPortalFailsEveryHotkey()
{
    // No portal on the bus (a desktop without one, or no session bus at all).
    PortalGlobalHotkeys hotkeys;
    // An id is set, so all three failures can come only from the absent portal.
    hotkeys.setApplicationId(QStringLiteral("io.github.vorlin.Vorlin"));
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{false, false, false}));
    QVERIFY(hotkeys.sessionHandle().isEmpty());
    QCOMPARE(hotkeys.serviceProblem(), GlobalHotkeys::ServiceProblem::Missing);
}

void TestPortalGlobalHotkeys::releasingTheLastClosesTheSession()
{
    FakePortal portal;
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));

    // Once id 0 is released, dorecord fires nothing while dostop still reaches id 1, and the
    // session stays open for the two that remain.
    hotkeys.unregisterHotkey(0);
    portal.activate(QStringLiteral("dorecord"));
    portal.activate(QStringLiteral("dostop"));
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 1);
    QCOMPARE(portal.openSessions().size(), 1);

    hotkeys.unregisterHotkey(1);
    hotkeys.unregisterHotkey(2);
    // Releasing the last hotkey closes the session at the portal; QTRY allows for the close
    // arriving later.
    QTRY_VERIFY(portal.openSessions().isEmpty());
}

void TestPortalGlobalHotkeys::hostRegistryBeforeTheSession_data()
{
    QTest::addColumn<bool>("registry");
    QTest::addColumn<QString>("applicationId");
    QTest::addColumn<bool>("bound");
    // With the registry, the id is registered before the session and an empty id is refused;
    // without the registry, binding works with no registration.
    QTest::newRow("portal with the registry, id registered") << true << "io.github.vorlin.Vorlin" << true;
    QTest::newRow("portal with the registry, no id: refused") << true << "" << false;
    QTest::newRow("older portal without the registry") << false << "io.github.vorlin.Vorlin" << true;
}

void TestPortalGlobalHotkeys::hostRegistryBeforeTheSession()
{
    QFETCH(bool, registry);
    QFETCH(QString, applicationId);
    QFETCH(bool, bound);
    FakePortal::Options options;
    options.registry = registry;
    FakePortal portal(options);
    QVERIFY2(portal.isReady(), qPrintable(portal.error()));
    PortalGlobalHotkeys hotkeys;
    hotkeys.setApplicationId(applicationId);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{bound, bound, bound}));
    QCOMPARE(hotkeys.serviceProblem(),
             bound ? GlobalHotkeys::ServiceProblem::None : GlobalHotkeys::ServiceProblem::Refused);
    // registered() lists ids handed to the registry: exactly one, only when the portal has a
    // registry and the id is non-empty.
    QCOMPARE(portal.registered(), registry && !applicationId.isEmpty() ? QStringList{applicationId} : QStringList());
    QCOMPARE(portal.bindings().size(), bound ? 3 : 0);
}

QTEST_GUILESS_MAIN(TestPortalGlobalHotkeys)
#include "tst_portalglobalhotkeys.moc"
