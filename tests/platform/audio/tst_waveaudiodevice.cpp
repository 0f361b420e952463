#include "platform/audio/waveaudiodevice.h"

#include "fakes/heardtone.h"
#include "fakes/serverdoor.h"
#include "platform/audio/takesidecar.h"
#include "fakes/wavanalysis.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <signal.h>

// The waveaudio device on the private sound server of `make test`.
//
// The tone tests record the monitor of a null sink of their own, loaded for this run: tests of
// other programs play into vorlin_test_sink at the same time and would mix into the tone.
class TestWaveAudioDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void commands_data();
    void commands();
    void formats_data();
    void formats();
    void garbageNeverCrashes();

    void recordsTone_data();
    void recordsTone();
    void savesToAwkwardPaths();
    void savedTagsGiveTheStartTheRecorderCounts();
    void failedSaveKeepsTake_data();
    void failedSaveKeepsTake();
    void recordAgainAppends();
    void endsTakeAtExactFrames_data();
    void endsTakeAtExactFrames();
    void lengthEndCountsFromTheCapturesStart();
    void longTakeIsContinuous();
    void countsAudioTheSourceDidNotDeliver();
    void recordsDefaultSourceUnlessChosen();
    void lostSourceEndsCapture();
    void listeningComesBackWithTheServer();
    void droppedConnectionEndsCapture();
    void playsTake();
    void droppedConnectionEndsPlayback();
    void destroyedWhileBusy_data();
    void destroyedWhileBusy();
    void noSoundServer();

private:
    QString pactl(const QStringList &arguments, bool *ok = nullptr);
    void keepSinkRunning(const QString &sink);
    QString loadNullSink(const QString &name);
    QJsonArray pactlJson(const QString &what);
    int ourClientIndex();
    bool startTone(const QString &file, const QString &sink);
    void stopTone();
    QString formatCommand(int rate, int channels, int bits);
    // The steps of most takes here: choose the source (the test sink's monitor unless given), open
    // the device, set the format and record. Empty when every step worked, else what failed.
    QString startRecording(WaveAudioDevice &device, const WavFile::Format &format,
                           const QString &source = QString());
    // startRecording, `ms` of recording, stop; `seconds` gets the wall time from record to stop.
    QString recordFor(WaveAudioDevice &device, const WavFile::Format &format, int ms,
                      double *seconds = nullptr);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_sink;
    QString m_monitor;
    QStringList m_modules;
    QString m_tone1k;      // 1 kHz, 44100 Hz stereo
    QString m_tone997;     // 997 Hz: no whole number of periods in any whole number of milliseconds
    QString m_tone997Loud; // the same at 0.9 of full scale
    std::unique_ptr<QProcess> m_player;
    std::vector<std::unique_ptr<QProcess>> m_keepers;
};

namespace {

// The devices made while it stands reach the test server through a door of the test's own, which
// the test closes and opens again as a crashing or restarting server would.
class ThroughDoor
{
public:
    explicit ThroughDoor(const QString &dir) : door(dir), m_saved(qgetenv("PULSE_SERVER")) {}
    ~ThroughDoor() { qputenv("PULSE_SERVER", m_saved); }
    ThroughDoor(const ThroughDoor &) = delete;
    ThroughDoor &operator=(const ThroughDoor &) = delete;
    // Opens the door and sends the devices made from now on through it.
    bool enter()
    {
        if (!door.open())
            return false;
        qputenv("PULSE_SERVER", door.address());
        return true;
    }

    ServerDoor door;

private:
    QByteArray m_saved;
};

int send(WaveAudioDevice &device, const QString &command, QString *answer = nullptr)
{
    return device.sendCommand(command, answer);
}

QString answerOf(WaveAudioDevice &device, const QString &command)
{
    QString answer;
    const int result = device.sendCommand(command, &answer);
    if (result != Mci::Ok)
        return QStringLiteral("error %1: %2").arg(result).arg(device.errorText(result));
    return answer;
}

qint64 lengthBytes(WaveAudioDevice &device)
{
    send(device, QStringLiteral("set capture time format bytes"));
    return answerOf(device, QStringLiteral("status capture length")).toLongLong();
}

// The failure of one command as a text, empty when it worked.
QString failureOf(WaveAudioDevice &device, const QString &command)
{
    const int result = device.sendCommand(command);
    if (result == Mci::Ok)
        return {};
    return QStringLiteral("%1 -> %2: %3").arg(command).arg(result).arg(device.errorText(result));
}

// Fails the test with what went wrong when a helper's steps did not all work.
#define VERIFY_STEPS(steps)                                                                                  \
    do {                                                                                                     \
        const QString failed_ = (steps);                                                                     \
        QVERIFY2(failed_.isEmpty(), qPrintable(failed_));                                                    \
    } while (0)

#define SEND_OK(device, command) VERIFY_STEPS(failureOf((device), (command)))

} // namespace

namespace {

// Runs pactl against server, by default the test server (also while a test points this process
// elsewhere).
QString runPactl(const QStringList &arguments, bool *ok = nullptr,
                 const QString &server = TestEnv::soundServer())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), arguments);
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

// (PipeWire.) Sends a command (Pause, Start, ...) to the graph node of that name; false when there is
// no such node or pw-cli failed.
bool pipeWireNodeCommand(const QString &nodeName, const QString &command)
{
    QProcess dump;
    dump.start(QStringLiteral("pw-dump"), QStringList());
    if (!dump.waitForFinished(10000) || dump.exitCode() != 0)
        return false;
    const QJsonArray objects = QJsonDocument::fromJson(dump.readAllStandardOutput()).array();
    int id = -1;
    for (const QJsonValue &object : objects) {
        const QJsonObject props = object[QLatin1String("info")][QLatin1String("props")].toObject();
        if (props[QLatin1String("node.name")].toString() == nodeName)
            id = object[QLatin1String("id")].toInt(-1);
    }
    if (id < 0)
        return false;
    QProcess cli;
    cli.start(QStringLiteral("pw-cli"),
              {QStringLiteral("send-command"), QString::number(id),
               QStringLiteral("Spa:Pod:Object:Command:Node:") + command, QStringLiteral("{}")});
    return cli.waitForFinished(10000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
}

} // namespace

