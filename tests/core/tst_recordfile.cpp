/*
 * Exercises RecordFile through Qt Test: raw bytes go to RecordFile::parse and the result is
 * compared as the compact string built by describe, while records built with the << operator are
 * checked by their exact bytes from toBytes. Typed accessors are probed with fields numbered from
 * 1, where index 0 and indexes past the end give Absent. The file cases cover atomic replacement
 * by write, refusal of links, FIFOs and folders, and the size cap on read. A seeded random run
 * checks that the parser and accessors stay bounded on any input.
 */
#include "core/recordfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using Field = RecordFile::Field;
using Kind = RecordFile::Field::Kind;

// Registers Kind with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(RecordFile::Field::Kind)

namespace {

// A compact picture of a parsed record: "T:text", "B:1", "N:5850", "E", "M" per field.
QString describe(const RecordFile &r)
{
    QStringList parts;
    for (const Field &f : r.fields()) {
        switch (f.kind) {
        case Kind::Text:
            parts << QStringLiteral("T:") + f.text;
            break;
        case Kind::Boolean:
            parts << (f.boolean ? QStringLiteral("B:1") : QStringLiteral("B:0"));
            break;
        case Kind::Number:
            // Twelve significant digits in 'g' form drop trailing zeros, so 5850 prints as "5850"
            // and -0.225 as "-0.225".
            parts << QStringLiteral("N:") + QString::number(f.number, 'g', 12);
            break;
        case Kind::Empty:
            parts << QStringLiteral("E");
            break;
        case Kind::Malformed:
            parts << QStringLiteral("M");
            break;
        case Kind::Absent:
            parts << QStringLiteral("A");
            break;
        }
    }
    // A record with no fields joins to an empty string, which the "empty line" row expects.
    return parts.join(u'|');
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRecordFile : public QObject
{
    Q_OBJECT

private slots:
    void parsesFields_data();
    void parsesFields();
    void typedAccessFallsBackToAbsent();
    void writesTheRecordBytes();
    void singlesAreWrittenLikeTheWriteStatement_data();
    void singlesAreWrittenLikeTheWriteStatement();
    void refusesTextsTheFormatCannotCarry();
    void writeReplacesAtomically();
    void readRefusesWhatIsNoRegularFile();
    void writeReplacesOnlyARegularFile_data();
    void writeReplacesOnlyARegularFile();
    void readCapsHugeFiles();
    void randomBytesNeverBreakTheParser();
};

void TestRecordFile::parsesFields_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("fields");

    // Each row pairs raw line bytes with the describe string expected after parsing.
    QTest::newRow("all kinds") << QByteArray("0,1,\"/home/u/a b\",#FALSE#,#TRUE#,-1,5850\r\n")
                               << QStringLiteral("N:0|N:1|T:/home/u/a b|B:0|B:1|N:-1|N:5850");
    QTest::newRow("comma inside a text") << QByteArray("\"a,b\",2") << QStringLiteral("T:a,b|N:2");
    QTest::newRow("empty texts") << QByteArray("\"\",\"\"\r\n") << QStringLiteral("T:|T:");
    QTest::newRow("decimals and exponents")
        << QByteArray("1.5,.5,1E+07,-2.25e-1") << QStringLiteral("N:1.5|N:0.5|N:10000000|N:-0.225");
    QTest::newRow("blanks around fields")
        << QByteArray("  7 , \"x\" ,#TRUE# ") << QStringLiteral("N:7|T:x|B:1");
    QTest::newRow("empty fields") << QByteArray("1,,3,") << QStringLiteral("N:1|E|N:3|E");
    // Only the first line is parsed; the second line's fields are ignored.
    QTest::newRow("only the first line") << QByteArray("1,2\r\n3,4\r\n") << QStringLiteral("N:1|N:2");
    QTest::newRow("LF alone ends the line") << QByteArray("1\n2") << QStringLiteral("N:1");
    // An empty first line yields no fields even though a second line follows.
    QTest::newRow("empty line") << QByteArray("\r\n1,2") << QString();
    // An unterminated quote makes the last field Malformed rather than a text.
    QTest::newRow("text cut off") << QByteArray("1,\"/home/u") << QStringLiteral("N:1|M");
    // Bytes between the closing quote and the next comma are dropped.
    QTest::newRow("rest after a text skipped") << QByteArray("\"ab\"cd,5") << QStringLiteral("T:ab|N:5");
    // Hex, trailing letters and unknown #...# markers are all Malformed.
    QTest::newRow("words are no numbers") << QByteArray("abc,1x,0x10,#NULL#") << QStringLiteral("M|M|M|M");
    // The UTF-8 byte order mark is stripped, so the field starts at its quote.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF\"true\"\r\n") << QStringLiteral("T:true");
    QTest::newRow("utf-8 text") << QByteArray("\"/home/z\xC3\xBC\"") << QStringLiteral("T:/home/z\u00fc");
}

void TestRecordFile::parsesFields()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, fields);
    QCOMPARE(describe(RecordFile::parse(line)), fields);
}

