// Hotkeys on X11: key grabs on the private X display's root window, keys typed with xdotool, and
// a second X client that holds keys of its own.
#include "platform/xcbglobalhotkeys.h"
#include "testenv.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

const QList<GlobalHotkeys::Hotkey> kHotkeys{
    {0, QKeyCombination(Qt::ControlModifier, Qt::Key_F3), QStringLiteral("dorecord"), QString()},
    {1, QKeyCombination(Qt::ControlModifier, Qt::Key_F4), QStringLiteral("dostop"), QString()},
    {2, QKeyCombination(Qt::ControlModifier, Qt::Key_F5), QStringLiteral("doreset"), QString()}};

constexpr xcb_keysym_t kF3 = 0xffc0;
constexpr xcb_keysym_t kF4 = 0xffc1;
constexpr xcb_keysym_t kF5 = 0xffc2;

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// Another program on the same display, with passive grabs of its own.
class OtherClient
{
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    bool isConnected() const { return xcb_connection_has_error(m_connection) == 0; }

    // Grabs the key with exactly these modifiers; false when another client holds it.
    bool grab(xcb_keysym_t keysym, uint16_t modifiers)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        if (!codes)
            return false;
        const xcb_keycode_t code = codes[0];
        std::free(codes);
        xcb_generic_error_t *error =
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
};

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
    OtherClient other;
    QVERIFY(other.isConnected());
    QVERIFY(other.grab(kF4, XCB_MOD_MASK_CONTROL));

    XcbGlobalHotkeys hotkeys;
    QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
    QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, false, true}));

    // The failed key is not half-held: its lock-state variants were given back.
    OtherClient third;
    QVERIFY(third.grab(kF4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2));
    QVERIFY(third.grab(kF4, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK));

    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F4")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
    QTRY_COMPARE(activated.size(), 2);
    QCOMPARE(activated.at(0).at(0).toInt(), 0);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
}

void TestXcbGlobalHotkeys::releaseGivesTheKeyBack()
{
    OtherClient other;
    {
        XcbGlobalHotkeys hotkeys;
        QSignalSpy activated(&hotkeys, &GlobalHotkeys::activated);
        QCOMPARE(hotkeys.registerHotkeys(kHotkeys), (QList<bool>{true, true, true}));
        QVERIFY(!other.grab(kF3, XCB_MOD_MASK_CONTROL));

        hotkeys.unregisterHotkey(0);
        QVERIFY(other.grab(kF3, XCB_MOD_MASK_CONTROL));
        QVERIFY(!other.grab(kF4, XCB_MOD_MASK_CONTROL));
        // Released means no longer answered either.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F3")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+F5")}));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 2);
    }
    // Gone with the object: every key is free again.
    QVERIFY(other.grab(kF4, XCB_MOD_MASK_CONTROL));
    QVERIFY(other.grab(kF5, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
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
