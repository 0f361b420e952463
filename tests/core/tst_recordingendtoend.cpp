// A user's takes on the private sound server: the main window with the real recording device,
// a tone played into the test sink.
#include "app/mainwindow.h"
#include "app/sessionend.h"
#include "automation/automation.h"
#include "automation/takelog.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/smalldisk.h"
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "meter/levelmeter.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "platform/audio/recoverabletakes.h"
#include "platform/audio/waveaudiodevice.h"
#include "platform/audio/wavfile.h"
#include "testenv.h"
#include "windows/recoveryoffer.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <memory>
#include <optional>

namespace {


// The main window on the real device, with WAV output only: the conversion window would wait
// for a user.
struct ServerRun {
    ServerRun() : window(rig.make()) { window->options()->setOption(Opt::AutoConvertMp3, 0); }

    MainWindowRig rig{MainWindowRig::Sound::Server};
    std::unique_ptr<Session> window;
};

void checkTone(const QString &path, double minSeconds, double maxSeconds)
{
    WavAnalysis wav;
    QVERIFY2(wav.load(path), qPrintable(wav.error()));
    QCOMPARE(wav.sampleRate(), 44100);
    QCOMPARE(wav.channels(), 2);
    QVERIFY2(wav.seconds() >= minSeconds && wav.seconds() <= maxSeconds,
             qPrintable(QStringLiteral("%1 s").arg(wav.seconds())));
    // Skip the first half second: the source may start a little late.
    const WavAnalysis::Tone tone = wav.tone(0, 22050, qint64(44100 * (minSeconds - 0.6)));
    QVERIFY2(qAbs(tone.frequency - 1000.0) < 20.0, qPrintable(QString::number(tone.frequency)));
    QVERIFY2(tone.peak > 0.3 && tone.peak < 0.7, qPrintable(QString::number(tone.peak)));
}

// Whether the sound server holds the level meter's stream corked (true), running (false); empty
// when it has no such stream.
std::optional<bool> meterStreamCorked()
{
    bool ok = false;
    const QString out = TestEnv::pactl({QStringLiteral("list"), QStringLiteral("source-outputs")}, &ok);
    if (!ok)
        return std::nullopt;
    const QStringList blocks = out.split(QStringLiteral("Source Output #"));
    for (const QString &block : blocks) {
        if (!block.contains(QStringLiteral("media.name = \"Level meter\"")))
            continue;
        if (block.contains(QStringLiteral("Corked: yes")))
            return true;
        if (block.contains(QStringLiteral("Corked: no")))
            return false;
    }
    return std::nullopt;
}

// The timers of the session and its window that are running, by name.
QStringList runningTimers(const Session &session)
{
    QList<QTimer *> timers = session.findChildren<QTimer *>();
    timers += session.window()->findChildren<QTimer *>();
    QStringList names;
    for (const QTimer *t : std::as_const(timers)) {
        if (t->isActive())
            names << t->objectName();
    }
    names.sort();
    names.removeDuplicates();
    return names;
}

} // namespace

class TestRecordingEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void recordStopSaveHoldsTheTone();
    void unattendedRunOfThreeTakes();
    void takeEndedBySignalIsOfferedBack_data();
    void takeEndedBySignalIsOfferedBack();
    void fullSpoolDiskIsNamedAndTheTakeKept();
    void hiddenWindowWakesForNothing();
    void shownMeterReadsTheTake();
};

