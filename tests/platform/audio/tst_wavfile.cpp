/*
 * Tests WavFile's writer, reader and header builders by comparing their bytes with headers built
 * here from little-endian helpers that do not depend on WavFile. writesCanonicalHeader writes
 * samples through WavFile::write, checks the exact file bytes and reads them back.
 * readsOtherWriters gives readHeader hand-built files, both valid and broken.
 * headersAtTheRf64Boundary checks where fileHeader and spoolHeader switch from plain RIFF to RF64.
 * FailingDevice stands in for a source that errors partway through a copy.
 */
#include "platform/audio/wavfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

// WAV files as the recorder writes them, and as other programs write the files it reads.
class TestWavFile : public QObject
{
    Q_OBJECT

private slots:
    void writesCanonicalHeader_data();
    void writesCanonicalHeader();
    void failedWriteLeavesTargetAlone();
    void readsOtherWriters_data();
    void readsOtherWriters();
    void headersAtTheRf64Boundary_data();
    void headersAtTheRf64Boundary();
};

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le64(quint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The size field holds the unpadded body length, but the chunk is padded to an even length: a
// 7-byte body gives 4 + 4 + 7 + 1 = 16 bytes.
QByteArray chunk(const char *id, const QByteArray &body)
{
    QByteArray out = QByteArray(id, 4) + le32(quint32(body.size())) + body;
    if (body.size() & 1)
        out.append('\0');
    return out;
}

// Block align is channels * bits / 8 and byte rate is rate * align: for 44100/2/16 that gives 4
// and 176400.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 align = quint16(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

QByteArray riff(const QByteArray &chunks)
{
    // The RIFF size counts "WAVE" and the chunks, not the 8-byte "RIFF" and size field themselves.
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// A device that fails after handing out some bytes, like a spool file on a failing disk.
class FailingDevice : public QIODevice
{
public:
    // Opens itself read-only on construction, so it can be passed straight to a reader.
    explicit FailingDevice(qint64 good) : m_good(good) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // Hands out up to m_good bytes of 0x01 in total, then returns -1, which QIODevice treats
        // as a read error rather than end of data.
        const qint64 n = qMin(max, m_good);
        memset(data, 1, size_t(n));
        m_good -= n;
        return n > 0 ? n : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
};

} // namespace

void TestWavFile::writesCanonicalHeader_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("dataSize");
    QTest::newRow("44100/2/16") << 44100 << 2 << 16 << 17640;
    // The odd size checks the pad byte after the data chunk; "empty" checks a zero-length data
    // chunk.
    QTest::newRow("8000/1/8 odd size") << 8000 << 1 << 8 << 8001;
    QTest::newRow("22050/1/16") << 22050 << 1 << 16 << 4410;
    QTest::newRow("empty") << 11025 << 1 << 8 << 0;
}

void TestWavFile::writesCanonicalHeader()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(int, dataSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    QByteArray samples(dataSize, '\0');
    // Multiplying by 7 gives a non-repeating byte pattern, so dropped or shifted bytes show up in
    // the comparison.
    for (int i = 0; i < dataSize; ++i)
        samples[i] = char(i * 7);
    QBuffer source(&samples);
    source.open(QIODevice::ReadOnly);
    const WavFile::Format format{rate, channels, bits};
    QVERIFY(WavFile::write(path, format, &source, dataSize));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const int pad = dataSize & 1;
    const int align = channels * bits / 8;
    // The canonical header is 44 bytes, with RIFF size 4 ("WAVE") + 24 (fmt chunk) + 8 (data chunk
    // header) + data + pad. For 8001 bytes that is 36 + 8001 + 1 = 8038, while the data size field
    // stays 8001.
    const QByteArray expected = "RIFF" + le32(quint32(36 + dataSize + pad)) + "WAVE" + "fmt " + le32(16) +
                                le16(1) + le16(quint16(channels)) + le32(quint32(rate)) +
                                le32(quint32(rate * align)) + le16(quint16(align)) + le16(quint16(bits)) +
                                "data" + le32(quint32(dataSize)) + samples + QByteArray(pad, '\0');
    QCOMPARE(bytes, expected);

    WavFile::Info info;
    QByteArray read;
    QVERIFY(WavFile::read(path, &info, &read));
    QCOMPARE(info.formatTag, 1);
    QCOMPARE(info.format, format);
    QCOMPARE(info.dataSize, qint64(dataSize));
    QCOMPARE(read, samples);
    QVERIFY(!info.truncated);
}

