/*
 * Runs each case against both skinned button classes, XpBs and chameleonButton, through their
 * SkinnedButton base. The data functions add one row per Kind, and make builds the matching class.
 * Most cases put three buttons in the shown, active window of a Row and test the middle one,
 * watching clicked through a QSignalSpy and the sound player's played list. initTestCase sets the
 * classic palette before any button exists. The cases cover access keys taken from captions,
 * cancelled presses, Tab, Return and Alt shortcuts, held Space, the default button, the stored
 * mouse pointer and a window-wide sound player.
 */
#include "buttontestkit.h"
#include "controls/accesskey.h"
#include "controls/chameleonbutton.h"
#include "controls/skinnedbutton.h"
#include "controls/xpbs.h"
#include "fakes/fakesoundplayer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QtTest>

// What both skinned buttons do alike, whatever they look like: every case runs for each kind.
class TestSkinnedButton : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void accessKeys_data();
    void accessKeys();
    void pressReleasedOutsideOrRightButtonGivesNoClick_data();
    void pressReleasedOutsideOrRightButtonGivesNoClick();
    void keyboardReachesAndClicksIt_data();
    void keyboardReachesAndClicksIt();
    void heldSpaceClicksOnce_data();
    void heldSpaceClicksOnce();
    void defaultButtonTakesReturn_data();
    void defaultButtonTakesReturn();
    void mousePointerIsAStoredProperty_data();
    void mousePointerIsAStoredProperty();
    void soundPlayerReachesEveryButtonOfAWindow();
};

namespace {

// Selects which class make builds. The enum sits in the anonymous namespace, and the
// Q_DECLARE_METATYPE after it stands outside any namespace, as that macro requires, so QTest
// columns and QFETCH can carry it.
enum class Kind { XpBs, Chameleon };

} // namespace

Q_DECLARE_METATYPE(Kind)

namespace {

// Both kinds get style 3, and chameleonButton gets one more argument, 1. With no parent the caller
// owns the returned button, which accessKeys and mousePointerIsAStoredProperty hold in a
// unique_ptr.
SkinnedButton *make(Kind kind, const QString &caption, QWidget *parent = nullptr)
{
    if (kind == Kind::XpBs)
        return new XpBs(caption, 3, parent);
    return new chameleonButton(caption, 3, 1, parent);
}

// Each kind, and whether its click plays a sound (the XpBs's SoundClick; a chameleonButton has none).
void addKinds()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("clickSounds");
    QTest::newRow("XpBs") << Kind::XpBs << true;
    QTest::newRow("chameleonButton") << Kind::Chameleon << false;
}

// Three buttons of one kind in a shown, active window; the middle one under test. Clicks sound
// through `sound`.
struct Row {
    QWidget window;
    SkinnedButton *first;
    SkinnedButton *button;
    SkinnedButton *last;
    FakeSoundPlayer sound;

    explicit Row(Kind kind)
    {
        auto *layout = new QHBoxLayout(&window);
        first = make(kind, QStringLiteral("&First"), &window);
        button = make(kind, QStringLiteral("Save &As"), &window);
        last = make(kind, QStringLiteral("&Last"), &window);
        // The fixed 90 x 26 size keeps a point such as (10, 10) inside a button and (200, 10)
        // outside it in the press tests.
        for (SkinnedButton *b : {first, button, last}) {
            b->setFixedSize(90, 26);
            layout->addWidget(b);
        }
        // The player is set on the window, not on a button; the buttons reach it through their
        // window, as soundPlayerReachesEveryButtonOfAWindow checks.
        SkinnedButton::setSoundPlayer(&window, &sound);
        window.show();
        // Focus, Tab and Alt shortcuts only reach the buttons once the window is exposed and
        // active, so each case starts after both waits.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

void TestSkinnedButton::initTestCase()
{
    QApplication::setPalette(ButtonTestKit::classicPalette());
}

void TestSkinnedButton::accessKeys_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    // A single & names the next character, in lower case. A && is a literal ampersand and names
    // nothing, and neither does a trailing or lone &. In R&&B &Mix the && is skipped and the &
    // before M gives m.
    const QList<std::pair<const char *, const char *>> cases = {
        {"Save &As", "a"}, {"Save && Exit", ""}, {"Save&", ""},       {"&", ""},
        {"Record", ""},    {"R&&B &Mix", "m"},   {"R&&B && Mix", ""}, {"MP&3", "3"},
    };
    for (const auto &[caption, key] : cases) {
        QTest::addRow("XpBs %s", caption)
            << Kind::XpBs << QString::fromLatin1(caption) << QString::fromLatin1(key);
        QTest::addRow("chameleonButton %s", caption)
            << Kind::Chameleon << QString::fromLatin1(caption) << QString::fromLatin1(key);
    }
}

void TestSkinnedButton::accessKeys()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, key);
    // AccessKey::of returns a null QChar when the caption names no key. Both it and the button's
    // accessKey are turned into an empty string so they compare with the empty key column.
    QCOMPARE(AccessKey::of(caption).isNull() ? QString() : QString(AccessKey::of(caption)), key);
    std::unique_ptr<SkinnedButton> button(make(kind, caption));
    QCOMPARE(button->Caption(), caption);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->accessKey().isNull() ? QString() : QString(button->accessKey()), key);
    // The shortcut is Alt plus the key, so Alt+a for Save &As, and it is empty when the caption
    // names none.
    QCOMPARE(button->shortcut(), key.isEmpty() ? QKeySequence() : QKeySequence(QStringLiteral("Alt+") + key));
}

void TestSkinnedButton::pressReleasedOutsideOrRightButtonGivesNoClick_data()
{
    addKinds();
}

