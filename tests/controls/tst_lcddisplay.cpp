/*
 * Checks the dot-matrix display by grabbing it as an image and counting pixels in three distinct
 * colours: the backlight, lit dots and unlit dots. Each display comes from makeDisplay with a
 * 4-line, 34-column grid in those colours. WriteLine shows a line at once, while
 * ConfigureLineEffect sets a per-line effect that WriteLineAnimated then plays. Most tests step
 * the animation by hand with advanceAnimation and compare the settled image with one written
 * plainly; the last lets the display's own timer run.
 */
#include "controls/lcddisplay.h"

#include <QImage>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Colours are given as 0x00BBGGRR, so kBack has red 0x40, green 0x30 and blue 0x20; rgbOf reorders
// them into a QRgb.
constexpr quint32 kBack = 0x203040; // 0x00BBGGRR
constexpr quint32 kLit = 0x10F0A0;
constexpr quint32 kUnlit = 0x605850;

QRgb rgbOf(quint32 bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// A display the size of one of the main window's panels, in colours that tell the parts apart.
std::unique_ptr<LcdDisplay> makeDisplay()
{
    auto lcd = std::make_unique<LcdDisplay>();
    // Four lines of 34 cells, at a size where pixel (2, 2) falls on the backlight; the colour
    // tests rely on that.
    lcd->setGeometryInCells(4, 34);
    lcd->resize(318, 96);
    lcd->setBacklightColor(kBack);
    lcd->setLitColor(kLit);
    lcd->setUnlitColor(kUnlit);
    return lcd;
}

QImage render(LcdDisplay &lcd)
{
    // Grabbing paints the widget without showing it. RGB32 gives every pixel full alpha, which the
    // helpers mask off anyway.
    return lcd.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int countPixels(const QImage &img, QRgb rgb)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

// The leftmost column holding a lit dot, or -1: how far a text sliding in has come.
int leftmostLit(const QImage &img)
{
    // Columns are scanned in the outer loop, so the first hit is the smallest x that holds any lit
    // pixel.
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgbOf(kLit) & 0xFFFFFF))
                return x;
    return -1;
}

// Ticks the animation by hand until the line settles; returns the ticks it took (or -1).
int ticksUntilSettled(LcdDisplay &lcd, int line)
{
    // Capped at 10000 ticks, so an animation that never ends makes the caller's check fail instead
    // of hanging.
    for (int ticks = 1; ticks <= 10000; ++ticks) {
        lcd.advanceAnimation();
        if (!lcd.isAnimating(line))
            return ticks;
    }
    return -1;
}

} // namespace

class TestLcdDisplay : public QObject
{
    Q_OBJECT
private slots:
    void coloursLandOnBacklightLitAndUnlitDots();
    void colourChangeRedrawsWrittenText();
    void textShowsOnItsNumberedLine_data();
    void textShowsOnItsNumberedLine();
    void emptyTextClearsTheLine_data();
    void emptyTextClearsTheLine();
    void writeLineShowsTheWholeTextAtOnce();
    void lineLongerThanTheGridIsNotCut();
    void slideInIsSlowerAtRate50ThanAt100();
    void animationEndsWithWholeTextAndOneSignal();
    void writeWithoutConfigureReusesTheLinesLastConfiguration();
    void newWriteReplacesARunningAnimation();
    void writeWithoutEffectCompletesAtOnce();
    void linesAnimateIndependently();
    void timerDrivesTheAnimationAndStopsWhenIdle();
};

void TestLcdDisplay::coloursLandOnBacklightLitAndUnlitDots()
{
    auto lcd = makeDisplay();
    lcd->WriteLine(2, QStringLiteral(" Welcome to Vorlin"));
    const QImage img = render(*lcd);

    // Pixel (2, 2) is backlight. Both kinds of dot appear, and unlit dots outnumber lit ones
    // because every cell of the grid is drawn.
    QCOMPARE(img.pixel(2, 2) & 0xFFFFFF, rgbOf(kBack) & 0xFFFFFF);
    QVERIFY(countPixels(img, rgbOf(kLit)) > 0);
    QVERIFY(countPixels(img, rgbOf(kUnlit)) > 0);
    // Every cell of the grid shows, lit or not: unlit dots cover much more than the text.
    QVERIFY(countPixels(img, rgbOf(kUnlit)) > countPixels(img, rgbOf(kLit)));
}

