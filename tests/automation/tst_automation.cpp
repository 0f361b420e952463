/*
 * Tests the recorder's autostop, autosave, unattended runs and autosave naming against a
 * RecorderRig, which holds the options, a fake audio device, prompt answers and host calls. Each
 * test sets options through rig.set after prepareRecording, drives the recorder with dorecord,
 * dostop and doreset, and fires its timers by hand: tickWithLength for a size reading, Timer3Tick
 * to count a second, Timer4Tick for the autostop check. Results are read back from the device's
 * command log and saved paths, the status lines, which timers run, and the prompts asked.
 * AutosaveName::of is also tested directly, with a fixed start time and take number.
 */
#include "automation/autosavename.h"
#include "fakes/journal.h"
#include "fakes/recorderrig.h"
#include "platform/audio/mcicommand.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

// QtTest runs each slot on its own and feeds each _data slot's rows to the slot of the same name;
// every slot builds a fresh RecorderRig, so no state carries from one test to the next.
class TestAutomation : public QObject
{
    Q_OBJECT
private slots:
    void bothTargetsInOneTickOnlySizeStops();
    void sizeTargetFiresAtOrAbove();
    void lengthTargetFiresAfterCounterReachesIt();
    void nothingFiresAtStartup();
    void deviceEndsTheTakeAtTheTargets_data();
    void deviceEndsTheTakeAtTheTargets();
    void deviceEndAfterAStopByHandChangesNothing();
    void statusAfterAutostop_data();
    void statusAfterAutostop();
    void unattendedRun_data();
    void unattendedRun();
    void stopDuringRunSavesNothing();
    void aStoppedTakeEndsItsClocksBeforeAnyWindow_data();
    void aStoppedTakeEndsItsClocksBeforeAnyWindow();
    void recordWhileTheConversionWindowIsOpenRecords();
    void preconditionPrompts_data();
    void preconditionPrompts();
    void missingAutosaveFolderIsCreated();
    void unwritableAutosaveFolderKeepsTheTakeAndEndsTheRun();
    void autosaveNeverReplacesAFile_data();
    void autosaveNeverReplacesAFile();
    void namePatterns_data();
    void namePatterns();
    void patternNamesTheTakesAndNeverReplacesAFile_data();
    void patternNamesTheTakesAndNeverReplacesAFile();
    void twoRecordersOnOneFolderTakeTwoNames();
    void failedAutosaveLeavesNoEmptyFile();
    void autosaveConvertsAtTheChosenQuality();
    void autosaveConvertsIntoTheChosenFormat();
    void autosaveSkipsANumberWhoseMp3IsThereInADottedFolder();
};

namespace {

// Common start for every test: WAV output, no automatic MP3 conversion, a device that writes real
// files, and an autosave folder inside the rig's own folder. The folder is only named here, not
// created. Options a test sets afterwards replace these.
void prepareRecording(RecorderRig &rig)
{
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::AutoConvertMp3, 0);
    // Real files let the tests check for them with QFile::exists, and they block their numbers
    // when the next autosave name is chosen.
    rig.mci.writeFiles = true;
    rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
    // After the options are set, the recorder is reopened with no take, so each test starts from
    // an empty recorder.
    rig.recorder->reopenEmpty();
}

// The number of times the fake device was told to stop capturing; the tests read it as the number
// of takes that were ended. count returns qsizetype, so it is cast to compare with int literals.
int stops(const RecorderRig &rig)
{
    return int(rig.mci.commands.count(QStringLiteral("stop capture")));
}

} // namespace

// With both targets at their smallest, one reading reaches both. A single stop must follow, and
// the timers show it was the size stop: Timer200 runs and Timer700 does not, while the length stop
// in lengthTargetFiresAfterCounterReachesIt starts Timer700.
void TestAutomation::bothTargetsInOneTickOnlySizeStops()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.set(Opt::AutostopSizeMB, 1);
    rig.set(Opt::AutostopLengthMin, 1);
    rig.recorder->dorecord();
    // Sixty seconds is exactly the one-minute length target.
    rig.recorder->setElapsedSeconds(60);
    // Sizes count in decimal megabytes: 1 MB is 1,000,000 bytes, just as the default 700 MB below
    // is 700,000,000 bytes.
    rig.tickWithLength(1000000);
    QCOMPARE(stops(rig), 1);
    QVERIFY(rig.isRunning("Timer200"));
    QVERIFY(!rig.isRunning("Timer700"));
    QVERIFY(!rig.isRunning("Timer4"));
    QVERIFY(!rig.isRunning("Timer3"));
}

// The default size target is 700 MB. One byte short (699,999,999) stops nothing; exactly
// 700,000,000 stops, so the test is at or above. The last reading comes after Timer4 is already
// off.
void TestAutomation::sizeTargetFiresAtOrAbove()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::AutostopBySize, 1);
    QCOMPARE(rig.options->autostopSizeMB(), 700);
    rig.recorder->dorecord();
    rig.tickWithLength(699999999);
    QCOMPARE(stops(rig), 0);
    rig.tickWithLength(700000000);
    QCOMPARE(stops(rig), 1);
    rig.tickWithLength(800000000); // Timer4 is off now; a stray tick must not stop twice
    QVERIFY(!rig.isRunning("Timer4"));
}

