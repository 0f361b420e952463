/*
 * Checks the meter's block peaks. PeakBlocks cuts 8-bit unsigned samples into blocks of a set size
 * and hands each finished block's largest distance from 128 to a callback.
 * MeterPeak::holdsFullScale tells whether any sample reaches either end of its range.
 * TakeMeterFeed reads a take's PCM at any rate, channel count and 8 or 16 bits into the same
 * peaks, queued until takePeaks drains them. The helpers build 16-bit takes of silence with a few
 * loud frames, feed a take in pieces, then drain the feed; the feed's peaks are checked against
 * hand-worked values and against PeakBlocks given the same sound.
 */
#include "platform/audio/peakblocks.h"
#include "platform/audio/takemeterfeed.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

// One frame of a 16-bit take: its samples, one per channel.
QByteArray frame16(std::initializer_list<qint16> samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        char le[2];
        // Written low byte first, the byte order the takes here use.
        qToLittleEndian(s, le);
        bytes.append(le, 2);
    }
    return bytes;
}

// A take of `frames` silent frames of 16 bits with `loud` put at the given frame indexes.
QByteArray take16(int frames, int channels, const QList<QPair<int, QByteArray>> &loud)
{
    // Zero bytes are silence for 16-bit samples, unlike 8-bit silence at 128.
    QByteArray bytes(qsizetype(frames) * channels * 2, 0);
    for (const auto &[index, frame] : loud)
        bytes.replace(qsizetype(index) * channels * 2, frame.size(), frame);
    return bytes;
}

// The clipped mark is ORed into a peak, as in 128 | C for a block reaching full scale below zero.
constexpr int C = MeterPeak::Clipped;

QList<int> feedTake(TakeMeterFeed &feed, const QByteArray &take, int pieceBytes)
{
    // Every piece goes in before any peak is taken, so the result is what the queue holds once the
    // whole take is added; the last piece may be shorter.
    for (qsizetype at = 0; at < take.size(); at += pieceBytes)
        feed.add(take.constData() + at, qMin<qsizetype>(pieceBytes, take.size() - at));
    QList<int> peaks;
    int taken[PeakQueue::Capacity];
    // takePeaks fills the buffer and returns the count; zero ends the draining.
    for (int n = feed.takePeaks(taken); n > 0; n = feed.takePeaks(taken))
        peaks.append(QList<int>(taken, taken + n));
    return peaks;
}

} // namespace

class TestPeakBlocks : public QObject
{
    Q_OBJECT

private slots:
    void blockPeak_data();
    void blockPeak();
    void cutting_data();
    void cutting();
    void fullScale_data();
    void fullScale();

    // The take's audio read as the meter reads its own capture.
    void takeFeedReadsLikeTheMeter_data();
    void takeFeedReadsLikeTheMeter();
    void takeFeedAtTheMetersOwnFormatIsTheMetersBlocks();
    void takeFeedOnlyWhileRunningAndWatched();
};

