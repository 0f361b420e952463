/*
 * Checks that ChannelMixdown turns interleaved frames of 8-bit unsigned or 16-bit little-endian
 * signed samples into one averaged channel. Each case calls reset with the format, then mix for
 * every piece of bytes. A table of small cases pins the rounding, the full-scale ends, frames cut
 * across pieces and the partial frame dropped at a hole. A second test runs every 8-bit stereo
 * pair, and a grid of 16-bit pairs, through mix and compares the bytes with
 * ChannelMixdown::average, so mix and average must agree.
 */
#include "platform/audio/channelmixdown.h"

#include <QTest>

class TestChannelMixdown : public QObject
{
    Q_OBJECT

private slots:
    void mix_data();
    void mix();
    void everyStereoFrameGivesItsRoundedAverage_data();
    void everyStereoFrameGivesItsRoundedAverage();
};

void TestChannelMixdown::mix_data()
{
    // The pieces the frames arrive in: hex bytes, or "hole" (the server skipped ahead). 16-bit
    // samples are little-endian: "e8 03" is 1000, "ff ff" is -1.
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("mono");

    QTest::newRow("8-bit stereo: the average around the centre")
        << 8 << 2 << QStringList{"80 80 90 70 c0 c0 ff ff 00 00"} << QByteArray::fromHex("80 80 c0 ff 00");
    // Centred on 128, 80 81 is 0 and 1, which average 0.5 and give 81; 7f 80 and ff 00 both
    // average -0.5 and give 7f.
    QTest::newRow("8-bit: halves round away from the centre, both ways")
        << 8 << 2 << QStringList{"80 81 7f 80 ff 00"} << QByteArray::fromHex("81 7f 7f");
    QTest::newRow("16-bit stereo: the average")
        << 16 << 2 << QStringList{"e8 03 b8 0b 18 fc 48 f4"} << QByteArray::fromHex("d0 07 30 f8");
    QTest::newRow("16-bit: halves round away from zero, both ways")
        << 16 << 2 << QStringList{"01 00 02 00 ff ff fe ff"} << QByteArray::fromHex("02 00 fe ff");
    // Two full-scale samples sum to 65534, beyond 16 bits; 32767 and -32768 average -0.5, which
    // rounds to -1, ff ff.
    QTest::newRow("16-bit: full scale stays full scale, never wraps")
        << 16 << 2 << QStringList{"ff 7f ff 7f 00 80 00 80 ff 7f 00 80"}
        << QByteArray::fromHex("ff 7f 00 80 ff ff");
    // 3, 3 and 4 make 10/3, which reads 3; -5, 0 and 0 make -5/3, which reads -2, fe ff.
    QTest::newRow("three channels: the nearest value")
        << 16 << 3 << QStringList{"03 00 03 00 04 00 fb ff 00 00 00 00"}
        << QByteArray::fromHex("03 00 fe ff");
    QTest::newRow("six channels of 8 bits")
        << 8 << 6 << QStringList{"ff ff ff ff ff ff 86 80 80 80 80 80"} << QByteArray::fromHex("ff 81");
    QTest::newRow("a frame split over pieces")
        << 16 << 2 << QStringList{"e8", "03 b8 0b e8", "03", "b8 0b"} << QByteArray::fromHex("d0 07 d0 07");
    QTest::newRow("a hole drops the part of a frame before it")
        << 16 << 2 << QStringList{"e8 03 b8", "hole", "e8 03 b8 0b"} << QByteArray::fromHex("d0 07");
    // With one channel bytes pass as they come, even the odd byte that ends the first piece.
    QTest::newRow("one channel passes unchanged")
        << 16 << 1 << QStringList{"e8 03 01", "80"} << QByteArray::fromHex("e8 03 01 80");
}

void TestChannelMixdown::mix()
{
    QFETCH(int, bits);
    QFETCH(int, channels);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, mono);

    ChannelMixdown mixdown;
    mixdown.reset(bits, channels);
    // Only two channels or more are mixed; one channel is passed through.
    QCOMPARE(mixdown.isMixing(), channels > 1);
    QByteArray got, out;
    for (const QString &piece : pieces) {
        if (piece == QLatin1String("hole")) {
            mixdown.dropPartialFrame();
            continue;
        }
        const QByteArray data = QByteArray::fromHex(piece.toLatin1());
        mixdown.mix(data.constData(), data.size(), &out);
        // out is appended after every call, so each call is expected to leave only its own output
        // in it.
        got += out;
    }
    QCOMPARE(got.toHex(' '), mono.toHex(' '));
}

void TestChannelMixdown::everyStereoFrameGivesItsRoundedAverage_data()
{
    QTest::addColumn<int>("bits");
    QTest::newRow("8 bits") << 8;
    QTest::newRow("16 bits") << 16;
}

void TestChannelMixdown::everyStereoFrameGivesItsRoundedAverage()
{
    // Every pair of 8-bit samples; for 16 bits every pair of a coarse grid over the whole range with
    // its neighbours, where rounding and the extremes are decided.
    QFETCH(int, bits);
    QList<int> values;
    if (bits == 8) {
        for (int v = 0; v < 256; ++v)
            values << v - 128;
    } else {
        // 65535 is 255 steps of 257, so the grid ends exactly on 32767; the bounds check drops
        // only the neighbours beyond the two ends.
        for (int v = -32768; v <= 32767; v += 257) {
            for (int d = -1; d <= 1; ++d) {
                if (v + d >= -32768 && v + d <= 32767)
                    values << v + d;
            }
        }
        values << -32768 << 32767;
    }
    QByteArray frames;
    QByteArray expected;
    for (int left : values) {
        for (int right : values) {
            // The expected sample comes from average itself, so this checks the framing and byte
            // order of mix; the rounding rule is pinned by the rows of mix_data.
            const int mono = ChannelMixdown::average(left + right, 2);
            if (bits == 8) {
                // 8-bit samples are stored unsigned, offset by 128.
                frames += char(left + 128);
                frames += char(right + 128);
                expected += char(mono + 128);
            } else {
                for (int sample : {left, right}) {
                    // Low byte first; the masks keep each byte of a negative value, so -2 gives fe
                    // ff.
                    frames += char(sample & 0xff);
                    frames += char((sample >> 8) & 0xff);
                }
                expected += char(mono & 0xff);
                expected += char((mono >> 8) & 0xff);
            }
        }
    }
    ChannelMixdown mixdown;
    mixdown.reset(bits, 2);
    QByteArray out;
    mixdown.mix(frames.constData(), frames.size(), &out);
    QCOMPARE(out.size(), expected.size());
    QVERIFY(out == expected);
}

QTEST_APPLESS_MAIN(TestChannelMixdown)
#include "tst_channelmixdown.moc"
