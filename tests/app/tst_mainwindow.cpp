/*
 * Builds the main window through MainWindowRig, whose scripted prompts, recorded device commands,
 * journal and files in a temporary folder let each test check what the window asked, sent to the
 * device and wrote, in order. The tests cover the first start and the settings files, the shutdown
 * paths with and without questions, unsaved and kept takes, and button names and keyboard focus.
 * They also cover the mixer and source wizard, dragging, the options window, help, autostart and
 * timed recording. Many tests clear the journal or the device log just before the step under test
 * and compare exact lists. withoutPoll drops the periodic length poll so those lists do not depend
 * on timing.
 */
#include "app/launcher.h"
#include "app/mainwindow.h"
#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/meterscale.h"
#include "controls/xpbs.h"
#include "convert/encoderrunner.h"
#include "core/recorder.h"
#include "core/recordfile.h"
#include "core/statuspanel.h"
#include "fakes/fakemixer.h"
#include "fakes/mainwindowrig.h"
#include "meter/levelmeter.h"
#include "options/moreoptionstab.h"
#include "options/optionsformstate.h"
#include "options/optionsstore.h"
#include "options/optionswindow.h"
#include "options/timedrecording.h"
#include "platform/appinfo.h"
#include "platform/desktop/autostart.h"
#include "platform/desktop/mixerlauncher.h"
#include "platform/desktop/prompts.h"
#include "testenv.h"
#include "windows/recenttakeswindow.h"
#include "windows/wavpostsavewindow.h"
#include "wizards/screenshotwindows.h"
#include "wizards/sourceselectionwizard.h"
#include "wizards/sourcewizardopener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared in full, prefixed with "prompt: question ", against what the shutdown asks when visible
// files sit in the autosave folder. Any change to the wording must be made here too.
const QString kExitQuestion = QStringLiteral(
    "You have saved files in the autosave directory. If you wish to keep these files, please copy them to "
    "another "
    "location to avoid them being overwritten next time the autosave feature is used. Would you like to open "
    "the "
    "autosave directory now? ( You can prevent this dialog from being shown in the future by clicking "
    "Options>Autosave and deselecting it.");

// The window's settings files, then the options file, as the journal sees them written.
const QStringList kSettingsWrites{"file: write settings9.INI", "file: write settingsxy.INI"};
// A shutdown writes the two window files and then the options file. The exit button's own write
// comes earlier and covers only the window files.
const QStringList kShutdownWrites = kSettingsWrites + QStringList{"file: write vrsettings.INI"};

// The Yes/No/Cancel question at exit. Pressing Record or Reset over an unsaved take asks a
// different "Discard it?" question.
const QString kUnsavedQuestion =
    QStringLiteral("The current recording has not been saved. Save it before exiting?");

// The journal without the length poll, which runs whenever the event loop does.
QStringList withoutPoll(const QStringList &entries)
{
    // Matched by prefix, so the poll entries are dropped whatever arguments follow.
    QStringList out;
    for (const QString &e : entries) {
        if (!e.startsWith(QLatin1String("device: set capture time format")) &&
            !e.startsWith(QLatin1String("device: status capture")))
            out << e;
    }
    return out;
}

} // namespace

namespace {
QString readMixerLog()
{
    // With the variable unset or the log not yet written, the result is empty, so a QTRY_COMPARE
    // on it keeps retrying until the mixer has logged.
    QFile log(QString::fromLocal8Bit(qgetenv("VORLIN_FAKE_MIXER_LOG")));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}
} // namespace

// The main window with the platform's move answered by the test: counts the requests for a move
// by the compositor or window manager.
class MoveWatchingWindow : public MainWindow
{
public:
    using MainWindow::MainWindow;
    // Counts the calls to startSystemMove, one per drag the window hands to the platform.
    int moveRequests = 0;
    // The answer the window gets back from each request; it stays true in these tests.
    bool platformMoves = true;

protected:
    // Overridden so that no real platform move starts during a test.
    bool startSystemMove() override
    {
        ++moveRequests;
        return platformMoves;
    }
};

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void firstStartGivesDefaultsAndMarker();
    void settingsFileBytesThroughTheWindow();
    void settingsFileRestoresOptionsColoursAndSize();
    void exitButtonWritesBothFilesTwice();
    void shutdownOrderAndLastValues();
    void exitQuestionOnlyForVisibleFiles_data();
    void exitQuestionOnlyForVisibleFiles();
    void shutdownWithoutQuestionsAsksNothing();
    void exitWithAnUnsavedTake_data();
    void exitWithAnUnsavedTake();
    void endWithoutQuestionsKeepsTheTake_data();
    void endWithoutQuestionsKeepsTheTake();
    void buttonsCarryNamesAndTooltips_data();
    void buttonsCarryNamesAndTooltips();
    void everyClickSoundGoesToTheGivenPlayer();
    void recordButtonResetsFirst();
    void recordAsksBeforeThrowingAnUnsavedTakeAway_data();
    void recordAsksBeforeThrowingAnUnsavedTakeAway();
    void keptTakeAtRecordResetOrTimedStart_data();
    void keptTakeAtRecordResetOrTimedStart();
    void mixerFailureSaysSo_data();
    void mixerFailureSaysSo();
    void mixerThatComesUpSaysNothing();
    void sourceWizardAtTheFirstStartOnly();
    void sourceWizardChangesNoOptionAndNoFile();
    void dragOnlyWithLeftButton();
    void dragHandlesAskThePlatformToMove_data();
    void dragHandlesAskThePlatformToMove();
    void storedPositionAndPinWrittenBack_data();
    void storedPositionAndPinWrittenBack();
    void optionsButtonShowsTheOptionsWindow();
    void unattendedYesShowsTheAutostopTab();
    void optionsChangedInTheWindowSurviveARestart();
    void shutdownUnloadsTheOptionsWindow();
    void helpHandsAnExistingPageToTheDesktop();
    void autostartEntryRewrittenWhenTheSettingsFileRestoresIt();
    void timedRecordingMakesOneTake_data();
    void timedRecordingMakesOneTake();
    void shownWindowTakesTheDesignSizes_data();
    void shownWindowTakesTheDesignSizes();
    void everyButtonAnswersTheKeyboard();
    void positionOffEveryScreenIsBroughtBack();
    void moreTabSettingsApplyAtOnce();
    void recentTakesFromTheWindow();
    void dialogsKeepTheDesktopLook();
};

void TestMainWindow::firstStartGivesDefaultsAndMarker()
{
    MainWindowRig rig;
    auto w = rig.make();
    // Without a settings file, the bars take their built-in colours.
    QCOMPARE(w->bar(0)->BarBackColor(), 16777215u);
    QCOMPARE(w->bar(1)->BarForeColor(), 0u);
    // The first start leaves this marker, a quoted "true" ending in CRLF.
    // sourceWizardAtTheFirstStartOnly relies on it on the second start.
    QCOMPARE(rig.file(QStringLiteral("first.INI")), QByteArray("\"true\"\r\n"));
    // The device is reset and a fresh capture opened before anything else is sent.
    QCOMPARE(rig.mci.commands, (QStringList{"close all", "open new type waveaudio alias capture"}));
    // No take is running (Timer3 stopped) while Timer5 already runs. Its tick, called directly
    // here rather than waited for, puts the welcome lines on LCD1.
    QVERIFY(!w->recorder()->Timer3()->isActive());
    QVERIFY(w->recorder()->Timer5()->isActive());
    w->recorder()->Timer5Tick();
    QCOMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Welcome to Vorlin"));
    QCOMPARE(w->statusPanel()->LCD1()->lineText(3), QStringLiteral(" Ready to record"));
}

