#include "platform/audio/spoolwriter.h"

#include "fakes/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// The take's spool file and its writer thread, without a sound server: audio is handed over the way
// the capture hands it (small pieces, from one thread) and the file is read back as it lies on disk.
class TestSpoolWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keepsAValidWavWhileItGrows();
    void namesNewSpoolsForTheUserAlone();
    void failsWithTheSystemsReason_data();
    void failsWithTheSystemsReason();
    void fullDiskStopsWritingAndResumes();

private:
    QTemporaryDir m_dir;
};

namespace {

const WavFile::Format Mono16{8000, 1, 16};

// Audio that tells where it came from: byte i of the take is i * 7 modulo 251.
QByteArray pattern(qint64 from, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((from + i) * 7 % 251);
    return bytes;
}

// Appends size bytes of the pattern in 20 ms pieces of Mono16, as a capture would.
void appendPattern(SpoolWriter &writer, qint64 from, qint64 size)
{
    const qint64 piece = Mono16.byteRate() / 50;
    for (qint64 done = 0; done < size; done += piece) {
        const QByteArray bytes = pattern(from + done, qMin(piece, size - done));
        writer.append(bytes.constData(), bytes.size());
    }
}

// The data size the header on disk states, or -1 when the file is no WAV file.
qint64 headerDataSize(const QString &path)
{
    QFile file(path);
    WavFile::Info info;
    if (!file.open(QIODevice::ReadOnly) || !WavFile::readHeader(&file, &info))
        return -1;
    QFile raw(path);
    raw.open(QIODevice::ReadOnly);
    raw.seek(info.dataOffset - 4);
    const QByteArray size = raw.read(4);
    return qFromLittleEndian<quint32>(size.constData());
}

} // namespace

void TestSpoolWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestSpoolWriter::keepsAValidWavWhileItGrows()
{
    SpoolWriter writer;
    QString error;
    const QString path = m_dir.filePath(QStringLiteral("grows.wav"));
    QVERIFY2(writer.open(path, Mono16, &error), qPrintable(error));
    // A new spool is a WAV file of no audio from the start.
    QCOMPARE(headerDataSize(path), qint64(0));

    const qint64 bytes = 2 * Mono16.byteRate() + 6;
    appendPattern(writer, 0, bytes);
    QCOMPARE(writer.bytesAppended(), bytes);
    QVERIFY(writer.flush(false, &error));
    QCOMPARE(writer.bytesStored(), bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), WavFile::SpoolHeaderSize + bytes);
    file.seek(WavFile::SpoolHeaderSize);
    QCOMPARE(file.read(bytes), pattern(0, bytes));

    // Without being asked, the writer brings the header up to the audio on disk.
    QTRY_COMPARE_WITH_TIMEOUT(headerDataSize(path), bytes, 5000);

    // More audio after that, and a finish: everything is in, the header counts it, the file stays.
    appendPattern(writer, bytes, 1000);
    QVERIFY2(writer.finish(&error), qPrintable(error));
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(path, &info, &samples, &error));
    QCOMPARE(info.format, Mono16);
    QCOMPARE(info.dataOffset, WavFile::SpoolHeaderSize);
    QVERIFY(!info.truncated);
    QCOMPARE(samples, pattern(0, bytes + 1000));
    QCOMPARE(headerDataSize(path), bytes + 1000);
}

void TestSpoolWriter::namesNewSpoolsForTheUserAlone()
{
    SpoolWriter first, second;
    QString error;
    QVERIFY2(first.create(m_dir.path(), Mono16, &error), qPrintable(error));
    QVERIFY2(second.create(m_dir.path(), Mono16, &error), qPrintable(error));
    QVERIFY(first.fileName() != second.fileName());
    for (const SpoolWriter *writer : {&first, &second}) {
        const QFileInfo info(writer->fileName());
        QCOMPARE(info.absolutePath(), QDir(m_dir.path()).absolutePath());
        QVERIFY2(info.fileName().startsWith(QLatin1String("vorlin-take-")) &&
                     info.fileName().endsWith(QLatin1String(".wav")),
                 qPrintable(info.fileName()));
        QCOMPARE(info.permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
    }
    // Abandoning a spool leaves the file to its owner.
    first.abandon();
    QVERIFY(QFileInfo::exists(first.fileName()));
}

void TestSpoolWriter::failsWithTheSystemsReason_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full device") << QStringLiteral("/dev/full") << QStringLiteral("No space left on device");
    QTest::newRow("missing folder") << QStringLiteral("missing/take.wav")
                                    << QStringLiteral("No such file or directory");
}

void TestSpoolWriter::failsWithTheSystemsReason()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QString path = target.startsWith(QLatin1Char('/')) ? target : m_dir.filePath(target);
    SpoolWriter writer;
    QString error;
    QVERIFY(!writer.open(path, Mono16, &error));
    QVERIFY2(error.contains(reason) && error.contains(path), qPrintable(error));
    QVERIFY(!error.contains(QLatin1String("Unknown error")));
}

void TestSpoolWriter::fullDiskStopsWritingAndResumes()
{
    // 64 KiB hold the spool's first 4 seconds of 8000/1/16 audio.
    SmallDisk disk(m_dir.filePath(QStringLiteral("small")), 64 * 1024);
    if (!disk.isMounted())
        QSKIP(qPrintable(QStringLiteral("needs a small disk of its own: ") + disk.error()));
    SpoolWriter writer;
    QString error;
    QVERIFY2(writer.create(disk.path(), Mono16, &error), qPrintable(error));

    const qint64 tooMuch = 8 * Mono16.byteRate();
    appendPattern(writer, 0, tooMuch);
    QVERIFY(!writer.flush(true, &error));
    QVERIFY2(error.contains(QLatin1String("No space left on device")) && error.contains(writer.fileName()),
             qPrintable(error));
    QVERIFY(writer.hasFailed());
    QCOMPARE(writer.errorText(), error);
    QVERIFY(!writer.append("xx", 2));

    // What did reach the disk is a valid WAV file whose header counts it.
    const qint64 stored = writer.bytesStored();
    QVERIFY2(stored > 0 && stored < tooMuch, qPrintable(QString::number(stored)));
    QCOMPARE(QFileInfo(writer.fileName()).size(), WavFile::SpoolHeaderSize + stored);
    QCOMPARE(headerDataSize(writer.fileName()), stored);
    QFile file(writer.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    file.seek(WavFile::SpoolHeaderSize);
    QCOMPARE(file.read(stored), pattern(0, stored));
    file.close();

    // With room again (here: the take cut back), the take goes on after what it keeps.
    const qint64 keep = stored / 2 - (stored / 2) % 2;
    QVERIFY2(writer.resume(keep, &error), qPrintable(error));
    QVERIFY(!writer.hasFailed());
    appendPattern(writer, keep, 1000);
    QVERIFY2(writer.finish(&error), qPrintable(error));
    WavFile::Info info;
    QByteArray samples;
    QVERIFY(WavFile::read(writer.fileName(), &info, &samples, &error));
    QCOMPARE(samples, pattern(0, keep + 1000));
}

QTEST_GUILESS_MAIN(TestSpoolWriter)
#include "tst_spoolwriter.moc"
