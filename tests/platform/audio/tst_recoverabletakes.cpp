/*
 * Tests RecoverableTakes, which looks in a spool folder for files named like vorlin-take-… (.wav
 * spools and older headerless .pcm ones), gives each a state (recoverable, in use or damaged) and
 * repairs, saves or discards it. init() gives every test function an empty temporary folder, and
 * the spools are written by hand: a header from WavFile::spoolHeader (or an older or broken one),
 * then raw data, next to a sidecar from TakeSidecar. The sidecar's process number is this test
 * (which counts as a running Vorlin), a process that has ended, or a running sleep. A
 * HeldSpoolLock plays a recorder still writing the spool. Listing, failed operations and
 * operations on takes in use are checked to leave every file on disk as it was.
 */
#include "platform/audio/recoverabletakes.h"

#include "fakes/heldspoollock.h"
#include "platform/audio/takesidecar.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

#include <memory>

// Takes left in the spool folder, as a crash, a kill or a power cut leaves them: found, measured,
// repaired, saved and discarded, and never touched when they are not Vorlin's or still recorded.
// The spools here are made by hand, byte for byte, so that every kind of leftover can be shown.
class TestRecoverableTakes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void listsWhatIsLeft_data();
    void listsWhatIsLeft();
    void listsInTheOrderTakesStarted();
    void repairedSpoolStatesTheAudioPresent();
    void savesAPlainWav_data();
    void savesAPlainWav();
    void failedSaveLeavesNothing();
    void takesInUseAreLeftAlone();
    void discardRemovesSpoolAndSidecar();
    void tellsVorlinFromOtherProcesses();
    void takePast4GiBStaysReadableAndSavesAsRf64();

private:
    QString spool(const QString &name) const { return m_folder->filePath(name); }
    // Every file under the folder, hidden ones and those in subfolders included, sorted so that
    // two listings can be compared; a stray temporary or lock file anywhere would show as a
    // difference.
    QStringList filesOnDisk() const;

    // Replaced in init(); the QTemporaryDir that is dropped removes the previous test's folder
    // with everything in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // The number of a process that has ended and been collected, as a sidecar left by a crashed
    // Vorlin would hold.
    qint64 m_deadPid = 0;
    // Killed and waited for in cleanupTestCase.
    std::unique_ptr<QProcess> m_otherProgram; // a running process that is not Vorlin
};

namespace {

// 44100 frames a second of 2 channels at 16 bits, which is 4 bytes a frame and 176400 bytes a
// second.
const WavFile::Format Stereo16{44100, 2, 16};

// Every byte depends on its position, so audio that is shifted, cut at the wrong place or taken
// from the wrong part of a file does not compare equal.
QByteArray audio(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 13 % 241);
    return bytes;
}

// A spool as the writer leaves it: a header stating headerBytes (stale after a crash), then data.
void writeSpool(const QString &path, const WavFile::Format &format, qint64 headerBytes,
                const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header states headerBytes whatever the size of the data written after it, the way a
    // header that was never brought up to date does.
    file.write(WavFile::spoolHeader(format, headerBytes));
    file.write(data);
}

// A sidecar for a single capture; the start time defaults to a minute ago, and
// listsInTheOrderTakesStarted passes its own times to set the order.
void writeSidecar(const QString &spoolPath, const WavFile::Format &format, qint64 pid,
                  const QDateTime &started = QDateTime::currentDateTimeUtc().addSecs(-60), bool kept = false)
{
    TakeSidecar sidecar;
    sidecar.format = format;
    sidecar.started = started;
    sidecar.lastStarted = started;
    sidecar.captures = 1;
    sidecar.processId = pid;
    sidecar.kept = kept;
    QString error;
    QVERIFY2(sidecar.write(TakeSidecar::pathFor(spoolPath), &error), qPrintable(error));
}

