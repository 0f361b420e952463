// The level meter's own logic on a fake peak stream: what the bars show tick by tick, which source
// it records, and how it lives with a stream that fails. The real stream is tested in
// tst_levelmeter against the private sound server.
#include "controls/meterbar.h"
#include "meter/levelmeter.h"
#include "platform/audio/meterpeak.h"
#include "platform/audio/takemeterfeed.h"

#include "fakes/fakepeakstream.h"
#include "fakes/scriptedprompts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

using Peaks = QList<int>;

namespace {

const QString OpenFailed = QStringLiteral("Error Code 41. Please contact support");

// "bar 0/bar 1" as the test tables write them.
QString shown(const MeterBar &bar0, const MeterBar &bar1)
{
    return QStringLiteral("%1/%2").arg(bar0.BarValue()).arg(bar1.BarValue());
}

std::unique_ptr<PeakStream> fakeStream(FakePeakStream *&fake, QStringList *calls)
{
    auto stream = std::make_unique<FakePeakStream>(calls);
    fake = stream.get();
    return stream;
}

// A meter on a fake stream with two bars attached; Timer6 is stopped so that the test ticks by hand.
struct Rig {
    explicit Rig(const QString &source = QStringLiteral("mic"))
    {
        meter.setBufferSize(800);
        meter.setSource(source);
    }
    bool start()
    {
        const bool opened = meter.openmeter();
        meter.attachBars(&bar0, &bar1, [this] { return showPercent; });
        meter.Timer6()->stop();
        return opened;
    }
    QString tick()
    {
        meter.Timer6Tick();
        return shown(bar0, bar1);
    }

    QStringList calls;
    ScriptedPrompts prompts;
    MeterBar bar0;
    MeterBar bar1;
    FakePeakStream *stream = nullptr;
    LevelMeter meter{fakeStream(stream, &calls), prompts};
    bool showPercent = false;
};

} // namespace

class TestLevelMeterLogic : public QObject
{
    Q_OBJECT

private slots:
    void ticksShowCompletedPeaks_data();
    void ticksShowCompletedPeaks();
    void percentSwitchReachesBothBars();

    void opensTheChosenSource();
    void openFailure();

    void sourceChanges_data();
    void sourceChanges();
    void captureEndingIsQuiet();
    void endedCaptureIsOpenedAgain_data();
    void endedCaptureIsOpenedAgain();
    void sourceChosenWhileTheServerIsGone();
    void hiddenWindowQuietsTheMeter();
    void streamEndedWhileHiddenReopensOnShow();
    void restingMeterStillShowsEveryPeak();
    void recordingTakeFeedsTheBars();
    void takeNewsWakesARestingMeter();
    void clipHoldsTheBarsEndsRed();
};

void TestLevelMeterLogic::ticksShowCompletedPeaks_data()
{
    QTest::addColumn<QList<Peaks>>("arrivals"); // peaks completed before each tick
    QTest::addColumn<QStringList>("bars");      // "bar 0/bar 1" after each tick

    QTest::newRow("nothing completed yet: the bars stay at 0")
        << QList<Peaks>{{}, {}} << QStringList{"0/0", "0/0"};
    QTest::newRow("one peak: bar 1 repeats what bar 0 took") << QList<Peaks>{{90}} << QStringList{"90/90"};
    QTest::newRow("two peaks: bar 0 the older, bar 1 the newer")
        << QList<Peaks>{{10, 120}} << QStringList{"10/120"};
    QTest::newRow("a third peak waits for the next tick")
        << QList<Peaks>{{10, 20, 30}, {}} << QStringList{"10/20", "30/30"};
    QTest::newRow("no new peak: the bars hold the last level")
        << QList<Peaks>{{70}, {}, {}} << QStringList{"70/70", "70/70", "70/70"};
    QTest::newRow("peaks arriving between ticks follow the queued ones")
        << QList<Peaks>{{1, 2, 3}, {4}, {5, 6}, {}} << QStringList{"1/2", "3/4", "5/6", "6/6"};
    QTest::newRow("full scale either side, unscaled") << QList<Peaks>{{128, 127}} << QStringList{"128/127"};

    // The UI fell behind: of 20 waiting peaks the newest 16 are kept, the oldest shown first.
    Peaks twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << i;
    QTest::newRow("more than 16 waiting: the oldest are dropped")
        << QList<Peaks>{twenty, {}} << QStringList{"5/6", "7/8"};
    QTest::newRow("16 waiting: none is dropped") << QList<Peaks>{twenty.mid(0, 16)} << QStringList{"1/2"};
}

