/*
 * Tests the MP3 encoder runner: how switches and paths become the encoder's argument list, how a
 * take's MP3 name is derived, and what the conversion status shows after success, failure, a
 * missing encoder, a slow or stuck encoder, two overlapping conversions, an unattended run and an
 * RF64 take. Most cases put a fake lame script first on PATH through useFakeLame and steer it with
 * VORLIN_FAKE_LAME_* variables, which cleanup unsets along with restoring PATH. A save runs
 * runencoder, records LastMp3Path, then arms the watch with watchencoder. The tests stop Timer7
 * and call Timer7Tick themselves once encoderFinished has fired, so each status line is checked at
 * a known point.
 */
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "convert/encoderrunner.h"
#include "convert/encodertestkit.h"
#include "core/takepaths.h"
#include "fakes/fakedesktop.h"
#include "options/optionsstore.h"
#include "platform/audio/wavfile.h"
#include "testenv.h"
#include "windows/form1.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <QTimer>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <memory>

using namespace EncoderTestKit;
using namespace Qt::StringLiterals;

// Each test gets a fresh temporary directory, option store, take paths, fake desktop and runner
// from init, and cleanup tears them down in reverse order; the _data slots feed rows to the test
// of the same name.
class TestEncoderRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void argumentLists_data();
    void argumentLists();
    void mp3NameCutsOnlyTheFileName_data();
    void mp3NameCutsOnlyTheFileName();
    void pathsReachTheEncoderWhole_data();
    void pathsReachTheEncoderWhole();
    void savedTakeBecomesMp3_data();
    void savedTakeBecomesMp3();
    void failedConversionIsShownAndWavKept_data();
    void failedConversionIsShownAndWavKept();
    void watchWaitsWhileTheEncoderRuns();
    void exitStopsAStuckEncoderAndKeepsTheWav_data();
    void exitStopsAStuckEncoderAndKeepsTheWav();
    void concurrentConversionsFinishTogether_data();
    void concurrentConversionsFinishTogether();
    void unattendedWatchClosesTheShownWindow();
    void rf64TakeBecomesMp3_data();
    void rf64TakeBecomesMp3();

private:
    // Resolves a name inside the current test's temporary directory, so it is only valid between
    // init and cleanup.
    QString tmp(const QString &name) const { return m_dir->filePath(name); }
    // What the save does: start, note the MP3, arm the watch. Timer7 is stopped so that the test
    // drives the ticks itself.
    bool startSaveConversion(const QString &switches, const QString &wav);
    void setDeleteAfterConvert(bool autoConvert, bool deleteWav);

    // PATH as the run began, kept because useFakeLame and useNoLame change it and cleanup must put
    // it back.
    QByteArray m_path;
    // A new directory per test; the option store and every take live in it, so nothing carries
    // over between rows.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<OptionsStore> m_options;
    TakePaths m_paths;
    FakeDesktop m_desktop;
    // Holds raw pointers to m_options, m_paths and m_desktop, which is why cleanup resets it
    // before the options and the directory.
    std::unique_ptr<EncoderRunner> m_runner;
};

void TestEncoderRunner::initTestCase()
{
    // Saved before any test changes PATH.
    m_path = qgetenv("PATH");
    // Per the message, a lame beside the executable would be found ahead of the fakes on PATH and
    // the tests would run the wrong encoder.
    QVERIFY2(!lameBesideExecutable(), "a lame beside the test executable would hide the fakes on PATH");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty(),
             "the lame package is missing");
}

void TestEncoderRunner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_options = std::make_unique<OptionsStore>(m_dir->path(), nullptr);
    // Clears LastMp3Path and the fake desktop's state left by the previous row.
    m_paths = {};
    m_desktop = {};
    m_runner = std::make_unique<EncoderRunner>(m_options.get(), &m_paths, &m_desktop, nullptr);
    connect(m_runner.get(), &EncoderRunner::conversionWindowRequested, this, &Form1::showModal);
}

