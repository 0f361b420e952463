/*
 * Checks PulseSoundSources against a live sound server: it lists sources and sink monitors,
 * follows outputs loaded and unloaded while it runs, reads and sets the default input, measures a
 * level for each input, and copes with having no server at all. Tests that need an output of their
 * own load a null sink through pactl and remember its module, so that cleanupTestCase can unload
 * whatever is still loaded. cleanup runs after every test function: it stops the tone player and
 * makes the test source the server's default again. Sink names carry the process number, so each
 * run's sinks have names of their own.
 */
#include "platform/audio/pulsesoundsources.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The sound server's inputs as the source wizard lists them, on the private server of `make test`.
// The test loads outputs of its own and sets the server's default back when it ends.
class TestPulseSoundSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void listsInputsAndMonitorsByTheirOutput();
    void followsInputsThatComeAndGo();
    void setsTheServersDefault();
    void levelsFollowEachInputsSound();
    void noServer();

private:
    // Returns what pactl gives back for load-module, which the tests then pass to unload-module;
    // an empty result means the load failed, and such a result is not recorded.
    QString loadSink(const QString &name);
    void startTone(const QString &sink);

    // Holds the tone file; noServer also builds its socket path inside it, at a name where nothing
    // exists.
    QTemporaryDir m_dir;
    QString m_tone;
    // Modules loaded by this test case and not yet unloaded; a test that unloads one itself must
    // take it out of this list, or cleanupTestCase unloads it a second time.
    QStringList m_modules;
    // The paplay process playing the tone, if one is running; cleanup kills it so that no sound
    // carries into the next test.
    std::unique_ptr<QProcess> m_player;
};

namespace {

const QString TestSource = QStringLiteral("vorlin_test_source");

// The pointer points into the list passed in, so it is valid only while that list lives; where a
// temporary list is passed, the pointer is used within the same expression.
const SoundSources::Input *find(const QList<SoundSources::Input> &inputs, const QString &name)
{
    for (const SoundSources::Input &input : inputs) {
        if (input.name == name)
            return &input;
    }
    return nullptr;
}

} // namespace

void TestPulseSoundSources::initTestCase()
{
    REQUIRE_SOUND_SERVER();
    // The tone file is made once and shared by every test that plays it through startTone.
    m_tone = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(TestEnv::makeTone(m_tone, 1000, 30, 0.5));
}

void TestPulseSoundSources::cleanup()
{
    if (m_player) {
        m_player->kill();
        m_player->waitForFinished(5000);
        m_player.reset();
    }
    // Runs after every test function, so a default changed by setsTheServersDefault does not carry
    // over into listsInputsAndMonitorsByTheirOutput, which expects the test source.
    TestEnv::pactl({QStringLiteral("set-default-source"), TestSource});
}

void TestPulseSoundSources::cleanupTestCase()
{
    for (const QString &module : std::as_const(m_modules))
        TestEnv::pactl({QStringLiteral("unload-module"), module});
}

QString TestPulseSoundSources::loadSink(const QString &name)
{
    const QString module = TestEnv::pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                           QStringLiteral("sink_name=") + name,
                                           QStringLiteral("sink_properties=device.description=") + name});
    if (!module.isEmpty())
        m_modules << module;
    return module;
}

void TestPulseSoundSources::startTone(const QString &sink)
{
    m_player = std::make_unique<QProcess>();
    // paplay plays into the given sink, so the tone is heard on that sink's monitor.
    m_player->start(QStringLiteral("paplay"), {QStringLiteral("--device=") + sink, m_tone});
    QVERIFY(m_player->waitForStarted(5000));
}

void TestPulseSoundSources::listsInputsAndMonitorsByTheirOutput()
{
    PulseSoundSources sources;
    QVERIFY(sources.isAvailable());
    const QList<SoundSources::Input> inputs = sources.inputs();
    const SoundSources::Input *source = find(inputs, TestSource);
    QVERIFY(source);
    QCOMPARE(source->description, QStringLiteral("VorlinTestSource"));
    QVERIFY(!source->isMonitor);
    QVERIFY(source->monitorOf.isEmpty());
    // A sink's monitor is named after the sink with .monitor appended, and its monitorOf holds the
    // sink's description (VorlinTestSink), not the sink's name.
    const SoundSources::Input *monitor = find(inputs, QStringLiteral("vorlin_test_sink.monitor"));
    QVERIFY(monitor);
    QVERIFY(monitor->isMonitor);
    QCOMPARE(monitor->monitorOf, QStringLiteral("VorlinTestSink"));
    QCOMPARE(sources.defaultInput(), TestSource);
}

