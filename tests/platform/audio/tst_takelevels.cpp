/*
 * Checks that TakeLevels finds the peak and counts clipped samples in 8- and 16-bit audio fed in
 * pieces, and that reset clears both. It also checks that takeRecentPeak hands out the loudest
 * sample since the last call while the take's peak stays. Finally, LongRunSettings::read is fed
 * one stored value at a time through FakeUserSettings. Values that are missing, unknown or out of
 * range read back as the defaults.
 */
#include "fakes/fakeusersettings.h"
#include "platform/audio/takelevels.h"
#include "platform/desktop/longrunsettings.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

// The levels measured on a take's audio on its way in, and the settings that switch the long-run
// features and set the dead-air threshold and delay.
class TestTakeLevels : public QObject
{
    Q_OBJECT
private slots:
    void measuresPeaksAndClipping_data();
    void measuresPeaksAndClipping();
    void recentPeakStartsOverWhenAsked();
    void settingsAsStored_data();
    void settingsAsStored();
};

namespace {

// Each value becomes two little-endian bytes, the byte order the 16-bit rows hand to add.
QByteArray pcm16(const QList<int> &samples)
{
    QByteArray out;
    for (int s : samples) {
        char b[2];
        qToLittleEndian<qint16>(qint16(s), b);
        out.append(b, 2);
    }
    return out;
}

// Each value is stored as one unsigned byte, so 8-bit rows give raw samples with 128 as the
// midpoint.
QByteArray pcm8(const QList<int> &samples)
{
    QByteArray out;
    for (int s : samples)
        out.append(char(quint8(s)));
    return out;
}

} // namespace

void TestTakeLevels::measuresPeaksAndClipping_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("audio");
    QTest::addColumn<int>("peak");
    QTest::addColumn<qint64>("clipped");
    QTest::newRow("16-bit silence") << 16 << pcm16({0, 0, 0, 0}) << 0 << qint64(0);
    QTest::newRow("16-bit, negative peak") << 16 << pcm16({100, -16384, 200, 3}) << 16384 << qint64(0);
    // 32767 and -32768 both count as clipped, three in all; the peak is 32768, the size of -32768.
    QTest::newRow("16-bit, clipped both ways")
        << 16 << pcm16({32767, -32768, 32767, 5}) << 32768 << qint64(3);
    QTest::newRow("16-bit, a torn last sample is left out")
        << 16 << pcm16({10}) + QByteArray(1, char(0x7F)) << 10 << qint64(0);
    QTest::newRow("8-bit silence is 128") << 8 << pcm8({128, 128}) << 0 << qint64(0);
    // 8-bit levels are scaled to 16-bit full scale: 192 is 64 above 128 and 64 is 64 below, and 64
    // × 256 = 16384.
    QTest::newRow("8-bit half scale") << 8 << pcm8({128, 192, 64}) << 16384 << qint64(0);
    // 0 and 255 both count as clipped; 0 lies 128 below the midpoint, giving the full 32768.
    QTest::newRow("8-bit clipped") << 8 << pcm8({0, 255, 128}) << 32768 << qint64(2);
}

void TestTakeLevels::measuresPeaksAndClipping()
{
    QFETCH(int, bits);
    QFETCH(QByteArray, audio);
    QFETCH(int, peak);
    QFETCH(qint64, clipped);
    TakeLevels levels;
    // In two pieces, as the sound server hands it over.
    const qsizetype half = audio.size() / 2 - (audio.size() / 2) % (bits / 8);
    // half is rounded down to whole samples. The 8 bytes of a 16-bit row split 4 and 4. The 3-byte
    // torn row gives 1 − 1 % 2 = 0, so the first add is empty and the second carries all three
    // bytes.
    levels.add(audio.constData(), half, bits);
    levels.add(audio.constData() + half, audio.size() - half, bits);
    QCOMPARE(levels.peak(), peak);
    QCOMPARE(levels.clippedSamples(), clipped);
    // After reset, both the peak and the clip count read as zero again.
    levels.reset();
    QCOMPARE(levels.peak(), 0);
    QCOMPARE(levels.clippedSamples(), qint64(0));
}