QString TestWaveAudioDevice::pactl(const QStringList &arguments, bool *ok)
{
    return runPactl(arguments, ok);
}

void TestWaveAudioDevice::keepSinkRunning(const QString &sink)
{
    // A null sink nobody listens to renders up to two seconds ahead, and a stream that starts
    // listening then waits that long for its first audio. A listener asking for short fragments
    // keeps it rendering in small steps, like a sound card.
    auto keeper = std::make_unique<QProcess>();
    QProcess *p = keeper.get();
    qint64 received = 0;
    connect(p, &QProcess::readyReadStandardOutput, p,
            [p, &received] { received += p->readAllStandardOutput().size(); });
    keeper->start(QStringLiteral("pacat"),
                  {QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                   QStringLiteral("--device=") + sink + QStringLiteral(".monitor")});
    QVERIFY(keeper->waitForStarted(5000));
    QVERIFY(QTest::qWaitFor([&received] { return received > 0; }, 5000));
    disconnect(p, &QProcess::readyReadStandardOutput, p, nullptr);
    connect(p, &QProcess::readyReadStandardOutput, p, [p] { p->readAllStandardOutput(); });
    m_keepers.push_back(std::move(keeper));
}

QJsonArray TestWaveAudioDevice::pactlJson(const QString &what)
{
    return QJsonDocument::fromJson(
               pactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), what}).toUtf8())
        .array();
}

QString TestWaveAudioDevice::loadNullSink(const QString &name)
{
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + name,
                                  QStringLiteral("sink_properties=device.description=") + name});
    if (!module.isEmpty())
        m_modules << module;
    return module;
}

namespace {

int jsonInt(const QJsonValue &value)
{
    return value.isString() ? value.toString().toInt() : value.toInt(-1);
}

} // namespace

int TestWaveAudioDevice::ourClientIndex()
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QJsonArray clients = pactlJson(QStringLiteral("clients"));
    for (const QJsonValue &client : clients) {
        const QJsonObject props = client[QLatin1String("properties")].toObject();
        if (props[QLatin1String("application.process.id")].toString() == pid &&
            props[QLatin1String("application.name")].toString() == QLatin1String("Vorlin"))
            return jsonInt(client[QLatin1String("index")]);
    }
    return -1;
}

bool TestWaveAudioDevice::startTone(const QString &file, const QString &sink)
{
    stopTone();
    m_player = playUntilHeard(file, sink, path(QStringLiteral("probe.wav")));
    return m_player != nullptr;
}

void TestWaveAudioDevice::stopTone()
{
    if (!m_player)
        return;
    m_player->kill();
    m_player->waitForFinished(5000);
    m_player.reset();
}

QString TestWaveAudioDevice::formatCommand(int rate, int channels, int bits)
{
    // Built exactly as the recorder builds it.
    const int alignment = bits * channels / 8;
    return QStringLiteral(
               "set capture samplespersec %1 channels %2 bitspersample %3 alignment %4 bytespersec %5")
        .arg(rate)
        .arg(channels)
        .arg(bits)
        .arg(alignment)
        .arg(alignment * rate);
}

QString TestWaveAudioDevice::startRecording(WaveAudioDevice &device, const WavFile::Format &format,
                                            const QString &source)
{
    const QString from = source.isEmpty() ? m_monitor : source;
    if (!device.chooseSource(from))
        return QStringLiteral("no source ") + from;
    for (const QString &command : {QStringLiteral("open new type waveaudio alias capture"),
                                   formatCommand(format.sampleRate, format.channels, format.bitsPerSample),
                                   QStringLiteral("record capture")}) {
        if (const QString failed = failureOf(device, command); !failed.isEmpty())
            return failed;
    }
    return {};
}

QString TestWaveAudioDevice::recordFor(WaveAudioDevice &device, const WavFile::Format &format, int ms,
                                       double *seconds)
{
    if (const QString failed = startRecording(device, format); !failed.isEmpty())
        return failed;
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    if (seconds)
        *seconds = wall.nsecsElapsed() / 1e9;
    return failureOf(device, QStringLiteral("stop capture"));
}

void TestWaveAudioDevice::initTestCase()
{
    REQUIRE_SOUND_SERVER();
    QVERIFY(m_dir.isValid());
    m_sink = QStringLiteral("vorlin_audio_test_%1").arg(QCoreApplication::applicationPid());
    m_monitor = m_sink + QStringLiteral(".monitor");
    QVERIFY2(!loadNullSink(m_sink).isEmpty(), "pactl could not load a null sink on the test server");
    keepSinkRunning(m_sink);
    if (QTest::currentTestFailed())
        return;
    // The takes' spool files go to a folder of this test, so that it can see them go.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    m_tone1k = path(QStringLiteral("tone1k.wav"));
    m_tone997 = path(QStringLiteral("tone997.wav"));
    QVERIFY(TestEnv::makeTone(m_tone1k, 1000, 40, 0.5, 44100, 2));
    QVERIFY(TestEnv::makeTone(m_tone997, 997, 40, 0.5, 44100, 2));
    m_tone997Loud = path(QStringLiteral("tone997loud.wav"));
    QVERIFY(TestEnv::makeTone(m_tone997Loud, 997, 10, 0.9, 44100, 2));
}

void TestWaveAudioDevice::cleanupTestCase()
{
    stopTone();
    for (const auto &keeper : m_keepers) {
        keeper->kill();
        keeper->waitForFinished(5000);
    }
    for (const QString &module : std::as_const(m_modules))
        pactl({QStringLiteral("unload-module"), module});
}