void TestEncoderRunner::cleanup()
{
    // Release any fake still waiting, so that tearing the runner down does not wait for it.
    QFile release(tmp(QStringLiteral("release")));
    // Creating these files lets a slow or stuck fake that waits for them finish; an existing file
    // is just truncated.
    release.open(QIODevice::WriteOnly);
    release.close();
    QFile releaseB(tmp(QStringLiteral("releaseB")));
    releaseB.open(QIODevice::WriteOnly);
    releaseB.close();
    // The runner goes first, while the options and the directory it points into still exist.
    m_runner.reset();
    m_options.reset();
    m_dir.reset();
    // Undoes useFakeLame/useNoLame and the fake's controls so the next test starts from the real
    // environment.
    qputenv("PATH", m_path);
    qunsetenv("VORLIN_FAKE_LAME_RELEASE");
    qunsetenv("VORLIN_FAKE_LAME_EXIT");
    qunsetenv("VORLIN_FAKE_LAME_PID");
    qunsetenv("VORLIN_FAKE_LAME_DEAF");
}

bool TestEncoderRunner::startSaveConversion(const QString &switches, const QString &wav)
{
    // Derived before starting so the same name goes to the encoder and into LastMp3Path.
    const QString mp3 = TakePaths::mp3PathFor(wav);
    const bool started = m_runner->runencoder(switches, wav, mp3);
    m_paths.LastMp3Path = mp3;
    // Arms the watch on the input WAV, which starts Timer7.
    m_runner->watchencoder(wav);
    m_runner->Timer7()->stop();
    // False when the encoder could not be started, as in the not-installed row of the failure
    // test.
    return started;
}

void TestEncoderRunner::setDeleteAfterConvert(bool autoConvert, bool deleteWav)
{
    // Deleting can only be chosen while auto-convert is on.
    m_options->setOption(Opt::AutoConvertMp3, 1);
    m_options->setOption(Opt::DeleteWavAfterMp3, deleteWav ? 1 : 0);
    // Auto-convert is switched on first so the delete choice is accepted, then set as asked; for
    // (false, true) the sequence 1, 1, 0 leaves delete chosen with auto-convert off.
    m_options->setOption(Opt::AutoConvertMp3, autoConvert ? 1 : 0);
}

void TestEncoderRunner::argumentLists_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected");

    // The trailing blank of the switches is dropped and each remaining word becomes its own
    // argument, followed by input and output whole.
    QTest::newRow("save with the default quality")
        << u"--r3mix "_s << u"/takes/a.wav"_s << u"/takes/a.mp3"_s
        << QStringList{u"--r3mix"_s, u"/takes/a.wav"_s, u"/takes/a.mp3"_s};
    QTest::newRow("a preset of two words")
        << u"--preset r3mix "_s << u"/takes/a.wav"_s << u"/takes/a.mp3"_s
        << QStringList{u"--preset"_s, u"r3mix"_s, u"/takes/a.wav"_s, u"/takes/a.mp3"_s};
    // Empty switches add no argument at all, not an empty one.
    QTest::newRow("autosave: no switches") << u""_s << u"/rec/autos1.wav"_s << u"/rec/autos1.mp3"_s
                                           << QStringList{u"/rec/autos1.wav"_s, u"/rec/autos1.mp3"_s};
    QTest::newRow("MP3 to WAV") << u"--decode"_s << u"/in/a.mp3"_s << u"/out/a.wav"_s
                                << QStringList{u"--decode"_s, u"/in/a.mp3"_s, u"/out/a.wav"_s};
    QTest::newRow("a blank path stays one argument")
        << u"--r3mix "_s << u"/My Takes/a b.wav"_s << u"/My Takes/a b.mp3"_s
        << QStringList{u"--r3mix"_s, u"/My Takes/a b.wav"_s, u"/My Takes/a b.mp3"_s};
    // A relative name starting with a dash gets "./" in front, so the encoder cannot take
    // "-V0.wav" or "--help.mp3" for an option.
    QTest::newRow("a name that looks like a switch")
        << u""_s << u"-V0.wav"_s << u"--help.mp3"_s << QStringList{u"./-V0.wav"_s, u"./--help.mp3"_s};
}

void TestEncoderRunner::argumentLists()
{
    QFETCH(QString, switches);
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    // Checks the static argument builder alone; no process is started.
    QCOMPARE(EncoderRunner::encoderArguments(switches, input, output), expected);
}