void TestLevelMeterLogic::ticksShowCompletedPeaks()
{
    QFETCH(QList<Peaks>, arrivals);
    QFETCH(QStringList, bars);

    Rig rig;
    QVERIFY(rig.start());
    QStringList seen;
    for (const Peaks &peaks : arrivals) {
        rig.stream->pending << peaks;
        seen << rig.tick();
    }
    QCOMPARE(seen, bars);
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestLevelMeterLogic::percentSwitchReachesBothBars()
{
    Rig rig;
    QVERIFY(rig.start());
    rig.tick();
    QCOMPARE(rig.bar0.BarShowPercent(), 0);
    QCOMPARE(rig.bar1.BarShowPercent(), 0);

    rig.showPercent = true;
    rig.tick();
    QCOMPARE(rig.bar0.BarShowPercent(), 1);
    QCOMPARE(rig.bar1.BarShowPercent(), 1);

    rig.showPercent = false;
    rig.tick();
    QCOMPARE(rig.bar0.BarShowPercent(), 0);
    QCOMPARE(rig.bar1.BarShowPercent(), 0);
}

void TestLevelMeterLogic::opensTheChosenSource()
{
    QStringList calls;
    ScriptedPrompts prompts;
    FakePeakStream *stream = nullptr;
    auto meter = std::make_unique<LevelMeter>(fakeStream(stream, &calls), prompts);
    meter->setBufferSize(800);
    meter->setSource(QStringLiteral("vorlin_sink.monitor"));
    QVERIFY(meter->openmeter());
    QVERIFY(meter->isStarted());
    // Opening again (a second load) keeps the running stream.
    QVERIFY(meter->openmeter());

    MeterBar bar0, bar1;
    QVERIFY(!meter->Timer6()->isActive());
    meter->attachBars(&bar0, &bar1, [] { return false; });
    QVERIFY(meter->Timer6()->isActive());
    QCOMPARE(meter->Timer6()->interval(), 21);

    // The meter's going closes its stream.
    meter.reset();
    QCOMPARE(calls, (QStringList{"open vorlin_sink.monitor 800", "close"}));
    QVERIFY(prompts.asked.isEmpty());

    // A block holds at least one sample.
    Rig tiny(QString{});
    tiny.meter.setBufferSize(0);
    QVERIFY(tiny.start());
    QCOMPARE(tiny.calls, QStringList{"open  1"});
}

void TestLevelMeterLogic::openFailure()
{
    Rig rig;
    rig.stream->openWorks = false;
    QVERIFY(!rig.start());
    QVERIFY(!rig.meter.isStarted());
    QCOMPARE(rig.prompts.asked.size(), 1);
    QCOMPARE(rig.prompts.asked[0].kind, QStringLiteral("message"));
    QCOMPARE(rig.prompts.asked[0].text, OpenFailed);
    QCOMPARE(rig.prompts.asked[0].icon, Prompts::Icon::None);

    // The window goes on working: the tick returns at once and the bars show 0. A meter that never
    // opened is not opened again behind the message.
    QCOMPARE(rig.meter.readlevel(), 0);
    QCOMPARE(rig.tick(), QStringLiteral("0/0"));
    QVERIFY(!rig.meter.reopenTimer()->isActive());

    // Choosing a source later does not restart a meter that failed to open, nor ask again.
    rig.meter.setSource(QStringLiteral("other"));
    QCOMPARE(rig.calls, QStringList{"open mic 800"});
    QCOMPARE(rig.prompts.asked.size(), 1);
}

void TestLevelMeterLogic::sourceChanges_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ended");     // the capture had ended by itself before the change
    QTest::addColumn<int>("bufferSize"); // set just before the change
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("bars"); // after the next tick; 40/40 held, 60/60 the queued peak

    QTest::newRow("the same source, running: left alone, its peaks kept")
        << "mic" << false << 800 << QStringList{"open mic 800"} << "60/60";
    QTest::newRow("the same source after its capture ended: started again")
        << "mic" << true << 800 << QStringList{"open mic 800", "switch mic 800"} << "40/40";
    QTest::newRow("another source: moved over, the old input's peaks dropped")
        << "line" << false << 800 << QStringList{"open mic 800", "switch line 800"} << "40/40";
    QTest::newRow("the default source")
        << "" << false << 800 << QStringList{"open mic 800", "switch  800"} << "40/40";
    QTest::newRow("a new buffer size applies from the change")
        << "line" << false << 400 << QStringList{"open mic 800", "switch line 400"} << "40/40";
    QTest::newRow("a new buffer size alone does not restart the stream")
        << "mic" << false << 400 << QStringList{"open mic 800"} << "60/60";
}

