// Long and unattended recording on the private sound server: the dead-air warning on a silent
// source (with the delay shortened through the user settings) and the take log of an unattended run.
#include "app/mainwindow.h"
#include "automation/automation.h"
#include "automation/takelog.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/deadairwatch.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/toneplayer.h"
#include "options/optionsstore.h"
#include "testenv.h"

#include <QtTest>

class TestLongRecording : public QObject
{
    Q_OBJECT
private slots:
    void silentSourceRaisesTheWarningAndSoundClearsIt();
    void unattendedRunOfThreeTakesIsLogged();
};

namespace {

// The main window on the real device, with WAV output only: the conversion window would wait for a
// user.
struct ServerRun {
    // The settings are stored in the rig before make(), so the window reads them while it is being
    // built.
    explicit ServerRun(const QHash<QString, QVariant> &settings = {})
    {
        for (auto it = settings.begin(); it != settings.end(); ++it)
            rig.settings.values.insert(it.key(), it.value());
        window = rig.make();
        window->options()->setOption(Opt::OutputWav, true);
        window->options()->setOption(Opt::OutputMp3, false);
        window->options()->setOption(Opt::AutoConvertMp3, 0);
    }

    // Declared before window, so the rig is built first and destroyed last; the window never
    // outlives the sound setup and files it uses.
    MainWindowRig rig{MainWindowRig::Sound::Server};
    std::unique_ptr<Session> window;
};

// A missing or unreadable log gives an empty list, which fails the size check rather than the
// parse.
QStringList logLines(const QString &dir)
{
    QFile file(dir + QStringLiteral("/takes.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The last line ends in a newline, so the split leaves one empty entry, which is removed.
    // Three takes and a header give four lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TestLongRecording::silentSourceRaisesTheWarningAndSoundClearsIt()
{
    REQUIRE_SOUND_SERVER();
    // Nothing plays into the test sink: its monitor delivers digital silence.
    ServerRun s({{QStringLiteral("Recording/DeadAirDelaySeconds"), QStringLiteral("2")}});
    LcdDisplay *lcd1 = s.window->statusPanel()->LCD1();
    s.window->button(QStringLiteral("Command2"))->click();
    QCOMPARE(lcd1->lineText(2), QStringLiteral(" Now Recording"));
    QElapsedTimer silent;
    silent.start();

    // The warning gets up to ten seconds to appear after the two-second delay.
    QTRY_COMPARE_WITH_TIMEOUT(lcd1->lineText(1), QStringLiteral(" No Input Signal"), 10000);
    // Checks that the warning did not come before the configured two seconds of silence.
    QVERIFY2(silent.elapsed() >= 2000, qPrintable(QString::number(silent.elapsed())));
    // Exactly one tray notification, and its text names the shortened delay.
    QCOMPARE(s.rig.tray.notifications.size(), 1);
    QVERIFY(s.rig.tray.notifications.first().contains(QLatin1String("No input signal for 2 seconds")));
    // The status lines are the design's, and the take goes on.
    QCOMPARE(lcd1->lineText(2), QStringLiteral(" Now Recording"));
    QVERIFY(s.window->recorder()->isRecordingTake());

    // Playing a tone into the sink gives the monitor a signal, which should clear the warning.
    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(lcd1->lineText(1), QString(), 5000);
    QVERIFY(!s.window->deadAirWatch()->isWarning());
    QCOMPARE(s.rig.tray.notifications.size(), 1);
    // Stops the take so the test does not leave the recorder running.
    s.window->button(QStringLiteral("Command3"))->click();
}

void TestLongRecording::unattendedRunOfThreeTakesIsLogged()
{
    REQUIRE_SOUND_SERVER();
    ServerRun s;
    OptionsStore *o = s.window->options();
    const QString folder = s.rig.dir.filePath(QStringLiteral("autosave"));
    // Every take of the run is autosaved into this folder, named autos1.wav, autos2.wav and so on.
    o->setOption(Opt::AutosaveDir, folder);
    o->setOption(Opt::Autosave, 1);
    // A take stops at 1 MB. At 176400 bytes a second (44100 Hz, 2 channels, 16 bit), that is about
    // 5.7 seconds of audio.
    o->setOption(Opt::AutostopBySize, 1);
    o->setOption(Opt::AutostopSizeMB, 1);
    // The count is set before Unattended is switched on, so the run knows it is three takes long.
    o->setOption(Opt::UnattendedCount, 3);
    o->setOption(Opt::Unattended, 1);

    TonePlayer tone(s.rig.dir.path());
    QVERIFY(tone.isPlaying());
    // Gives the tone half a second to flow into the source before Record is pressed.
    QTest::qWait(500);
    s.window->button(QStringLiteral("Command2"))->click();
    // Unattended goes back to 0 when the run ends. Ninety seconds leaves wide room for three takes
    // of about six seconds each.
    QTRY_VERIFY_WITH_TIMEOUT(o->intOption(Opt::Unattended) == 0, 90000);
    // Lets any work queued after the last take run before the log files are read.
    QCoreApplication::processEvents();

    const QStringList lines = logLines(s.rig.dir.path());
    qInfo().noquote() << "takes.log:\n" + lines.join(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first(), TakeLog::headerLine());
    // The same log is also written into the autosave folder, line for line.
    QCOMPARE(logLines(folder), lines);
    // Fields are found by the header's column names, so the test does not depend on column order.
    const QStringList columns = TakeLog::headerLine().split(QLatin1Char('\t'));
    for (int k = 1; k <= 3; ++k) {
        const QStringList f = lines.at(k).split(QLatin1Char('\t'));
        QCOMPARE(f.size(), columns.size());
        QCOMPARE(f.at(columns.indexOf(QStringLiteral("reason"))), QStringLiteral("autostop size"));
        QCOMPARE(f.at(columns.indexOf(QStringLiteral("file"))),
                 folder + QStringLiteral("/autos%1.wav").arg(k));
        const qint64 bytes = f.at(columns.indexOf(QStringLiteral("size_bytes"))).toLongLong();
        // At least the 1000000-byte limit, and at most two seconds (2 × 176400 bytes) over it, for
        // the stop to take effect.
        QVERIFY2(bytes >= 1000000 && bytes <= 1000000 + 2 * 176400, qPrintable(lines.at(k)));
        QCOMPARE(f.at(columns.indexOf(QStringLiteral("format"))), QStringLiteral("PCM 44100 Hz 16 bit 2 ch"));
        // The tone plays at half scale: -6 dBFS, nothing clipped.
        const double peak = f.at(columns.indexOf(QStringLiteral("peak_dbfs"))).toDouble();
        // A tolerance of 1.5 dB below and 1 dB above the expected −6 dBFS peak.
        QVERIFY2(peak > -7.5 && peak < -5.0, qPrintable(lines.at(k)));
        QCOMPARE(f.at(columns.indexOf(QStringLiteral("clipped_samples"))), QStringLiteral("0"));
        const QDateTime start = QDateTime::fromString(f.at(columns.indexOf(QStringLiteral("start"))),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime stop = QDateTime::fromString(f.at(columns.indexOf(QStringLiteral("stop"))),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // About 5.7 seconds of audio fits between 5 and 9 whole seconds, allowing for the
        // seconds-only timestamps and the stop delay.
        QVERIFY2(start.isValid() && stop.isValid() && start.secsTo(stop) >= 5 && start.secsTo(stop) <= 9,
                 qPrintable(lines.at(k)));
    }
}

QTEST_MAIN(TestLongRecording)
#include "tst_longrecording.moc"