void TestEncoderRunner::mp3NameCutsOnlyTheFileName_data()
{
    QTest::addColumn<QString>("wav");
    QTest::addColumn<QString>("mp3");
    QTest::newRow("plain") << u"/takes/a.wav"_s << u"/takes/a.mp3"_s;
    // Only the final suffix is replaced, so "song.take.wav" keeps ".take".
    QTest::newRow("only the last extension goes") << u"/takes/song.take.wav"_s << u"/takes/song.take.mp3"_s;
    // The dot in "my.takes" belongs to a folder and must not be cut.
    QTest::newRow("a dot in a folder name")
        << u"/home/jo/my.takes/song.wav"_s << u"/home/jo/my.takes/song.mp3"_s;
    // With no suffix, ".mp3" is appended to the whole name.
    QTest::newRow("no extension") << u"/rec/take"_s << u"/rec/take.mp3"_s;
    QTest::newRow("blanks") << u"/My Takes/a b.wav"_s << u"/My Takes/a b.mp3"_s;
}

void TestEncoderRunner::mp3NameCutsOnlyTheFileName()
{
    QFETCH(QString, wav);
    QFETCH(QString, mp3);
    QCOMPARE(TakePaths::mp3PathFor(wav), mp3);
}

void TestEncoderRunner::pathsReachTheEncoderWhole_data()
{
    QTest::addColumn<QString>("switches");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");

    QTest::newRow("blanks") << u"--r3mix "_s << u"My Takes"_s << u"take one.wav"_s;
    // Quotes, dollar signs, semicolons and backticks would be altered by any shell; the argument
    // file shows they reached the encoder as given.
    QTest::newRow("quotes") << u"--r3mix "_s << u"it's \"here\""_s << u"Bob's \"best\".wav"_s;
    QTest::newRow("dollar and semicolon") << u""_s << u"a;b $HOME"_s << u"x; rm -f y $(id) `id`.wav"_s;
    QTest::newRow("non-ASCII") << u"--preset r3mix "_s << u"Überspielungen"_s << u"Café ñandú 日本語.wav"_s;
}

void TestEncoderRunner::pathsReachTheEncoderWhole()
{
    QFETCH(QString, switches);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    // The argv fake writes each argument it received to the file named by VORLIN_FAKE_LAME_ARGV,
    // one per line, and writes the output file.
    QVERIFY(useFakeLame(m_dir->path(), QStringLiteral("fake-lame-argv.sh"), m_path));
    const QString argvFile = tmp(QStringLiteral("argv.txt"));
    qputenv("VORLIN_FAKE_LAME_ARGV", QFile::encodeName(argvFile));
    QVERIFY(QDir(m_dir->path()).mkpath(folder));
    const QString wav = tmp(folder + QLatin1Char('/') + file);
    const QString mp3 = TakePaths::mp3PathFor(wav);

    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY(m_runner->runencoder(switches, wav, mp3));
    QVERIFY(finished.wait(30000));
    // The signal's second argument is the success flag.
    QCOMPARE(finished.at(0).at(1).toBool(), true);

    QFile argv(argvFile);
    QVERIFY(argv.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(argv.readAll()).split(QLatin1Char('\n'));
    // The file ends with a newline, so the last split element is empty; taking it off leaves
    // exactly the arguments.
    QCOMPARE(lines.takeLast(), QString());
    // Built the way the runner should split: "--preset r3mix " gives "--preset", "r3mix", then the
    // WAV and the MP3 whole.
    const QStringList expected = switches.split(QLatin1Char(' '), Qt::SkipEmptyParts) + QStringList{wav, mp3};
    QCOMPARE(lines, expected);
    // A non-empty file at the derived name shows the output path arrived intact rather than as a
    // broken-up name.
    QVERIFY2(QFileInfo(mp3).size() > 0, "the encoder wrote to a different name");
}

void TestEncoderRunner::savedTakeBecomesMp3_data()
{
    QTest::addColumn<bool>("autoConvert");
    QTest::addColumn<bool>("deleteWav");
    QTest::newRow("WAV kept") << true << false;
    QTest::newRow("WAV deleted after converting") << true << true;
    QTest::newRow("delete chosen, auto-convert off") << false << true;
}

void TestEncoderRunner::savedTakeBecomesMp3()
{
    QFETCH(bool, autoConvert);
    QFETCH(bool, deleteWav);
    setDeleteAfterConvert(autoConvert, deleteWav);
    const QString wav = tmp(QStringLiteral("My Takes/take one.wav"));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("My Takes")));
    // One second of a 440 Hz tone, encoded by the real lame.
    QVERIFY(TestEnv::makeTone(wav, 440, 1.0));
    const QString mp3 = TakePaths::mp3PathFor(wav);

    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY(startSaveConversion(m_options->encoderPreset(), wav));
    QVERIFY(m_runner->isWatching());
    QCOMPARE(m_runner->EncoderInputPath(), wav);
    // The watch polls every 2000 ms; stopping the timer in startSaveConversion leaves the interval
    // as set.
    QCOMPARE(m_runner->Timer7()->interval(), 2000);
    QVERIFY(finished.wait(60000));
    // Until the watch has seen the end, the WAV stays whatever the options say.
    QVERIFY(QFile::exists(wav));
    // One tick after the encoder has finished is enough for the watch to see the end and fill in
    // the status.
    m_runner->Timer7Tick();

    ConversionStatus *status = m_runner->status();
    QCOMPARE(status->lineText(1), QStringLiteral("Saving wav complete"));
    QCOMPARE(status->lineText(2), QStringLiteral("Currently converting Wav to MP3.........Done"));
    QCOMPARE(status->lineText(3), QStringLiteral("Conversion Complete"));
    QVERIFY(status->isLineVisible(3));
    QVERIFY(status->areFileButtonsEnabled());
    QCOMPARE(status->progress(), 100);
    QCOMPARE(status->fileLocation(), mp3);
    QVERIFY(!m_runner->isWatching());

    // The WAV goes only when both options are on; the row with auto-convert off keeps it despite
    // the delete choice.
    const bool deleted = autoConvert && deleteWav;
    QCOMPARE(QFile::exists(wav), !deleted);
    QCOMPARE(status->isLineVisible(4), deleted);
    // The line's text is set in every row; only its visibility follows the deletion.
    QCOMPARE(status->lineText(4), QStringLiteral("Temporary wav file deleted"));

    // The MP3 is real: it decodes back to about the length of the take.
    const QString back = tmp(QStringLiteral("back.wav"));
    // Decoding back with the real lame shows the MP3 holds the whole take, within 0.1 s of one
    // second.
    QVERIFY(runRealLame({QStringLiteral("--decode"), mp3, back}));
    QVERIFY2(qAbs(wavSeconds(back) - 1.0) < 0.1, qPrintable(QString::number(wavSeconds(back))));
}

