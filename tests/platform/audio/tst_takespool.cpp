/*
 * Checks the waveaudio device's on-disk take, which is a WAV spool plus a JSON sidecar under the
 * cache folder, while it records, after it is kept, closed, killed or cut short by a full disk,
 * and where "save" writes. Each test gets an empty spool folder from init, which points
 * XDG_CACHE_HOME into the temporary folder. It records the monitor of a null sink that
 * initTestCase loads and that a pacat keeper keeps rendering, while a player feeds it a 1 kHz
 * tone. The spool is then checked with a local header parser, TakeSidecar and RecoverableTakes.
 * The same binary also serves as the recording child for the kill test: main chooses that role
 * from a --record-until-killed argument.
 */
#include "platform/audio/recoverabletakes.h"
#include "platform/audio/takesidecar.h"
#include "platform/audio/waveaudiodevice.h"

#include "fakes/heardtone.h"
#include "fakes/smalldisk.h"
#include "fakes/wavanalysis.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>

#include <csignal>
#include <memory>

#include <sys/resource.h>

// The waveaudio device's take on disk while it is recorded, and what is left of it when the
// program dies, keeps it or closes it; and the paths "save" writes to. On the private sound server
// of `make test`, recording the monitor of a null sink of this test's own.
class TestTakeSpool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void spoolIsAValidWavWhileRecording();
    void keepLeavesTheTakeCloseDiscardsIt_data();
    void keepLeavesTheTakeCloseDiscardsIt();
    void killedRecorderLeavesARecoverableTake();
    void fullDiskEndsCaptureNamingTheCause_data();
    void fullDiskEndsCaptureNamingTheCause();
    void savesToExactlyThePathGiven_data();
    void savesToExactlyThePathGiven();
    void saveOverItsOwnSpoolIsRefused_data();
    void saveOverItsOwnSpoolIsRefused();

private:
    // Runs pactl against the test's own sound server. It returns the trimmed standard output, or
    // an empty string when pactl fails to finish within 10 s, crashes or exits nonzero; *ok, when
    // given, tells which of these happened.
    QString pactl(const QStringList &arguments, bool *ok = nullptr);
    void keepSinkRunning(const QString &sink);
    // Replaces any running player with a new one that plays the tone into the sink; false when
    // playUntilHeard hands back no process.
    bool startTone();
    void stopTone();
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Every file under the device's spool directory, sorted. The directory follows XDG_CACHE_HOME
    // as it is set at the time of the call.
    QStringList spoolFolderFiles() const;

    // Holds the tone, the probe file, the cache folder and the saved files; it is removed with the
    // test object.
    QTemporaryDir m_dir;
    // Carries this process's ID, so that two runs on one server load different sinks.
    QString m_sink;
    QString m_monitor;
    // The module index that load-module prints, kept so cleanupTestCase can unload exactly that
    // sink.
    QString m_module;
    QString m_tone;
    // The tone player, or null while no tone plays.
    std::unique_ptr<QProcess> m_player;
    // The pacat reader of the monitor, kept alive for the whole run.
    std::unique_ptr<QProcess> m_keeper;
};