void TestLcdDisplay::colourChangeRedrawsWrittenText()
{
    // The Classic scheme written over a drawn display, one property at a time.
    auto lcd = makeDisplay();
    lcd->WriteLine(3, QStringLiteral(" Ready to record"));
    // Rendered once first, so the setters below must repaint text already drawn; each old colour
    // must vanish entirely.
    render(*lcd);

    lcd->setLitColor(0x0F0F0F);
    QImage img = render(*lcd);
    QCOMPARE(countPixels(img, rgbOf(kLit)), 0);
    QVERIFY(countPixels(img, rgbOf(0x0F0F0F)) > 0);

    lcd->setUnlitColor(0xC0C0C0);
    img = render(*lcd);
    QCOMPARE(countPixels(img, rgbOf(kUnlit)), 0);
    QVERIFY(countPixels(img, rgbOf(0xC0C0C0)) > 0);

    lcd->setBacklightColor(0xE2FDFE);
    img = render(*lcd);
    QCOMPARE(countPixels(img, rgbOf(kBack)), 0);
    QCOMPARE(img.pixel(2, 2) & 0xFFFFFF, rgbOf(0xE2FDFE) & 0xFFFFFF);

    // The getters return the values exactly as set, in the same 0x00BBGGRR form.
    QCOMPARE(lcd->BacklightColor(), quint32(0xE2FDFE));
    QCOMPARE(lcd->UnlitColor(), quint32(0xC0C0C0));
    QCOMPARE(lcd->LitColor(), quint32(0x0F0F0F));
}

void TestLcdDisplay::textShowsOnItsNumberedLine_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("line 1") << 1;
    QTest::newRow("line 2") << 2;
    QTest::newRow("line 4") << 4;
}

void TestLcdDisplay::textShowsOnItsNumberedLine()
{
    QFETCH(int, line);
    auto lcd = makeDisplay();
    lcd->WriteLine(line, QStringLiteral(" Now Recording"));
    const QImage img = render(*lcd);

    // Line n of four lies in the n-th quarter of the height.
    int top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (rgbOf(kLit) & 0xFFFFFF)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    QVERIFY(bottom >= 0);
    QVERIFY2(top >= (line - 1) * img.height() / 4 && bottom < line * img.height() / 4,
             qPrintable(QStringLiteral("lit rows %1..%2").arg(top).arg(bottom)));
}

void TestLcdDisplay::emptyTextClearsTheLine_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("WriteLine") << false;
    QTest::newRow("WriteLineAnimated") << true;
}

void TestLcdDisplay::emptyTextClearsTheLine()
{
    QFETCH(bool, animated);
    // never is a display that was never written to, the reference for a cleared line.
    auto never = makeDisplay();
    auto lcd = makeDisplay();
    lcd->WriteLine(2, QStringLiteral(" Recording Stopped"));
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);

    if (animated) {
        // An animated write of empty text completes at once and emits the completion signal before
        // WriteLineAnimated returns.
        lcd->ConfigureLineEffect(2, 4, 100, false, false, 0);
        lcd->WriteLineAnimated(2, QString());
        QCOMPARE(done.count(), 1);
    } else {
        lcd->WriteLine(2, QString());
    }

    QVERIFY(!lcd->isAnimating(2));
    QCOMPARE(lcd->lineText(2), QString());
    QCOMPARE(render(*lcd), render(*never));
}

void TestLcdDisplay::writeLineShowsTheWholeTextAtOnce()
{
    const QString text = QStringLiteral(" Time:00:01:05 Size:11.466");
    auto plain = makeDisplay();
    // Only WriteLineAnimated plays the configured effect.
    plain->ConfigureLineEffect(2, 4, 50, false, false, 0); // WriteLine ignores the effect
    plain->WriteLine(2, text);
    QVERIFY(!plain->isAnimating(2));

    auto animated = makeDisplay();
    animated->ConfigureLineEffect(2, 4, 100, false, false, 0);
    animated->WriteLineAnimated(2, text);
    QVERIFY(ticksUntilSettled(*animated, 2) > 0);

    QCOMPARE(plain->lineText(2), text);
    // Once settled, the animated line matches the plain one pixel for pixel.
    QCOMPARE(render(*plain), render(*animated));
}

