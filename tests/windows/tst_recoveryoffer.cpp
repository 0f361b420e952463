// The offer at start of the takes an earlier run left unsaved. The spools are made by hand as a
// crash leaves them; the answers come from a script.
#include "fakes/heldspoollock.h"
#include "fakes/recorderrig.h"
#include "platform/audio/recoverabletakes.h"
#include "platform/audio/takesidecar.h"
#include "platform/audio/wavfile.h"
#include "windows/recoveryoffer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 44100 Hz, two channels and 16 bits give 4-byte frames and 176400 bytes per second, the figure
// the tests use to build takes of whole seconds.
const WavFile::Format Stereo16{44100, 2, 16};
// No process has this number (it is above any process number limit), so its takes are left over.
constexpr qint64 EndedPid = 0x7FFFFFFE;

// Fills the bytes with a pattern that changes from byte to byte, so a copy that is cut short or
// shifted fails the byte comparisons.
QByteArray audio(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

// Returns an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A spool as a killed Vorlin leaves it: the header a moment behind the data, and its sidecar.
void leaveTake(const QString &spool, const QByteArray &data, const QDateTime &started, qint64 pid = EndedPid)
{
    QFile file(spool);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header claims half the data, rounded down to whole 4-byte frames. For 883002 bytes that
    // is 441501, minus 441501 % 4 = 1, so 441500. A recovery that trusted this header would lose
    // the second half, so the tests that save check the whole data.
    file.write(WavFile::header(Stereo16, data.size() / 2 - data.size() / 2 % 4));
    file.write(data);
    file.close();
    // The sidecar gives the take's format, its start and the process that wrote it. The offer text
    // takes its start time from here.
    TakeSidecar sidecar;
    sidecar.format = Stereo16;
    sidecar.started = started;
    sidecar.lastStarted = started;
    sidecar.captures = 1;
    sidecar.processId = pid;
    QString error;
    QVERIFY2(sidecar.write(TakeSidecar::pathFor(spool), &error), qPrintable(error));
}

} // namespace

class TestRecoveryOffer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test. It builds a fresh rig, an empty spool folder and an offer wired to
    // the rig's prompts, desktop, settings, host and recorder paths, so no spool or scripted
    // answer carries over from one test to the next.
    void init();

    void eachAnswerDoesWhatItSays_data();
    void eachAnswerDoesWhatItSays();
    void savesAsSaveDoesWithMp3Output();
    void takesAreOfferedInTheOrderTheyStarted();
    void takeOfARunningVorlinIsLeftAlone();
    void filesThatCannotBeOfferedAreListedNeverDeleted_data();
    void filesThatCannotBeOfferedAreListedNeverDeleted();
    void endingVorlinEndsTheOffer();
    void offeredOncePerRun();
    void lengthTexts_data();
    void lengthTexts();

private:
    QString spoolPath(const QString &name) const { return m_spools->filePath(name); }
    // Sorted by name, so a take's sidecar (.json) always comes before its spool (.wav) in
    // comparisons.
    QStringList spoolFiles() const { return QDir(m_spools->path()).entryList(QDir::Files, QDir::Name); }

    std::unique_ptr<RecorderRig> m_rig;
    std::unique_ptr<QTemporaryDir> m_spools;
    std::unique_ptr<RecoveryOffer> m_offer;
};

void TestRecoveryOffer::init()
{
    // The C locale keeps numbers in prompt texts, such as "3.9 kB", the same on any machine.
    QLocale::setDefault(QLocale::c());
    m_rig = std::make_unique<RecorderRig>();
    m_rig->set(Opt::OutputWav, true);
    m_rig->set(Opt::OutputWav, true);
    m_spools = std::make_unique<QTemporaryDir>();
    QVERIFY(m_spools->isValid());
    m_offer = std::make_unique<RecoveryOffer>(m_spools->path(), &m_rig->prompts, &m_rig->desktop,
                                              m_rig->settings.get(), &m_rig->host, &m_rig->recorder->paths());
}

