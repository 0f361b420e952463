/*
 * Exercises a recorder through a rig that fakes the sound device (mci), the user's answers
 * (prompts), the host window calls, a clock and named timers. Each test sets options with rig.set,
 * drives the recorder with dorecord, dostop, dosave, doreset and doplayback, and then checks four
 * things: the device command log, the status lines, the prompts asked and the host calls. Paired
 * _data functions fill QtTest rows that the matching test reads with QFETCH. Two helpers,
 * prepareWav and leaveTake, bring the rig to a common starting state. rig.settle is called before
 * reading status lines the recorder fills in later; after it, a delayed line such as " Save or
 * Reset?" has already gone.
 */
#include "core/takepaths.h"
#include "core/textnumber.h"
#include "fakes/fakeusersettings.h"
#include "fakes/recorderrig.h"
#include "options/optionkey.h"
#include "platform/desktop/savefolders.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QtTest>

// QtTest runs these private slots as test functions in declaration order. Each name ending in
// _data supplies the rows for the slot of the same name without the suffix.
class TestRecorder : public QObject
{
    Q_OBJECT
private slots:
    void settledStatusLines_data();
    void settledStatusLines();
    void commandSequenceOfATake();
    void formatArithmetic_data();
    void formatArithmetic();
    void sizeText_data();
    void sizeText();
    void readoutLagsOneTickAndWrapsAfterADay();
    void savePathWithBlanksReachesDeviceWhole();
    void overwriteQuestionAndNo();
    void failedSaveKeepsTheTake();
    void failedRecordSaysSo();
    void captureEndingByItselfStopsAndSays();
    void mp3NameReplacesTheLastExtension_data();
    void mp3NameReplacesTheLastExtension();
    void saveCompletesTheNameAndAsksAboutBothFiles_data();
    void saveCompletesTheNameAndAsksAboutBothFiles();
    void saveDialogOpensWhereTheLastWavWentWithTheTakesName();
    void mp3SaveStartsEncoderAndConversionWindow();
    void largeFileWarningAboveThirtyMegabytes_data();
    void largeFileWarningAboveThirtyMegabytes();
    void unsavedTakeUntilSavedOrEmptied_data();
    void unsavedTakeUntilSavedOrEmptied();
    void readoutCountsFromTheWholeSecond_data();
    void readoutCountsFromTheWholeSecond();
    void emptyTakeIsNotSaved_data();
    void emptyTakeIsNotSaved();
    void sizeReadoutEmptyAfterSave_data();
    void sizeReadoutEmptyAfterSave();
    void resetAsksBeforeDiscardingAKeptTake_data();
    void resetAsksBeforeDiscardingAKeptTake();
    void automaticStartLeavesAKeptTake_data();
    void automaticStartLeavesAKeptTake();
    void playbackCutOffEndsAndSays_data();
    void playbackCutOffEndsAndSays();
};

namespace {

// Compared with prompts.count, so this must match the recorder's wording character for character.
const QString kDiscardQuestion = QStringLiteral("The current recording has not been saved. Discard it?");
// When a save has no take, this is the one prompt the tests expect and no file dialog is shown.
const QString kNothingToSave = QStringLiteral("There is no recording to save.");

// A recorder with WAV output whose device writes the files it saves.
void prepareWav(RecorderRig &rig)
{
    // WAV output with automatic conversion off keeps dosave on the plain WAV path, and writeFiles
    // makes the fake device put real files on disk so the tests can check that they exist.
    // reopenEmpty comes after the options are set.
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::AutoConvertMp3, 0);
    rig.mci.writeFiles = true;
    rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
    rig.recorder->reopenEmpty();
}

// Leaves a stopped take in the device that the user was told is kept: "failedSave" (the device
// refused the save), "failedAutosave" (the autosave folder cannot be made), or a plain stopped
// take that simply is not saved yet ("stopped", autosave off).
void leaveTake(RecorderRig &rig, const QString &how)
{
    // Making a plain file and pointing the autosave folder beneath it makes folder creation fail,
    // because a path component is a file and not a directory.
    if (how == QLatin1String("failedAutosave")) {
        const QString blocker = rig.dir.filePath(QStringLiteral("plainfile"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        rig.set(Opt::AutosaveDir, QString(blocker + QStringLiteral("/autosave")));
        rig.set(Opt::Autosave, 1);
    }
    // 176400 bytes is one second at 44100 Hz, 2 channels and 16 bits (see the CD row of
    // formatArithmetic). Timer2Tick makes the recorder read that length, so the stopped take is
    // not empty.
    rig.recorder->dorecord();
    rig.mci.lengthBytes = 176400;
    rig.recorder->Timer2Tick();
    rig.recorder->dostop();
    rig.settle();
    // The injected failure makes the device refuse "save capture" for the one dosave, and clearing
    // it straight after leaves later saves free to succeed.
    if (how == QLatin1String("failedSave")) {
        rig.mci.failures.insert(QStringLiteral("save capture"), 276);
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
        rig.recorder->dosave();
        rig.mci.failures.clear();
    }
    // Autosave and its folder are put back and the prompt and command logs are cleared, so callers
    // see only what their own steps cause.
    rig.set(Opt::Autosave, 0);
    rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
    rig.prompts.asked.clear();
    rig.mci.clear();
}

} // namespace

// Each row names an operation and gives the exact second and third status lines after settling.
// Each line keeps its leading blank, and the capitals (" Ready to record" against " Ready To
// Record") must match exactly.
void TestRecorder::settledStatusLines_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("line3");

    // The intro text only appears once Timer5 fires after startIntroLater.
    QTest::newRow("startup intro") << "intro"
                                   << " Welcome to Vorlin"
                                   << " Ready to record";
    QTest::newRow("record") << "record"
                            << " Now Recording"
                            << "";
    QTest::newRow("playback") << "playback"
                              << " Playback"
                              << "";
    QTest::newRow("stop of a playback") << "stopPlayback"
                                        << " Playback Stopped"
                                        << "";
    QTest::newRow("stop, autosave off") << "stop"
                                        << " Recording Stopped"
                                        << " Save / Play / Reset?";
    QTest::newRow("stop, autosave on") << "stopAutosave"
                                       << " File Was Autosaved"
                                       << " Ready To Record";
    QTest::newRow("stop during unattended run") << "stopUnattended"
                                                << " Auto-record Stopped"
                                                << " Please Press Reset";
    QTest::newRow("save") << "save"
                          << " File Saved"
                          << "";
    QTest::newRow("reset") << "reset"
                           << " Recorder Reset"
                           << " Ready to record";
    QTest::newRow("stop with nothing recorded") << "stopEmpty"
                                                << " Recording Stopped"
                                                << " Save / Play / Reset?";
    // Nothing to autosave: no file, and no word of one.
    QTest::newRow("stop with nothing recorded, autosave on") << "stopEmptyAutosave"
                                                             << " Recording Stopped"
                                                             << "";
    // A capture ended by the device reads like a manual stop: autosave decides between the save
    // question and the autosaved message.
    QTest::newRow("capture ended by itself, autosave off") << "captureEnded"
                                                           << " Recording Stopped"
                                                           << " Save / Play / Reset?";
    QTest::newRow("capture ended by itself, autosave on") << "captureEndedAutosave"
                                                          << " File Was Autosaved"
                                                          << " Ready To Record";
}