void TestMainWindow::settingsFileBytesThroughTheWindow()
{
    MainWindowRig rig;
    auto w = rig.make();
    OptionsStore *o = w->options();
    o->setOption(Opt::AutostopBySize, 1);
    o->setOption(Opt::AutostopSizeMB, 700);
    o->setOption(Opt::AutostopByLength, 0);
    o->setOption(Opt::AutostopLengthMin, 70);
    o->setOption(Opt::AutoConvertMp3, 1);
    // Displays 0 and 1 get the same three colours; they appear twice in the written line, once for
    // each display.
    for (int i = 0; i < 2; ++i) {
        LcdDisplay *lcd = w->statusPanel()->display(i);
        lcd->setBacklightColor(14876158);
        lcd->setUnlitColor(12632256);
        lcd->setLitColor(986895);
    }
    // Only the height changes. The width in the written line stays the design value.
    w->window()->resize(w->window()->width(), 390);
    w->window()->move(80, 60);
    w->writeSettingsFiles();
    // A Wayland window cannot tell where it is: it writes back the position it was given, none at a
    // first start.
    const QByteArray leftTop = TestEnv::onWayland() ? "0,0" : "1200,900";
    const QByteArray topLeft = TestEnv::onWayland() ? "0,0" : "900,1200";
    // The leading 1,0,700,70 are the four autostop options set above: by size on, by length off,
    // 700 MB, 70 minutes.
    QCOMPARE(rig.file(QStringLiteral("settings9.INI")),
             "1,0,700,70,5850,5850," + leftTop +
                 ",#FALSE#,#TRUE#,5850,\"\",\"\",14876158,12632256,986895,"
                 "14876158,12632256,986895,0,0,0\r\n");
    // The second file holds the same position with top first, for example 900,1200.
    QCOMPARE(rig.file(QStringLiteral("settingsxy.INI")), topLeft + "\r\n");
}

void TestMainWindow::settingsFileRestoresOptionsColoursAndSize()
{
    MainWindowRig rig;
    // The first four fields give both autostop ticks on, a size of 250 and a length of 45. The
    // three colour fields follow the two quoted texts.
    QVERIFY(rig.writeFile(
        QStringLiteral("settings9.INI"),
        "1,1,250,45,5850,5850,1200,900,#TRUE#,#FALSE#,5850,\"kept\",\"small\",1052688,5197647,65280,"
        "1,2,3,0,0,0\r\n"));
    auto w = rig.make();
    OptionsStore *o = w->options();
    QCOMPARE(o->intOption(Opt::AutostopBySize), 1);
    QCOMPARE(o->intOption(Opt::AutostopByLength), 1);
    QCOMPARE(w->optionsForm()->labelText(OptionsControl::Label700), QStringLiteral("250"));
    QCOMPARE(w->optionsForm()->labelText(OptionsControl::Label900), QStringLiteral("45"));
    // All four displays take the one colour triple from the file, and both bars take its first
    // colour as their background.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w->statusPanel()->display(i)->BacklightColor(), 1052688u);
        QCOMPARE(w->statusPanel()->display(i)->UnlitColor(), 5197647u);
        QCOMPARE(w->statusPanel()->display(i)->LitColor(), 65280u);
    }
    QCOMPARE(w->bar(0)->BarBackColor(), 1052688u);
    QCOMPARE(w->bar(1)->BarBackColor(), 1052688u);
    // The quoted "small" field selects the compact design size.
    QCOMPARE(w->window()->size(), QSize(326, 197)); // 4890 x 2960 twips
    // On X11 the window starts where it was left (1200 x 900 twips); a compositor places it itself.
    if (!TestEnv::onWayland())
        QCOMPARE(w->window()->pos(), QPoint(80, 60));

    w->writeSettingsFiles();
    const QByteArray written = rig.file(QStringLiteral("settings9.INI"));
    // The two quoted text fields are carried through a rewrite unchanged.
    QVERIFY2(written.contains(",\"kept\",\"small\","), written.constData());
}

// A window left on a monitor that is not there any more starts on a screen there is, whole.
void TestMainWindow::positionOffEveryScreenIsBroughtBack()
{
    // A window that cannot be placed by the program has nothing to bring back.
    if (TestEnv::onWayland())
        QSKIP("A Wayland compositor places its windows itself.");
    MainWindowRig rig;
    // At 15 twips a pixel, 150000,90000 twips is 10000,6000 pixels, far to the right of and below
    // the origin.
    QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"),
                          "0,0,0,0,5835,5835,150000,90000,#TRUE#,#FALSE#,5835,\"\",\"\",0,0,0,0,0,0,0,0,0\r\n"));
    auto w = rig.make();
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    const QRect screen = w->window()->screen()->availableGeometry();
    // frameGeometry includes the title bar and border, so containment means the whole window,
    // decorations included, lies on the screen's usable area.
    QVERIFY2(screen.contains(w->window()->frameGeometry()),
             qPrintable(QStringLiteral("window at %1,%2 on a screen of %3 x %4")
                            .arg(w->window()->x())
                            .arg(w->window()->y())
                            .arg(screen.width())
                            .arg(screen.height())));
}

// What the More tab changes takes effect at once: the next autosave takes the name pattern (shown
// beforehand as the example), and a take log switched off logs nothing.
void TestMainWindow::moreTabSettingsApplyAtOnce()
{
    MainWindowRig rig;
    auto w = rig.make();
    OptionsStore *o = w->options();
    const QString folder = rig.dir.filePath(QStringLiteral("autosave"));
    o->setOption(Opt::AutosaveDir, folder);
    o->setOption(Opt::Autosave, 1);
    o->setOption(Opt::AutoConvertMp3, 0);
    QVERIFY(QDir().mkpath(folder));
    // With "Show 1.wav" already there, the pattern "Show %n" has to pick number 2.
    QVERIFY(rig.writeFile(QStringLiteral("autosave/Show 1.wav"), "an earlier take"));

    // Tab index 9 holds the More tab, whose widgets are then found by object name.
    w->optionsWindow()->showTab(9);
    MoreOptionsTab *more = w->optionsWindow()->moreTab();
    auto *pattern = more->findChild<QLineEdit *>(QStringLiteral("AutosaveNamePattern"));
    pattern->setText(QStringLiteral("Show %n"));
    // Emitted by hand because setText sends neither signal; these are what a user's typing and
    // leaving the field would send.
    emit pattern->textEdited(pattern->text());
    emit pattern->editingFinished();
    QCOMPARE(more->findChild<QLabel *>(QStringLiteral("NextAutosaveName"))->text(),
             QStringLiteral("Next autosave: Show 2.wav"));
    // Clicking flips the box from its starting state. The empty takes.log at the end shows the log
    // is off.
    more->findChild<QCheckBox *>(QStringLiteral("TakeLog"))->click();
    // The dBFS scale goes under the bars, as wide as they are.
    w->window()->show();
    // The scale stays hidden until its box on the More tab is ticked.
    QVERIFY(!w->window()->meterScale()->isVisible());
    more->findChild<QCheckBox *>(QStringLiteral("MeterDbScale"))->click();
    QVERIFY(w->window()->meterScale()->isVisible());
    // Retried because the scale's position is set once layout has run.
    QTRY_COMPARE(w->window()->meterScale()->x(), w->bar(0)->x());
    QCOMPARE(w->window()->meterScale()->width(), w->bar(0)->width());
    QVERIFY(w->window()->meterScale()->y() > w->bar(0)->y());
    w->optionsWindow()->hide();

    w->button(QStringLiteral("Command2"))->click();
    // Five seconds on the rig's clock give the take a length before Stop autosaves it.
    rig.clock.advance(5);
    w->button(QStringLiteral("Command3"))->click();
    // Exactly one save, under the new pattern's next free number, and the existing take is left
    // untouched.
    QCOMPARE(rig.mci.savedPaths, QStringList{folder + QStringLiteral("/Show 2.wav")});
    QVERIFY(rig.file(QStringLiteral("takes.log")).isEmpty());
    QCOMPARE(rig.file(QStringLiteral("autosave/Show 1.wav")), QByteArray("an earlier take"));
}

// Recent Takes from the window: Ctrl+H anywhere in it, and the Autosaves button's menu, which also
// opens the folder as a click does.
void TestMainWindow::recentTakesFromTheWindow()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    auto *key = w->window()->findChild<QShortcut *>(QStringLiteral("recentTakesKey"));
    QVERIFY(key);
    QCOMPARE(key->key(), QKeySequence(QStringLiteral("Ctrl+H")));
    // Emitting the signal runs the shortcut's handler without needing key delivery to an active
    // window.
    emit key->activated();
    QVERIFY(w->recentTakesWindow() && w->recentTakesWindow()->isVisible());
    w->recentTakesWindow()->hide();

    XpBs *autosaves = w->window()->button(QStringLiteral("chameleonbutton2"));
    // The button's actions make up its right-click menu, listed in the order they were added.
    QCOMPARE(autosaves->contextMenuPolicy(), Qt::ActionsContextMenu);
    QStringList items;
    for (QAction *a : autosaves->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Open Autosave Folder", "Recent Takes"}));
    autosaves->actions().at(1)->trigger();
    QVERIFY(w->recentTakesWindow()->isVisible());
    autosaves->actions().at(0)->trigger();
    // The folder action hands the current autosave folder to the desktop, as a click on the button
    // does.
    QCOMPARE(rig.desktop.folders, QStringList{w->options()->textOption(Opt::AutosaveDir)});
}

