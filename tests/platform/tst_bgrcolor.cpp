/*
 * Checks colorFromBgr and bgrFromColor against QColor. Each table row must convert both ways, bits
 * above the low three bytes are ignored on the way in, and alpha and an invalid colour are dropped
 * on the way out.
 */
#include "platform/bgrcolor.h"

#include <QTest>

// The stored 0x00BBGGRR form against QColor: red in the low byte, both ways.
class TestBgrColor : public QObject
{
    Q_OBJECT

private slots:
    void bothWays_data();
    void bothWays();
    void highByteIgnored();
    void alphaAndInvalidDropped();
};

void TestBgrColor::bothWays_data()
{
    QTest::addColumn<quint32>("bgr");
    QTest::addColumn<QColor>("color");
    QTest::newRow("black") << 0x000000u << QColor(0, 0, 0);
    QTest::newRow("red is the low byte") << 0x0000FFu << QColor(255, 0, 0);
    QTest::newRow("green") << 0x00FF00u << QColor(0, 255, 0);
    QTest::newRow("blue is the third byte") << 0xFF0000u << QColor(0, 0, 255);
    QTest::newRow("white") << 0xFFFFFFu << QColor(255, 255, 255);
    // 0xE2FDFE splits as red 0xFE, green 0xFD, blue 0xE2.
    QTest::newRow("Classic backlight") << 0xE2FDFEu << QColor(0xFE, 0xFD, 0xE2);
    QTest::newRow("Fire lit") << 0x0080FFu << QColor(0xFF, 0x80, 0x00);
    // Three distinct byte values catch any swap: 0x030201 is red 1, green 2, blue 3.
    QTest::newRow("three different bytes") << 0x030201u << QColor(1, 2, 3);
}

void TestBgrColor::bothWays()
{
    QFETCH(quint32, bgr);
    QFETCH(QColor, color);
    QCOMPARE(colorFromBgr(bgr), color);
    QCOMPARE(bgrFromColor(color), bgr);
}

void TestBgrColor::highByteIgnored()
{
    // The top byte 0xAB has no effect: red 0x12, green 0x34, blue 0x56.
    QCOMPARE(colorFromBgr(0xAB563412u), QColor(0x12, 0x34, 0x56));
}

void TestBgrColor::alphaAndInvalidDropped()
{
    // Alpha 4 is dropped, leaving the same value as an opaque QColor(1, 2, 3).
    QCOMPARE(bgrFromColor(QColor(1, 2, 3, 4)), 0x030201u);
    // An invalid QColor gives 0, the same value as black.
    QCOMPARE(bgrFromColor(QColor()), 0u);
}

QTEST_GUILESS_MAIN(TestBgrColor)
#include "tst_bgrcolor.moc"