// The default length target is 60 minutes. After 3599 counted seconds the autostop check still
// waits; one more second makes 3600, and only the next Timer4 check stops the take. Stopping
// starts Timer700 and resets the counter to 0.
void TestAutomation::lengthTargetFiresAfterCounterReachesIt()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::AutostopByLength, 1);
    rig.recorder->dorecord();
    // Each Timer3 tick adds one second to the elapsed counter, as the compare with 3600 after one
    // more tick shows.
    for (int s = 0; s < 3599; ++s)
        rig.recorder->Timer3Tick();
    // Timer4 only reads the counter, so the stop comes at the first check after the counter has
    // reached the target, not at the tick that reached it.
    rig.automation->Timer4Tick();
    QCOMPARE(stops(rig), 0);
    rig.recorder->Timer3Tick();
    QCOMPARE(rig.recorder->elapsedSeconds(), 3600);
    rig.automation->Timer4Tick();
    QCOMPARE(stops(rig), 1);
    QVERIFY(rig.isRunning("Timer700"));
    QCOMPARE(rig.recorder->elapsedSeconds(), 0);
}

// With both targets on and no take recorded, arming the autostop and a first reading of 0 bytes
// must not stop anything.
void TestAutomation::nothingFiresAtStartup()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.automation->armAutostop();
    rig.tickWithLength(0);
    QCOMPARE(stops(rig), 0);
}

// Each row gives the autostop options and the take end the device is expected to receive, with -1
// for a target that is off. Worked numbers: 700 MB gives 700,000,000 bytes, 60 minutes gives
// 3,600,000 ms, and the "both" row turns 1 MB and 90 minutes into 1,000,000 and 5,400,000.
void TestAutomation::deviceEndsTheTakeAtTheTargets_data()
{
    QTest::addColumn<int>("bySize");
    QTest::addColumn<int>("sizeMB");
    QTest::addColumn<int>("byLength");
    QTest::addColumn<int>("lengthMin");
    QTest::addColumn<qint64>("sizeBytes");
    QTest::addColumn<qint64>("lengthMs");
    QTest::newRow("size only") << 1 << 700 << 0 << 60 << qint64(700000000) << qint64(-1);
    QTest::newRow("length only") << 0 << 700 << 1 << 60 << qint64(-1) << qint64(3600000);
    QTest::newRow("both") << 1 << 1 << 1 << 90 << qint64(1000000) << qint64(5400000);
    QTest::newRow("neither") << 0 << 700 << 0 << 60 << qint64(-1) << qint64(-1);
}

// A device that counts frames ends the take itself at exactly the targets; the 1 s tick neither
// stops it early from its own counter nor late.
void TestAutomation::deviceEndsTheTakeAtTheTargets()
{
    QFETCH(int, bySize);
    QFETCH(int, sizeMB);
    QFETCH(int, byLength);
    QFETCH(int, lengthMin);
    QFETCH(qint64, sizeBytes);
    QFETCH(qint64, lengthMs);

    RecorderRig rig;
    prepareRecording(rig);
    // This fake device is given the take's end when recording starts and reports captureEnded
    // itself, in place of the recorder's own checks.
    rig.mci.endsTakes = true;
    rig.set(Opt::AutostopBySize, bySize);
    rig.set(Opt::AutostopSizeMB, sizeMB);
    rig.set(Opt::AutostopByLength, byLength);
    rig.set(Opt::AutostopLengthMin, lengthMin);
    rig.recorder->dorecord();
    QVERIFY(!rig.mci.takeEnds.isEmpty());
    // The last pair handed to the device is the one the test compares; earlier pairs are ignored.
    QCOMPARE(rig.mci.takeEnds.last(), (QPair<qint64, qint64>(sizeBytes, lengthMs)));
    // The readouts past both targets: the device has not ended the take, so it goes on.
    rig.recorder->setElapsedSeconds(2 * 90 * 60);
    // 2 × 90 × 60 is 10,800 s, twice the largest length target, and 800,000,000 bytes is above
    // every size target. No stop must follow, and Timer4 keeps running.
    rig.tickWithLength(800000000);
    QCOMPARE(stops(rig), 0);
    QVERIFY(rig.isRunning("Timer4"));
    QCOMPARE(rig.mci.takeEnds.last(), (QPair<qint64, qint64>(sizeBytes, lengthMs)));

    // A target changed during the take reaches the device at the next tick.
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::AutostopSizeMB, 2);
    // Timer4 passes the new 2 MB target on as 2,000,000 bytes and leaves the length part as it
    // was.
    rig.automation->Timer4Tick();
    QCOMPARE(rig.mci.takeEnds.last(), (QPair<qint64, qint64>(2000000, lengthMs)));

    rig.mci.captureEnded(Mci::TakeEndBySize);
    QCOMPARE(stops(rig), 1);
    QCOMPARE(rig.status2(), QStringLiteral(" Autostopped"));
    QVERIFY(!rig.isRunning("Timer4"));
    QVERIFY(!rig.isRunning("Timer3"));
    QVERIFY(rig.isRunning("Timer200"));
    QCOMPARE(rig.recorder->elapsedSeconds(), 0);
    QVERIFY(rig.prompts.asked.isEmpty()); // an autostop, not a take that stopped by itself
}