void TestPeakBlocks::blockPeak_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("peak");

    // Silence is 128 and a peak is the largest distance from it, so 00 gives 128 and ff gives 127.
    QTest::newRow("silence") << QByteArray(800, char(128)) << 0;
    // The explicit length 1 is needed, since as a C string "\x00" is empty.
    QTest::newRow("one sample of 0") << QByteArray(800, char(128)).replace(400, 1, "\x00", 1) << 128;
    QTest::newRow("one sample of 255") << QByteArray(800, char(128)).replace(799, 1, "\xff", 1) << 127;
    // Distances are 0, 16, 1, 64, 64, 63 and 0: the 40 below and the c0 above tie at 64.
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
    // The pieces the sound arrives in: hex samples, "hole N" (N bytes the server had no sound for),
    // "reset N" (start over with blocks of N bytes) or "clip" (a full-scale sample was seen).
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
    // ff 80 and two hole bytes complete the first block, 127; the other two hole bytes and 00 80
    // make the second, 128.
    QTest::newRow("a hole is silence of its length")
        << 4 << QStringList{"ff 80", "hole 4", "00 80"} << QList<int>{127, 128};
    // 40 lies 64 from the centre; five hole bytes finish its block and fill two more silent ones.
    QTest::newRow("a long hole completes blocks of silence")
        << 2 << QStringList{"40", "hole 5"} << QList<int>{64, 0, 0};
    // The ff in the abandoned half block is lost, and the new blocks are 2 bytes long.
    QTest::newRow("a reset forgets the unfinished block")
        << 4 << QStringList{"ff 80", "reset 2", "80 81"} << QList<int>{1};
    QTest::newRow("blocks of one sample") << 1 << QStringList{"80 ff 00"} << QList<int>{0, 127, 128};
    // Zero bytes per block behaves as one: 90 and 70 each lie 16 from 128.
    QTest::newRow("a block size below one sample is one sample")
        << 0 << QStringList{"90 70"} << QList<int>{16, 16};
    // Only the 800th byte of the first block is sound: a0 is 160, 32 from the centre, so a block's
    // last byte counts.
    QTest::newRow("100 ms at 8000 Hz")
        << 800 << QStringList{"hole 799", "a0", "hole 800"} << QList<int>{32, 0};
    // The clip lands on the block holding 80 81 and is ORed onto its peak of 1; the next block is
    // unmarked.
    QTest::newRow("a clip marks the block being filled, and only that one")
        << 4 << QStringList{"80 81", "clip", "80 80", "80 80 80 80"} << QList<int>{1 | C, 0};
    // 80 sits alone in its two-byte block when the clip is noted, so the block that 82 finishes
    // carries the mark, 2 | C.
    QTest::newRow("a clip noted as a piece completes its block marks that block")
        << 2 << QStringList{"80", "clip", "82 80 80"} << QList<int>{2 | C, 0};
    // A clip before the reset does not mark the next block.
    QTest::newRow("a reset forgets the clip") << 2 << QStringList{"clip", "reset 2", "80 80"} << QList<int>{0};
}

void TestPeakBlocks::cutting()
{
    QFETCH(int, blockBytes);
    QFETCH(QStringList, pieces);
    QFETCH(QList<int>, peaks);

    PeakBlocks blocks(blockBytes);
    QList<int> completed;
    // Collects each finished block's peak in the order the blocks complete.
    const auto collect = [&completed](int peak) { completed << peak; };
    for (const QString &piece : pieces) {
        if (piece.startsWith(QStringLiteral("hole "))) {
            // A hole passes a null pointer with its length, and the expected peaks read it as that
            // many bytes of silence.
            blocks.feed(nullptr, size_t(piece.mid(5).toInt()), collect);
        } else if (piece.startsWith(QStringLiteral("reset "))) {
            blocks.reset(piece.mid(6).toInt());
        } else if (piece == QStringLiteral("clip")) {
            blocks.noteClip();
        } else {
            const QByteArray data = QByteArray::fromHex(piece.toLatin1());
            blocks.feed(reinterpret_cast<const quint8 *>(data.constData()), size_t(data.size()), collect);
        }
    }
    QCOMPARE(completed, peaks);
}

void TestPeakBlocks::fullScale_data()
{
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("full");

    // With 8 bits only 00 and ff are full scale.
    QTest::newRow("8 bits: 0") << QByteArray::fromHex("80 7f 00 80") << 8 << true;
    QTest::newRow("8 bits: 255") << QByteArray::fromHex("ff") << 8 << true;
    QTest::newRow("8 bits: 1 and 254 are not") << QByteArray::fromHex("01 fe 80") << 8 << false;
    QTest::newRow("16 bits: 32767") << frame16({0, 32767}) << 16 << true;
    QTest::newRow("16 bits: -32768") << frame16({-32768}) << 16 << true;
    QTest::newRow("16 bits: 32766 and -32767 are not") << frame16({32766, -32767}) << 16 << false;
    // With 16 bits the three bytes hold one sample, ff 00, which is 255, and a trailing 7f too
    // short to be a sample.
    QTest::newRow("16 bits: a byte of 0xff alone is no sample") << QByteArray::fromHex("ff 00 7f") << 16 << false;
    QTest::newRow("nothing") << QByteArray() << 16 << false;
}

