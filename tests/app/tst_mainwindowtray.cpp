// The main window's tray icon, tray menu and global hotkeys, on fakes: what the load and the
// shutdown ask of them, what a click or a key runs, and that the window is never hidden where no
// tray can show it again.
#include "app/mainwindow.h"
#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"
#include "windows/largefilewarning.h"
#include "windows/recenttakeswindow.h"
#include "windows/wavpostsavewindow.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The exact prompt text, counted in the tests below to check when it is shown.
const QString kNoHotkey = QStringLiteral("No Hotkey could be registered. Hotkeys will be disabled.");

// A rig whose tray and hotkeys write into the journal too.
struct JournaledRig : MainWindowRig {
    // The tray and hotkey fakes write to the same journal as the device and file fakes, so their
    // order against each other can be checked; tests that do not check order use a plain
    // MainWindowRig.
    JournaledRig()
    {
        tray.journal = &journal;
        hotkeys.journal = &journal;
    }
};

// The settings file with tray-on-start (field 21) on.
const QByteArray kTrayOnStart =
    "0,0,700,60,5835,5835,0,0,#FALSE#,#TRUE#,5835,\"\",\"\",14876158,12632256,986895,"
    "14876158,12632256,986895,0,1,0\r\n";

// Counts exact matches only; the cast to int is needed because QStringList::count returns
// qsizetype.
int countOf(const QStringList &list, const QString &text)
{
    return int(list.count(text));
}

} // namespace

class TestMainWindowTray : public QObject
{
    Q_OBJECT
private slots:
    void loadRegistersHotkeysThenAddsTheIcon();
    void hiddenWindowTellsWhatHappened();
    void hotkeyMessageOnlyWhenAllFail_data();
    void hotkeyMessageOnlyWhenAllFail();
    void shutdownRemovesIconAndReleasesRegisteredHotkeysFirst();
    void hotkeysRunTheirOperations_data();
    void hotkeysRunTheirOperations();
    void ctrlF3RecordsIntoTheHeldTake();
    void keysAndClicksWaitForTheNextEventPass();
    void trayClicks_data();
    void trayClicks();
    void trayMenuItems();
    void trayMenuRecordAndStop();
    void trayExitSavesOptionsBeforeTheShutdown();
    void minimizeNeverHidesWithoutATray_data();
    void minimizeNeverHidesWithoutATray();
    void trayOnStart_data();
    void trayOnStart();
};