void TestAutomation::deviceEndAfterAStopByHandChangesNothing()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.mci.endsTakes = true;
    rig.set(Opt::AutostopBySize, 1);
    rig.recorder->dorecord();
    rig.recorder->dostop();
    // Stopped by hand, the take has no end on the device any more.
    QCOMPARE(rig.mci.takeEnds.last(), (QPair<qint64, qint64>(-1, -1)));
    rig.settle();
    const QString line2 = rig.status2();
    rig.mci.captureEnded(Mci::TakeEndBySize);
    QCOMPARE(stops(rig), 1);
    QCOMPARE(rig.status2(), line2);
    QVERIFY(rig.prompts.asked.isEmpty());
}

// Four cases, each run twice: once ended by the 1 s tick and once by the device. Only a size stop
// with autosave on comes back to " Ready To Record"; the other three ask " Save / Play / Reset?".
void TestAutomation::statusAfterAutostop_data()
{
    QTest::addColumn<bool>("bySize");
    QTest::addColumn<bool>("autosave");
    QTest::addColumn<bool>("deviceEnds"); // the device ends the take, not the 1 s tick
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("line3");
    for (const bool deviceEnds : {false, true}) {
        const char *by = deviceEnds ? " (device)" : "";
        QTest::addRow("size, autosave off%s", by) << true << false << deviceEnds << " Autostopped"
                                                  << " Save / Play / Reset?";
        QTest::addRow("length, autosave off%s", by) << false << false << deviceEnds << " Autostopped"
                                                    << " Save / Play / Reset?";
        QTest::addRow("size, autosave on%s", by) << true << true << deviceEnds << " File Was Autosaved"
                                                 << " Ready To Record";
        QTest::addRow("length, autosave on%s", by) << false << true << deviceEnds << " File Was Autosaved"
                                                   << " Save / Play / Reset?";
    }
}

// A take ends in one of three ways: the device's end event, a reading of 700,000,000 bytes (the
// default 700 MB), or the counter at 3600 s (the default 60 minutes) followed by a Timer4 check.
// Exactly one file is saved, and only when autosave is on.
void TestAutomation::statusAfterAutostop()
{
    QFETCH(bool, bySize);
    QFETCH(bool, autosave);
    QFETCH(bool, deviceEnds);
    QFETCH(QString, line2);
    QFETCH(QString, line3);

    RecorderRig rig;
    prepareRecording(rig);
    rig.mci.endsTakes = deviceEnds;
    rig.set(Opt::Autosave, autosave ? 1 : 0);
    rig.set(bySize ? Opt::AutostopBySize : Opt::AutostopByLength, 1);
    rig.recorder->dorecord();
    rig.settle();
    if (deviceEnds) {
        rig.mci.captureEnded(bySize ? Mci::TakeEndBySize : Mci::TakeEndByLength);
    } else if (bySize) {
        rig.tickWithLength(700000000);
    } else {
        rig.recorder->setElapsedSeconds(3600);
        rig.automation->Timer4Tick();
    }
    rig.settle();
    QCOMPARE(rig.status2(), line2);
    QCOMPARE(rig.status3(), line3);
    QCOMPARE(rig.mci.savedPaths.size(), autosave ? 1 : 0);
}

// A count of 0 still records one take, and the counter then shows "1/0".
void TestAutomation::unattendedRun_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("takes");
    QTest::newRow("count 0 still makes one take") << 0 << 1;
    QTest::newRow("count 1") << 1 << 1;
    QTest::newRow("count 3") << 3 << 3;
}

