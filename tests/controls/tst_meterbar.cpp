#include "controls/meterbar.h"
#include "controls/meterscale.h"

#include <QImage>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

QRgb rgbOf(quint32 bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)) & 0xFFFFFF;
}

std::unique_ptr<MeterBar> makeBar(int fillCode = 2)
{
    auto bar = std::make_unique<MeterBar>();
    bar->resize(200, 16);
    bar->setBarBackColor(0x0F0F0F);
    bar->setBarForeColor(0xFFFFFF);
    bar->setBarFillColor(fillCode);
    return bar;
}

QImage render(MeterBar &bar)
{
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How far the fill reaches, as a share of the bar's width: the rightmost column holding the fill
// colour.
double filledShare(const QImage &img, QRgb fill)
{
    int right = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if ((img.pixel(x, y) & 0xFFFFFF) == fill)
                right = x;
    return right < 0 ? 0.0 : double(right + 1) / img.width();
}

int countInRect(const QImage &img, const QRect &r, QRgb rgb)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestMeterBar : public QObject
{
    Q_OBJECT
private slots:
    void valueFillsItsShareOfTheBar_data();
    void valueFillsItsShareOfTheBar();
    void fillCodesNameTheirColours_data();
    void fillCodesNameTheirColours();
    void whiteFillShowsOnALightBackground();
    void percentTextOnlyWhenAskedFor_data();
    void percentTextOnlyWhenAskedFor();
    void overRangeIsMarked();
    void scaleMarksStandWhereTheBarShowsTheLevel_data();
    void scaleMarksStandWhereTheBarShowsTheLevel();
    void clipMarkIsRedAtTheEnd_data();
    void clipMarkIsRedAtTheEnd();
    void repeatedWritesDoNotRepaint();
    void aBarRepaintedInPartsShowsWhatItShowsWhole();
};

void TestMeterBar::valueFillsItsShareOfTheBar_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("minShare");
    QTest::addColumn<double>("maxShare");
    QTest::newRow("0 empty") << 0 << 0.0 << 0.0;
    QTest::newRow("negative clamps to empty") << -20 << 0.0 << 0.0;
    QTest::newRow("50 about half") << 50 << 0.42 << 0.58;
    QTest::newRow("100 full") << 100 << 0.95 << 1.0;
    QTest::newRow("128 full") << 128 << 0.95 << 1.0;
}

void TestMeterBar::valueFillsItsShareOfTheBar()
{
    QFETCH(int, value);
    QFETCH(double, minShare);
    QFETCH(double, maxShare);
    auto bar = makeBar();
    bar->setBarValue(value);
    QCOMPARE(bar->BarValue(), value);

    const double share = filledShare(render(*bar), rgbOf(MeterBar::fillColorForCode(2)));
    QVERIFY2(share >= minShare && share <= maxShare, qPrintable(QString::number(share)));
}

void TestMeterBar::fillCodesNameTheirColours_data()
{
    // Which of red, green and blue are strong in the colour the code names.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("green");
    QTest::addColumn<bool>("blue");
    QTest::newRow("1 red") << 1 << true << false << false;
    QTest::newRow("2 green") << 2 << false << true << false;
    QTest::newRow("3 blue") << 3 << false << false << true;
    QTest::newRow("4 cyan") << 4 << false << true << true;
    QTest::newRow("5 yellow") << 5 << true << true << false;
    QTest::newRow("6 purple") << 6 << true << false << true;
    QTest::newRow("7 white") << 7 << true << true << true;
}