void TestEncoderRunner::failedConversionIsShownAndWavKept_data()
{
    QTest::addColumn<QString>("fake");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("encoder fails") << u"fake-lame-fail.sh"_s << true
                                   << u"Can't init infile (fake encoder failure)"_s;
    QTest::newRow("encoder exits 0 but writes nothing")
        << u"fake-lame-empty.sh"_s << true << u"The MP3 encoder \"lame\" wrote no output: "_s;
    QTest::newRow("encoder not installed")
        << u""_s << false << u"The MP3 encoder \"lame\" is not installed: install the package \"lame\"."_s;
}

void TestEncoderRunner::failedConversionIsShownAndWavKept()
{
    QFETCH(QString, fake);
    QFETCH(bool, starts);
    QFETCH(QString, errorLine);
    // Delete-after-convert is on, so a kept WAV shows failures override it.
    setDeleteAfterConvert(true, true);
    const QString wav = tmp(QStringLiteral("take.wav"));
    QVERIFY(TestEnv::makeTone(wav, 440, 0.2));
    // An empty fake name means no encoder at all: PATH points only at an empty directory,
    // runencoder returns false and no encoderFinished is awaited.
    if (fake.isEmpty()) {
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("empty")));
        useNoLame(tmp(QStringLiteral("empty")));
    } else {
        QVERIFY(useFakeLame(m_dir->path(), fake, m_path));
    }

    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QCOMPARE(startSaveConversion(m_options->encoderPreset(), wav), starts);
    if (starts)
        QVERIFY(finished.wait(30000));
    // The tick runs even when nothing started, and still has to report the failure and end the
    // watch.
    m_runner->Timer7Tick();

    ConversionStatus *status = m_runner->status();
    QCOMPARE(status->lineText(2), QStringLiteral("Currently converting Wav to MP3.........Failed"));
    QVERIFY(status->isLineVisible(3));
    // Only the start is compared because the message goes on after the colon; the actual line is
    // printed on failure.
    QVERIFY2(status->lineText(3).startsWith(errorLine), qPrintable(status->lineText(3)));
    QVERIFY(!status->isLineVisible(4));
    QVERIFY(!status->areFileButtonsEnabled());
    QVERIFY(QFile::exists(wav));
    QVERIFY(!m_runner->isWatching());
}

