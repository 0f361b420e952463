/*
 * Checks the main window's settings file. It is one line of 22 comma-separated fields ending in
 * CRLF: write() puts it in a folder and read() reads it back from that folder. The tests also
 * cover the separate position file, the first-run marker, the named window sizes and the placement
 * of a stored position on the screens there are. Each test works in its own QTemporaryDir, so no
 * file carries over between tests. Damaged input is written as raw bytes, read, and rewritten
 * through toRecord().toBytes() to show which fields fell back to zero or empty text.
 */
#include "app/mainwindowsettings.h"
#include "core/recordfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file fails at the comparison
// rather than here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written; an empty array writes zero bytes and still counts, which
// the "empty file" row below relies on.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Autostop by size on at 700 MB, by length off at 70 minutes, MP3 output, the Classic colours on
// both displays, height 5850, left 1200, top 900.
MainWindowSettings typicalSettings()
{
    // Fields not set here keep their defaults, which must come out as the two empty quoted texts
    // and the three trailing zeros of TypicalLine.
    MainWindowSettings s;
    s.OptAutostopBySize = 1;
    s.OptAutostopByLength = 0;
    s.OptAutostopSizeMB = 700;
    s.OptAutostopLengthMin = 70;
    // This one call accounts for three fields of TypicalLine: the 5th, 6th and 11th all read 5850.
    s.setWindowHeight(5850);
    s.windowLeft = 1200;
    s.windowTop = 900;
    s.OptOutputWav = false;
    s.OptOutputMp3 = true;
    // The chained assignments give both displays the same value, so each colour number appears
    // twice in the line.
    s.lcd1BacklightColor = s.lcd2BacklightColor = 14876158;
    s.lcd1UnlitColor = s.lcd2UnlitColor = 12632256;
    s.lcd1LitColor = s.lcd2LitColor = 986895;
    return s;
}

// Booleans are written as #FALSE#/#TRUE#, texts in double quotes and numbers bare, in this fixed
// order of 22 fields.
const QByteArray TypicalLine =
    "1,0,700,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\",14876158,12632256,986895,"
    "14876158,12632256,986895,0,0,0\r\n";

} // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void writesTheSettingsLineByteForByte();
    void readsBackWhatItWrote();
    void carriedTextsSurviveARoundTrip();
    void noFileIsAFirstStart();
    void damagedFilesGiveZerosAndEmptyTexts_data();
    void damagedFilesGiveZerosAndEmptyTexts();
    void firstRunMarker();
    void windowSizeModes_data();
    void windowSizeModes();
    void writeFailureIsReported();
    void storedPositionOnTheScreensThereAre_data();
    void storedPositionOnTheScreensThereAre();
};

void TestMainWindowSettings::writesTheSettingsLineByteForByte()
{
    // The folder and everything in it is removed when dir goes out of scope.
    QTemporaryDir dir;
    // write() is given the folder, not a file: the name settings9.INI is fixed by the class.
    QVERIFY(typicalSettings().write(dir.path()));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("settings9.INI"))), TypicalLine);

    // The position goes to its own file, with the two numbers in the order they were passed.
    QVERIFY(MainWindowSettings::writeWindowPosition(dir.path(), 900, 1200));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("settingsxy.INI"))), QByteArray("900,1200\r\n"));

    // Written twice with the same values (the exit button), the bytes stay the same.
    QVERIFY(typicalSettings().write(dir.path()));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("settings9.INI"))), TypicalLine);
}

void TestMainWindowSettings::readsBackWhatItWrote()
{
    QTemporaryDir dir;
    // filePath() names the file read() looks for, so these raw bytes stand for a file left by an
    // earlier run.
    QVERIFY(writeBytes(MainWindowSettings::filePath(dir.path()), TypicalLine));
    const std::optional<MainWindowSettings> s = MainWindowSettings::read(dir.path());
    QVERIFY(s.has_value());
    // The comparison uses MainWindowSettings equality, so every field has to come back, including
    // the three filled by setWindowHeight.
    QCOMPARE(*s, typicalSettings());
}