void TestSkinnedButton::pressReleasedOutsideOrRightButtonGivesNoClick()
{
    QFETCH(Kind, kind);
    Row row(kind);
    SkinnedButton *b = row.button;
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::mousePress(b, Qt::RightButton);
    QVERIFY(!b->isDown());
    QTest::mouseRelease(b, Qt::RightButton);
    QCOMPARE(clicked.size(), 0);

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(b->isDown());
    // Released at x 200, beyond the 90-pixel width, the press is cancelled: no click, the button
    // comes back up, and nothing is played.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(clicked.size(), 0);
    QVERIFY(!b->isDown());
    QVERIFY(row.sound.played.isEmpty());
}

void TestSkinnedButton::keyboardReachesAndClicksIt_data()
{
    addKinds();
}

void TestSkinnedButton::keyboardReachesAndClicksIt()
{
    QFETCH(Kind, kind);
    Row row(kind);
    SkinnedButton *b = row.button;
    row.first->setFocus();
    // Tab moves focus from the first button to the middle one, the next in creation order.
    QTest::keyClick(row.first, Qt::Key_Tab);
    QVERIFY(b->hasFocus());

    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::keyClick(b, Qt::Key_Return);
    // QTRY_COMPARE spins the event loop until the count matches, so a click that arrives after
    // keyClick returns still counts.
    QTRY_COMPARE(clicked.size(), 1);
    // Alt+A sent to the window reaches the middle button through the shortcut its caption Save &As
    // gives it.
    QTest::keyClick(&row.window, Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(clicked.size(), 2);
    b->setEnabled(false);
    QTest::keyClick(&row.window, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(150);
    QCOMPARE(clicked.size(), 2);
}

void TestSkinnedButton::heldSpaceClicksOnce_data()
{
    addKinds();
}

void TestSkinnedButton::heldSpaceClicksOnce()
{
    QFETCH(Kind, kind);
    Row row(kind);
    SkinnedButton *b = row.button;
    b->setFocus();
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::keyPress(b, Qt::Key_Space);
    QVERIFY(b->isDown());
    for (int i = 0; i < 5; ++i) {
        // The last argument marks these as auto-repeat events. While Space stays held they must
        // neither click nor lift the button.
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(b, &repeatPress);
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(b, &repeatRelease);
    }
    QCOMPARE(clicked.size(), 0);
    QTest::keyRelease(b, Qt::Key_Space);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!b->isDown());
    QFETCH(bool, clickSounds);
    // Only XpBs plays a click sound, so the player records one sound for it and none for
    // chameleonButton.
    QCOMPARE(row.sound.played.size(), clickSounds ? 1 : 0);
}

void TestSkinnedButton::defaultButtonTakesReturn_data()
{
    addKinds();
}

void TestSkinnedButton::defaultButtonTakesReturn()
{
    QFETCH(Kind, kind);
    Row row(kind);
    row.last->setDefault(true);
    QSignalSpy lastClicked(row.last, &QAbstractButton::clicked);
    QSignalSpy firstClicked(row.first, &QAbstractButton::clicked);
    auto *field = new QWidget(&row.window);
    // A plain QWidget with focus does not handle Return, so the key goes on to its window, where
    // the default button takes it.
    field->setFocusPolicy(Qt::StrongFocus);
    row.window.layout()->addWidget(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(lastClicked.size(), 1);
    // A focused button takes Return for itself.
    row.first->setFocus();
    QTest::keyClick(row.first, Qt::Key_Return);
    QTRY_COMPARE(firstClicked.size(), 1);
    QCOMPARE(lastClicked.size(), 1);
    // No longer the default, it leaves Return alone.
    row.last->setDefault(false);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(150);
    QCOMPARE(lastClicked.size(), 1);
}

void TestSkinnedButton::mousePointerIsAStoredProperty_data()
{
    addKinds();
}

void TestSkinnedButton::mousePointerIsAStoredProperty()
{
    QFETCH(Kind, kind);
    std::unique_ptr<SkinnedButton> b(make(kind, QStringLiteral("&Go")));
    // Each setter below emits propertyChanged once, with the property's name as its first
    // argument.
    QSignalSpy changed(b.get(), &SkinnedButton::propertyChanged);
    b->setMousePointer(3);
    QCOMPARE(b->MousePointer(), 3);
    QCOMPARE(b->cursor().shape(), Qt::IBeamCursor);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    b->setMouseIcon(icon);
    QCOMPARE(b->MouseIcon(), icon);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("MousePointer"));
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("MouseIcon"));
}

void TestSkinnedButton::soundPlayerReachesEveryButtonOfAWindow()
{
    QWidget window;
    auto *inner = new QWidget(&window);
    // x sits two levels below the window, through inner, and c sits directly under it, so one call
    // on the window has to reach buttons at both depths.
    auto *x = new XpBs(QStringLiteral("&Save"), 3, inner);
    auto *c = new chameleonButton(QStringLiteral("&Next"), 3, 1, &window);
    // Without a player nothing is there to play.
    QCOMPARE(x->soundPlayer(), nullptr);
    QCOMPARE(c->soundPlayer(), nullptr);
    FakeSoundPlayer sound;
    SkinnedButton::setSoundPlayer(&window, &sound);
    QCOMPARE(x->soundPlayer(), &sound);
    QCOMPARE(c->soundPlayer(), &sound);
    SkinnedButton::setSoundPlayer(&window, nullptr);
    QCOMPARE(x->soundPlayer(), nullptr);
}

QTEST_MAIN(TestSkinnedButton)
#include "tst_skinnedbutton.moc"