void TestEncoderRunner::exitStopsAStuckEncoderAndKeepsTheWav_data()
{
    QTest::addColumn<bool>("deaf");
    QTest::newRow("encoder ends on SIGTERM") << false;
    QTest::newRow("encoder ignores SIGTERM") << true;
}

void TestEncoderRunner::exitStopsAStuckEncoderAndKeepsTheWav()
{
    QFETCH(bool, deaf);
    // Even with the WAV to be deleted after a good conversion.
    setDeleteAfterConvert(true, true);
    QVERIFY(useFakeLame(m_dir->path(), QStringLiteral("fake-lame-stuck.sh"), m_path));
    const QString pidFile = tmp(QStringLiteral("lame.pid"));
    // The stuck fake writes its process id here so the test can check afterwards whether it still
    // runs.
    qputenv("VORLIN_FAKE_LAME_PID", QFile::encodeName(pidFile));
    if (deaf)
        qputenv("VORLIN_FAKE_LAME_DEAF", "1");
    const QString wav = tmp(QStringLiteral("take.wav"));
    QVERIFY(TestEnv::makeTone(wav, 440, 0.2));
    const auto readAll = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The WAV's bytes before the conversion, compared after shutdown to show it was not touched.
    const QByteArray before = readAll(wav);
    QVERIFY(startSaveConversion(QStringLiteral("--preset hifi"), wav));
    const QString mp3 = TakePaths::mp3PathFor(wav);
    // Waits until the fake has both written its pid and created a partial MP3, so shutdown happens
    // mid-conversion.
    QTRY_VERIFY(QFileInfo(pidFile).size() > 0 && QFileInfo::exists(mp3));
    QFile pidText(pidFile);
    QVERIFY(pidText.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidText.readAll().trimmed().toLongLong());
    QVERIFY(pid > 0);

    // Destroying the runner is what happens when the program ends.
    m_runner.reset(); // the program ends

    // The encoder was stopped, not waited for: left alone it would have finished its MP3.
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
    // The partial MP3 must be removed rather than left looking like a finished file.
    QVERIFY2(!QFileInfo::exists(mp3), qPrintable(QStringLiteral("an unfinished MP3 is left: ") + mp3));
    QCOMPARE(readAll(wav), before);
}

void TestEncoderRunner::watchWaitsWhileTheEncoderRuns()
{
    setDeleteAfterConvert(true, true);
    QVERIFY(useFakeLame(m_dir->path(), QStringLiteral("fake-lame-slow.sh"), m_path));
    const QString release = tmp(QStringLiteral("release"));
    // The slow fake reports progress and then waits until this file exists before it finishes.
    qputenv("VORLIN_FAKE_LAME_RELEASE", QFile::encodeName(release));
    const QString wav = tmp(QStringLiteral("take.wav"));
    QVERIFY(TestEnv::makeTone(wav, 440, 0.2));

    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY(startSaveConversion(m_options->encoderPreset(), wav));
    // The encoder's own progress line reaches the window's progress bar.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->status()->progress(), 42, 30000);
    // So does the time it expects still to need, the line's last column.
    QCOMPARE(m_runner->status()->timeLeft(), QStringLiteral("0:01"));
    // Two ticks while the encoder still runs leave the watch waiting and the file buttons
    // disabled.
    m_runner->Timer7Tick();
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2),
             QStringLiteral("Currently converting Wav to MP3.....Please wait"));
    QVERIFY(!m_runner->status()->areFileButtonsEnabled());
    QVERIFY(m_runner->isWatching());
    QVERIFY(QFile::exists(wav));

    // Creating the release file lets the fake finish.
    QFile(release).open(QIODevice::WriteOnly);
    QVERIFY(finished.wait(30000));
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2), QStringLiteral("Currently converting Wav to MP3.........Done"));
    QCOMPARE(m_runner->status()->progress(), 100);
    // The time left is cleared once the conversion is done.
    QVERIFY(m_runner->status()->timeLeft().isEmpty());
    // Gone because both delete options are on and the encoder succeeded.
    QVERIFY(!QFile::exists(wav));
}

