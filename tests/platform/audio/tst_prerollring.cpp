// The ring that keeps the last stretch of the input for the next take.
#include "platform/audio/prerollring.h"

#include <QtTest>

// Each slot makes its own ring and calls reset(capacity, frame) before appending, so no state
// passes from one test to the next.
class TestPreRollRing : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheNewestWholeFrames_data();
    void keepsTheNewestWholeFrames();
    void takeEmptiesTheRing();
    void takeFromAPositionOfTheStream();
};

void TestPreRollRing::keepsTheNewestWholeFrames_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("less than the room") << qint64(8) << 1 << QList<QByteArray>{"abc", "de"} << QByteArray("abcde");
    QTest::newRow("exactly the room") << qint64(4) << 1 << QList<QByteArray>{"ab", "cd"} << QByteArray("abcd");
    QTest::newRow("over the end: the oldest go") << qint64(4) << 1 << QList<QByteArray>{"abc", "def"}
                                                 << QByteArray("cdef");
    // Nine bytes go through a four-byte room: the writes wrap around twice and only the last four,
    // fghi, are held.
    QTest::newRow("round and round") << qint64(4) << 1 << QList<QByteArray>{"ab", "cd", "ef", "gh", "i"}
                                     << QByteArray("fghi");
    // A single append longer than the whole room keeps only its last four bytes, and the ab
    // appended before it is gone as well.
    QTest::newRow("one piece larger than the room") << qint64(4) << 1 << QList<QByteArray>{"ab", "cdefghij"}
                                                    << QByteArray("ghij");
    // Room for 2 frames of 4 bytes out of 11: the frame boundaries stay where they were.
    QTest::newRow("whole frames only") << qint64(11) << 4 << QList<QByteArray>{"AAAA", "BBBB", "CCCC"}
                                       << QByteArray("BBBBCCCC");
    // With a capacity of zero the append is still made, but size() is 0 and take() gives an empty
    // array.
    QTest::newRow("no room keeps nothing") << qint64(0) << 2 << QList<QByteArray>{"abcd"} << QByteArray();
}

void TestPreRollRing::keepsTheNewestWholeFrames()
{
    QFETCH(qint64, capacity);
    QFETCH(int, frame);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, held);
    PreRollRing ring;
    ring.reset(capacity, frame);
    for (const QByteArray &p : pieces)
        ring.append(p.constData(), p.size());
    // size() is compared first because take() empties the ring.
    QCOMPARE(ring.size(), held.size());
    QCOMPARE(ring.take(), held);
}

void TestPreRollRing::takeEmptiesTheRing()
{
    PreRollRing ring;
    ring.reset(4, 1);
    ring.append("abcdef", 6);
    QCOMPARE(ring.take(), QByteArray("cdef"));
    QCOMPARE(ring.size(), 0);
    // A take with nothing appended since gives an empty array, and the ring goes on accepting
    // bytes afterwards.
    QCOMPARE(ring.take(), QByteArray());
    ring.append("xy", 2);
    QCOMPARE(ring.take(), QByteArray("xy"));
}

// Positions count every byte appended since the reset, kept or overwritten.
void TestPreRollRing::takeFromAPositionOfTheStream()
{
    PreRollRing ring;
    ring.reset(4, 1);
    ring.append("abcdef", 6);
    QCOMPARE(ring.appended(), 6);
    // After abcdef the ring holds cdef, which are stream positions 2 to 5; asking from position 4
    // leaves ef.
    QCOMPARE(ring.takeFrom(4), QByteArray("ef"));
    // appended() is now 10 and the four bytes held are ghij, positions 6 to 9, so position 2 has
    // already been overwritten.
    ring.append("ghij", 4);
    // Gone already: from the oldest held.
    QCOMPARE(ring.takeFrom(2), QByteArray("ghij"));
    ring.append("klmn", 4);
    // Position 14 equals appended(), the end of the stream, so there is nothing after it.
    QCOMPARE(ring.takeFrom(14), QByteArray());
    QCOMPARE(ring.appended(), 14);
    // A reset starts the position count again from zero.
    ring.reset(4, 1);
    QCOMPARE(ring.appended(), 0);
}

QTEST_GUILESS_MAIN(TestPreRollRing)
#include "tst_prerollring.moc"