void TestLcdDisplay::lineLongerThanTheGridIsNotCut()
{
    // 40 characters on a 34-column display: the end must still show.
    auto a = makeDisplay();
    auto b = makeDisplay();
    // The two texts differ only in their 40th character, past the 34 columns; if the line were
    // clipped at the grid, the images would be equal.
    a->WriteLine(3, QString(39, QLatin1Char('A')) + QLatin1Char('B'));
    b->WriteLine(3, QString(40, QLatin1Char('A')));
    QVERIFY(render(*a) != render(*b));
}

void TestLcdDisplay::slideInIsSlowerAtRate50ThanAt100()
{
    const QString text = QStringLiteral(" Now Recording");
    auto slow = makeDisplay();
    auto fast = makeDisplay();
    slow->ConfigureLineEffect(2, 4, 50, false, false, 0);
    fast->ConfigureLineEffect(2, 4, 100, false, false, 0);
    slow->WriteLineAnimated(2, text);
    fast->WriteLineAnimated(2, text);

    // The whole text is there for the recorder's logic even while it slides in.
    QCOMPARE(slow->lineText(2), text);

    // The settled image gives the final leftmost lit column. A sliding text starts further right
    // and moves left toward it.
    auto settled = makeDisplay();
    settled->WriteLine(2, text);
    const int finalLeft = leftmostLit(render(*settled));

    // After 30 ticks each, the faster rate must be closer to the final place without having
    // arrived, and both lines must still be animating.
    for (int i = 0; i < 30; ++i) {
        slow->advanceAnimation();
        fast->advanceAnimation();
    }
    const int slowLeft = leftmostLit(render(*slow));
    const int fastLeft = leftmostLit(render(*fast));
    QVERIFY2(slowLeft > 0 && fastLeft > 0, "both texts have started to come in");
    QVERIFY2(fastLeft < slowLeft,
             qPrintable(QStringLiteral("fast at %1, slow at %2").arg(fastLeft).arg(slowLeft)));
    QVERIFY2(fastLeft > finalLeft, "the fast one is still on its way");
    QVERIFY(slow->isAnimating(2) && fast->isAnimating(2));
}

void TestLcdDisplay::animationEndsWithWholeTextAndOneSignal()
{
    const QString text = QStringLiteral(" Save / Play / Reset?");
    auto lcd = makeDisplay();
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);
    lcd->ConfigureLineEffect(3, 4, 100, false, false, 0);
    lcd->WriteLineAnimated(3, text);
    // No signal while the animation is still to run.
    QCOMPARE(done.count(), 0);

    QVERIFY(ticksUntilSettled(*lcd, 3) > 0);
    for (int i = 0; i < 50; ++i)
        lcd->advanceAnimation(); // stray ticks after the end change nothing

    QCOMPARE(done.count(), 1);
    // The signal carries the line number as its only checked argument.
    QCOMPARE(done.at(0).at(0).toInt(), 3);
    auto settled = makeDisplay();
    settled->WriteLine(3, text);
    QCOMPARE(render(*lcd), render(*settled));
}

void TestLcdDisplay::writeWithoutConfigureReusesTheLinesLastConfiguration()
{
    auto lcd = makeDisplay();
    lcd->ConfigureLineEffect(2, 4, 50, false, false, 0);
    lcd->WriteLineAnimated(2, QStringLiteral(" Now Recording"));
    // Ticks needed to settle with effect 4 at rate 50, the baseline for the checks below.
    const int configured = ticksUntilSettled(*lcd, 2);

    // No ConfigureLineEffect before this write: the line keeps effect 4 and rate 50, and the test
    // expects the same tick count for this longer text.
    lcd->WriteLineAnimated(2, QStringLiteral(" Recording Stopped"));
    QVERIFY(lcd->isAnimating(2));
    QCOMPARE(lcd->lineEffect(2), 4);
    QCOMPARE(lcd->lineRate(2), 50);
    QCOMPARE(ticksUntilSettled(*lcd, 2), configured);

    // Another line's configuration is its own.
    lcd->ConfigureLineEffect(3, 4, 100, false, false, 0);
    lcd->WriteLineAnimated(3, QStringLiteral(" Save or Reset?"));
    QVERIFY(ticksUntilSettled(*lcd, 3) < configured);
    lcd->WriteLineAnimated(2, QStringLiteral(" Playback"));
    QCOMPARE(ticksUntilSettled(*lcd, 2), configured);
}