void TestMainWindow::exitButtonWritesBothFilesTwice()
{
    MainWindowRig rig;
    auto w = rig.make();
    // Cleared so that only the exit's own entries are compared.
    rig.journal.clear();
    w->command6();
    // The button's own close and write, then the shutdown's.
    QCOMPARE(rig.journal.entries(), QStringList{"device: close capture"} + kSettingsWrites +
                                        QStringList{"device: close capture"} + kShutdownWrites);
    QVERIFY(!rig.file(QStringLiteral("settings9.INI")).isEmpty());
    QVERIFY(!rig.file(QStringLiteral("settingsxy.INI")).isEmpty());
    QVERIFY(!rig.file(QStringLiteral("vrsettings.INI")).isEmpty());
}

void TestMainWindow::shutdownOrderAndLastValues()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->options()->setOption(Opt::AutostopByLength, 1);
    w->options()->setOption(Opt::AutostopLengthMin, 33);
    w->options()->setOption(Opt::Autosave, 1);
    // Starts a take, so the shutdown has an unsaved take to ask about.
    w->recorder()->dorecord();
    w->showWavPostSaveWindow();
    auto *postSave = w->window()->findChild<WavPostSaveWindow *>();
    QVERIFY(postSave && postSave->isVisible());
    QSignalSpy finished(w.get(), &Session::shutDownFinished);
    // No to the Yes/No/Cancel question discards the take, shown by "device: close all" following
    // the question.
    rig.prompts.cancelAnswers << Prompts::Answer::No;
    rig.journal.clear();
    w->shutdown(true);

    // The take being recorded is the one question (its discard closes the device's take); the device is
    // closed before anything is written.
    QCOMPARE(rig.journal.entries(), (QStringList{"prompt: question " + kUnsavedQuestion, "device: close all",
                                                 "device: close capture"} +
                                     kShutdownWrites));
    // Every timer of the recorder, automation, meter and encoder is stopped, as is the
    // timed-recording clock.
    QVERIFY(!w->recorder()->Timer2()->isActive());
    QVERIFY(!w->recorder()->Timer3()->isActive());
    QVERIFY(!w->automation()->Timer4()->isActive());
    QVERIFY(!w->recorder()->Timer5()->isActive());
    QVERIFY(!w->levelMeter()->Timer6()->isActive());
    QVERIFY(!w->encoderRunner()->Timer7()->isActive());
    QVERIFY(!w->options()->timedRecording()->isClockRunning());
    QVERIFY(!postSave->isVisible());
    QVERIFY(!w->window()->isVisible());
    QCOMPARE(finished.size(), 1);

    // Both files hold the values of the moment of exit.
    QVERIFY(rig.file(QStringLiteral("settings9.INI")).startsWith("0,1,700,33,"));
    const QByteArray optionsFile = rig.file(QStringLiteral("vrsettings.INI"));
    const RecordFile options = RecordFile::parse(optionsFile);
    // The options file holds 24 records. Indices 1, 18 and 20 carry the three options set above.
    QCOMPARE(options.count(), 24);
    QVERIFY2(options.integer(1) == 1, optionsFile.constData());   // OptAutosave
    QVERIFY2(options.integer(18) == 1, optionsFile.constData());  // OptAutostopByLength
    QVERIFY2(options.integer(20) == 33, optionsFile.constData()); // OptAutostopLengthMin

    // The next start reads what this one wrote.
    auto next = rig.make();
    QCOMPARE(next->options()->intOption(Opt::AutostopLengthMin), 33);
    QCOMPARE(next->options()->intOption(Opt::Autosave), 1);
}

void TestMainWindow::exitQuestionOnlyForVisibleFiles_data()
{
    QTest::addColumn<bool>("warnOn");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("asked");
    // Only a visible file counts: a dotfile alone raises no question, and switching the warning
    // off silences it even with a take present.
    QTest::newRow("empty folder") << true << QString() << false;
    QTest::newRow("hidden file only") << true << ".hidden" << false;
    QTest::newRow("a take") << true << "autos1.wav" << true;
    QTest::newRow("warning switched off") << false << "autos1.wav" << false;
}

void TestMainWindow::exitQuestionOnlyForVisibleFiles()
{
    QFETCH(bool, warnOn);
    QFETCH(QString, file);
    QFETCH(bool, asked);

    MainWindowRig rig;
    auto w = rig.make();
    const QString folder = rig.dir.filePath(QStringLiteral("autosave"));
    QDir().mkpath(folder);
    w->options()->setOption(Opt::AutosaveDir, folder);
    w->options()->setOption(Opt::WarnAutosavedOnExit, warnOn ? 1 : 0);
    if (!file.isEmpty())
        QVERIFY(rig.writeFile(QStringLiteral("autosave/") + file, "x"));
    // Yes to the folder question makes the shutdown hand the folder to the desktop.
    rig.prompts.answers << true;
    rig.journal.clear();
    w->shutdown(true);

    // Asked first, while the take is still open; a Yes opens the folder.
    QStringList expected;
    // When asked, the question and the folder come first, before the device is closed and the
    // files written.
    if (asked)
        expected << QStringLiteral("prompt: question ") + kExitQuestion
                 << QStringLiteral("desktop: open folder ") + folder;
    expected << QStringLiteral("device: close capture") << kShutdownWrites;
    QCOMPARE(rig.journal.entries(), expected);
}