void TestLevelMeterLogic::sourceChanges()
{
    QFETCH(QString, source);
    QFETCH(bool, ended);
    QFETCH(int, bufferSize);
    QFETCH(QStringList, calls);
    QFETCH(QString, bars);

    Rig rig;
    QVERIFY(rig.start());
    // One peak left in the meter's queue after this tick.
    rig.stream->pending << 30 << 40 << 60;
    QCOMPARE(rig.tick(), QStringLiteral("30/40"));

    rig.stream->running = !ended;
    rig.meter.setBufferSize(bufferSize);
    rig.meter.setSource(source);
    QCOMPARE(rig.meter.source(), source);
    QCOMPARE(rig.calls, calls);
    QCOMPARE(rig.tick(), bars);
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestLevelMeterLogic::captureEndingIsQuiet()
{
    // Before the meter opens, a chosen source is only kept for the opening.
    Rig rig;
    rig.meter.setSource(QStringLiteral("line"));
    QVERIFY(rig.calls.isEmpty());
    QVERIFY(rig.start());
    QCOMPARE(rig.calls, QStringList{"open line 800"});

    rig.stream->pending << 100;
    QCOMPARE(rig.tick(), QStringLiteral("100/100"));

    // The source goes away under the running meter: no message, the meter stays on, and the bars
    // show silence rather than the last level, even for a block completed just before the end.
    rig.stream->running = false;
    rig.stream->pending << 90;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rig.tick(), QStringLiteral("0/0"));
    QVERIFY(rig.meter.isStarted());
    QVERIFY(rig.prompts.asked.isEmpty());
    QCOMPARE(rig.calls, QStringList{"open line 800"});

    // Choosing an input again brings the bars back.
    rig.meter.setSource(QStringLiteral("line"));
    rig.stream->pending << 20;
    QCOMPARE(rig.tick(), QStringLiteral("20/20"));
    QCOMPARE(rig.calls, (QStringList{"open line 800", "switch line 800"}));
}

void TestLevelMeterLogic::endedCaptureIsOpenedAgain_data()
{
    QTest::addColumn<int>("failedTries");
    QTest::addColumn<QList<int>>("delays"); // before each try after the first, in ms

    QTest::newRow("back at the first try") << 0 << QList<int>{};
    QTest::newRow("back at the fourth try") << 3 << QList<int>{4000, 8000, 16000};
    QTest::newRow("a long outage: tries stay 16 s apart")
        << 6 << QList<int>{4000, 8000, 16000, 16000, 16000, 16000};
}

