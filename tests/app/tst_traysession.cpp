// The tray icon as a user meets it on an X desktop: the private X display with or without a tray
// host (trayer), the icon and its menu clicked with xdotool, and a real take on the private sound
// server driven from the menu.
#include "app/mainwindow.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/toneplayer.h"
#include "fakes/trayhost.h"
#include "fakes/wavanalysis.h"
#include "options/optionsstore.h"
#include "platform/desktop/qtsystemtray.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

const QByteArray kTrayOnStart =
    "0,0,700,60,5835,5835,0,0,#FALSE#,#TRUE#,5835,\"\",\"\",14876158,12632256,986895,"
    "14876158,12632256,986895,0,1,0\r\n";

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

bool clickAt(const QPoint &global, int button)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QString::number(button)});
}

// Whether the screen shows the icon's red ring inside the rectangle.
bool showsRed(const QRect &area)
{
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 170 && c.green() < 110 && c.blue() < 110)
                return true;
        }
    return false;
}

// Right-clicks the icon and picks the menu item with this object name.
bool pickFromTrayMenu(QSystemTrayIcon *icon, QMenu *menu, const char *item)
{
    if (!clickAt(icon->geometry().center(), 3))
        return false;
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000))
        return false;
    QAction *action = menu->findChild<QAction *>(QString::fromLatin1(item));
    const QPoint target = menu->mapToGlobal(menu->actionGeometry(action).center());
    if (!clickAt(target, 1))
        return false;
    return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 10000);
}

} // namespace

class TestTraySession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void noTrayHostNeverHidesTheWindow();
    void iconAppearsAndALeftClickShowsTheHiddenWindow();
    void menuDrivesARealTakeAndExitEndsInOrder();
};

void TestTraySession::init()
{
    REQUIRE_DISPLAY();
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestTraySession::noTrayHostNeverHidesTheWindow()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    QtSystemTray tray;
    MainWindowRig rig;
    rig.services.tray = &tray;
    QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"), kTrayOnStart));
    auto w = rig.make();
    // Tray-on-start without a tray: minimized during the load, shown by the launcher, and
    // minimized again 2000 ms later, never hidden.
    QVERIFY(w->window()->isVisible());
    QVERIFY(w->window()->isMinimized());
    w->window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    w->Timer2000Tick();
    QVERIFY(w->window()->isVisible());
    QVERIFY(w->window()->isMinimized());

    // So does Minimize.
    w->window()->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    w->button(QStringLiteral("chameleonButton1"))->click();
    QVERIFY(w->window()->isVisible());
    QVERIFY(w->window()->isMinimized());
    // Told why once, not at every turn.
    QCOMPARE(rig.prompts.texts().size(), 1);
    QVERIFY2(rig.prompts.texts().at(0).contains("notification area"), qPrintable(rig.prompts.texts().at(0)));
}

void TestTraySession::iconAppearsAndALeftClickShowsTheHiddenWindow()
{
    TrayHost host;
    QVERIFY2(host.isReady(), qPrintable(host.error()));
    QtSystemTray tray;
    MainWindowRig rig;
    rig.services.tray = &tray;
    auto w = rig.make();
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));

    // The icon is docked in the tray host and drawn there, with its tooltip.
    QTRY_VERIFY_WITH_TIMEOUT(tray.icon()->geometry().isValid() && !tray.icon()->geometry().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(showsRed(tray.icon()->geometry()), 10000);
    QCOMPARE(tray.icon()->toolTip(), QStringLiteral("Right Click For Options"));

    w->button(QStringLiteral("chameleonButton1"))->click();
    QVERIFY(!w->window()->isVisible());
    QVERIFY(clickAt(tray.icon()->geometry().center(), 1));
    QTRY_VERIFY_WITH_TIMEOUT(w->window()->isVisible(), 10000);
    QVERIFY(!w->window()->isMinimized());
    QVERIFY(rig.prompts.asked.isEmpty());

    w->shutdown(false);
    QVERIFY(!tray.icon()->isVisible());
}

void TestTraySession::menuDrivesARealTakeAndExitEndsInOrder()
{
    REQUIRE_SOUND_SERVER();
    TrayHost host;
    QVERIFY2(host.isReady(), qPrintable(host.error()));
    QtSystemTray tray;
    MainWindowRig rig(MainWindowRig::Sound::Server);
    rig.services.tray = &tray;
    auto w = rig.make();
    w->options()->setOption(Opt::AutoConvertMp3, 0);
    QTRY_VERIFY_WITH_TIMEOUT(tray.icon()->geometry().isValid() && !tray.icon()->geometry().isEmpty(), 10000);
    // Recording from the tray with the window hidden, as a user who keeps it there does.
    w->hideToTray();
    QVERIFY(!w->window()->isVisible());

    TonePlayer tone(rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    LcdDisplay *lcd1 = w->statusPanel()->LCD1();
    QVERIFY(pickFromTrayMenu(tray.icon(), w->trayMenu(), "reccy"));
    QTRY_COMPARE_WITH_TIMEOUT(lcd1->lineText(2), QStringLiteral(" Now Recording"), 10000);
    QTest::qWait(3000);
    QVERIFY(pickFromTrayMenu(tray.icon(), w->trayMenu(), "stop"));
    QTRY_COMPARE_WITH_TIMEOUT(lcd1->lineText(2), QStringLiteral(" Recording Stopped"), 10000);
    QVERIFY(!w->window()->isVisible());

    const QString path = rig.dir.filePath(QStringLiteral("tray take.wav"));
    rig.prompts.fileNames << path;
    w->recorder()->dosave();
    WavAnalysis wav;
    QVERIFY2(wav.load(path), qPrintable(wav.error()));
    QVERIFY2(wav.seconds() >= 2.0 && wav.seconds() <= 6.0, qPrintable(QString::number(wav.seconds())));
    const WavAnalysis::Tone heard = wav.tone(0, 22050, qint64(44100 * 1.4));
    QVERIFY2(qAbs(heard.frequency - 1000.0) < 20.0, qPrintable(QString::number(heard.frequency)));
    QVERIFY2(heard.peak > 0.3 && heard.peak < 0.7, qPrintable(QString::number(heard.peak)));

    // Exit: the options file first, then the shutdown, which closes the take and writes the rest.
    QSignalSpy finished(w.get(), &Session::shutDownFinished);
    rig.journal.clear();
    QVERIFY(pickFromTrayMenu(tray.icon(), w->trayMenu(), "exity"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(rig.journal.entries(),
             (QStringList{"file: write vrsettings.INI", "file: write settings9.INI",
                          "file: write settingsxy.INI", "file: write vrsettings.INI"}));
    QVERIFY(rig.file(QStringLiteral("settings9.INI")).endsWith("\r\n"));
    QVERIFY(!tray.icon()->isVisible());
}

int main(int argc, char **argv)
{
    // A tray icon needs the real X display, not the offscreen platform the other tests use.
    if (!TestEnv::display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", TestEnv::display().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestTraySession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_traysession.moc"
