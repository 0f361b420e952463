#include "controls/meterbar.h"
#include "meter/levelmeter.h"
#include "platform/audio/pulsepeakstream.h"

#include "fakes/scriptedprompts.h"
#include "fakes/serverdoor.h"
#include "testenv.h"

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString OpenFailed = QStringLiteral("Error Code 41. Please contact support");

enum Server { NoServer, MuteServer, PrivateServer };

// Sets PULSE_SERVER for one scope and puts the old value back afterwards.
class PulseServerOverride
{
public:
    explicit PulseServerOverride(const QByteArray &server)
        : m_had(qEnvironmentVariableIsSet("PULSE_SERVER")), m_old(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", server);
    }
    ~PulseServerOverride()
    {
        if (m_had)
            qputenv("PULSE_SERVER", m_old);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Runs pactl against the private server; false when it failed.
bool pactl(const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

} // namespace

class TestLevelMeter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void levelsOfTheInput_data();
    void levelsOfTheInput();
    void followsTheChosenSource();

    void openFailure_data();
    void openFailure();

    void reconnectsAfterTheServerRestarts();

private:
    // A meter on the sound server with two bars attached, ticked by hand so that every reading is
    // seen.
    struct Rig {
        ScriptedPrompts prompts;
        MeterBar bar0;
        MeterBar bar1;
        LevelMeter meter{std::make_unique<PulsePeakStream>(), prompts};
        bool showPercent = false;
    };
    bool startRig(Rig &rig, const QString &source = {});
    // Ticks the meter like Timer6 does until both bars have shown values inside [low, high] for
    // `ticks` ticks in a row (the input must have settled there), or the timeout passes.
    bool settlesBetween(Rig &rig, int low, int high, int ticks = 15, int timeoutMs = 20000);
    QString tone(const QString &name, double amplitude, bool square);

    QTemporaryDir m_dir;
    QString m_sinkModule;
};

// Other tests may play into the shared test sink at the same time, so the checks that need a
// quiet input use a sink of their own.
const QString MeterSink = QStringLiteral("vorlin_meter_sink");
const QString MeterSinkMonitor = QStringLiteral("vorlin_meter_sink.monitor");

bool playInto(const QString &sink, const QString &wav)
{
    return QProcess::startDetached(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, wav});
}

void TestLevelMeter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!TestEnv::soundServer().isEmpty())
        QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                       QStringLiteral("sink_name=") + MeterSink},
                      &m_sinkModule));
}

void TestLevelMeter::cleanupTestCase()
{
    if (!m_sinkModule.isEmpty())
        pactl({QStringLiteral("unload-module"), m_sinkModule});
}

QString TestLevelMeter::tone(const QString &name, double amplitude, bool square)
{
    const QString path = m_dir.filePath(name);
    if (QFile::exists(path))
        return path;
    if (!square)
        return TestEnv::makeTone(path, 440, 2, amplitude) ? path : QString();

    // sox draws its square wave below full scale; this one sits on the rails. At 100 Hz its flat
    // tops survive the server's resampling to 8000 Hz.
    const int rate = 44100, seconds = 2, period = rate / 100;
    const qint16 high = qint16(32767 * amplitude), low = qint16(-32768 * amplitude);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const quint32 dataBytes = quint32(rate * seconds * 4);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << quint32(rate) << quint32(rate * 4) << quint16(4)
        << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (int i = 0; i < rate * seconds; ++i) {
        const qint16 sample = (i % period) < period / 2 ? high : low;
        out << sample << sample;
    }
    return out.status() == QDataStream::Ok ? path : QString();
}

bool TestLevelMeter::startRig(Rig &rig, const QString &source)
{
    rig.meter.setBufferSize(800);
    rig.meter.setSource(source);
    if (!rig.meter.openmeter())
        return false;
    rig.meter.attachBars(&rig.bar0, &rig.bar1, [&rig] { return rig.showPercent; });
    rig.meter.Timer6()->stop();
    return true;
}

bool TestLevelMeter::settlesBetween(Rig &rig, int low, int high, int ticks, int timeoutMs)
{
    int inRange = 0;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        rig.meter.Timer6Tick();
        const int v0 = rig.bar0.BarValue();
        const int v1 = rig.bar1.BarValue();
        inRange = (v0 >= low && v0 <= high && v1 >= low && v1 <= high) ? inRange + 1 : 0;
        if (inRange >= ticks)
            return true;
        QTest::qWait(21);
    }
    qWarning("bars at %d and %d, expected %d..%d", rig.bar0.BarValue(), rig.bar1.BarValue(), low, high);
    return false;
}