// Every row starts from a fresh rig with WAV output and an empty device, then runs one operation
// and compares the settled lines.
void TestRecorder::settledStatusLines()
{
    QFETCH(QString, operation);
    QFETCH(QString, line2);
    QFETCH(QString, line3);

    RecorderRig rig;
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::AutoConvertMp3, 0);
    rig.mci.writeFiles = true;
    rig.recorder->reopenEmpty();
    Recorder &r = *rig.recorder;

    // QVERIFY requires fire to succeed for Timer5, so startIntroLater must have armed it.
    if (operation == QLatin1String("intro")) {
        r.startIntroLater();
        QVERIFY(rig.fire("Timer5"));
    } else if (operation == QLatin1String("record")) {
        r.dorecord();
    } else if (operation == QLatin1String("playback")) {
        r.dorecord();
        r.dostop();
        rig.settle();
        r.doplayback();
    } else if (operation == QLatin1String("stopPlayback")) {
        r.doplayback();
        r.dostop();
        QCOMPARE(rig.status3(), QStringLiteral(" Save or Reset?"));
    } else if (operation == QLatin1String("stop")) {
        r.dorecord();
        r.dostop();
    } else if (operation == QLatin1String("stopEmpty")) {
        r.dostop();
    } else if (operation == QLatin1String("stopEmptyAutosave")) {
        rig.set(Opt::Autosave, 1);
        rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("auto")));
        r.dostop();
        QVERIFY(rig.mci.savedPaths.isEmpty());
        QVERIFY(!QFileInfo::exists(rig.dir.filePath(QStringLiteral("auto/autos1.wav"))));
    } else if (operation == QLatin1String("stopAutosave")) {
        rig.set(Opt::Autosave, 1);
        rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("auto")));
        r.dorecord();
        r.dostop();
    } else if (operation == QLatin1String("stopUnattended")) {
        rig.set(Opt::Autosave, 1);
        rig.set(Opt::AutostopBySize, 1);
        rig.set(Opt::Unattended, 1);
        r.dorecord();
        rig.settle();
        r.dostop();
        QVERIFY(rig.mci.savedPaths.isEmpty());
        QCOMPARE(rig.options->intOption(Opt::Unattended), 0);
        QCOMPARE(rig.prompts.count(QStringLiteral("The unattended record feature has been disabled.")), 1);
    } else if (operation == QLatin1String("save")) {
        r.dorecord();
        r.dostop();
        rig.settle();
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
        r.dosave();
    } else if (operation == QLatin1String("reset")) {
        r.dorecord();
        r.doreset();
    } else if (operation.startsWith(QLatin1String("captureEnded"))) {
        if (operation.endsWith(QLatin1String("Autosave"))) {
            rig.set(Opt::Autosave, 1);
            rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("auto")));
        }
        r.dorecord();
        rig.settle();
        rig.mci.captureEnded(263);
        QCoreApplication::processEvents();
        QCOMPARE(rig.prompts.asked.size(), 1);
    }
    // rig.line(1, 4) must read empty after every row.
    rig.settle();

    QCOMPARE(rig.status2(), line2);
    QCOMPARE(rig.status3(), line3);
    QCOMPARE(rig.line(1, 4), QString());
}

// Records the full device command log of one take, from an empty device through reset, record,
// stop, save and a final reset.
void TestRecorder::commandSequenceOfATake()
{
    RecorderRig rig;
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::AutoConvertMp3, 0);
    const QString path = rig.dir.filePath(QStringLiteral("take.wav"));
    rig.prompts.fileNames << path;

    // In the expected log, reopenEmpty and each doreset show up as a "close all" followed by "open
    // new type waveaudio alias capture".
    rig.recorder->reopenEmpty();
    rig.recorder->doreset();
    rig.recorder->dorecord();
    rig.mci.lengthBytes = 176400;
    rig.mci.lengthMs = 1000;
    // Only the commands issued by one Timer2Tick are compared. The tick reads the length in
    // milliseconds, then in bytes, then reads the channel count.
    const qsizetype before = rig.mci.commands.size();
    rig.recorder->Timer2Tick();
    QCOMPARE(rig.mci.commands.mid(before), (QStringList{"set capture time format ms", "status capture length",
                                                        "set capture time format bytes",
                                                        "status capture length", "status capture channels"}));
    // 176400 bytes divided by 1,000,000 gives "0.1764", with trailing zeros dropped.
    QCOMPARE(rig.recorder->sizeText(), QStringLiteral("0.1764"));
    rig.recorder->dostop();
    rig.settle();
    rig.recorder->dosave();
    rig.recorder->doreset();

    // withoutPoll leaves out the status commands shown above. After "save capture" the log holds
    // two close/open pairs before the list ends, one more pair than the final doreset alone
    // accounts for.
    QCOMPARE(
        rig.mci.withoutPoll(),
        (QStringList{
            "close all", "open new type waveaudio alias capture", "close all",
            "open new type waveaudio alias capture",
            "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176400",
            "record capture", "stop capture", QStringLiteral("save capture ") + path, "close all",
            "open new type waveaudio alias capture", "close all", "open new type waveaudio alias capture"}));
    QVERIFY(!rig.isRunning("Timer2")); // a save to a path without blanks ends the poll
    // A successful WAV save records both the file and its folder, and ends with the host showing
    // the WAV post-save window.
    QCOMPARE(rig.recorder->paths().LastSavedPath, path);
    QCOMPARE(rig.recorder->paths().LastSavedDir, rig.dir.path());
    QCOMPARE(rig.host.calls.last(), QStringLiteral("showWavPostSaveWindow"));
}