void TestMainWindowTray::loadRegistersHotkeysThenAddsTheIcon()
{
    JournaledRig rig;
    auto w = rig.make();
    const QStringList entries = rig.journal.entries();
    // Hotkeys first, then the icon with its picture and tooltip, all before the options and the device.
    const QStringList expected{"hotkeys: register 0 Ctrl+F3",
                               "hotkeys: register 1 Ctrl+F4",
                               "hotkeys: register 2 Ctrl+F5",
                               "tray: add",
                               "tray: icon",
                               "tray: tooltip Right Click For Options"};
    // Only the first six entries are pinned; later ones may vary.
    QCOMPARE(entries.mid(0, expected.size()), expected);
    // indexOf gives -1 when the entry is missing, so this also fails if the device is never
    // closed.
    QVERIFY(entries.indexOf("device: close all") > expected.size() - 1);
    QVERIFY(rig.tray.iconSet);
    QVERIFY(!w->window()->windowIcon().isNull());
    // Each hotkey is registered under the name of the recorder operation it runs, ids 0 to 2 in
    // key order.
    QCOMPARE(rig.hotkeys.requested.at(0).name, QStringLiteral("dorecord"));
    QCOMPARE(rig.hotkeys.requested.at(1).name, QStringLiteral("dostop"));
    QCOMPARE(rig.hotkeys.requested.at(2).name, QStringLiteral("doreset"));
    // With every hotkey registered, no prompt of any kind is shown.
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestMainWindowTray::hotkeyMessageOnlyWhenAllFail_data()
{
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<bool>("told");
    QTest::newRow("all registered") << QList<int>{} << false;
    QTest::newRow("Ctrl+F4 held elsewhere") << QList<int>{1} << false;
    QTest::newRow("only Ctrl+F5 left") << QList<int>{0, 1} << false;
    // The message appears only when all three registrations fail; a single working key is enough
    // to stay silent.
    QTest::newRow("none registered") << QList<int>{0, 1, 2} << true;
}

void TestMainWindowTray::hotkeyMessageOnlyWhenAllFail()
{
    QFETCH(QList<int>, refused);
    QFETCH(bool, told);
    MainWindowRig rig;
    // The fake refuses registration for these ids.
    rig.hotkeys.refused = QSet<int>(refused.begin(), refused.end());
    auto w = rig.make();
    QCOMPARE(rig.prompts.count(kNoHotkey), told ? 1 : 0);
    if (told)
        QCOMPARE(rig.prompts.asked.at(0).icon, Prompts::Icon::Information);
    for (int id = 0; id < 3; ++id)
        QCOMPARE(w->hotkeyRegistered(id), !refused.contains(id));

    // The ones that work still run their operation.
    if (!refused.contains(2)) {
        rig.hotkeys.press(2);
        // QTRY waits, since a press runs only on a later event pass; the status text starts with a
        // space.
        QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Recorder Reset"));
    }
}

void TestMainWindowTray::shutdownRemovesIconAndReleasesRegisteredHotkeysFirst()
{
    JournaledRig rig;
    // With Ctrl+F4 refused, the release entries show that only the keys that were registered get
    // released.
    rig.hotkeys.refused = {1};
    auto w = rig.make();
    // Clearing the journal leaves only what the shutdown itself does.
    rig.journal.clear();
    w->shutdown(true);
    // The Ctrl+F4 that was never registered is not released; everything else follows as before.
    QCOMPARE(rig.journal.entries(),
             (QStringList{"tray: remove", "hotkeys: release 0", "hotkeys: release 2", "device: close capture",
                          "file: write settings9.INI", "file: write settingsxy.INI",
                          "file: write vrsettings.INI"}));
    // After the shutdown the tray icon is gone and no hotkey is held, either in the fake or in the
    // window's own record.
    QVERIFY(!rig.tray.added);
    QVERIFY(rig.hotkeys.registered.isEmpty());
    QVERIFY(!w->hotkeyRegistered(0));
}

void TestMainWindowTray::hotkeysRunTheirOperations_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("lastCommand");
    QTest::addColumn<QString>("status");
    QTest::newRow("Ctrl+F3 dorecord") << 0 << "record capture"
                                      << " Now Recording";
    QTest::newRow("Ctrl+F4 dostop") << 1 << "stop capture"
                                    << " Recording Stopped";
    // Reset ends by opening the device again, so the last command is the open.
    QTest::newRow("Ctrl+F5 doreset") << 2 << "open new type waveaudio alias capture"
                                     << " Recorder Reset";
}

void TestMainWindowTray::hotkeysRunTheirOperations()
{
    QFETCH(int, id);
    QFETCH(QString, lastCommand);
    QFETCH(QString, status);
    MainWindowRig rig;
    auto w = rig.make();
    // Clearing the log first makes last() the command that came from this press.
    rig.mci.clear();
    rig.hotkeys.press(id);
    QTRY_VERIFY(!rig.mci.withoutPoll().isEmpty());
    QCOMPARE(rig.mci.withoutPoll().last(), lastCommand);
    QCOMPARE(w->statusPanel()->LCD1()->lineText(2), status);
}

void TestMainWindowTray::ctrlF3RecordsIntoTheHeldTake()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->recorder()->dorecord();
    // Recording then stopping leaves a held take for Ctrl+F3 to continue.
    w->recorder()->dostop();
    rig.mci.clear();
    rig.hotkeys.press(0);
    QTRY_VERIFY(rig.mci.withoutPoll().contains("record capture"));
    // No reset first: the device is not closed and reopened, so the take goes on growing.
    QVERIFY(!rig.mci.withoutPoll().contains("close all"));
    QVERIFY(!rig.mci.withoutPoll().contains("open new type waveaudio alias capture"));
}

