/*
 * Checks leadingNumber against a table of texts and the number each should read back as. Each row
 * pairs a text with the expected double, and the test function fetches one row at a time and
 * compares. The rows mark the rule's edges: only blanks and tabs are skipped before the number,
 * one optional sign must touch a digit or point, a single point is taken, and the first other
 * character ends it.
 */
#include "core/textnumber.h"

#include <QTest>

// The leading-number rule that reads back every number shown as text: the size readout, the
// autostop targets and the timed-record time fields.
class TestTextNumber : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumberRule_data();
    void leadingNumberRule();
};

void TestTextNumber::leadingNumberRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "700" << 700.0;
    QTest::newRow("leading blanks, trailing text") << "  60Min" << 60.0;
    QTest::newRow("decimal") << "30.001" << 30.001;
    QTest::newRow("none") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("leading tab") << "\t7" << 7.0;
    QTest::newRow("blanks and tabs mixed") << " \t 45" << 45.0;
    QTest::newRow("blank inside ends it") << "4 5" << 4.0;
    // Only blanks and tabs are skipped, so a line break before the digit means no number at all.
    QTest::newRow("line break is no blank") << "\n5" << 0.0;
    QTest::newRow("minus") << "-2.5x" << -2.5;
    QTest::newRow("plus") << "+3" << 3.0;
    QTest::newRow("sign without digits") << "-" << 0.0;
    // A sign must be followed at once by a digit or point; a blank after it leaves no number.
    QTest::newRow("sign then blank") << "- 5" << 0.0;
    QTest::newRow("fraction without integer part") << ".5" << 0.5;
    QTest::newRow("signed fraction") << " +.5" << 0.5;
    QTest::newRow("point without fraction") << "5." << 5.0;
    // Exponents are not read: "1e5" stops at the 'e' and gives 1.
    QTest::newRow("no exponent") << "1e5" << 1.0;
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
    QTest::newRow("non-ASCII digit") << QStringLiteral("\u0663") << 0.0;
    QTest::newRow("size text") << "0.882344" << 0.882344;
}

void TestTextNumber::leadingNumberRule()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE compares doubles with Qt's fuzzy comparison, so 30.001 and 0.882344 need not match
    // to the last bit.
    QCOMPARE(leadingNumber(text), value);
}

QTEST_GUILESS_MAIN(TestTextNumber)
#include "tst_textnumber.moc"