namespace {

// 44100 Hz stereo at 16 bits gives 2 × 2 = 4 bytes per frame and 44100 × 4 = 176400 bytes per
// second, the value of BytesPerSecond.
const QString Format44k = QStringLiteral("set capture samplespersec 44100 channels 2 bitspersample 16 "
                                         "alignment 4 bytespersec 176400");
constexpr qint64 BytesPerSecond = 176400;

// Switches the time format to bytes first, so status reports a byte count; the device stays in
// byte format afterwards. Returns -1 when status fails.
qint64 lengthBytes(WaveAudioDevice &device)
{
    device.sendCommand(QStringLiteral("set capture time format bytes"));
    QString answer;
    if (device.sendCommand(QStringLiteral("status capture length"), &answer) != Mci::Ok)
        return -1;
    return answer.toLongLong();
}

// Fails the running test, naming the command, its code and the device's error text, when
// sendCommand does not return Ok. QVERIFY2 returns from the caller, so the macro only fits void
// functions. The do/while lets it stand as one statement in an unbraced if/else.
#define SEND_OK(device, command)                                                                             \
    do {                                                                                                     \
        const int r_ = (device).sendCommand(command);                                                        \
        QVERIFY2(                                                                                            \
            r_ == Mci::Ok,                                                                                   \
            qPrintable(QStringLiteral("%1 -> %2: %3").arg(command).arg(r_).arg((device).errorText(r_))));    \
    } while (0)

// The canonical 44-byte header of a saved file, or a spool's header (the same with a 36-byte "JUNK"
// chunk after "WAVE", kept as room for RF64's sizes), read field by field without the program's own
// reader.
struct Header {
    // True only when every tag, the fmt size and the RIFF size agree.
    bool valid = false;
    // The RIFF chunk size at offset 4, which counts everything after the first 8 bytes.
    quint32 riffSize = 0;
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
    // The data chunk's size as the header records it, which for a spool can lag behind the bytes
    // actually on disk.
    quint32 dataSize = 0;
};

// Detects a spool by "JUNK" at offset 12. It then shifts every later field by 36 bytes (an 8-byte
// chunk head plus 28 bytes of payload), so the canonical offsets apply through p. Example: a spool
// with 176400 data bytes needs riffSize = 36 + 36 + 176400 = 176472, plus one pad byte when
// dataSize is odd.
Header parseHeader(const QByteArray &file)
{
    Header h;
    const bool spool = file.mid(12, 4) == "JUNK";
    const int junk = spool ? 36 : 0;
    // A file too short for its header, or a JUNK chunk whose size is not 28, yields the default
    // Header with valid false.
    if (file.size() < 44 + junk || (spool && qFromLittleEndian<quint32>(file.constData() + 16) != 28))
        return h;
    const char *p = file.constData() + junk;
    // The RIFF size is read from the start of the file, because the first 12 bytes are never
    // shifted.
    h.riffSize = qFromLittleEndian<quint32>(file.constData() + 4);
    h.formatTag = qFromLittleEndian<quint16>(p + 20);
    h.channels = qFromLittleEndian<quint16>(p + 22);
    h.rate = qFromLittleEndian<quint32>(p + 24);
    h.byteRate = qFromLittleEndian<quint32>(p + 28);
    h.blockAlign = qFromLittleEndian<quint16>(p + 32);
    h.bits = qFromLittleEndian<quint16>(p + 34);
    h.dataSize = qFromLittleEndian<quint32>(p + 40);
    // An fmt chunk of exactly 16 bytes is required, which is the plain PCM layout.
    h.valid = file.startsWith("RIFF") && file.mid(8, 4) == "WAVE" && file.mid(12 + junk, 4) == "fmt " &&
              qFromLittleEndian<quint32>(p + 16) == 16 && file.mid(36 + junk, 4) == "data" &&
              h.riffSize == 36 + junk + h.dataSize + (h.dataSize & 1);
    return h;
}

// An unreadable or missing file gives an empty array, so comparisons against it simply fail rather
// than crash.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Walks subfolders and includes hidden and system files, so no stray file escapes the checks.
// Sorting makes comparisons with fixed lists independent of directory order.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// The child's part of killedRecorderLeavesARecoverableTake: records from source and tells, ten
// times a second, "<bytes in the take> <spool path>", until it is killed.
int recordUntilKilled(const QString &source)
{
    // Parented to the application, so the device lives until exec returns. Any setup failure ends
    // the child with code 2 before it prints anything.
    auto *device = new WaveAudioDevice(QCoreApplication::instance());
    if (!device->chooseSource(source) ||
        device->sendCommand(QStringLiteral("open new type waveaudio alias capture")) != Mci::Ok ||
        device->sendCommand(Format44k) != Mci::Ok ||
        device->sendCommand(QStringLiteral("record capture")) != Mci::Ok)
        return 2;
    auto *report = new QTimer(QCoreApplication::instance());
    // The device is the context object, so the timer's lambda is disconnected if the device goes
    // away.
    QObject::connect(report, &QTimer::timeout, device, [device] {
        QTextStream out(stdout);
        // Qt::endl flushes each line, so the parent's readyRead sees it through the pipe at once.
        out << lengthBytes(*device) << ' ' << device->spoolFileName() << Qt::endl;
    });
    report->start(100);
    // Never outlive a parent that failed to kill it.
    QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

} // namespace

QString TestTakeSpool::pactl(const QStringList &arguments, bool *ok)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), TestEnv::soundServer());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), arguments);
    // Waits at most 10 s, so a hung pactl fails the caller instead of stalling the run.
    const bool done = p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

void TestTakeSpool::keepSinkRunning(const QString &sink)
{
    // A null sink nobody listens to renders far ahead and a new listener waits for its first audio;
    // a listener with short fragments keeps it rendering in small steps, like a sound card.
    m_keeper = std::make_unique<QProcess>();
    // Only the reading matters, so the audio itself is thrown away.
    m_keeper->setStandardOutputFile(QProcess::nullDevice());
    m_keeper->start(QStringLiteral("pacat"),
                    {QStringLiteral("--record"), QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                     QStringLiteral("--device=") + sink + QStringLiteral(".monitor")});
    // The test fails at once if pacat cannot be started within 5 s.
    QVERIFY(m_keeper->waitForStarted(5000));
}