void TestWaveAudioDevice::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("result");     // of the last command
    QTest::addColumn<QString>("answer"); // of the last command

    const QString open = QStringLiteral("open new type waveaudio alias capture");
    const QString format = formatCommand(44100, 2, 16);
    QTest::newRow("nothing open") << QStringList{QStringLiteral("status capture length")}
                                  << int(Mci::DeviceNotOpen) << QString();
    QTest::newRow("empty take") << QStringList{open, QStringLiteral("status capture length")} << int(Mci::Ok)
                                << QStringLiteral("0");
    QTest::newRow("new take's format") << QStringList{open, QStringLiteral("status capture channels")}
                                       << int(Mci::Ok) << QStringLiteral("1");
    QTest::newRow("format set") << QStringList{open, format, QStringLiteral("status capture channels")}
                                << int(Mci::Ok) << QStringLiteral("2");
    QTest::newRow("bytes per second")
        << QStringList{open, format, QStringLiteral("status capture bytespersec")} << int(Mci::Ok)
        << QStringLiteral("176400");
    QTest::newRow("bad format leaves format")
        << QStringList{open, format,
                       QStringLiteral("set capture samplespersec 8000 channels 1 bitspersample 8 alignment 2 "
                                      "bytespersec 16000"),
                       QStringLiteral("status capture samplespersec")}
        << int(Mci::Ok) << QStringLiteral("44100");
    QTest::newRow("open twice") << QStringList{open, open} << int(Mci::DeviceAlreadyOpen) << QString();
    QTest::newRow("other alias") << QStringList{open, QStringLiteral("record other")}
                                 << int(Mci::DeviceNotOpen) << QString();
    QTest::newRow("alias case") << QStringList{open, QStringLiteral("status CAPTURE channels")}
                                << int(Mci::Ok) << QStringLiteral("1");
    QTest::newRow("closed") << QStringList{open, QStringLiteral("close capture"),
                                           QStringLiteral("stop capture")}
                            << int(Mci::DeviceNotOpen) << QString();
    QTest::newRow("close twice") << QStringList{open, QStringLiteral("close capture"),
                                                QStringLiteral("close capture")}
                                 << int(Mci::DeviceNotOpen) << QString();
    QTest::newRow("close all when closed")
        << QStringList{QStringLiteral("close all"), QStringLiteral("close all")} << int(Mci::Ok) << QString();
    QTest::newRow("reopen after close all") << QStringList{open, format, QStringLiteral("close all"), open,
                                                           QStringLiteral("status capture channels")}
                                            << int(Mci::Ok) << QStringLiteral("1");
    QTest::newRow("time format") << QStringList{open, QStringLiteral("set capture time format bytes"),
                                                QStringLiteral("status capture time format")}
                                 << int(Mci::Ok) << QStringLiteral("bytes");
    QTest::newRow("stopped") << QStringList{open, QStringLiteral("stop capture"),
                                            QStringLiteral("status capture mode")}
                             << int(Mci::Ok) << QStringLiteral("stopped");
    QTest::newRow("play empty take") << QStringList{open, QStringLiteral("play capture from 0")}
                                     << int(Mci::Ok) << QString();
    QTest::newRow("play beyond end") << QStringList{open, QStringLiteral("play capture from 5")}
                                     << int(Mci::BadParameter) << QString();
    QTest::newRow("unknown command") << QStringList{open, QStringLiteral("pause capture")}
                                     << int(Mci::UnknownCommand) << QString();
}

void TestWaveAudioDevice::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, result);
    QFETCH(QString, answer);
    WaveAudioDevice device;
    QString got;
    int code = Mci::Ok;
    for (const QString &command : std::as_const(commands))
        code = device.sendCommand(command, &got);
    QCOMPARE(code, result);
    QCOMPARE(got, answer);
    if (code != Mci::Ok) {
        QVERIFY(!device.errorText(code).isEmpty());
        QVERIFY(device.errorText(code) != device.errorText(Mci::Ok));
    }
}

void TestWaveAudioDevice::formats_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("format"); // rate/channels/bits/alignment/bytes per second after it

    for (const int rate : {8000, 11025, 22050, 44100}) {
        for (const int bits : {8, 16}) {
            for (const int channels : {1, 2}) {
                const int alignment = bits * channels / 8;
                QTest::addRow("%d/%d/%d", rate, bits, channels)
                    << formatCommand(rate, channels, bits) << int(Mci::Ok)
                    << QStringLiteral("%1/%2/%3/%4/%5")
                           .arg(rate)
                           .arg(channels)
                           .arg(bits)
                           .arg(alignment)
                           .arg(alignment * rate);
            }
        }
    }
    QTest::newRow("48000") << formatCommand(48000, 2, 16) << int(Mci::Ok)
                           << QStringLiteral("48000/2/16/4/192000");
    QTest::newRow("16000") << formatCommand(16000, 1, 16) << int(Mci::Ok)
                           << QStringLiteral("16000/1/16/2/32000");
    QTest::newRow("channels alone") << QStringLiteral("set capture channels 2") << int(Mci::Ok)
                                    << QStringLiteral("11025/2/8/2/22050");
    const QString unchanged = QStringLiteral("11025/1/8/1/11025");
    QTest::newRow("7999 Hz") << formatCommand(7999, 1, 8) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("48001 Hz") << formatCommand(48001, 1, 8) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("96000 Hz") << formatCommand(96000, 2, 16) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("24 bits") << formatCommand(44100, 2, 24) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("3 channels") << formatCommand(44100, 3, 16) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("0 channels") << formatCommand(44100, 0, 16) << int(Mci::BadParameter) << unchanged;
    QTest::newRow("wrong alignment")
        << QStringLiteral(
               "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 2 bytespersec 88200")
        << int(Mci::BadParameter) << unchanged;
    QTest::newRow("wrong bytes per second")
        << QStringLiteral(
               "set capture samplespersec 44100 channels 2 bitspersample 16 alignment 4 bytespersec 176401")
        << int(Mci::BadParameter) << unchanged;
}

void TestWaveAudioDevice::formats()
{
    QFETCH(QString, command);
    QFETCH(int, result);
    QFETCH(QString, format);
    WaveAudioDevice device;
    device.sendCommand(QStringLiteral("open new type waveaudio alias capture"));
    QCOMPARE(device.sendCommand(command), result);
    QStringList got;
    for (const char *item : {"samplespersec", "channels", "bitspersample", "alignment", "bytespersec"})
        got << answerOf(device, QStringLiteral("status capture ") + QLatin1String(item));
    QCOMPARE(got.join(QLatin1Char('/')), format);
}