// Alignment is channels × bits ÷ 8 and bytes per second is rate × alignment: 22050 mono 16-bit
// gives 2 and 44100. The last two rows show halves rounding to even: 4-bit mono is 0.5 → 0 (so 0
// bytes/s), and 12-bit mono is 1.5 → 2 (8000 × 2 = 16000).
void TestRecorder::formatArithmetic_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("bytesPerSecond");
    QTest::newRow("CD") << 44100 << 2 << 16 << 4 << 176400;
    QTest::newRow("8k mono 8-bit") << 8000 << 1 << 8 << 1 << 8000;
    QTest::newRow("22k mono 16-bit") << 22050 << 1 << 16 << 2 << 44100;
    QTest::newRow("11k stereo 8-bit") << 11025 << 2 << 8 << 2 << 22050;
    QTest::newRow("half rounds to even: 4 bits mono") << 8000 << 1 << 4 << 0 << 0;
    QTest::newRow("half rounds to even: 12 bits mono") << 8000 << 1 << 12 << 2 << 16000;
}

void TestRecorder::formatArithmetic()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, alignment);
    QFETCH(int, bytesPerSecond);
    // alignmentFor's result is cast to int before comparing, and formatCommand must give the whole
    // device command with every field filled in.
    QCOMPARE(int(Recorder::alignmentFor(bits, channels)), alignment);
    QCOMPARE(Recorder::formatCommand(rate, channels, bits),
             QStringLiteral(
                 "set capture samplespersec %1 channels %2 bitspersample %3 alignment %4 bytespersec %5")
                 .arg(rate)
                 .arg(channels)
                 .arg(bits)
                 .arg(alignment)
                 .arg(bytesPerSecond));
}

// megabytesText divides by 1,000,000 and prints up to six decimals, with no exponent and no
// trailing zeros. 5000000001 goes beyond 32-bit range and still keeps its last byte as ".000001".
void TestRecorder::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.5 MB") << qint64(1500000) << "1.5";
    QTest::newRow("0.882344 MB") << qint64(882344) << "0.882344";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("one byte, no exponent") << qint64(1) << "0.000001";
    QTest::newRow("whole") << qint64(700000000) << "700";
    QTest::newRow("readout example") << qint64(11466000) << "11.466";
    QTest::newRow("beyond 4 GB") << qint64(5000000001) << "5000.000001";
}

void TestRecorder::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(megabytesText(bytes), text);
}

// After the clock moves one second, Timer3Tick shows the time from before the tick while
// elapsedText already reads 00:00:01, so the readout lags one tick. Moving to 65 s takes two ticks
// before " Time:00:01:05" shows. Adding a day (86465 s) wraps back to 65 s, so the count runs
// modulo 24 hours.
void TestRecorder::readoutLagsOneTickAndWrapsAfterADay()
{
    RecorderRig rig;
    rig.recorder->dorecord();
    rig.mci.lengthBytes = 11466000;
    rig.recorder->Timer2Tick();

    rig.clock.advance(1);
    rig.recorder->Timer3Tick();
    QCOMPARE(rig.line(2, 2), QStringLiteral(" Time:00:00:00 Size:11.466"));
    QCOMPARE(rig.recorder->elapsedText(), QStringLiteral("00:00:01"));
    // The third line shows the capture format, here the default 44100 Hz, 16 bits, stereo.
    QCOMPARE(rig.line(2, 3), QStringLiteral(" Samples:44100 Bits:16 Channels:2"));
    QCOMPARE(rig.recorder->elapsedSeconds(), 1);

    rig.clock.advance(64);
    rig.recorder->Timer3Tick();
    rig.recorder->Timer3Tick();
    QCOMPARE(rig.line(2, 2), QStringLiteral(" Time:00:01:05 Size:11.466"));

    rig.clock.advance(24 * 3600);
    rig.recorder->increment();
    QCOMPARE(rig.recorder->elapsedText(), QStringLiteral("00:01:05"));
}

void TestRecorder::savePathWithBlanksReachesDeviceWhole()
{
    RecorderRig rig;
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::AutoConvertMp3, 0);
    QDir(rig.dir.path()).mkpath(QStringLiteral("My Takes"));
    const QString path = rig.dir.filePath(QStringLiteral("My Takes/a b.wav"));
    rig.prompts.fileNames << path;
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.recorder->dosave();
    QVERIFY(rig.mci.commands.contains(QStringLiteral("save capture ") + path));
    QVERIFY(rig.isRunning("Timer2"));
    QCOMPARE(rig.recorder->paths().LastSavedDir, rig.dir.filePath(QStringLiteral("My Takes")));
}

