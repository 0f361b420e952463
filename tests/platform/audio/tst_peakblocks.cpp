#include "platform/audio/peakblocks.h"

#include <QTest>

class TestPeakBlocks : public QObject
{
    Q_OBJECT

private slots:
    void blockPeak_data();
    void blockPeak();
    void cutting_data();
    void cutting();
};

void TestPeakBlocks::blockPeak_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("peak");

    QTest::newRow("silence") << QByteArray(800, char(128)) << 0;
    QTest::newRow("one sample of 0") << QByteArray(800, char(128)).replace(400, 1, "\x00", 1) << 128;
    QTest::newRow("one sample of 255") << QByteArray(800, char(128)).replace(799, 1, "\xff", 1) << 127;
    QTest::newRow("mixed: the largest distance wins, either side")
        << QByteArray::fromHex("80 90 7f 40 c0 bf 80") << 64;
    QTest::newRow("last sample is the loudest") << QByteArray::fromHex("81 7e 82 10") << 112;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestPeakBlocks::blockPeak()
{
    QFETCH(QByteArray, block);
    QFETCH(int, peak);
    QCOMPARE(PeakBlocks::blockPeak(reinterpret_cast<const quint8 *>(block.constData()), int(block.size())),
             peak);
}

void TestPeakBlocks::cutting_data()
{
    // The pieces the sound arrives in: hex samples, "hole N" (N bytes the server had no sound for)
    // or "reset N" (start over with blocks of N bytes).
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QList<int>>("peaks");

    QTest::newRow("one piece per block")
        << 4 << QStringList{"80 90 80 80", "80 80 70 80"} << QList<int>{16, 16};
    QTest::newRow("a loud last sample stays in its block")
        << 4 << QStringList{"80 80 80 ff 80 80 80 80"} << QList<int>{127, 0};
    QTest::newRow("a block spread over pieces")
        << 4 << QStringList{"80 80", "c0", "80 80 80 80 80"} << QList<int>{64, 0};
    QTest::newRow("a block not yet full gives no peak") << 4 << QStringList{"00 80 80"} << QList<int>{};
    QTest::newRow("a hole is silence of its length")
        << 4 << QStringList{"ff 80", "hole 4", "00 80"} << QList<int>{127, 128};
    QTest::newRow("a long hole completes blocks of silence")
        << 2 << QStringList{"40", "hole 5"} << QList<int>{64, 0, 0};
    QTest::newRow("a reset forgets the unfinished block")
        << 4 << QStringList{"ff 80", "reset 2", "80 81"} << QList<int>{1};
    QTest::newRow("blocks of one sample") << 1 << QStringList{"80 ff 00"} << QList<int>{0, 127, 128};
    QTest::newRow("a block size below one sample is one sample")
        << 0 << QStringList{"90 70"} << QList<int>{16, 16};
    QTest::newRow("100 ms at 8000 Hz")
        << 800 << QStringList{"hole 799", "a0", "hole 800"} << QList<int>{32, 0};
}

void TestPeakBlocks::cutting()
{
    QFETCH(int, blockBytes);
    QFETCH(QStringList, pieces);
    QFETCH(QList<int>, peaks);

    PeakBlocks blocks(blockBytes);
    QList<int> completed;
    const auto collect = [&completed](int peak) { completed << peak; };
    for (const QString &piece : pieces) {
        if (piece.startsWith(QStringLiteral("hole "))) {
            blocks.feed(nullptr, size_t(piece.mid(5).toInt()), collect);
        } else if (piece.startsWith(QStringLiteral("reset "))) {
            blocks.reset(piece.mid(6).toInt());
        } else {
            const QByteArray data = QByteArray::fromHex(piece.toLatin1());
            blocks.feed(reinterpret_cast<const quint8 *>(data.constData()), size_t(data.size()), collect);
        }
    }
    QCOMPARE(completed, peaks);
}

QTEST_MAIN(TestPeakBlocks)
#include "tst_peakblocks.moc"
