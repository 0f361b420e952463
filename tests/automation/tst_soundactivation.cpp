// Sound activation on a device that records command strings: sound starts takes, silence stops
// them, and what becomes of each take is what becomes of an autostopped one; nothing is discarded.
#include "automation/soundactivation.h"
#include "automation/takelog.h"
#include "fakes/recorderrig.h"
#include "platform/audio/mcicommand.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct SoundRig : RecorderRig {
    SoundRig()
    {
        set(Opt::OutputWav, true);
        set(Opt::AutoConvertMp3, 0);
        mci.writeFiles = true;
        set(Opt::AutosaveDir, dir.filePath(u"autosave"_s));
        recorder->reopenEmpty();
        sound = std::make_unique<SoundActivation>(recorder.get(), automation.get(), &mci, panel.get());
        sound->setTrigger(-35.0, 0.3, 4.0);
        log = std::make_unique<TakeLog>(recorder.get(), options.get(), dir.path());
    }
    ~SoundRig()
    {
        log.reset();
        sound.reset();
    }
    QString stateLine() const { return line(1, SoundActivation::StateLine); }
    void hear()
    {
        QVERIFY(mci.soundHeard);
        mci.soundHeard();
    }
    // The device ends the take at the silence it was set to end at.
    void silence()
    {
        mci.captureEnded(Mci::TakeEndBySilence);
        settle();
        QCoreApplication::processEvents();
    }
    QStringList logLines() const
    {
        QFile file(dir.filePath(u"takes.log"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeFirst(); // the header
        return lines;
    }
    int records() const { return int(mci.commands.count(u"record capture"_s)); }

    std::unique_ptr<SoundActivation> sound;
    std::unique_ptr<TakeLog> log;
};

} // namespace

class TestSoundActivation : public QObject
{
    Q_OBJECT
private slots:
    void armingListensAndShowsTheWait();
    void aDeviceThatCannotListenIsNotArmed();
    void eachSoundBecomesAnAutosavedTake();
    void withoutAutosaveTheNextSoundRecordsOnIntoTheTake();
    void unattendedRunWaitsForSoundAndCountsEachTake();
    void soundWhilePlayingBackStartsNothing();
    void aTakeThatCannotStartDisarms();
    void autostopComesFirstWhenItIsReachedFirst();
};

void TestSoundActivation::armingListensAndShowsTheWait()
{
    SoundRig rig;
    QVERIFY(rig.mci.soundTriggers.isEmpty()); // nothing listens until armed
    QVERIFY(rig.sound->setArmed(true));
    QCOMPARE(rig.mci.soundTriggers.size(), 1);
    const MciChannel::SoundTrigger trigger = rig.mci.soundTriggers.last();
    QVERIFY(trigger.armed);
    QCOMPARE(trigger.thresholdDb, -35.0);
    QCOMPARE(trigger.startMs, 300);
    QCOMPARE(trigger.stopMs, 4000);
    QCOMPARE(rig.stateLine(), SoundActivation::waitingText());
    // New settings reach the device while armed.
    rig.sound->setTrigger(-50.0, 1.0, 10.0);
    QCOMPARE(rig.mci.soundTriggers.last().thresholdDb, -50.0);
    QCOMPARE(rig.mci.soundTriggers.last().stopMs, 10000);
    QVERIFY(rig.sound->setArmed(false));
    QVERIFY(!rig.mci.soundTriggers.last().armed);
    QCOMPARE(rig.stateLine(), QString());
    QCOMPARE(rig.records(), 0);
}

void TestSoundActivation::aDeviceThatCannotListenIsNotArmed()
{
    SoundRig rig;
    rig.mci.listens = false;
    QSignalSpy armed(rig.sound.get(), &SoundActivation::armedChanged);
    QVERIFY(!rig.sound->setArmed(true));
    QVERIFY(!rig.sound->isArmed());
    QCOMPARE(armed.count(), 0);
    QCOMPARE(rig.stateLine(), QString());
}

// Three sounds, three autosaved files, three lines of the take log that say sound began and ended
// each; between them Vorlin waits for the next.
void TestSoundActivation::eachSoundBecomesAnAutosavedTake()
{
    SoundRig rig;
    rig.set(Opt::Autosave, 1);
    QVERIFY(rig.sound->setArmed(true));
    for (int take = 1; take <= 3; ++take) {
        rig.hear();
        QVERIFY(rig.recorder->isRecordingTake());
        QCOMPARE(rig.status2(), u" Now Recording"_s);
        QCOMPARE(rig.stateLine(), QString()); // the line is the take's (the dead-air warning's)
        rig.silence();
        QVERIFY(!rig.recorder->isRecordingTake());
        QCOMPARE(rig.mci.savedPaths.size(), take);
        QCOMPARE(rig.mci.savedPaths.last(), rig.dir.filePath(u"autosave/autos%1.wav"_s.arg(take)));
        QCOMPARE(rig.stateLine(), SoundActivation::waitingText());
        QCOMPARE(rig.records(), take); // nothing records until the next sound
    }
    const QStringList lines = rig.logLines();
    QCOMPARE(lines.size(), 3);
    for (const QString &l : lines) {
        const QStringList f = l.split(u'\t');
        QCOMPARE(f.value(2), u"sound"_s);
        QCOMPARE(f.value(11), u"started by sound"_s);
    }
}