// The source delivers 1000 of the 5000 promised bytes and then fails. The write must report
// failure with a message, keep the earlier file's content and leave no other file in the folder.
void TestWavFile::failedWriteLeavesTargetAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("take.wav"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier take");
    old.close();

    FailingDevice source(1000);
    QString error;
    QVERIFY(!WavFile::write(path, WavFile::Format{8000, 1, 8}, &source, 5000, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("an earlier take"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("take.wav")});
}

void TestWavFile::readsOtherWriters_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("dataSize");
    QTest::addColumn<bool>("truncated");

    const QByteArray fmt = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    const QByteArray data = chunk("data", QByteArray(400, 'x'));
    QTest::newRow("plain") << riff(fmt + data) << true << qint64(400) << false;
    // The 7-byte LIST body is followed by a pad byte, so the reader must skip it to find the next
    // chunk.
    QTest::newRow("LIST and odd-sized chunk before data")
        << riff(fmt + chunk("LIST", QByteArray(7, 'i')) + chunk("fact", le32(100)) + data) << true
        << qint64(400) << false;
    // Cutting at 44 + 100 leaves a header that claims 400 bytes but holds only 100. readHeader
    // still succeeds, reports 100 bytes and sets truncated.
    QTest::newRow("truncated data") << riff(fmt + data).left(44 + 100) << true << qint64(100) << true;
    // An 18-byte fmt body must be skipped in full to reach the data chunk.
    QTest::newRow("fmt with extra bytes")
        << riff(chunk("fmt ", fmtBody(1, 1, 8000, 8) + le16(0)) + data) << true << qint64(400) << false;
    QTest::newRow("not RIFF") << QByteArray("RIFX....WAVE") + fmt + data << false << qint64(0) << false;
    QTest::newRow("not WAVE") << QByteArray("RIFF") + le32(100) + "AVI " + fmt + data << false << qint64(0)
                              << false;
    QTest::newRow("no fmt") << riff(data) << false << qint64(0) << false;
    QTest::newRow("no data") << riff(fmt) << false << qint64(0) << false;
    QTest::newRow("short fmt") << riff(chunk("fmt ", QByteArray(8, '\0')) + data) << false << qint64(0)
                               << false;
    // A fmt size of 0xFFFFFFF0, far past the end of the file, must be rejected.
    QTest::newRow("huge fmt size") << riff(QByteArray("fmt ") + le32(0xFFFFFFF0) + fmtBody(1, 2, 44100, 16))
                                   << false << qint64(0) << false;
    // A chunk claiming 0x7FFFFFFF bytes beyond the end must fail rather than be skipped.
    QTest::newRow("chunk past the end")
        << riff(fmt + QByteArray("junk") + le32(0x7FFFFFFF)) << false << qint64(0) << false;
    QTest::newRow("empty file") << QByteArray() << false << qint64(0) << false;
}

