// The installed program as a user starts it: on a display, with a sound server, ended by the
// session's signals or killed, started twice. Buttons and questions are pressed with xdotool.
#include "automation/takelog.h"
#include "fakes/otherxclient.h"
#include "fakes/privatebus.h"
#include "fakes/recorderrig.h"
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "platform/audio/recoverabletakes.h"
#include "platform/audio/takesidecar.h"
#include "platform/audio/wavfile.h"
#include "testenv.h"
#include "windows/recoveryoffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

constexpr qint64 BytesPerSecond = 176400; // the default format: 44100 Hz, 16 bits, stereo

// A user's home of its own for each test: program folder, settings, spool folder and runtime
// folder (where the one-Vorlin lock lives).
class Home
{
public:
    Home()
    {
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), TestEnv::display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        if (!m_busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        return env;
    }
    // A session bus of this home's own (see PrivateBus); none by default.
    void useBus(const QString &address) { m_busAddress = address; }
    // Not the first start: no source wizard opens beside the main window (its first-run marker
    // and the per-user "Show Tips at Startup" are there), so the tests see one window.
    void seenBefore() const
    {
        QDir().mkpath(programDir());
        QFile marker(programDir() + QStringLiteral("/first.INI"));
        if (marker.open(QIODevice::WriteOnly))
            marker.write("\"true\"\r\n");
        QSettings tips(m_dir.filePath(QStringLiteral("config/vorlin/vorlin.ini")), QSettings::IniFormat);
        tips.setValue(QStringLiteral("Options/Show Tips at Startup"), 0);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString programDir() const { return m_dir.filePath(QStringLiteral("data/vorlin")); }
    QString spoolDir() const { return m_dir.filePath(QStringLiteral("cache/vorlin")); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QStringList spools() const
    {
        return QDir(spoolDir()).entryList({QStringLiteral("vorlin-take-*")}, QDir::Files, QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    QString m_busAddress;
};


// Whether this machine lets the tests start a program in a PID namespace of its own.
bool pidNamespacesAllowed()
{
    QProcess p;
    p.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("true")});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The process a process started, and so on down, as long as each has one child.
qint64 innermostChild(qint64 pid)
{
    for (;;) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (!children.open(QIODevice::ReadOnly))
            return pid;
        const QList<QByteArray> ids = children.readAll().trimmed().split(' ');
        if (ids.size() != 1 || ids.first().isEmpty())
            return pid;
        pid = ids.first().toLongLong();
    }
}

// One run of the program in a home; killed at the end of the test if still running.
class Vorlin
{
public:
    // In a PID namespace of its own, as sandboxed packages run it: a shell there is process 1 and
    // Vorlin process 2, in every such run. Killing the run kills everything in its namespace.
    enum class Pids { Host, OwnNamespace };

    explicit Vorlin(const Home &home, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                    const QStringList &arguments = {}, Pids pids = Pids::Host)
        : m_pids(pids)
    {
        m_process.setProcessEnvironment(home.environment());
        m_process.setProcessChannelMode(channels);
        if (pids == Pids::Host) {
            m_process.start(QStringLiteral(VORLIN_BINARY), arguments);
            return;
        }
        // The shell waits for Vorlin rather than becoming it, so that Vorlin is not process 1.
        m_process.start(QStringLiteral("unshare"),
                        QStringList{QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--kill-child"),
                                    QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("\"$0\" \"$@\"; exit $?"), QStringLiteral(VORLIN_BINARY)}
                            + arguments);
    }
    ~Vorlin()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &process() { return m_process; }
    // The process this test started: Vorlin itself, or the run of its namespace.
    qint64 pid() const { return m_process.processId(); }
    // Vorlin's process id as Vorlin sees it and names it to the display.
    qint64 ownPid() const { return m_pids == Pids::Host ? pid() : 2; }
    // Vorlin's process id as the test sees it.
    qint64 vorlinPid() const { return m_pids == Pids::Host ? pid() : innermostChild(pid()); }

private:
    Pids m_pids;
    QProcess m_process;
};

QString output(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(15000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The windows of a process that are on the screen, in decimal as xdotool names them.
QStringList visibleWindows(qint64 pid)
{
    return output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--pid"), QString::number(pid)})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window a dialog belongs to, empty for a window of its own.
QString transientFor(const QString &window)
{
    return output(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")})
        .section(QLatin1Char('#'), 1)
        .trimmed();
}

// The windows on the root window, the topmost first (as xwininfo lists them).
QList<quint64> stackingTopFirst()
{
    QList<quint64> windows;
    const QStringList lines =
        output(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-children")})
            .split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString word = line.trimmed().section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const quint64 id = word.startsWith(QLatin1String("0x")) ? word.mid(2).toULongLong(&ok, 16) : 0;
        if (ok)
            windows << id;
    }
    return windows;
}

bool isAbove(quint64 window, quint64 other)
{
    const QList<quint64> order = stackingTopFirst();
    return order.contains(window) && order.contains(other) && order.indexOf(window) < order.indexOf(other);
}

// Gives the window the keyboard (there is no window manager on the test display) and types.
void press(const QString &window, const QStringList &keys)
{
    output(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    output(QStringLiteral("xdotool"),
           QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + keys);
}

struct Header {
    bool valid = false;
    qint64 dataSize = 0;
};

// The header the spool writer keeps up to date: the canonical one with a 36-byte "JUNK" chunk after
// "WAVE" (room for RF64's sizes), 80 bytes.
Header spoolHeader(const QString &path)
{
    QFile f(path);
    Header h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    const QByteArray b = f.read(80);
    if (b.size() < 80 || !b.startsWith("RIFF") || b.mid(8, 8) != "WAVEJUNK" || b.mid(48, 4) != "fmt " ||
        b.mid(72, 4) != "data")
        return h;
    h.dataSize = qFromLittleEndian<quint32>(b.constData() + 76);
    h.valid = true;
    return h;
}

// What a command run from a shell in the home printed and how it ended.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

Ran run(const Home &home, const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessEnvironment(home.environment());
    p.start(program, arguments);
    Ran ran;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        ran.err = QStringLiteral("did not end within 30 s");
        return ran;
    }
    ran.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    ran.err = QString::fromLocal8Bit(p.readAllStandardError());
    return ran;
}

// A method call on the home's session bus, as a launcher or a script makes it with gdbus.
Ran callBus(const Home &home, const QString &destination, const QString &path, const QString &method,
            const QStringList &arguments)
{
    return run(home, QStringLiteral("gdbus"),
               QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                           QStringLiteral("25"), QStringLiteral("--dest"), destination, QStringLiteral("--object-path"),
                           path, QStringLiteral("--method"), method} +
                   arguments);
}

// The options file with autosave on into autosaveDir and WAV output (no encoder at the stop).
void writeAutosaveOptions(const QString &programDir, const QString &autosaveDir)
{
    QVERIFY(QDir().mkpath(autosaveDir));
    QFile options(programDir + QStringLiteral("/vrsettings.INI"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.write("1,0,\"" + autosaveDir.toUtf8() +
                  "\",0,5,15,#TRUE#,#FALSE#,-1,0,0,\"00\",\"00\",\"00\",\"00\",0,3,0,0,60,700,\"/\","
                  "\"Best\",0\r\n");
}

// The autosaved take holds about the seconds recorded, of the test tone.
void verifyToneTake(const QString &take, double minSeconds, double maxSeconds)
{
    WavAnalysis wav;
    QTRY_VERIFY_WITH_TIMEOUT(wav.load(take) && wav.seconds() > 1.0, 20000);
    QCOMPARE(wav.sampleRate(), 44100);
    QCOMPARE(wav.channels(), 2);
    QVERIFY2(wav.seconds() >= minSeconds && wav.seconds() <= maxSeconds, qPrintable(QString::number(wav.seconds())));
    const WavAnalysis::Tone heard = wav.tone(0, 22050, qint64(44100 * 1.4));
    QVERIFY2(qAbs(heard.frequency - 1000.0) < 20.0, qPrintable(QString::number(heard.frequency)));
    QVERIFY2(heard.peak > 0.3 && heard.peak < 0.7, qPrintable(QString::number(heard.peak)));
}

} // namespace

class TestVorlinProcess : public QObject
{
    Q_OBJECT
private slots:
    void endsInOrderOnSignal_data();
    void endsInOrderOnSignal();
    void signalWhileTheStartsMessageIsOpen();
    void unwritableSettingsAreReportedOnceAtExit();
    void hotkeysRecordAnAutosavedTake();
    void takeOutlivesTheEnd_data();
    void takeOutlivesTheEnd();
    void exitButtonAsksAboutTheTake_data();
    void exitButtonAsksAboutTheTake();
    void secondStartBringsTheFirstToTheFront_data();
    void secondStartBringsTheFirstToTheFront();
    void commandsFromOutsideRecordATake_data();
    void commandsFromOutsideRecordATake();
    void commandsWithoutARunningVorlin();
    void busStartsVorlinForALauncher();
};

void TestVorlinProcess::endsInOrderOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
}

void TestVorlinProcess::endsInOrderOnSignal()
{
    QFETCH(int, signalNumber);
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();

    Home home;
    Vorlin vorlin(home);
    QVERIFY(vorlin.process().waitForStarted(10000));
    // The first-run marker is written during the load: from then on the window is up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.programDir() + QStringLiteral("/first.INI")), 30000);
    // The source wizard's test sound is put in the program's folder at the start.
    QVERIFY(QFile::exists(home.programDir() + QStringLiteral("/test.wav")));
    QTest::qWait(500);

    QVERIFY(TestEnv::signalProcess(vorlin.pid(), signalNumber));
    QVERIFY2(vorlin.process().waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    QCOMPARE(vorlin.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorlin.process().exitCode(), 0);
    for (const char *name : {"vrsettings.INI", "settings9.INI", "settingsxy.INI"}) {
        QFile f(home.programDir() + QLatin1Char('/') + QLatin1String(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), name);
        QVERIFY2(f.readAll().endsWith("\r\n"), name);
    }
}

void TestVorlinProcess::unwritableSettingsAreReportedOnceAtExit()
{
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    Home home;
    // The options file is a folder; the window's settings file a link to a file of someone else's.
    const QString options = home.programDir() + QStringLiteral("/vrsettings.INI");
    const QString windowSettings = home.programDir() + QStringLiteral("/settings9.INI");
    QVERIFY(QDir().mkpath(options));
    const QString other = home.path(QStringLiteral("other.txt"));
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not Vorlin's\n");
    }
    QVERIFY(QFile::link(other, windowSettings));

    Vorlin vorlin(home, QProcess::ForwardedOutputChannel);
    QVERIFY(vorlin.process().waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.programDir() + QStringLiteral("/first.INI")), 30000);
    QTest::qWait(500);
    QVERIFY(TestEnv::signalProcess(vorlin.pid(), SIGTERM));
    QVERIFY2(vorlin.process().waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    QCOMPARE(vorlin.process().exitCode(), 0);

    const QString said = QString::fromLocal8Bit(vorlin.process().readAllStandardError());
    QCOMPARE(said.count(QStringLiteral("the options file could not be written: ") + options), 1);
    QCOMPARE(said.count(QStringLiteral("the window's settings file could not be written: ") + windowSettings), 1);
    // Neither was replaced, nor written through.
    QVERIFY(QFileInfo(options).isDir());
    QVERIFY(QFileInfo(windowSettings).isSymLink());
    QFile file(other);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not Vorlin's\n"));
    // The files that could be written were.
    QVERIFY(QFileInfo(home.programDir() + QStringLiteral("/settingsxy.INI")).size() > 0);
}

void TestVorlinProcess::signalWhileTheStartsMessageIsOpen()
{
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    // Another program holds all three keys: the load stops at "No Hotkey could be registered."
    OtherXClient other;
    for (std::uint32_t key : {OtherXClient::F3, OtherXClient::F4, OtherXClient::F5})
        QVERIFY(other.grab(key, OtherXClient::Control));

    Home home;
    home.seenBefore();
    Vorlin vorlin(home);
    QVERIFY(vorlin.process().waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows(vorlin.pid()).isEmpty(), 30000);
    QVERIFY(!QFile::exists(home.programDir() + QStringLiteral("/settings9.INI")));

    // Nobody is there to answer it: the signal ends Vorlin all the same, its settings written.
    QVERIFY(TestEnv::signalProcess(vorlin.pid(), SIGTERM));
    QVERIFY2(vorlin.process().waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    QCOMPARE(vorlin.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorlin.process().exitCode(), 0);
    QVERIFY(QFile::exists(home.programDir() + QStringLiteral("/settings9.INI")));
}

void TestVorlinProcess::hotkeysRecordAnAutosavedTake()
{
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();

    QTemporaryDir home;
    const QString programDir = home.filePath(QStringLiteral("data/vorlin"));
    const QString autosaveDir = programDir + QStringLiteral("/autosave");
    QVERIFY(QDir().mkpath(autosaveDir));
    // The options file with autosave on into that folder and WAV output (no encoder at the stop).
    {
        QFile options(programDir + QStringLiteral("/vrsettings.INI"));
        QVERIFY(options.open(QIODevice::WriteOnly));
        options.write("1,0,\"" + autosaveDir.toUtf8() +
                      "\",0,5,15,#TRUE#,#FALSE#,-1,0,0,\"00\",\"00\",\"00\",\"00\",0,3,0,0,60,700,\"/\","
                      "\"Best\",0\r\n");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), TestEnv::display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    TonePlayer tone(home.path());
    QVERIFY(tone.isPlaying());
    QProcess vorlin;
    vorlin.setProcessEnvironment(env);
    vorlin.setProcessChannelMode(QProcess::ForwardedChannels);
    vorlin.start(QStringLiteral(VORLIN_BINARY), {});
    QVERIFY(vorlin.waitForStarted(10000));
    // The hotkeys are registered before the first-run marker is written.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programDir + QStringLiteral("/first.INI")), 30000);
    QTest::qWait(500);

    // Grabbed on the root window, the keys reach Vorlin whichever window has the focus.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+F3")}),
             0);
    QTest::qWait(3000);
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+F4")}),
             0);

    const QString take = autosaveDir + QStringLiteral("/autos1.wav");
    WavAnalysis wav;
    QTRY_VERIFY_WITH_TIMEOUT(wav.load(take) && wav.seconds() > 1.0, 20000);
    QCOMPARE(wav.sampleRate(), 44100);
    QCOMPARE(wav.channels(), 2);
    QVERIFY2(wav.seconds() >= 2.0 && wav.seconds() <= 5.5, qPrintable(QString::number(wav.seconds())));
    const WavAnalysis::Tone heard = wav.tone(0, 22050, qint64(44100 * 1.4));
    QVERIFY2(qAbs(heard.frequency - 1000.0) < 20.0, qPrintable(QString::number(heard.frequency)));
    QVERIFY2(heard.peak > 0.3 && heard.peak < 0.7, qPrintable(QString::number(heard.peak)));

    QVERIFY(TestEnv::signalProcess(vorlin.processId(), SIGTERM));
    QVERIFY(vorlin.waitForFinished(10000));
    QCOMPARE(vorlin.exitCode(), 0);
}

void TestVorlinProcess::takeOutlivesTheEnd_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<Vorlin::Pids>("pids");
    // 4 s takes stand in for the longer ones users lose; the second of slack is the same.
    QTest::newRow("SIGTERM at 4 s") << int(SIGTERM) << Vorlin::Pids::Host;
    QTest::newRow("SIGHUP at 4 s") << int(SIGHUP) << Vorlin::Pids::Host;
    QTest::newRow("kill -9 at 4 s") << int(SIGKILL) << Vorlin::Pids::Host;
    // Killed in a sandbox: the next Vorlin there has the process id the take names.
    QTest::newRow("kill -9 at 4 s, in a PID namespace") << int(SIGKILL) << Vorlin::Pids::OwnNamespace;
}

void TestVorlinProcess::takeOutlivesTheEnd()
{
    QFETCH(int, signalNumber);
    QFETCH(Vorlin::Pids, pids);
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    if (pids == Vorlin::Pids::OwnNamespace && !pidNamespacesAllowed())
        QSKIP("this machine starts no program in a PID namespace of its own (unshare --pid refused)");
    Home home;
    home.seenBefore();
    TonePlayer tone(home.path(QString()));
    QVERIFY(tone.isPlaying());

    auto first = std::make_unique<Vorlin>(home, QProcess::ForwardedChannels, QStringList(), pids);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(first->ownPid()).size(), 1, 30000);
    const qint64 firstPid = first->ownPid();
    const QString window = visibleWindows(firstPid).first();
    // Record: the keyboard starts on it.
    press(window, {QStringLiteral("space")});
    QTRY_COMPARE_WITH_TIMEOUT(home.spools().size(), 2, 10000); // the spool and its sidecar
    QElapsedTimer recording;
    recording.start();
    QTest::qWait(4000);
    QVERIFY(TestEnv::signalProcess(first->vorlinPid(), signalNumber));
    const qint64 recordedMs = recording.elapsed();
    QVERIFY2(first->process().waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    if (signalNumber != SIGKILL) {
        QCOMPARE(first->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->process().exitCode(), 0);
    }
    first.reset();

    // Before any restart: a valid WAV file holding all but at most the last second, and its sidecar.
    const QStringList files = home.spools();
    QCOMPARE(files.size(), 2);
    const QString spool = home.spoolDir() + QLatin1Char('/') + files.filter(QStringLiteral(".wav")).value(0);
    const Header header = spoolHeader(spool);
    QVERIFY2(header.valid, qPrintable(spool));
    const qint64 onDisk = QFileInfo(spool).size() - WavFile::SpoolHeaderSize;
    QVERIFY2(header.dataSize <= onDisk && header.dataSize >= (recordedMs - 1000) * BytesPerSecond / 1000,
             qPrintable(QStringLiteral("header %1 bytes, %2 on disk, %3 ms recorded")
                            .arg(header.dataSize)
                            .arg(onDisk)
                            .arg(recordedMs)));
    TakeSidecar sidecar;
    QVERIFY(TakeSidecar::read(TakeSidecar::pathFor(spool), &sidecar));
    QCOMPARE(sidecar.processId, firstPid);
    // Ended in order, Vorlin stopped the take and let go of it; killed, it could not.
    QCOMPARE(sidecar.kept, signalNumber != SIGKILL);
    if (signalNumber != SIGKILL) {
        QCOMPARE(header.dataSize, onDisk);
        // The take log says where the take waits.
        QFile log(home.programDir() + QLatin1Char('/') + QLatin1String(TakeLog::FileName));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY2(logged.contains(QByteArray(QByteArray("kept for recovery: ") + QFile::encodeName(spool))),
                 logged.constData());
    }
    const QList<RecoverableTakes::Take> left = RecoverableTakes(home.spoolDir()).list();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().state, RecoverableTakes::State::Recoverable);
    QVERIFY2(
        qAbs(left.first().lengthMs - recordedMs) <= 1000,
        qPrintable(QStringLiteral("%1 ms kept, %2 ms recorded").arg(left.first().lengthMs).arg(recordedMs)));

    // The next start offers it over its window; Later keeps it for the start after.
    const QByteArray before = [&] {
        QFile f(spool);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        // In a namespace, the next Vorlin is process 2 again: the id the take names is its own.
        Vorlin next(home, QProcess::ForwardedChannels, QStringList(), pids);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(next.ownPid()).size(), 2, 30000);
        // The offer is a dialog of the main window.
        QString offer;
        for (const QString &shown : visibleWindows(next.ownPid())) {
            if (!transientFor(shown).isEmpty())
                offer = shown;
        }
        QVERIFY(!offer.isEmpty());
        press(offer, {QStringLiteral("l")});
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(next.ownPid()).size(), 1, 10000);
        QVERIFY(TestEnv::signalProcess(next.vorlinPid(), SIGTERM));
        QVERIFY(next.process().waitForFinished(10000));
        QCOMPARE(next.process().exitCode(), 0);
    }
    QCOMPARE(home.spools(), files);
    QFile after(spool);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);

    // Saved through the offer: the whole take, holding the tone.
    RecorderRig rig;
    rig.set(Opt::OutputWav, true);
    rig.set(Opt::OutputWav, true);
    RecoveryOffer recovery(home.spoolDir(), &rig.prompts, &rig.desktop, rig.settings.get(), &rig.host,
                           &rig.recorder->paths());
    const QString saved = home.path(QStringLiteral("recovered.wav"));
    rig.prompts.choices << RecoveryOffer::Save;
    rig.prompts.fileNames << saved;
    recovery.offer();
    QCOMPARE(rig.prompts.texts().value(0), RecoveryOffer::offerText(left.first()));
    WavAnalysis wav;
    QVERIFY2(wav.load(saved), qPrintable(wav.error()));
    QVERIFY2(qAbs(wav.seconds() * 1000 - recordedMs) <= 1000, qPrintable(QString::number(wav.seconds())));
    const WavAnalysis::Tone heard = wav.tone(0, 22050, wav.frames() - 44100);
    QVERIFY2(qAbs(heard.frequency - 1000.0) < 20.0, qPrintable(QString::number(heard.frequency)));
    QVERIFY2(heard.peak > 0.3, qPrintable(QString::number(heard.peak)));
    QCOMPARE(home.spools(), QStringList());
}