// Without autosave the stopped take waits to be saved: the next sound records on into it, as
// Ctrl+F3 would, never over it, and no question about discarding it is asked.
void TestSoundActivation::withoutAutosaveTheNextSoundRecordsOnIntoTheTake()
{
    SoundRig rig;
    QVERIFY(rig.sound->setArmed(true));
    rig.hear();
    rig.silence();
    QCOMPARE(rig.status3(), u" Save / Play / Reset?"_s);
    QVERIFY(rig.recorder->hasUnsavedTake());
    const qsizetype before = rig.mci.commands.size();
    rig.hear();
    QVERIFY(rig.recorder->isRecordingTake());
    const QStringList since = rig.mci.commands.mid(before);
    QVERIFY2(!since.contains(u"close all"_s), qPrintable(since.join(u" | ")));
    QVERIFY(rig.prompts.asked.isEmpty());
    rig.silence();
    QVERIFY(rig.mci.savedPaths.isEmpty());
    // Still one take: saved, it makes one line that says sound.
    rig.prompts.fileNames << rig.dir.filePath(u"both.wav"_s);
    QVERIFY(rig.recorder->dosave());
    QCoreApplication::processEvents();
    const QStringList lines = rig.logLines();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().split(u'\t').value(2), u"sound"_s);
}

void TestSoundActivation::unattendedRunWaitsForSoundAndCountsEachTake()
{
    SoundRig rig;
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.set(Opt::AutostopLengthMin, 60);
    rig.set(Opt::UnattendedCount, 2);
    rig.set(Opt::Unattended, 1);
    rig.prompts.answers << false; // do not open the folder at the end
    QVERIFY(rig.sound->setArmed(true));
    QCOMPARE(rig.records(), 0);
    QStringList counters;
    for (int take = 1; take <= 2; ++take) {
        rig.hear();
        QVERIFY(rig.recorder->isRecordingTake());
        QVERIFY(rig.fire("Timer101"));
        counters << rig.status3();
        rig.silence();
        QVERIFY(!rig.recorder->isRecordingTake()); // the next take waits for sound
    }
    QCOMPARE(counters, (QStringList{u" Unattended Record: 1/2"_s, u" Unattended Record: 2/2"_s}));
    QCOMPARE(rig.mci.savedPaths.size(), 2);
    QCOMPARE(rig.options->intOption(Opt::Unattended), 0);
    // The run is over: sound starts nothing more.
    QVERIFY(!rig.sound->isArmed());
    QVERIFY(!rig.mci.soundTriggers.last().armed);
}

void TestSoundActivation::soundWhilePlayingBackStartsNothing()
{
    SoundRig rig;
    QVERIFY(rig.sound->setArmed(true));
    rig.hear();
    rig.silence();
    rig.recorder->doplayback();
    const qsizetype triggers = rig.mci.soundTriggers.size();
    rig.hear();
    QVERIFY(!rig.recorder->isRecordingTake());
    QCOMPARE(rig.records(), 1);
    // The device listens anew for the next sound.
    QCOMPARE(rig.mci.soundTriggers.size(), triggers + 1);
    QVERIFY(rig.sound->isArmed());
}

// A start that fails (the sound server gone) is said once, and sound activation stops waiting
// rather than fail again at every sound of the night.
void TestSoundActivation::aTakeThatCannotStartDisarms()
{
    SoundRig rig;
    QVERIFY(rig.sound->setArmed(true));
    rig.mci.failures.insert(u"record capture"_s, Mci::NoSoundServer);
    rig.hear();
    QVERIFY(!rig.recorder->isRecordingTake());
    QCOMPARE(rig.prompts.asked.size(), 1);
    QCOMPARE(rig.prompts.asked.first().kind, u"message"_s);
    QVERIFY(!rig.sound->isArmed());
    QCOMPARE(rig.stateLine(), QString());
}

// Autostop and the silence end the take at whichever the device reaches first.
void TestSoundActivation::autostopComesFirstWhenItIsReachedFirst()
{
    SoundRig rig;
    rig.set(Opt::Autosave, 1);
    rig.set(Opt::AutostopByLength, 1);
    rig.set(Opt::AutostopLengthMin, 1);
    rig.mci.endsTakes = true;
    QVERIFY(rig.sound->setArmed(true));
    rig.hear();
    rig.mci.captureEnded(Mci::TakeEndByLength);
    rig.settle();
    QCoreApplication::processEvents();
    QCOMPARE(rig.mci.savedPaths.size(), 1);
    const QStringList f = rig.logLines().value(0).split(u'\t');
    QCOMPARE(f.value(2), u"autostop length"_s);
    QCOMPARE(f.value(11), u"started by sound"_s);
    QVERIFY(rig.sound->isArmed());
}

QTEST_MAIN(TestSoundActivation)
#include "tst_soundactivation.moc"