bool TestTakeSpool::startTone()
{
    // Stops any earlier player first, so only one tone ever plays into the sink.
    stopTone();
    m_player = playUntilHeard(m_tone, m_sink, path(QStringLiteral("probe.wav")));
    return m_player != nullptr;
}

void TestTakeSpool::stopTone()
{
    // Safe to call repeatedly: it does nothing while no player runs.
    if (!m_player)
        return;
    // Waits after the kill so the process is reaped before its QProcess is destroyed.
    m_player->kill();
    m_player->waitForFinished(5000);
    m_player.reset();
}

QStringList TestTakeSpool::spoolFolderFiles() const
{
    return filesUnder(WaveAudioDevice::spoolDirectory());
}

void TestTakeSpool::initTestCase()
{
    REQUIRE_SOUND_SERVER();
    QVERIFY(m_dir.isValid());
    m_sink = QStringLiteral("vorlin_spool_test_%1").arg(QCoreApplication::applicationPid());
    m_monitor = m_sink + QStringLiteral(".monitor");
    // load-module prints the new module's index; an empty answer means the sink was not created.
    m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                      QStringLiteral("sink_name=") + m_sink,
                      QStringLiteral("sink_properties=device.description=") + m_sink});
    QVERIFY2(!m_module.isEmpty(), "pactl could not load a null sink on the test server");
    keepSinkRunning(m_sink);
    // Set before any spool path is asked for; init sets it again for each test.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    m_tone = path(QStringLiteral("tone1k.wav"));
    // The tone's 1 kHz is what the kill test looks for later in the recovered file.
    QVERIFY(TestEnv::makeTone(m_tone, 1000, 60, 0.5, 44100, 2));
}

void TestTakeSpool::cleanupTestCase()
{
    stopTone();
    if (m_keeper) {
        m_keeper->kill();
        m_keeper->waitForFinished(5000);
    }
    // Unloads only a sink this run loaded.
    if (!m_module.isEmpty())
        pactl({QStringLiteral("unload-module"), m_module});
}

void TestTakeSpool::init()
{
    // Every test starts with an empty spool folder of its own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(path(QStringLiteral("cache"))));
    // Removes and then recreates the folder, so leftovers from an earlier test never show up in
    // spoolFolderFiles or RecoverableTakes.
    QDir(WaveAudioDevice::spoolDirectory()).removeRecursively();
    QVERIFY(QDir().mkpath(WaveAudioDevice::spoolDirectory()));
}