// Gives an empty array when the file cannot be opened or the offset reached, so the comparison
// then fails instead of the test stopping.
QByteArray readBytes(const QString &path, qint64 offset, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.read(size);
}

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Turns the state into the words the data table uses, so a failed comparison prints two readable
// names.
QString stateName(RecoverableTakes::State state)
{
    switch (state) {
    case RecoverableTakes::State::Recoverable:
        return QStringLiteral("recoverable");
    case RecoverableTakes::State::InUse:
        return QStringLiteral("in use");
    case RecoverableTakes::State::Damaged:
        return QStringLiteral("damaged");
    }
    return QString();
}

} // namespace

void TestRecoverableTakes::initTestCase()
{
    // A process number that has just ended (and been collected), and a running program that is not
    // Vorlin: what a process number found in a sidecar can turn out to be after a crash.
    QProcess ended;
    ended.start(QStringLiteral("true"), QStringList());
    QVERIFY(ended.waitForStarted(5000));
    // Read while the process still runs, since QProcess reports 0 once it has finished.
    m_deadPid = ended.processId();
    // Once waitForFinished has returned, the process has been collected, so the number no longer
    // belongs to a process, not even to a zombie.
    QVERIFY(ended.waitForFinished(5000));
    m_otherProgram = std::make_unique<QProcess>();
    // A sleep that lasts long enough to still be running at the end of the test case: a process
    // that is alive but is not Vorlin.
    m_otherProgram->start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(m_otherProgram->waitForStarted(5000));
}

void TestRecoverableTakes::cleanupTestCase()
{
    if (m_otherProgram) {
        m_otherProgram->kill();
        m_otherProgram->waitForFinished(5000);
    }
}

void TestRecoverableTakes::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