void TestMainWindowTray::keysAndClicksWaitForTheNextEventPass()
{
    MainWindowRig rig;
    auto w = rig.make();
    // Hiding first makes the left click's effect visible as a change of state.
    w->window()->hide();
    rig.mci.clear();
    rig.hotkeys.press(0);
    // Both are delivered before any event processing happens.
    rig.tray.click(SystemTray::Click::Left);
    // Nothing runs inside the code that delivered them...
    QVERIFY(!rig.mci.withoutPoll().contains("record capture"));
    QVERIFY(!w->window()->isVisible());
    // ...they run when the UI thread next dispatches events.
    QCoreApplication::processEvents();
    QVERIFY(rig.mci.withoutPoll().contains("record capture"));
    QVERIFY(w->window()->isVisible());
}

void TestMainWindowTray::trayClicks_data()
{
    QTest::addColumn<SystemTray::Click>("click");
    QTest::addColumn<bool>("warningOpen");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("menus");
    QTest::newRow("left click shows") << SystemTray::Click::Left << false << true << 0;
    QTest::newRow("right click pops the menu") << SystemTray::Click::Right << false << false << 1;
    QTest::newRow("double click is left alone") << SystemTray::Click::Double << false << false << 0;
    QTest::newRow("other buttons do nothing") << SystemTray::Click::Other << false << false << 0;
    QTest::newRow("left click during the large-file warning")
        << SystemTray::Click::Left << true << false << 0;
    QTest::newRow("right click during the large-file warning")
        << SystemTray::Click::Right << true << false << 0;
}

void TestMainWindowTray::trayClicks()
{
    QFETCH(SystemTray::Click, click);
    QFETCH(bool, warningOpen);
    QFETCH(bool, shown);
    QFETCH(int, menus);
    MainWindowRig rig;
    auto w = rig.make();
    // The window starts hidden in the tray, so a click that shows it is noticed.
    w->hideToTray();
    QVERIFY(!w->window()->isVisible());
    std::unique_ptr<LargeFileWarning> warning;
    if (warningOpen)
        warning = std::make_unique<LargeFileWarning>(&rig.settings, w->window());
    QCOMPARE(LargeFileWarningOpen(), warningOpen);

    rig.tray.click(click);
    // Tray clicks act only on the next event pass.
    QCoreApplication::processEvents();
    QCOMPARE(w->window()->isVisible(), shown);
    QCOMPARE(rig.tray.menuPopups, menus);
    if (menus)
        QCOMPARE(rig.tray.shownMenu.data(), w->trayMenu());
}

void TestMainWindowTray::trayMenuItems()
{
    MainWindowRig rig;
    auto w = rig.make();
    QMenu *menu = w->trayMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("mnutray"));
    QCOMPARE(menu->title(), QStringLiteral("File"));
    const QList<QAction *> items = menu->actions();
    // The four items in their order, and Vorlin's own Record On Sound and Recent Takes after Stop.
    QCOMPARE(items.size(), 6);
    QCOMPARE(items.at(0)->objectName(), QStringLiteral("reccy"));
    QCOMPARE(items.at(0)->text(), QStringLiteral("Record"));
    QCOMPARE(items.at(1)->objectName(), QStringLiteral("stop"));
    QCOMPARE(items.at(1)->text(), QStringLiteral("Stop"));
    QCOMPARE(items.at(2)->objectName(), QStringLiteral("recordOnSound"));
    QCOMPARE(items.at(2)->text(), QStringLiteral("Record On Sound"));
    QVERIFY(items.at(2)->isCheckable());
    QCOMPARE(items.at(3)->objectName(), QStringLiteral("recentTakes"));
    QCOMPARE(items.at(3)->text(), QStringLiteral("Recent Takes"));
    QCOMPARE(items.at(4)->objectName(), QStringLiteral("seoppy"));
    QVERIFY(items.at(4)->isSeparator());
    QCOMPARE(items.at(5)->objectName(), QStringLiteral("exity"));
    QCOMPARE(items.at(5)->text(), QStringLiteral("Exit"));

    // Recent Takes opens the window of the take log.
    items.at(3)->trigger();
    // QTRY is needed because the window may open only after the trigger returns.
    QTRY_VERIFY(w->recentTakesWindow() && w->recentTakesWindow()->isVisible());
}