void TestPeakBlocks::fullScale()
{
    QFETCH(QByteArray, pcm);
    QFETCH(int, bits);
    QFETCH(bool, full);
    QCOMPARE(MeterPeak::holdsFullScale(pcm.constData(), pcm.size(), bits), full);
}

void TestPeakBlocks::takeFeedReadsLikeTheMeter_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QByteArray>("take");
    QTest::addColumn<QList<int>>("peaks");

    // 100 ms blocks: 4410 frames at 44100 Hz; at 11025 Hz 1102.5, so 1103 and 1102 frames by turns.
    const QByteArray loud = frame16({25600, 25600});
    // 25600 is 0x6400, whose high byte reads 100; -6400 reads 25. Frame 4409 is the last of the
    // first block and 4410 the first of the second; the third block is silent.
    QTest::newRow("44100 Hz stereo: the block's loudest frame, high byte")
        << 44100 << 2 << take16(3 * 4410, 2, {{4409, loud}, {4410, frame16({-6400, -6400})}})
        << QList<int>{100, 25, 0};
    // The meter hears the average: frame 7 cancels to 0, and frame 8 gives 6400, which reads 25.
    QTest::newRow("stereo is the average of the channels, as the meter mixes it")
        << 44100 << 2 << take16(4410, 2, {{7, frame16({25600, -25600})}, {8, frame16({12800, 0})}})
        << QList<int>{25};
    // -32768 reads 128 and 32767 reads 127, both marked; -1 has high byte ff, one step below 128,
    // so it reads 1.
    QTest::newRow("full scale either side, marked clipped, and the smallest negative sample")
        << 8000 << 1 << take16(3 * 800, 1, {{0, frame16({-32768})}, {800, frame16({32767})}, {1600, frame16({-1})}})
        << QList<int>{128 | C, 127 | C, 1};
    QTest::newRow("one level below full scale is not clipped")
        << 8000 << 1 << take16(800, 1, {{5, frame16({32766})}}) << QList<int>{127};
    // Clipping is judged per channel before mixing: 32767 and 0 average 16383.5, which rounds to
    // 16384, high byte 64, and the block is still marked.
    QTest::newRow("a full-scale sample in one channel clips, though the average is half")
        << 44100 << 2 << take16(4410, 2, {{10, frame16({32767, 0})}}) << QList<int>{64 | C};
    // 255 is below 256, so its high byte is 0 and it reads as silence.
    QTest::newRow("a sample below one step of 8 bits reads as silence")
        << 8000 << 1 << take16(800, 1, {{3, frame16({255})}}) << QList<int>{0};
    // Blocks alternate 1103 and 1102 frames, so frames 0 to 1102 form the first block, 1103 to
    // 2204 the second, and 2205 on the third; 3308 frames fill three blocks exactly.
    for (const auto &[index, peaks] : QList<QPair<int, QList<int>>>{{1102, {100, 0, 0}},
                                                                      {1103, {0, 100, 0}},
                                                                      {2204, {0, 100, 0}},
                                                                      {2205, {0, 0, 100}}})
        QTest::addRow("11025 Hz: frame %d", index)
            << 11025 << 1 << take16(3308, 1, {{index, frame16({25600})}}) << peaks;
    // 4409 frames is one short of a 44100 Hz block.
    QTest::newRow("an unfinished block gives no peak")
        << 44100 << 1 << take16(4409, 1, {{0, frame16({25600})}}) << QList<int>{};
}

void TestPeakBlocks::takeFeedReadsLikeTheMeter()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(QByteArray, take);
    QFETCH(QList<int>, peaks);

    // However the audio arrives: whole, in odd pieces that cut frames apart, or a byte at a time.
    for (const int piece : {int(take.size()), 1003, 3, 1}) {
        // A fresh feed for each piece size, so nothing carries over between runs; the block size
        // is set before begin.
        TakeMeterFeed feed;
        // 800 bytes is 100 ms of 8-bit mono at 8000 Hz, which at 44100 Hz becomes 4410 frames.
        feed.setBlockBytes(800);
        feed.begin(WavFile::Format{rate, channels, 16});
        QVERIFY2(feedTake(feed, take, piece) == peaks, qPrintable(QStringLiteral("in pieces of %1 bytes").arg(piece)));
    }
}