void TestMainWindowSettings::carriedTextsSurviveARoundTrip()
{
    QTemporaryDir dir;
    MainWindowSettings s = typicalSettings();
    // The comma inside the text must not split the field when the line is read back.
    s.carriedText = QStringLiteral("kept, as is");
    s.windowSizeMode = QStringLiteral("small");
    s.pinOnTop = 1;
    s.lcd1BacklightColor = 0x80000005; // the sign bit survives as a signed 32-bit number
    // A fractional position must come back unchanged through the text form.
    s.windowLeft = 1234.5f;
    QVERIFY(s.write(dir.path()));
    QCOMPARE(MainWindowSettings::read(dir.path()), std::optional<MainWindowSettings>(s));
}

void TestMainWindowSettings::noFileIsAFirstStart()
{
    QTemporaryDir dir;
    // A missing file gives nullopt, unlike a damaged file, which still gives values.
    QCOMPARE(MainWindowSettings::read(dir.path()).has_value(), false);
    // A folder of that name is no settings file either.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings9.INI")));
    QCOMPARE(MainWindowSettings::read(dir.path()).has_value(), false);
}

void TestMainWindowSettings::damagedFilesGiveZerosAndEmptyTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("rewritten"); // what writing the read values back gives

    // Every number zero, both booleans false and both texts empty: what any unreadable field falls
    // back to.
    const QByteArray allZero = "0,0,0,0,0,0,0,0,#FALSE#,#FALSE#,0,\"\",\"\",0,0,0,0,0,0,0,0,0\r\n";
    QTest::newRow("empty file") << QByteArray() << allZero;
    // The explicit length keeps the leading NUL byte and ends the array right after the lone quote
    // (14 bytes), so the CRLF is not included.
    QTest::newRow("garbage") << QByteArray("\x00\xff\x13garbage,,,\"\r\n", 14) << allZero;
    // The three fields present are kept and the 19 missing ones default.
    QTest::newRow("fewer fields")
        << QByteArray("1,1,500")
        << QByteArray("1,1,500,0,0,0,0,0,#FALSE#,#FALSE#,0,\"\",\"\",0,0,0,0,0,0,0,0,0\r\n");
    // Each field of the wrong kind falls back on its own: a quoted or non-numeric number becomes
    // 0, 0 and -1 in boolean fields become #FALSE#, 12 and small where texts belong become "", and
    // the quoted "1" in the 20th field becomes 0.
    QTest::newRow("fields of the wrong kind")
        << QByteArray("\"1\",#TRUE#,700,70,x,5850,1200,900,0,-1,5850,12,small,1,2,3,4,5,6,\"1\",0,0\r\n")
        << QByteArray("0,0,700,70,0,5850,1200,900,#FALSE#,#FALSE#,5850,\"\",\"\",1,2,3,4,5,6,0,0,0\r\n");
    // 70000 does not fit 16 bits, so the third field reads as 0 rather than as a wrapped value,
    // while the rest of the line is kept.
    QTest::newRow("16-bit overflow") << QByteArray(
                                            "1,0,70000,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\","
                                            "1,2,3,4,5,6,0,0,0\r\n")
                                     << QByteArray(
                                            "1,0,0,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\","
                                            "1,2,3,4,5,6,0,0,0\r\n");
    // An unclosed quote in the 12th field drops that field and all after it to their defaults; the
    // eleven before it are kept.
    QTest::newRow("text cut off") << QByteArray("1,0,700,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"abc")
                                  << QByteArray("1,0,700,70,5850,5850,1200,900,#FALSE#,#TRUE#,5850,\"\",\"\","
                                                "0,0,0,0,0,0,0,0,0\r\n");
}

void TestMainWindowSettings::damagedFilesGiveZerosAndEmptyTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, rewritten);
    QTemporaryDir dir;
    QVERIFY(writeBytes(MainWindowSettings::filePath(dir.path()), bytes));
    const std::optional<MainWindowSettings> s = MainWindowSettings::read(dir.path());
    QVERIFY(s.has_value());
    // The rewrite shows every field at once in the form the file would next be written.
    QCOMPARE(s->toRecord().toBytes(), rewritten);
}