void TestLevelMeter::levelsOfTheInput_data()
{
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<bool>("square");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("clips");

    // 8-bit samples reach 127 above the centre and 128 below it. The tones are stereo, the same in
    // both channels: the meter shows them at their own level (a half-scale sine at 64 of 128) on
    // every sound server, not 3 dB louder where the server's mono mix adds the channels. A wave on
    // the rails marks the bars' ends as clipped.
    QTest::newRow("full-scale square wave") << 1.0 << true << 127 << 128 << true;
    QTest::newRow("half-scale sine") << 0.5 << false << 62 << 66 << false;
}

void TestLevelMeter::levelsOfTheInput()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(double, amplitude);
    QFETCH(bool, square);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, clips);

    const QString wav = tone(QString::number(amplitude) +
                                 (square ? QStringLiteral("-square.wav") : QStringLiteral("-sine.wav")),
                             amplitude, square);
    QVERIFY(!wav.isEmpty());

    Rig rig;
    QVERIFY(startRig(rig, MeterSinkMonitor));
    QVERIFY(rig.prompts.asked.isEmpty());

    // Silence at the input first: both bars at 0, with blocks really arriving.
    QVERIFY(settlesBetween(rig, 0, 0));

    QVERIFY(playInto(MeterSink, wav));
    QVERIFY(settlesBetween(rig, low, high));
    QCOMPARE(rig.bar0.clipMark(), clips);
    QCOMPARE(rig.bar1.clipMark(), clips);

    // When the tone ends the bars fall back to 0.
    QVERIFY(settlesBetween(rig, 0, 0));
}

void TestLevelMeter::followsTheChosenSource()
{
    REQUIRE_SOUND_SERVER();
    const QString wav = tone(QStringLiteral("1-square.wav"), 1.0, true);
    QVERIFY(!wav.isEmpty());

    // As the window loads it: the server's default source, the test sink's remapped monitor
    // (which may take a moment to start).
    Rig rig;
    QVERIFY(startRig(rig));
    QVERIFY(TestEnv::playIntoTestSink(wav));
    QVERIFY(settlesBetween(rig, 127, 128));

    // The user picks another input: the bars follow it.
    rig.meter.setSource(MeterSinkMonitor);
    QCOMPARE(rig.meter.source(), MeterSinkMonitor);
    QVERIFY(settlesBetween(rig, 0, 0));
    QVERIFY(playInto(MeterSink, wav));
    QVERIFY(settlesBetween(rig, 127, 128));
    QVERIFY(settlesBetween(rig, 0, 0));

    // The chosen input disappearing under the running meter leaves it quiet, without a message,
    // and choosing another input afterwards brings it back.
    QString gone;
    QVERIFY(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                   QStringLiteral("sink_name=vorlin_meter_gone")},
                  &gone));
    rig.meter.setSource(QStringLiteral("vorlin_meter_gone.monitor"));
    QVERIFY(settlesBetween(rig, 0, 0));
    QVERIFY(pactl({QStringLiteral("unload-module"), gone}));
    // It does not go on from another source, the default one included.
    QVERIFY(TestEnv::playIntoTestSink(wav));
    QVERIFY(settlesBetween(rig, 0, 0, 60));
    rig.meter.setSource(MeterSinkMonitor);
    QVERIFY(playInto(MeterSink, wav));
    QVERIFY(settlesBetween(rig, 127, 128));
    QVERIFY(rig.prompts.asked.isEmpty());
}

void TestLevelMeter::openFailure_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("source");
    QTest::newRow("no sound server") << int(NoServer) << QString();
    QTest::newRow("a server that never answers") << int(MuteServer) << QString();
    QTest::newRow("no such source") << int(PrivateServer) << QStringLiteral("vorlin_no_such_source");
}

