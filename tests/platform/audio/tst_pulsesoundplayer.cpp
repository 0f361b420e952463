#include "platform/audio/pulsesoundplayer.h"
#include "platform/audio/pulsesoundsources.h"
#include "platform/audio/wavfile.h"
#include "wizards/testsound.h"

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Short sounds on the private sound server of `make test`: they play into the default output (the
// test sink) without the caller waiting, and what cannot be played stays silent.
class TestPulseSoundPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsTheChimeWithoutWaiting();
    void silentOnWhatCannotBePlayed_data();
    void silentOnWhatCannotBePlayed();
    void compiledInSoundsPlay();

private:
    QTemporaryDir m_dir;
};

namespace {

const QString TestSinkMonitor = QStringLiteral("vorlin_test_sink.monitor");

} // namespace

void TestPulseSoundPlayer::initTestCase()
{
    REQUIRE_SOUND_SERVER();
    Q_INIT_RESOURCE(vorlin);
    QVERIFY(TestSound::install(m_dir.path()));
}

void TestPulseSoundPlayer::playsTheChimeWithoutWaiting()
{
    PulseSoundSources listener;
    listener.setLevelsWatched(true);
    QTRY_COMPARE(listener.takeLevel(TestSinkMonitor), 0.0f);

    PulseSoundPlayer player;
    player.play(TestSound::path(m_dir.path()));
    // The chime lasts almost two seconds; play() came back long before its end.
    QVERIFY(player.isPlaying());
    float level = 0.0f;
    QTRY_VERIFY((level = std::max(level, listener.takeLevel(TestSinkMonitor))) > 0.3f);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);

    // Played again, it starts from the beginning; a new sound ends the one still playing.
    player.play(TestSound::path(m_dir.path()));
    QVERIFY(player.isPlaying());
    player.play(TestSound::path(m_dir.path()));
    QVERIFY(player.isPlaying());
    player.stop();
    QVERIFY(!player.isPlaying());
}

void TestPulseSoundPlayer::silentOnWhatCannotBePlayed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("soxEncoding");
    QTest::newRow("missing") << QByteArray() << QStringList();
    QTest::newRow("not a WAV file") << QByteArray("this is no sound\n") << QStringList();
    QTest::newRow("a header cut short") << QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16) << QStringList();
    // WAV files, but not in a sample format the player takes.
    QTest::newRow("float samples") << QByteArray() << QStringList{"-e", "floating-point", "-b", "32"};
    QTest::newRow("24-bit samples") << QByteArray() << QStringList{"-e", "signed-integer", "-b", "24"};
}

void TestPulseSoundPlayer::silentOnWhatCannotBePlayed()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, soxEncoding);
    const QString path = m_dir.filePath(QStringLiteral("odd.wav"));
    QFile::remove(path);
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else if (!soxEncoding.isEmpty()) {
        QProcess sox;
        sox.start(QStringLiteral("sox"), QStringList{"-n", "-r", "44100", "-c", "1"} + soxEncoding +
                                             QStringList{path, "synth", "0.5", "sine", "440"});
        QVERIFY(sox.waitForFinished(30000) && sox.exitCode() == 0);
    }
    PulseSoundPlayer player;
    player.play(path);
    QVERIFY(!player.isPlaying());
}

void TestPulseSoundPlayer::compiledInSoundsPlay()
{
    // The buttons' sounds are resources in a sample format the player takes.
    for (const char *name : {":/sounds/click.wav", ":/sounds/over.wav"}) {
        QFile file(QString::fromLatin1(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        WavFile::Info info;
        QVERIFY2(WavFile::readHeader(&file, &info), name);
        QCOMPARE(info.formatTag, 1);
        QVERIFY(info.format.bitsPerSample == 8 || info.format.bitsPerSample == 16);
    }
    // A click lasts a few milliseconds, too short to catch playing; the chime is played by its
    // resource name instead.
    PulseSoundPlayer player;
    player.play(QStringLiteral(":/sounds/test.wav"));
    QVERIFY(player.isPlaying());
    player.stop();
    // A resource that is not there is silent.
    player.play(QStringLiteral(":/sounds/none.wav"));
    QVERIFY(!player.isPlaying());
    player.play(QString());
    QVERIFY(!player.isPlaying());
}

QTEST_GUILESS_MAIN(TestPulseSoundPlayer)
#include "tst_pulsesoundplayer.moc"
