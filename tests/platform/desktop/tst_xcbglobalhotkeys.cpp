// Hotkeys on X11: key grabs on the private X display's root window, keys typed with xdotool, and
// a second X client that holds keys of its own.
#include "fakes/otherxclient.h"
#include "platform/desktop/xcbglobalhotkeys.h"
#include "testenv.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QList<GlobalHotkeys::Hotkey> kHotkeys{
    {0, QKeyCombination(Qt::ControlModifier, Qt::Key_F3), QStringLiteral("dorecord"), QString()},
    {1, QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("dostop"), QString()},
    {2, QKeyCombination(Qt::ControlModifier, Qt::Key_F5), QStringLiteral("doreset"), QString()}};

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

} // namespace

class TestXcbGlobalHotkeys : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void eachKeyArrivesWhateverTheLocks_data();
    void eachKeyArrivesWhateverTheLocks();
    void otherModifiersAreOtherKeys();
    void keyHeldByAnotherClientFailsAlone();
    void releaseGivesTheKeyBack();
};

void TestXcbGlobalHotkeys::init()
{
    REQUIRE_DISPLAY();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestXcbGlobalHotkeys::eachKeyArrivesWhateverTheLocks_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("no lock") << QStringList{};
    QTest::newRow("NumLock") << QStringList{"Num_Lock"};
    QTest::newRow("CapsLock") << QStringList{"Caps_Lock"};
    QTest::newRow("NumLock and CapsLock") << QStringList{"Num_Lock", "Caps_Lock"};
}

void TestXcbGlobalHotkeys::eachKeyArrivesWhateverTheLocks()
{
    QFETCH(QStringList, locks);
    XcbGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));

    for (const QString &lock : locks)
        QVERIFY(xdotool({QStringLiteral("key"), lock}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F4")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
    // Locks off again for whatever runs next on the display.
    for (const QString &lock : locks)
        QVERIFY(xdotool({QStringLiteral("key"), lock}));

    QTRY_COMPARE(activated.size(), 3);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
    QCOMPARE(activated.at(1).at(0).toInt(), 1);
    QCOMPARE(activated.at(2).at(0).toInt(), 2);
}

void TestXcbGlobalHotkeys::otherModifiersAreOtherKeys()
{
    XcbGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));
    for (const char *keys : {"F3", "ctrl+shift+F3", "alt+F4", "ctrl+alt+F5", "ctrl+F3"})
        QVERIFY(xdotool({QStringLiteral("key"), QString::fromLatin1(keys)}));
    // Only the last one is a hotkey; the keys arrive in order, so the others have been seen by then.
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
}

void TestXcbGlobalHotkeys::keyHeldByAnotherClientFailsAlone()
{
    OtherXClient other;
    QVERIFY(other.isConnected());
    QVERIFY(other.grab(OtherXClient::F4, OtherXClient::Control));

    XcbGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, false, true}));

    // The failed key is not half-held: its lock-state variants were given back.
    OtherXClient third;
    QVERIFY(third.grab(OtherXClient::F4, OtherXClient::Control | OtherXClient::Mod2));
    QVERIFY(third.grab(OtherXClient::F4, OtherXClient::Control | OtherXClient::Lock));

    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F4")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
}

void TestXcbGlobalHotkeys::releaseGivesTheKeyBack()
{
    OtherXClient other;
    {
        XcbGlobalHotkeys hotkeys;
        QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
        QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));
        QVERIFY(!other.grab(OtherXClient::F3, OtherXClient::Control));

        hotkeys.unregisterHotkey(0);
        QVERIFY(other.grab(OtherXClient::F3, OtherXClient::Control));
        QVERIFY(!other.grab(OtherXClient::F4, OtherXClient::Control));
        // Released means no longer answered either.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 2);
    }
    // Gone with the object: every key is free again.
    QVERIFY(other.grab(OtherXClient::F4, OtherXClient::Control));
    QVERIFY(other.grab(OtherXClient::F5, OtherXClient::Control | OtherXClient::Mod2 | OtherXClient::Lock));
}

int main(int argc, char **argv)
{
    // Key grabs need the real X display, not the offscreen platform the other tests use.
    if (!TestEnv::display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", TestEnv::display().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestXcbGlobalHotkeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xcbglobalhotkeys.moc"
