/*
 * Checks the recording quality table and the MP3 preset list against what their own labels and the
 * lame encoder accept. readLabel parses each row's label into a format and a per-second rate. Both
 * must agree with the table's format for that row and with the rate worked out from that format.
 * Separate tests check the row order, the default row, exact-match label lookup and the format
 * line. MP3 entries map to preset argument strings, and the last test runs the installed lame on a
 * generated tone with each preset to show it is accepted.
 */
#include "options/qualitytables.h"
#include "testenv.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Each slot ending in _data fills rows for the slot of the same name, which QtTest then runs once
// per row.
class TestQualityTables : public QObject
{
    Q_OBJECT

private slots:
    void rowsGiveTheirFormats_data();
    void rowsGiveTheirFormats();
    void rowsRunFromPoorestToCdQuality();
    void labelsMatchExactly();
    void formatLine();
    void mp3Presets_data();
    void mp3Presets();
    void installedLameAcceptsEveryPreset_data();
    void installedLameAcceptsEveryPreset();
};

namespace {

// What a row's label says: "44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )" is 44100 samples a
// second (the dot groups thousands; some rows say kHz, some Hz), 16 bits, two channels, and
// 172 KiB of audio a second. Nullopt when the label does not read that way.
struct LabelSays {
    RecordingFormat format;
    int kilobytesPerSecond = 0;
};

// Groups 1 and 2 are the digits either side of the dot, so "44.100" gives 44*1000+100 = 44100 and
// "8.000" gives 8000. The optional "k" and the trailing note in brackets are accepted but not
// captured.
std::optional<LabelSays> readLabel(const QString &label)
{
    // Static, so the pattern is built once and reused for every row; the anchors make the whole
    // label match or nothing.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{1,2})\.(\d{3})k?Hz, (8|16)bit (Mono|Stereo), (\d+)k/sec(?: \( [A-Za-z ]+ \))?$)"));
    const QRegularExpressionMatch m = shape.match(label);
    if (!m.hasMatch())
        return std::nullopt;
    LabelSays says;
    says.format.sampleRate = m.captured(1).toInt() * 1000 + m.captured(2).toInt();
    says.format.bitsPerSample = m.captured(3).toInt();
    // Any text other than exactly "Stereo" in group 4 can only be "Mono", which the pattern allows
    // as the sole alternative.
    says.format.channels = m.captured(4) == QLatin1String("Stereo") ? 2 : 1;
    says.kilobytesPerSecond = m.captured(5).toInt();
    return says;
}

} // namespace

void TestQualityTables::rowsGiveTheirFormats_data()
{
    QTest::addColumn<int>("row");
    for (int row = 0; row < QualityTables::RowCount; ++row)
        QTest::addRow("row %d", row) << row;
}

void TestQualityTables::rowsGiveTheirFormats()
{
    QFETCH(int, row);
    // label(row) and labels().at(row) must agree, since both are used to show the same table.
    const QString label = QualityTables::label(row);
    QCOMPARE(QualityTables::labels().at(row), label);
    const std::optional<LabelSays> says = readLabel(label);
    QVERIFY2(says, qPrintable(label));

    // The row records what its label promises, and the label's rate is that format's, rounded down.
    QCOMPARE(QualityTables::format(row), says->format);
    const RecordingFormat f = says->format;
    // For CD quality, 44100*2*16/8 = 176400 bytes; dividing by 1024 with integer division gives
    // 172, which matches "172k/sec".
    QCOMPARE(says->kilobytesPerSecond, f.sampleRate * f.channels * f.bitsPerSample / 8 / 1024);
    // The exact label text maps back to the same format, so the label can serve as a lookup key.
    QCOMPARE(QualityTables::formatForLabel(label), std::optional<RecordingFormat>(says->format));
}

void TestQualityTables::rowsRunFromPoorestToCdQuality()
{
    // The row number is what the options file keeps, so the order is part of the file format:
    // by rate, then bits, then channels, each of the four rates in all four shapes.
    QCOMPARE(QualityTables::labels().size(), QualityTables::RowCount);
    QCOMPARE(QualityTables::RowCount, 16);
    QSet<int> rates;
    for (int row = 0; row < QualityTables::RowCount; ++row) {
        const RecordingFormat f = QualityTables::format(row);
        rates.insert(f.sampleRate);
        // Bit 1 of the row number picks 16 bits and bit 0 picks stereo: row 3 is 16-bit stereo,
        // and row 14 is 16-bit mono.
        QCOMPARE(f.bitsPerSample, row & 2 ? 16 : 8);
        QCOMPARE(f.channels, row & 1 ? 2 : 1);
        // Rows in each group of four share one rate, and the first row of a group must beat the
        // previous group's rate, so rates rise group by group.
        if (row % 4 != 0)
            QCOMPARE(f.sampleRate, QualityTables::format(row - 1).sampleRate);
        else if (row > 0)
            QVERIFY(f.sampleRate > QualityTables::format(row - 1).sampleRate);
    }
    // With sixteen rows in groups of four, exactly these four rates means each rate appears in all
    // four shapes.
    QCOMPARE(rates, (QSet<int>{8000, 11025, 22050, 44100}));

    // A new user records in CD quality, the last row.
    QCOMPARE(QualityTables::DefaultRow, QualityTables::RowCount - 1);
    QCOMPARE(QualityTables::format(QualityTables::DefaultRow), (RecordingFormat{44100, 2, 16}));
    QVERIFY(QualityTables::label(QualityTables::DefaultRow).endsWith(QLatin1String("( CD Quality )")));
}