void TestAutomation::unattendedRun()
{
    QFETCH(int, count);
    QFETCH(int, takes);

    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::AutostopSizeMB, 1);
    rig.set(Opt::UnattendedCount, count);
    rig.set(Opt::Unattended, 1);
    rig.prompts.answers << true; // open the autosave folder at the end

    // One earlier autosave: the run continues the numbering.
    rig.recorder->dorecord();
    // The run is off for this one take, so its stop is an ordinary autosave; a stop during a run
    // saves nothing (see stopDuringRunSavesNothing).
    rig.set(Opt::Unattended, 0);
    rig.recorder->dostop();
    rig.settle();
    // That take was saved as autos1.wav, so the run's first take must be number 2.
    QCOMPARE(rig.automation->autosaveNumber(), 1);
    rig.set(Opt::Unattended, 1);

    QStringList counters;
    rig.recorder->doreset();
    rig.recorder->dorecord();
    // The run ends the loop by setting Unattended to 0. The 10-round cap makes a run that never
    // ends fail here rather than hang.
    for (int i = 0; i < 10 && rig.options->intOption(Opt::Unattended) == 1; ++i) {
        rig.automation->Timer101Tick();
        counters << rig.status3();
        QCOMPARE(rig.status2(), QStringLiteral(" Now Recording"));
        rig.tickWithLength(1000000);
        rig.settle();
    }

    QStringList expectedCounters;
    for (int n = 1; n <= takes; ++n)
        expectedCounters << QStringLiteral(" Unattended Record: %1/%2").arg(n).arg(count);
    QCOMPARE(counters, expectedCounters);

    // autos1.wav is the earlier take; the run's takes follow as 2 to takes + 1. A count of 3 gives
    // autos1 to autos4.
    QStringList expectedFiles{rig.dir.filePath(QStringLiteral("autosave/autos1.wav"))};
    for (int k = 2; k <= takes + 1; ++k)
        expectedFiles << rig.dir.filePath(QStringLiteral("autosave/autos%1.wav").arg(k));
    QCOMPARE(rig.mci.savedPaths, expectedFiles);
    for (const QString &f : expectedFiles)
        QVERIFY2(QFile::exists(f), qPrintable(f));

    QCOMPARE(rig.prompts.count(QStringLiteral(
                 "The unattended recording process has completed. Unattended recording has now been switched "
                 "off. You may now turn off the 'autostop' and 'autosave' functions if you choose. Would you "
                 "like to open the Autosave directory to view your saved files?")),
             1);
    // The prompt was answered yes, so the autosave folder was opened exactly once.
    QCOMPARE(rig.desktop.folders, QStringList{rig.dir.filePath(QStringLiteral("autosave"))});
    QCOMPARE(rig.automation->takeNumber(), 1);
    QCOMPARE(rig.options->intOption(Opt::Unattended), 0);
    QCOMPARE(rig.status2(), QStringLiteral(" Unattended Rec Complete"));
    QCOMPARE(rig.status3(), QStringLiteral(" Please Press Reset"));
}

void TestAutomation::stopDuringRunSavesNothing()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.set(Opt::Unattended, 1);
    rig.recorder->dorecord();
    rig.settle();
    rig.automation->setTakeNumber(1); // the Stop button sets n to 1 first
    rig.recorder->dostop();
    // The status is set by dostop itself and is still there after settle. Nothing is saved and the
    // run is switched off.
    QCOMPARE(rig.status2(), QStringLiteral(" Auto-record Stopped"));
    rig.settle();
    QCOMPARE(rig.status2(), QStringLiteral(" Auto-record Stopped"));
    QCOMPARE(rig.status3(), QStringLiteral(" Please Press Reset"));
    QVERIFY(rig.mci.savedPaths.isEmpty());
    QCOMPARE(rig.options->intOption(Opt::Unattended), 0);
}

// Two stops that open a window: autosave with its conversion window, and the notice that ends an
// unattended run.
void TestAutomation::aStoppedTakeEndsItsClocksBeforeAnyWindow_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::newRow("autosave with its conversion window") << false;
    QTest::newRow("an unattended run's notice") << true;
}

void TestAutomation::aStoppedTakeEndsItsClocksBeforeAnyWindow()
{
    QFETCH(bool, unattended);
    RecorderRig rig;
    prepareRecording(rig);
    // One journal shared by the device and the prompts records their steps in a single order, so
    // the test can tell whether the capture ended before anything was asked.
    Journal journal;
    rig.mci.journal = &journal;
    rig.prompts.journal = &journal;
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::OutputMp3, true);
    rig.set(Opt::AutoConvertMp3, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.set(Opt::AutostopLengthMin, 1);
    if (unattended)
        rig.set(Opt::Unattended, 1);
    QSignalSpy stopped(rig.recorder.get(), &Recorder::takeStopped);
    rig.recorder->dorecord();
    rig.settle();

    // What runs while the window of the stop is open: none of the take's clocks, and the autostop's
    // minute passing changes nothing.
    QStringList duringWindow;
    // Runs while the conversion window is shown. It notes any take clock still running, then lets
    // the one-minute autostop run out (60 s) and fires Timer4 if it still runs; no second stop
    // must follow.
    rig.host.onConversionWindow = [&] {
        for (const char *name : {"Timer3", "Timer4"})
            if (rig.isRunning(name))
                duringWindow << QString::fromLatin1(name);
        // The autostop's minute runs out while the window is open.
        rig.recorder->setElapsedSeconds(60);
        if (rig.isRunning("Timer4"))
            (void)rig.fire("Timer4");
    };
    rig.automation->setTakeNumber(1);
    rig.recorder->dostop();
    rig.settle();

    QVERIFY2(duringWindow.isEmpty(), qPrintable(duringWindow.join(u',')));
    QVERIFY(!rig.isRunning("Timer3"));
    QVERIFY(!rig.isRunning("Timer4"));
    // The capture ended before anything was shown or asked.
    const QStringList entries = journal.entries();
    // Every journal entry before the device's stop must be something other than a prompt.
    const qsizetype stop = entries.indexOf(QStringLiteral("device: stop capture"));
    QVERIFY(stop >= 0);
    for (qsizetype i = 0; i < stop; ++i)
        QVERIFY2(!entries.at(i).startsWith(QLatin1String("prompt")), qPrintable(entries.at(i)));
    QCOMPARE(stopped.size(), 1);
    // In the unattended case the only prompt is the notice that the run was disabled, and nothing
    // is saved. Otherwise the conversion window opens once and the take becomes autosave number 1.
    if (unattended) {
        QCOMPARE(rig.prompts.texts(), QStringList{"The unattended record feature has been disabled."});
        QVERIFY(rig.mci.savedPaths.isEmpty());
    } else {
        QVERIFY(rig.prompts.asked.isEmpty());
        QCOMPARE(rig.host.calls.count(QStringLiteral("showConversionWindow")), 1);
        QCOMPARE(rig.mci.savedPaths.size(), 1);
        QCOMPARE(rig.automation->autosaveNumber(), 1);
    }
}