// Each row gives the choice made in the offer box, the save dialog's answer, whether a file
// already sits at that place, the answers to any later yes/no questions, the expected fate of the
// spool, and the kinds of prompts asked after the offer.
void TestRecoveryOffer::eachAnswerDoesWhatItSays_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer: "" cancels, "spool" the spool itself
    QTest::addColumn<bool>("existing");  // a file is already where it is saved
    QTest::addColumn<QList<bool>>("answers"); // to the questions after the choice
    QTest::addColumn<QString>("outcome");     // "saved", "kept" or "deleted"
    QTest::addColumn<QStringList>("asked");   // prompt kinds after the offer

    QTest::newRow("save") << int(RecoveryOffer::Save) << "take.wav" << false << QList<bool>{} << "saved"
                          << QStringList{"save"};
    QTest::newRow("save dialog cancelled")
        << int(RecoveryOffer::Save) << "" << false << QList<bool>{} << "kept" << QStringList{"save"};
    QTest::newRow("save over a file, overwrite")
        << int(RecoveryOffer::Save) << "take.wav" << true << QList<bool>{true} << "saved"
        << QStringList{"save", "question"};
    QTest::newRow("save over a file, do not overwrite")
        << int(RecoveryOffer::Save) << "take.wav" << true << QList<bool>{false} << "kept"
        << QStringList{"save", "question"};
    QTest::newRow("save into a folder that is missing")
        << int(RecoveryOffer::Save) << "missing/take.wav" << false << QList<bool>{} << "kept"
        << QStringList{"save", "message"};
    QTest::newRow("save over its own spool") << int(RecoveryOffer::Save) << "spool" << false << QList<bool>{}
                                             << "kept" << QStringList{"save", "message"};
    QTest::newRow("later") << int(RecoveryOffer::Later) << "" << false << QList<bool>{} << "kept"
                           << QStringList{};
    // -1 queues no choice, which the scripted prompts take as the box being closed without an
    // answer.
    QTest::newRow("box closed") << -1 << "" << false << QList<bool>{} << "kept" << QStringList{};
    QTest::newRow("discard, confirmed") << int(RecoveryOffer::Discard) << "" << false << QList<bool>{true}
                                        << "deleted" << QStringList{"question"};
    QTest::newRow("discard, thought better of it") << int(RecoveryOffer::Discard) << "" << false
                                                   << QList<bool>{false} << "kept" << QStringList{"question"};
}