void TestRecordFile::typedAccessFallsBackToAbsent()
{
    // Field 1 is "t", 2 is #TRUE#, 3 and 4 are halves, 5 and 6 test the 16-bit range, 7 is a word
    // and 8 is empty; field 9 does not exist.
    const RecordFile r = RecordFile::parse("\"t\",#TRUE#,2.5,3.5,70000,-40000,abc,");
    QCOMPARE(r.text(1), std::optional<QString>(QStringLiteral("t")));
    QCOMPARE(r.integer(1), std::nullopt); // a text is no number
    QCOMPARE(r.boolean(2), std::optional<bool>(true));
    QCOMPARE(r.integer(2), std::nullopt); // nor a truth value
    QCOMPARE(r.text(3), std::nullopt);
    QCOMPARE(r.integer(3), std::optional<qint64>(2)); // halves round to even
    QCOMPARE(r.integer(4), std::optional<qint64>(4));
    QCOMPARE(r.integer(5), std::optional<qint64>(70000));
    QCOMPARE(r.integer(5, -32768, 32767), std::nullopt); // beyond a 16-bit field
    // -40000 lies below the lower bound -32768.
    QCOMPARE(r.integer(6, -32768, 32767), std::nullopt);
    QCOMPARE(r.integer(7), std::nullopt);
    QCOMPARE(r.integer(8), std::nullopt); // empty
    QCOMPARE(r.text(9), std::nullopt);    // beyond the end
    QCOMPARE(r.field(0).kind, Kind::Absent);
    QCOMPARE(r.field(99).kind, Kind::Absent);
}

void TestRecordFile::writesTheRecordBytes()
{
    RecordFile r;
    // The single 5850.0f must be written as "5850" and an empty text as "".
    r << Field::fromInt(0) << Field::fromText(QStringLiteral("/tmp/a b")) << Field::fromBool(false)
      << Field::fromBool(true) << Field::fromInt(-1) << Field::fromSingle(5850.0f) << Field::fromText({});
    // Booleans are written as #FALSE#/#TRUE#, texts in quotes, and the record ends with CRLF.
    QCOMPARE(r.toBytes(), QByteArray("0,\"/tmp/a b\",#FALSE#,#TRUE#,-1,5850,\"\"\r\n"));
    // What is written reads back the same.
    QCOMPARE(describe(RecordFile::parse(r.toBytes())), describe(r));
}

void TestRecordFile::singlesAreWrittenLikeTheWriteStatement_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 5850.0f << QStringLiteral("5850");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    // Negative zero is written without its sign.
    QTest::newRow("negative zero") << -0.0f << QStringLiteral("0");
    QTest::newRow("negative") << -1200.0f << QStringLiteral("-1200");
    QTest::newRow("fraction") << 1234.5f << QStringLiteral("1234.5");
    QTest::newRow("seven digits") << 9999999.0f << QStringLiteral("9999999");
    // Eight digits exceed seven significant ones, so 12345678 is rounded to 1.234568 and written
    // with an E+07 exponent.
    QTest::newRow("beyond seven digits") << 12345678.0f << QStringLiteral("1.234568E+07");
}

void TestRecordFile::singlesAreWrittenLikeTheWriteStatement()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(RecordFile::singleText(value), text);
}

void TestRecordFile::refusesTextsTheFormatCannotCarry()
{
    // Nothing is escaped, so a quote or a line break would shift every later field on reading.
    for (const QString &bad : {QStringLiteral("a\"b"), QStringLiteral("a\r\nb"), QStringLiteral("a\nb")}) {
        RecordFile r;
        r << Field::fromInt(1) << Field::fromText(bad);
        // A refused record produces no bytes at all rather than a partial line.
        QVERIFY(r.toBytes().isEmpty());
    }
}