void TestWaveAudioDevice::garbageNeverCrashes()
{
    // Format, status and play commands with numbers anywhere, including the ones that would divide
    // by zero or overflow if they got through.
    const QStringList words{
        QStringLiteral("set"),         QStringLiteral("status"),        QStringLiteral("play"),
        QStringLiteral("stop"),        QStringLiteral("capture"),       QStringLiteral("samplespersec"),
        QStringLiteral("channels"),    QStringLiteral("bitspersample"), QStringLiteral("alignment"),
        QStringLiteral("bytespersec"), QStringLiteral("time"),          QStringLiteral("format"),
        QStringLiteral("ms"),          QStringLiteral("bytes"),         QStringLiteral("samples"),
        QStringLiteral("length"),      QStringLiteral("from"),          QStringLiteral("mode")};
    const QStringList numbers{
        QStringLiteral("0"),     QStringLiteral("1"),          QStringLiteral("2"),
        QStringLiteral("8"),     QStringLiteral("16"),         QStringLiteral("8000"),
        QStringLiteral("48000"), QStringLiteral("2147483648"), QStringLiteral("999999999999")};
    WaveAudioDevice device;
    device.sendCommand(QStringLiteral("open new type waveaudio alias capture"));
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i) {
        QString command = words.at(random.bounded(4)) + QStringLiteral(" capture");
        const int more = random.bounded(0, 8);
        for (int w = 0; w < more; ++w)
            command += QLatin1Char(' ') + (random.bounded(2) ? words.at(random.bounded(words.size()))
                                                             : numbers.at(random.bounded(numbers.size())));
        QString answer;
        const int result = device.sendCommand(command, &answer);
        QVERIFY2(result == Mci::Ok || !device.errorText(result).isEmpty(), qPrintable(command));
    }
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
}

void TestWaveAudioDevice::recordsTone_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude"); // of the stereo tone played, the same in both channels
    QTest::newRow("8000/8/1") << 8000 << 8 << 1 << 0.5;
    QTest::newRow("22050/16/1") << 22050 << 16 << 1 << 0.5;
    QTest::newRow("44100/16/2") << 44100 << 16 << 2 << 0.5;
    // A mix that added the channels instead of averaging them would take these past full scale.
    QTest::newRow("8000/8/1 near full scale") << 8000 << 8 << 1 << 0.9;
    QTest::newRow("22050/16/1 near full scale") << 22050 << 16 << 1 << 0.9;
}