void TestTakeSpool::spoolIsAValidWavWhileRecording()
{
    QVERIFY(startTone());
    WaveAudioDevice device;
    QVERIFY(device.chooseSource(m_monitor));
    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    SEND_OK(device, Format44k);
    // Taken before "record", so the sidecar's start time must lie between this moment (less 1 s of
    // slack) and now.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(2500);

    const qint64 recorded = lengthBytes(device);
    const QString spool = device.spoolFileName();
    QVERIFY2(QFileInfo(spool).fileName().startsWith(QLatin1String("vorlin-take-")) &&
                 spool.endsWith(QLatin1String(".wav")),
             qPrintable(spool));
    QCOMPARE(QFileInfo(spool).absolutePath(), QDir(WaveAudioDevice::spoolDirectory()).absolutePath());
    const QByteArray onDisk = readAll(spool);
    const Header header = parseHeader(onDisk);
    QVERIFY(header.valid);
    QCOMPARE(header.formatTag, quint16(1));
    QCOMPARE(header.channels, quint16(2));
    QCOMPARE(header.rate, quint32(44100));
    QCOMPARE(header.byteRate, quint32(BytesPerSecond));
    QCOMPARE(header.blockAlign, quint16(4));
    QCOMPARE(header.bits, quint16(16));
    // The header counts no more than the file holds, and all but the last second of the take.
    QVERIFY2(header.dataSize <= onDisk.size() - WavFile::SpoolHeaderSize,
             qPrintable(QString::number(header.dataSize)));
    QVERIFY2(header.dataSize >= recorded - BytesPerSecond,
             qPrintable(QStringLiteral("header %1 bytes, take %2 bytes").arg(header.dataSize).arg(recorded)));

    const QJsonObject sidecar = QJsonDocument::fromJson(readAll(TakeSidecar::pathFor(spool))).object();
    QCOMPARE(sidecar.value(QLatin1String("application")).toString(), QStringLiteral("Vorlin"));
    QCOMPARE(sidecar.value(QLatin1String("sampleRate")).toInt(), 44100);
    QCOMPARE(sidecar.value(QLatin1String("channels")).toInt(), 2);
    QCOMPARE(sidecar.value(QLatin1String("bitsPerSample")).toInt(), 16);
    QCOMPARE(qint64(sidecar.value(QLatin1String("processId")).toDouble()),
             QCoreApplication::applicationPid());
    const QDateTime started =
        QDateTime::fromString(sidecar.value(QLatin1String("started")).toString(), Qt::ISODateWithMs);
    QVERIFY2(started.isValid() && started.timeSpec() == Qt::UTC,
             qPrintable(sidecar.value(QLatin1String("started")).toString()));
    QVERIFY(started >= before.addMSecs(-1000) && started <= QDateTime::currentDateTimeUtc());

    // Another Vorlin looking for takes to recover leaves this one alone.
    const QList<RecoverableTakes::Take> takes = RecoverableTakes().list();
    QCOMPARE(takes.size(), 1);
    QCOMPARE(takes.first().path, spool);
    QCOMPARE(takes.first().state, RecoverableTakes::State::InUse);

    // A second capture of the same take keeps the first start time.
    SEND_OK(device, QStringLiteral("stop capture"));
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(300);
    SEND_OK(device, QStringLiteral("stop capture"));
    stopTone();
    TakeSidecar again;
    QVERIFY(TakeSidecar::read(TakeSidecar::pathFor(spool), &again));
    QCOMPARE(again.started, started);
    QCOMPARE(again.captures, 2);
    QVERIFY(again.lastStarted > started);

    // The spool holds exactly the take that "save" writes.
    const QString saved = path(QStringLiteral("saved.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + saved);
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(saved, &info, &samples));
    // The saved file's sample count equals the take's byte length, and its bytes equal everything
    // after the spool header.
    QCOMPARE(samples.size(), lengthBytes(device));
    QCOMPARE(readAll(spool).mid(WavFile::SpoolHeaderSize), samples);
}

void TestTakeSpool::keepLeavesTheTakeCloseDiscardsIt_data()
{
    // The first three endings must delete the spool and its sidecar. The "keep" rows hand the take
    // over for recovery instead.
    QTest::addColumn<QString>("ending");
    QTest::newRow("close") << "close capture";
    QTest::newRow("close all") << "close all";
    QTest::newRow("device destroyed") << "destroy";
    QTest::newRow("kept after stop") << "keep";
    QTest::newRow("kept while recording") << "keep while recording";
    QTest::newRow("empty take kept") << "keep empty";
}

void TestTakeSpool::keepLeavesTheTakeCloseDiscardsIt()
{
    QFETCH(QString, ending);
    auto device = std::make_unique<WaveAudioDevice>();
    QVERIFY(device->chooseSource(m_monitor));
    SEND_OK(*device, QStringLiteral("open new type waveaudio alias capture"));
    SEND_OK(*device, Format44k);
    // A device that never recorded has no take to keep. keepTakeForRecovery still returns Ok,
    // overwrites kept with an empty string, and leaves the spool folder empty.
    if (ending == QLatin1String("keep empty")) {
        QString kept = QStringLiteral("unchanged");
        QCOMPARE(device->keepTakeForRecovery(&kept), int(Mci::Ok));
        QCOMPARE(kept, QString());
        device.reset();
        QCOMPARE(spoolFolderFiles(), QStringList());
        return;
    }

    SEND_OK(*device, QStringLiteral("record capture"));
    // 700 ms of audio ensures the take is not empty before it is ended.
    QTest::qWait(700);
    const bool whileRecording = ending == QLatin1String("keep while recording");
    if (!whileRecording)
        SEND_OK(*device, QStringLiteral("stop capture"));
    const qint64 before = lengthBytes(*device);
    QVERIFY(before > 0);
    const QString spool = device->spoolFileName();
    const QStringList files{TakeSidecar::pathFor(spool), spool};
    // A recording take is exactly two files, its sidecar and its spool.
    QCOMPARE(spoolFolderFiles(), files);

    // Closing the capture, closing all or destroying the device each remove both files.
    if (!ending.startsWith(QLatin1String("keep"))) {
        if (ending == QLatin1String("destroy"))
            device.reset();
        else
            SEND_OK(*device, ending);
        QCOMPARE(spoolFolderFiles(), QStringList());
        return;
    }

    QByteArray savedBefore;
    // A save is only compared while stopped; a take that is still recording keeps growing until
    // keepTakeForRecovery.
    if (!whileRecording) {
        SEND_OK(*device, QStringLiteral("save capture ") + path(QStringLiteral("before.wav")));
        WavFile::Info info;
        QVERIFY(WavFile::read(path(QStringLiteral("before.wav")), &info, &savedBefore));
    }
    QString kept;
    // Keeping returns the spool's path and leaves the device with an empty, stopped take.
    QCOMPARE(device->keepTakeForRecovery(&kept), int(Mci::Ok));
    QCOMPARE(kept, spool);
    QCOMPARE(lengthBytes(*device), qint64(0)); // the device holds an empty take now
    QVERIFY(!device->isRecording());

    // The next take is a new spool; closing and destroying discard that one only.
    SEND_OK(*device, QStringLiteral("record capture"));
    QTest::qWait(200);
    SEND_OK(*device, QStringLiteral("stop capture"));
    // The next capture gets a different spool. Closing and destroying then remove only that one,
    // so the kept files remain.
    QVERIFY(device->spoolFileName() != spool);
    SEND_OK(*device, QStringLiteral("close capture"));
    device.reset();
    QCOMPARE(spoolFolderFiles(), files);

    // The kept spool is a complete WAV file, listed for recovery although this process still runs.
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(spool, &info, &samples));
    QVERIFY(!info.truncated);
    // The file ends exactly at the counted data: the header is brought fully up to date, with no
    // stray tail.
    QCOMPARE(QFileInfo(spool).size(), WavFile::SpoolHeaderSize + info.dataSize);
    if (whileRecording)
        QVERIFY2(info.dataSize >= before,
                 qPrintable(QStringLiteral("%1 < %2").arg(info.dataSize).arg(before)));
    else
        QCOMPARE(samples, savedBefore);
    const RecoverableTakes takes;
    const QList<RecoverableTakes::Take> listed = takes.list();
    QCOMPARE(listed.size(), 1);
    // Listed as Recoverable even though this process still runs, unlike the InUse take in
    // spoolIsAValidWavWhileRecording.
    QCOMPARE(listed.first().state, RecoverableTakes::State::Recoverable);
    QCOMPARE(listed.first().dataBytes, info.dataSize);
    QString error;
    // Discarding removes both the spool and its sidecar.
    QVERIFY2(takes.discard(spool, &error), qPrintable(error));
    QCOMPARE(spoolFolderFiles(), QStringList());
}