void TestEncoderRunner::concurrentConversionsFinishTogether_data()
{
    QTest::addColumn<int>("firstExitCode");
    QTest::addColumn<QString>("line2");
    QTest::newRow("both succeed") << 0 << u"Currently converting Wav to MP3.........Done"_s;
    QTest::newRow("the first fails") << 3 << u"Currently converting Wav to MP3.........Failed"_s;
}

void TestEncoderRunner::concurrentConversionsFinishTogether()
{
    QFETCH(int, firstExitCode);
    QFETCH(QString, line2);
    setDeleteAfterConvert(true, true);
    QVERIFY(useFakeLame(m_dir->path(), QStringLiteral("fake-lame-slow.sh"), m_path));
    const QString wavA = tmp(QStringLiteral("a.wav"));
    const QString wavB = tmp(QStringLiteral("b.wav"));
    QVERIFY(TestEnv::makeTone(wavA, 440, 0.2));
    QVERIFY(QFile::copy(wavA, wavB));

    // Each fake reads its environment when it starts.
    qputenv("VORLIN_FAKE_LAME_RELEASE", QFile::encodeName(tmp(QStringLiteral("release"))));
    // The first fake exits with firstExitCode; 3 makes it fail.
    qputenv("VORLIN_FAKE_LAME_EXIT", QByteArray::number(firstExitCode));
    // Empty switches, as for an autosave.
    QVERIFY(startSaveConversion(QString(), wavA));
    qputenv("VORLIN_FAKE_LAME_RELEASE", QFile::encodeName(tmp(QStringLiteral("releaseB"))));
    qputenv("VORLIN_FAKE_LAME_EXIT", "0");
    QVERIFY(startSaveConversion(QString(), wavB));
    // The watched input follows the latest conversion started.
    QCOMPARE(m_runner->EncoderInputPath(), wavB);

    // Created after both starts, so its first emission is the first conversion finishing.
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QFile(tmp(QStringLiteral("release"))).open(QIODevice::WriteOnly);
    QVERIFY(finished.wait(30000));
    // With the second encoder still running, the tick leaves the status at "Please wait" and the
    // watch armed.
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2),
             QStringLiteral("Currently converting Wav to MP3.....Please wait"));
    QVERIFY(m_runner->isWatching());

    QFile(tmp(QStringLiteral("releaseB"))).open(QIODevice::WriteOnly);
    QVERIFY(finished.wait(30000));
    m_runner->Timer7Tick();
    // The result covers both conversions: if the first failed, the line says Failed although the
    // second succeeded.
    QCOMPARE(m_runner->status()->lineText(2), line2);
    QVERIFY(!m_runner->isWatching());
    // Only the last watched WAV is deleted, and only when neither conversion failed; the first WAV
    // is kept in both rows.
    QCOMPARE(QFile::exists(wavB), firstExitCode != 0);
    QVERIFY(QFile::exists(wavA));
}

void TestEncoderRunner::unattendedWatchClosesTheShownWindow()
{
    // Unattended needs autosave and an autostop; set them first so the store keeps it on.
    m_options->setOption(Opt::Autosave, 1);
    m_options->setOption(Opt::AutostopBySize, 1);
    m_options->setOption(Opt::Unattended, 1);
    // Confirms the store kept Unattended on, since it depends on the two options set before it.
    QCOMPARE(m_options->intOption(Opt::Unattended), 1);
    QVERIFY(useFakeLame(m_dir->path(), QStringLiteral("fake-lame-argv.sh"), m_path));
    qputenv("VORLIN_FAKE_LAME_ARGV", QFile::encodeName(tmp(QStringLiteral("argv.txt"))));
    const QString wav = tmp(QStringLiteral("autos1.wav"));
    QVERIFY(TestEnv::makeTone(wav, 440, 0.2));

    // Started directly instead of through startSaveConversion, so Timer7 keeps running and drives
    // the watch.
    QVERIFY(m_runner->runencoder(QString(), wav, TakePaths::mp3PathFor(wav)));
    m_runner->watchencoder(wav);

    bool shownWaiting = false;
    // A zero-delay shot runs once the window's modal loop is spinning, and records whether the
    // window is shown waiting, with XpBs2 disabled and the please-wait text.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<Form1 *>(QApplication::activeModalWidget());
        shownWaiting = window && window->isVisible() && !window->XpBs2()->isEnabled() &&
                       window->Label1()->text() == ConversionStatus::pleaseWaitText();
    });
    bool rescued = false;
    // A 60 s fallback that closes the window so the test cannot hang; if it fires, rescued fails
    // the test.
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, this, [&] {
        if (auto *window = qobject_cast<Form1 *>(QApplication::activeModalWidget())) {
            rescued = true;
            window->closeWindow();
        }
    });
    rescue.start(60000);

    // Returns when Timer7, ticking inside the window's modal loop, closes it.
    m_runner->showConversionWindow(nullptr);
    QVERIFY(!rescued);
    QVERIFY(shownWaiting);
    QCOMPARE(m_runner->status()->lineText(2), QStringLiteral("Currently converting Wav to MP3.........Done"));
}