QStringList TestRecoverableTakes::filesOnDisk() const
{
    QStringList files;
    QDirIterator it(m_folder->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

void TestRecoverableTakes::listsWhatIsLeft_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    // Compared only for recoverable rows; rows that are in use or damaged give 0.
    QTest::addColumn<qint64>("lengthMs");
    // Set only for the .pcm leftover, which has no header at all.
    QTest::addColumn<bool>("headerless");

    QTest::newRow("crashed, header never updated") << "crashed"
                                                   << "recoverable" << qint64(1500) << false;
    // Written with the plain 44-byte WavFile::header rather than spoolHeader.
    QTest::newRow("crashed, spool of an earlier version (44-byte header)")
        << "old header"
        << "recoverable" << qint64(1500) << false;
    QTest::newRow("crashed, process number now another program's") << "pid reused"
                                                                   << "recoverable" << qint64(1500) << false;
    // The sidecar is marked kept and holds the number of this running test, which counts as a
    // Vorlin.
    QTest::newRow("kept on purpose by a Vorlin still running") << "kept"
                                                               << "recoverable" << qint64(1500) << false;
    QTest::newRow("being recorded by a running Vorlin") << "in use"
                                                        << "in use" << qint64(0) << false;
    QTest::newRow("being recorded, its sidecar not yet written") << "in use, no sidecar"
                                                                 << "in use" << qint64(0) << false;
    // A process number that is a running Vorlin again (a container's, where every Vorlin may have
    // the same one), but one that does not hold the take.
    QTest::newRow("crashed, process number now another Vorlin's") << "pid reused by vorlin"
                                                                  << "recoverable" << qint64(1500) << false;
    // A sidecar lost to a full disk or cut by a crash: the spool's own header tells the format.
    QTest::newRow("no sidecar") << "no sidecar"
                                << "recoverable" << qint64(1500) << false;
    QTest::newRow("sidecar emptied") << "empty sidecar"
                                     << "recoverable" << qint64(1500) << false;
    QTest::newRow("no sidecar, garbage instead of a header") << "no sidecar, garbage"
                                                             << "damaged" << qint64(0) << false;
    QTest::newRow("sidecar of another program") << "foreign sidecar"
                                                << "damaged" << qint64(0) << false;
    QTest::newRow("sidecar cut short") << "broken sidecar"
                                       << "recoverable" << qint64(1500) << false;
    QTest::newRow("garbage instead of a header") << "garbage"
                                                 << "damaged" << qint64(0) << false;
    QTest::newRow("header in another format") << "other format"
                                              << "damaged" << qint64(0) << false;
    QTest::newRow("empty file") << "empty"
                                << "damaged" << qint64(0) << false;
    QTest::newRow("headerless spool of an earlier version") << "old pcm"
                                                            << "damaged" << qint64(0) << true;
}

void TestRecoverableTakes::listsWhatIsLeft()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    QFETCH(qint64, lengthMs);
    QFETCH(bool, headerless);

    // 1.5 s of audio and half a frame more: the last write of a crashed capture may stop mid-frame.
    const QByteArray data = audio(Stereo16.byteRate() * 3 / 2 + 2);
    const qint64 self = QCoreApplication::applicationPid();
    // The same spool name for every row, except the .pcm row, which replaces it.
    QString path = spool(QStringLiteral("vorlin-take-a1B2c3.wav"));
    // Holds the lock until the end of the function, only for the in-use rows, so that list() sees
    // the spool as being recorded.
    std::unique_ptr<HeldSpoolLock> recording;
    if (kind == QLatin1String("crashed")) {
        writeSpool(path, Stereo16, 0, data);
        writeSidecar(path, Stereo16, m_deadPid);
    } else if (kind == QLatin1String("old header")) {
        writeText(path, WavFile::header(Stereo16, 0) + data);
        writeSidecar(path, Stereo16, m_deadPid);
    } else if (kind == QLatin1String("pid reused")) {
        // The header states 4096 bytes, far fewer than the data; the expected 1500 ms still comes
        // from the data on disk.
        writeSpool(path, Stereo16, 4096, data);
        writeSidecar(path, Stereo16, m_otherProgram->processId());
    } else if (kind == QLatin1String("kept")) {
        // The header states every whole frame, and the sidecar holds this running test's number
        // with kept set; the take is still recoverable.
        writeSpool(path, Stereo16, data.size() - 2, data);
        writeSidecar(path, Stereo16, self, QDateTime::currentDateTimeUtc(), true);
    } else if (kind.startsWith(QLatin1String("in use"))) {
        writeSpool(path, Stereo16, 0, data);
        if (kind == QLatin1String("in use"))
            writeSidecar(path, Stereo16, self);
        // The held lock alone makes the take in use: the row without a sidecar expects the same
        // state.
        recording = std::make_unique<HeldSpoolLock>(path);
        QVERIFY(recording->isHeld());
    } else if (kind == QLatin1String("pid reused by vorlin")) {
        writeSpool(path, Stereo16, 0, data);
        // The sidecar names this running test, a Vorlin, but the lock is not held and kept is not
        // set, so the row expects the take to count as left by a crash.
        writeSidecar(path, Stereo16, self);
    } else if (kind == QLatin1String("no sidecar")) {
        writeSpool(path, Stereo16, 0, data);
    } else if (kind == QLatin1String("empty sidecar")) {
        writeSpool(path, Stereo16, 0, data);
        // A sidecar file that exists but is empty: the format still comes from the spool's header.
        writeText(TakeSidecar::pathFor(path), QByteArray());
    } else if (kind == QLatin1String("no sidecar, garbage")) {
        // 44 bytes of x where the header should be, and no sidecar to tell the format, so the take
        // is damaged.
        writeText(path, QByteArray(44, 'x') + data);
    } else if (kind == QLatin1String("foreign sidecar")) {
        writeSpool(path, Stereo16, 0, data);
        // Well-formed JSON that names another application: the take is damaged although its header
        // is fine, unlike the rows with a missing or cut-off sidecar.
        writeText(TakeSidecar::pathFor(path),
                  R"({"application": "Other", "contents": "take spool", "version": 1})");
    } else if (kind == QLatin1String("broken sidecar")) {
        writeSpool(path, Stereo16, 0, data);
        // JSON cut off in the middle, so the sidecar cannot be read and the spool's header gives
        // the format, as when there is no sidecar at all.
        writeText(TakeSidecar::pathFor(path), R"({"application": "Vorlin", "contents": "take sp)");
    } else if (kind == QLatin1String("garbage")) {
        writeText(path, QByteArray(44, 'x') + data);
        // A good sidecar does not help when the header is garbage: the row expects damaged.
        writeSidecar(path, Stereo16, m_deadPid);
    } else if (kind == QLatin1String("other format")) {
        // The header says 8000 Hz, mono, 8-bit while the sidecar says Stereo16, and the row
        // expects damaged.
        writeSpool(path, WavFile::Format{8000, 1, 8}, 0, data);
        writeSidecar(path, Stereo16, m_deadPid);
    } else if (kind == QLatin1String("empty")) {
        writeText(path, QByteArray());
        writeSidecar(path, Stereo16, m_deadPid);
    } else if (kind == QLatin1String("old pcm")) {
        // A .pcm file with the raw data only, no header and no sidecar.
        path = spool(QStringLiteral("vorlin-take-Xy12Zq.pcm"));
        writeText(path, data);
    }
    // Files of other names in the folder are none of its business.
    writeText(spool(QStringLiteral("notes.wav")), "RIFF");
    const QStringList before = filesOnDisk();

    const QList<RecoverableTakes::Take> takes = RecoverableTakes(m_folder->path()).list();
    QCOMPARE(takes.size(), 1);
    const RecoverableTakes::Take &take = takes.first();
    QCOMPARE(take.path, path);
    QCOMPARE(stateName(take.state), state);
    QCOMPARE(take.headerless, headerless);
    // fileBytes is the whole size on disk, header and cut-off frame included, whatever the state.
    QCOMPARE(take.fileBytes, QFileInfo(path).size());
    if (take.state == RecoverableTakes::State::Damaged)
        QVERIFY(!take.problem.isEmpty());
    else
        QCOMPARE(take.format, Stereo16);
    if (take.state == RecoverableTakes::State::Recoverable) {
        QCOMPARE(take.lengthMs, lengthMs);
        // Two bytes less than the data written: only whole frames count.
        QCOMPARE(take.dataBytes, data.size() - 2);
        QVERIFY(take.started.isValid());
        // The sidecar's path is expected when a sidecar file exists, even an empty or cut-off one,
        // and an empty string only when there is no file.
        QCOMPARE(take.sidecarPath,
                 QFileInfo::exists(TakeSidecar::pathFor(path)) ? TakeSidecar::pathFor(path) : QString());
    }
    // Listing changes nothing on disk.
    QCOMPARE(filesOnDisk(), before);
}