void TestTakeSpool::killedRecorderLeavesARecoverableTake()
{
    QVERIFY(startTone());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets a cache folder of its own, so its spool lies outside this process's spool
    // directory. That is why RecoverableTakes is given the child's folder explicitly below.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("child-cache")));
    child.setProcessEnvironment(env);
    // The child's error output reaches the test log; its standard output carries the reports.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--record-until-killed"), m_monitor});
    QVERIFY(child.waitForStarted(5000));
    const qint64 pid = child.processId();

    // Let it record a few seconds, then kill it without warning.
    qint64 reported = 0;
    QString spool;
    QByteArray pending;
    // Reads until the child reports at least three seconds, 3 × 176400 = 529200 bytes.
    while (reported < 3 * BytesPerSecond) {
        QVERIFY2(child.waitForReadyRead(10000), "the recording child fell silent");
        pending += child.readAllStandardOutput();
        qsizetype end;
        // Only complete lines are parsed; a partial line waits in pending for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(end));
            pending.remove(0, end + 1);
            // Splits at the first blank only, so a spool path containing blanks stays whole.
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            reported = line.left(blank).toLongLong();
            spool = line.mid(blank + 1);
        }
    }
    // While it records, its take is in use, whatever process its description names: in another
    // PID namespace (a container) that number means nothing here.
    const auto nameProcess = [&spool](qint64 processId) {
        TakeSidecar description;
        QString why;
        QVERIFY2(TakeSidecar::read(TakeSidecar::pathFor(spool), &description, &why), qPrintable(why));
        description.processId = processId;
        QVERIFY2(description.write(TakeSidecar::pathFor(spool), &why), qPrintable(why));
    };
    // With a number other than the child's in the description, the take still counts as in use
    // while the child records.
    nameProcess(0x7FFFFFF0);
    QCOMPARE(RecoverableTakes(QFileInfo(spool).absolutePath()).inspect(spool).state,
             RecoverableTakes::State::InUse);
    // The child's own number is put back before the kill, so the recovered take reports it.
    nameProcess(pid);
    // Kill sends SIGKILL, so the child gets no chance to finish its header or remove its files.
    child.kill();
    QVERIFY(child.waitForFinished(5000));
    stopTone();

    // On disk: a valid WAV file whose header counts all but the last second.
    const QByteArray onDisk = readAll(spool);
    const Header header = parseHeader(onDisk);
    QVERIFY(header.valid);
    QVERIFY(header.dataSize <= onDisk.size() - WavFile::SpoolHeaderSize);
    QVERIFY2(header.dataSize >= reported - BytesPerSecond,
             qPrintable(QStringLiteral("header %1 bytes, take %2 bytes").arg(header.dataSize).arg(reported)));

    const RecoverableTakes takes(QFileInfo(spool).absolutePath());
    const QList<RecoverableTakes::Take> listed = takes.list();
    QCOMPARE(listed.size(), 1);
    const RecoverableTakes::Take take = listed.first();
    QCOMPARE(take.path, spool);
    QCOMPARE(take.state, RecoverableTakes::State::Recoverable);
    QCOMPARE(take.processId, pid);
    QCOMPARE(take.format, (WavFile::Format{44100, 2, 16}));
    // The last report can be up to 100 ms older than the kill, and the header can lag, so a second
    // of slack is allowed either way.
    QVERIFY2(take.dataBytes >= reported - BytesPerSecond && take.dataBytes <= reported + BytesPerSecond,
             qPrintable(QStringLiteral("%1 bytes recovered, %2 reported").arg(take.dataBytes).arg(reported)));
    // 4 bytes per frame at 44100 frames per second. Example: 529200 bytes → 132300 frames → 132300
    // × 1000 / 44100 = 3000 ms.
    QCOMPARE(take.lengthMs, take.dataBytes / 4 * 1000 / 44100);
    // Its number now a running Vorlin's (in a container every Vorlin may get the same one), the
    // take is still offered back: that Vorlin does not hold it.
    nameProcess(QCoreApplication::applicationPid());
    QCOMPARE(takes.inspect(spool).state, RecoverableTakes::State::Recoverable);

    QString error;
    // Repair rewrites the spool header so that it counts all the recovered data.
    QVERIFY2(takes.repair(spool, &error), qPrintable(error));
    QCOMPARE(parseHeader(readAll(spool)).dataSize, quint32(take.dataBytes));
    const QString recovered = path(QStringLiteral("recovered.wav"));
    QVERIFY2(takes.saveTo(spool, recovered, &error), qPrintable(error));
    WavAnalysis wav;
    QVERIFY2(wav.load(recovered), qPrintable(wav.error()));
    // The saved copy has the plain header without the JUNK chunk, so its data starts at
    // WavFile::HeaderSize.
    QCOMPARE(wav.info().dataOffset, WavFile::HeaderSize);
    QCOMPARE(wav.info().dataSize, take.dataBytes);
    // 4410 frames is 0.1 s at 44100 Hz, trimmed from each end before the tone is measured.
    const qint64 skip = 4410;
    const WavAnalysis::Tone tone = wav.tone(0, skip, wav.frames() - 2 * skip);
    // The recovered audio must still be the 1 kHz tone, within 20 Hz and at a peak above 0.4.
    QVERIFY2(qAbs(tone.frequency - 1000) < 20, qPrintable(QString::number(tone.frequency)));
    QVERIFY2(tone.peak > 0.4, qPrintable(QString::number(tone.peak)));

    QVERIFY2(takes.discard(spool, &error), qPrintable(error));
    QVERIFY(takes.list().isEmpty());
}