void TestRecoveryOffer::eachAnswerDoesWhatItSays()
{
    QFETCH(int, choice);
    QFETCH(QString, saveAs);
    QFETCH(bool, existing);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, outcome);
    QFETCH(QStringList, asked);

    const QString spool = spoolPath(QStringLiteral("vorlin-take-AbC123.wav"));
    // 5 * 176400 + 1002 = 883002 bytes. Whole frames come to 883000 bytes, and the last 2 bytes
    // are half a frame.
    const QByteArray data = audio(5 * 176400 + 1002); // 5 s, and a frame cut short by the crash
    const QDateTime started(QDate(2024, 5, 1), QTime(9, 30, 0), Qt::UTC);
    leaveTake(spool, data, started);
    const QByteArray spoolBytes = readAll(spool);

    QString dest;
    // "spool" aims the save at the spool file itself. An empty answer leaves dest empty, which the
    // dialog returns as a cancel.
    if (saveAs == QLatin1String("spool"))
        dest = spool;
    else if (!saveAs.isEmpty())
        dest = m_rig->dir.filePath(saveAs);
    if (existing) {
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    // With no choice queued, the offer box reports that it was closed.
    if (choice >= 0)
        m_rig->prompts.choices << choice;
    // A file name is queued even for rows that never open the save dialog, and then it goes
    // unused.
    m_rig->prompts.fileNames << dest;
    m_rig->prompts.answers = answers;

    m_offer->offer();

    // The offer, with the take's start in local time and its length.
    const QList<ScriptedPrompts::Asked> &prompts = m_rig->prompts.asked;
    QVERIFY(!prompts.isEmpty());
    QCOMPARE(prompts.first().kind, QStringLiteral("choice"));
    QCOMPARE(prompts.first().text, QStringLiteral("Vorlin found a recording that was not saved: started ") +
                                       started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                       QStringLiteral(", 5 s. Save it now?"));
    QCOMPARE(prompts.first().buttons, (QStringList{"&Save", "&Later", "&Discard"}));
    QStringList kinds;
    // Collects the kinds of every prompt after the first, which is the offer box itself.
    for (qsizetype i = 1; i < prompts.size(); ++i)
        kinds << prompts.at(i).kind;
    QCOMPARE(kinds, asked);
    // A failed save, whether it was into a missing folder or onto its own spool, has to tell the
    // user that the take stays for the next start.
    if (saveAs == QLatin1String("spool") || saveAs.startsWith(QLatin1String("missing")))
        QVERIFY2(
            prompts.last().text.contains(QLatin1String("It is kept and offered again at the next start.")),
            qPrintable(prompts.last().text));

    const QStringList both{QFileInfo(TakeSidecar::pathFor(spool)).fileName(), QFileInfo(spool).fileName()};
    // A kept take leaves the spool and its sidecar byte for byte as they were, leaves any older
    // file at the destination untouched, and makes no host call.
    if (outcome == QLatin1String("kept")) {
        QCOMPARE(spoolFiles(), both);
        QCOMPARE(readAll(spool), spoolBytes);
        if (existing)
            QCOMPARE(readAll(dest), QByteArray("an older file"));
        QVERIFY(m_rig->host.calls.isEmpty());
        return;
    }
    // Both a save and a discard remove the spool and its sidecar.
    QCOMPARE(spoolFiles(), QStringList());
    if (outcome == QLatin1String("deleted"))
        return;

    // Saved: every whole frame of the take, in a plain WAV file; then on as Save goes.
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(dest, &info, &samples));
    QCOMPARE(info.format, Stereo16);
    // The saved file holds 883000 bytes, every whole frame. The size written in the header is
    // ignored, and the trailing half frame is dropped.
    QCOMPARE(samples, data.left(data.size() - data.size() % 4));
    QCOMPARE(m_rig->recorder->paths().LastSavedPath, dest);
    QCOMPARE(m_rig->recorder->paths().LastSavedDir, QFileInfo(dest).absolutePath());
    QCOMPARE(m_rig->host.calls, QStringList{"showWavPostSaveWindow"});
    // The save dialog has to open in the same folder that the rig's ordinary Save uses.
    QCOMPARE(prompts.at(1).directory, m_rig->dir.path()); // the save dialog starts where Save's does
}

// With MP3 output on, a recovered save goes on the way Save does. The encoder runs on the saved
// WAV and writes an MP3 beside it, with ".wav" replaced by ".mp3", and then the conversion window
// is shown.
void TestRecoveryOffer::savesAsSaveDoesWithMp3Output()
{
    m_rig->set(Opt::OutputWav, false);
    m_rig->set(Opt::OutputMp3, true);
    const QString spool = spoolPath(QStringLiteral("vorlin-take-mp3mp3.wav"));
    leaveTake(spool, audio(176400), QDateTime::currentDateTimeUtc().addSecs(-100));
    const QString dest = m_rig->dir.filePath(QStringLiteral("song.take.wav"));
    m_rig->prompts.choices << RecoveryOffer::Save;
    m_rig->prompts.fileNames << dest;

    m_offer->offer();

    QVERIFY(QFile::exists(dest));
    const QString mp3 = m_rig->dir.filePath(QStringLiteral("song.take.mp3"));
    QCOMPARE(m_rig->host.calls,
             (QStringList{QStringLiteral("runencoder|") + m_rig->options->encoderPreset() + QLatin1Char('|') +
                              dest + QLatin1Char('|') + mp3,
                          QStringLiteral("watchencoder|") + dest, QStringLiteral("showConversionWindow")}));
    QCOMPARE(m_rig->recorder->paths().LastMp3Path, mp3);
    QCOMPARE(m_rig->recorder->paths().LastMp3Dir, m_rig->dir.path());
    QCOMPARE(spoolFiles(), QStringList());
}