void TestPulseSoundSources::followsInputsThatComeAndGo()
{
    PulseSoundSources sources;
    QSignalSpy changed(&sources, &SoundSources::changed);
    const QString sink = QStringLiteral("vorlin_sources_come_%1").arg(QCoreApplication::applicationPid());
    const QString module = loadSink(sink);
    QVERIFY(!module.isEmpty());
    // The list follows the server's events, which only arrive while events are processed;
    // QTRY_VERIFY processes them while it waits.
    QTRY_VERIFY(find(sources.inputs(), sink + QStringLiteral(".monitor")));
    // loadSink gives the sink a description equal to its name, so here monitorOf matches the sink
    // name.
    QCOMPARE(find(sources.inputs(), sink + QStringLiteral(".monitor"))->monitorOf, sink);
    QVERIFY(changed.count() >= 1);

    bool ok = false;
    TestEnv::pactl({QStringLiteral("unload-module"), module}, &ok);
    QVERIFY(ok);
    // Already unloaded here, so it is taken out of the list that cleanupTestCase unloads.
    m_modules.removeAll(module);
    QTRY_VERIFY(!find(sources.inputs(), sink + QStringLiteral(".monitor")));
    // The other inputs stay listed when one goes away.
    QVERIFY(find(sources.inputs(), TestSource));
}

void TestPulseSoundSources::setsTheServersDefault()
{
    const QString sink = QStringLiteral("vorlin_sources_default_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(!loadSink(sink).isEmpty());
    const QString monitor = sink + QStringLiteral(".monitor");
    PulseSoundSources sources;
    // The new monitor has to be listed before it can be chosen as the default.
    QTRY_VERIFY(find(sources.inputs(), monitor));

    QVERIFY(sources.setDefaultInput(monitor));
    // PipeWire acknowledges at once and its session manager makes the choice the default a moment
    // later; the server's change event then brings it here.
    QTRY_COMPARE(sources.defaultInput(), monitor);
    QTRY_COMPARE(TestEnv::pactl({QStringLiteral("get-default-source")}), monitor);

    // Another program changing it is seen too.
    bool ok = false;
    TestEnv::pactl({QStringLiteral("set-default-source"), TestSource}, &ok);
    QVERIFY(ok);
    QTRY_COMPARE(sources.defaultInput(), TestSource);

    // An unknown name is refused, and neither this object's default nor the server's default
    // changes.
    QVERIFY(!sources.setDefaultInput(QStringLiteral("vorlin_no_such_source")));
    QCOMPARE(sources.defaultInput(), TestSource);
    QCOMPARE(TestEnv::pactl({QStringLiteral("get-default-source")}), TestSource);
}

void TestPulseSoundSources::levelsFollowEachInputsSound()
{
    const QString loud = QStringLiteral("vorlin_sources_loud_%1").arg(QCoreApplication::applicationPid());
    const QString quiet = QStringLiteral("vorlin_sources_quiet_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(!loadSink(loud).isEmpty());
    QVERIFY(!loadSink(quiet).isEmpty());
    PulseSoundSources sources;
    QTRY_VERIFY(find(sources.inputs(), quiet + QStringLiteral(".monitor")));
    // Before levels are watched, takeLevel gives 0 even for a known input.
    QCOMPARE(sources.takeLevel(loud + QStringLiteral(".monitor")), 0.0f); // not measured yet

    sources.setLevelsWatched(true);
    startTone(loud);
    // A half-scale sine: its peaks are at 0.5.
    float level = 0.0f;
    // Each poll keeps the largest level seen so far, so one poll that catches a low moment does
    // not end the wait; the bounds 0.4 and 0.6 are either side of the tone's 0.5 peak.
    QTRY_VERIFY((level = std::max(level, sources.takeLevel(loud + QStringLiteral(".monitor")))) > 0.4f);
    QVERIFY(level < 0.6f);
    // Nothing plays into the quiet sink, so its monitor stays at 0 while the loud one is measured.
    QCOMPARE(sources.takeLevel(quiet + QStringLiteral(".monitor")), 0.0f);

    sources.setLevelsWatched(false);
    // A level gathered before watching stopped may still be waiting; this call takes it, so the
    // next call shows that nothing new is gathered.
    sources.takeLevel(loud + QStringLiteral(".monitor"));
    QCOMPARE(sources.takeLevel(loud + QStringLiteral(".monitor")), 0.0f);
}

void TestPulseSoundSources::noServer()
{
    const QByteArray saved = qgetenv("PULSE_SERVER");
    // Points the client library at a socket path where nothing listens; the variable is restored
    // right after construction, and the object still reports no server, so the connection is made
    // while it is being built.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath(QStringLiteral("absent"))));
    PulseSoundSources sources;
    qputenv("PULSE_SERVER", saved);
    QVERIFY(!sources.isAvailable());
    QVERIFY(sources.inputs().isEmpty());
    QVERIFY(sources.defaultInput().isEmpty());
    QVERIFY(!sources.setDefaultInput(TestSource));
    // Without a server, watching levels is accepted but every level stays at 0.
    sources.setLevelsWatched(true);
    QCOMPARE(sources.takeLevel(TestSource), 0.0f);
}

QTEST_GUILESS_MAIN(TestPulseSoundSources)
#include "tst_pulsesoundsources.moc"