// An 8-bit mono take at 8000 Hz is the meter's own sound: the feed gives the peaks of its blocks.
void TestPeakBlocks::takeFeedAtTheMetersOwnFormatIsTheMetersBlocks()
{
    // Ten full blocks of 800 and 123 bytes more, which never complete a block of 800 or 160 bytes
    // but do complete blocks of one byte.
    QByteArray sound(10 * 800 + 123, 0);
    QRandomGenerator random(7);
    // With a fixed seed, each sample is 128 plus an offset of up to 60, whole or halved, or 128
    // alone, so samples stay between 68 and 188 and no block can carry a clip mark that PeakBlocks
    // alone would not give.
    for (char &c : sound)
        c = char(128 + int(random.bounded(-60, 61)) * int(random.bounded(0, 3)) / 2);
    for (const int blockBytes : {800, 160, 1}) {
        PeakBlocks blocks(blockBytes);
        // PeakBlocks fed the whole sound at once gives the expected peaks.
        QList<int> expected;
        blocks.feed(reinterpret_cast<const quint8 *>(sound.constData()), size_t(sound.size()),
                    [&expected](int peak) { expected << peak; });
        TakeMeterFeed feed;
        feed.setBlockBytes(blockBytes);
        feed.begin(WavFile::Format{8000, 1, 8});
        // Pieces small enough that no peak is dropped before it is taken.
        QList<int> peaks;
        for (qsizetype at = 0; at < sound.size(); at += 13) {
            const QByteArray piece = sound.mid(at, 13);
            peaks << feedTake(feed, piece, int(piece.size()));
        }
        QCOMPARE(peaks, expected);
    }
}

void TestPeakBlocks::takeFeedOnlyWhileRunningAndWatched()
{
    // 1600 bytes: 800 silent 16-bit mono frames with 12800 at frame 10, which reads 50.
    const QByteArray block = take16(800, 1, {{10, frame16({12800})}});
    TakeMeterFeed feed;
    int notices = 0;
    // Counts every notice the feed gives.
    feed.setArrivalNotice([&notices] { ++notices; });
    feed.setBlockBytes(800);

    // No capture: the audio is not the take's.
    QVERIFY(!feed.isRunning());
    // Before begin the audio is ignored and nothing is announced.
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{});
    QCOMPARE(notices, 0);

    // The capture's start is news, and so is every peak.
    feed.begin(WavFile::Format{8000, 1, 16});
    QVERIFY(feed.isRunning());
    QCOMPARE(notices, 1);
    // At 8000 Hz a 100 ms block is 800 frames, the whole of this block.
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{50});
    QCOMPARE(notices, 2);

    // Nobody looks: nothing is measured and what waited is dropped.
    feed.add(block.constData(), 1600);
    feed.setWanted(false);
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{});
    // Looked at again, the block starts afresh: the loud half before and a silent half after are
    // not one block.
    feed.setWanted(true);
    feed.add(block.constData(), 800);
    feed.setWanted(false);
    feed.setWanted(true);
    // Had the loud half been kept, this call would complete a block with peak 50; instead it
    // leaves 800 of 1600 bytes, and the next call completes a silent block.
    QCOMPARE(feedTake(feed, block.mid(800), 800), QList<int>{});
    QCOMPARE(feedTake(feed, block.mid(800), 800), QList<int>{0});

    // The end is news once; afterwards nothing comes.
    const int before = notices;
    feed.end();
    // A second end adds no notice.
    feed.end();
    QVERIFY(!feed.isRunning());
    QCOMPARE(notices, before + 1);
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{});

    // A new capture starts with an empty block, at its own format.
    feed.add(block.constData(), 800);
    // At 16000 Hz a 100 ms block of 16-bit mono is 1600 frames, 3200 bytes, so the first 1600
    // bytes finish nothing and the second finish the block holding the loud frame, 50.
    feed.begin(WavFile::Format{16000, 1, 16});
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{});
    QCOMPARE(feedTake(feed, block, 1600), QList<int>{50});
}

QTEST_MAIN(TestPeakBlocks)
#include "tst_peakblocks.moc"
