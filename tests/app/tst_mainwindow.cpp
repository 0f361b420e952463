#include "app/mainwindow.h"
#include "automation/automation.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "convert/encoderrunner.h"
#include "core/recorder.h"
#include "core/recordfile.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "meter/levelmeter.h"
#include "options/optionsformstate.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"
#include "windows/wavpostsavewindow.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kExitQuestion = QStringLiteral(
    "You have saved files in the autosave directory. If you wish to keep these files, please copy them to "
    "another "
    "location to avoid them being overwritten next time the autosave feature is used. Would you like to open "
    "the "
    "autosave directory now? ( You can prevent this dialog from being shown in the future by clicking "
    "Options>Autosave and deselecting it.");

// The window's settings files, then the options file, as the journal sees them written.
const QStringList kSettingsWrites{"file: write settings9.INI", "file: write settingsxy.INI"};
const QStringList kShutdownWrites = kSettingsWrites + QStringList{"file: write vrsettings.INI"};

} // namespace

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
    void buttonsCarryNamesAndTooltips_data();
    void buttonsCarryNamesAndTooltips();
    void recordButtonResetsFirst();
    void keptTakeAtRecordResetOrTimedStart_data();
    void keptTakeAtRecordResetOrTimedStart();
    void mixerFailureSaysSo();
    void dragOnlyWithLeftButton();
};

void TestMainWindow::firstStartGivesDefaultsAndMarker()
{
    MainWindowRig rig;
    auto w = rig.make();
    QCOMPARE(w->bar(0)->BarBackColor(), 16777215u);
    QCOMPARE(w->bar(1)->BarForeColor(), 0u);
    QCOMPARE(rig.file(QStringLiteral("first.INI")), QByteArray("\"true\"\r\n"));
    QCOMPARE(rig.mci.commands, (QStringList{"close all", "open new type waveaudio alias capture"}));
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
    for (int i = 0; i < 2; ++i) {
        LcdDisplay *lcd = w->statusPanel()->display(i);
        lcd->setBacklightColor(14876158);
        lcd->setUnlitColor(12632256);
        lcd->setLitColor(986895);
    }
    w->resize(w->width(), 390);
    w->move(80, 60);
    w->writeSettingsFiles();
    QCOMPARE(
        rig.file(QStringLiteral("settings9.INI")),
        QByteArray("1,0,700,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\",14876158,12632256,986895,"
                   "14876158,12632256,986895,0,0,0\r\n"));
    QCOMPARE(rig.file(QStringLiteral("settingsxy.INI")), QByteArray("900,1200\r\n"));
}

void TestMainWindow::settingsFileRestoresOptionsColoursAndSize()
{
    MainWindowRig rig;
    QVERIFY(rig.writeFile(
        QStringLiteral("settings9.INI"),
        "1,1,250,45,5850,5850,1200,900,#TRUE#,#FALSE#,5850,\"kept\",\"small\",1052688,5197647,65280,"
        "1,2,3,0,0,0\r\n"));
    auto w = rig.make();
    OptionsStore *o = w->options();
    QCOMPARE(o->intOption(Opt::AutostopBySize), 1);
    QCOMPARE(o->intOption(Opt::AutostopByLength), 1);
    QCOMPARE(w->optionsForm()->labelText(QStringLiteral("Label700")), QStringLiteral("250"));
    QCOMPARE(w->optionsForm()->labelText(QStringLiteral("Label900")), QStringLiteral("45"));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w->statusPanel()->display(i)->BacklightColor(), 1052688u);
        QCOMPARE(w->statusPanel()->display(i)->UnlitColor(), 5197647u);
        QCOMPARE(w->statusPanel()->display(i)->LitColor(), 65280u);
    }
    QCOMPARE(w->bar(0)->BarBackColor(), 1052688u);
    QCOMPARE(w->bar(1)->BarBackColor(), 1052688u);
    QCOMPARE(w->size(), QSize(326, 197)); // 4890 x 2960 twips

    w->writeSettingsFiles();
    const QByteArray written = rig.file(QStringLiteral("settings9.INI"));
    QVERIFY2(written.contains(",\"kept\",\"small\","), written.constData());
}