void TestRecoverableTakes::listsInTheOrderTakesStarted()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QStringList names{QStringLiteral("vorlin-take-aaaaaa.wav"),
                            QStringLiteral("vorlin-take-bbbbbb.wav"),
                            QStringLiteral("vorlin-take-cccccc.wav")};
    // Started 5, 60 and 30 minutes ago, so the oldest comes first: bbbbbb, cccccc, aaaaaa; the
    // .pcm file, which has no sidecar, is expected last.
    const QList<int> agesInMinutes{5, 60, 30};
    for (int i = 0; i < names.size(); ++i) {
        writeSpool(spool(names.at(i)), Stereo16, 0, audio(400));
        writeSidecar(spool(names.at(i)), Stereo16, m_deadPid, now.addSecs(-60 * agesInMinutes.at(i)));
    }
    writeText(spool(QStringLiteral("vorlin-take-000000.pcm")), audio(100));
    QStringList order;
    const QList<RecoverableTakes::Take> takes = RecoverableTakes(m_folder->path()).list();
    for (const RecoverableTakes::Take &take : takes)
        order << QFileInfo(take.path).fileName();
    QCOMPARE(order,
             (QStringList{names.at(1), names.at(2), names.at(0), QStringLiteral("vorlin-take-000000.pcm")}));
}