void TestVorlinProcess::exitButtonAsksAboutTheTake_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ends");
    QTest::newRow("Cancel (Escape)") << "Escape" << false;
    QTest::newRow("No") << "n" << true;
}

// Saving through the question is shown in-process (tst_mainwindow), where the save dialog is answered.
void TestVorlinProcess::exitButtonAsksAboutTheTake()
{
    QFETCH(QString, key);
    QFETCH(bool, ends);
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    Home home;
    home.seenBefore();
    Vorlin vorlin(home);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(vorlin.pid()).size(), 1, 30000);
    const QString window = visibleWindows(vorlin.pid()).first();
    press(window, {QStringLiteral("space")});
    QTRY_COMPARE_WITH_TIMEOUT(home.spools().size(), 2, 10000);
    const QString spool =
        home.spoolDir() + QLatin1Char('/') + home.spools().filter(QStringLiteral(".wav")).value(0);

    // The exit button is the one before Record.
    press(window, {QStringLiteral("shift+Tab"), QStringLiteral("space")});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(vorlin.pid()).size(), 2, 10000);
    QString question;
    for (const QString &shown : visibleWindows(vorlin.pid())) {
        if (!transientFor(shown).isEmpty())
            question = shown;
    }
    QVERIFY(!question.isEmpty());
    press(question, {key});

    if (ends) {
        QVERIFY2(vorlin.process().waitForFinished(10000), "Vorlin did not end after No");
        QCOMPARE(vorlin.process().exitCode(), 0);
        QCOMPARE(home.spools(), QStringList());
        return;
    }
    // Still running, still recording into the same take.
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(vorlin.pid()), QStringList{window}, 10000);
    const qint64 size = QFileInfo(spool).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(spool).size() > size + BytesPerSecond / 2, 10000);
    QCOMPARE(vorlin.process().state(), QProcess::Running);
    QVERIFY(TestEnv::signalProcess(vorlin.pid(), SIGTERM));
    QVERIFY(vorlin.process().waitForFinished(10000));
    QCOMPARE(RecoverableTakes(home.spoolDir()).list().size(), 1);
}