void TestLevelMeterLogic::endedCaptureIsOpenedAgain()
{
    QFETCH(int, failedTries);
    QFETCH(QList<int>, delays);
    Rig rig(QStringLiteral("line"));
    QVERIFY(rig.start());
    rig.stream->pending << 100;
    QCOMPARE(rig.tick(), QStringLiteral("100/100"));

    // The sound server restarts: the capture ends, and the first try comes 2 s later.
    rig.stream->running = false;
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    QCOMPARE(rig.tick(), QStringLiteral("0/0"));
    QVERIFY(rig.meter.reopenTimer()->isActive());
    QVERIFY(rig.meter.reopenTimer()->isSingleShot());
    QCOMPARE(rig.meter.reopenTimer()->interval(), 2000);

    rig.stream->openWorks = false;
    QList<int> seen;
    for (int i = 0; i < failedTries; ++i) {
        rig.meter.reopenTick();
        QCOMPARE(rig.tick(), QStringLiteral("0/0"));
        QVERIFY(rig.meter.reopenTimer()->isActive());
        seen << rig.meter.reopenTimer()->interval();
    }
    QCOMPARE(seen, delays);

    rig.stream->openWorks = true;
    rig.meter.reopenTick();
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    rig.stream->pending << 70;
    QCOMPARE(rig.tick(), QStringLiteral("70/70"));
    QStringList opens(failedTries + 2, QStringLiteral("open line 800"));
    QCOMPARE(rig.calls, opens);
    QVERIFY(rig.prompts.asked.isEmpty());
    QVERIFY(rig.meter.isStarted());

    // A later ending starts again from 2 s.
    rig.stream->running = false;
    rig.tick();
    QCOMPARE(rig.meter.reopenTimer()->interval(), 2000);
}

void TestLevelMeterLogic::sourceChosenWhileTheServerIsGone()
{
    Rig rig(QStringLiteral("line"));
    QVERIFY(rig.start());
    rig.stream->running = false;
    rig.stream->switchWorks = false;
    QCOMPARE(rig.tick(), QStringLiteral("0/0"));

    // The stream cannot move to the new source on a lost server: it is opened on it at once.
    rig.meter.setSource(QStringLiteral("mic"));
    QCOMPARE(rig.calls, (QStringList{"open line 800", "switch mic 800", "open mic 800"}));
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    rig.stream->pending << 50;
    QCOMPARE(rig.tick(), QStringLiteral("50/50"));
}


namespace {

// The main window's part of the meter: a window holding the two bars.
struct WindowRig {
    WindowRig()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(bar0);
        layout->addWidget(bar1);
        meter.setBufferSize(800);
        meter.setSource(QStringLiteral("mic"));
    }
    QStringList calls;
    ScriptedPrompts prompts;
    QWidget window;
    MeterBar *bar0 = new MeterBar(&window);
    MeterBar *bar1 = new MeterBar(&window);
    FakePeakStream *stream = nullptr;
    LevelMeter meter{fakeStream(stream, &calls), prompts};
};

} // namespace

// Hidden (to the tray, minimized) the window cannot show the meter: nothing ticks and the stream is
// held, and showing it again brings the bars back at the next tick.
void TestLevelMeterLogic::hiddenWindowQuietsTheMeter()
{
    WindowRig rig;
    QVERIFY(rig.meter.openmeter());
    rig.meter.attachBars(rig.bar0, rig.bar1, [] { return false; });
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QVERIFY(rig.meter.isShown());
    QVERIFY(rig.meter.Timer6()->isActive());
    rig.stream->pending << 40;
    QTRY_COMPARE(rig.bar0->BarValue(), 40);
    rig.calls.clear();

    rig.window.hide();
    QVERIFY(!rig.meter.isShown());
    QVERIFY(!rig.meter.Timer6()->isActive());
    QVERIFY(rig.stream->paused);
    QCOMPARE(rig.calls, QStringList{"pause"});
    // Nothing reads the stream or moves the bars while hidden.
    QSignalSpy ticks(rig.meter.Timer6(), &QTimer::timeout);
    const int takes = rig.stream->takes;
    QTest::qWait(100);
    QCOMPARE(ticks.size(), 0);
    QCOMPARE(rig.stream->takes, takes);

    rig.window.show();
    QVERIFY(rig.meter.isShown());
    QVERIFY(!rig.stream->paused);
    QVERIFY(rig.meter.Timer6()->isActive());
    QCOMPARE(rig.meter.Timer6()->interval(), 21);
    QCOMPARE(rig.calls, (QStringList{"pause", "resume"}));
    rig.stream->pending << 90;
    QVERIFY(ticks.wait(1000));
    QCOMPARE(rig.bar0->BarValue(), 90);
    QCOMPARE(rig.bar1->BarValue(), 90);

    // At exit nothing starts again, whatever the window does.
    rig.meter.stopTimers();
    rig.window.hide();
    rig.window.show();
    QVERIFY(!rig.meter.Timer6()->isActive());
}