void TestMainWindow::shutdownWithoutQuestionsAsksNothing()
{
    MainWindowRig rig;
    auto w = rig.make();
    // A first start autosaves into the recordings folder, which it does not make before it is used.
    const QString folder = w->options()->textOption(Opt::AutosaveDir);
    // On a first start, the autosave folder defaults to the rig's recordings folder.
    QCOMPARE(folder, rig.services.recordingsDir);
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QDir().mkpath(folder));
    // The relative path is the recordings folder inside the rig's directory, as the exists check
    // confirms.
    QVERIFY(rig.writeFile(QStringLiteral("Music/Vorlin/autos1.wav"), "x"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/autos1.wav")));
    rig.journal.clear();
    // With false, nothing is asked even though a visible take sits in the autosave folder.
    w->shutdown(false);
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(rig.journal.entries(), QStringList{"device: close capture"} + kShutdownWrites);
    QVERIFY(!rig.file(QStringLiteral("vrsettings.INI")).isEmpty());
}

void TestMainWindow::exitWithAnUnsavedTake_data()
{
    QTest::addColumn<QString>("how");    // "exit button", "window closed", "tray exit"
    QTest::addColumn<bool>("recording"); // else stopped and not saved
    QTest::addColumn<int>("answer");     // Prompts::Answer
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer; empty cancels it
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<QString>("outcome"); // "saved", "autosaved", "discarded", "kept running"

    const int yes = int(Prompts::Answer::Yes);
    const int no = int(Prompts::Answer::No);
    const int cancel = int(Prompts::Answer::Cancel);
    // Yes opens the save dialog, and the take is saved to takes/take.wav.
    QTest::newRow("recording, Yes") << "exit button" << true << yes << "take.wav" << false << false
                                    << "saved";
    QTest::newRow("recording, No") << "exit button" << true << no << "" << false << false << "discarded";
    QTest::newRow("recording, Cancel")
        << "exit button" << true << cancel << "" << false << false << "kept running";
    // With autosave on, Yes stops and autosaves the take to autos1.wav without a save dialog.
    QTest::newRow("recording, Yes, autosave on")
        << "exit button" << true << yes << "" << false << true << "autosaved";
    // An empty file name cancels the save dialog, and the program keeps running.
    QTest::newRow("recording, Yes, save dialog cancelled")
        << "exit button" << true << yes << "" << false << false << "kept running";
    // The injected save failure reports an error and the program stays open with the take.
    QTest::newRow("stopped, Yes, save failed")
        << "exit button" << false << yes << "take.wav" << true << false << "kept running";
    QTest::newRow("window closed, stopped, Yes")
        << "window closed" << false << yes << "take.wav" << false << false << "saved";
    QTest::newRow("window closed, recording, Cancel")
        << "window closed" << true << cancel << "" << false << false << "kept running";
    QTest::newRow("tray exit, stopped, No")
        << "tray exit" << false << no << "" << false << false << "discarded";
    QTest::newRow("tray exit, recording, Cancel")
        << "tray exit" << true << cancel << "" << false << false << "kept running";
}

void TestMainWindow::exitWithAnUnsavedTake()
{
    QFETCH(QString, how);
    QFETCH(bool, recording);
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, saveFails);
    QFETCH(bool, autosave);
    QFETCH(QString, outcome);

    MainWindowRig rig;
    auto w = rig.make();
    const QString folder = rig.dir.filePath(QStringLiteral("autosave"));
    w->options()->setOption(Opt::AutosaveDir, folder);
    w->options()->setOption(Opt::Autosave, autosave ? 1 : 0);
    w->options()->setOption(Opt::WarnAutosavedOnExit, 1);
    w->options()->setOption(Opt::AutoConvertMp3, 0);
    w->options()->setOption(Opt::OutputWav, true);
    w->options()->setOption(Opt::OutputWav, true);
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    w->button(QStringLiteral("Command2"))->click();
    if (!recording)
        w->button(QStringLiteral("Command3"))->click();
    QVERIFY(w->recorder()->hasUnsavedTake());
    rig.mci.writeFiles = true;
    // The device answers "save capture" with this error code instead of success.
    if (saveFails)
        rig.mci.failures.insert(QStringLiteral("save capture"), 275);
    // An empty saveAs leaves the file name empty, which the scripted save dialog treats as a
    // cancel.
    const QString saved = saveAs.isEmpty() ? QString() : rig.dir.filePath(QStringLiteral("takes/") + saveAs);
    QDir().mkpath(rig.dir.filePath(QStringLiteral("takes")));
    rig.prompts.fileNames << saved;
    rig.prompts.cancelAnswers << Prompts::Answer(answer);
    // No to the autosave folder's question, should it come, so no folder is opened.
    rig.prompts.answers << false; // the autosave folder's question, when it comes
    QSignalSpy finished(w.get(), &Session::shutDownFinished);
    rig.prompts.asked.clear();
    rig.journal.clear();

    // close() returns whether the window really closed, so a refused close leaves this false.
    bool closed = false;
    if (how == QLatin1String("exit button"))
        w->button(QStringLiteral("command6"))->click();
    else if (how == QLatin1String("window closed"))
        closed = w->window()->close();
    else
        w->shutdown(true);

    // Asked before anything else happened.
    const QStringList journal = withoutPoll(rig.journal.entries());
    QVERIFY(!journal.isEmpty());
    QCOMPARE(journal.first(), "prompt: question " + kUnsavedQuestion);
    QCOMPARE(rig.prompts.asked.first().buttons, (QStringList{"Yes", "No", "Cancel"}));
    // On any path with an answer, nothing is set aside for recovery.
    QCOMPARE(rig.mci.takesKept, 0);

    const QStringList devices = withoutPoll(rig.journal.entriesOf(QStringLiteral("device")));
    if (outcome == QLatin1String("kept running")) {
        QCOMPARE(finished.size(), 0);
        QVERIFY(!w->isShutDown());
        QVERIFY(w->window()->isVisible());
        QCOMPARE(closed, false);
        QVERIFY(w->recorder()->hasUnsavedTake());
        // Nothing of the take was closed, and a recording goes on unless the user's Yes stopped it.
        for (const QString &command : devices)
            QVERIFY2(!command.startsWith(QLatin1String("close")), qPrintable(command));
        // Cancel leaves a recording going. A Yes stops the take before the save dialog, so a
        // cancelled dialog or a failed save leaves it stopped.
        QCOMPARE(w->recorder()->Timer3()->isActive(), recording && answer != int(Prompts::Answer::Yes));
        QVERIFY(rig.mci.savedPaths.isEmpty());
        // A failed save ends with the error message as the last prompt.
        if (saveFails)
            QVERIFY(
                rig.prompts.texts().last().startsWith(QLatin1String("The recording could not be saved to:")));
        return;
    }

    QCOMPARE(finished.size(), 1);
    QVERIFY(w->isShutDown());
    QVERIFY(!w->window()->isVisible());
    if (how == QLatin1String("window closed"))
        QVERIFY(closed);
    if (outcome == QLatin1String("discarded")) {
        // A discarded take is dropped by resetting the device before anything else.
        QCOMPARE(devices.first(), QStringLiteral("close all"));
        QVERIFY(rig.mci.savedPaths.isEmpty());
    } else if (outcome == QLatin1String("saved")) {
        QCOMPARE(rig.mci.savedPaths, QStringList{saved});
        QVERIFY(QFile::exists(saved));
        // A running take is stopped before it is saved.
        if (recording)
            QCOMPARE(devices.first(), QStringLiteral("stop capture"));
    } else {
        // Stopped as the Stop button stops, it was autosaved; no save dialog.
        QVERIFY(devices.contains(QStringLiteral("stop capture")));
        QCOMPARE(rig.mci.savedPaths, QStringList{folder + QStringLiteral("/autos1.wav")});
        QCOMPARE(rig.prompts.count(kExitQuestion), 1); // the autosave folder's question still follows
    }
    // In the discarded and autosaved outcomes, no save dialog was shown.
    for (const ScriptedPrompts::Asked &a : rig.prompts.asked)
        QVERIFY(a.kind != QLatin1String("save") || outcome == QLatin1String("saved"));
}

void TestMainWindow::endWithoutQuestionsKeepsTheTake_data()
{
    QTest::addColumn<QString>("take");
    QTest::addColumn<int>("kept");
    // An unsaved take, whether running or stopped, is kept for recovery. A saved take or no take
    // leaves nothing to keep.
    QTest::newRow("recording") << "recording" << 1;
    QTest::newRow("stopped, not saved") << "stopped" << 1;
    QTest::newRow("saved") << "saved" << 0;
    QTest::newRow("none") << "none" << 0;
}

void TestMainWindow::endWithoutQuestionsKeepsTheTake()
{
    QFETCH(QString, take);
    QFETCH(int, kept);
    MainWindowRig rig;
    auto w = rig.make();
    w->options()->setOption(Opt::OutputWav, true);
    if (take != QLatin1String("none"))
        w->button(QStringLiteral("Command2"))->click();
    if (take == QLatin1String("stopped") || take == QLatin1String("saved"))
        w->button(QStringLiteral("Command3"))->click();
    if (take == QLatin1String("saved")) {
        // The scripted dialog gives this name to the Save button's dialog.
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("saved.wav"));
        w->button(QStringLiteral("command5"))->click();
        QVERIFY(!w->recorder()->hasUnsavedTake());
    }
    rig.prompts.asked.clear();
    rig.journal.clear();
    w->shutdown(false);
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(rig.mci.takesKept, kept);
    // Kept before the device is closed, so that closing cannot discard it; then the usual end.
    const QStringList keep = kept ? QStringList{"device: keep take for recovery"} : QStringList();
    QCOMPARE(withoutPoll(rig.journal.entries()),
             keep + QStringList{"device: close capture"} + kShutdownWrites);
    QVERIFY(w->isShutDown());
}

void TestMainWindow::buttonsCarryNamesAndTooltips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("Command2") << "Command2"
                              << "Enable recording";
    QTest::newRow("Command3") << "Command3"
                              << "Stop the recording";
    QTest::newRow("Command4") << "Command4"
                              << "Playback the recording";
    QTest::newRow("command5") << "command5"
                              << "Save a recording to disk";
    QTest::newRow("Command1") << "Command1"
                              << "Reset the recorder ready for new recording";
    QTest::newRow("command7") << "command7"
                              << "Select and adjust recording source/level";
    QTest::newRow("command9") << "command9"
                              << "Open the recording wizard";
    QTest::newRow("chameleonbutton4") << "chameleonbutton4"
                                      << "Select a recording profile";
    QTest::newRow("command11") << "command11"
                               << "Program and recording options";
    QTest::newRow("chameleonbutton2") << "chameleonbutton2"
                                      << "Open the autosave directory";
    QTest::newRow("command10") << "command10"
                               << "Convert a Wav file to an Mp3";
    QTest::newRow("command12") << "command12"
                               << "Convert an Mp3 to a Wav file";
    QTest::newRow("XpBs1") << "XpBs1"
                           << "Open The Helpfile";
    QTest::newRow("chameleonButton1") << "chameleonButton1"
                                      << "Minimize";
    QTest::newRow("command6") << "command6"
                              << "Exit The Program";
}