void TestRecoverableTakes::repairedSpoolStatesTheAudioPresent()
{
    // 176400 + 3 bytes: one second of whole frames and three bytes of a frame that was cut off.
    const QByteArray data = audio(Stereo16.byteRate() + 3);
    const QString path = spool(QStringLiteral("vorlin-take-repair.wav"));
    // The header states 1000 bytes, neither the amount of data present nor a whole number of
    // frames.
    writeSpool(path, Stereo16, 1000, data);
    writeSidecar(path, Stereo16, m_deadPid);
    const RecoverableTakes takes(m_folder->path());
    QString error;
    QVERIFY2(takes.repair(path, &error), qPrintable(error));

    WavFile::Info info;
    QByteArray samples;
    QVERIFY2(WavFile::read(path, &info, &samples, &error), qPrintable(error));
    QVERIFY(!info.truncated);
    QCOMPARE(info.format, Stereo16);
    QCOMPARE(samples, data.left(Stereo16.byteRate())); // the torn frame at the end is cut off
    // Repair cuts the file down to the spool header plus whole frames, 176400 bytes of them.
    QCOMPARE(QFileInfo(path).size(), WavFile::SpoolHeaderSize + Stereo16.byteRate());
    QCOMPARE(takes.inspect(path).lengthMs, qint64(1000));

    // A header destroyed altogether is written anew from the sidecar.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // ReadWrite without truncation, so only the header at the start is overwritten with zeros and
    // the data after it stays.
    file.write(QByteArray(WavFile::SpoolHeaderSize, '\0'));
    file.close();
    QCOMPARE(takes.inspect(path).state, RecoverableTakes::State::Damaged);
    // The sidecar still gives the format, so the header can be written anew.
    QVERIFY2(takes.repair(path, &error), qPrintable(error));
    QVERIFY(WavFile::read(path, &info, &samples, &error));
    QCOMPARE(samples, data.left(Stereo16.byteRate()));
    QCOMPARE(takes.inspect(path).state, RecoverableTakes::State::Recoverable);

    // Without a sidecar and a header nobody knows the format: nothing is changed.
    const QString unknown = spool(QStringLiteral("vorlin-take-unknwn.wav"));
    // 100 bytes of x and no sidecar: neither tells the format.
    writeText(unknown, QByteArray(100, 'x'));
    QVERIFY(!takes.repair(unknown, &error));
    QVERIFY2(error.contains(QLatin1String("format")), qPrintable(error));
    QCOMPARE(QFileInfo(unknown).size(), qint64(100));
}

void TestRecoverableTakes::savesAPlainWav_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("headerBytes");
    QTest::newRow("crashed: header stale") << "wav" << qint64(0);
    QTest::newRow("crashed: header claims too much") << "wav" << qint64(1);
    QTest::newRow("no sidecar, header of its own") << "foreign" << qint64(-1);
}

void TestRecoverableTakes::savesAPlainWav()
{
    QFETCH(QString, kind);
    QFETCH(qint64, headerBytes);
    // 176400 / 2 + 1 = 88201 bytes: 88200 bytes of whole frames, half a second, and one stray
    // byte.
    const QByteArray data = audio(Stereo16.byteRate() / 2 + 1);
    const qint64 whole = data.size() - 1;
    const QString path = spool(QStringLiteral("vorlin-take-save01.wav"));
    if (kind == QLatin1String("wav")) {
        // A positive headerBytes makes the header claim ten times the data present; 0 leaves it
        // stating nothing. headerBytes is not used by the row without a sidecar.
        writeSpool(path, Stereo16, headerBytes > 0 ? 10 * data.size() : 0, data);
        writeSidecar(path, Stereo16, m_deadPid);
    } else {
        // No sidecar: the spool holds whole frames only, and its header states them exactly.
        writeSpool(path, Stereo16, whole, data.left(whole));
    }
    // The spool's bytes before the save, to show afterwards that saveTo has not touched it.
    const QByteArray before = [&path] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Quotes, a space and a non-ASCII letter in the destination name.
    const QString dest = m_folder->filePath(QStringLiteral("saved \"take\" \u00e9.wav"));
    QString error;
    QVERIFY2(RecoverableTakes(m_folder->path()).saveTo(path, dest, &error), qPrintable(error));
    WavFile::Info info;
    QByteArray samples;
    QVERIFY2(WavFile::read(dest, &info, &samples, &error), qPrintable(error));
    // The saved file has a plain header of HeaderSize bytes instead of the spool header, followed
    // by the whole frames and nothing else.
    QCOMPARE(info.dataOffset, WavFile::HeaderSize);
    QCOMPARE(info.format, Stereo16);
    QCOMPARE(samples, data.left(whole));
    QCOMPARE(QFileInfo(dest).size(), WavFile::HeaderSize + whole);
    // The spool stays as it was until it is discarded.
    QFile spoolFile(path);
    QVERIFY(spoolFile.open(QIODevice::ReadOnly));
    QCOMPARE(spoolFile.readAll(), before);
}