// The target file already exists and the queued answer is No, so the overwrite question must be
// asked with a Confirmation title and Question icon.
void TestRecorder::overwriteQuestionAndNo()
{
    RecorderRig rig;
    const QString path = rig.dir.filePath(QStringLiteral("exists.wav"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old take");
    f.close();
    rig.prompts.fileNames << path;
    rig.prompts.answers << false;
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.recorder->dosave();

    QCOMPARE(rig.prompts.asked.last().kind, QStringLiteral("question"));
    QCOMPARE(rig.prompts.asked.last().text,
             QStringLiteral("The file exists, would you like to overwrite it?"));
    QCOMPARE(rig.prompts.asked.last().title, QStringLiteral("Confirmation"));
    QCOMPARE(rig.prompts.asked.last().icon, Prompts::Icon::Question);
    // After No, nothing reaches the device's save and the old file is still on disk.
    QVERIFY(rig.mci.savedPaths.isEmpty());
    QCOMPARE(rig.status2(), QStringLiteral(" File Saved"));
    QVERIFY(QFile::exists(path));
}

// Save refused by the device: the command log is cleared after settling, so only dosave's commands
// are checked.
void TestRecorder::failedSaveKeepsTheTake()
{
    RecorderRig rig;
    rig.mci.failures.insert(QStringLiteral("save capture"), 276);
    rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.settle();
    rig.mci.clear();
    rig.recorder->dosave();

    // With no "close all", the device is not reset and the take stays in it. The prompt carries
    // the device's error text, and neither post-save window is opened.
    QVERIFY(!rig.mci.withoutPoll().contains(QStringLiteral("close all")));
    QCOMPARE(rig.status2(), QStringLiteral(" Save Failed"));
    QVERIFY(rig.prompts.texts().last().contains(QStringLiteral("fake device error 276")));
    QVERIFY(!rig.host.calls.contains(QStringLiteral("showWavPostSaveWindow")));
    QVERIFY(!rig.host.calls.contains(QStringLiteral("showConversionWindow")));

    // The take is still there: a second save to a good place goes through.
    rig.mci.failures.clear();
    rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("elsewhere.wav"));
    rig.recorder->dosave();
    // savedPaths holds only the second, successful target, so the refused save is not listed.
    QCOMPARE(rig.mci.savedPaths, QStringList{rig.dir.filePath(QStringLiteral("elsewhere.wav"))});
    QCOMPARE(rig.status2(), QStringLiteral(" File Saved"));
}

// A refused "record capture" must stop both readout timers, show " Recording Failed" and give
// exactly one prompt with the device's error.
void TestRecorder::failedRecordSaysSo()
{
    RecorderRig rig;
    rig.mci.failures.insert(QStringLiteral("record capture"), 5);
    rig.recorder->dorecord();
    rig.settle();
    QCOMPARE(rig.status2(), QStringLiteral(" Recording Failed"));
    QVERIFY(!rig.isRunning("Timer3"));
    QVERIFY(!rig.isRunning("Timer4"));
    QCOMPARE(rig.prompts.asked.size(), 1);
    QVERIFY(rig.prompts.asked.first().text.contains(QStringLiteral("fake device error 5")));
}

// Checks what happens when the device ends a capture on its own: the recorder stops the take
// without resetting the device and tells the user once.
void TestRecorder::captureEndingByItselfStopsAndSays()
{
    RecorderRig rig;
    rig.recorder->reopenEmpty();
    rig.recorder->dorecord();
    rig.settle();
    rig.mci.clear();
    // The recorder must have set the capture-ended callback by the time recording is under way.
    QVERIFY(rig.mci.captureEnded);
    // The device gives the notice from its event loop, never inside a command: answered at once.
    rig.mci.captureEnded(263);

    // Stopped as by the Stop button, the take still held (no reset of the device).
    QCOMPARE(rig.mci.withoutPoll(), QStringList{QStringLiteral("stop capture")});
    // Both timers stop and exactly one prompt carries the device's error.
    QVERIFY(!rig.isRunning("Timer3"));
    QVERIFY(!rig.isRunning("Timer4"));
    QCOMPARE(rig.prompts.asked.size(), 1);
    QVERIFY(rig.prompts.asked.first().text.contains(QStringLiteral("fake device error 263")));

    // A notice after the take was stopped changes nothing.
    rig.mci.captureEnded(263);
    QCoreApplication::processEvents();
    QCOMPARE(rig.prompts.asked.size(), 1);
    QCOMPARE(rig.mci.withoutPoll(), QStringList{QStringLiteral("stop capture")});
}

// Only the last suffix of the file name is replaced; dots in folder names are left alone. A name
// beginning with its only dot, such as ".take", counts as having no extension, so ".mp3" is
// appended.
void TestRecorder::mp3NameReplacesTheLastExtension_data()
{
    QTest::addColumn<QString>("wav");
    QTest::addColumn<QString>("mp3");
    QTest::newRow("two dots in the name") << "/takes/a.b.wav"
                                          << "/takes/a.b.mp3";
    QTest::newRow("versions stay apart") << "/takes/song.v2.wav"
                                         << "/takes/song.v2.mp3";
    QTest::newRow("plain") << "/takes/a.wav"
                           << "/takes/a.mp3";
    QTest::newRow("no extension") << "/takes/a"
                                  << "/takes/a.mp3";
    QTest::newRow("dotted folder, no extension") << "/x/my.dir/take"
                                                 << "/x/my.dir/take.mp3";
    QTest::newRow("dotted folder") << "/home/u/my.music/a.wav"
                                   << "/home/u/my.music/a.mp3";
    QTest::newRow("hidden folder") << "/home/u/.local/x.wav"
                                   << "/home/u/.local/x.mp3";
    QTest::newRow("a hidden file has no extension") << "/takes/.take"
                                                    << "/takes/.take.mp3";
    QTest::newRow("blanks") << "/My Takes/a b.wav"
                            << "/My Takes/a b.mp3";
    // The encoder must not write over the WAV it reads.
    QTest::newRow("a WAV under an MP3 name") << "/takes/a.mp3"
                                             << "/takes/a.mp3.mp3";
}

// Checks TakePaths::mp3PathFor against each row.
void TestRecorder::mp3NameReplacesTheLastExtension()
{
    QFETCH(QString, wav);
    QFETCH(QString, mp3);
    QCOMPARE(TakePaths::mp3PathFor(wav), mp3);
}

// Each row gives the name typed in the dialog and the WAV expected on the device. It also lists
// the files present beforehand, the queued answers in order, and how many overwrite questions are
// expected.
void TestRecorder::saveCompletesTheNameAndAsksAboutBothFiles_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");       // the WAV written; empty: nothing is saved
    QTest::addColumn<QStringList>("present"); // files there before the save
    QTest::addColumn<QList<bool>>("answers"); // to the overwrite questions, in order
    QTest::addColumn<int>("questions");

    // A bare name gets ".wav"; an extension the user typed, even an unusual one, is kept.
    QTest::newRow("bare name gets .wav") << "take"
                                         << "take.wav" << QStringList{} << QList<bool>{} << 0;
    QTest::newRow("typed extension kept") << "take.v1"
                                          << "take.v1" << QStringList{} << QList<bool>{} << 0;
    // The existence check uses the completed name, so an existing take.wav is asked about, while a
    // file named just "take" is not.
    QTest::newRow("bare name: the question is of take.wav, No")
        << "take" << QString() << QStringList{"take.wav"} << QList<bool>{false} << 1;
    QTest::newRow("the bare name itself exists: no question")
        << "take"
        << "take.wav" << QStringList{"take"} << QList<bool>{} << 0;
    // With MP3 output on, an existing MP3 of the same base name also triggers the question, and No
    // stops the save.
    QTest::newRow("an MP3 of that name, No")
        << "song.v1.wav" << QString() << QStringList{"song.v1.mp3"} << QList<bool>{false} << 1;
    QTest::newRow("an MP3 of that name, Yes")
        << "song.v1.wav"
        << "song.v1.wav" << QStringList{"song.v1.mp3"} << QList<bool>{true} << 1;
    QTest::newRow("another version's MP3 is no concern")
        << "song.v2.wav"
        << "song.v2.wav" << QStringList{"song.v1.mp3"} << QList<bool>{} << 0;
    // Two existing files give two questions in order: Yes to the WAV, then No to the MP3, and
    // nothing is saved.
    QTest::newRow("both there, Yes then No")
        << "a.wav" << QString() << QStringList{"a.wav", "a.mp3"} << QList<bool>{true, false} << 2;
    // With Opus chosen (the rig's host then names ".opus" files) the Opus file is the one asked about.
    QTest::newRow("Opus chosen: an Opus file of that name, No")
        << "b.wav" << QString() << QStringList{"b.opus"} << QList<bool>{false} << 1;
    QTest::newRow("Opus chosen: an MP3 of that name is no concern")
        << "b.wav" << "b.wav" << QStringList{"b.mp3"} << QList<bool>{} << 0;
}

