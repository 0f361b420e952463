// Telling sound from silence as the audio arrives: where a take starts and where it ends.
#include "platform/audio/soundgate.h"

#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// A stretch of input: a level (0 to 1 of full scale, a 1 kHz sine) for a time.
struct Stretch {
    double level;
    int ms;
};

QByteArray pcm(const WavFile::Format &format, const QList<Stretch> &stretches)
{
    QByteArray out;
    qint64 frame = 0;
    for (const Stretch &s : stretches) {
        const qint64 frames = qint64(s.ms) * format.sampleRate / 1000;
        for (qint64 i = 0; i < frames; ++i, ++frame) {
            const double v = s.level * std::sin(2.0 * M_PI * 1000.0 * double(frame) / format.sampleRate);
            for (int c = 0; c < format.channels; ++c) {
                if (format.bitsPerSample == 8) {
                    out.append(char(qBound(0, 128 + int(std::lround(v * 127.0)), 255)));
                } else {
                    char sample[2];
                    qToLittleEndian<qint16>(qint16(std::lround(v * 32767.0)), sample);
                    out.append(sample, 2);
                }
            }
        }
    }
    return out;
}

qint64 bytesOf(const WavFile::Format &format, int ms)
{
    return qint64(ms) * format.sampleRate / 1000 * format.blockAlign();
}

// Feeds data in pieces of piece bytes (whole frames) until found; the position in data, or -1.
qint64 feed(SoundGate &gate, bool sound, const QByteArray &data, qint64 from, qint64 piece)
{
    for (qint64 at = from; at < data.size(); at += piece) {
        const qint64 n = qMin(piece, data.size() - at);
        const qint64 found = sound ? gate.feedUntilSound(data.constData() + at, n)
                                   : gate.feedUntilSilence(data.constData() + at, n);
        if (found >= 0)
            return at + found;
    }
    return -1;
}

} // namespace

class TestSoundGate : public QObject
{
    Q_OBJECT
private slots:
    void findsSoundThenSilence_data();
    void findsSoundThenSilence();
    void levelOfDbfs();
};

void TestSoundGate::findsSoundThenSilence_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QList<Stretch>>("input");
    QTest::addColumn<int>("soundMs");
    QTest::addColumn<int>("silenceMs");
    // Where the sound found began and where the condition was met, in ms of the input (-1: never).
    QTest::addColumn<int>("soundStartMs");
    QTest::addColumn<int>("soundFoundMs");
    QTest::addColumn<int>("silenceFoundMs");

    const QList<Stretch> burst{{0.0, 1000}, {0.5, 1000}, {0.0, 3000}};
    QTest::newRow("a burst, CD quality") << 44100 << 2 << 16 << burst << 200 << 1000 << 1000 << 1200 << 3000;
    QTest::newRow("a burst, 8-bit mono") << 8000 << 1 << 8 << burst << 200 << 1000 << 1000 << 1200 << 3000;
    QTest::newRow("a blip shorter than the start time starts nothing")
        << 44100 << 1 << 16 << QList<Stretch>{{0.0, 500}, {0.5, 100}, {0.0, 2000}} << 200 << 1000 << -1 << -1 << -1;
    // A silent block within the sound begins the run again: the sound that counts is the second.
    QTest::newRow("a gap begins the run again")
        << 44100 << 1 << 16 << QList<Stretch>{{0.0, 500}, {0.5, 100}, {0.0, 40}, {0.5, 1000}, {0.0, 2000}} << 200
        << 500 << 640 << 840 << 2140;
    // Sound quieter than the threshold is silence; a pause shorter than the stop time is not.
    QTest::newRow("quiet sound is silence, a short pause is not")
        << 44100 << 1 << 16
        << QList<Stretch>{{0.001, 500}, {0.5, 500}, {0.0, 400}, {0.5, 500}, {0.001, 2000}} << 100 << 500 << 500
        << 600 << 2400;
    // Times between block ends wait for the next end.
    QTest::newRow("times round up to whole blocks")
        << 48000 << 2 << 16 << QList<Stretch>{{0.0, 100}, {0.5, 500}, {0.0, 1000}} << 50 << 250 << 100 << 160 << 860;
}

void TestSoundGate::findsSoundThenSilence()
{
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QList<Stretch>, input);
    QFETCH(int, soundMs);
    QFETCH(int, silenceMs);
    QFETCH(int, soundStartMs);
    QFETCH(int, soundFoundMs);
    QFETCH(int, silenceFoundMs);
    const WavFile::Format format{rate, channels, bits};
    const QByteArray data = pcm(format, input);
    // -20 dBFS: the 0.5 sine is far above it, the 0.001 one far below.
    const int threshold = SoundGate::levelOf(-20.0);

    // In one piece, in pieces of 7 frames (across every block edge), and in pieces of a second.
    for (const qint64 piece : {qint64(data.size()), qint64(7 * format.blockAlign()), bytesOf(format, 1000)}) {
        SoundGate gate;
        gate.reset(format, threshold, soundMs, silenceMs);
        const qint64 found = feed(gate, true, data, 0, piece);
        QCOMPARE(found, soundFoundMs < 0 ? -1 : bytesOf(format, soundFoundMs));
        if (found < 0)
            continue;
        QCOMPARE(gate.soundStart(), bytesOf(format, soundStartMs));
        QCOMPARE(gate.position(), found);
        // The take goes on from there and ends after the silence.
        SoundGate take;
        take.reset(format, threshold, soundMs, silenceMs);
        const qint64 end = feed(take, false, data, found, piece);
        QCOMPARE(end, silenceFoundMs < 0 ? -1 : bytesOf(format, silenceFoundMs));
    }
}

void TestSoundGate::levelOfDbfs()
{
    QCOMPARE(SoundGate::levelOf(0.0), 32768);
    QCOMPARE(SoundGate::levelOf(-6.0206), 16384);
    QCOMPARE(SoundGate::levelOf(-40.0), 328);
}

QTEST_GUILESS_MAIN(TestSoundGate)
#include "tst_soundgate.moc"