void TestMainWindowTray::trayMenuRecordAndStop()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->recorder()->dorecord();
    w->recorder()->dostop();
    rig.mci.clear();
    // The items are found by object name, the same names checked in trayMenuItems.
    w->trayMenu()->findChild<QAction *>(QStringLiteral("reccy"))->trigger();
    QTRY_VERIFY(rig.mci.withoutPoll().contains("record capture"));
    // Record from the menu keeps the held take, like Ctrl+F3.
    QVERIFY(!rig.mci.withoutPoll().contains("close all"));
    // Record from the menu also writes the same status text as the hotkey.
    QCOMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));

    w->trayMenu()->findChild<QAction *>(QStringLiteral("stop"))->trigger();
    // QTRY waits for the stop to reach the device log.
    QTRY_COMPARE(rig.mci.withoutPoll().last(), QStringLiteral("stop capture"));
    QCOMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Recording Stopped"));
}

void TestMainWindowTray::trayExitSavesOptionsBeforeTheShutdown()
{
    JournaledRig rig;
    auto w = rig.make();
    // An open post-save window lets the test check that the exit closes it.
    w->showWavPostSaveWindow();
    auto *postSave = w->window()->findChild<WavPostSaveWindow *>();
    QVERIFY(postSave && postSave->isVisible());
    // The spy counts shutDownFinished, which must be emitted exactly once.
    QSignalSpy finished(w.get(), &Session::shutDownFinished);
    rig.journal.clear();

    w->trayMenu()->findChild<QAction *>(QStringLiteral("exity"))->trigger();
    // The exit finishes on a later event pass, so the test waits for the signal instead of
    // checking at once.
    QTRY_COMPARE(finished.size(), 1);
    // The options file first (the Options dialog unloads), then the shutdown in its order; the exit
    // button's own close and write are not part of it.
    QCOMPARE(
        rig.journal.entries(),
        (QStringList{"file: write vrsettings.INI", "tray: remove", "hotkeys: release 0", "hotkeys: release 1",
                     "hotkeys: release 2", "device: close capture", "file: write settings9.INI",
                     "file: write settingsxy.INI", "file: write vrsettings.INI"}));
    QVERIFY(!postSave->isVisible());
    // The settings file has contents after the shutdown, not just a journal entry.
    QVERIFY(!rig.file(QStringLiteral("settings9.INI")).isEmpty());

    // A click that was still on its way finds the window gone and does nothing.
    rig.tray.click(SystemTray::Click::Left);
    QCoreApplication::processEvents();
    QVERIFY(!w->window()->isVisible());
}

void TestMainWindowTray::minimizeNeverHidesWithoutATray_data()
{
    QTest::addColumn<bool>("trayAvailable");
    QTest::newRow("a tray to come back from") << true;
    QTest::newRow("no tray on this desktop") << false;
}

void TestMainWindowTray::minimizeNeverHidesWithoutATray()
{
    QFETCH(bool, trayAvailable);
    MainWindowRig rig;
    // Set before make() so the load sees whether a tray exists.
    rig.tray.available = trayAvailable;
    auto w = rig.make();
    w->window()->show();
    // The minimize button is found by its object name.
    XpBs *minimize = w->button(QStringLiteral("chameleonButton1"));
    // Two rounds show that the no-tray message is not repeated.
    for (int round = 0; round < 2; ++round) {
        minimize->click();
        if (trayAvailable) {
            QVERIFY(!w->window()->isVisible());
            rig.tray.click(SystemTray::Click::Left);
            // A left click on the tray brings the hidden window back for the next round.
            QTRY_VERIFY(w->window()->isVisible());
        } else {
            // Still on screen, as a minimized window the desktop's window list brings back.
            QVERIFY(w->window()->isVisible());
            QVERIFY(w->window()->isMinimized());
            // Restored by hand to stand in for the desktop's window list.
            w->window()->showNormal();
        }
    }
    // Told once why, however often it happens.
    const QStringList texts = rig.prompts.texts();
    QCOMPARE(texts.size(), trayAvailable ? 0 : 1);
    if (!trayAvailable) {
        // On failure, QVERIFY2 prints the actual prompt text.
        QVERIFY2(texts.at(0).contains("notification area"), qPrintable(texts.at(0)));
        QCOMPARE(rig.prompts.asked.at(0).icon, Prompts::Icon::Information);
    }
}