// MP3 output is on for every row, and the data tag switches the host's compressed extension to
// ".opus".
void TestRecorder::saveCompletesTheNameAndAsksAboutBothFiles()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QStringList, present);
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    RecorderRig rig;
    rig.set(Opt::AutoConvertMp3, 1); // MP3 output
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("Opus chosen")))
        rig.host.compressedExtension = QStringLiteral(".opus");
    // Each listed file is written with known bytes, and QFile closes it when f leaves scope.
    for (const QString &name : present) {
        QFile f(rig.dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the user's file");
    }
    rig.prompts.fileNames << rig.dir.filePath(typed);
    rig.prompts.answers = answers;
    rig.recorder->dorecord();
    rig.recorder->dostop();
    // dosave returns true exactly when a WAV is saved.
    QCOMPARE(rig.recorder->dosave(), !saved.isEmpty());

    QCOMPARE(rig.prompts.count(QStringLiteral("The file exists, would you like to overwrite it?")),
             questions);
    QCOMPARE(rig.mci.savedPaths, saved.isEmpty() ? QStringList{} : QStringList{rig.dir.filePath(saved)});
    // When the save is declined, no encoder runs and every file that was there keeps its original
    // bytes.
    if (saved.isEmpty()) {
        QVERIFY(rig.host.calls.filter(QStringLiteral("runencoder")).isEmpty());
        for (const QString &name : present) {
            QFile f(rig.dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("the user's file"));
        }
    }
}

// SaveFolders keeps the last WAV folder in the user settings, and the first dialog uses the given
// recordings folder.
void TestRecorder::saveDialogOpensWhereTheLastWavWentWithTheTakesName()
{
    RecorderRig rig;
    prepareWav(rig);
    FakeUserSettings settings;
    const QString music = rig.dir.filePath(QStringLiteral("Music/Vorlin"));
    SaveFolders folders(&settings, music);
    rig.recorder->setSaveFolders(&folders);
    // The clock is set to a fixed time with 700 ms; the suggested name drops the milliseconds and
    // shows the time to the second.
    rig.clock.current = QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9, 700));
    rig.recorder->dorecord();
    rig.recorder->dostop();
    QVERIFY(QDir(rig.dir.path()).mkpath(QStringLiteral("elsewhere")));
    // The first typed name has no extension and goes to another folder; that folder becomes the
    // next starting point.
    rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("elsewhere/first"));
    QVERIFY(rig.recorder->dosave());

    // The first dialog opens in the recordings folder, made for it, with a name from the start.
    QCOMPARE(rig.prompts.asked.at(0).directory, music);
    QVERIFY(QFileInfo(music).isDir());
    QCOMPARE(rig.prompts.asked.at(0).fileName, QStringLiteral("Vorlin 2026-12-13 14-05-09.wav"));

    // The next opens where the last WAV went.
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.prompts.fileNames << QString();
    QVERIFY(!rig.recorder->dosave());
    QCOMPARE(rig.prompts.asked.last().directory, rig.dir.filePath(QStringLiteral("elsewhere")));
    // Remembered in the user settings file, not in the options file.
    QCOMPARE(settings.values.value(QStringLiteral("Folders/wavDir")).toString(),
             rig.dir.filePath(QStringLiteral("elsewhere")));
}

// With MP3 output on, the save hands the WAV to the encoder through the host, then watches it and
// shows the conversion window.
void TestRecorder::mp3SaveStartsEncoderAndConversionWindow()
{
    RecorderRig rig;
    rig.set(Opt::AutoConvertMp3, 1); // MP3 output
    // Setting AutoConvertMp3 to 1 is enough for the OutputMp3 option to read true.
    QVERIFY(rig.options->boolOption(Opt::OutputMp3));
    QDir(rig.dir.path()).mkpath(QStringLiteral("my.music"));
    const QString path = rig.dir.filePath(QStringLiteral("my.music/song.take.wav"));
    const QString mp3 = rig.dir.filePath(QStringLiteral("my.music/song.take.mp3"));
    rig.prompts.fileNames << path;
    rig.recorder->dorecord();
    rig.recorder->dostop();
    rig.recorder->dosave();

    // Host calls in order: pending events first, then the encoder, given the preset, WAV path and
    // MP3 path joined by "|", then the watch and the window.
    const QStringList expected{QStringLiteral("processPendingEvents"),
                               QStringLiteral("runencoder|") + rig.options->encoderPreset() +
                                   QLatin1Char('|') + path + QLatin1Char('|') + mp3,
                               QStringLiteral("watchencoder|") + path,
                               QStringLiteral("showConversionWindow")};
    QCOMPARE(rig.host.calls, expected);
    // The MP3 target and folder are recorded, with the MP3 named by replacing only ".wav" inside
    // the dotted folder.
    QCOMPARE(rig.recorder->paths().LastMp3Path, mp3);
    QCOMPARE(rig.recorder->paths().LastMp3Dir, rig.dir.filePath(QStringLiteral("my.music")));
}