void TestLevelMeterLogic::streamEndedWhileHiddenReopensOnShow()
{
    WindowRig rig;
    QVERIFY(rig.meter.openmeter());
    rig.meter.attachBars(rig.bar0, rig.bar1, [] { return false; });
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.calls.clear();
    rig.window.hide();
    rig.stream->running = false; // the server went away meanwhile
    QTest::qWait(50);
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    QCOMPARE(rig.calls, QStringList{"pause"});

    rig.window.show();
    QCOMPARE(rig.calls, (QStringList{"pause", "resume", "open mic 800"}));
    QVERIFY(!rig.stream->hasEnded());
    QVERIFY(rig.meter.Timer6()->isActive());
}

// On a stream that tells when a block completes, Timer6 rests while nothing waits and reads
// nothing; what arrives (a peak, the capture's end) or wake() (the percentage switch) brings the
// tick back, and the bars show what a Timer6 that never stops would show.
void TestLevelMeterLogic::restingMeterStillShowsEveryPeak()
{
    WindowRig rig;
    rig.stream->tellsArrivals = true;
    QVERIFY(rig.meter.openmeter());
    bool percent = false;
    rig.meter.attachBars(rig.bar0, rig.bar1, [&percent] { return percent; });
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QTRY_VERIFY(rig.meter.isResting());
    QVERIFY(!rig.meter.Timer6()->isActive());
    const int takes = rig.stream->takes;
    QTest::qWait(100);
    QCOMPARE(rig.stream->takes, takes);

    // Two peaks: bar 0 the older, bar 1 the newer, then rest again.
    rig.stream->arrive(40);
    rig.stream->arrive(80);
    QTRY_COMPARE(rig.bar0->BarValue(), 40);
    QCOMPARE(rig.bar1->BarValue(), 80);
    QTRY_VERIFY(rig.meter.isResting());
    // One peak: bar 1 repeats it.
    rig.stream->arrive(20);
    QTRY_COMPARE(rig.bar0->BarValue(), 20);
    QCOMPARE(rig.bar1->BarValue(), 20);
    // After a rest the news is on the bars as soon as it reaches the meter's thread, in the same
    // wakeup; news within a step of that tick waits for the step to end.
    QTRY_VERIFY(rig.meter.isResting());
    QTest::qWait(rig.meter.Timer6()->interval() + 5);
    auto *wakeTimer = rig.meter.findChild<QTimer *>(QStringLiteral("meterWakeTimer"));
    QVERIFY(wakeTimer);
    rig.stream->arrive(60);
    QCoreApplication::sendPostedEvents(&rig.meter, QEvent::MetaCall);
    QElapsedTimer sinceTick;
    sinceTick.start();
    QCOMPARE(rig.bar0->BarValue(), 60);
    QVERIFY(!wakeTimer->isActive());
    QVERIFY(rig.meter.isResting());
    rig.stream->arrive(70);
    QCoreApplication::sendPostedEvents(&rig.meter, QEvent::MetaCall);
    // (Unless this thread was held up for a whole step in between, when it is shown at once.)
    if (sinceTick.elapsed() < rig.meter.Timer6()->interval() / 2) {
        QVERIFY(wakeTimer->isActive());
        QVERIFY(wakeTimer->interval() <= rig.meter.Timer6()->interval());
        QCOMPARE(rig.bar0->BarValue(), 60);
    }
    QTRY_COMPARE(rig.bar0->BarValue(), 70);
    // Three: the third waits for the next step, which comes although nothing new arrives.
    QTRY_VERIFY(rig.meter.isResting());
    rig.stream->arrive(1);
    rig.stream->arrive(2);
    rig.stream->arrive(3);
    QTRY_COMPARE(rig.bar0->BarValue(), 3);
    QCOMPARE(rig.bar1->BarValue(), 3);

    // The percentage switch through wake().
    QTRY_VERIFY(rig.meter.isResting());
    percent = true;
    rig.meter.wake();
    QTRY_COMPARE(rig.bar0->BarShowPercent(), 1);
    QCOMPARE(rig.bar1->BarShowPercent(), 1);

    // The capture ends: the bars drop to silence and the reopening is planned.
    QTRY_VERIFY(rig.meter.isResting());
    rig.stream->end();
    QTRY_VERIFY(rig.meter.reopenTimer()->isActive());
    QCOMPARE(rig.bar0->BarValue(), 0);
    QCOMPARE(rig.bar1->BarValue(), 0);

    // Hidden, what arrives wakes nothing; at exit nothing ticks again.
    rig.window.hide();
    rig.stream->arrive(99);
    QTest::qWait(60);
    QVERIFY(!rig.meter.Timer6()->isActive());
    QCOMPARE(rig.bar0->BarValue(), 0);
    rig.window.show();
    QVERIFY(rig.meter.Timer6()->isActive());
    rig.meter.stopTimers();
    rig.stream->arrive(50);
    rig.meter.wake();
    QTest::qWait(60);
    QVERIFY(!rig.meter.Timer6()->isActive());
}