void TestRecordingEndToEnd::recordStopSaveHoldsTheTone()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);

    QStringList readouts;
    LcdDisplay *lcd2 = s.window->statusPanel()->LCD2();
    QObject::connect(s.window->recorder()->Timer3(), &QTimer::timeout, s.window.get(),
                     [&] { readouts << lcd2->lineText(2); });

    s.window->button(QStringLiteral("Command2"))->click();
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    QTRY_VERIFY_WITH_TIMEOUT(readouts.size() >= 3, 15000);
    s.window->button(QStringLiteral("Command3"))->click();
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Recording Stopped"));

    // Line 2 of the second display showed the take growing.
    QVERIFY2(readouts.last().startsWith(QStringLiteral(" Time:00:00:0")), qPrintable(readouts.last()));
    const double size = readouts.last().section(QStringLiteral("Size:"), 1).toDouble();
    QVERIFY2(size > 0.0, qPrintable(readouts.join(QLatin1Char('|'))));

    // The meter heard the tone too.
    QTRY_VERIFY_WITH_TIMEOUT(s.window->bar(0)->BarValue() > 30, 5000);

    const QString path = s.rig.dir.filePath(QStringLiteral("My take é.wav"));
    s.rig.prompts.fileNames << path;
    s.window->button(QStringLiteral("command5"))->click();
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" File Saved"));
    checkTone(path, 2.0, 6.0);

    // The take log counts the audio in the file written, not the size the poll read last.
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    WavFile::Info info;
    QVERIFY(WavFile::readHeader(&saved, &info));
    QTRY_VERIFY_WITH_TIMEOUT(!s.rig.file(QStringLiteral("takes.log")).isEmpty(), 5000);
    const QStringList log = QString::fromUtf8(s.rig.file(QStringLiteral("takes.log"))).split(u'\n');
    const QStringList columns = TakeLog::headerLine().split(u'\t');
    const QStringList fields = log.value(1).split(u'\t');
    QCOMPARE(fields.value(columns.indexOf(QStringLiteral("size_bytes"))), QString::number(info.dataSize));
    const qint64 tenths = info.dataSize * 10 / 176400;
    const QString length =
        QStringLiteral("00:00:%1.%2").arg(tenths / 10, 2, 10, QLatin1Char('0')).arg(tenths % 10);
    QCOMPARE(fields.value(columns.indexOf(QStringLiteral("length"))), length);

    // No take in the device now: a profile loaded shows the readouts at zero, not the last take's.
    const QString profile = s.rig.dir.filePath(QStringLiteral("p.vrp"));
    QVERIFY(RecordingProfile::save(*s.window->options(), profile));
    RecordingProfile::apply(s.window->options(), profile);
    QCOMPARE(s.window->statusPanel()->LCD2()->lineText(2), QStringLiteral(" Time:00:00:00 Size:0"));
}

void TestRecordingEndToEnd::unattendedRunOfThreeTakes()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    OptionsStore *o = s.window->options();
    const QString folder = s.rig.dir.filePath(QStringLiteral("autosave"));
    o->setOption(Opt::AutosaveDir, folder);
    o->setOption(Opt::Autosave, 1);
    o->setOption(Opt::AutostopBySize, 1);
    o->setOption(Opt::AutostopSizeMB, 1);
    o->setOption(Opt::UnattendedCount, 3);
    o->setOption(Opt::Unattended, 1);
    QCOMPARE(o->recordingFormat(), (RecordingFormat{44100, 2, 16}));

    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    s.window->button(QStringLiteral("Command2"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(o->intOption(Opt::Unattended) == 0, 90000);

    QCOMPARE(s.window->automation()->autosaveNumber(), 3);
    QCOMPARE(s.rig.prompts.asked.size(), 1); // the completion question, nothing else
    for (int k = 1; k <= 3; ++k) {
        const QString path = folder + QStringLiteral("/autos%1.wav").arg(k);
        WavAnalysis wav;
        QVERIFY2(wav.load(path), qPrintable(path));
        // The device ends each take at exactly the size asked for: 250,000 frames of 4 bytes.
        QCOMPARE(wav.frames() * 4, qint64(1000000));
        checkTone(path, 5.6, 7.7);
    }
}

void TestRecordingEndToEnd::takeEndedBySignalIsOfferedBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

// A take of 4 s (a short stand-in for the minutes a user loses) ended by a signal is stopped and
// kept; the next start offers it back with its length, and Save writes the tone.
void TestRecordingEndToEnd::takeEndedBySignalIsOfferedBack()
{
    QFETCH(int, signalNumber);
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    s.window->options()->setOption(Opt::OutputWav, true);
    s.window->options()->setOption(Opt::OutputMp3, false);
    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    SessionEnd sessionEnd(s.window.get());
    QSignalSpy finished(s.window.get(), &Session::shutDownFinished);

    s.window->button(QStringLiteral("Command2"))->click();
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    QElapsedTimer recorded;
    recorded.start();
    QTest::qWait(4000);
    ::raise(signalNumber);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    const qint64 heldMs = recorded.elapsed();
    QVERIFY(s.rig.prompts.asked.isEmpty());

    // On disk, listed as a take to recover, of the length recorded.
    const QList<RecoverableTakes::Take> left = RecoverableTakes().list();
    QCOMPARE(left.size(), 1);
    const RecoverableTakes::Take take = left.first();
    QCOMPARE(take.state, RecoverableTakes::State::Recoverable);
    QCOMPARE(take.format, (WavFile::Format{44100, 2, 16}));
    QVERIFY2(take.lengthMs >= 3000 && take.lengthMs <= heldMs + 1000,
             qPrintable(QStringLiteral("%1 ms kept, %2 ms recorded").arg(take.lengthMs).arg(heldMs)));

    // The next start offers it, and Save writes it where the user says.
    const QString path = s.rig.dir.filePath(QStringLiteral("recovered take.wav"));
    s.rig.prompts.choices << RecoveryOffer::Save;
    s.rig.prompts.fileNames << path;
    auto next = s.rig.make();
    next->window()->show();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 10000);
    QCOMPARE(s.rig.prompts.asked.first().kind, QStringLiteral("choice"));
    QCOMPARE(s.rig.prompts.asked.first().text, RecoveryOffer::offerText(take));
    QVERIFY2(s.rig.prompts.asked.first().text.endsWith(
                 QStringLiteral(", %1. Save it now?").arg(RecoveryOffer::lengthText(take.lengthMs))),
             qPrintable(s.rig.prompts.asked.first().text));
    checkTone(path, 3.0, heldMs / 1000.0 + 1.0);
    QVERIFY(RecoverableTakes().list().isEmpty());
    next->shutdown(false);
}