void TestWavFile::readsOtherWriters()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(qint64, dataSize);
    QFETCH(bool, truncated);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    WavFile::Info info;
    QString error;
    QCOMPARE(WavFile::readHeader(&buffer, &info, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(info.dataSize, dataSize);
    QCOMPARE(info.truncated, truncated);
    // On success the device is left at dataOffset, so the samples can be read straight away.
    QCOMPARE(buffer.pos(), info.dataOffset);
}

QTEST_GUILESS_MAIN(TestWavFile)
// Which header a file and a spool of a given size get, written out field by field: plain RIFF up to
// what a 32-bit RIFF size counts, RF64 with "ds64" beyond. The spool's header is always 80 bytes
// ("JUNK" or "ds64"), so its audio never moves.
void TestWavFile::headersAtTheRf64Boundary_data()
{
    QTest::addColumn<qint64>("dataSize");
    QTest::addColumn<bool>("fileIsRf64");
    QTest::addColumn<bool>("spoolIsRf64");
    // With the 80-byte spool header this is 0xFFFFFFFF - 72. spoolMax - 1 is even, so 72 + it =
    // 0xFFFFFFFE still fits. spoolMax + 1 gives 72 + it = 0x100000000, which needs RF64.
    const qint64 spoolMax = 0xFFFFFFFFLL - (WavFile::SpoolHeaderSize - 8);
    QTest::newRow("empty") << qint64(0) << false << false;
    QTest::newRow("a minute") << qint64(10584000) << false << false;
    QTest::newRow("largest plain spool") << spoolMax - 1 << false << false;
    QTest::newRow("spool turns RF64, file still plain") << spoolMax + 1 << false << true;
    QTest::newRow("largest plain file") << WavFile::MaxDataSize << false << true;
    // One 4-byte frame (16-bit stereo) past the largest plain file.
    QTest::newRow("one frame more") << WavFile::MaxDataSize + 4 << true << true;
    // At 176400 bytes a second, seven hours is 4445280000 bytes, which is above what 32 bits can
    // count.
    QTest::newRow("seven hours") << qint64(7) * 3600 * 176400 << true << true;
}

void TestWavFile::headersAtTheRf64Boundary()
{
    QFETCH(qint64, dataSize);
    QFETCH(bool, fileIsRf64);
    QFETCH(bool, spoolIsRf64);
    const WavFile::Format format{44100, 2, 16};
    const QByteArray fmt = chunk("fmt ", le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16));
    const quint64 pad = quint64(dataSize & 1);
    // In RF64 the RIFF and data size fields hold 0xFFFFFFFF. The real sizes go in ds64: RIFF size
    // 72 + data + pad, data size, a frame count of data / 4, and an empty table count. The header
    // totals 12 + 36 + 24 + 8 = 80 bytes.
    const QByteArray rf64 =
        QByteArray("RF64") + le32(0xFFFFFFFF) + "WAVE" +
        chunk("ds64", le64(72 + dataSize + pad) + le64(dataSize) + le64(dataSize / 4) + le32(0)) + fmt +
        "data" + le32(0xFFFFFFFF);

    const QByteArray file = WavFile::fileHeader(format, dataSize);
    if (fileIsRf64) {
        QCOMPARE(file, rf64);
    } else {
        QCOMPARE(file, QByteArray("RIFF") + le32(quint32(36 + dataSize + pad)) + "WAVE" + fmt + "data" +
                           le32(quint32(dataSize)));
        // In the plain case the file header is the same 44-byte layout that header() returns.
        QCOMPARE(file, WavFile::header(format, dataSize));
    }

    const QByteArray spool = WavFile::spoolHeader(format, dataSize);
    QCOMPARE(spool.size(), WavFile::SpoolHeaderSize);
    // The plain spool puts a JUNK chunk with a 28-byte zero body where ds64 would be, so the two
    // layouts have the same length.
    if (spoolIsRf64)
        QCOMPARE(spool, rf64);
    else
        QCOMPARE(spool, QByteArray("RIFF") + le32(quint32(72 + dataSize + pad)) + "WAVE" +
                            chunk("JUNK", QByteArray(28, '\0')) + fmt + "data" + le32(quint32(dataSize)));

    // The reader takes both back, with the 64-bit size where there is one (on sparse files of the
    // full size).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QByteArray &header : {file, spool}) {
        QFile wav(dir.filePath(QStringLiteral("t.wav")));
        QVERIFY(wav.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QCOMPARE(wav.write(header), header.size());
        // Growing the file to its full length makes the data chunk complete, so the reader must
        // not report truncation.
        QVERIFY(wav.resize(header.size() + dataSize + qint64(pad)));
        QVERIFY(wav.seek(0));
        WavFile::Info info;
        QString error;
        QVERIFY2(WavFile::readHeader(&wav, &info, &error), qPrintable(error));
        QCOMPARE(info.format, format);
        QCOMPARE(info.dataOffset, qint64(header.size()));
        QCOMPARE(info.rf64, header.startsWith("RF64"));
        QCOMPARE(info.dataSize, dataSize);
        QVERIFY(!info.truncated);
    }
}

#include "tst_wavfile.moc"
