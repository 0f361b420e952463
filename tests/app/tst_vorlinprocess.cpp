// The installed program as a user starts it: on a display, with a sound server, ended by the
// session's signals.
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestVorlinProcess : public QObject
{
    Q_OBJECT
private slots:
    void endsInOrderOnSignal_data();
    void endsInOrderOnSignal();
    void hotkeysRecordAnAutosavedTake();
};

void TestVorlinProcess::endsInOrderOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (logout)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TestVorlinProcess::endsInOrderOnSignal()
{
    QFETCH(int, signalNumber);
    REQUIRE_DISPLAY();
    REQUIRE_SOUND_SERVER();

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), TestEnv::display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const QString programDir = home.filePath(QStringLiteral("data/vorlin"));

    QProcess vorlin;
    vorlin.setProcessEnvironment(env);
    vorlin.setProcessChannelMode(QProcess::ForwardedChannels);
    vorlin.start(QStringLiteral(VORLIN_BINARY), {});
    QVERIFY(vorlin.waitForStarted(10000));
    // The first-run marker is written during the load: from then on the window is up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(programDir + QStringLiteral("/first.INI")), 30000);
    // The source wizard's test sound is put in the program's folder at the start.
    QVERIFY(QFile::exists(programDir + QStringLiteral("/test.wav")));
    QTest::qWait(500);

    ::kill(pid_t(vorlin.processId()), signalNumber);
    QVERIFY2(vorlin.waitForFinished(10000), "Vorlin did not end within 10 s of the signal");
    QCOMPARE(vorlin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vorlin.exitCode(), 0);
    for (const char *name : {"vrsettings.INI", "settings9.INI", "settingsxy.INI"}) {
        QFile f(programDir + QLatin1Char('/') + QLatin1String(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), name);
        QVERIFY2(f.readAll().endsWith("\r\n"), name);
    }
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

    ::kill(pid_t(vorlin.processId()), SIGTERM);
    QVERIFY(vorlin.waitForFinished(10000));
    QCOMPARE(vorlin.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestVorlinProcess)
#include "tst_vorlinprocess.moc"