void TestAutomation::recordWhileTheConversionWindowIsOpenRecords()
{
    // Ctrl+F3 while the conversion window of the take just autosaved is open: a new take starts at
    // once, and the window's closing does not reset it.
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::OutputMp3, true);
    rig.set(Opt::AutoConvertMp3, 1);
    rig.recorder->dorecord();
    rig.settle();
    QStringList afterRecord;
    // Recording again from inside the conversion window; the device commands sent up to that point
    // are kept to compare with later.
    rig.host.onConversionWindow = [&] {
        rig.recorder->dorecord();
        afterRecord = rig.mci.withoutPoll();
    };
    rig.recorder->dostop();
    rig.settle();

    QCOMPARE(afterRecord.last(), QStringLiteral("record capture"));
    QVERIFY(rig.recorder->isRecordingTake());
    QCOMPARE(rig.status2(), QStringLiteral(" Now Recording"));
    QVERIFY(rig.prompts.asked.isEmpty());
    // Nothing after the window touched the new take.
    QCOMPARE(rig.mci.withoutPoll(), afterRecord);
    // The hook is cleared so the second stop does not start yet another take. Both takes are then
    // autosaved.
    rig.host.onConversionWindow = {};
    rig.recorder->dostop();
    QCOMPARE(rig.mci.savedPaths.size(), 2);
}

// Columns: the options left on, the answer to the first prompt, whether recording starts, the
// Autosave and Unattended values afterwards, and whether the Options window opens on tab 0.
void TestAutomation::preconditionPrompts_data()
{
    QTest::addColumn<bool>("autosaveOn");
    QTest::addColumn<bool>("autostopOn");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("records");
    QTest::addColumn<int>("autosaveAfter");
    QTest::addColumn<int>("unattendedAfter");
    QTest::addColumn<bool>("optionsShown");

    QTest::newRow("autosave off, Yes: autosave on, no take")
        << false << true << true << false << 1 << 1 << false;
    QTest::newRow("autosave off, No: run disabled") << false << true << false << false << 0 << 0 << false;
    QTest::newRow("no autostop, Yes: Options on tab 0") << true << false << true << false << 1 << 1 << true;
    QTest::newRow("no autostop, No: run disabled") << true << false << false << false << 1 << 0 << false;
    QTest::newRow("all set: records, asks nothing") << true << true << false << true << 1 << 1 << false;
}

void TestAutomation::preconditionPrompts()
{
    QFETCH(bool, autosaveOn);
    QFETCH(bool, autostopOn);
    QFETCH(bool, answer);
    QFETCH(bool, records);
    QFETCH(int, autosaveAfter);
    QFETCH(int, unattendedAfter);
    QFETCH(bool, optionsShown);

    RecorderRig rig;
    prepareRecording(rig);
    // Arm the run with its conditions met, then take them away, as a user might in the Options window.
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::Unattended, 1);
    rig.set(Opt::Autosave, autosaveOn ? 1 : 0);
    rig.set(Opt::AutostopBySize, autostopOn ? 1 : 0);
    // The prompts and device commands from arming are cleared, so the counts below cover only the
    // record attempt.
    rig.prompts.asked.clear();
    rig.prompts.answers << answer;
    rig.mci.clear();

    rig.recorder->dorecord();
    QCOMPARE(rig.mci.commands.contains(QStringLiteral("record capture")), records);
    QCOMPARE(rig.isRunning("Timer101"), records);
    QCOMPARE(rig.options->intOption(Opt::Autosave), autosaveAfter);
    QCOMPARE(rig.options->intOption(Opt::Unattended), unattendedAfter);
    QCOMPARE(rig.host.calls.contains(QStringLiteral("showOptionsWindow|0")), optionsShown);
    const bool disabled = unattendedAfter == 0;
    QCOMPARE(rig.prompts.count(QStringLiteral("Unattended Recording Disabled")), disabled ? 1 : 0);
    // No prompt when recording starts. Otherwise there is the question alone, or the question plus
    // "Unattended Recording Disabled" when the run ends. The row "autosave off, No" gives 2.
    QCOMPARE(rig.prompts.asked.size(), records ? 0 : (disabled ? 2 : 1));
}