void TestMainWindow::buttonsCarryNamesAndTooltips()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    MainWindowRig rig;
    auto w = rig.make();
    // Checked for null first so a missing button names itself in the failure.
    XpBs *b = w->button(name);
    QVERIFY2(b, qPrintable(name));
    // The accessible name carries the same text as the tooltip.
    QCOMPARE(b->toolTip(), tip);
    QCOMPARE(b->accessibleName(), tip);
}

void TestMainWindow::everyClickSoundGoesToTheGivenPlayer()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->showWavPostSaveWindow();
    auto *postSave = w->window()->findChild<WavPostSaveWindow *>();
    QVERIFY(postSave);
    // The main window's own buttons, the Options window's and the post-save window's.
    for (QWidget *window : {static_cast<QWidget *>(w->window()), static_cast<QWidget *>(w->optionsWindow()),
                            static_cast<QWidget *>(postSave)}) {
        const QList<XpBs *> buttons = window->findChildren<XpBs *>();
        QVERIFY(!buttons.isEmpty());
        for (XpBs *b : buttons)
            QVERIFY2(b->soundPlayer() == &rig.soundPlayer, qPrintable(b->objectName()));
    }
}

void TestMainWindow::recordButtonResetsFirst()
{
    MainWindowRig rig;
    auto w = rig.make();
    // Cleared so that only Record's commands are compared.
    rig.mci.clear();
    w->button(QStringLiteral("Command2"))->click();
    const QStringList cmds = rig.mci.withoutPoll();
    // Record first resets the device as at the first start, and recording is its last command.
    QCOMPARE(cmds.mid(0, 2), (QStringList{"close all", "open new type waveaudio alias capture"}));
    QCOMPARE(cmds.last(), QStringLiteral("record capture"));
    // The take number set to 3 during the take is back at 1 after Stop.
    w->automation()->setTakeNumber(3);
    w->button(QStringLiteral("Command3"))->click();
    QCOMPARE(w->automation()->takeNumber(), 1);
}

void TestMainWindow::recordAsksBeforeThrowingAnUnsavedTakeAway_data()
{
    QTest::addColumn<QString>("take"); // what became of the first take before Record is pressed again
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("recordsAgain");
    QTest::newRow("stopped, not saved: Yes discards and records") << "stopped" << true << true << true;
    QTest::newRow("stopped, not saved: No keeps it") << "stopped" << false << true << false;
    QTest::newRow("still recording: No keeps it going") << "recording" << false << true << false;
    // A saved or autosaved take leaves nothing to lose, so Record goes ahead without asking.
    QTest::newRow("saved: nothing to ask") << "saved" << true << false << true;
    QTest::newRow("autosaved: nothing to ask") << "autosaved" << true << false << true;
}

void TestMainWindow::recordAsksBeforeThrowingAnUnsavedTakeAway()
{
    QFETCH(QString, take);
    QFETCH(bool, answer);
    QFETCH(bool, asks);
    QFETCH(bool, recordsAgain);
    MainWindowRig rig;
    auto w = rig.make();
    w->options()->setOption(Opt::AutoConvertMp3, 0);
    if (take == QLatin1String("autosaved")) {
        w->options()->setOption(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("auto")));
        w->options()->setOption(Opt::Autosave, 1);
    }
    rig.mci.writeFiles = true;
    // The device reports 176400 bytes, one second at the format's rate, so the take is not empty.
    rig.mci.lengthBytes = 176400;
    w->button(QStringLiteral("Command2"))->click();
    if (take != QLatin1String("recording"))
        w->button(QStringLiteral("Command3"))->click();
    if (take == QLatin1String("saved")) {
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
        // dosave returns true when the save succeeded.
        QVERIFY(w->recorder()->dosave());
    }
    rig.prompts.asked.clear();
    // The answer to the "Discard it?" question: true discards, false keeps.
    rig.prompts.answers << answer;
    rig.mci.clear();

    w->button(QStringLiteral("Command2"))->click();
    QCOMPARE(rig.prompts.texts(),
             asks ? QStringList{"The current recording has not been saved. Discard it?"} : QStringList{});
    const QStringList commands = rig.mci.withoutPoll();
    if (recordsAgain) {
        QVERIFY(!commands.isEmpty());
        QCOMPARE(commands.first(), QStringLiteral("close all"));
        QCOMPARE(commands.last(), QStringLiteral("record capture"));
    } else {
        // Kept as it was: not a command reached the device.
        QCOMPARE(commands, QStringList{});
        QVERIFY(w->recorder()->hasUnsavedTake());
    }
}

void TestMainWindow::keptTakeAtRecordResetOrTimedStart_data()
{
    QTest::addColumn<QString>("start"); // a button, or "timed" for the timed-recording clock
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("commands");
    // The reset that Record and Reset both start with. Record then sets the 44100 Hz stereo 16-bit
    // format and records.
    const QStringList reopen{"close all", "open new type waveaudio alias capture"};
    const QString format = QStringLiteral(
        "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400");
    QTest::newRow("Record, Yes: reset and record")
        << "Command2" << true << reopen + QStringList{format, "record capture"};
    QTest::newRow("Record, No: nothing") << "Command2" << false << QStringList{};
    QTest::newRow("Reset, Yes") << "Command1" << true << reopen;
    QTest::newRow("Reset, No") << "Command1" << false << QStringList{};
    // A timed start over a kept take does not start and asks nothing.
    QTest::newRow("timed start: not started, nothing asked") << "timed" << true << QStringList{};
}

void TestMainWindow::keptTakeAtRecordResetOrTimedStart()
{
    QFETCH(QString, start);
    QFETCH(bool, answer);
    QFETCH(QStringList, commands);
    MainWindowRig rig;
    auto w = rig.make();
    w->button(QStringLiteral("Command2"))->click();
    w->button(QStringLiteral("Command3"))->click();
    // The failed save leaves the take kept, which hasKeptTake confirms.
    rig.mci.failures.insert(QStringLiteral("save capture"), 276);
    rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
    w->recorder()->dosave();
    QVERIFY(w->recorder()->hasKeptTake());
    w->automation()->setTakeNumber(2);
    rig.prompts.asked.clear();
    rig.prompts.answers << answer;
    rig.mci.clear();

    if (start == QLatin1String("timed"))
        emit w->options()->timedRecording()->dorecordRequested();
    else
        w->button(start)->click();
    QCOMPARE(rig.mci.withoutPoll(), commands);
    const bool asks = start != QLatin1String("timed");
    QCOMPARE(rig.prompts.texts(),
             asks ? QStringList{"The current recording has not been saved. Discard it?"} : QStringList{});
    // The take stays kept exactly when no command reached the device.
    QCOMPARE(w->recorder()->hasKeptTake(), commands.isEmpty());
    // Only Reset with Yes sets the take number back from 2 to 1.
    QCOMPARE(w->automation()->takeNumber(), start == QLatin1String("Command1") && answer ? 1 : 2);
    if (start == QLatin1String("timed"))
        QCOMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Take Not Saved"));
}

void TestMainWindow::mixerFailureSaysSo_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("mixer missing") << false;
    QTest::newRow("mixer exits with an error at once") << true;
}

void TestMainWindow::mixerFailureSaysSo()
{
    QFETCH(bool, present);
    FakeMixer mixer(present ? FakeMixer::Kind::Present : FakeMixer::Kind::Missing);
    // Makes the present mixer exit with status 1 as soon as it starts.
    mixer.exitWith("1");
    MainWindowRig rig;
    auto w = rig.make();
    w->button(QStringLiteral("command7"))->click();
    // Retried because the failure is reported only after the mixer process has failed or exited.
    QTRY_COMPARE(rig.prompts.texts(),
                 QStringList{QStringLiteral(
                     "Could not open the Mixer. If your Soundcard uses it's own mixing panel, you "
                     "will need to set your desired recording source from there.")});
    // The failure is told with the information icon.
    QCOMPARE(rig.prompts.asked[0].icon, Prompts::Icon::Information);
    if (present)
        QCOMPARE(mixer.starts(), QStringList{QStringLiteral("--tab=4")});
}

