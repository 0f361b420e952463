// The pre-roll on the private sound server: with it set, the input of the last seconds before a
// take starts is the take's start, gapless with what follows, and the readouts count it; without
// it, nothing listens while nothing records.
#include "app/mainwindow.h"
#include "app/session.h"
#include "controls/lcddisplay.h"
#include "core/statuspanel.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "fakes/mainwindowrig.h"
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "options/optionsstore.h"
#include "options/optionswindow.h"
#include "platform/audio/waveaudiodevice.h"
#include "testenv.h"

#include <QDoubleSpinBox>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The main window on the sound server keeping 2 s of pre-roll, saving WAV files only.
struct PreRollRun {
    PreRollRun()
    {
        rig.settings.values.insert(u"Recording/PreRollSeconds"_s, 2);
        session = rig.make();
        session->options()->setOption(Opt::AutoConvertMp3, 0);
    }
    WaveAudioDevice *device() const { return dynamic_cast<WaveAudioDevice *>(rig.services.device); }

    MainWindowRig rig{MainWindowRig::Sound::Server};
    std::unique_ptr<Session> session;
};

} // namespace

class TestPreRoll : public QObject
{
    Q_OBJECT
private slots:
    void takeBeginsWithTheSecondsBeforeTheHotkey();
    void takeAfterListeningBackGetsItsPreRoll();
    void offListensToNothing();
};

// A 1.5 s tone that has ended before the hotkey: the take, with 2 s of pre-roll, begins with the
// end of the tone and goes on in silence; it is as long as what was recorded plus the pre-roll.
void TestPreRoll::takeBeginsWithTheSecondsBeforeTheHotkey()
{
    REQUIRE_SOUND_SERVER();
    PreRollRun run;
    MainWindowRig &rig = run.rig;
    Session *session = run.session.get();
    WaveAudioDevice *device = run.device();
    QVERIFY(device);
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);
    QTest::qWait(1000);
    {
        TonePlayer tone(rig.dir.path(), 1.5);
        QVERIFY(tone.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!tone.isPlaying(), 10000);
    }
    QTest::qWait(300);

    QStringList readouts;
    LcdDisplay *lcd2 = session->statusPanel()->LCD2();
    QObject::connect(session->recorder()->Timer3(), &QTimer::timeout, session,
                     [&] { readouts << lcd2->lineText(2); });
    rig.hotkeys.press(0); // Ctrl+F3: record
    QTRY_VERIFY_WITH_TIMEOUT(session->recorder()->isRecordingTake(), 5000);
    QVERIFY(!device->isKeepingPreRoll());
    QTRY_VERIFY_WITH_TIMEOUT(!readouts.isEmpty(), 5000);
    rig.hotkeys.press(1); // Ctrl+F4: stop
    // The panel's first readout already counted the kept seconds.
    QVERIFY2(readouts.first().startsWith(u" Time:00:00:02"_s) || readouts.first().startsWith(u" Time:00:00:03"_s),
             qPrintable(readouts.first()));
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);

    const QString path = rig.dir.filePath(u"take.wav"_s);
    rig.prompts.fileNames << path;
    session->recorder()->dosave();
    WavAnalysis take;
    QVERIFY2(take.load(path), qPrintable(take.error()));
    QVERIFY2(take.seconds() > 2.8 && take.seconds() < 4.0, qPrintable(QString::number(take.seconds())));
    // The tone's end is in the first second of the take...
    const WavAnalysis::Tone start = take.tone(0, 4410, 44100 / 2);
    QVERIFY2(qAbs(start.frequency - 1000.0) < 20.0 && start.peak > 0.3,
             qPrintable(u"%1 Hz, peak %2"_s.arg(start.frequency).arg(start.peak)));
    // ...and what was recorded after the hotkey is silence.
    const WavAnalysis::Tone end = take.tone(0, qint64(44100 * (take.seconds() - 0.8)), 44100 / 2);
    QVERIFY2(end.peak < 0.05, qPrintable(QString::number(end.peak)));
}

// Playing a take back stops the listening (the playback would be heard); once it has played, the
// listening starts again, so that the next take begins with its seconds as well.
void TestPreRoll::takeAfterListeningBackGetsItsPreRoll()
{
    REQUIRE_SOUND_SERVER();
    PreRollRun run;
    MainWindowRig &rig = run.rig;
    Session *session = run.session.get();
    WaveAudioDevice *device = run.device();
    QVERIFY(device);
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);
    Recorder *recorder = session->recorder();
    session->button(u"Command2"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(recorder->isRecordingTake(), 5000);
    QTest::qWait(500);
    recorder->dostop();
    recorder->doplayback();
    QVERIFY(!device->isKeepingPreRoll());
    QTRY_VERIFY_WITH_TIMEOUT(!device->isPlaying(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);
    QTest::qWait(2500);

    const QString path = rig.dir.filePath(u"second.wav"_s);
    rig.prompts.fileNames << path;
    rig.prompts.answers << true; // the first take, never saved, may go
    session->button(u"Command2"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(recorder->isRecordingTake(), 5000);
    QTest::qWait(500);
    recorder->dostop();
    recorder->dosave();
    WavAnalysis take;
    QVERIFY2(take.load(path), qPrintable(take.error()));
    QVERIFY2(take.seconds() > 2.3 && take.seconds() < 3.5, qPrintable(QString::number(take.seconds())));
}

void TestPreRoll::offListensToNothing()
{
    REQUIRE_SOUND_SERVER();
    MainWindowRig rig{MainWindowRig::Sound::Server};
    const std::unique_ptr<Session> session = rig.make();
    auto *device = dynamic_cast<WaveAudioDevice *>(rig.services.device);
    QVERIFY(device);
    QTest::qWait(500);
    QVERIFY(!device->isKeepingPreRoll());
    // Set on the More tab, it applies at once, and so does setting it off.
    auto *preRoll = session->optionsWindow()->findChild<QDoubleSpinBox *>(u"PreRollSeconds"_s);
    QVERIFY(preRoll);
    preRoll->setValue(1);
    QCOMPARE(rig.settings.values.value(u"Recording/PreRollSeconds"_s).toDouble(), 1.0);
    QTRY_VERIFY_WITH_TIMEOUT(device->isKeepingPreRoll(), 10000);
    preRoll->setValue(0);
    QVERIFY(!device->isKeepingPreRoll());
}

QTEST_MAIN(TestPreRoll)
#include "tst_preroll.moc"