void TestVorlinProcess::secondStartBringsTheFirstToTheFront_data()
{
    QTest::addColumn<QString>("first");
    QTest::newRow("first covered by another window") << "covered";
    QTest::newRow("lock left by a killed Vorlin") << "stale lock";
}

void TestVorlinProcess::secondStartBringsTheFirstToTheFront()
{
    QFETCH(QString, first);
    REQUIRE_DISPLAY();
    Home home;
    home.seenBefore();
    if (first == QLatin1String("stale lock")) {
        Vorlin crashed(home);
        QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(crashed.pid()).size(), 1, 30000);
        crashed.process().kill();
        QVERIFY(crashed.process().waitForFinished(10000));
        QVERIFY(QFile::exists(home.runtimeDir() + QStringLiteral("/vorlin.lock")));
    }

    Vorlin running(home);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(running.pid()).size(), 1, 30000);
    const quint64 window = visibleWindows(running.pid()).first().toULongLong();
    QProcess cover;
    quint64 coverWindow = 0;
    if (first == QLatin1String("covered")) {
        cover.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("800x600+0+0"),
                                                 QStringLiteral("a window over Vorlin")});
        QVERIFY(cover.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(
            (coverWindow =
                 output(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--class"), QStringLiteral("xmessage")})
                     .section(QLatin1Char('\n'), 0, 0)
                     .toULongLong()) != 0,
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(coverWindow, window), 10000);
    }
    // The second start asks the first to show itself and ends at once, with success.
    Vorlin second(home);
    QVERIFY2(second.process().waitForFinished(20000), "the second start did not end");
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(running.pid()), QStringList{QString::number(window)}, 10000);
    if (first == QLatin1String("covered"))
        QTRY_VERIFY_WITH_TIMEOUT(isAbove(window, coverWindow), 10000);
    QCOMPARE(running.process().state(), QProcess::Running);
    QLockFile lock(home.runtimeDir() + QStringLiteral("/vorlin.lock"));
    qint64 holder = 0;
    QString host, application;
    QVERIFY(lock.getLockInfo(&holder, &host, &application));
    QCOMPARE(holder, running.pid());

    if (cover.state() != QProcess::NotRunning) {
        cover.kill();
        cover.waitForFinished(5000);
    }
    QVERIFY(TestEnv::signalProcess(running.pid(), SIGTERM));
    QVERIFY(running.process().waitForFinished(10000));
    QCOMPARE(running.process().exitCode(), 0);
}