void TestMainWindow::mixerThatComesUpSaysNothing()
{
    FakeMixer mixer;
    // Keeps the mixer running for 30 seconds, well past the launcher's watch.
    mixer.runFor(30);
    MainWindowRig rig;
    auto w = rig.make();
    w->button(QStringLiteral("command7"))->click();
    QTRY_VERIFY(mixer.running());
    QCOMPARE(mixer.starts(), QStringList{QStringLiteral("--tab=4")});
    // Ends the launcher's watch for an early exit, so a mixer still running is taken as a success
    // and raises no prompt.
    w->window()->findChild<MixerLauncher *>()->endWatches(); // its first second is over
    QCoreApplication::processEvents();
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestMainWindow::sourceWizardAtTheFirstStartOnly()
{
    MainWindowRig rig;
    {
        // The load shows the wizard and gives it the focus; the launcher then asks for it again and
        // gets the same one.
        auto w = rig.make();
        // QPointer turns null if the wizard is deleted, so the later comparisons catch a replaced
        // wizard.
        QPointer<SourceSelectionWizard> wizard = w->sourceWizard()->wizard();
        QVERIFY(wizard);
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->currentPage(), SourceSelectionWizard::Page::S);
        // On Wayland the compositor alone gives the keyboard focus (the headless one has no keyboard).
        if (!TestEnv::onWayland())
            QTRY_COMPARE(QApplication::activeWindow(), wizard.data());

        Launcher launcher(&rig.settings, w->window());
        connect(&launcher, &Launcher::sourceWizardRequested, w.get(), &Session::showSourceWizard);
        // The launcher's tick at the first start stores the tips setting and asks for the wizard
        // again.
        launcher.tick();
        QCOMPARE(rig.settings.values.value(QStringLiteral("Options/Show Tips at Startup")).toString(),
                 QStringLiteral("0"));
        QVERIFY(w->window()->isVisible());
        QCOMPARE(w->sourceWizard()->wizard(), wizard.data());
        // The second request brought the same wizard forward; no second one was made.
        QCOMPARE(w->window()->findChildren<SourceSelectionWizard *>().size(), 1);
        // Ends the first session inside the block, so the second start finds its files.
        w->shutdown(false);
    }

    // The first-start marker now exists, so neither the load nor the launcher opens the wizard.
    auto w = rig.make();
    Launcher launcher(&rig.settings, w->window());
    connect(&launcher, &Launcher::sourceWizardRequested, w.get(), &Session::showSourceWizard);
    QSignalSpy asked(&launcher, &Launcher::sourceWizardRequested);
    launcher.tick();
    QCOMPARE(asked.count(), 0);
    QVERIFY(!w->sourceWizard()->wizard());
    QVERIFY(w->window()->findChildren<SourceSelectionWizard *>().isEmpty());
    QVERIFY(w->window()->isVisible());

    // The Options window's button opens it whenever asked.
    w->showSourceWizard();
    QVERIFY(w->sourceWizard()->wizard()->isVisible());
}

void TestMainWindow::sourceWizardChangesNoOptionAndNoFile()
{
    // With the mixer missing, each mixer launch on a page fails, which reveals that page's
    // get-mixer button.
    FakeMixer missing(FakeMixer::Kind::Missing);
    MainWindowRig rig;
    auto w = rig.make();
    const QByteArray optionsBefore = rig.file(QStringLiteral("vrsettings.INI"));
    rig.journal.clear();
    rig.mci.clear();
    // Each pair is the page-S button that leads to a page and the name of that page's get-mixer
    // button.
    const QList<QPair<QString, QString>> pages{{"microphone", "getMixerM"}, {"otherSource", "getMixerO"}};
    for (const auto &[choice, getMixer] : pages) {
        SourceSelectionWizard *wizard = w->sourceWizard()->open();
        wizard->button(choice)->click();
        const QList<QAbstractButton *> buttons = wizard->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : buttons) {
            // Every visible button is clicked except the finish ones, which would close the wizard
            // before its page had been exercised.
            if (b->isVisibleTo(wizard) && !b->objectName().startsWith(QLatin1String("finish")))
                b->click();
        }
        // Retried because the button appears only once the failed launch has been reported.
        QTRY_VERIFY(!wizard->button(getMixer)->isHidden());
        wizard->button(getMixer)->click();
        wizard->close();
        // The wizard deletes itself when closed; the opener's pointer goes null once the event
        // loop has run.
        QTRY_VERIFY(!w->sourceWizard()->wizard());
    }
    // Nothing written, no setting stored, the recorder left alone (its length poll aside).
    const QStringList entries = rig.journal.entries();
    for (const QString &entry : entries) {
        QVERIFY2(!entry.startsWith(QLatin1String("file: ")) && !entry.startsWith(QLatin1String("settings: ")),
                 qPrintable(entry));
    }
    QCOMPARE(rig.mci.withoutPoll(), QStringList());
    // One failure message per page.
    QCOMPARE(rig.prompts.count(SourceSelectionWizard::mixerFailureText()), 2);
    // Across both pages, the test sound was played once, from the file in the rig's directory.
    QCOMPARE(rig.soundPlayer.played, QStringList{rig.dir.filePath(QStringLiteral("test.wav"))});
    QCOMPARE(rig.file(QStringLiteral("vrsettings.INI")), optionsBefore);
}

void TestMainWindow::dragOnlyWithLeftButton()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->window()->move(100, 100);
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    const QPoint start = w->window()->pos();
    QTest::mousePress(w->window(), Qt::RightButton, {}, QPoint(5, 100));
    // The move carries the held right button in its buttons state, as a drag would.
    QMouseEvent moveRight(QEvent::MouseMove, QPointF(45, 120), w->window()->mapToGlobal(QPointF(45, 120)), Qt::NoButton,
                          Qt::RightButton, {});
    QApplication::sendEvent(w->window(), &moveRight);
    QTest::mouseRelease(w->window(), Qt::RightButton, {}, QPoint(45, 120));
    QCOMPARE(w->window()->pos(), start);

    QTest::mousePress(w->window(), Qt::LeftButton, {}, QPoint(5, 100));
    QMouseEvent moveLeft(QEvent::MouseMove, QPointF(45, 120), w->window()->mapToGlobal(QPointF(45, 120)), Qt::NoButton,
                         Qt::LeftButton, {});
    QApplication::sendEvent(w->window(), &moveLeft);
    QTest::mouseRelease(w->window(), Qt::LeftButton, {}, QPoint(45, 120));
    // A left drag moves the window by the pointer's travel, 45−5 by 120−100, that is 40 by 20.
    QCOMPARE(w->window()->pos(), start + QPoint(40, 20));
}

void TestMainWindow::dragHandlesAskThePlatformToMove_data()
{
    QTest::addColumn<QString>("handle"); // a child's name; empty: the window's background
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("moveRequests");
    // Only the left button on the background, the title image or the side pictures asks for a
    // move. A button never does.
    QTest::newRow("background, left") << QString() << Qt::LeftButton << 1;
    QTest::newRow("background, right") << QString() << Qt::RightButton << 0;
    QTest::newRow("background, middle") << QString() << Qt::MiddleButton << 0;
    QTest::newRow("title, left") << QStringLiteral("Image2") << Qt::LeftButton << 1;
    QTest::newRow("title, right") << QStringLiteral("Image2") << Qt::RightButton << 0;
    QTest::newRow("L, left") << QStringLiteral("Picture1") << Qt::LeftButton << 1;
    QTest::newRow("R, left") << QStringLiteral("Picture6") << Qt::LeftButton << 1;
    QTest::newRow("R, right") << QStringLiteral("Picture6") << Qt::RightButton << 0;
    QTest::newRow("a button is no handle") << QStringLiteral("command11") << Qt::LeftButton << 0;
}

void TestMainWindow::dragHandlesAskThePlatformToMove()
{
    QFETCH(QString, handle);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, moveRequests);
    MainWindowRig rig;
    // The window alone: dragging is its own business, whatever runs behind it.
    MoveWatchingWindow w(&rig.desktop);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QPoint at(5, 100);
    if (!handle.isEmpty()) {
        auto *child = w.findChild<QWidget *>(handle);
        QVERIFY(child);
        // Presses at the child's centre, mapped into window coordinates.
        at = child->mapTo(&w, child->rect().center());
    }
    const QPoint start = w.pos();

    // Through the window, as the platform delivers a click: the press finds the widget under it.
    QTest::mousePress(w.windowHandle(), button, {}, at);
    QTest::mouseMove(w.windowHandle(), at + QPoint(40, 20));
    QTest::mouseRelease(w.windowHandle(), button, {}, at + QPoint(40, 20));
    QCOMPARE(w.moveRequests, moveRequests);
    // The compositor moves the window from here; it does not also follow the pointer itself.
    QCOMPARE(w.pos(), start);
}