void TestTakeSpool::fullDiskEndsCaptureNamingTheCause_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("reason");
    // A small disk of its own needs the right to mount one (root); a limit on the size of the
    // files this process writes needs no rights and fails the writes the same way, with its own
    // reason.
    QTest::newRow("disk full") << "disk"
                               << "No space left on device";
    QTest::newRow("file size limit") << "rlimit"
                                     << "File too large";
}

void TestTakeSpool::fullDiskEndsCaptureNamingTheCause()
{
    QFETCH(QString, limit);
    QFETCH(QString, reason);
    // 256 KiB hold about a second and a half of 44100/16/2.
    constexpr qint64 Room = 256 * 1024;
    std::unique_ptr<SmallDisk> disk;
    rlimit oldLimit{};
    // Restores the file size limit on every exit, including a failed check. The "disk" row leaves
    // oldLimit untouched and restores nothing.
    auto restoreLimit = qScopeGuard([&] {
        if (limit == QLatin1String("rlimit"))
            setrlimit(RLIMIT_FSIZE, &oldLimit);
    });
    if (limit == QLatin1String("disk")) {
        disk = std::make_unique<SmallDisk>(path(QStringLiteral("small")), Room);
        // Skips the row instead of failing it when no small disk can be mounted.
        if (!disk->isMounted())
            QSKIP(qPrintable(QStringLiteral("needs a small disk of its own: ") + disk->error()));
        // Moves the cache, and with it the spool, onto the small disk; init resets this for the
        // next test.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(disk->path()));
    } else {
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the process
        rlimit small = oldLimit;
        // Lowers only the soft limit, so the guard can raise it back.
        small.rlim_cur = Room;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }

    WaveAudioDevice device;
    QList<int> ended;
    // Collects every result the device reports when a capture ends by itself, so a second report
    // would show up in the list.
    device.setCaptureEndedHandler([&ended](int result) { ended << result; });
    QVERIFY(device.chooseSource(m_monitor));
    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    SEND_OK(device, Format44k);
    SEND_OK(device, QStringLiteral("record capture"));
    if (disk)
        QVERIFY(device.spoolFileName().startsWith(disk->path()));
    // The capture must end by itself within 10 s once the storage is full.
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
    QCOMPARE(ended, QList<int>{int(Mci::TakeStorageFailed)});
    QCOMPARE(device.captureEndResult(), int(Mci::TakeStorageFailed));
    const QString text = device.errorText(Mci::TakeStorageFailed);
    // The message must name both the system's reason and the spool that could not be written.
    QVERIFY2(text.contains(reason) && text.contains(device.spoolFileName()), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String("Unknown error")));

    // "stop" tells of it once; the take keeps what the disk holds, in whole frames.
    const int stopped = device.sendCommand(QStringLiteral("stop capture"));
    QCOMPARE(stopped, int(Mci::TakeStorageFailed));
    QVERIFY(device.errorText(stopped).contains(reason));
    SEND_OK(device, QStringLiteral("stop capture"));
    const qint64 kept = lengthBytes(device);
    // What was written before the failure remains: more than half a second, less than the room
    // available, and a multiple of 4 bytes so no frame is split.
    QVERIFY2(kept > BytesPerSecond / 2 && kept < Room, qPrintable(QString::number(kept)));
    QCOMPARE(kept % 4, qint64(0));
    const QString saved = path(QStringLiteral("from-full-disk.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + saved);
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(saved, &info, &samples));
    // The saved file holds exactly the first kept bytes after the spool header.
    QCOMPARE(samples, readAll(device.spoolFileName()).mid(WavFile::SpoolHeaderSize, kept));

    // Still full: recording again ends the same way, or (where not even the take's description can
    // be brought up to date) is refused at once for the same reason; the take stays as it was and
    // its description whole.
    ended.clear();
    // Either result is accepted, but each must name the same reason, and the take must not shrink.
    const int again = device.sendCommand(QStringLiteral("record capture"));
    if (again == Mci::Ok) {
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 10000);
        QCOMPARE(ended, QList<int>{int(Mci::TakeStorageFailed)});
        device.sendCommand(QStringLiteral("stop capture"));
    } else {
        QCOMPARE(again, int(Mci::TakeStorageFailed));
        QVERIFY2(device.errorText(again).contains(reason), qPrintable(device.errorText(again)));
    }
    QVERIFY(lengthBytes(device) >= kept);
    TakeSidecar description;
    QString why;
    // The sidecar must still parse after the failed writes.
    QVERIFY2(TakeSidecar::read(TakeSidecar::pathFor(device.spoolFileName()), &description, &why), qPrintable(why));
    SEND_OK(device, QStringLiteral("close all"));
}