// An autosave folder several levels deep that does not exist yet is created by the first autosave.
void TestAutomation::missingAutosaveFolderIsCreated()
{
    RecorderRig rig;
    prepareRecording(rig);
    const QString folder = rig.dir.filePath(QStringLiteral("new/deeper/autosave"));
    rig.set(Opt::AutosaveDir, folder);
    rig.set(Opt::Autosave, 1);
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.settle();
    QVERIFY(QFile::exists(folder + QStringLiteral("/autos1.wav")));
    QCOMPARE(rig.status2(), QStringLiteral(" File Was Autosaved"));
}

void TestAutomation::unwritableAutosaveFolderKeepsTheTakeAndEndsTheRun()
{
    RecorderRig rig;
    prepareRecording(rig);
    // A folder under a regular file can be neither created nor written, even by root.
    const QString blocker = rig.dir.filePath(QStringLiteral("plainfile"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    rig.set(Opt::AutosaveDir, QString(blocker + QStringLiteral("/autosave")));
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopBySize, 1);
    rig.set(Opt::AutostopSizeMB, 1);
    rig.set(Opt::UnattendedCount, 3);
    rig.set(Opt::Unattended, 1);
    rig.recorder->dorecord();
    rig.settle();
    // The device log is cleared, so the checks below see only what followed the 1 MB stop.
    rig.mci.clear();
    rig.tickWithLength(1000000);
    rig.settle();

    // The failed save ends the run but keeps the take: no "close all" reaches the device, no next
    // take starts, and the message names the folder that failed.
    QCOMPARE(rig.options->intOption(Opt::Unattended), 0);
    QCOMPARE(rig.status2(), QStringLiteral(" Autosave Failed"));
    QVERIFY(!rig.mci.withoutPoll().contains(QStringLiteral("close all")));
    QVERIFY(!rig.mci.commands.contains(QStringLiteral("record capture")));
    const QString box = rig.prompts.texts().last();
    QVERIFY2(box.contains(blocker + QStringLiteral("/autosave")), qPrintable(box));
    QVERIFY(!rig.recorder->autosavedFlag());
    QVERIFY(rig.recorder->hasKeptTake());

    // The take is still in the device and can be saved by hand.
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    // The save dialog's answer is taken from this queue.
    rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("rescued.wav"));
    rig.recorder->dosave();
    QVERIFY(QFile::exists(rig.dir.filePath(QStringLiteral("rescued.wav"))));
}

void TestAutomation::autosaveNeverReplacesAFile_data()
{
    QTest::addColumn<QStringList>("present"); // in the autosave folder before the run
    QTest::addColumn<QStringList>("saved");   // the autosaves of this run, in order

    // Numbering rule: an autosave takes the lowest number for which no autosN file is present in
    // any format, WAV, MP3, FLAC or Opus alike.
    QTest::newRow("an earlier run's autos1.wav") << QStringList{"autos1.wav"} << QStringList{"autos2.wav"};
    QTest::newRow("autos1.wav, and autos2.mp3 without its WAV")
        << QStringList{"autos1.wav", "autos2.mp3"} << QStringList{"autos3.wav"};
    QTest::newRow("an MP3 alone") << QStringList{"autos1.mp3"} << QStringList{"autos2.wav"};
    // Made while another compressed format was chosen: kept just the same.
    QTest::newRow("a FLAC and an Opus file alone")
        << QStringList{"autos1.flac", "autos2.opus"} << QStringList{"autos3.wav"};
    // With only autos2.wav present, number 1 is still free, then 2 is passed over, so three takes
    // give 1, 3 and 4.
    QTest::newRow("a gap is filled, the numbers go on past the file")
        << QStringList{"autos2.wav"} << QStringList{"autos1.wav", "autos3.wav", "autos4.wav"};
    // Only the exact autosN stem counts: a .txt file, autos10 and the capitalised Autos1.wav leave
    // number 1 free.
    QTest::newRow("other names do not count")
        << QStringList{"autos1.txt", "autos10.wav", "Autos1.wav"} << QStringList{"autos1.wav", "autos2.wav"};
}

void TestAutomation::autosaveNeverReplacesAFile()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, saved);
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    const QDir folder(rig.dir.filePath(QStringLiteral("autosave")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const QString &name : present) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier run's take: " + name.toUtf8());
    }

    for (qsizetype i = 0; i < saved.size(); ++i) {
        rig.recorder->dorecord();
        rig.recorder->dostop();
        rig.settle();
    }
    QStringList expected;
    for (const QString &name : saved)
        expected << folder.filePath(name);
    QCOMPARE(rig.mci.savedPaths, expected);
    // The expected number comes from the last saved name: mid(5) drops "autos", and the part
    // before the dot is the number, so "autos4.wav" gives 4.
    QCOMPARE(rig.automation->autosaveNumber(), saved.last().mid(5).section(u'.', 0, 0).toLongLong());
    for (const QString &name : present) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Every file that was already there still holds its own contents.
        QCOMPARE(f.readAll(), "an earlier run's take: " + name.toUtf8());
    }
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(rig.status2(), QStringLiteral(" File Was Autosaved"));
}