void TestMainWindowSettings::firstRunMarker()
{
    QTemporaryDir dir;
    // A fresh folder has no marker; creating it writes the quoted word true with CRLF to
    // first.INI.
    QVERIFY(!MainWindowSettings::firstRunMarkerExists(dir.path()));
    QVERIFY(MainWindowSettings::createFirstRunMarker(dir.path()));
    QVERIFY(MainWindowSettings::firstRunMarkerExists(dir.path()));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("first.INI"))), QByteArray("\"true\"\r\n"));
}

void TestMainWindowSettings::windowSizeModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QStringLiteral("small") << QSize(4890, 2960);
    QTest::newRow("large") << QStringLiteral("large") << QSize(8160, 5835);
    // Only the exact lower-case names map to sizes; another case or no name gives nullopt.
    QTest::newRow("other case") << QStringLiteral("Small") << QSize();
    QTest::newRow("empty") << QString() << QSize();
}

void TestMainWindowSettings::windowSizeModes()
{
    QFETCH(QString, mode);
    QFETCH(QSize, size);
    // value_or(QSize()) turns nullopt into an invalid size, so one column covers both outcomes.
    QCOMPARE(MainWindowSettings::windowSizeForMode(mode).value_or(QSize()), size);
}

void TestMainWindowSettings::writeFailureIsReported()
{
    QTemporaryDir dir;
    // The subfolder is never created, so each of the three writers must report false when the file
    // cannot be opened.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    QVERIFY(!typicalSettings().write(missing));
    QVERIFY(!MainWindowSettings::writeWindowPosition(missing, 1, 2));
    QVERIFY(!MainWindowSettings::createFirstRunMarker(missing));
}

void TestMainWindowSettings::storedPositionOnTheScreensThereAre_data()
{
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("placed");

    // A window of 544 x 389 pixels (the default 8160 x 5835 twips).
    const QRect laptop(0, 0, 1920, 1080);
    // A second screen to the right of the first, starting at x 1920.
    const QRect beside(1920, 0, 2560, 1440);
    QTest::newRow("on the screen: kept") << QPoint(100, 80) << QList<QRect>{laptop} << QPoint(100, 80);
    // 1800 + 544 runs past 1920, but enough of the top strip stays on screen for the position to
    // be kept.
    QTest::newRow("hanging off the right edge with its grip on screen: kept")
        << QPoint(1800, 500) << QList<QRect>{laptop} << QPoint(1800, 500);
    QTest::newRow("on the second monitor: kept") << QPoint(3000, 900) << QList<QRect>{laptop, beside}
                                                 << QPoint(3000, 900);
    QTest::newRow("the second monitor was unplugged: on the laptop's, whole")
        << QPoint(3000, 900) << QList<QRect>{laptop} << QPoint(1920 - 544, 1080 - 389);
    QTest::newRow("only a sliver of the top strip on screen: brought back")
        << QPoint(1900, 100) << QList<QRect>{laptop} << QPoint(1920 - 544, 100);
    QTest::newRow("the top strip above the screen: brought down")
        << QPoint(200, -30) << QList<QRect>{laptop} << QPoint(200, 0);
    QTest::newRow("left of every screen: to the nearest")
        << QPoint(-900, 300) << QList<QRect>{beside, laptop} << QPoint(0, 300);
    QTest::newRow("a panel takes the screen's top: below it")
        << QPoint(40, 5) << QList<QRect>{QRect(0, 32, 1920, 1048)} << QPoint(40, 32);
    QTest::newRow("a screen smaller than the window: its top left corner")
        << QPoint(700, 700) << QList<QRect>{QRect(0, 0, 500, 300)} << QPoint(0, 0);
    QTest::newRow("no screen known: as stored") << QPoint(3000, 900) << QList<QRect>{} << QPoint(3000, 900);
}

void TestMainWindowSettings::storedPositionOnTheScreensThereAre()
{
    QFETCH(QPoint, stored);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, placed);
    // The window size is passed in pixels; screen rectangles are the only source of bounds.
    QCOMPARE(MainWindowSettings::placeOnScreens(stored, QSize(544, 389), screens), placed);
}

QTEST_GUILESS_MAIN(TestMainWindowSettings)
#include "tst_mainwindowsettings.moc"