void TestWaveAudioDevice::recordsTone()
{
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    // 997 Hz: at 8000 Hz a 1 kHz tone is sampled at the same eight points of its period all the
    // way, which may miss its crest by 8 %; this one's samples sweep the whole period.
    QVERIFY(startTone(amplitude > 0.5 ? m_tone997Loud : m_tone997, m_sink));

    WaveAudioDevice device;
    VERIFY_STEPS(startRecording(device, {rate, channels, bits}));
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    // The length grows while recording, in the current time format.
    SEND_OK(device, QStringLiteral("set capture time format ms"));
    const qint64 midMs = answerOf(device, QStringLiteral("status capture length")).toLongLong();
    QVERIFY2(midMs > 500 && midMs < 1500, qPrintable(QString::number(midMs)));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("recording"));
    QTest::qWait(1000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    SEND_OK(device, QStringLiteral("stop capture"));
    stopTone();

    const qint64 ms = answerOf(device, QStringLiteral("status capture length")).toLongLong();
    const qint64 bytes = lengthBytes(device);
    const int alignment = channels * bits / 8;
    QCOMPARE(ms, bytes / alignment * 1000 / rate);
    QVERIFY2(qAbs(bytes - seconds * rate * alignment) < 0.1 * seconds * rate * alignment,
             qPrintable(QStringLiteral("%1 bytes in %2 s").arg(bytes).arg(seconds)));
    QCOMPARE(answerOf(device, QStringLiteral("status capture channels")), QString::number(channels));

    const QString file = path(QStringLiteral("tone.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + file);
    WavAnalysis wav;
    QVERIFY2(wav.load(file), qPrintable(wav.error()));
    QCOMPARE(wav.info().formatTag, 1);
    QCOMPARE(wav.info().format, (WavFile::Format{rate, channels, bits}));
    QCOMPARE(wav.info().blockAlign, alignment);
    QCOMPARE(wav.info().byteRate, qint64(rate) * alignment);
    QCOMPARE(wav.info().dataOffset, WavFile::HeaderSize);
    QCOMPARE(wav.info().dataSize, bytes);
    QCOMPARE(QFileInfo(file).size(), WavFile::HeaderSize + bytes + (bytes & 1));

    const qint64 skip = rate / 10; // the edges of the take are not part of the measurement
    for (int c = 0; c < channels; ++c) {
        const WavAnalysis::Tone tone = wav.tone(c, skip, wav.frames() - 2 * skip);
        QVERIFY2(qAbs(tone.frequency - 997) < 20, qPrintable(QString::number(tone.frequency)));
        // The sine as it was played (a mono take is the average of the two equal channels): its
        // peak is the amplitude and its RMS the amplitude over the root of 2. A mix that added
        // the channels would be 3 dB louder, and clipped at 0.9.
        QVERIFY2(qAbs(tone.peak - amplitude) < 0.02,
                 qPrintable(QStringLiteral("peak %1 for a tone of %2").arg(tone.peak).arg(amplitude)));
        QVERIFY2(qAbs(tone.rms - amplitude / M_SQRT2) < 0.02,
                 qPrintable(QStringLiteral("RMS %1 for a tone of %2").arg(tone.rms).arg(amplitude)));
    }
    QCOMPARE(device.lostFrames(), qint64(0));
}

// The device notes its own start as "record" begins; the recorder's, taken once the capture runs,
// may fall in the next second. A save's tags and the recovery note give the recorder's.
void TestWaveAudioDevice::savedTagsGiveTheStartTheRecorderCounts()
{
    WaveAudioDevice device;
    VERIFY_STEPS(recordFor(device, {8000, 1, 16}, 300));
    const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5));
    device.setTakeStart(start);
    device.setSavedFilesTagged(true);
    const QString file = path(QStringLiteral("tagged.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + file);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains(QByteArray("2026-01-02T03:04:05\0", 20)));
    QFile note(TakeSidecar::pathFor(device.spoolFileName()));
    QVERIFY(note.open(QIODevice::ReadOnly));
    QVERIFY(note.readAll().contains(start.toUTC().toString(Qt::ISODate).left(19).toLatin1()));
}

void TestWaveAudioDevice::savesToAwkwardPaths()
{
    QVERIFY(startTone(m_tone1k, m_sink));
    WaveAudioDevice device;
    VERIFY_STEPS(recordFor(device, {22050, 1, 16}, 500));
    stopTone();
    const qint64 bytes = lengthBytes(device);
    QVERIFY(bytes > 0);

    const QString folder = path(QStringLiteral("My Takes \u00e4\u00f6\u00fc \u65e5\u672c"));
    QVERIFY(QDir().mkpath(folder));
    const QStringList names{QStringLiteral("take one \u2603.wav"), QStringLiteral("\"quoted\" name.wav"),
                            QStringLiteral(" leading blank.wav")};
    for (const QString &name : names) {
        const QString file = folder + QLatin1Char('/') + name;
        SEND_OK(device, QStringLiteral("save capture ") + file);
        WavFile::Info info;
        QByteArray samples;
        QString error;
        QVERIFY2(WavFile::read(file, &info, &samples, &error),
                 qPrintable(file + QStringLiteral(": ") + error));
        QCOMPARE(info.dataSize, bytes);
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), names.size());
}

void TestWaveAudioDevice::failedSaveKeepsTake_data()
{
    QTest::addColumn<QString>("target");
    // Root is not stopped by permissions, so the failures come from the file system's shape.
    QTest::newRow("folder under a regular file") << QStringLiteral("plain/sub/take.wav");
    QTest::newRow("missing folder") << QStringLiteral("missing/take.wav");
    QTest::newRow("target is a folder") << QStringLiteral("folder");
}

void TestWaveAudioDevice::failedSaveKeepsTake()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    WaveAudioDevice device;
    VERIFY_STEPS(recordFor(device, {8000, 1, 8}, 300));
    const qint64 bytes = lengthBytes(device);
    QVERIFY(bytes > 0);

    const QString bad = dir.filePath(target);
    const int result = device.sendCommand(QStringLiteral("save capture ") + bad);
    QCOMPARE(result, int(Mci::FileNotWritten));
    const QString text = device.errorText(result);
    QVERIFY2(text.contains(bad), qPrintable(text)); // says which file, and why
    QVERIFY(!QFileInfo(bad).isFile());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before); // no half file
    QVERIFY(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());

    // The take is still held, whole.
    QCOMPARE(lengthBytes(device), bytes);
    const QString good = dir.filePath(QStringLiteral("good.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + good);
    WavFile::Info info;
    QVERIFY(WavFile::read(good, &info, nullptr));
    QCOMPARE(info.dataSize, bytes);
}

void TestWaveAudioDevice::recordAgainAppends()
{
    QVERIFY(startTone(m_tone1k, m_sink));
    WaveAudioDevice device;
    VERIFY_STEPS(recordFor(device, {44100, 2, 16}, 800));
    const QString first = path(QStringLiteral("first.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + first);

    // One take holds one format; the same format may be set again.
    QCOMPARE(device.sendCommand(formatCommand(8000, 1, 8)), int(Mci::NotAllowedNow));
    SEND_OK(device, formatCommand(44100, 2, 16));

    QTest::qWait(300);
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(800);
    SEND_OK(device, QStringLiteral("stop capture"));
    stopTone();
    const QString both = path(QStringLiteral("both.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + both);

    WavFile::Info firstInfo, bothInfo;
    QByteArray firstData, bothData;
    QVERIFY(WavFile::read(first, &firstInfo, &firstData));
    QVERIFY(WavFile::read(both, &bothInfo, &bothData));
    QVERIFY(bothData.startsWith(firstData));
    const double firstSeconds = double(firstData.size()) / 176400;
    const double secondSeconds = double(bothData.size() - firstData.size()) / 176400;
    QVERIFY2(secondSeconds > 0.7 && secondSeconds < 0.9, qPrintable(QString::number(secondSeconds)));

    WavAnalysis wav;
    QVERIFY(wav.load(both));
    const qint64 split = qint64(firstSeconds * 44100);
    const WavAnalysis::Tone second = wav.tone(0, split + 4410, wav.frames() - split - 8820);
    QVERIFY2(qAbs(second.frequency - 1000) < 20, qPrintable(QString::number(second.frequency)));
}

void TestWaveAudioDevice::endsTakeAtExactFrames_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("sizeBytes");
    QTest::addColumn<qint64>("lengthMs");
    QTest::addColumn<qint64>("expectedBytes");
    QTest::addColumn<int>("expectedEnd");
    QTest::newRow("length 1.5 s, 44100/16/2") << 44100 << 2 << 16 << qint64(-1) << qint64(1500)
                                              << qint64(66150 * 4) << int(Mci::TakeEndByLength);
    // 7717.5 frames: the frame that completes the length is the take's last.
    QTest::newRow("length 0.7 s, 11025/8/1") << 11025 << 1 << 8 << qint64(-1) << qint64(700) << qint64(7718)
                                             << int(Mci::TakeEndByLength);
    QTest::newRow("size, 44100/16/2") << 44100 << 2 << 16 << qint64(250000) << qint64(-1) << qint64(250000)
                                      << int(Mci::TakeEndBySize);
    // Half a frame short of the size: the whole frame that holds its last byte is kept.
    QTest::newRow("size mid-frame, 22050/16/1") << 22050 << 1 << 16 << qint64(100001) << qint64(-1)
                                                << qint64(100002) << int(Mci::TakeEndBySize);
    QTest::newRow("both reached by the same frame") << 44100 << 2 << 16 << qint64(176400) << qint64(1000)
                                                    << qint64(176400) << int(Mci::TakeEndBySize);
    QTest::newRow("length before size") << 8000 << 1 << 8 << qint64(1000000) << qint64(1200) << qint64(9600)
                                        << int(Mci::TakeEndByLength);
}

// The device ends a take where it was told to, counted in frames as the audio arrives: the take
// holds exactly that much, however the server cut the audio into pieces.
void TestWaveAudioDevice::endsTakeAtExactFrames()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(qint64, sizeBytes);
    QFETCH(qint64, lengthMs);
    QFETCH(qint64, expectedBytes);
    QFETCH(int, expectedEnd);
    QVERIFY(startTone(m_tone997, m_sink));

    WaveAudioDevice device;
    QList<int> ends;
    device.setCaptureEndedHandler([&ends](int result) { ends << result; });
    QVERIFY(device.setTakeEnd(sizeBytes, lengthMs));
    VERIFY_STEPS(startRecording(device, {rate, channels, bits}));
    QTRY_COMPARE_WITH_TIMEOUT(ends, QList<int>{expectedEnd}, 10000);
    QVERIFY(!device.isRecording());
    QCOMPARE(lengthBytes(device), expectedBytes);
    QCOMPARE(device.takeBytesNow(), expectedBytes);
    // An end that was asked for is no failure: the stop that follows it succeeds.
    QCOMPARE(send(device, QStringLiteral("stop capture")), int(Mci::Ok));
    stopTone();

    const QString file = path(QStringLiteral("ended.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + file);
    WavAnalysis wav;
    QVERIFY2(wav.load(file), qPrintable(wav.error()));
    QCOMPARE(wav.info().dataSize, expectedBytes);
    QCOMPARE(wav.info().format, (WavFile::Format{rate, channels, bits}));
}

void TestWaveAudioDevice::lengthEndCountsFromTheCapturesStart()
{
    QVERIFY(startTone(m_tone1k, m_sink));
    WaveAudioDevice device;
    QList<int> ends;
    device.setCaptureEndedHandler([&ends](int result) { ends << result; });
    VERIFY_STEPS(recordFor(device, {44100, 2, 16}, 300));
    const qint64 first = lengthBytes(device);
    QVERIFY(first > 0);
    // Set while nothing records, the end applies to the next capture, counted from its own start.
    QVERIFY(device.setTakeEnd(-1, 500));
    SEND_OK(device, QStringLiteral("record capture"));
    QTRY_COMPARE_WITH_TIMEOUT(ends, QList<int>{int(Mci::TakeEndByLength)}, 10000);
    stopTone();
    QCOMPARE(lengthBytes(device), first + 22050 * 4);

    // Taken off, the take records on until stopped.
    QVERIFY(device.setTakeEnd(-1, -1));
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(700);
    QVERIFY(device.isRecording());
    SEND_OK(device, QStringLiteral("stop capture"));
    QCOMPARE(ends.size(), 1);
}

void TestWaveAudioDevice::longTakeIsContinuous()
{
    QVERIFY(startTone(m_tone997, m_sink));
    WaveAudioDevice device;
    double seconds = 0;
    VERIFY_STEPS(recordFor(device, {44100, 2, 16}, 10000, &seconds));
    stopTone();

    const QString file = path(QStringLiteral("long.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + file);
    WavAnalysis wav;
    QVERIFY2(wav.load(file), qPrintable(wav.error()));
    // Everything up to the stop command is there, and nothing more. PipeWire may take a few of its
    // ~21 ms quanta to start a new stream (once seen: 80 ms on a fresh server); what comes before
    // the stream runs is not there to record. Gaps inside the take are checked below.
    const double shortBy = seconds - wav.seconds();
    const double startUp = TestEnv::onPipeWire() ? 0.15 : 0.05;
    QVERIFY2(shortBy < startUp && shortBy > -0.05,
             qPrintable(QStringLiteral("%1 s of audio in %2 s").arg(wav.seconds()).arg(seconds)));
    QList<qint64> breaks = wav.discontinuities(997, 0, 0.02);
    if (TestEnv::onPipeWire()) {
        // PipeWire runs its graph at 48 kHz in quanta of about 21 ms; a new stream's first quantum
        // comes out of a resampler that starts from silence, so the server's own start-up is
        // left out.
        breaks.removeIf([](qint64 frame) { return frame < 44100 * 25 / 1000; });
    }
    // A break with no lost frames came from the player's side of the server, not from the capture.
    QVERIFY2(breaks.isEmpty(), qPrintable(QStringLiteral("%1 breaks, the first at %2 s; %3 frames lost")
                                              .arg(breaks.size())
                                              .arg(breaks.value(0) / 44100.0)
                                              .arg(device.lostFrames())));
    QCOMPARE(device.lostFrames(), qint64(0));
}

void TestWaveAudioDevice::countsAudioTheSourceDidNotDeliver()
{
    WaveAudioDevice device;
    VERIFY_STEPS(startRecording(device, {8000, 1, 16}));
    QTest::qWait(600);
    QCOMPARE(device.lostFrames(), qint64(0));
    // A source that delivers nothing for a second: that second is missing from the take, and says
    // so. The classic server stops a suspended sink. PipeWire keeps a sink running while a stream
    // records from it, whatever suspend-sink says; there the sink's node is paused and started.
    if (TestEnv::onPipeWire()) {
        QVERIFY(pipeWireNodeCommand(m_sink, QStringLiteral("Pause")));
        QTest::qWait(1000);
        QVERIFY(pipeWireNodeCommand(m_sink, QStringLiteral("Start")));

    } else {
        bool ok = false;
        pactl({QStringLiteral("suspend-sink"), m_sink, QStringLiteral("1")}, &ok);
        QVERIFY(ok);
        QTest::qWait(1000);
        pactl({QStringLiteral("suspend-sink"), m_sink, QStringLiteral("0")}, &ok);
        QVERIFY(ok);
    }
    QTest::qWait(600);
    SEND_OK(device, QStringLiteral("stop capture"));
    const qint64 lost = device.lostFrames();
    QVERIFY2(lost > 0.7 * 8000 && lost < 1.5 * 8000, qPrintable(QString::number(lost)));
    QVERIFY(lengthBytes(device) < 2 * 1.5 * 8000);
}

void TestWaveAudioDevice::recordsDefaultSourceUnlessChosen()
{
    WaveAudioDevice device;
    QCOMPARE(device.chosenSource(), QString());

    const QList<WaveAudioDevice::SourceInfo> sources = device.listSources();
    auto find = [&sources](const QString &name) {
        for (const WaveAudioDevice::SourceInfo &s : sources) {
            if (s.name == name)
                return s;
        }
        return WaveAudioDevice::SourceInfo();
    };
    QCOMPARE(find(QStringLiteral("vorlin_test_source")).description, QStringLiteral("VorlinTestSource"));
    QVERIFY(!find(QStringLiteral("vorlin_test_source")).isMonitor);
    QVERIFY(find(QStringLiteral("vorlin_test_sink.monitor")).isMonitor);
    QVERIFY(!device.chooseSource(QStringLiteral("no_such_source")));
    QCOMPARE(device.chosenSource(), QString());

    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    SEND_OK(device, QStringLiteral("record capture"));
    // The server shows which source our stream records from.
    QHash<int, QString> sourceNames;
    const QJsonArray sourceList = pactlJson(QStringLiteral("sources"));
    for (const QJsonValue &s : sourceList)
        sourceNames.insert(jsonInt(s[QLatin1String("index")]), s[QLatin1String("name")].toString());
    const int client = ourClientIndex();
    QVERIFY(client >= 0);
    QStringList recordingFrom;
    const QJsonArray outputs = pactlJson(QStringLiteral("source-outputs"));
    for (const QJsonValue &output : outputs) {
        if (jsonInt(output[QLatin1String("client")]) == client)
            recordingFrom << sourceNames.value(jsonInt(output[QLatin1String("source")]));
    }
    SEND_OK(device, QStringLiteral("stop capture"));
    QCOMPARE(recordingFrom, QStringList{QStringLiteral("vorlin_test_source")});
}

void TestWaveAudioDevice::lostSourceEndsCapture()
{
    const QString sink = m_sink + QStringLiteral("_gone");
    const QString module = loadNullSink(sink);
    QVERIFY(!module.isEmpty());
    keepSinkRunning(sink);
    if (QTest::currentTestFailed())
        return;
    WaveAudioDevice device;
    QList<int> ended; // what a recorder listening through the command channel hears
    device.setCaptureEndedHandler([&ended](int result) { ended << result; });
    VERIFY_STEPS(startRecording(device, {22050, 1, 16}, sink + QStringLiteral(".monitor")));
    QTest::qWait(500);
    bool unloaded = false;
    pactl({QStringLiteral("unload-module"), module}, &unloaded);
    QVERIFY(unloaded);
    m_modules.removeAll(module);

    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
    QCOMPARE(ended, QList<int>{int(Mci::CaptureInterrupted)});
    QCOMPARE(device.captureEndResult(), int(Mci::CaptureInterrupted));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
    const qint64 kept = lengthBytes(device);
    QVERIFY2(kept > 0.3 * 44100, qPrintable(QString::number(kept)));
    QTest::qWait(300);
    QCOMPARE(lengthBytes(device), kept); // nothing recorded from anywhere else

    // "stop" tells of the interruption once.
    const int stopResult = device.sendCommand(QStringLiteral("stop capture"));
    QCOMPARE(stopResult, int(Mci::CaptureInterrupted));
    QVERIFY2(device.errorText(stopResult).contains(sink), qPrintable(device.errorText(stopResult)));
    SEND_OK(device, QStringLiteral("stop capture"));

    // Recording again does not fall back to another source.
    QCOMPARE(device.sendCommand(QStringLiteral("record capture")), int(Mci::NoSource));
    QCOMPARE(lengthBytes(device), kept);
    const QString file = path(QStringLiteral("kept.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + file);
    WavFile::Info info;
    QVERIFY(WavFile::read(file, &info, nullptr));
    QCOMPARE(info.dataSize, kept);
}

// Waiting for sound through the night: a server that restarts meanwhile is listened to again once
// it is back, without a take or a command to start it.
void TestWaveAudioDevice::listeningComesBackWithTheServer()
{
    ThroughDoor through(path(QStringLiteral("listen-door")));
    QVERIFY(through.enter());

    WaveAudioDevice device;
    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    device.setPreRoll(0, {8000, 1, 16});
    QVERIFY(!device.isKeepingPreRoll());
    MciChannel::SoundTrigger trigger;
    trigger.armed = true;
    QVERIFY(device.setSoundTrigger(trigger));
    QVERIFY(device.isKeepingPreRoll());
    QVERIFY(through.door.close());
    QTRY_VERIFY_WITH_TIMEOUT(!device.isKeepingPreRoll(), 5000);
    // Tried again while it is away, and taken up again once it is back.
    QTest::qWait(2 * WaveAudioDevice::ListenRetryMs);
    QVERIFY(!device.isKeepingPreRoll());
    QVERIFY(through.door.open());
    QTRY_VERIFY_WITH_TIMEOUT(device.isKeepingPreRoll(), 3 * WaveAudioDevice::ListenRetryMs);
    // Disarmed, nothing is kept and nothing is tried.
    trigger.armed = false;
    QVERIFY(device.setSoundTrigger(trigger));
    QVERIFY(!device.isKeepingPreRoll());
}

void TestWaveAudioDevice::droppedConnectionEndsCapture()
{
    ThroughDoor through(path(QStringLiteral("second-door")));
    QVERIFY(through.enter());

    WaveAudioDevice device;
    QList<int> ended;
    device.setCaptureEndedHandler([&ended](int result) { ended << result; });
    VERIFY_STEPS(startRecording(device, {8000, 1, 16}));
    QTest::qWait(400);
    QVERIFY(through.door.close());

    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
    QCOMPARE(ended, QList<int>{int(Mci::CaptureInterrupted)});
    const QString text = device.errorText(device.sendCommand(QStringLiteral("stop capture")));
    QVERIFY2(text.contains(QLatin1String("connection")), qPrintable(text));
    const qint64 kept = lengthBytes(device);
    QVERIFY2(kept > 0.2 * 16000, qPrintable(QString::number(kept)));

    // While the server is away, recording says so; when it is back, the take goes on.
    QCOMPARE(device.sendCommand(QStringLiteral("record capture")), int(Mci::NoSoundServer));
    QVERIFY(through.door.open());
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(300);
    SEND_OK(device, QStringLiteral("stop capture"));
    QVERIFY(lengthBytes(device) > kept + 0.2 * 16000);
}

void TestWaveAudioDevice::playsTake()
{
    QVERIFY(startTone(m_tone1k, m_sink));
    WaveAudioDevice device;
    QList<int> finished;
    device.setPlaybackEndedHandler([&finished](int result) { finished << result; });
    VERIFY_STEPS(recordFor(device, {22050, 1, 16}, 1000));
    stopTone();

    // Playback goes to the default sink; another device listens to its monitor.
    WaveAudioDevice listener;
    VERIFY_STEPS(startRecording(listener, {22050, 1, 16}, QStringLiteral("vorlin_test_sink.monitor")));
    SEND_OK(device, QStringLiteral("play capture from 0"));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("playing"));
    QTRY_COMPARE_WITH_TIMEOUT(finished, QList<int>{int(Mci::Ok)}, 5000);
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
    SEND_OK(listener, QStringLiteral("stop capture"));
    const QString heard = path(QStringLiteral("heard.wav"));
    SEND_OK(listener, QStringLiteral("save capture ") + heard);
    WavAnalysis wav;
    QVERIFY(wav.load(heard));
    QVERIFY2(wav.tone().peak > 0.4, qPrintable(QString::number(wav.tone().peak)));

    // "stop" ends a playback at once; playing again starts over.
    SEND_OK(device, QStringLiteral("play capture from 0"));
    SEND_OK(device, QStringLiteral("stop capture"));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
}

void TestWaveAudioDevice::droppedConnectionEndsPlayback()
{
    // The second door of droppedConnectionEndsCapture, closed while the take plays.
    ThroughDoor through(path(QStringLiteral("playback-door")));
    QVERIFY(through.enter());

    WaveAudioDevice device;
    QList<int> ended;
    device.setPlaybackEndedHandler([&ended](int result) { ended << result; });
    VERIFY_STEPS(recordFor(device, {8000, 1, 16}, 2000));
    const qint64 take = lengthBytes(device);

    SEND_OK(device, QStringLiteral("play capture from 0"));
    QTest::qWait(300);
    QVERIFY(through.door.close());
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
    QCOMPARE(ended, QList<int>{int(Mci::PlaybackInterrupted)});
    const QString text = device.errorText(ended.first());
    QVERIFY2(text.contains(QLatin1String("connection")), qPrintable(text));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
    QCOMPARE(lengthBytes(device), take);

    // With the server back, a playback to the end reports no failure; one ended by "stop" reports
    // nothing at all.
    QVERIFY(through.door.open());
    ended.clear();
    SEND_OK(device, QStringLiteral("play capture from 0"));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 5000);
    QCOMPARE(ended, QList<int>{int(Mci::Ok)});
    SEND_OK(device, QStringLiteral("play capture from 0"));
    SEND_OK(device, QStringLiteral("stop capture"));
    QTest::qWait(300);
    QCoreApplication::processEvents();
    QCOMPARE(ended, QList<int>{int(Mci::Ok)});
}

void TestWaveAudioDevice::destroyedWhileBusy_data()
{
    QTest::addColumn<QString>("busyWith");
    QTest::newRow("recording") << QStringLiteral("record capture");
    QTest::newRow("playing") << QStringLiteral("play capture from 0");
}

void TestWaveAudioDevice::destroyedWhileBusy()
{
    QFETCH(QString, busyWith);
    {
        auto device = std::make_unique<WaveAudioDevice>();
        VERIFY_STEPS(startRecording(*device, {44100, 2, 16}));
        QTest::qWait(300);
        if (busyWith != QLatin1String("record capture")) {
            SEND_OK(*device, QStringLiteral("stop capture"));
            SEND_OK(*device, busyWith);
        }
        QVERIFY(device->isRecording() || device->isPlaying());
        device.reset();
    }
    // Nothing left behind: the spool is gone and a new device works.
    QCOMPARE(QDir(WaveAudioDevice::spoolDirectory()).entryList(QDir::Files), QStringList());
    QVERIFY(WaveAudioDevice::spoolDirectory().startsWith(path(QStringLiteral("cache"))));
    WaveAudioDevice again;
    VERIFY_STEPS(recordFor(again, {11025, 1, 8}, 200)); // the format a new take has anyway
    QVERIFY(lengthBytes(again) > 0);
}

void TestWaveAudioDevice::noSoundServer()
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER",
            QByteArray("unix:") + QFile::encodeName(path(QStringLiteral("no-server/socket"))));
    auto restore = qScopeGuard([&saved] { qputenv("PULSE_SERVER", saved); });

    WaveAudioDevice device;
    const int opened = device.sendCommand(QStringLiteral("open new type waveaudio alias capture"));
    QCOMPARE(opened, int(Mci::NoSoundServer));
    const QString text = device.errorText(opened);
    QVERIFY2(text.contains(QLatin1String("sound server")) && text.contains(QLatin1String("no-server")),
             qPrintable(text));
    SEND_OK(device, formatCommand(44100, 2, 16));
    QCOMPARE(device.sendCommand(QStringLiteral("record capture")), int(Mci::NoSoundServer));
    QCOMPARE(answerOf(device, QStringLiteral("status capture length")), QStringLiteral("0"));
    QCOMPARE(answerOf(device, QStringLiteral("status capture mode")), QStringLiteral("stopped"));
    QVERIFY(device.listSources().isEmpty());
    SEND_OK(device, QStringLiteral("stop capture"));
    SEND_OK(device, QStringLiteral("close all"));
}

QTEST_GUILESS_MAIN(TestWaveAudioDevice)
#include "tst_waveaudiodevice.moc"