void TestLevelMeter::openFailure()
{
    QFETCH(int, server);
    QFETCH(QString, source);

    // A socket that accepts connections but never says a word.
    QLocalServer mute;
    const QString muteSocket = m_dir.filePath(QStringLiteral("mute-server"));
    QByteArray address;
    if (server == PrivateServer) {
        REQUIRE_SOUND_SERVER();
        address = TestEnv::soundServer().toLocal8Bit();
    } else if (server == MuteServer) {
        QVERIFY(mute.listen(muteSocket));
        address = "unix:" + muteSocket.toLocal8Bit();
    } else {
        address = "unix:" + m_dir.filePath(QStringLiteral("absent")).toLocal8Bit();
    }
    PulseServerOverride override(address);

    Rig rig;
    rig.meter.setBufferSize(800);
    rig.meter.setSource(source);
    QVERIFY(!rig.meter.openmeter());
    QVERIFY(!rig.meter.isStarted());
    QCOMPARE(rig.prompts.asked.size(), 1);
    QCOMPARE(rig.prompts.asked[0].kind, QStringLiteral("message"));
    QCOMPARE(rig.prompts.asked[0].text, OpenFailed);
    QCOMPARE(rig.prompts.asked[0].icon, Prompts::Icon::None);

    // The window goes on working: the tick returns at once, the bars show 0 and the percentage
    // switch takes effect from the next tick.
    rig.meter.attachBars(&rig.bar0, &rig.bar1, [&rig] { return rig.showPercent; });
    QVERIFY(rig.meter.Timer6()->isActive());
    QCOMPARE(rig.meter.Timer6()->interval(), 21);
    QCOMPARE(rig.meter.readlevel(), 0);
    rig.meter.Timer6Tick();
    QCOMPARE(rig.bar0.BarValue(), 0);
    QCOMPARE(rig.bar1.BarValue(), 0);
    QCOMPARE(rig.bar0.BarShowPercent(), 0);
    rig.showPercent = true;
    rig.meter.Timer6Tick();
    QCOMPARE(rig.bar0.BarShowPercent(), 1);
    QCOMPARE(rig.bar1.BarShowPercent(), 1);
    // A tick that found nothing lets Timer6 rest on this stream; the option's change wakes it (the
    // main window connects the option to wake()).
    rig.showPercent = false;
    rig.meter.wake();
    QTRY_COMPARE(rig.bar0.BarShowPercent(), 0);
    QTRY_COMPARE(rig.bar1.BarShowPercent(), 0);

    // Choosing a source later does not restart a meter that failed to open, nor ask again.
    rig.meter.setSource(QString());
    QVERIFY(!rig.meter.isStarted());
    QCOMPARE(rig.prompts.asked.size(), 1);
}

void TestLevelMeter::reconnectsAfterTheServerRestarts()
{
    REQUIRE_SOUND_SERVER();
    const QString wav = tone(QStringLiteral("1-square.wav"), 1.0, true);
    QVERIFY(!wav.isEmpty());
    // The meter comes in through a door of its own, which goes away and comes back as a restarting
    // server would; pactl and the player always take the main door.
    ServerDoor door(m_dir.filePath(QStringLiteral("meter-door")));
    QVERIFY(door.open());
    const auto play = [&] {
        return QProcess::startDetached(QStringLiteral("paplay"),
                                       {QStringLiteral("--server=") + TestEnv::soundServer(),
                                        QStringLiteral("--device=") + MeterSink, wav});
    };
    PulseServerOverride override(door.address());

    Rig rig;
    QVERIFY(startRig(rig, MeterSinkMonitor));
    QVERIFY(play());
    QVERIFY(settlesBetween(rig, 127, 128));

    // The server goes away in the middle of the tone: the bars fall to silence instead of holding
    // the last level, and the meter plans to open its stream again.
    QVERIFY(door.close());
    QVERIFY(settlesBetween(rig, 0, 0, 15, 10000));
    QVERIFY(rig.meter.reopenTimer()->isActive());

    // A try while the server is still away fails quietly and plans the next.
    rig.meter.reopenTick();
    QVERIFY(rig.meter.reopenTimer()->isActive());

    // The server is back: the next try (its timer fired by hand, not waited for) brings the bars
    // back, without a message and without a restart of the meter.
    QVERIFY(door.open());
    rig.meter.reopenTick();
    QVERIFY(!rig.meter.reopenTimer()->isActive());
    QVERIFY(settlesBetween(rig, 0, 0));
    QVERIFY(play());
    QVERIFY(settlesBetween(rig, 127, 128));
    QVERIFY(rig.prompts.asked.isEmpty());
    QVERIFY(rig.meter.isStarted());
}

QTEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