void TestMainWindow::storedPositionAndPinWrittenBack_data()
{
    QTest::addColumn<int>("pin");
    QTest::newRow("not pinned") << 0;
    QTest::newRow("pinned") << 1;
}

void TestMainWindow::storedPositionAndPinWrittenBack()
{
    QFETCH(int, pin);
    MainWindowRig rig;
    QVERIFY(
        rig.writeFile(QStringLiteral("settings9.INI"),
                      "0,0,0,0,5850,5850,4500,3000,#TRUE#,#FALSE#,5850,\"\",\"\",14876158,12632256,986895,"
                      "14876158,12632256,986895,0,0," +
                          QByteArray::number(pin) + "\r\n"));
    auto w = rig.make();
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    // A pinned window is kept above others through the stays-on-top flag.
    QCOMPARE(w->window()->isPinned(), pin == 1);
    QCOMPARE(w->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), pin == 1);
    w->window()->move(80, 60);
    w->writeSettingsFiles();

    // The stored position is not applied: the window manager or compositor places the window. An
    // X11 window writes where it is now; a Wayland one cannot tell, and writes back what it was given.
    const QByteArray left = TestEnv::onWayland() ? "4500" : "1200";
    const QByteArray top = TestEnv::onWayland() ? "3000" : "900";
    const QList<QByteArray> fields = rig.file(QStringLiteral("settings9.INI")).trimmed().split(',');
    // The rewritten line keeps all 22 fields, with left and top at indices 6 and 7 and the pin
    // last.
    QCOMPARE(fields.size(), 22);
    QCOMPARE(fields.at(6), left);
    QCOMPARE(fields.at(7), top);
    QCOMPARE(fields.at(21), QByteArray::number(pin));
    QCOMPARE(rig.file(QStringLiteral("settingsxy.INI")), top + "," + left + "\r\n");
    // Nothing about either is told: a platform that cannot pin simply does not.
    QCOMPARE(rig.prompts.texts(), QStringList());
}

void TestMainWindow::optionsButtonShowsTheOptionsWindow()
{
    MainWindowRig rig;
    auto w = rig.make();
    OptionsWindow *options = w->optionsWindow();
    QVERIFY(options);
    QVERIFY(!options->isVisible());
    QSignalSpy requested(w.get(), &Session::optionsWindowRequested);
    w->button(QStringLiteral("command11"))->click();
    // One request per click.
    QCOMPARE(requested.size(), 1);
    QVERIFY(options->isVisible());
    // The options window is modeless, so the main window stays usable beside it.
    QVERIFY(!options->isModal());
    // Any window may ask for a tab by its index.
    w->showOptionsWindow(6);
    QCOMPARE(options->tabs()->currentIndex(), 6);
    w->button(QStringLiteral("command11"))->click();
    // A later click shows the window again without resetting the tab last asked for.
    QCOMPARE(options->tabs()->currentIndex(), 6);
}

void TestMainWindow::unattendedYesShowsTheAutostopTab()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->options()->setOption(Opt::Autosave, 1);
    w->showOptionsWindow(7);
    w->optionsWindow()->hide();
    // Yes to the question that switching Unattended on asks.
    rig.prompts.answers = {true};
    w->options()->setOption(Opt::Unattended, 1);
    QVERIFY(w->optionsWindow()->isVisible());
    // After the Yes, the options window is shown again on tab 0, not on the tab it was hidden on.
    QCOMPARE(w->optionsWindow()->tabs()->currentIndex(), 0);
    // The option stays on after the Yes.
    QCOMPARE(w->options()->intOption(Opt::Unattended), 1);
}

void TestMainWindow::optionsChangedInTheWindowSurviveARestart()
{
    MainWindowRig rig;
    {
        auto w = rig.make();
        w->showOptionsWindow(1);
        auto *check1 = w->optionsWindow()->findChild<QCheckBox *>(QStringLiteral("Check1"));
        // Check1 on tab 1 switches Autosave on, as the second start confirms.
        check1->click();
        auto *schemes = w->optionsWindow()->findChild<QComboBox *>(QStringLiteral("cbxformat2"));
        schemes->setCurrentIndex(2);
        // Emitted by hand because setCurrentIndex sends only currentIndexChanged, not activated.
        emit schemes->activated(2);
        // The exit button writes the options file that the second start reads.
        w->command6();
    }
    auto w = rig.make();
    QCOMPARE(w->options()->intOption(Opt::Autosave), 1);
    QCOMPARE(w->options()->intOption(Opt::ColorScheme), 2);
    QVERIFY(w->optionsWindow()->findChild<QCheckBox *>(QStringLiteral("Check1"))->isChecked());
    QCOMPARE(w->optionsWindow()->findChild<QComboBox *>(QStringLiteral("cbxformat2"))->currentText(),
             QStringLiteral("Fire"));
    QCOMPARE(w->statusPanel()->LCD3()->LitColor(), 0x0080FFu); // Fire's readout, FF 80 00
}

void TestMainWindow::shutdownUnloadsTheOptionsWindow()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->showOptionsWindow(0);
    QPointer<OptionsWindow> options = w->optionsWindow();
    w->shutdown(false);
    // Right after the shutdown, the window is either already gone or hidden; it is deleted once
    // the event loop runs.
    QVERIFY(options.isNull() || !options->isVisible());
    QTRY_VERIFY(options.isNull());
    // The options file was written before it went.
    QVERIFY(!rig.file(QStringLiteral("vrsettings.INI")).isEmpty());
}

void TestMainWindow::helpHandsAnExistingPageToTheDesktop()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->button(QStringLiteral("XpBs1"))->click();
    // The click hands exactly one URL to the desktop, a local file inside the rig's directory.
    QCOMPARE(rig.desktop.urls.size(), 1);
    const QUrl url(rig.desktop.urls.first());
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QFile page(url.toLocalFile());
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(url.toLocalFile()));
    QVERIFY(url.toLocalFile().startsWith(rig.dir.path() + QLatin1Char('/')));
    const QByteArray html = page.readAll();
    QVERIFY(html.contains("<title>Vorlin Help</title>"));
    // The compiled-in page, whole.
    QFile resource(QStringLiteral(":/help/index.html"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(html, resource.readAll());

    // An older copy is replaced, not kept.
    page.close();
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("stale");
    page.close();
    w->button(QStringLiteral("XpBs1"))->click();
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), html);
}

void TestMainWindow::autostartEntryRewrittenWhenTheSettingsFileRestoresIt()
{
    QTemporaryDir config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // Points the desktop's autostart folder at a temporary one, so no real entry is touched.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString entry = config.path() + QStringLiteral("/autostart/vorlin.desktop");
    {
        MainWindowRig rig;
        // Without the rig's replacement, the program writes a real desktop entry under the
        // variable set above.
        rig.services.autostart = nullptr; // the desktop's autostart folder, here a temporary one
        // Field 20 is the autorun tick.
        QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"),
                              "0,0,700,60,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\",14876158,12632256,"
                              "986895,14876158,12632256,986895,1,0,0\r\n"));
        auto w = rig.make();
        QCOMPARE(w->options()->intOption(Opt::Autorun), 1);
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        // The entry must run the program's autostart command on a line of its own.
        const QByteArray exec = "\nExec=" + AppInfo::autostartCommand().toUtf8() + "\n";
        QVERIFY2(text.contains(exec), text.constData());

        w->options()->setOption(Opt::Autorun, 0);
        // Switching autorun off removes the entry.
        QVERIFY(!QFile::exists(entry));
    }
    // Puts the variable back as it was so that later tests see the same environment.
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

void TestMainWindow::timedRecordingMakesOneTake_data()
{
    QTest::addColumn<QList<int>>("spinners"); // ud1..ud4
    QTest::addColumn<int>("takes");
    QTest::addColumn<int>("stops");
    // The spinners set 07:30 as the start and 07:45 as the stop. A start equal to the stop makes
    // no take at all.
    QTest::newRow("07:30 to 07:45") << QList<int>{7, 30, 7, 45} << 1 << 1;
    // A start and stop in one minute used to make a take on every second of it.
    QTest::newRow("07:30 to 07:30") << QList<int>{7, 30, 7, 30} << 0 << 0;
}