QTEST_MAIN(TestEncoderRunner)
void TestEncoderRunner::rf64TakeBecomesMp3_data()
{
    QTest::addColumn<bool>("throughPipe");
    QTest::addColumn<QString>("switches");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("outputChannels");
    // In this row the encoder reads the RF64 file itself; in the others the audio is fed through a
    // pipe.
    QTest::newRow("read by the encoder") << false << "--preset hifi " << 2 << 16 << 2;
    QTest::newRow("piped, stereo") << true << "--preset hifi " << 2 << 16 << 2;
    // A voice preset is expected to encode the stereo take as mono, as checked on the decoded
    // file.
    QTest::newRow("piped, stereo to a mono preset") << true << "--preset voice " << 2 << 16 << 1;
    QTest::newRow("piped, mono") << true << "--preset radio " << 1 << 16 << 1;
    QTest::newRow("piped, 8 bits") << true << "--preset hifi " << 2 << 8 << 2;
    // Empty switches, as an autosave passes them.
    QTest::newRow("piped, autosave without switches") << true << "" << 2 << 16 << 2;
}

// A take past 4 GiB is saved as RF64; its MP3 has the take's length whether the encoder reads the
// file or gets its audio through the pipe. (A small RF64 file stands in for the large one: the
// format is the same.)
void TestEncoderRunner::rf64TakeBecomesMp3()
{
    QFETCH(bool, throughPipe);
    QFETCH(QString, switches);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, outputChannels);
    // 44100 Hz, with the row's channels and bits.
    const WavFile::Format format{44100, channels, bits};
    // Two seconds: 88200 frames.
    const qint64 frames = 2 * 44100;
    QByteArray samples;
    for (qint64 i = 0; i < frames; ++i) {
        // A 440 Hz sine at half of full scale.
        const double v = 0.5 * std::sin(2 * M_PI * 440 * double(i) / 44100);
        // Every channel gets the same sample, interleaved frame by frame.
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit samples are unsigned around 128: v = 0.5 gives 128 + 63 = 191.
                samples.append(char(quint8(128 + int(v * 127))));
            } else {
                char b[2];
                // 16-bit samples are signed little-endian: v = 0.5 gives 16383.
                qToLittleEndian<qint16>(qint16(v * 32767), b);
                samples.append(b, 2);
            }
        }
    }
    const QString wav = tmp(QStringLiteral("night take.wav"));
    {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header carries the data size in bytes: 88200 frames × 2 channels × 2 bytes = 352800
        // for 16-bit stereo.
        file.write(WavFile::rf64Header(format, samples.size()));
        file.write(samples);
    }
    // A static setting that forces the pipe even for a small RF64 file; it is turned back off once
    // the encoder has finished.
    EncoderRunner::setAlwaysFeedRf64(throughPipe);
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY(startSaveConversion(switches, wav));
    QVERIFY(finished.wait(60000));
    EncoderRunner::setAlwaysFeedRf64(false);
    // The third argument is the runner's message, printed if the conversion failed.
    QVERIFY2(finished.first().at(1).toBool(), qPrintable(finished.first().at(2).toString()));

    const QString back = tmp(QStringLiteral("back.wav"));
    QVERIFY(runRealLame({QStringLiteral("--decode"), TakePaths::mp3PathFor(wav), back}));
    // The decoded MP3 must last the two seconds written, within 0.1 s.
    QVERIFY2(qAbs(wavSeconds(back) - 2.0) < 0.1, qPrintable(QString::number(wavSeconds(back))));
    WavFile::Info info;
    QVERIFY(WavFile::read(back, &info, nullptr));
    // The channel count is read from the decoded WAV, so a mono preset shows up as one channel.
    QCOMPARE(info.format.channels, outputChannels);
}

#include "tst_encoderrunner.moc"