void TestQualityTables::labelsMatchExactly()
{
    QCOMPARE(QualityTables::labels().size(), 16);
    // A lower-case copy of a real label and one with a trailing blank both miss, so the lookup is
    // case- and whitespace-exact.
    QCOMPARE(QualityTables::formatForLabel(QStringLiteral("44.100hz, 16bit stereo, 172k/sec ( cd quality )")),
             std::nullopt);
    QCOMPARE(QualityTables::formatForLabel(QStringLiteral("8.000kHz, 8bit Mono, 7k/sec ")), std::nullopt);
    QCOMPARE(QualityTables::formatForLabel(QString()), std::nullopt);
    // Rows outside 0..15 give an empty string rather than failing.
    QCOMPARE(QualityTables::label(16), QString());
    QCOMPARE(QualityTables::label(-1), QString());
}

void TestQualityTables::formatLine()
{
    // Row 15 is CD quality and row 3 is 8kHz 16-bit stereo; the line starts with a blank and
    // separates fields with blanks.
    QCOMPARE(QualityTables::formatLine(QualityTables::format(15)),
             QStringLiteral(" Samples:44100 Bits:16 Channels:2"));
    QCOMPARE(QualityTables::formatLine(QualityTables::format(3)),
             QStringLiteral(" Samples:8000 Bits:16 Channels:2"));
}

void TestQualityTables::mp3Presets_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("preset"); // empty: no preset
    // Each preset ends in a blank, so it can be joined directly in front of further arguments.
    QTest::newRow("Poor") << QStringLiteral("Poor") << QStringLiteral("--preset voice ");
    QTest::newRow("Medium") << QStringLiteral("Medium") << QStringLiteral("--preset radio ");
    QTest::newRow("Good") << QStringLiteral("Good") << QStringLiteral("--preset hifi ");
    QTest::newRow("Best") << QStringLiteral("Best") << QStringLiteral("--r3mix ");
    // Entry lookup is case-sensitive, and a typed bitrate is not a preset entry.
    QTest::newRow("lower case") << QStringLiteral("best") << QString();
    QTest::newRow("typed") << QStringLiteral("320k") << QString();
}

void TestQualityTables::mp3Presets()
{
    QFETCH(QString, entry);
    QFETCH(QString, preset);
    // value_or turns "no preset" into an empty string, so one column covers both outcomes.
    QCOMPARE(QualityTables::presetForEntry(entry).value_or(QString()), preset);
    QCOMPARE(QualityTables::mp3Entries(), (QStringList{QStringLiteral("Poor"), QStringLiteral("Medium"),
                                                       QStringLiteral("Good"), QStringLiteral("Best")}));
}

void TestQualityTables::installedLameAcceptsEveryPreset_data()
{
    QTest::addColumn<QString>("entry");
    for (const QString &e : QualityTables::mp3Entries())
        QTest::newRow(qPrintable(e)) << e;
}

void TestQualityTables::installedLameAcceptsEveryPreset()
{
    QFETCH(QString, entry);
    // A missing encoder fails the test instead of skipping it.
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        QFAIL("This test needs the lame encoder on PATH (`make test` installs it).");
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("tone.mp3"));
    QVERIFY(TestEnv::makeTone(wav, 440, 0.5));

    // The preset reaches the encoder as its own arguments, split at its blanks.
    QStringList args = QualityTables::presetForEntry(entry)->split(u' ', Qt::SkipEmptyParts);
    args << QStringLiteral("--quiet") << wav << mp3;
    QProcess p;
    p.start(lame, args);
    // Waits up to 60 seconds for the encoder to finish on the half-second tone.
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // On failure, the encoder's error output becomes the test message.
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QFileInfo(mp3).size() > 0);
}

QTEST_GUILESS_MAIN(TestQualityTables)
#include "tst_qualitytables.moc"