void TestRecoverableTakes::failedSaveLeavesNothing()
{
    const QString path = spool(QStringLiteral("vorlin-take-fail01.wav"));
    writeSpool(path, Stereo16, 0, audio(4000));
    writeSidecar(path, Stereo16, m_deadPid);
    const QStringList before = filesOnDisk();
    QString error;
    // A folder that does not exist: the save fails, and its error message names the destination.
    const QString dest = m_folder->filePath(QStringLiteral("missing/take.wav"));
    QVERIFY(!RecoverableTakes(m_folder->path()).saveTo(path, dest, &error));
    QVERIFY2(error.contains(dest), qPrintable(error));
    // No partial or temporary file is left behind anywhere in the folder.
    QCOMPARE(filesOnDisk(), before);
}

void TestRecoverableTakes::takesInUseAreLeftAlone()
{
    const QString path = spool(QStringLiteral("vorlin-take-inuse1.wav"));
    writeSpool(path, Stereo16, 0, audio(4001));
    // The sidecar names this running test and the lock is held, so the take is being recorded;
    // repair's error message names that process number.
    writeSidecar(path, Stereo16, QCoreApplication::applicationPid());
    const HeldSpoolLock recording(path);
    QVERIFY(recording.isHeld());
    const QStringList before = filesOnDisk();
    const RecoverableTakes takes(m_folder->path());
    QString error;
    QVERIFY(!takes.repair(path, &error));
    QVERIFY2(error.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(error));
    QVERIFY(!takes.saveTo(path, m_folder->filePath(QStringLiteral("out.wav")), &error));
    QVERIFY(!takes.discard(path, &error));
    QCOMPARE(filesOnDisk(), before);
    // The spool keeps the stray byte after 4000 bytes of whole frames, which shows that repair did
    // not cut it.
    QCOMPARE(QFileInfo(path).size(), WavFile::SpoolHeaderSize + 4001);
}

void TestRecoverableTakes::discardRemovesSpoolAndSidecar()
{
    const QString crashed = spool(QStringLiteral("vorlin-take-gone01.wav"));
    writeSpool(crashed, Stereo16, 0, audio(400));
    writeSidecar(crashed, Stereo16, m_deadPid);
    const QString damaged = spool(QStringLiteral("vorlin-take-gone02.wav"));
    // Damaged and without a sidecar; discard removes it anyway, as it does the .pcm file.
    writeText(damaged, "not a wav file");
    const QString old = spool(QStringLiteral("vorlin-take-gone03.pcm"));
    writeText(old, audio(300));
    const QString other = spool(QStringLiteral("keep-me.json"));
    writeText(other, "{}");
    const RecoverableTakes takes(m_folder->path());
    QString error;
    for (const QString &path : {crashed, damaged, old})
        QVERIFY2(takes.discard(path, &error), qPrintable(error));
    // Only the file without the take prefix remains, so the crashed take's sidecar went with its
    // spool.
    QCOMPARE(filesOnDisk(), QStringList{other});
    QVERIFY(takes.list().isEmpty());
}