void TestMeterBar::fillCodesNameTheirColours()
{
    QFETCH(int, code);
    QFETCH(bool, red);
    QFETCH(bool, green);
    QFETCH(bool, blue);
    const quint32 c = MeterBar::fillColorForCode(code);
    const auto strongOrWeak = [](quint32 channel, bool strong) {
        return strong ? channel >= 0xA0 : channel <= 0x70;
    };
    QVERIFY(strongOrWeak(c & 0xFF, red));
    QVERIFY(strongOrWeak((c >> 8) & 0xFF, green));
    QVERIFY(strongOrWeak((c >> 16) & 0xFF, blue));

    auto bar = makeBar(code);
    bar->setBarValue(100);
    const QImage first = render(*bar);
    QVERIFY(filledShare(first, rgbOf(c)) > 0.95);
    bar->setBarFillColor(code); // the same code again changes nothing
    QCOMPARE(render(*bar), first);
}

void TestMeterBar::whiteFillShowsOnALightBackground()
{
    // The Classic scheme: white LEDs on the cream backlight must still be told from an empty bar.
    auto bar = makeBar(7);
    bar->setBarBackColor(0xE2FDFE);
    bar->setBarForeColor(0);
    const QImage empty = render(*bar);
    bar->setBarValue(100);
    const QImage full = render(*bar);

    const QRect middle(20, 3, 160, 10);
    int differing = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb a = empty.pixel(x, y), b = full.pixel(x, y);
            differing += std::abs(qGray(a) - qGray(b)) >= 24;
        }
    QVERIFY2(differing > middle.width() * middle.height() / 3, qPrintable(QString::number(differing)));
}

void TestMeterBar::percentTextOnlyWhenAskedFor_data()
{
    QTest::addColumn<int>("show");
    QTest::newRow("0 hides") << 0;
    QTest::newRow("1 shows") << 1;
}

void TestMeterBar::percentTextOnlyWhenAskedFor()
{
    QFETCH(int, show);
    auto bar = makeBar();
    bar->setBarForeColor(0x00FFFF); // yellow text, found nowhere else on the bar
    bar->setBarValue(64);
    bar->setBarShowPercent(show);
    const QImage img = render(*bar);
    const int textPixels = countInRect(img, QRect(60, 0, 80, 16), rgbOf(0x00FFFF));
    QCOMPARE(textPixels > 10, show == 1);
}

void TestMeterBar::overRangeIsMarked()
{
    auto full = makeBar();
    full->setBarValue(100);
    auto over = makeBar();
    over->setBarValue(128);
    QVERIFY2(render(*full) != render(*over), "a value above the range looks different from 100");
}

void TestMeterBar::scaleMarksStandWhereTheBarShowsTheLevel_data()
{
    QTest::addColumn<int>("dbfs");
    QTest::addColumn<double>("position");
    QTest::newRow("-3") << -3 << 0.9062;
    QTest::newRow("-6") << -6 << 0.6415;
    QTest::newRow("-10") << -10 << 0.4048;
    QTest::newRow("-20") << -20 << 0.128;
    QTest::newRow("-40") << -40 << 0.0128;
}

// A mark of the dBFS scale stands where the bar's fill ends for a level of that many dBFS.
void TestMeterBar::scaleMarksStandWhereTheBarShowsTheLevel()
{
    QFETCH(int, dbfs);
    QFETCH(double, position);
    QVERIFY(qAbs(MeterScale::positionOf(dbfs) - position) < 0.0005);
    QVERIFY(MeterScale::positionOf(20 * std::log10(100.0 / 128.0)) > 0.9999);
    // The fill of the level the meter reads for it (0 to 128) ends within one LED of the mark.
    auto bar = makeBar();
    bar->setBarValue(int(std::lround(128 * std::pow(10.0, dbfs / 20.0))));
    const QImage img = render(*bar);
    const int fillEnd = int(filledShare(img, rgbOf(MeterBar::fillColorForCode(2))) * img.width());
    if (dbfs > -40) {
        const int mark = MeterScale::xOf(dbfs, bar->width());
        QVERIFY2(qAbs(fillEnd - mark) <= 5, qPrintable(QStringLiteral("fill ends at %1, mark at %2").arg(fillEnd).arg(mark)));
    }
}