// The warning fires only strictly above 30,000,000 bytes: exactly 30 MB is quiet, and 30,001,000
// warns.
void TestRecorder::largeFileWarningAboveThirtyMegabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("warned");
    QTest::newRow("exactly 30 MB") << qint64(30000000) << false;
    QTest::newRow("30.001 MB") << qint64(30001000) << true;
    QTest::newRow("30.5 MB") << qint64(30500000) << true;
}

// No file name is queued, so the dialog gives nothing back and no save takes place.
void TestRecorder::largeFileWarningAboveThirtyMegabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, warned);
    RecorderRig rig;
    rig.recorder->dorecord();
    rig.mci.lengthBytes = bytes;
    rig.recorder->Timer2Tick();
    rig.recorder->dostop();
    rig.recorder->dosave(); // the dialog is cancelled: nothing else happens
    QCOMPARE(rig.host.calls.contains(QStringLiteral("showLargeFileWarning")), warned);
    // When the warning fires, restoring the normal window is the first host call.
    if (warned)
        QCOMPARE(rig.host.calls.first(), QStringLiteral("restoreNormalWindow"));
    QVERIFY(rig.mci.savedPaths.isEmpty());
}

// A take counts as unsaved from the start of recording until it is saved, reset or autosaved; a
// failed save or cancelled dialog leaves it unsaved, and a failed record never makes one.
void TestRecorder::unsavedTakeUntilSavedOrEmptied_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("nothing recorded") << "" << false;
    QTest::newRow("recording") << "record" << true;
    QTest::newRow("stopped") << "stop" << true;
    QTest::newRow("played back") << "play" << true;
    QTest::newRow("saved") << "save" << false;
    QTest::newRow("save failed") << "failedSave" << true;
    QTest::newRow("save cancelled") << "cancelledSave" << true;
    QTest::newRow("reset") << "reset" << false;
    QTest::newRow("autosaved") << "autosave" << false;
    QTest::newRow("record failed") << "failedRecord" << false;
}

// The rows share one sequence: inject a failure or enable autosave, record, stop (not for "record"
// or "failedRecord"), then play, save or reset.
void TestRecorder::unsavedTakeUntilSavedOrEmptied()
{
    QFETCH(QString, after);
    QFETCH(bool, unsaved);
    RecorderRig rig;
    rig.set(Opt::AutosaveDir, rig.dir.filePath(QStringLiteral("autosave")));
    if (after == QLatin1String("failedRecord"))
        rig.mci.failures.insert(QStringLiteral("record capture"), 276);
    if (after == QLatin1String("autosave"))
        rig.set(Opt::Autosave, 1);
    if (!after.isEmpty())
        rig.recorder->dorecord();
    if (after != QLatin1String("record") && !after.isEmpty() && after != QLatin1String("failedRecord"))
        rig.recorder->dostop();
    if (after == QLatin1String("play")) {
        rig.recorder->doplayback();
    } else if (after == QLatin1String("save") || after == QLatin1String("failedSave")) {
        if (after == QLatin1String("failedSave"))
            rig.mci.failures.insert(QStringLiteral("save capture"), 276);
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("take.wav"));
        rig.recorder->dosave();
    } else if (after == QLatin1String("cancelledSave")) {
        rig.prompts.fileNames << QString();
        rig.recorder->dosave();
    } else if (after == QLatin1String("reset")) {
        rig.recorder->doreset();
    }
    QCOMPARE(rig.recorder->hasUnsavedTake(), unsaved);
}

// pressedAtMs is how far into a second Record is pressed; deviceStartMs is how long the device
// takes over "record capture".
void TestRecorder::readoutCountsFromTheWholeSecond_data()
{
    QTest::addColumn<int>("pressedAtMs");   // into the second when Record is pressed
    QTest::addColumn<int>("deviceStartMs"); // how long "record capture" takes
    QTest::newRow("on the second, the device slow to start") << 0 << 300;
    QTest::newRow("inside the second") << 400 << 500;
    QTest::newRow("device at once") << 999 << 0;
}

// The clock advance inside onCommand makes "record capture" take deviceStartMs of the rig's time.
void TestRecorder::readoutCountsFromTheWholeSecond()
{
    QFETCH(int, pressedAtMs);
    QFETCH(int, deviceStartMs);
    RecorderRig rig;
    rig.clock.advanceMs(pressedAtMs);
    rig.mci.onCommand = [&rig, deviceStartMs](const QString &command) {
        if (command == QLatin1String("record capture"))
            rig.clock.advanceMs(deviceStartMs);
    };
    rig.recorder->dorecord();
    QCOMPARE(rig.recorder->elapsedText(), QStringLiteral("00:00:00"));

    // Timer3 was started before the device: its first tick comes one second after the press.
    rig.clock.current = QDateTime(QDate(2026, 1, 1), QTime(12, 0, 1)).addMSecs(pressedAtMs);
    QVERIFY(rig.fire("Timer3"));
    QCOMPARE(rig.line(2, 2).left(14), QStringLiteral(" Time:00:00:00"));
    QCOMPARE(rig.recorder->elapsedText(), QStringLiteral("00:00:01"));
    // One more second shows 00:00:01 on the panel (a tick behind) and 00:00:02 in elapsedText.
    rig.clock.advance(1);
    QVERIFY(rig.fire("Timer3"));
    QCOMPARE(rig.line(2, 2).left(14), QStringLiteral(" Time:00:00:01"));
    QCOMPARE(rig.recorder->elapsedText(), QStringLiteral("00:00:02"));
}