void TestAutomation::namePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name"); // of take 7, started 2026-12-03 09:05:04

    // Pattern fields as the rows use them: %Y %m %d %H %M %S from the take's start, and %n for the
    // take number.
    QTest::newRow("no pattern: the numbered name") << QString() << "autos7";
    QTest::newRow("date and time") << "%Y-%m-%d %H-%M-%S" << "2026-12-03 09-05-04";
    QTest::newRow("a name and the number") << "Night show %n" << "Night show 7";
    QTest::newRow("everything at once") << "%Y%m%d-%H%M%S-%n" << "20261203-090504-7";
    // "%%" becomes a single "%"; an unknown field such as "%q" and a lone trailing "%" stay as
    // written.
    QTest::newRow("a percent sign, and fields it does not know")
        << "100%% live %q %" << "100% live %q %";
    // Each character that a file system refuses, the tab included, becomes "-".
    QTest::newRow("characters a file system refuses") << "a/b\\c:d*e?f\"g<h>i|j\tk" << "a-b-c-d-e-f-g-h-i-j-k";
    QTest::newRow("a time with colons") << "%H:%M" << "09-05";
    // Spaces and dots are trimmed from both ends; when nothing is left, or only "..", the numbered
    // name is used.
    QTest::newRow("spaces and dots at the ends go") << " . take %n. " << "take 7";
    QTest::newRow("nothing left: the numbered name") << " .. " << "autos7";
    QTest::newRow("a folder up is no name") << ".." << "autos7";
    // 150 characters are cut to 100, counted in characters.
    QTest::newRow("too long: cut to whole characters")
        << QString(150, u'\u00e9') << QString(100, u'\u00e9');
}

void TestAutomation::namePatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    const QDateTime start(QDate(2026, 12, 3), QTime(9, 5, 4));
    QCOMPARE(AutosaveName::of(pattern, start, 7), name);
}

void TestAutomation::patternNamesTheTakesAndNeverReplacesAFile_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("present"); // in the autosave folder before the run
    QTest::addColumn<QStringList>("saved");   // two takes, the second started a minute later

    QTest::newRow("by the start time")
        << "%Y-%m-%d %H-%M-%S" << QStringList{} << QStringList{"2026-01-01 12-00-00.wav", "2026-01-01 12-01-00.wav"};
    // The first take's name is already taken as a WAV, and its " 2" form as an MP3, so it gets "
    // 3". The second take starts a minute later and its plain name is free.
    QTest::newRow("a name that is there gets a number of its own")
        << "%Y-%m-%d %H-%M" << QStringList{"2026-01-01 12-00.wav", "2026-01-01 12-00 2.mp3"}
        << QStringList{"2026-01-01 12-00 3.wav", "2026-01-01 12-01.wav"};
    // With %n the pattern follows the numbering rule: 1 has a WAV and 2 an MP3, so the takes get 3
    // and 4.
    QTest::newRow("with the number, the numbering rule: a number whose WAV or MP3 is there is passed over")
        << "show-%n" << QStringList{"show-1.wav", "show-2.mp3"} << QStringList{"show-3.wav", "show-4.wav"};
}

// A pattern from the user settings names the autosaves; a file already there is never replaced.
void TestAutomation::patternNamesTheTakesAndNeverReplacesAFile()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, present);
    QFETCH(QStringList, saved);
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    rig.automation->setNamePattern(pattern);
    const QDir folder(rig.dir.filePath(QStringLiteral("autosave")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    for (const QString &name : present) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an earlier take");
    }
    for (qsizetype i = 0; i < saved.size(); ++i) {
        rig.recorder->dorecord();
        // The rig's clock moves 30 s during the take and 30 s after it, so each take starts a
        // minute after the last, as the rows expect.
        rig.clock.advance(30);
        rig.recorder->dostop();
        rig.settle();
        rig.clock.advance(30);
    }
    QStringList expected;
    for (const QString &name : saved)
        expected << folder.filePath(name);
    QCOMPARE(rig.mci.savedPaths, expected);
    for (const QString &name : present) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier take"));
    }
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestAutomation::twoRecordersOnOneFolderTakeTwoNames()
{
    // Two Vorlins started afresh on the same autosave folder, both counting from 1. The second
    // autosaves while the first's save of autos1.wav is under way.
    RecorderRig first;
    RecorderRig second;
    const QString folder = first.dir.filePath(QStringLiteral("autosave"));
    for (RecorderRig *rig : {&first, &second}) {
        prepareRecording(*rig);
        rig->set(Opt::AutosaveDir, folder);
        rig->set(Opt::Autosave, 1);
    }
    second.recorder->dorecord();
    // The second recorder stops and autosaves when the first sends its save command. By then the
    // first must already hold autos1.wav, so the second takes autos2.wav.
    first.mci.onCommand = [&second](const QString &command) {
        if (command.startsWith(QLatin1String("save capture ")))
            second.recorder->dostop();
    };
    first.recorder->dorecord();
    first.recorder->dostop();

    QCOMPARE(first.mci.savedPaths, QStringList{folder + QStringLiteral("/autos1.wav")});
    QCOMPARE(second.mci.savedPaths, QStringList{folder + QStringLiteral("/autos2.wav")});
}

