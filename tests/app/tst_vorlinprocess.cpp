// The installed program as a user starts it: on a display, with a sound server, ended by the
// session's signals.
#include "testenv.h"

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

QTEST_GUILESS_MAIN(TestVorlinProcess)
#include "tst_vorlinprocess.moc"