void TestRecordFile::writeReplacesAtomically()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.INI"));
    RecordFile good;
    good << Field::fromText(QStringLiteral("true"));
    QVERIFY(good.write(path));
    QCOMPARE(readAll(path), QByteArray("\"true\"\r\n"));

    // A record that cannot be written leaves the old file as it was.
    RecordFile bad;
    bad << Field::fromText(QStringLiteral("\""));
    QVERIFY(!bad.write(path));
    QCOMPARE(readAll(path), QByteArray("\"true\"\r\n"));
    // Only x.INI is left, so the failed write leaves no temporary file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.INI")});

    // No folder to write into is a failure, not a success.
    QVERIFY(!good.write(dir.filePath(QStringLiteral("missing/x.INI"))));
}

void TestRecordFile::readRefusesWhatIsNoRegularFile()
{
    QTemporaryDir dir;
    QCOMPARE(RecordFile::read(dir.filePath(QStringLiteral("none.INI"))).has_value(), false);
    // A folder path yields no record either.
    QCOMPARE(RecordFile::read(dir.path()).has_value(), false);
    // Opening a FIFO for reading would wait for a writer for ever.
    const QString fifo = dir.filePath(QStringLiteral("fifo.INI"));
    // mkfifo returns 0 on success; the FIFO has no writer, so a blocking open would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(RecordFile::read(fifo).has_value(), false);
}

void TestRecordFile::writeReplacesOnlyARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("link to a file") << "link";
    QTest::newRow("link to nothing") << "dangling link";
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
}

void TestRecordFile::writeReplacesOnlyARegularFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.INI"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    if (kind == QLatin1String("link")) {
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("someone else's file\n");
        target.close();
        // QFile::link makes path a symbolic link pointing at elsewhere.
        QVERIFY(QFile::link(elsewhere, path));
    } else if (kind == QLatin1String("dangling link")) {
        // elsewhere is never created, so the link dangles.
        QVERIFY(QFile::link(elsewhere, path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.INI")));
    }
    // In every case except "link", elsewhere does not exist and this is empty.
    const QByteArray elsewhereBefore = readAll(elsewhere);

    RecordFile good;
    good << Field::fromText(QStringLiteral("true"));
    QVERIFY(!good.write(path));
    // What was there is there still, and nothing was written through it.
    const QFileInfo after(path);
    // A link stays a link; write must not replace it with a regular file.
    QCOMPARE(after.isSymLink(), kind.endsWith(QLatin1String("link")));
    QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
    QCOMPARE(readAll(elsewhere), elsewhereBefore);
    // For the dangling link, write must not create the target through the link.
    QCOMPARE(QFileInfo::exists(elsewhere), kind == QLatin1String("link"));
}

void TestRecordFile::readCapsHugeFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.INI"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray line = "1,\"";
        // 8 MiB of text between the quotes; as the comment below shows, read stops before the
        // closing quote.
        line += QByteArray(8 * 1024 * 1024, 'a');
        line += "\",2\r\n";
        f.write(line);
    }
    const std::optional<RecordFile> r = RecordFile::read(path);
    QVERIFY(r.has_value());
    QCOMPARE(r->integer(1), std::optional<qint64>(1));
    QCOMPARE(r->field(2).kind, Kind::Malformed); // cut off at the cap, so not a text
    // The ",2" after the cut text is never reached, so only two fields are counted.
    QCOMPARE(r->count(), 2);
}

void TestRecordFile::randomBytesNeverBreakTheParser()
{
    // A fixed seed makes every run draw the same inputs.
    QRandomGenerator rng(4711);
    // The alphabet favours the format's own tokens, so quotes, commas, markers and line ends occur
    // often.
    const QByteArray alphabet("\",#TRUEFALS0123456789.-+eE \r\n\t\x01\xff");
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes(int(rng.bounded(200)), '\0');
        for (char &c : bytes)
            c = rng.bounded(2) ? alphabet.at(int(rng.bounded(alphabet.size()))) : char(rng.bounded(256));
        const RecordFile r = RecordFile::parse(bytes);
        // Fields are separated by at least one byte, so n bytes can hold at most n + 1 fields.
        QVERIFY(r.count() <= bytes.size() + 1);
        // Indexes 0 and count + 1 probe both Absent edges; the results are discarded and only the
        // calls matter.
        for (int n = 0; n <= r.count() + 1; ++n) {
            r.text(n);
            r.integer(n, -32768, 32767);
            r.boolean(n);
        }
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestRecordFile)
#include "tst_recordfile.moc"