void TestVorlinProcess::commandsFromOutsideRecordATake_data()
{
    QTest::addColumn<QString>("via");
    QTest::newRow("vorlin --record, --status, --stop") << "command line";
    QTest::newRow("vorlin --toggle twice") << "toggle";
    QTest::newRow("D-Bus ActivateAction record, stop") << "D-Bus";
}

void TestVorlinProcess::commandsFromOutsideRecordATake()
{
    QFETCH(QString, via);
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    Home home;
    home.seenBefore();
    const QString autosaveDir = home.path(QStringLiteral("autosave"));
    writeAutosaveOptions(home.programDir(), autosaveDir);
    PrivateBus bus(home.path(QString()));
    QVERIFY(bus.isReady());
    home.useBus(bus.address());
    TonePlayer tone(home.path(QString()));
    QVERIFY(tone.isPlaying());

    Vorlin vorlin(home);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows(vorlin.pid()).size(), 1, 30000);
    const QString binary = QStringLiteral(VORLIN_BINARY);
    const QString id = QStringLiteral("io.github.vorlin.Vorlin");
    const auto command = [&](const QString &what) {
        if (what == QLatin1String("--status"))
            return run(home, binary, {what});
        if (via == QLatin1String("toggle"))
            return run(home, binary, {QStringLiteral("--toggle")});
        if (via == QLatin1String("D-Bus"))
            return callBus(home, id, QStringLiteral("/io/github/vorlin/Vorlin"),
                           QStringLiteral("org.freedesktop.Application.ActivateAction"),
                           {what.mid(2), QStringLiteral("[]"), QStringLiteral("{}")});
        return run(home, binary, {what});
    };
    // The name is taken once the window is up.
    if (via == QLatin1String("D-Bus"))
        QTRY_VERIFY_WITH_TIMEOUT(callBus(home, QStringLiteral("org.freedesktop.DBus"),
                                         QStringLiteral("/org/freedesktop/DBus"),
                                         QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {id})
                                     .out.contains(QLatin1String("true")),
                                 10000);
    if (via == QLatin1String("D-Bus")) {
        // An action the entry does not offer is refused, and nothing is done.
        const Ran reset = command(QStringLiteral("--reset"));
        QVERIFY(reset.exitCode != 0);
        QVERIFY2(reset.err.contains(QLatin1String("InvalidArgs")), qPrintable(reset.err));
    }

    Ran status = command(QStringLiteral("--status"));
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.out.startsWith(QLatin1String("idle\t00:00:00\t0\t\n")), qPrintable(status.out));

    // Each command ends once Vorlin carried it out: the take is being recorded when it returns.
    Ran record = command(QStringLiteral("--record"));
    QVERIFY2(record.exitCode == 0, qPrintable(record.err));
    QTRY_COMPARE_WITH_TIMEOUT(home.spools().size(), 2, 10000);
    QTest::qWait(3000);
    status = command(QStringLiteral("--status"));
    QCOMPARE(status.exitCode, 0);
    const QStringList fields = status.out.chopped(1).split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), QStringLiteral("recording"));
    QVERIFY2(fields.at(1) >= QLatin1String("00:00:02") && fields.at(1) <= QLatin1String("00:00:09"),
             qPrintable(fields.at(1)));
    QVERIFY2(fields.at(2).toDouble() > 0.3, qPrintable(fields.at(2)));

    Ran stop = command(QStringLiteral("--stop"));
    QVERIFY2(stop.exitCode == 0, qPrintable(stop.err));
    const QString take = autosaveDir + QStringLiteral("/autos1.wav");
    verifyToneTake(take, 2.0, 9.0);
    status = command(QStringLiteral("--status"));
    QCOMPARE(status.exitCode, 0);
    QVERIFY2(status.out.endsWith(QLatin1Char('\t') + take + QLatin1Char('\n')), qPrintable(status.out));

    QVERIFY(TestEnv::signalProcess(vorlin.pid(), SIGTERM));
    QVERIFY(vorlin.process().waitForFinished(10000));
    QCOMPARE(vorlin.process().exitCode(), 0);
    // Gone: --status says so, and nothing is started for it.
    status = command(QStringLiteral("--status"));
    QCOMPARE(status.exitCode, 3);
    QCOMPARE(status.out, QStringLiteral("not running\n"));
}

