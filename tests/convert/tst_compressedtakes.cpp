// A take recorded on the private sound server and saved as MP3, FLAC or Opus, as a user does it:
// the compressed file holds the tone for as long as the WAV, and carries its tags.
#include "app/mainwindow.h"
#include "app/session.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "convert/encoderrunner.h"
#include "convert/encodertestkit.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "options/optionsstore.h"
#include "platform/audio/wavfile.h"
#include "testenv.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

using namespace EncoderTestKit;
using namespace Qt::StringLiterals;

// Qt Test fixture with a single data-driven test: QTEST_MAIN runs every row added by the _data
// slot through the test slot once, with a fresh session each time.
class TestCompressedTakes : public QObject
{
    Q_OBJECT
private slots:
    void savedTakeBecomesChosenFormat_data();
    void savedTakeBecomesChosenFormat();
};

// Each row gives the format name as the status panel and the conversion window spell it, and the
// extension of the file the encoder writes beside the WAV.
void TestCompressedTakes::savedTakeBecomesChosenFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("extension");
    QTest::newRow("FLAC") << u"FLAC"_s << u".flac"_s;
    QTest::newRow("Opus") << u"Opus"_s << u".opus"_s;
    QTest::newRow("MP3 with tags") << u"MP3"_s << u".mp3"_s;
}

void TestCompressedTakes::savedTakeBecomesChosenFormat()
{
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, format);
    QFETCH(QString, extension);
    MainWindowRig rig{MainWindowRig::Sound::Server};
    // The settings go in before rig.make(), so the session is built with them; WAV tagging is
    // turned on so the RIFF checks at the end have something to find.
    rig.settings.values.insert(u"Recording/CompressedFormat"_s, format);
    rig.settings.values.insert(u"Recording/TagMp3Files"_s, true);
    rig.settings.values.insert(u"Recording/TagWavFiles"_s, true);
    const std::unique_ptr<Session> session = rig.make();
    OptionsStore *options = session->options();
    // The compressed copy is asked for and delete-after-convert is off, so the WAV stays on disk
    // to be measured against the compressed file.
    options->setOption(Opt::OutputMp3, true);
    options->setOption(Opt::DeleteWavAfterMp3, 0);
    QCOMPARE(session->statusPanel()->LCD4()->lineText(3), u" Format: Wav and "_s + format);

    // The tone is already playing half a second before recording starts, so the whole take holds
    // it.
    TonePlayer tone(rig.dir.path());
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    session->button(u"Command2"_s)->click();
    QCOMPARE(session->statusPanel()->LCD1()->lineText(2), u" Now Recording"_s);
    QTest::qWait(2500);
    session->button(u"Command3"_s)->click();
    // The start time is read once recording has stopped; it is what the date tag in both files
    // must show.
    const QDateTime started = session->recorder()->takeStartTime();

    // The conversion window waits for its user: it is closed once the watch has seen the end.
    ConversionStatus *status = session->encoderRunner()->status();
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        const QString line = status->lineText(2);
        if (modal && (line.endsWith(u"Done"_s) || line.endsWith(u"Failed"_s))) {
            shown = line;
            modal->close();
        }
    });
    closer.start(50);
    const QString wav = rig.dir.filePath(u"Take ä one.wav"_s);
    // The save prompt gets a name with a space and a non-ASCII letter, so the name must survive
    // the encoder's command line.
    rig.prompts.fileNames << wav;
    session->button(u"command5"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 60000);
    // A Failed line also ends the wait above, so the exact text tells the two apart.
    QCOMPARE(shown, u"Currently converting Wav to "_s + format + u".........Done"_s);

    WavAnalysis take;
    QVERIFY2(take.load(wav), qPrintable(take.error()));
    const QString compressed = rig.dir.filePath(u"Take ä one"_s + extension);
    const CompressedFileFacts facts = readCompressedFile(compressed, rig.dir.path());
    QVERIFY2(qAbs(facts.seconds - take.seconds()) < 0.05,
             qPrintable(u"%1 s against the WAV's %2 s"_s.arg(facts.seconds).arg(take.seconds())));
    // The third argument is the take's length in 44.1 kHz frames less 0.6 s; for a 2.5 s take that
    // is 44100 × 1.9 = 83790.
    const WavAnalysis::Tone heard = take.tone(0, 22050, qint64(44100 * (take.seconds() - 0.6)));
    QVERIFY2(qAbs(facts.peak - heard.peak) < 0.1,
             qPrintable(u"%1 against the WAV's %2"_s.arg(facts.peak).arg(heard.peak)));

    const QString date = started.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
    // Both sides are lowercased, so the case of the tag keys does not matter.
    const QString comments = facts.comments.toLower();
    QVERIFY2(comments.contains(u"title=take ä one"_s), qPrintable(facts.comments));
    QVERIFY2(comments.contains(date.toLower()), qPrintable(date + u" in "_s + facts.comments));

    // The WAV names itself the same way, after its samples.
    QFile file(wav);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The INAM tag lies after the data chunk, past the samples.
    QVERIFY(bytes.indexOf("INAM") > bytes.indexOf("data"));
    // Each tag value ends in a NUL; the title is stored as UTF-8, the date, all ASCII, as Latin-1.
    QVERIFY(bytes.contains(QByteArray(u"Take ä one"_s.toUtf8() + '\0')));
    QVERIFY(bytes.contains(QByteArray(date.toLatin1() + '\0')));

}

QTEST_MAIN(TestCompressedTakes)
#include "tst_compressedtakes.moc"