void TestMainWindowTray::trayOnStart_data()
{
    QTest::addColumn<bool>("trayAvailable");
    QTest::newRow("hidden in the tray") << true;
    QTest::newRow("no tray: started minimized") << false;
}

void TestMainWindowTray::trayOnStart()
{
    QFETCH(bool, trayAvailable);
    MainWindowRig rig;
    rig.tray.available = trayAvailable;
    // Written before make() so the load reads the tray-on-start flag.
    QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"), kTrayOnStart));
    auto w = rig.make();
    QVERIFY(w->Timer2000()->isActive());
    // The load starts Timer2000 with a 2000 ms interval; with a tray the window also stays hidden
    // during the load.
    QCOMPARE(w->Timer2000()->interval(), 2000);
    QCOMPARE(w->window()->isVisible(), !trayAvailable);

    // The launcher shows the window when the load is done; 2000 ms later it goes again.
    w->window()->show();
    QVERIFY(w->window()->isVisible());
    // The tick is called directly instead of waiting 2000 ms; it stops the timer, so it fires only
    // once.
    w->Timer2000Tick();
    QVERIFY(!w->Timer2000()->isActive());
    if (trayAvailable) {
        QVERIFY(!w->window()->isVisible());
        rig.tray.click(SystemTray::Click::Left);
        QTRY_VERIFY(w->window()->isVisible());
    } else {
        QVERIFY(w->window()->isVisible());
        QVERIFY(w->window()->isMinimized());
    }
    // Without a tray exactly one prompt is shown, and it is not the hotkey one, since all three
    // keys registered.
    QCOMPARE(rig.prompts.texts().size(), trayAvailable ? 0 : 1);
    QCOMPARE(countOf(rig.prompts.texts(), kNoHotkey), 0);
}

// Shown, the window says it all; hidden to the tray, an autosave, a timed stop and the end of an
// unattended run are told by desktop notifications.
void TestMainWindowTray::hiddenWindowTellsWhatHappened()
{
    MainWindowRig rig;
    auto w = rig.make();
    OptionsStore *o = w->options();
    // The autosave folder lies inside the rig's temporary folder.
    o->setOption(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
    o->setOption(Opt::Autosave, 1);
    // With conversion off, the autosaved takes keep the .wav extension checked below.
    o->setOption(Opt::AutoConvertMp3, 0);
    w->window()->show();
    // Notifications from the load are cleared, so only the ones from this test are counted.
    rig.tray.notifications.clear();
    w->recorder()->dorecord();
    w->recorder()->dostop();
    // While the window is shown, a saved take raises no notification.
    QCOMPARE(rig.tray.notifications, QStringList{});

    w->hideToTray();
    w->recorder()->dorecord();
    w->recorder()->dostop();
    // Once the window is hidden, the next saved take is announced.
    QCOMPARE(rig.tray.notifications, QStringList{"Vorlin: Saved autos2.wav"});
    w->recorder()->dorecord();
    // The timed recording's stop request is emitted directly rather than waiting for its timer.
    emit o->timedRecording()->dostopRequested();
    // mid(1) skips the earlier entry; the save is announced before the timed stop.
    QCOMPARE(rig.tray.notifications.mid(1), (QStringList{"Vorlin: Saved autos3.wav", "Vorlin: Timed recording stopped."}));
    // The take count given in the signal appears in the notification text.
    emit w->automation()->unattendedRunFinished(3);
    QCOMPARE(rig.tray.notifications.last(), QStringLiteral("Vorlin: Unattended recording finished after 3 takes."));
}

QTEST_MAIN(TestMainWindowTray)
#include "tst_mainwindowtray.moc"