void TestMainWindow::exitButtonWritesBothFilesTwice()
{
    MainWindowRig rig;
    auto w = rig.make();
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
    w->recorder()->dorecord();
    w->showWavPostSaveWindow();
    auto *postSave = w->findChild<WavPostSaveWindow *>();
    QVERIFY(postSave && postSave->isVisible());
    QSignalSpy finished(w.get(), &MainWindow::shutDownFinished);
    rig.journal.clear();
    w->shutdown(true);

    // The take's device is closed before anything is written; nobody is asked anything.
    QCOMPARE(rig.journal.entries(), QStringList{"device: close capture"} + kShutdownWrites);
    QVERIFY(!w->recorder()->Timer2()->isActive());
    QVERIFY(!w->recorder()->Timer3()->isActive());
    QVERIFY(!w->automation()->Timer4()->isActive());
    QVERIFY(!w->recorder()->Timer5()->isActive());
    QVERIFY(!w->levelMeter()->Timer6()->isActive());
    QVERIFY(!w->encoderRunner()->Timer7()->isActive());
    QVERIFY(!w->options()->timedRecording()->isClockRunning());
    QVERIFY(!postSave->isVisible());
    QVERIFY(!w->isVisible());
    QCOMPARE(finished.size(), 1);

    // Both files hold the values of the moment of exit.
    QVERIFY(rig.file(QStringLiteral("settings9.INI")).startsWith("0,1,700,33,"));
    const QByteArray optionsFile = rig.file(QStringLiteral("vrsettings.INI"));
    const RecordFile options = RecordFile::parse(optionsFile);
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
    rig.prompts.answers << true;
    rig.journal.clear();
    w->shutdown(true);

    // Asked first, while the take is still open; a Yes opens the folder.
    QStringList expected;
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
    QVERIFY(rig.writeFile(QStringLiteral("autosave/autos1.wav"), "x"));
    QVERIFY(QFile::exists(rig.dir.filePath(QStringLiteral("autosave/autos1.wav"))));
    rig.journal.clear();
    w->shutdown(false);
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(rig.journal.entries(), QStringList{"device: close capture"} + kShutdownWrites);
    QVERIFY(!rig.file(QStringLiteral("vrsettings.INI")).isEmpty());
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
    QPushButton *b = w->button(name);
    QVERIFY2(b, qPrintable(name));
    QCOMPARE(b->toolTip(), tip);
    QCOMPARE(b->accessibleName(), tip);
}

void TestMainWindow::recordButtonResetsFirst()
{
    MainWindowRig rig;
    auto w = rig.make();
    rig.mci.clear();
    w->button(QStringLiteral("Command2"))->click();
    const QStringList cmds = rig.mci.withoutPoll();
    QCOMPARE(cmds.mid(0, 2), (QStringList{"close all", "open new type waveaudio alias capture"}));
    QCOMPARE(cmds.last(), QStringLiteral("record capture"));
    w->automation()->setTakeNumber(3);
    w->button(QStringLiteral("Command3"))->click();
    QCOMPARE(w->automation()->takeNumber(), 1);
}

void TestMainWindow::keptTakeAtRecordResetOrTimedStart_data()
{
    QTest::addColumn<QString>("start"); // a button, or "timed" for the timed-recording clock
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("commands");
    const QStringList reopen{"close all", "open new type waveaudio alias capture"};
    const QString format = QStringLiteral(
        "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400");
    QTest::newRow("Record, Yes: reset and record")
        << "Command2" << true << reopen + QStringList{format, "record capture"};
    QTest::newRow("Record, No: nothing") << "Command2" << false << QStringList{};
    QTest::newRow("Reset, Yes") << "Command1" << true << reopen;
    QTest::newRow("Reset, No") << "Command1" << false << QStringList{};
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
    QCOMPARE(w->recorder()->hasKeptTake(), commands.isEmpty());
    QCOMPARE(w->automation()->takeNumber(), start == QLatin1String("Command1") && answer ? 1 : 2);
    if (start == QLatin1String("timed"))
        QCOMPARE(w->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Take Not Saved"));
}

void TestMainWindow::mixerFailureSaysSo()
{
    MainWindowRig rig;
    auto w = rig.make();
    rig.desktop.startResult = false;
    w->button(QStringLiteral("command7"))->click();
    QCOMPARE(rig.desktop.programs, QStringList{QStringLiteral("pavucontrol --tab=4")});
    QCOMPARE(rig.prompts.texts(),
             QStringList{
                 QStringLiteral("Could not open the Mixer. If your Soundcard uses it's own mixing panel, you "
                                "will need to set your desired recording source from there.")});
}

void TestMainWindow::dragOnlyWithLeftButton()
{
    MainWindowRig rig;
    auto w = rig.make();
    w->move(100, 100);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QPoint start = w->pos();
    QTest::mousePress(w.get(), Qt::RightButton, {}, QPoint(5, 100));
    QMouseEvent moveRight(QEvent::MouseMove, QPointF(45, 120), w->mapToGlobal(QPointF(45, 120)), Qt::NoButton,
                          Qt::RightButton, {});
    QApplication::sendEvent(w.get(), &moveRight);
    QTest::mouseRelease(w.get(), Qt::RightButton, {}, QPoint(45, 120));
    QCOMPARE(w->pos(), start);

    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(5, 100));
    QMouseEvent moveLeft(QEvent::MouseMove, QPointF(45, 120), w->mapToGlobal(QPointF(45, 120)), Qt::NoButton,
                         Qt::LeftButton, {});
    QApplication::sendEvent(w.get(), &moveLeft);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(45, 120));
    QCOMPARE(w->pos(), start + QPoint(40, 20));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