// A save with no take, whether nothing was recorded, the device was reset or the take was already
// saved, must write nothing in either output mode.
void TestRecorder::emptyTakeIsNotSaved_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("mp3");
    QTest::newRow("nothing recorded, WAV") << "" << false;
    QTest::newRow("nothing recorded, MP3") << "" << true;
    QTest::newRow("after a reset") << "reset" << false;
    QTest::newRow("saved already") << "save" << true;
}

void TestRecorder::emptyTakeIsNotSaved()
{
    QFETCH(QString, before);
    QFETCH(bool, mp3);
    RecorderRig rig;
    prepareWav(rig);
    if (!before.isEmpty()) {
        rig.recorder->dorecord();
        rig.recorder->dostop();
        rig.settle();
    }
    if (before == QLatin1String("reset"))
        rig.recorder->doreset();
    if (before == QLatin1String("save")) {
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("first.wav"));
        rig.recorder->dosave();
    }
    rig.set(Opt::AutoConvertMp3, mp3 ? 1 : 0);
    rig.settle();
    const QString line2 = rig.status2();
    rig.prompts.asked.clear();
    rig.host.calls.clear();
    rig.mci.clear();
    const QString path = rig.dir.filePath(QStringLiteral("empty.wav"));
    rig.prompts.fileNames << path;

    // The one prompt is kNothingToSave: no dialog, no save command, no encoder or post-save call,
    // and neither the WAV nor its MP3 appears.
    rig.recorder->dosave();
    QCOMPARE(rig.prompts.texts(), QStringList{kNothingToSave});
    QCOMPARE(rig.prompts.asked.size(), 1); // no save dialog
    QVERIFY(!rig.mci.commands.join(u'|').contains(QStringLiteral("save capture")));
    QVERIFY(rig.host.calls.isEmpty()); // no encoder, no post-save window
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(TakePaths::mp3PathFor(path)));
    QCOMPARE(rig.status2(), line2);
}

// Both rows expect the same result, whether the poll stops after the save or keeps going.
void TestRecorder::sizeReadoutEmptyAfterSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("path without blanks: the poll stops") << "take.wav";
    QTest::newRow("path with blanks: the poll goes on") << "a take.wav";
}

// 31,000,000 bytes reads "31" and is above 30 MB, so the save warns once; after the save the
// readout is "0".
void TestRecorder::sizeReadoutEmptyAfterSave()
{
    QFETCH(QString, name);
    RecorderRig rig;
    prepareWav(rig);
    rig.recorder->dorecord();
    rig.mci.lengthBytes = 31000000;
    rig.recorder->Timer2Tick();
    rig.recorder->dostop();
    QCOMPARE(rig.recorder->sizeText(), QStringLiteral("31"));
    rig.prompts.fileNames << rig.dir.filePath(name);
    rig.recorder->dosave();
    QCOMPARE(rig.host.calls.count(QStringLiteral("showLargeFileWarning")), 1);
    QCOMPARE(rig.recorder->sizeText(), QStringLiteral("0"));

    // Nothing is left to save, and nothing warns of a large file.
    rig.host.calls.clear();
    rig.prompts.asked.clear();
    rig.recorder->dosave();
    QVERIFY(!rig.host.calls.contains(QStringLiteral("showLargeFileWarning")));
    QCOMPARE(rig.prompts.texts(), QStringList{kNothingToSave});
}

// A take the user was told is kept (after a failed save or autosave) needs a Yes before Reset
// throws it away. A take that is only stopped and not saved yet is reset without a question.
void TestRecorder::resetAsksBeforeDiscardingAKeptTake_data()
{
    QTest::addColumn<QString>("take");
    QTest::addColumn<QString>("then"); // what the user does before Reset
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("keptLine2"); // line 2 when the take is kept

    QTest::newRow("failed save, Yes") << "failedSave"
                                      << "" << true << true << "";
    QTest::newRow("failed save, No") << "failedSave"
                                     << "" << true << false << " Save Failed";
    QTest::newRow("failed autosave, Yes") << "failedAutosave"
                                          << "" << true << true << "";
    QTest::newRow("failed autosave, No") << "failedAutosave"
                                         << "" << true << false << " Autosave Failed";
    // The record hotkey adds to the take in the device; what was kept is still in it.
    QTest::newRow("failed save, recording more into it, No") << "failedSave"
                                                             << "record" << true << false << " Now Recording";
    QTest::newRow("failed save, played back, No") << "failedSave"
                                                  << "play" << true << false << " Playback";
    // Saving the kept take first means Reset has nothing to ask about.
    QTest::newRow("failed save, then saved") << "failedSave"
                                             << "save" << false << false << "";
    // A take the user simply has not saved yet is reset as it always was: that is the user's choice.
    QTest::newRow("stopped, not saved") << "stopped"
                                        << "" << false << false << "";
}

// leaveTake marks the take kept for every row except "stopped".
void TestRecorder::resetAsksBeforeDiscardingAKeptTake()
{
    QFETCH(QString, take);
    QFETCH(QString, then);
    QFETCH(bool, asked);
    QFETCH(bool, answer);
    QFETCH(QString, keptLine2);
    RecorderRig rig;
    prepareWav(rig);
    leaveTake(rig, take);
    QCOMPARE(rig.recorder->hasKeptTake(), take != QLatin1String("stopped"));
    if (then == QLatin1String("record")) {
        rig.recorder->dorecord();
    } else if (then == QLatin1String("play")) {
        rig.recorder->doplayback();
    } else if (then == QLatin1String("save")) {
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("saved.wav"));
        rig.recorder->dosave();
    }
    // Logs are cleared and the answer queued, so only doreset's question and commands are checked.
    rig.prompts.asked.clear();
    rig.mci.clear();
    rig.prompts.answers << answer;

    const bool reset = rig.recorder->doreset();
    QCOMPARE(rig.prompts.count(kDiscardQuestion), asked ? 1 : 0);
    QCOMPARE(rig.prompts.asked.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(rig.prompts.asked.first().kind, QStringLiteral("question"));
        QCOMPARE(rig.prompts.asked.first().icon, Prompts::Icon::Warning);
    }
    // The take survives only when the question is asked and answered No; then doreset returns
    // false, no "close all" is sent and the take stays unsaved.
    const bool kept = asked && !answer;
    QCOMPARE(reset, !kept);
    QCOMPARE(rig.mci.withoutPoll().contains(QStringLiteral("close all")), !kept);
    QCOMPARE(rig.recorder->hasUnsavedTake(), kept);
    // The kept take can still be stopped and saved under a new name, and saving it ends the kept
    // state.
    if (kept) {
        // Everything as it was: the take, the panel, and the take can still be saved.
        QCOMPARE(rig.status2(), keptLine2);
        QVERIFY(rig.recorder->hasKeptTake());
        if (then == QLatin1String("record"))
            QVERIFY(rig.isRunning("Timer3"));
        rig.recorder->dostop();
        rig.prompts.fileNames << rig.dir.filePath(QStringLiteral("rescued.wav"));
        rig.recorder->dosave();
        QCOMPARE(rig.mci.savedPaths.last(), rig.dir.filePath(QStringLiteral("rescued.wav")));
        QVERIFY(!rig.recorder->hasKeptTake());
    } else {
        QCOMPARE(rig.status2(), QStringLiteral(" Recorder Reset"));
        QVERIFY(!rig.recorder->hasKeptTake());
    }
}