void TestTakeSpool::savesToExactlyThePathGiven_data()
{
    QTest::addColumn<QString>("name"); // under a folder of its own, which is also the current folder
    QTest::addColumn<bool>("saved");

    QTest::newRow("quotes, blanks, dash, non-ASCII, relative")
        << QStringLiteral("out/-n\u00ef \"dq\" 'sq'.wav") << true;
    QTest::newRow("blanks in folder and name") << "My Takes/take one.wav" << true;
    QTest::newRow("double quotes around") << "\"quoted\".wav" << true;
    QTest::newRow("single quotes around") << "'sq'.wav" << true;
    QTest::newRow("leading blank") << " leading.wav" << true;
    QTest::newRow("trailing blanks") << "trailing.wav  " << true;
    QTest::newRow("shell characters") << "a;b&c|d>e<f$(g)`h`*?.wav" << true;
    QTest::newRow("backslash") << "back\\slash.wav" << true;
    QTest::newRow("line break") << "line\nbreak.wav" << true;
    QTest::newRow("non-ASCII") << QStringLiteral("\u65e5\u672c \u2603 \u00fcml\u00e4ut \U0001F600.wav")
                               << true;
    // A NUL character or a lone UTF-16 surrogate cannot form a file name, so these two must be
    // refused without writing anything.
    QTest::newRow("NUL") << QStringLiteral("cut") + QChar(0) + QStringLiteral("here.wav") << false;
    QTest::newRow("broken UTF-16") << QStringLiteral("half") + QChar(0xD800) + QStringLiteral(".wav")
                                   << false;
}