void TestVorlinProcess::commandsWithoutARunningVorlin()
{
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    Home home;
    home.seenBefore();
    const QString autosaveDir = home.path(QStringLiteral("autosave"));
    writeAutosaveOptions(home.programDir(), autosaveDir);
    TonePlayer tone(home.path(QString()));
    QVERIFY(tone.isPlaying());

    const QString binary = QStringLiteral(VORLIN_BINARY);
    const Ran usage = run(home, binary, {QStringLiteral("--record"), QStringLiteral("--stop")});
    QCOMPARE(usage.exitCode, 2);
    QVERIFY2(usage.err.contains(QLatin1String("Only one command at a time")), qPrintable(usage.err));

    // None runs: --record starts Vorlin, which records at once.
    Vorlin vorlin(home, QProcess::ForwardedChannels, {QStringLiteral("--record")});
    QTRY_COMPARE_WITH_TIMEOUT(home.spools().size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(run(home, binary, {QStringLiteral("--status")}).out.startsWith(QLatin1String("recording\t")),
                             10000);
    QTest::qWait(2500);
    const Ran stop = run(home, binary, {QStringLiteral("--stop")});
    QVERIFY2(stop.exitCode == 0, qPrintable(stop.err));
    verifyToneTake(autosaveDir + QStringLiteral("/autos1.wav"), 2.0, 9.0);

    // A second start with --show brings the window back and ends; Vorlin goes on.
    const Ran show = run(home, binary, {QStringLiteral("--show")});
    QCOMPARE(show.exitCode, 0);
    QCOMPARE(vorlin.process().state(), QProcess::Running);
    QVERIFY(TestEnv::signalProcess(vorlin.pid(), SIGTERM));
    QVERIFY(vorlin.process().waitForFinished(10000));
    QCOMPARE(vorlin.process().exitCode(), 0);
}

int main(int argc, char **argv)
{
    // Window stacking and the second start's raise are seen through the real X display, not the
    // offscreen platform the other tests use.
    if (!TestEnv::display().isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", TestEnv::display().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestVorlinProcess test;
    return QTest::qExec(&test, argc, argv);
}

// A launcher's action with no Vorlin running: the session bus starts Vorlin from its D-Bus service
// file (the entry is DBusActivatable) and the call is carried out once Vorlin has the name.
void TestVorlinProcess::busStartsVorlinForALauncher()
{
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();
    Home home;
    home.seenBefore();
    const QString autosaveDir = home.path(QStringLiteral("autosave"));
    writeAutosaveOptions(home.programDir(), autosaveDir);
    const QString id = QStringLiteral("io.github.vorlin.Vorlin");
    const QString services = home.path(QStringLiteral("dbus-services"));
    QVERIFY(QDir().mkpath(services));
    QFile service(services + QLatin1Char('/') + id + QStringLiteral(".service"));
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=" + id.toUtf8() + "\nExec=" + QByteArray(VORLIN_BINARY) + "\n");
    service.close();
    const QString folder = home.path(QString());
    home.useBus(QStringLiteral("unix:path=") + folder + QStringLiteral("/bus"));
    PrivateBus bus(folder, services, home.environment());
    QVERIFY(bus.isReady());
    TonePlayer tone(home.path(QString()));
    QVERIFY(tone.isPlaying());

    // Whatever happens below, the Vorlin the bus started does not outlive the test.
    qint64 started = 0;
    const auto endStarted = qScopeGuard([&started] {
        if (started > 0)
            (void)TestEnv::signalProcess(started, SIGKILL);
    });

    const Ran record = callBus(home, id, QStringLiteral("/io/github/vorlin/Vorlin"),
                               QStringLiteral("org.freedesktop.Application.ActivateAction"),
                               {QStringLiteral("record"), QStringLiteral("[]"), QStringLiteral("{}")});
    const Ran owner = callBus(home, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"), {id});
    // "(uint32 1234,)"
    started = owner.out.section(QLatin1Char(' '), 1).section(QLatin1Char(','), 0, 0).toLongLong();
    QVERIFY2(record.exitCode == 0, qPrintable(record.err));
    QVERIFY2(started > 0, qPrintable(owner.out + owner.err));
    QTRY_COMPARE_WITH_TIMEOUT(home.spools().size(), 2, 10000);
    QTest::qWait(2500);
    const QString binary = QStringLiteral(VORLIN_BINARY);
    const Ran stop = run(home, binary, {QStringLiteral("--stop")});
    QVERIFY2(stop.exitCode == 0, qPrintable(stop.err));
    verifyToneTake(autosaveDir + QStringLiteral("/autos1.wav"), 2.0, 9.0);

    QVERIFY(TestEnv::signalProcess(started, SIGTERM));
    QTRY_COMPARE_WITH_TIMEOUT(run(home, binary, {QStringLiteral("--status")}).exitCode, 3, 10000);
    started = 0;
}

#include "tst_vorlinprocess.moc"