void TestTakeLevels::recentPeakStartsOverWhenAsked()
{
    TakeLevels levels;
    // -1 means no audio came in since the last call, which is not the same as a silent peak of 0.
    QCOMPARE(levels.takeRecentPeak(), -1); // nothing came in
    const QByteArray loud = pcm16({8000, -9000});
    const QByteArray quiet = pcm16({20, -10});
    levels.add(loud.constData(), loud.size(), 16);
    levels.add(quiet.constData(), quiet.size(), 16);
    // The loudest of 8000, -9000, 20 and -10 by size is 9000.
    QCOMPARE(levels.takeRecentPeak(), 9000);
    levels.add(quiet.constData(), quiet.size(), 16);
    // Only the quiet block came in since the last call, so the recent peak starts over at 20.
    QCOMPARE(levels.takeRecentPeak(), 20);
    QCOMPARE(levels.takeRecentPeak(), -1);
    QCOMPARE(levels.peak(), 9000); // the take's peak stays
    // 32 is 1/1024 of 32768, and 20 × log10(1/1024) ≈ -60.2 dBFS; a level of zero gives minus
    // infinity.
    QVERIFY(std::abs(TakeLevels::toDbfs(32) - -60.2) < 0.05);
    QVERIFY(std::isinf(TakeLevels::toDbfs(0)));
}

void TestTakeLevels::settingsAsStored_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // rf64 / deadair / threshold / delay / log | name pattern, as read
    QTest::newRow("nothing stored: all on, -60 dBFS, 30 s") << ""
                                                            << ""
                                                            << "1 1 -60 30 1|";
    QTest::newRow("RF64 off") << "LargeTakesAsRf64"
                              << "false"
                              << "0 1 -60 30 1|";
    QTest::newRow("warning off as 0") << "DeadAirWarning"
                                      << "0"
                                      << "1 0 -60 30 1|";
    QTest::newRow("log off as off") << "TakeLog"
                                    << "off"
                                    << "1 1 -60 30 0|";
    QTest::newRow("a word it does not know keeps the default") << "TakeLog"
                                                               << "maybe"
                                                               << "1 1 -60 30 1|";
    QTest::newRow("threshold") << "DeadAirThresholdDb"
                               << "-45.5"
                               << "1 1 -45.5 30 1|";
    QTest::newRow("threshold above full scale") << "DeadAirThresholdDb"
                                                << "3"
                                                << "1 1 -60 30 1|";
    QTest::newRow("shortened delay") << "DeadAirDelaySeconds"
                                     << "2"
                                     << "1 1 -60 2 1|";
    QTest::newRow("delay of no time") << "DeadAirDelaySeconds"
                                      << "0"
                                      << "1 1 -60 30 1|";
    QTest::newRow("delay not a number") << "DeadAirDelaySeconds"
                                        << "soon"
                                        << "1 1 -60 30 1|";
    QTest::newRow("a name pattern") << "AutosaveNamePattern"
                                    << "%Y-%m-%d %H-%M-%S"
                                    << "1 1 -60 30 1|%Y-%m-%d %H-%M-%S";
    // Unquoted in the INI file, a pattern with a comma reads as a list.
    QTest::newRow("a name pattern with a comma") << "AutosaveNamePattern"
                                                 << "list:Show,%n"
                                                 << "1 1 -60 30 1|Show, %n";
}

void TestTakeLevels::settingsAsStored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    FakeUserSettings store;
    // The first row stores nothing, so every field reads as its default. The other rows store one
    // value under the Recording group.
    if (!key.isEmpty())
        store.values.insert(QStringLiteral("Recording/") + key,
                            value.startsWith(QLatin1String("list:")) ? QVariant(value.mid(5).split(u','))
                                                                     : QVariant(value));
    const LongRunSettings s = LongRunSettings::read(store);
    // All fields are joined into one string, so a single compare checks them all. The threshold
    // prints as written, -60 or -45.5, and the list row's pattern reads back joined with ", ".
    const QString read = QStringLiteral("%1 %2 %3 %4 %5|")
                             .arg(int(s.largeTakes))
                             .arg(int(s.deadAirWarning))
                             .arg(s.deadAirThresholdDb)
                             .arg(s.deadAirDelaySeconds)
                             .arg(int(s.takeLog)) +
                         s.autosaveNamePattern;
    QCOMPARE(read, expected);
}

QTEST_MAIN(TestTakeLevels)
#include "tst_takelevels.moc"