void TestRecoverableTakes::tellsVorlinFromOtherProcesses()
{
    QVERIFY(RecoverableTakes::isVorlinProcess(QCoreApplication::applicationPid()));
    QVERIFY(!RecoverableTakes::isVorlinProcess(m_deadPid));
    QVERIFY(!RecoverableTakes::isVorlinProcess(m_otherProgram->processId()));
    // Zero and negative numbers are never taken for a Vorlin.
    QVERIFY(!RecoverableTakes::isVorlinProcess(0));
    QVERIFY(!RecoverableTakes::isVorlinProcess(-1));

    // A program named vorlin is one, as long as it runs; one that has ended but was not yet
    // collected by its parent (a zombie, which still shows its name) is not.
    QTemporaryDir bin;
    const QString vorlin = bin.filePath(QStringLiteral("vorlin"));
    // A copy of sleep named vorlin, so the running process carries that name.
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), vorlin));
    QVERIFY(QFile::setPermissions(vorlin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess running;
    running.start(vorlin, {QStringLiteral("600")});
    QVERIFY(running.waitForStarted(5000));
    QVERIFY(RecoverableTakes::isVorlinProcess(running.processId()));
    running.kill();
    QVERIFY(running.waitForFinished(5000));
    // Killed and collected, the number belongs to no process, so it is no longer a Vorlin.
    QVERIFY(!RecoverableTakes::isVorlinProcess(running.processId()));

    QProcess parent; // starts vorlin, then becomes a sleep that never collects it
    parent.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("\"$0\" 0 & echo $!; exec sleep 600"), vorlin});
    QVERIFY(parent.waitForStarted(5000));
    QVERIFY(parent.waitForReadyRead(5000));
    // The first output line is the child's number from echo $!.
    const qint64 zombie = parent.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(zombie > 0);
    auto isZombie = [zombie] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(zombie));
        // In /proc/<pid>/stat the state follows the command name in parentheses, and Z marks a
        // zombie.
        return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(isZombie(), 5000);
    // A zombie still has its name under /proc, so the false answer below comes from the zombie
    // state and not from a missing name.
    QCOMPARE(QFile(QStringLiteral("/proc/%1/comm").arg(zombie)).exists(), true);
    QVERIFY(!RecoverableTakes::isVorlinProcess(zombie));
    // Once the parent is gone, the zombie is handed to another parent that collects it.
    parent.kill();
    parent.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestRecoverableTakes)
namespace {

// One second of a 1 kHz tone at half scale, 16-bit stereo.
QByteArray toneSecond()
{
    // 44100 frames with the same 16-bit little-endian value on both channels; 16384 is half of
    // full scale, and the result is 176400 bytes, exactly one second of Stereo16.
    QByteArray bytes;
    for (int i = 0; i < 44100; ++i) {
        char frame[4];
        const qint16 v = qint16(16384 * std::sin(2 * M_PI * 1000 * i / 44100.0));
        qToLittleEndian<qint16>(v, frame);
        qToLittleEndian<qint16>(v, frame + 2);
        bytes.append(frame, 4);
    }
    return bytes;
}

// What soxi says about a file, field by field ("Channels", "Sample Rate", "Duration", ...). sox reads
// an RF64 file through to its end before it answers, so it is asked once per file.
QHash<QString, QString> soxi(const QString &path)
{
    QHash<QString, QString> fields;
    QProcess p;
    p.start(QStringLiteral("soxi"), {path});
    // Waits up to five minutes, since sox reads a whole RF64 file first; on failure the error text
    // is stored under "error", which the checks add to their failure messages.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        fields.insert(QStringLiteral("error"), QString::fromLocal8Bit(p.readAllStandardError()));
        return fields;
    }
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Only lines with text before a colon are kept, and only the first colon splits a line, so
        // a value such as 07:00:00.00 stays whole.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

} // namespace