void TestLcdDisplay::newWriteReplacesARunningAnimation()
{
    auto lcd = makeDisplay();
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);
    lcd->ConfigureLineEffect(2, 4, 50, false, false, 0);
    lcd->WriteLineAnimated(2, QStringLiteral(" Now Recording"));
    for (int i = 0; i < 20; ++i)
        lcd->advanceAnimation();

    // Replacing the running animation changes lineText at once. Only one completion signal arrives
    // in the end, so the interrupted animation emits none.
    lcd->WriteLineAnimated(2, QStringLiteral(" Recording Stopped"));
    QCOMPARE(lcd->lineText(2), QStringLiteral(" Recording Stopped"));
    QVERIFY(ticksUntilSettled(*lcd, 2) > 0);

    QCOMPARE(done.count(), 1);
    auto settled = makeDisplay();
    settled->WriteLine(2, QStringLiteral(" Recording Stopped"));
    QCOMPARE(render(*lcd), render(*settled));

    // A plain write in the middle of an animation shows its text at once.
    lcd->WriteLineAnimated(2, QStringLiteral(" Playback"));
    // A plain WriteLine stops the animation in flight and shows its text already settled.
    lcd->advanceAnimation();
    lcd->WriteLine(2, QStringLiteral(" Recording Stopped"));
    QVERIFY(!lcd->isAnimating(2));
    QCOMPARE(render(*lcd), render(*settled));
}

void TestLcdDisplay::writeWithoutEffectCompletesAtOnce()
{
    auto lcd = makeDisplay();
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);
    lcd->WriteLineAnimated(4, QStringLiteral(" Ready To Record"));

    QVERIFY(!lcd->isAnimating(4));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), 4);
    auto settled = makeDisplay();
    settled->WriteLine(4, QStringLiteral(" Ready To Record"));
    QCOMPARE(render(*lcd), render(*settled));
}

void TestLcdDisplay::linesAnimateIndependently()
{
    auto lcd = makeDisplay();
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);
    lcd->ConfigureLineEffect(2, 4, 50, false, false, 0);
    lcd->ConfigureLineEffect(3, 4, 100, false, false, 0);
    lcd->WriteLineAnimated(2, QStringLiteral(" Now Recording"));
    lcd->WriteLineAnimated(3, QStringLiteral(" Unattended Record: 2/3"));

    QVERIFY(ticksUntilSettled(*lcd, 3) > 0);
    QVERIFY(lcd->isAnimating(2));
    QVERIFY(ticksUntilSettled(*lcd, 2) > 0);

    QCOMPARE(done.count(), 2);
    QCOMPARE(done.at(0).at(0).toInt(), 3);
    QCOMPARE(done.at(1).at(0).toInt(), 2);
}

void TestLcdDisplay::timerDrivesTheAnimationAndStopsWhenIdle()
{
    auto lcd = makeDisplay();
    QSignalSpy done(lcd.get(), &LcdDisplay::LineAnimationComplete);
    lcd->ConfigureLineEffect(2, 4, 100, false, false, 0);
    lcd->WriteLineAnimated(2, QStringLiteral(" Welcome to Vorlin"));

    // Real time here: the display's own timer must finish the animation within 10 seconds and then
    // stop, leaving every child QTimer inactive.
    QVERIFY(done.wait(10000));
    QCOMPARE(done.count(), 1);
    QVERIFY(!lcd->isAnimating(2));
    const QList<QTimer *> timers = lcd->findChildren<QTimer *>();
    QVERIFY(!timers.isEmpty());
    for (const QTimer *timer : timers)
        QVERIFY2(!timer->isActive(), "no timer runs while the display is idle");
}

QTEST_MAIN(TestLcdDisplay)
#include "tst_lcddisplay.moc"
