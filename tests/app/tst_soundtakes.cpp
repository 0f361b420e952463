// Sound activation in the main window: armed from the Record button's menu, the tray menu and
// Ctrl+L, shown on the panel and the meter, stopped by Stop; on the private sound server, bursts of
// tone separated by silence become one autosaved take each, holding the whole burst.
#include "app/mainwindow.h"
#include "app/remotecommands.h"
#include "app/session.h"
#include "automation/soundactivation.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/meterscale.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "options/optionsstore.h"
#include "options/optionswindow.h"
#include "platform/audio/waveaudiodevice.h"
#include "fakes/wavanalysis.h"
#include "testenv.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QProcess>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Where a file's sound is: the first and last sample above a tenth of full scale, in seconds.
struct Loud {
    double first = -1;
    double last = -1;
};

Loud loudPart(const WavAnalysis &wav)
{
    const std::vector<float> &samples = wav.channel(0);
    Loud loud;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) <= 0.1f)
            continue;
        if (loud.first < 0)
            loud.first = double(i) / wav.sampleRate();
        loud.last = double(i) / wav.sampleRate();
    }
    return loud;
}

} // namespace

class TestSoundTakes : public QObject
{
    Q_OBJECT
private slots:
    void armedFromTheWindowAndShown();
    void threeBurstsGiveThreeTakes_data();
    void threeBurstsGiveThreeTakes();
};

void TestSoundTakes::armedFromTheWindowAndShown()
{
    MainWindowRig rig;
    rig.settings.values.insert(u"Recording/SoundThresholdDb"_s, -20);
    const std::unique_ptr<Session> session = rig.make();
    SoundActivation *sound = session->soundActivation();
    QAction *action = session->recordOnSoundAction();
    QVERIFY(!sound->isArmed()); // never armed at start
    // The Record button's menu and the tray menu hold it.
    QVERIFY(session->button(u"Command2"_s)->actions().contains(action));
    QVERIFY(session->trayMenu()->actions().contains(action));
    QCOMPARE(action->text(), u"Record On Sound"_s);

    // Ctrl+L anywhere in the window.
    QVERIFY(session->window()->actions().contains(action));
    QCOMPARE(action->shortcut(), QKeySequence(u"Ctrl+L"_s));
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    action->trigger();
    QVERIFY(sound->isArmed());
    QVERIFY(action->isChecked());
    QVERIFY(rig.mci.soundTriggers.last().armed);
    QCOMPARE(rig.mci.soundTriggers.last().thresholdDb, -20.0);
    QCOMPARE(session->statusPanel()->LCD1()->lineText(SoundActivation::StateLine), SoundActivation::waitingText());
    // The meter marks the threshold, and follows it when it is changed.
    QCOMPARE(session->bar(0)->thresholdMark(), MeterScale::positionOf(-20.0));
    auto *threshold = session->optionsWindow()->findChild<QDoubleSpinBox *>(u"SoundThresholdDb"_s);
    QVERIFY(threshold);
    threshold->setValue(-10);
    QCOMPARE(rig.mci.soundTriggers.last().thresholdDb, -10.0);
    QCOMPARE(session->bar(1)->thresholdMark(), MeterScale::positionOf(-10.0));

    // Stop during a playback ends the playback, not the waiting.
    session->recorder()->doplayback();
    QVERIFY(session->recorder()->isPlaying());
    session->button(u"Command3"_s)->click();
    QVERIFY(sound->isArmed());
    // Stop stops the waiting too.
    session->button(u"Command3"_s)->click();
    QVERIFY(!sound->isArmed());
    QVERIFY(!action->isChecked());
    QVERIFY(!rig.mci.soundTriggers.last().armed);
    QCOMPARE(session->bar(0)->thresholdMark(), -1.0);
    QCOMPARE(session->statusPanel()->LCD1()->lineText(SoundActivation::StateLine), QString());
    // And the tray menu's item arms it again.
    action->trigger();
    QVERIFY(sound->isArmed());
    action->trigger();
    QVERIFY(!sound->isArmed());

    // From outside: vorlin --record-on-sound, and --stop.
    RemoteCommands remote(session.get());
    RemoteCommands::Result result = remote.run(u"record-on-sound"_s);
    QVERIFY2(result.ok, qPrintable(result.text));
    QVERIFY(sound->isArmed());
    QVERIFY(remote.run(u"stop"_s).ok);
    QVERIFY(!sound->isArmed());
    rig.mci.listens = false; // no sound server
    result = remote.run(u"record-on-sound"_s);
    QVERIFY(!result.ok);
    QVERIFY2(result.text.contains(u"sound server"_s), qPrintable(result.text));
    QVERIFY(!sound->isArmed());
}