void TestRecoverableTakes::takePast4GiBStaysReadableAndSavesAsRf64()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soxi")).isEmpty())
        QSKIP("sox is not installed");
    // Seven hours at CD quality left by a crash, built sparse: a tone in its first and its last
    // second, silence (holes) between. The header was last brought up to date a second before the end.
    const qint64 seconds = 7 * 3600;
    // 25200 s * 176400 = 4445280000 bytes, more than 4 GiB.
    const qint64 bytes = seconds * Stereo16.byteRate();
    QVERIFY(bytes > WavFile::MaxDataSize);
    const QByteArray tone = toneSecond();
    const QString path = spool(QStringLiteral("vorlin-take-big001.wav"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header claims one second less than the take: 4445103600 bytes.
        QVERIFY(file.write(WavFile::spoolHeader(Stereo16, bytes - Stereo16.byteRate())) ==
                WavFile::SpoolHeaderSize);
        QVERIFY(file.write(tone) == tone.size());
        // Seeking past the end and writing leaves the bytes between unwritten, so the file reaches
        // its full size without writing gigabytes.
        QVERIFY(file.seek(WavFile::SpoolHeaderSize + bytes - tone.size()));
        QVERIFY(file.write(tone) == tone.size());
    }
    writeSidecar(path, Stereo16, m_deadPid);

    // As the crash left it: an RF64 file that a reader opens, up to where its header counts.
    QCOMPARE(readBytes(path, 0, 4), QByteArray("RF64"));
    const QHash<QString, QString> crashed = soxi(path);
    // soxi should count the frames up to the header's count: 4445103600 / 4 = 1111275900 samples.
    QVERIFY2(crashed.value(QStringLiteral("Duration"))
                 .contains(QString::number((bytes - Stereo16.byteRate()) / 4) + QStringLiteral(" samples")),
             qPrintable(crashed.value(QStringLiteral("Duration")) + crashed.value(QStringLiteral("error"))));

    const RecoverableTakes takes(m_folder->path());
    const RecoverableTakes::Take take = takes.inspect(path);
    QCOMPARE(take.state, RecoverableTakes::State::Recoverable);
    // inspect measures the data on disk rather than trusting the header: every byte, 25200000 ms.
    QCOMPARE(take.dataBytes, bytes);
    QCOMPARE(take.lengthMs, seconds * 1000);

    QString error;
    QVERIFY2(takes.repair(path, &error), qPrintable(error));
    {
        WavFile::Info repaired;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(WavFile::readHeader(&file, &repaired, &error), qPrintable(error));
        // After repair the header still starts the data at SpoolHeaderSize, so the audio does not
        // move, and it states the full size.
        QVERIFY(repaired.rf64);
        QCOMPARE(repaired.dataOffset, WavFile::SpoolHeaderSize);
        QCOMPARE(repaired.dataSize, bytes);
    }

    // Saved, it is an RF64 file with the whole take: the tone is where it was, at the very end too.
    const QString dest = m_folder->filePath(QStringLiteral("night.wav"));
    QVERIFY2(takes.saveTo(path, dest, &error), qPrintable(error));
    // The saved file has the RF64 header and every byte of the take.
    QCOMPARE(QFileInfo(dest).size(), WavFile::Rf64HeaderSize + bytes);
    QCOMPARE(readBytes(dest, 0, 4), QByteArray("RF64"));
    // The 32-bit size field holds all ones, as RF64 does when the real size is kept in its 64-bit
    // fields.
    QCOMPARE(readBytes(dest, 4, 4), QByteArray(4, char(0xFF)));
    const QHash<QString, QString> saved = soxi(dest);
    // Exactly seven hours: 4445280000 / 4 = 1111320000 samples.
    QVERIFY2(saved.value(QStringLiteral("Duration"))
                 .startsWith(QStringLiteral("07:00:00.00 = ") + QString::number(bytes / 4) +
                             QStringLiteral(" samples")),
             qPrintable(saved.value(QStringLiteral("Duration")) + saved.value(QStringLiteral("error"))));
    QCOMPARE(saved.value(QStringLiteral("Channels")), QStringLiteral("2"));
    QCOMPARE(saved.value(QStringLiteral("Sample Rate")), QStringLiteral("44100"));
    QCOMPARE(saved.value(QStringLiteral("Precision")), QStringLiteral("16-bit"));
    QCOMPARE(saved.value(QStringLiteral("Sample Encoding")), QStringLiteral("16-bit Signed Integer PCM"));
    // The last second of the copy is the tone, so the data past 4 GiB was copied to its own place.
    QCOMPARE(readBytes(dest, WavFile::Rf64HeaderSize + bytes - tone.size(), tone.size()), tone);
    WavFile::Info info;
    QFile savedFile(dest);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QVERIFY2(WavFile::readHeader(&savedFile, &info, &error), qPrintable(error));
    QVERIFY(info.rf64);
    QCOMPARE(info.dataOffset, WavFile::Rf64HeaderSize);
    QCOMPARE(info.dataSize, bytes);
    // The first second is the tone too, starting right after the RF64 header.
    QCOMPARE(readBytes(dest, WavFile::Rf64HeaderSize, tone.size()), tone);
}

#include "tst_recoverabletakes.moc"