void TestRecordingEndToEnd::fullSpoolDiskIsNamedAndTheTakeKept()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    // 256 KiB of spool hold about a second and a half of 44100/16/2.
    SmallDisk disk(s.rig.dir.filePath(QStringLiteral("small")), 256 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("needs a small disk of its own: ") + disk.error()));
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.path()));
    auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", oldCache); });

    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    s.window->button(QStringLiteral("Command2"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!s.rig.prompts.asked.isEmpty(), 15000);

    // The user learns the cause, not a code; the take stops as by the Stop button and is kept.
    const QString text = s.rig.prompts.asked.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("The recording stopped by itself.")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("No space left on device")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Unknown error")));
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Recording Stopped"));
    QVERIFY(s.window->recorder()->hasUnsavedTake());

    const QString path = s.rig.dir.filePath(QStringLiteral("kept.wav"));
    s.rig.prompts.fileNames << path;
    s.window->button(QStringLiteral("command5"))->click();
    QCOMPARE(s.window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" File Saved"));
    checkTone(path, 1.0, 1.6);
}

// Left in the tray all day: the hidden window wakes for nothing (the timed-recording clock rests
// while timed recording is off), and its meter's stream is held on the server; shown again, the
// meter comes back. A take recorded meanwhile still steps its readouts once a second.
void TestRecordingEndToEnd::hiddenWindowWakesForNothing()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    auto tone = std::make_unique<TonePlayer>(s.rig.dir.path());
    QVERIFY(tone->isPlaying());
    MainWindow *w = s.window->window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTRY_VERIFY_WITH_TIMEOUT(s.window->bar(0)->BarValue() > 30, 5000);
    QCOMPARE(meterStreamCorked(), std::optional<bool>(false));

    w->hide();
    QVERIFY(!s.window->levelMeter()->Timer6()->isActive());
    // The intro and the first autostop tick run out; then no timer is left.
    QTRY_COMPARE_WITH_TIMEOUT(runningTimers(*s.window), QStringList{}, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(meterStreamCorked(), std::optional<bool>(true), 5000);

    // Hidden, a take records, and the readouts step each second from the device's own count.
    QStringList readouts;
    LcdDisplay *lcd2 = s.window->statusPanel()->LCD2();
    QObject::connect(s.window->recorder()->Timer3(), &QTimer::timeout, s.window.get(),
                     [&] { readouts << lcd2->lineText(2); });
    s.window->button(QStringLiteral("Command2"))->click();
    QCOMPARE(s.window->recorder()->Timer3()->interval(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(readouts.size() >= 3, 15000);
    // Nothing polls the device: the readout asks it for its count when it steps.
    QVERIFY(!s.window->recorder()->Timer2()->isActive());
    s.window->button(QStringLiteral("Command3"))->click();
    for (qsizetype i = 1; i < readouts.size(); ++i) {
        const QString before = readouts[i - 1];
        const QString after = readouts[i];
        QVERIFY2(after.section(QStringLiteral("Size:"), 1).toDouble() >
                     before.section(QStringLiteral("Size:"), 1).toDouble(),
                 qPrintable(readouts.join(u'|')));
        QVERIFY2(after.section(QStringLiteral(" Size:"), 0, 0) >= before.section(QStringLiteral(" Size:"), 0, 0),
                 qPrintable(readouts.join(u'|')));
    }
    QVERIFY(!s.window->levelMeter()->Timer6()->isActive());

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(s.window->levelMeter()->Timer6()->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(meterStreamCorked(), std::optional<bool>(false), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(s.window->bar(0)->BarValue() > 30, 5000);
    // Between the stream's blocks the display tick rests, and the blocks bring it back: the bars
    // follow the tone down to silence.
    QTRY_VERIFY_WITH_TIMEOUT(s.window->levelMeter()->isResting(), 5000);
    tone.reset();
    QTRY_VERIFY_WITH_TIMEOUT(s.window->bar(0)->BarValue() < 5 && s.window->bar(1)->BarValue() < 5, 5000);
}

// Shown, the bars read a recording take from the take's own audio: the meter's stream is held for
// as long as the take records and runs again after it, and the bars follow the tone either way.
void TestRecordingEndToEnd::shownMeterReadsTheTake()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    MainWindow *w = s.window->window();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    LevelMeter *meter = s.window->levelMeter();
    MeterBar *bar0 = s.window->bar(0);
    MeterBar *bar1 = s.window->bar(1);
    const auto tonePeak = [&] {
        // The tone's amplitude 0.5 is 64 of the meter's 128; at the meter's own 8000 Hz, eight samples
        // a cycle, a block's loudest sample may miss the crest by up to cos(22.5°), 59 of 128.
        const auto near64 = [](int v) { return v >= 56 && v <= 68; };
        return near64(bar0->BarValue()) && near64(bar1->BarValue());
    };
    const auto silent = [&] { return bar0->BarValue() < 5 && bar1->BarValue() < 5; };
    const auto bars = [&] { return QStringLiteral("%1/%2").arg(bar0->BarValue()).arg(bar1->BarValue()); };
    auto tone = std::make_unique<TonePlayer>(s.rig.dir.path());
    QTRY_VERIFY2_WITH_TIMEOUT(tonePeak(), qPrintable(bars()), 5000);
    QCOMPARE(meterStreamCorked(), std::optional<bool>(false));

    s.window->button(QStringLiteral("Command2"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(meter->isOnTake(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(meterStreamCorked(), std::optional<bool>(true), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(tonePeak(), qPrintable(bars()), 5000);
    tone.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(silent(), qPrintable(bars()), 5000);
    tone = std::make_unique<TonePlayer>(s.rig.dir.path());
    QTRY_VERIFY2_WITH_TIMEOUT(tonePeak(), qPrintable(bars()), 5000);
    QVERIFY(meter->isOnTake());
    QCOMPARE(meterStreamCorked(), std::optional<bool>(true));
    // A tone at half scale never clips.
    QVERIFY(!bar0->clipMark() && !bar1->clipMark());

    s.window->button(QStringLiteral("Command3"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!meter->isOnTake(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(meterStreamCorked(), std::optional<bool>(false), 5000);
    QTRY_VERIFY2_WITH_TIMEOUT(tonePeak(), qPrintable(bars()), 5000);
    tone.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(silent(), qPrintable(bars()), 5000);
}

QTEST_MAIN(TestRecordingEndToEnd)
#include "tst_recordingendtoend.moc"