void TestAutomation::failedAutosaveLeavesNoEmptyFile()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::Autosave, 1);
    // The save command fails with code 276, and that code must appear in the message shown to the
    // user.
    rig.mci.failures.insert(QStringLiteral("save capture"), 276);
    rig.recorder->dorecord();
    rig.mci.clear();
    rig.recorder->dostop();
    rig.settle();

    QCOMPARE(rig.status2(), QStringLiteral(" Autosave Failed"));
    QVERIFY(rig.prompts.texts().last().contains(QStringLiteral("fake device error 276")));
    QVERIFY(rig.recorder->hasKeptTake());
    QVERIFY(!rig.mci.withoutPoll().contains(QStringLiteral("close all")));
    // The name reserved for the save goes with it.
    QVERIFY(QDir(rig.dir.filePath(QStringLiteral("autosave"))).isEmpty());

    // Stopping again tries again, under the next number.
    rig.mci.failures.clear();
    // Number 1 is not used again even though its file was removed, so the retry saves as
    // autos2.wav.
    rig.recorder->dostop();
    rig.settle();
    QCOMPARE(rig.mci.savedPaths, QStringList{rig.dir.filePath(QStringLiteral("autosave/autos2.wav"))});
}

// A dot in the folder's name must not hide autos1.mp3 from the numbering, so the take is saved as
// autos2.wav.
void TestAutomation::autosaveSkipsANumberWhoseMp3IsThereInADottedFolder()
{
    RecorderRig rig;
    prepareRecording(rig);
    const QDir folder(rig.dir.filePath(QStringLiteral("my.takes")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    rig.set(Opt::AutosaveDir, folder.path());
    rig.set(Opt::Autosave, 1);
    QFile mp3(folder.filePath(QStringLiteral("autos1.mp3")));
    QVERIFY(mp3.open(QIODevice::WriteOnly));
    mp3.close();
    rig.recorder->dorecord();
    rig.recorder->dostop();
    QCOMPARE(rig.mci.savedPaths, QStringList{folder.filePath(QStringLiteral("autos2.wav"))});
}

void TestAutomation::autosaveConvertsAtTheChosenQuality()
{
    RecorderRig rig;
    prepareRecording(rig);
    rig.set(Opt::OutputWav, false);
    rig.set(Opt::OutputMp3, true);
    rig.set(Opt::AutoConvertMp3, 1);
    rig.set(Opt::Autosave, 1);
    rig.recorder->dorecord();
    rig.recorder->dostop();
    const QString wav = rig.dir.filePath(QStringLiteral("autosave/autos1.wav"));
    const QString mp3 = rig.dir.filePath(QStringLiteral("autosave/autos1.mp3"));
    // The switches of the chosen MP3 quality, as for a saved take.
    const QString preset = rig.options->encoderPreset();
    QVERIFY(!preset.trimmed().isEmpty());
    // The host calls come in this order: start the encoder on the WAV with the MP3 as its output,
    // watch it, then show the conversion window.
    QCOMPARE(rig.host.calls,
             (QStringList{QStringLiteral("runencoder|") + preset + QLatin1Char('|') + wav + QLatin1Char('|') + mp3,
                          QStringLiteral("watchencoder|") + wav, QStringLiteral("showConversionWindow")}));
    // The recorder remembers the MP3's path and the autosave folder as the last saved place.
    QCOMPARE(rig.recorder->paths().LastMp3Path, mp3);
    QCOMPARE(rig.recorder->paths().LastSavedDir, rig.dir.filePath(QStringLiteral("autosave")));
}

// With FLAC chosen the autosave's file is named with its extension, and the encoder learns when
// the take started, for the file's tags.
void TestAutomation::autosaveConvertsIntoTheChosenFormat()
{
    RecorderRig rig;
    prepareRecording(rig);
    // The host reports ".flac" as the compressed extension, so the converted file is autos1.flac.
    rig.host.compressedExtension = QStringLiteral(".flac");
    rig.set(Opt::OutputMp3, true);
    rig.set(Opt::Autosave, 1);
    rig.recorder->dorecord();
    // The take's start time is read before the stop and must reach the encoder exactly once.
    const QDateTime started = rig.recorder->takeStartTime();
    QVERIFY(started.isValid());
    rig.recorder->dostop();
    const QString wav = rig.dir.filePath(QStringLiteral("autosave/autos1.wav"));
    const QString flac = rig.dir.filePath(QStringLiteral("autosave/autos1.flac"));
    QCOMPARE(rig.host.calls.first(),
             QStringLiteral("runencoder|") + rig.options->encoderPreset() + QLatin1Char('|') + wav +
                 QLatin1Char('|') + flac);
    QCOMPARE(rig.host.recordedTimes, QList<QDateTime>{started});
    QCOMPARE(rig.recorder->paths().LastMp3Path, flac);
}

QTEST_MAIN(TestAutomation)
#include "tst_automation.moc"