// A timed or automatic start must not record over a kept take, and it asks nothing because no one
// may be there to answer.
void TestRecorder::automaticStartLeavesAKeptTake_data()
{
    QTest::addColumn<QString>("take");
    QTest::addColumn<bool>("records");
    QTest::newRow("failed save") << "failedSave" << false;
    QTest::newRow("failed autosave") << "failedAutosave" << false;
    // As designed, a timed start records on into a take that is only not saved yet.
    QTest::newRow("stopped, not saved") << "stopped" << true;
    QTest::newRow("no take") << "" << true;
}

// Commands issued while leaving the take are cleared first, so the checks see only what
// dorecordAutomatic sends.
void TestRecorder::automaticStartLeavesAKeptTake()
{
    QFETCH(QString, take);
    QFETCH(bool, records);
    RecorderRig rig;
    prepareWav(rig);
    if (!take.isEmpty())
        leaveTake(rig, take);
    rig.mci.clear();

    // The device is never reset here. When recording is skipped, both timers stay off and the
    // panel shows the two refusal lines.
    rig.recorder->dorecordAutomatic();
    rig.settle();
    QCOMPARE(rig.mci.commands.contains(QStringLiteral("record capture")), records);
    QCOMPARE(rig.isRunning("Timer3"), records);
    QCOMPARE(rig.isRunning("Timer4"), records);
    QVERIFY(!rig.mci.withoutPoll().contains(QStringLiteral("close all")));
    QVERIFY(rig.prompts.asked.isEmpty()); // nobody is there to answer
    if (records) {
        QCOMPARE(rig.status2(), QStringLiteral(" Now Recording"));
    } else {
        QCOMPARE(rig.status2(), QStringLiteral(" Take Not Saved"));
        QCOMPARE(rig.status3(), QStringLiteral(" Record Not Started"));
        QVERIFY(rig.recorder->hasKeptTake());
    }
}

// The device's end-of-playback code decides the outcome: 0 is a normal end, 13 a cut-off. A
// cut-off after Stop is ignored, and a refused "play capture" reports at once.
void TestRecorder::playbackCutOffEndsAndSays_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("line3Now");
    QTest::addColumn<bool>("told");
    QTest::newRow("played to the end: as always") << "end"
                                                  << " Playback"
                                                  << "" << false;
    QTest::newRow("sound server gone") << "cut"
                                       << " Playback Stopped"
                                       << " Save or Reset?" << true;
    QTest::newRow("cut off after Stop: nothing more") << "stopThenCut"
                                                      << " Playback Stopped"
                                                      << "" << false;
    QTest::newRow("no sound server at Play") << "playFails"
                                             << " Playback Failed"
                                             << "" << true;
}

// A stopped, not yet saved take is left in the device so there is something to play.
void TestRecorder::playbackCutOffEndsAndSays()
{
    QFETCH(QString, event);
    QFETCH(QString, line2);
    QFETCH(QString, line3Now);
    QFETCH(bool, told);
    RecorderRig rig;
    prepareWav(rig);
    leaveTake(rig, QStringLiteral("stopped"));
    if (event == QLatin1String("playFails"))
        rig.mci.failures.insert(QStringLiteral("play capture"), 13);
    rig.recorder->doplayback();
    rig.settle();
    // Every row, including the refused play, expects the playback-ended callback to be set after
    // doplayback.
    QVERIFY(rig.mci.playbackEnded);
    if (event == QLatin1String("stopThenCut")) {
        rig.recorder->dostop();
        rig.settle();
    }
    // The normal end sends code 0; the cut-off rows send 13. The "playFails" row sends no notice
    // at all.
    if (event == QLatin1String("end"))
        rig.mci.playbackEnded(0);
    else if (event != QLatin1String("playFails"))
        rig.mci.playbackEnded(13);
    // The notice comes from the device's thread of events: the recorder answers it from its own loop.
    QCoreApplication::processEvents();

    // line3Now is read before settling: a cut-off shows " Save or Reset?" at once, as Stop does.
    QCOMPARE(rig.status2(), line2);
    QCOMPARE(rig.status3(), line3Now);
    QCOMPARE(rig.prompts.asked.size(), told ? 1 : 0);
    // When the user is told, the prompt uses a Warning icon and quotes the device error; QVERIFY2
    // prints the text if it does not match.
    if (told) {
        QCOMPARE(rig.prompts.asked.first().icon, Prompts::Icon::Warning);
        QVERIFY2(rig.prompts.asked.first().text.contains(QStringLiteral("fake device error 13")),
                 qPrintable(rig.prompts.asked.first().text));
    }
    rig.settle();
    if (line2 == QLatin1String(" Playback Stopped"))
        QCOMPARE(rig.status3(), QString()); // as after Stop, the question goes after 100 ms
    // The take is still there to save.
    QVERIFY(rig.recorder->hasUnsavedTake());
    QVERIFY(!rig.mci.withoutPoll().contains(QStringLiteral("close all")));
}

// QTEST_MAIN supplies main, and because the class with Q_OBJECT is defined in this .cpp, the moc
// output must be included here.
QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