void TestTakeSpool::savesToExactlyThePathGiven()
{
    QFETCH(QString, name);
    QFETCH(bool, saved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Creates the folders that the "out/..." and "My Takes/..." names expect.
    for (const char *sub : {"out", "My Takes"})
        QVERIFY(QDir(folder.path()).mkdir(QLatin1String(sub)));
    const QString cwd = QDir::currentPath();
    // Makes relative names land inside the test folder; the guard restores the old current folder
    // even on failure.
    QVERIFY(QDir::setCurrent(folder.path()));
    auto restore = qScopeGuard([&cwd] { QDir::setCurrent(cwd); });

    WaveAudioDevice device;
    QVERIFY(device.chooseSource(m_monitor));
    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    // A small 8000 Hz mono take keeps each saved file short.
    SEND_OK(device, QStringLiteral("set capture samplespersec 8000 channels 1 bitspersample 16"));
    SEND_OK(device, QStringLiteral("record capture"));
    QTest::qWait(300);
    SEND_OK(device, QStringLiteral("stop capture"));
    const qint64 bytes = lengthBytes(device);
    QVERIFY(bytes > 0);

    const int result = device.sendCommand(QStringLiteral("save capture ") + name);
    if (!saved) {
        // A refused name gives FileNotWritten, an error text about the file name, and leaves the
        // folder empty.
        QCOMPARE(result, int(Mci::FileNotWritten));
        QVERIFY2(device.errorText(result).contains(QLatin1String("file name")),
                 qPrintable(device.errorText(result)));
        QCOMPARE(filesUnder(folder.path()), QStringList());
        return;
    }
    QCOMPARE(result, int(Mci::Ok));
    // That file and no other.
    const QString expected = QDir(folder.path()).filePath(name);
    QCOMPARE(filesUnder(folder.path()), QStringList{expected});
    WavFile::Info info;
    QVERIFY(WavFile::read(expected, &info, nullptr));
    QCOMPARE(info.dataSize, bytes);
}

void TestTakeSpool::saveOverItsOwnSpoolIsRefused_data()
{
    QTest::addColumn<QString>("target"); // "spool" and "sidecar" stand for the take's files
    QTest::newRow("the spool") << "spool";
    QTest::newRow("its sidecar") << "sidecar";
    QTest::newRow("the spool through a linked folder") << "link/spool";
    QTest::newRow("the spool by a relative path") << "relative/spool";
}

void TestTakeSpool::saveOverItsOwnSpoolIsRefused()
{
    QFETCH(QString, target);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    WaveAudioDevice device;
    QVERIFY(device.chooseSource(m_monitor));
    SEND_OK(device, QStringLiteral("open new type waveaudio alias capture"));
    SEND_OK(device, QStringLiteral("set capture samplespersec 8000 channels 1 bitspersample 16"));
    SEND_OK(device, QStringLiteral("record capture"));
    // Some audio in the take, however long the source takes to deliver its first.
    QTRY_VERIFY_WITH_TIMEOUT(lengthBytes(device) > 0, 10000);
    SEND_OK(device, QStringLiteral("stop capture"));
    const qint64 bytes = lengthBytes(device);
    QVERIFY(bytes > 0);
    const QString spool = device.spoolFileName();
    const QString spoolDir = QFileInfo(spool).absolutePath();
    // A copy of the spool's bytes, used to show that the refused save changed nothing.
    const QByteArray before = readAll(spool);

    // Either the spool or its sidecar, reached through a symbolic link to the spool folder or
    // through an uncleaned relative path.
    QString path = target.endsWith(QLatin1String("sidecar")) ? TakeSidecar::pathFor(spool) : spool;
    if (target.startsWith(QLatin1String("link/"))) {
        const QString link = folder.filePath(QStringLiteral("spools"));
        QVERIFY(QFile::link(spoolDir, link));
        path = QDir(link).filePath(QFileInfo(spool).fileName());
    } else if (target.startsWith(QLatin1String("relative/"))) {
        // The same file by way of "..": folder/../<spool folder>/<spool>, not cleaned.
        path = folder.path() + QLatin1Char('/') + QDir(folder.path()).relativeFilePath(spool);
    }

    const int result = device.sendCommand(QStringLiteral("save capture ") + path);
    // Every path that leads to the take's own files is refused as FileNotWritten.
    QCOMPARE(result, int(Mci::FileNotWritten));
    QVERIFY2(device.errorText(result).contains(QLatin1String("own unsaved copy")),
             qPrintable(device.errorText(result)));
    // The take is as it was, and saves elsewhere whole.
    QCOMPARE(readAll(spool), before);
    QCOMPARE(lengthBytes(device), bytes);
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.wav"));
    SEND_OK(device, QStringLiteral("save capture ") + elsewhere);
    WavFile::Info info;
    QVERIFY(WavFile::read(elsewhere, &info, nullptr));
    QCOMPARE(info.dataSize, bytes);
    SEND_OK(device, QStringLiteral("close all"));
}

int main(int argc, char **argv)
{
    // With exactly one argument after --record-until-killed, this process becomes the recording
    // child. Any other command line runs the tests.
    if (argc == 3 && qstrcmp(argv[1], "--record-until-killed") == 0) {
        QCoreApplication app(argc, argv);
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestTakeSpool test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_takespool.moc"