void TestSoundTakes::threeBurstsGiveThreeTakes_data()
{
    QTest::addColumn<double>("preRoll");
    QTest::newRow("no pre-roll") << 0.0;
    QTest::newRow("1 s of pre-roll") << 1.0;
}

// Three 1 s bursts of tone, 2.5 s apart, with sound activation armed (start after 0.2 s, stop
// after 1 s of silence) and autosave on: three files, each beginning where its burst began (plus
// the pre-roll), holding all of the burst and the second of silence after it; three lines of the
// take log with the reason "sound".
void TestSoundTakes::threeBurstsGiveThreeTakes()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(double, preRoll);
    MainWindowRig rig{MainWindowRig::Sound::Server};
    rig.settings.values.insert(u"Recording/PreRollSeconds"_s, preRoll);
    rig.settings.values.insert(u"Recording/SoundThresholdDb"_s, -30);
    rig.settings.values.insert(u"Recording/SoundStartSeconds"_s, 0.2);
    rig.settings.values.insert(u"Recording/SoundStopSeconds"_s, 1.0);
    const std::unique_ptr<Session> session = rig.make();
    const QString folder = rig.dir.filePath(u"autosaves"_s);
    OptionsStore *options = session->options();
    options->setOption(Opt::AutoConvertMp3, 0);
    options->setOption(Opt::AutosaveDir, folder);
    options->setOption(Opt::Autosave, 1);
    auto *device = dynamic_cast<WaveAudioDevice *>(rig.services.device);
    QVERIFY(device);
    QVERIFY(session->soundActivation()->setArmed(true));
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);
    QTest::qWait(int(preRoll * 1000) + 300);

    const QString bursts = rig.dir.filePath(u"bursts.wav"_s);
    QProcess sox;
    sox.start(u"sox"_s, {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, bursts, u"synth"_s,
                         u"1"_s, u"sine"_s, u"1000"_s, u"vol"_s, u"0.5"_s, u"pad"_s, u"0.5"_s, u"2.5"_s,
                         u"repeat"_s, u"2"_s});
    QVERIFY(sox.waitForFinished(30000) && sox.exitCode() == 0);
    QProcess paplay;
    paplay.start(u"paplay"_s, TestEnv::paplayArguments(u"vorlin_test_sink"_s, bursts));
    QVERIFY(paplay.waitForStarted(5000));
    // The window goes on meanwhile: it starts and stops the takes.
    QTRY_VERIFY_WITH_TIMEOUT(paplay.state() == QProcess::NotRunning, 30000);
    // The last take ends a second after its burst, and is autosaved then.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + u"/autos3.wav"_s) && !session->recorder()->isRecordingTake(),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(session->statusPanel()->LCD1()->lineText(SoundActivation::StateLine),
                              SoundActivation::waitingText(), 5000);
    QVERIFY(!QFile::exists(folder + u"/autos4.wav"_s));

    for (int n = 1; n <= 3; ++n) {
        WavAnalysis take;
        QVERIFY2(take.load(folder + u"/autos%1.wav"_s.arg(n)), qPrintable(take.error()));
        const Loud loud = loudPart(take);
        const QString where =
            u"take %1: sound from %2 s to %3 s of %4 s"_s.arg(n).arg(loud.first).arg(loud.last).arg(take.seconds());
        // It begins where the burst began (within a block), after the pre-roll.
        QVERIFY2(loud.first >= preRoll - 0.005 && loud.first <= preRoll + 0.05, qPrintable(where));
        // All of the burst, and the second of silence that ended it.
        QVERIFY2(std::fabs(loud.last - loud.first - 1.0) < 0.02, qPrintable(where));
        QVERIFY2(std::fabs(take.seconds() - loud.last - 1.0) < 0.05, qPrintable(where));
        const WavAnalysis::Tone tone =
            take.tone(0, qint64((loud.first + 0.05) * take.sampleRate()), qint64(0.9 * take.sampleRate()));
        QVERIFY2(std::fabs(tone.frequency - 1000.0) < 20.0 && tone.peak > 0.4, qPrintable(where));
    }
    const QStringList lines = QString::fromUtf8(rig.file(u"takes.log"_s)).split(u'\n', Qt::SkipEmptyParts).mid(1);
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines) {
        const QStringList f = line.split(u'\t');
        QCOMPARE(f.value(2), u"sound"_s);
        QCOMPARE(f.value(11), u"started by sound"_s);
    }
}

QTEST_MAIN(TestSoundTakes)
#include "tst_soundtakes.moc"