void TestMeterBar::clipMarkIsRedAtTheEnd_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("fillCode");
    QTest::newRow("a quiet bar") << 10 << 2;
    QTest::newRow("a full bar") << 128 << 2;
    QTest::newRow("a full red bar") << 128 << 1;
}

// The mark fills the bar's last few pixels in red, set off by a line in the text colour, whatever
// the level and the fill; cleared, the bar draws as before.
void TestMeterBar::clipMarkIsRedAtTheEnd()
{
    QFETCH(int, value);
    QFETCH(int, fillCode);
    auto bar = makeBar(fillCode);
    bar->setBarValue(value);
    const QImage plain = render(*bar);
    bar->setClipMark(true);
    QVERIFY(bar->clipMark());
    QCOMPARE(bar->accessibleDescription(), QStringLiteral("Clipped"));
    const QImage marked = render(*bar);
    const QRect end(bar->width() - 8, 4, 5, bar->height() - 8);
    QCOMPARE(countInRect(marked, end, qRgb(0xE0, 0x10, 0x10) & 0xFFFFFF), end.width() * end.height());
    QVERIFY(countInRect(marked, QRect(bar->width() - 10, 4, 3, bar->height() - 8), 0xFFFFFF) > 0);
    // Left of the mark nothing changed.
    QCOMPARE(marked.copy(0, 0, bar->width() - 12, bar->height()), plain.copy(0, 0, bar->width() - 12, bar->height()));

    bar->setClipMark(false);
    QCOMPARE(render(*bar), plain);
    QVERIFY(bar->accessibleDescription().isEmpty());
}

void TestMeterBar::repeatedWritesDoNotRepaint()
{
    auto bar = makeBar();
    bar->setBarValue(40);
    bar->setBarShowPercent(1);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    QCoreApplication::processEvents();

    PaintCounter counter;
    bar->installEventFilter(&counter);
    for (int i = 0; i < 5; ++i) {
        bar->setBarValue(40);
        bar->setBarShowPercent(1);
        bar->setBarFillColor(2);
        bar->setBarBackColor(0x0F0F0F);
        bar->setBarForeColor(0xFFFFFF);
        QCoreApplication::processEvents();
    }
    QCOMPARE(counter.paints, 0);

    bar->setBarValue(120);
    QCoreApplication::processEvents();
    const int afterOver = counter.paints;
    QVERIFY(afterOver > 0);
    bar->setBarValue(128); // still full and over range: draws the same
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, afterOver);

    bar->setBarValue(41);
    QCoreApplication::processEvents();
    QVERIFY(counter.paints > afterOver);

    // Without the percentage, a level that lights the same LEDs (16 of 39) draws nothing new.
    bar->setBarShowPercent(0);
    QCoreApplication::processEvents();
    const int plain = counter.paints;
    bar->setBarValue(42);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, plain);
    bar->setBarValue(60);
    QCoreApplication::processEvents();
    QVERIFY(counter.paints > plain);
}

// Only the LEDs between the old and the new level are repainted at a change: what the screen then
// holds is what the bar painted whole holds, the threshold mark included, and a colour change
// repaints it all.
void TestMeterBar::aBarRepaintedInPartsShowsWhatItShowsWhole()
{
    auto bar = makeBar(6);
    bar->setThresholdMark(0.3);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    const auto onScreen = [&bar] {
        QCoreApplication::processEvents();
        return bar->screen()->grabWindow(bar->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const int value : {80, 20, 55, 0, 100, 37}) {
        bar->setBarValue(value);
        const QImage shown = onScreen();
        QVERIFY2(!shown.isNull(), "the platform cannot show what is on screen");
        QCOMPARE(shown, render(*bar));
    }
    bar->setBarFillColor(2);
    QCOMPARE(onScreen(), render(*bar));
    QCOMPARE(countInRect(render(*bar), bar->rect(), rgbOf(MeterBar::fillColorForCode(6))), 0);
}

QTEST_MAIN(TestMeterBar)
#include "tst_meterbar.moc"