namespace {

// One block of the meter's 100 ms at 8000 Hz, 8-bit mono, as a take in that format records it, with
// one sample at the given distance from the centre.
QByteArray takeBlock(int peak)
{
    QByteArray block(800, char(128));
    block[400] = char(128 - peak);
    return block;
}

const WavFile::Format MeterFormat{8000, 1, 8};

} // namespace

// While the take's capture runs the bars show the take's own audio and the meter's stream is held;
// when it ends the stream runs again and the bars follow it.
void TestLevelMeterLogic::recordingTakeFeedsTheBars()
{
    TakeMeterFeed feed;
    Rig rig;
    rig.meter.followTake(&feed);
    QVERIFY(rig.start());
    rig.calls.clear();
    rig.stream->pending << 30;
    QCOMPARE(rig.tick(), QStringLiteral("30/30"));
    QVERIFY(!rig.meter.isOnTake());

    // A peak the stream completed before the take began is still shown, first.
    rig.stream->pending << 40;
    feed.begin(MeterFormat);
    feed.add(takeBlock(100).constData(), 800);
    QCOMPARE(rig.tick(), QStringLiteral("40/100"));
    QVERIFY(rig.meter.isOnTake());
    QVERIFY(rig.stream->paused);
    QCOMPARE(rig.calls, QStringList{"pause"});
    // Half a block completes nothing: the bars hold.
    feed.add(takeBlock(50).constData(), 400);
    QCOMPARE(rig.tick(), QStringLiteral("100/100"));
    feed.add(takeBlock(50).constData() + 400, 400);
    QCOMPARE(rig.tick(), QStringLiteral("50/50"));

    // Hidden and shown again during the take: the stream stays held, nothing old is shown.
    feed.add(takeBlock(20).constData(), 800);
    rig.meter.setShown(false);
    QVERIFY(!feed.isWanted());
    feed.add(takeBlock(60).constData(), 800);
    rig.meter.setShown(true);
    QVERIFY(feed.isWanted());
    QCOMPARE(rig.tick(), QStringLiteral("0/0"));
    QCOMPARE(rig.calls, QStringList{"pause"});
    feed.add(takeBlock(70).constData(), 800);
    QCOMPARE(rig.tick(), QStringLiteral("70/70"));

    // The take's last peak, then the stream's first.
    feed.add(takeBlock(10).constData(), 800);
    feed.end();
    rig.stream->pending << 90;
    QCOMPARE(rig.tick(), QStringLiteral("10/90"));
    QVERIFY(!rig.meter.isOnTake());
    QVERIFY(!rig.stream->paused);
    QCOMPARE(rig.calls, (QStringList{"pause", "resume"}));

    // A stream that ended while the take had the bars is opened again when the take is over.
    feed.begin(MeterFormat);
    QCOMPARE(rig.tick(), QStringLiteral("90/90"));
    rig.stream->running = false;
    QCOMPARE(rig.tick(), QStringLiteral("90/90"));
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    feed.end();
    rig.tick();
    QCOMPARE(rig.calls, (QStringList{"pause", "resume", "pause", "resume", "open mic 800"}));
    QVERIFY(!rig.stream->hasEnded());

    // A meter opened while a take records starts its stream held.
    Rig late;
    late.meter.followTake(&feed);
    feed.begin(MeterFormat);
    QVERIFY(late.start());
    QCOMPARE(late.calls, (QStringList{"pause", "open mic 800"}));
    feed.add(takeBlock(33).constData(), 800);
    QCOMPARE(late.tick(), QStringLiteral("33/33"));
    late.meter.followTake(nullptr);
    rig.meter.followTake(nullptr);
}

