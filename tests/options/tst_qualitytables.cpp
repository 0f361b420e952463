#include "options/qualitytables.h"
#include "testenv.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestQualityTables : public QObject
{
    Q_OBJECT

private slots:
    void rowsGiveTheirFormats_data();
    void rowsGiveTheirFormats();
    void labelsMatchExactly();
    void formatLine();
    void mp3Presets_data();
    void mp3Presets();
    void installedLameAcceptsEveryPreset_data();
    void installedLameAcceptsEveryPreset();
};

void TestQualityTables::rowsGiveTheirFormats_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("channels");
    const struct {
        const char *label;
        int rate, bits, channels;
    } rows[] = {
        {"8.000kHz, 8bit Mono, 7k/sec", 8000, 8, 1},
        {"8.000kHz, 8bit Stereo, 15k/sec", 8000, 8, 2},
        {"8.000kHz, 16bit Mono, 15k/sec", 8000, 16, 1},
        {"8.000kHz, 16bit Stereo, 31k/sec", 8000, 16, 2},
        {"11.025kHz, 8bit Mono, 10k/sec ( Radio Quality )", 11025, 8, 1},
        {"11.025kHz, 8bit Stereo, 21k/sec", 11025, 8, 2},
        {"11.025kHz, 16bit Mono, 21k/sec", 11025, 16, 1},
        {"11.025kHz, 16bit Stereo, 43k/sec", 11025, 16, 2},
        {"22.050Hz, 8bit Mono, 21k/sec", 22050, 8, 1},
        {"22.050Hz, 8bit Stereo, 43k/sec", 22050, 8, 2},
        {"22.050Hz, 16bit Mono, 43k/sec", 22050, 16, 1},
        {"22.050Hz, 16bit Stereo, 86k/sec", 22050, 16, 2},
        {"44.100Hz, 8bit Mono, 43k/sec", 44100, 8, 1},
        {"44.100Hz, 8bit Stereo, 86k/sec", 44100, 8, 2},
        {"44.100Hz, 16bit Mono, 86k/sec", 44100, 16, 1},
        {"44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )", 44100, 16, 2},
    };
    int row = 0;
    for (const auto &r : rows) {
        QTest::addRow("row %d", row) << row << QString::fromLatin1(r.label) << r.rate << r.bits << r.channels;
        ++row;
    }
}

void TestQualityTables::rowsGiveTheirFormats()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, channels);
    QCOMPARE(QualityTables::label(row), label);
    QCOMPARE(QualityTables::labels().at(row), label);
    const RecordingFormat expected{rate, channels, bits};
    QCOMPARE(QualityTables::format(row), expected);
    QCOMPARE(QualityTables::formatForLabel(label), std::optional<RecordingFormat>(expected));
}

void TestQualityTables::labelsMatchExactly()
{
    QCOMPARE(QualityTables::labels().size(), 16);
    QCOMPARE(QualityTables::formatForLabel(QStringLiteral("44.100hz, 16bit stereo, 172k/sec ( cd quality )")),
             std::nullopt);
    QCOMPARE(QualityTables::formatForLabel(QStringLiteral("8.000kHz, 8bit Mono, 7k/sec ")), std::nullopt);
    QCOMPARE(QualityTables::formatForLabel(QString()), std::nullopt);
    QCOMPARE(QualityTables::label(16), QString());
    QCOMPARE(QualityTables::label(-1), QString());
}

void TestQualityTables::formatLine()
{
    QCOMPARE(QualityTables::formatLine(QualityTables::format(15)),
             QStringLiteral(" Samples:44100 Bits:16 Channels:2"));
    QCOMPARE(QualityTables::formatLine(QualityTables::format(3)),
             QStringLiteral(" Samples:8000 Bits:16 Channels:2"));
}

void TestQualityTables::mp3Presets_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("preset"); // empty: no preset
    QTest::newRow("Poor") << QStringLiteral("Poor") << QStringLiteral("--preset voice ");
    QTest::newRow("Medium") << QStringLiteral("Medium") << QStringLiteral("--preset radio ");
    QTest::newRow("Good") << QStringLiteral("Good") << QStringLiteral("--preset hifi ");
    QTest::newRow("Best") << QStringLiteral("Best") << QStringLiteral("--r3mix ");
    QTest::newRow("lower case") << QStringLiteral("best") << QString();
    QTest::newRow("typed") << QStringLiteral("320k") << QString();
}

void TestQualityTables::mp3Presets()
{
    QFETCH(QString, entry);
    QFETCH(QString, preset);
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
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    QVERIFY(QFileInfo(mp3).size() > 0);
}

QTEST_GUILESS_MAIN(TestQualityTables)
#include "tst_qualitytables.moc"