void TestMainWindow::timedRecordingMakesOneTake()
{
    QFETCH(QList<int>, spinners);
    QFETCH(int, takes);
    QFETCH(int, stops);
    MainWindowRig rig;
    auto w = rig.make();
    w->options()->setOption(Opt::Autosave, 1);
    w->options()->setOption(Opt::AutoConvertMp3, 0); // WAV only: no conversion window to wait for
    w->showOptionsWindow(6);
    const OptionsControl timeSpinners[] = {OptionsControl::ud1, OptionsControl::ud2, OptionsControl::ud3,
                                           OptionsControl::ud4};
    for (int i = 0; i < 4; ++i)
        QVERIFY(w->optionsForm()->setSpinnerValue(timeSpinners[i], spinners.at(i)));
    // Check5 on the timed tab is clicked before the clock runs, as the timed take requires.
    w->optionsWindow()->findChild<QCheckBox *>(QStringLiteral("Check5"))->click();
    w->optionsWindow()->hide();
    rig.mci.clear();

    TimedRecording *timed = w->options()->timedRecording();
    // The clock starts a minute before the start time.
    rig.clock.current = QDateTime(QDate(2026, 3, 2), QTime(7, 29, 0));
    // 17 × 60 + 1 ticks, one second apart, cover 07:29:00 to 07:46:00, past the stop.
    for (int second = 0; second <= 17 * 60; ++second) {
        timed->tick();
        rig.clock.advance(1);
    }
    const QStringList commands = rig.mci.withoutPoll();
    QCOMPARE(commands.count(QStringLiteral("record capture")), takes);
    QCOMPARE(commands.count(QStringLiteral("stop capture")), stops);
    // Each take is autosaved once.
    int saves = 0;
    // Each save command carries a file name, so its prefix ends in a space.
    for (const QString &c : commands)
        saves += c.startsWith(QLatin1String("save capture ")) ? 1 : 0;
    QCOMPARE(saves, takes);
}

void TestMainWindow::shownWindowTakesTheDesignSizes_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("compact");
    // No settings file gives the large design size.
    QTest::newRow("no settings file") << QByteArray() << QSize(544, 389) << false;
    QTest::newRow("large") << QByteArray("large") << QSize(544, 389) << false;
    QTest::newRow("small") << QByteArray("small") << QSize(326, 197) << true;
}

void TestMainWindow::shownWindowTakesTheDesignSizes()
{
    QFETCH(QByteArray, mode);
    QFETCH(QSize, size);
    QFETCH(bool, compact);
    MainWindowRig rig;
    if (!mode.isEmpty())
        QVERIFY(rig.writeFile(QStringLiteral("settings9.INI"),
                              "0,0,0,0,5850,5850,0,0,#TRUE#,#FALSE#,5850,\"\",\"" + mode +
                                  "\",14876158,12632256,986895,14876158,12632256,986895,0,0,0\r\n"));
    auto w = rig.make();
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    QCoreApplication::processEvents();
    QCOMPARE(w->window()->size(), size);

    // A small window leaves out the tools and three of the four displays; what it shows fits.
    QCOMPARE(w->button(QStringLiteral("command11"))->isVisible(), !compact);
    QCOMPARE(w->statusPanel()->LCD2()->isVisible(), !compact);
    QVERIFY(w->statusPanel()->LCD1()->isVisible());
    QVERIFY(w->statusPanel()->LCD1()->width() >= w->statusPanel()->LCD1()->minimumSizeHint().width());
    QList<QRect> taken;
    // Each visible button must lie wholly inside the window and overlap no button checked before
    // it.
    for (XpBs *b : w->window()->findChildren<XpBs *>()) {
        if (!b->isVisible())
            continue;
        const QRect r(b->mapTo(w->window(), QPoint(0, 0)), b->size());
        QVERIFY2(w->window()->rect().contains(r), qPrintable(b->objectName()));
        for (const QRect &other : taken)
            QVERIFY2(!other.intersects(r), qPrintable(b->objectName()));
        taken << r;
        // Wide enough for its caption inside the face's 4-pixel margins.
        const int captionWidth = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, b->Caption()).width();
        QVERIFY2(b->width() >= captionWidth + 8, qPrintable(b->objectName()));
    }
    // The compact window shows 7 buttons and the large one all 15.
    QCOMPARE(taken.size(), compact ? 7 : 15);
}

void TestMainWindow::everyButtonAnswersTheKeyboard()
{
    if (TestEnv::onWayland())
        QSKIP("On Wayland the compositor alone gives the keyboard focus, and the headless one has no "
              "keyboard: no window of the test becomes active.");
    MainWindowRig rig;
    auto w = rig.make();
    w->window()->show();
    w->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->window()));

    // A window just shown has Record focused, and Tab goes through the transport, the tools and
    // then the window's own buttons: Space records at once, and nothing hides the window by accident.
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command2"));
    QStringList order;
    // Fifteen tabs through the fifteen buttons come back to Record.
    for (int i = 0; i < 15; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"Command3", "Command4", "command5", "Command1", "command7", "command9",
                                 "chameleonbutton4", "command11", "chameleonbutton2", "command10", "command12",
                                 "XpBs1", "chameleonButton1", "command6", "Command2"}));
    // Space on the focused Record button starts recording, and the window stays visible.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    QVERIFY(w->window()->isVisible());

    // Tab visits every button, each showing the focus ring; each has an access key of its own.
    // (The Options window is a child window with buttons of its own.)
    QList<XpBs *> buttons = w->window()->findChildren<XpBs *>();
    // Buttons whose top-level window is another one, such as the Options window, are left out.
    buttons.removeIf([&](XpBs *b) { return b->window() != w->window(); });
    QCOMPARE(buttons.size(), 15);
    QSet<XpBs *> visited;
    QSet<QChar> keys;
    buttons.first()->setFocus();
    // Up to 40 tabs, enough to visit 15 buttons even if focus passes through other widgets.
    for (int i = 0; i < 40 && visited.size() < buttons.size(); ++i) {
        auto *focused = qobject_cast<XpBs *>(QApplication::focusWidget());
        if (focused && !visited.contains(focused)) {
            visited << focused;
            QVERIFY2(!focused->accessKey().isNull(), qPrintable(focused->objectName()));
            keys << focused->accessKey();
            // The button is drawn without and then with focus; the two images must differ for the
            // focus ring to show.
            focused->clearFocus();
            const QImage unfocused = focused->image();
            focused->setFocus();
            QVERIFY2(focused->image() != unfocused, qPrintable(focused->objectName()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited.size(), buttons.size());
    // One distinct key per button, so no access key is shared.
    QCOMPARE(keys.size(), buttons.size());

    // The mixer's access key starts the mixer (a stand-in on PATH that logs its arguments).
    FakeMixer mixer;
    // Alt+M is the mixer button's access key.
    QTest::keyClick(w->window(), Qt::Key_M, Qt::AltModifier);
    // The mixer logs its arguments one per line, so a single start writes --tab=4 and a newline.
    QTRY_COMPARE(readMixerLog(), QStringLiteral("--tab=4\n"));
}

void TestMainWindow::dialogsKeepTheDesktopLook()
{
    // Nothing of the skin reaches a message box over the window.
    MainWindowRig rig;
    auto w = rig.make();
    w->window()->show();
    // With no style sheet on the window, nothing cascades into a child dialog.
    QVERIFY(w->window()->styleSheet().isEmpty());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vorlin"), QStringLiteral("Keep?"),
                    QMessageBox::Yes | QMessageBox::No, w->window());
    box.show();
    QAbstractButton *yes = box.button(QMessageBox::Yes);
    QVERIFY(qobject_cast<QPushButton *>(yes));
    // The dialog's button keeps the application's style and palette colours.
    QCOMPARE(yes->style(), QApplication::style());
    QCOMPARE(yes->palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    QCOMPARE(yes->palette().color(QPalette::ButtonText), QApplication::palette().color(QPalette::ButtonText));
    // Optional: when the variable names a folder, both windows are saved there as images.
    const QString shots = qEnvironmentVariable("VORLIN_SCREENSHOTS");
    if (!shots.isEmpty() && QDir().mkpath(shots)) {
        w->window()->grab().save(shots + QStringLiteral("/main-window.png"));
        box.grab().save(shots + QStringLiteral("/message-box.png"));
    }
}

VORLIN_WINDOW_TEST_MAIN(TestMainWindow, false)
#include "tst_mainwindow.moc"