// The take's start, its peaks and its end reach a resting meter as the stream's news does.
void TestLevelMeterLogic::takeNewsWakesARestingMeter()
{
    TakeMeterFeed feed;
    WindowRig rig;
    rig.stream->tellsArrivals = true;
    rig.meter.followTake(&feed);
    QVERIFY(rig.meter.openmeter());
    rig.meter.attachBars(rig.bar0, rig.bar1, [] { return false; });
    rig.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    QTRY_VERIFY(rig.meter.isResting());

    feed.begin(MeterFormat);
    QTRY_VERIFY(rig.stream->paused);
    QTRY_VERIFY(rig.meter.isResting());
    feed.add(takeBlock(64).constData(), 800);
    QTRY_COMPARE(rig.bar0->BarValue(), 64);
    QCOMPARE(rig.bar1->BarValue(), 64);
    QTRY_VERIFY(rig.meter.isResting());
    feed.end();
    QTRY_VERIFY(!rig.stream->paused);
    rig.stream->arrive(12);
    QTRY_COMPARE(rig.bar0->BarValue(), 12);
    rig.meter.followTake(nullptr);
}

// A block in which a sample reached full scale marks the end of both bars for two seconds, counted
// again from every new clip; the bars show the level as before.
void TestLevelMeterLogic::clipHoldsTheBarsEndsRed()
{
    Rig rig;
    QVERIFY(rig.start());
    QTimer *hold = rig.meter.clipHoldTimer();
    QVERIFY(!hold->isActive());

    rig.stream->pending << (100 | MeterPeak::Clipped) << 20;
    QCOMPARE(rig.tick(), QStringLiteral("100/20"));
    QVERIFY(rig.bar0.clipMark());
    QVERIFY(rig.bar1.clipMark());
    QVERIFY(hold->isActive());
    QCOMPARE(hold->interval(), LevelMeter::ClipHoldMs);
    QCOMPARE(LevelMeter::ClipHoldMs, 2000);

    // Quieter blocks leave the mark; only its time takes it off.
    rig.stream->pending << 10;
    QCOMPARE(rig.tick(), QStringLiteral("10/10"));
    QVERIFY(rig.bar0.clipMark());
    hold->setInterval(1);
    hold->start();
    QTRY_VERIFY(!rig.bar0.clipMark() && !rig.bar1.clipMark());
    QVERIFY(!hold->isActive());

    // A clip on the second bar's block marks both; a new clip starts the time again.
    hold->setInterval(LevelMeter::ClipHoldMs);
    rig.stream->pending << 5 << (128 | MeterPeak::Clipped);
    QCOMPARE(rig.tick(), QStringLiteral("5/128"));
    QVERIFY(rig.bar0.clipMark() && rig.bar1.clipMark());
    hold->stop();
    rig.stream->pending << (127 | MeterPeak::Clipped);
    rig.tick();
    QVERIFY(hold->isActive());

    // Hidden, the mark goes with the level.
    rig.meter.setShown(false);
    QVERIFY(!rig.bar0.clipMark() && !rig.bar1.clipMark());
    QVERIFY(!hold->isActive());
}

QTEST_MAIN(TestLevelMeterLogic)
#include "tst_levelmeterlogic.moc"