// The take started an hour ago (65 s long) is offered before the one started a minute ago (3 s),
// and Later keeps it. The 3 s take is discarded after the confirming question, so there are three
// prompts. The empty take is removed without any prompt, which leaves only bbbbbb's two files.
void TestRecoveryOffer::takesAreOfferedInTheOrderTheyStarted()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    leaveTake(spoolPath(QStringLiteral("vorlin-take-aaaaaa.wav")), audio(3 * 176400), now.addSecs(-60));
    leaveTake(spoolPath(QStringLiteral("vorlin-take-bbbbbb.wav")), audio(176400 * 65), now.addSecs(-3600));
    // An empty take holds nothing to give back.
    leaveTake(spoolPath(QStringLiteral("vorlin-take-cccccc.wav")), QByteArray(), now.addSecs(-7200));
    m_rig->prompts.choices << RecoveryOffer::Later << RecoveryOffer::Discard;
    m_rig->prompts.answers << true;

    m_offer->offer();

    const QStringList texts = m_rig->prompts.texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts.at(0).endsWith(QLatin1String(", 1 min 5 s. Save it now?")), qPrintable(texts.at(0)));
    QVERIFY2(texts.at(1).endsWith(QLatin1String(", 3 s. Save it now?")), qPrintable(texts.at(1)));
    QCOMPARE(texts.at(2), RecoveryOffer::discardText());
    QCOMPARE(spoolFiles(), (QStringList{"vorlin-take-bbbbbb.json", "vorlin-take-bbbbbb.wav"}));
}

void TestRecoveryOffer::takeOfARunningVorlinIsLeftAlone()
{
    // This test's own process stands for a Vorlin that is still recording its take.
    const QString spool = spoolPath(QStringLiteral("vorlin-take-inuse1.wav"));
    // The take carries this process's own id, and the lock below is held on its spool, as a
    // recording in progress would hold it.
    leaveTake(spool, audio(176400), QDateTime::currentDateTimeUtc(), QCoreApplication::applicationPid());
    const HeldSpoolLock recording(spool);
    QVERIFY(recording.isHeld());
    const QByteArray before = readAll(spool);
    m_offer->offer();
    // No prompt at all is shown, and neither file is changed or removed.
    QVERIFY(m_rig->prompts.asked.isEmpty());
    QCOMPARE(readAll(spool), before);
    QCOMPARE(spoolFiles().size(), 2);
}

void TestRecoveryOffer::filesThatCannotBeOfferedAreListedNeverDeleted_data()
{
    QTest::addColumn<bool>("openFolder");
    QTest::newRow("folder opened") << true;
    QTest::newRow("left as they are") << false;
}

