#include "controls/lcddisplay.h"
#include "core/deadairwatch.h"
#include "fakes/fakesystemtray.h"
#include "fakes/recorderrig.h"

#include <QTest>
#include <QTimer>

// The dead-air warning on a recorder with a fake device whose measured level the test sets, and a
// clock it moves: the warning's line, its notification and when it clears.
class TestDeadAirWatch : public QObject
{
    Q_OBJECT
private slots:
    void warnsAfterTheDelayAndClearsWithSound_data();
    void warnsAfterTheDelayAndClearsWithSound();
    void staysQuietWhereItMustNot_data();
    void staysQuietWhereItMustNot();
    void silenceFromTheTakesStartIsCountedFromTheStart();
};

namespace {

// Levels in 16-bit units: -60 dBFS is 32.8.
constexpr int Silence = 0;
constexpr int Hiss = 20;    // -64 dBFS
constexpr int Music = 8000; // -12 dBFS

struct Watched {
    RecorderRig rig;
    FakeSystemTray tray;
    std::unique_ptr<DeadAirWatch> watch;

    Watched()
    {
        rig.mci.signal.measured = true;
        watch =
            std::make_unique<DeadAirWatch>(rig.recorder.get(), &rig.mci, rig.panel.get(), &tray, &rig.clock);
        watch->setDelaySeconds(30);
        watch->setThresholdDb(-60);
    }
    // Seconds of input at level, checked as the watch's timer would.
    void run(int level, double seconds)
    {
        rig.mci.recentPeak = level;
        for (int ms = 0; ms < int(seconds * 1000); ms += DeadAirWatch::CheckIntervalMs) {
            rig.clock.advanceMs(DeadAirWatch::CheckIntervalMs);
            watch->check();
        }
    }
    QString line1() const { return rig.line(1, 1); }
};

} // namespace

void TestDeadAirWatch::warnsAfterTheDelayAndClearsWithSound_data()
{
    QTest::addColumn<int>("quiet");
    QTest::newRow("digital silence") << Silence;
    QTest::newRow("below -60 dBFS") << Hiss;
    QTest::newRow("no audio arriving at all") << -1;
}

void TestDeadAirWatch::warnsAfterTheDelayAndClearsWithSound()
{
    QFETCH(int, quiet);
    Watched w;
    w.rig.recorder->dorecord();
    w.rig.settle();
    const QString status2 = w.rig.status2();

    w.run(Music, 5);
    w.run(quiet, 29);
    QVERIFY(!w.watch->isWarning());
    QCOMPARE(w.line1(), QString());
    w.run(quiet, 1.5);
    QVERIFY(w.watch->isWarning());
    QCOMPARE(w.line1(), QStringLiteral(" No Input Signal"));
    QCOMPARE(w.tray.notifications.size(), 1);
    QVERIFY2(w.tray.notifications.first().contains(QLatin1String("No input signal for 30 seconds")),
             qPrintable(w.tray.notifications.first()));
    // The design's status lines are untouched, and the take goes on.
    QCOMPARE(w.rig.status2(), status2);
    QVERIFY(w.rig.recorder->isRecordingTake());

    // Said once: more silence adds no notification.
    w.run(quiet, 60);
    QCOMPARE(w.tray.notifications.size(), 1);

    // Sound clears it at the next check.
    w.run(Music, 0.5);
    QVERIFY(!w.watch->isWarning());
    QCOMPARE(w.line1(), QString());

    // A new silence is counted from its own start and warned of again.
    w.run(quiet, 20);
    QVERIFY(!w.watch->isWarning());
    w.run(quiet, 11);
    QVERIFY(w.watch->isWarning());
    QCOMPARE(w.tray.notifications.size(), 2);

    // Stopping the take clears it.
    w.rig.recorder->dostop();
    w.run(quiet, 1);
    QVERIFY(!w.watch->isWarning());
    QCOMPARE(w.line1(), QString());
}

void TestDeadAirWatch::silenceFromTheTakesStartIsCountedFromTheStart()
{
    // The take starts 100 ms before the watch's next check: that check's level covers 400 ms from
    // before the take, which must not count as the take's silence.
    Watched w;
    w.rig.mci.recentPeak = Silence;
    w.rig.recorder->dorecord();
    w.rig.settle();
    w.rig.clock.advanceMs(100);
    w.watch->check();
    qint64 sinceStart = 100;
    while (!w.watch->isWarning() && sinceStart < 40000) {
        w.rig.clock.advanceMs(DeadAirWatch::CheckIntervalMs);
        sinceStart += DeadAirWatch::CheckIntervalMs;
        w.watch->check();
    }
    QVERIFY(w.watch->isWarning());
    QVERIFY2(sinceStart >= 30000, qPrintable(QString::number(sinceStart)));
    QVERIFY2(sinceStart < 30000 + DeadAirWatch::CheckIntervalMs, qPrintable(QString::number(sinceStart)));
}

void TestDeadAirWatch::staysQuietWhereItMustNot_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("not recording") << "idle";
    QTest::newRow("switched off") << "off";
    QTest::newRow("a device that measures nothing") << "unmeasured";
    QTest::newRow("quiet but above the threshold") << "above";
    QTest::newRow("a longer delay set") << "delay";
}

void TestDeadAirWatch::staysQuietWhereItMustNot()
{
    QFETCH(QString, situation);
    Watched w;
    if (situation != QLatin1String("idle"))
        w.rig.recorder->dorecord();
    if (situation == QLatin1String("off"))
        w.watch->setEnabled(false);
    if (situation == QLatin1String("unmeasured"))
        w.rig.mci.signal.measured = false;
    if (situation == QLatin1String("delay"))
        w.watch->setDelaySeconds(120);
    int level = Silence;
    if (situation == QLatin1String("above")) {
        w.watch->setThresholdDb(-70);
        level = Hiss;
    }
    w.run(level, 100);
    QVERIFY(!w.watch->isWarning());
    QCOMPARE(w.line1(), QString());
    QVERIFY(w.tray.notifications.isEmpty());
}

QTEST_MAIN(TestDeadAirWatch)
#include "tst_deadairwatch.moc"