// Files that cannot be offered get a single warning question after the offers. Its answer only
// decides whether the spool folder is opened, and none of those files is ever touched.
void TestRecoveryOffer::filesThatCannotBeOfferedAreListedNeverDeleted()
{
    QFETCH(bool, openFolder);
    // Without a sidecar or a header, with a sidecar that is not Vorlin's, and a headerless spool of
    // old.
    QFile foreign(spoolPath(QStringLiteral("vorlin-take-foreig.wav")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write(audio(4000));
    foreign.close();
    QFile other(spoolPath(QStringLiteral("vorlin-take-othera.wav")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(audio(3000));
    other.close();
    QFile otherSidecar(spoolPath(QStringLiteral("vorlin-take-othera.json")));
    QVERIFY(otherSidecar.open(QIODevice::WriteOnly));
    otherSidecar.write("{\"application\": \"Something else\"}");
    otherSidecar.close();
    QFile old(spoolPath(QStringLiteral("vorlin-take-oldold.pcm")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(audio(2 * 1024 * 1024));
    old.close();
    // And a take that can be offered, kept for later.
    leaveTake(spoolPath(QStringLiteral("vorlin-take-good01.wav")), audio(176400),
              QDateTime::currentDateTimeUtc());
    const QStringList before = spoolFiles();
    m_rig->prompts.choices << RecoveryOffer::Later;
    // This answer goes to the warning question: true opens the spool folder through the desktop,
    // false does not.
    m_rig->prompts.answers << openFolder;

    m_offer->offer();

    // The offer of the good take, then one notice naming each of the others with its size.
    QCOMPARE(m_rig->prompts.asked.size(), 2);
    QCOMPARE(m_rig->prompts.asked.at(0).kind, QStringLiteral("choice"));
    const ScriptedPrompts::Asked notice = m_rig->prompts.asked.at(1);
    QCOMPARE(notice.kind, QStringLiteral("question"));
    QCOMPARE(notice.icon, Prompts::Icon::Warning);
    QVERIFY2(notice.text.startsWith(
                 QLatin1String("These files among the unsaved recordings cannot be offered back:\n\n")),
             qPrintable(notice.text));
    // Sizes are shown in units of 1024 bytes with one decimal: 4000 bytes is 3.9 kB, 3000 bytes is
    // 2.9 kB, and 2 * 1024 * 1024 bytes is 2.0 MB.
    for (const char *line : {"vorlin-take-foreig.wav (3.9 kB): it has no description",
                             "vorlin-take-othera.wav (2.9 kB): its description is not Vorlin's",
                             "vorlin-take-oldold.pcm (2.0 MB): a take of an earlier version"})
        QVERIFY2(notice.text.contains(QLatin1String(line)), qPrintable(notice.text));
    QVERIFY(!notice.text.contains(QLatin1String("good01")));
    QVERIFY2(
        notice.text.endsWith(QStringLiteral("Vorlin leaves them as they are in %1. Open that folder now?")
                                 .arg(m_spools->path())),
        qPrintable(notice.text));
    QCOMPARE(m_rig->desktop.folders, openFolder ? QStringList{m_spools->path()} : QStringList());
    QCOMPARE(spoolFiles(), before);
}

// The first prompt calls stop(), and the queued Discard is never acted on. The second take is not
// offered, so all four files, two spools and their sidecars, remain.
void TestRecoveryOffer::endingVorlinEndsTheOffer()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    leaveTake(spoolPath(QStringLiteral("vorlin-take-first1.wav")), audio(176400), now.addSecs(-20));
    leaveTake(spoolPath(QStringLiteral("vorlin-take-secnd2.wav")), audio(176400), now.addSecs(-10));
    // A signal ends Vorlin while the first offer is open: its box closes without an answer.
    m_rig->prompts.onPrompt = [this](const ScriptedPrompts::Asked &) { m_offer->stop(); };
    m_rig->prompts.choices << RecoveryOffer::Discard;
    m_rig->prompts.answers << true;

    m_offer->offer();

    QCOMPARE(m_rig->prompts.asked.size(), 1);
    QCOMPARE(spoolFiles().size(), 4);
}

// offerSoon() does nothing at once. Two calls before the event loop runs still give a single
// offer, and a call after the offer has started is ignored.
void TestRecoveryOffer::offeredOncePerRun()
{
    leaveTake(spoolPath(QStringLiteral("vorlin-take-once01.wav")), audio(176400),
              QDateTime::currentDateTimeUtc());
    QVERIFY(!m_offer->hasStarted());
    m_offer->offerSoon();
    m_offer->offerSoon();
    QVERIFY(m_rig->prompts.asked.isEmpty()); // from the event loop, once the window is drawn
    QTRY_COMPARE(m_rig->prompts.asked.size(), 1);
    m_offer->offerSoon();
    QTest::qWait(50);
    QCOMPARE(m_rig->prompts.asked.size(), 1); // Later means the next start
}

// Lengths are rounded to the nearest second: 400 ms becomes 0 s and 9600 ms becomes 10 s. Larger
// units keep their zero parts, as in "1 min 0 s" and "2 h 0 min 7 s".
void TestRecoveryOffer::lengthTexts_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << qint64(400) << "0 s";
    QTest::newRow("rounded") << qint64(9600) << "10 s";
    QTest::newRow("a minute") << qint64(60000) << "1 min 0 s";
    QTest::newRow("hours") << qint64((2 * 3600 + 7) * 1000) << "2 h 0 min 7 s";
}

void TestRecoveryOffer::lengthTexts()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(RecoveryOffer::lengthText(ms), text);
}

QTEST_MAIN(TestRecoveryOffer)
#include "tst_recoveryoffer.moc"
