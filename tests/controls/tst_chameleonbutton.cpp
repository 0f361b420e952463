/*
 * Checks the skinned button in two ways. First, the ChameleonLook painter is driven directly: the
 * test sets its public fields, calls recomputeColors, layOut and redraw, and compares its image,
 * colours and window region with reference PNGs or with numbers worked out by hand. Second, the
 * chameleonButton widget is exercised in a shown window through mouse, key and focus events and
 * through stored property bags. Every look is built by lookOf with the classic palette and the
 * DejaVu caption font, so the expected pixel values hold only under those inputs.
 */
#include "buttontestkit.h"
#include "controls/chameleonbutton.h"
#include "controls/chameleonlook.h"
#include "controls/propertybag.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using ButtonTestKit::at;
using ButtonTestKit::classicPalette;

namespace {

// Size of one button cell on the reference sheets. A sheet is 6 + 4 × (96 + 6) = 414 pixels wide
// and 28 + 2 × 6 = 40 pixels high.
const QSize kCell(96, 28);
constexpr int kGap = 6;
// Names of the four drawn states, indexed like the state argument of drawState and used only in
// failure messages.
const char *const kStateNames[] = {"normal", "hover", "pressed", "disabled"};
// Magenta fill for the sheet, left visible wherever the window region clips the button away.
const QColor kOutside(255, 0, 255);

// Builds a look of the given type and scheme under the test palette and font. recomputeColors and
// layOut run after every field is set; tests that change a field later call them again.
ChameleonLook lookOf(int type, int scheme = 1, QSize size = kCell,
                     const QString &caption = QStringLiteral("&Sample"))
{
    ChameleonLook look;
    look.ButtonType = type;
    look.ColorScheme = scheme;
    look.Caption = caption;
    look.setSize(size);
    look.setFont(ButtonTestKit::captionFont());
    look.setPalettes(classicPalette(), classicPalette());
    look.recomputeColors();
    look.layOut();
    return look;
}

// What a see-through button (type 11) has behind it in the references: a two-colour stripe.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, ((x + y) / 6) % 2 ? QColor(90, 140, 200) : QColor(200, 220, 240));
    return image;
}

// One look in one of the four states of the references.
QImage drawState(int type, int state)
{
    // The stripes sit behind every state, so see-through types show what they let through.
    ChameleonLook look = lookOf(type);
    look.background = stripes(kCell);
    switch (state) {
    // Hover is shown by the flag with state 0, and state 2 is the pressed look. The true argument
    // forces a draw, since an unchanged state is otherwise skipped (see
    // redrawOnlyWhenStateOrCaptionChanged).
    case 1:
        look.hover = true;
        look.redraw(0, true);
        break;
    case 2:
        look.hover = true;
        look.redraw(2, true);
        break;
    // Disabled is a field, not a state, so redraw still gets 0.
    case 3:
        look.Enabled = false;
        look.redraw(0, true);
        break;
    default:
        look.redraw(0, true);
        break;
    }
    return look.image();
}

QRect cellOf(int state)
{
    // Cells sit kGap apart inside a kGap margin, so state 3 starts at x = 6 + 3 × 102 = 312.
    return QRect(QPoint(kGap + state * (kCell.width() + kGap), kGap), kCell);
}

// The four states side by side; what lies outside the window outline shows magenta.
QImage sheetOf(int type)
{
    QImage sheet(kGap + 4 * (kCell.width() + kGap), kCell.height() + 2 * kGap, QImage::Format_RGB32);
    sheet.fill(kOutside);
    // The region comes from a separately built look of the same type and size. It is moved to each
    // cell before clipping, so the corners it leaves out stay magenta.
    const QRegion outline = lookOf(type).windowRegion();
    QPainter p(&sheet);
    for (int state = 0; state < 4; ++state) {
        const QRect cell = cellOf(state);
        p.setClipRegion(outline.translated(cell.topLeft()));
        p.drawImage(cell.topLeft(), drawState(type, state));
    }
    return sheet;
}

QString referencePath(int type)
{
    // The type is zero-padded to two digits, so type 3 reads type03.png under the compile-time
    // fixtures directory.
    return QStringLiteral(VORLIN_FIXTURES "/chameleon/type%1.png").arg(type, 2, 10, QLatin1Char('0'));
}

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

} // namespace

class TestChameleonButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void eachLookMatchesItsReference_data();
    void eachLookMatchesItsReference();
    void schemeTwoDerivesItsColoursFromBackColor();
    void schemeOneSelectionLightFromTheHighlight();
    void schemeThreeXpFaceForEveryType_data();
    void schemeThreeXpFaceForEveryType();
    void softBevelHalvesEveryShift();
    void typeThreeGradientDarkensDownwards();
    void picturePixelModes_data();
    void picturePixelModes();
    void maskColourLeavesTheFaceShowing();
    void typeTwoShowsFocusOnlyAsDefault();
    void disabledEllipseShowsOnlyFaceInsideItsOutline();
    void windowOutlines_data();
    void windowOutlines();
    void checkBoxValueDrawsPressed();
    void redrawOnlyWhenStateOrCaptionChanged();

    void leftClickTogglesValueBeforeDrawing();
    void arrowKeysMoveTheFocus();
    void pressedLookFollowsMouseAndSpace();
    void defaultButtonShowsTheRing();
    void hoverLooksAndSignals();
    void disableRefreshHoldsDrawingUntilRefresh();
    void designColoursSetTheHoverColours();
    void storedDesignKeysAndDefaults();
};

void TestChameleonButton::initTestCase()
{
    // Application-wide palette for the widget tests, the same one the looks are built with.
    QApplication::setPalette(classicPalette());
}

void TestChameleonButton::eachLookMatchesItsReference_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1; type <= 14; ++type)
        QTest::addRow("type %d", type) << type;
}

void TestChameleonButton::eachLookMatchesItsReference()
{
    QFETCH(int, type);
    // Fails rather than skips when the font is missing, since every caption pixel would differ.
    REQUIRE_CAPTION_FONT();
    const QImage actual = sheetOf(type);
    const QString path = referencePath(type);
    // With the variable set, the current drawing is written as the new reference and nothing is
    // compared.
    if (qEnvironmentVariableIsSet("VORLIN_WRITE_REFERENCES")) {
        QVERIFY(actual.save(path));
        qWarning("wrote %s: look at it before committing it", qPrintable(path));
        return;
    }
    // Converted to RGB32 so pixel() values compare with the sheet's. A missing file gives a null
    // image, which the next check catches.
    const QImage expected = QImage(path).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!expected.isNull(), qPrintable(path + QStringLiteral(" is missing")));
    QCOMPARE(expected.size(), actual.size());
    // Only pixels inside the four cells are compared. The first differing pixel saves the drawing
    // to the temp directory and reports coordinates relative to its cell.
    for (int state = 0; state < 4; ++state) {
        const QRect cell = cellOf(state);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (expected.pixel(x, y) == actual.pixel(x, y))
                    continue;
                const QString saved =
                    QDir::temp().filePath(QStringLiteral("chameleon-type%1-actual.png").arg(type));
                actual.save(saved);
                QFAIL(qPrintable(QStringLiteral("%1: pixel (%2, %3) is %4, the reference has %5 (drawn: %6)")
                                     .arg(QString::fromLatin1(kStateNames[state]))
                                     .arg(x - cell.left())
                                     .arg(y - cell.top())
                                     .arg(at(actual, x, y).name(), at(expected, x, y).name(), saved)));
            }
        }
    }
}

void TestChameleonButton::schemeTwoDerivesItsColoursFromBackColor()
{
    // Type 3, scheme 2, 25 × 25 and no caption, so no text is drawn over the face pixel checked
    // below.
    ChameleonLook look = lookOf(3, 2, QSize(25, 25), QString());
    // Scheme 2 takes its colours from BackColor. The expected shadow, selection and dark shadow
    // are 255 × 3/4, 1/2 and 1/4, rounded down. Light and highlight raise the zero green and blue
    // channels to 31 and 47.
    look.BackColor = SystemColors::rgb(255, 0, 0);
    look.recomputeColors();
    const ChameleonLook::Colors &c = look.colors();
    QCOMPARE(c.shadow, rgb(191, 0, 0));
    QCOMPARE(c.light, rgb(255, 31, 31));
    QCOMPARE(c.highlight, rgb(255, 47, 47));
    QCOMPARE(c.darkShadow, rgb(63, 0, 0));
    QCOMPARE(c.selection, rgb(127, 0, 0));
    QCOMPARE(c.selectionLight, rgb(255, 0, 0));
    QCOMPARE(c.xpFace, rgb(255, 48, 0));
    // The first and last rows of the 25-pixel gradient, under the frame and the light line.
    QCOMPARE(look.shift(c.xpFace, -ChameleonLook::nearest(25.0 * 1 / 25), true), rgb(254, 47, 0));
    // Row 24 of 25: nearest(24) shifts (255, 48, 0) down by 24 to (231, 24, 0), with blue held at
    // 0. Row 1 above gives a shift of 1.
    QCOMPARE(look.shift(c.xpFace, -ChameleonLook::nearest(25.0 * 24 / 25), true), rgb(231, 24, 0));

    // Drawn: the dark blue frame, and the gradient in the middle row (12 darker than X).
    look.redraw(0, true);
    // At x = 0 is the frame. At x = 12, mid-height row 12 of 25 is 12 darker than the XP face:
    // (255 − 12, 48 − 12, 0) = (243, 36, 0).
    QCOMPARE(at(look.image(), 0, 12), rgb(0, 60, 115));
    QCOMPARE(at(look.image(), 12, 12), rgb(243, 36, 0));
}

void TestChameleonButton::schemeOneSelectionLightFromTheHighlight()
{
    // Scheme 1 takes its selection straight from the palette's Highlight (10, 36, 106); the
    // lighter selection colour is derived from it.
    ChameleonLook look = lookOf(9);
    QCOMPARE(look.colors().selection, rgb(10, 36, 106));
    QCOMPARE(look.colors().selectionLight, rgb(179, 187, 208));
}

void TestChameleonButton::schemeThreeXpFaceForEveryType_data()
{
    QTest::addColumn<int>("type");
    for (int type = 1; type <= 14; ++type)
        QTest::addRow("type %d", type) << type;
}

void TestChameleonButton::schemeThreeXpFaceForEveryType()
{
    QFETCH(int, type);
    // Scheme 3 gives the same grey face and XP face whatever the type.
    ChameleonLook look = lookOf(type, 3);
    QCOMPARE(look.colors().face, rgb(192, 192, 192));
    QCOMPARE(look.colors().xpFace, rgb(240, 240, 240));
}

void TestChameleonButton::softBevelHalvesEveryShift()
{
    ChameleonLook look = lookOf(6, 3);
    // With SoftBevel each shift amount is halved and truncated toward zero: +31 becomes +15 (100 →
    // 115) and −5 becomes −2 (100 → 98).
    look.SoftBevel = true;
    QCOMPARE(look.shift(rgb(100, 100, 100), 31), rgb(115, 115, 115));
    QCOMPARE(look.shift(rgb(100, 100, 100), -5), rgb(98, 98, 98));
    // recomputeColors carries the halving into xpFace: 192 + 48 / 2 = 216, against 240 without
    // SoftBevel.
    look.recomputeColors();
    // Scheme 3's grey face lifted by 48 / 2 for the XP face.
    QCOMPARE(look.colors().xpFace, rgb(216, 216, 216));
}

void TestChameleonButton::typeThreeGradientDarkensDownwards()
{
    // Pressed, the gradient runs the other way: darkest at the top.
    ChameleonLook look = lookOf(3, 3, QSize(40, 20), QString());
    look.redraw(0, true);
    const QImage up = look.image();
    look.redraw(2, true);
    const QImage pressed = look.image();
    // The scheme 3 XP face, as checked in schemeThreeXpFaceForEveryType.
    const QColor x(240, 240, 240);
    // Rows 4 to 15 of 20 stay away from the edges. The up face is shifted by −nearest(25 × row /
    // 20), so row 4 by −5. The pressed face starts 32 darker and is shifted by the mirrored
    // amount, so row 4 by −nearest(20).
    for (int row = 4; row <= 15; ++row) {
        QCOMPARE(at(up, 20, row), look.shift(x, -ChameleonLook::nearest(25.0 * row / 20), true));
        const QColor d = look.shift(x, -32, true);
        QCOMPARE(at(pressed, 20, row), look.shift(d, -ChameleonLook::nearest(25.0 * (20 - row) / 20), true));
    }
    QVERIFY(at(up, 20, 4).lightness() > at(up, 20, 15).lightness());
    QVERIFY(at(pressed, 20, 4).lightness() < at(pressed, 20, 15).lightness());
}

void TestChameleonButton::picturePixelModes_data()
{
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<bool>("greyscale");
    QTest::addColumn<QColor>("drawn");
    // In greyscale, white becomes 254 and pure red becomes 76. Without greyscale, black mixed into
    // the white face comes out at 85 rather than 0.
    QTest::newRow("white in grey") << rgb(255, 255, 255) << true << rgb(254, 254, 254);
    QTest::newRow("red in grey") << rgb(255, 0, 0) << true << rgb(76, 76, 76);
    QTest::newRow("black blended over white") << rgb(0, 0, 0) << false << rgb(85, 85, 85);
}

void TestChameleonButton::picturePixelModes()
{
    QFETCH(QColor, picture);
    QFETCH(bool, greyscale);
    QFETCH(QColor, drawn);
    // Type 9 blends its picture into a white face (scheme 2); greyscale wins over blending.
    ChameleonLook look = lookOf(9, 2, QSize(30, 30), QString());
    look.BackColor = SystemColors::rgb(255, 255, 255);
    look.UseGreyscale = greyscale;
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(picture);
    look.PictureNormal = pic;
    look.recomputeColors();
    look.layOut();
    look.redraw(0, true);
    QCOMPARE(look.pictureCorner(), QPoint(13, 13));
    QCOMPARE(at(look.image(), 14, 14), drawn);
}

void TestChameleonButton::maskColourLeavesTheFaceShowing()
{
    // In scheme 3 the face is grey 192, the same grey as the mask colour, so the second check
    // alone cannot tell face from picture; the scheme 2 change below can.
    ChameleonLook look = lookOf(10, 3, QSize(30, 30), QString());
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(QColor(192, 192, 192)); // the default mask colour
    pic.setPixelColor(1, 1, QColor(0, 128, 0));
    look.PictureNormal = pic;
    look.layOut();
    look.redraw(0, true);
    QCOMPARE(at(look.image(), 14, 14), rgb(0, 128, 0));
    QCOMPARE(at(look.image(), 13, 13), rgb(192, 192, 192)); // the face, through the mask
    // A white face now shows at the masked pixel, which proves it is the face and not the picture.
    look.BackColor = SystemColors::rgb(255, 255, 255);
    look.ColorScheme = 2;
    look.recomputeColors();
    look.redraw(0, true);
    QCOMPARE(at(look.image(), 13, 13), rgb(255, 255, 255));
    // Without the mask, the picture's own grey is drawn over the white face.
    look.UseMaskColor = false;
    look.redraw(0, true);
    QCOMPARE(at(look.image(), 13, 13), rgb(192, 192, 192));
}

void TestChameleonButton::typeTwoShowsFocusOnlyAsDefault()
{
    // Type 2 draws nothing extra for focus alone; only isDefault adds the dotted rectangle.
    ChameleonLook look = lookOf(2);
    look.redraw(0, true);
    const QImage plain = look.image();
    look.hasFocus = true;
    look.redraw(0, true);
    QCOMPARE(look.image(), plain);
    look.isDefault = true;
    look.redraw(0, true);
    QVERIFY(look.image() != plain);
    // The dotted rectangle on the focus rectangle (inset by 4), in the text colour.
    QCOMPARE(at(look.image(), 4, 4), rgb(0, 0, 0));
}

void TestChameleonButton::disabledEllipseShowsOnlyFaceInsideItsOutline()
{
    // Disabled, type 13 fills the whole image with the palette's Button colour (212, 208, 200): no
    // caption, frame or shading.
    ChameleonLook look = lookOf(13, 1, QSize(40, 24), QString());
    look.Enabled = false;
    look.redraw(0, true);
    const QImage image = look.image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(at(image, x, y), rgb(212, 208, 200));
    // The elliptical outline drops the corners but keeps the middle of each edge.
    const QRegion outline = look.windowRegion();
    QVERIFY(!outline.contains(QPoint(0, 0)) && !outline.contains(QPoint(39, 23)));
    QVERIFY(outline.contains(QPoint(20, 12)) && outline.contains(QPoint(1, 12)) &&
            outline.contains(QPoint(20, 0)));
}

void TestChameleonButton::windowOutlines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPoint>>("cut");
    const int w = 30;
    const int h = 20;
    // oneEach drops one pixel at each corner. threeEach drops three at each corner: the corner and
    // its two neighbours. Type 5 drops only the top-right and bottom-left corners, and types 2 and
    // 9 keep the full rectangle.
    const QList<QPoint> oneEach{{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    const QList<QPoint> threeEach{{0, 0},     {1, 0},         {0, 1},         {w - 2, 0},
                                  {w - 1, 0}, {w - 1, 1},     {0, h - 1},     {1, h - 1},
                                  {0, h - 2}, {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
    QTest::newRow("type 1") << 1 << oneEach;
    QTest::newRow("type 2") << 2 << QList<QPoint>{};
    QTest::newRow("type 3") << 3 << threeEach;
    QTest::newRow("type 4") << 4 << threeEach;
    QTest::newRow("type 5") << 5 << QList<QPoint>{{w - 1, 0}, {0, h - 1}};
    QTest::newRow("type 9") << 9 << QList<QPoint>{};
    QTest::newRow("type 14") << 14 << oneEach;
}

void TestChameleonButton::windowOutlines()
{
    QFETCH(int, type);
    QFETCH(QList<QPoint>, cut);
    const QRegion outline = lookOf(type, 1, QSize(30, 20)).windowRegion();
    int inside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            inside += outline.contains(QPoint(x, y));
    // Together with the loop below, the count makes the listed points the only ones outside: 600
    // minus the size of cut.
    QCOMPARE(inside, 30 * 20 - int(cut.size()));
    for (const QPoint &p : cut)
        QVERIFY2(!outline.contains(p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
}

void TestChameleonButton::checkBoxValueDrawsPressed()
{
    ChameleonLook look = lookOf(3);
    look.redraw(2, true);
    const QImage pressed = look.image();
    // With CheckBoxBehaviour, a true Value turns a requested state 0 into state 2, drawn exactly
    // like the pressed look; a false Value leaves it at 0.
    look.CheckBoxBehaviour = true;
    look.Value = true;
    look.redraw(0, true);
    QCOMPARE(look.lastState(), 2);
    QCOMPARE(look.image(), pressed);
    look.Value = false;
    look.redraw(0, true);
    QCOMPARE(look.lastState(), 0);
}

void TestChameleonButton::redrawOnlyWhenStateOrCaptionChanged()
{
    ChameleonLook look = lookOf(3);
    // redraw returns whether it drew. A forced call draws, and an unchanged state without force
    // does not. A new state or caption draws. drawingAllowed false or a zero height suppresses
    // even a forced draw.
    QVERIFY(look.redraw(0, true));
    QVERIFY(!look.redraw(0));
    QVERIFY(look.redraw(2));
    QVERIFY(!look.redraw(2));
    look.Caption = QStringLiteral("Other");
    QVERIFY(look.redraw(2));
    look.drawingAllowed = false;
    QVERIFY(!look.redraw(0, true));
    look.drawingAllowed = true;
    look.setSize(QSize(96, 0));
    QVERIFY(!look.redraw(0, true));
}

// --- the widget --------------------------------------------------------------------------------

namespace {

// Three buttons in a row in a shown window, the middle one under test.
struct Row {
    QWidget window;
    chameleonButton *left;
    chameleonButton *button;
    chameleonButton *right;

    // Fixed 80 × 24 buttons in a horizontal layout. The constructor waits until the window is
    // exposed and active, so key focus and hover reach the buttons.
    Row()
    {
        auto *layout = new QHBoxLayout(&window);
        left = new chameleonButton(QStringLiteral("&Back"), 3, 1, &window);
        button = new chameleonButton(QStringLiteral("&Next"), 3, 1, &window);
        right = new chameleonButton(QStringLiteral("&Cancel"), 3, 1, &window);
        for (auto *b : {left, button, right}) {
            b->setFixedSize(80, 24);
            layout->addWidget(b);
        }
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

void TestChameleonButton::leftClickTogglesValueBeforeDrawing()
{
    Row row;
    chameleonButton *b = row.button;
    b->setCheckBoxBehaviour(true);
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    // The lambda reads Value inside clicked, which shows Value is already toggled when clicked is
    // emitted.
    bool valueAtClick = false;
    connect(b, &QAbstractButton::clicked, b, [&] { valueAtClick = b->Value(); });
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(valueAtClick);
    // With CheckBoxBehaviour, a true Value keeps the pressed look after release; the second click
    // clears both.
    QCOMPARE(b->look().lastState(), 2); // stays pressed while Value is true
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(!b->Value());
    QCOMPARE(b->look().lastState(), 0);
}

void TestChameleonButton::arrowKeysMoveTheFocus()
{
    Row row;
    row.button->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return row.button->hasFocus(); }));
    // Left and Up move the focus to the previous button; Right and Down move it to the next.
    QTest::keyClick(row.button, Qt::Key_Left);
    QVERIFY(row.left->hasFocus());
    QTest::keyClick(row.left, Qt::Key_Right);
    QVERIFY(row.button->hasFocus());
    QTest::keyClick(row.button, Qt::Key_Down);
    QVERIFY(row.right->hasFocus());
    QTest::keyClick(row.right, Qt::Key_Up);
    QVERIFY(row.button->hasFocus());
    // Focused, the XP face shows its blue ring (a light line under the top edge).
    QCOMPARE(at(row.button->image(), 40, 1), rgb(206, 231, 255));
}

void TestChameleonButton::pressedLookFollowsMouseAndSpace()
{
    Row row;
    chameleonButton *b = row.button;
    // The right button does not press it; the left one does until released, inside or not.
    QTest::mousePress(b, Qt::RightButton);
    QCOMPARE(b->look().lastState(), 0);
    QTest::mouseRelease(b, Qt::RightButton);
    QTest::mousePress(b, Qt::LeftButton);
    QCOMPARE(b->look().lastState(), 2);
    // Released at x = 200, outside the 80-pixel-wide button, the pressed look still ends.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(b->look().lastState(), 0);

    b->setFocus();
    QTest::keyPress(b, Qt::Key_Space);
    QCOMPARE(b->look().lastState(), 2);
    // A Space press marked as auto-repeat by its last argument must leave the pressed look
    // unchanged.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(b, &repeat);
    QCOMPARE(b->look().lastState(), 2);
    QTest::keyRelease(b, Qt::Key_Space);
    QCOMPARE(b->look().lastState(), 0);
}

void TestChameleonButton::defaultButtonShowsTheRing()
{
    Row row;
    // The right button is made default and then the focus moves to a plain focusable widget, so
    // the ring below cannot come from focus.
    row.right->setDefault(true);
    auto *field = new QWidget(&row.window);
    field->setFocusPolicy(Qt::StrongFocus);
    row.window.layout()->addWidget(field);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The default XP face shows the blue ring without the focus.
    QCOMPARE(at(row.right->image(), 40, 1), rgb(206, 231, 255));
}

void TestChameleonButton::hoverLooksAndSignals()
{
    Row row;
    chameleonButton *b = row.button;
    QSignalSpy over(b, &chameleonButton::MouseOver);
    QSignalSpy out(b, &chameleonButton::MouseOut);
    // Entering emits one MouseOver and leaving emits one MouseOut; QTRY_VERIFY waits for the hover
    // state to change.
    QTest::mouseMove(b, QPoint(40, 12));
    QTRY_VERIFY(b->isHovered());
    QCOMPARE(over.size(), 1);
    // The orange ring of the XP face.
    QCOMPARE(at(b->image(), 40, 1), rgb(255, 243, 206));
    QTest::mouseMove(&row.window, QPoint(1, 1));
    QTRY_VERIFY(!b->isHovered());
    QCOMPARE(out.size(), 1);
}

void TestChameleonButton::disableRefreshHoldsDrawingUntilRefresh()
{
    Row row;
    chameleonButton *b = row.button;
    const QImage before = b->image();
    // While refresh is disabled, scheme, colour and caption changes leave the image as it was.
    // Refresh then draws them all at once, with the same frame and red gradient colours as
    // schemeTwoDerivesItsColoursFromBackColor.
    b->DisableRefresh();
    b->setColorScheme(2);
    b->setBackColor(SystemColors::rgb(255, 0, 0));
    b->setCaption(QStringLiteral("Other"));
    QCOMPARE(b->image(), before);
    b->Refresh();
    QVERIFY(b->image() != before);
    QCOMPARE(at(b->image(), 0, 12), rgb(0, 60, 115));
    QCOMPARE(at(b->image(), 40, 12), rgb(243, 36, 0)); // the red XP face, 12 darker mid-height
}

void TestChameleonButton::designColoursSetTheHoverColours()
{
    // A button with no parent that is never shown: setting BackColor and ForeColor here also sets
    // BackOver and ForeOver.
    chameleonButton before(QString(), 3, 2);
    before.setBackColor(SystemColors::rgb(255, 0, 0));
    before.setForeColor(SystemColors::rgb(0, 0, 255));
    QCOMPARE(before.BackOver(), SystemColors::rgb(255, 0, 0));
    QCOMPARE(before.ForeOver(), SystemColors::rgb(0, 0, 255));

    // In a shown row, setting BackColor leaves BackOver as it was.
    Row row;
    row.button->setBackColor(SystemColors::rgb(0, 255, 0));
    QVERIFY(row.button->BackOver() != SystemColors::rgb(0, 255, 0));
}

void TestChameleonButton::storedDesignKeysAndDefaults()
{
    QWidget window;
    window.setPalette(classicPalette());
    chameleonButton b(QStringLiteral("&Sample"), 3, 1, &window);
    PropertyBag bag;
    // writeProperties stores exactly these 23 keys, in this order, all in upper case.
    b.writeProperties(bag);
    QCOMPARE(bag.names(),
             (QStringList{"BTYPE", "TX",     "ENAB",  "FONT", "COLTYPE", "FOCUSR", "BCOL", "BCOLO",
                          "FCOL",  "FCOLO",  "MCOL",  "MPTR", "MICON",   "PICN",   "PICH", "UMCOL",
                          "SOFT",  "PICPOS", "NGREY", "FX",   "HAND",    "CHECK",  "VALUE"}));

    // A design in lower case with most keys missing.
    PropertyBag stored;
    // Lower-case keys are read. BCOLO is absent, so BackOver follows BCOL; FCOL and FCOLO fall
    // back to black. HAND set to true gives MousePointer 99 and the pointing-hand cursor.
    stored.write(QStringLiteral("btype"), 4);
    stored.write(QStringLiteral("tx"), QStringLiteral("&Browse"));
    stored.write(QStringLiteral("bcol"), SystemColors::rgb(1, 2, 3));
    stored.write(QStringLiteral("hand"), true);
    chameleonButton loaded(&window);
    loaded.readProperties(stored);
    QCOMPARE(loaded.ButtonType(), 4);
    QCOMPARE(loaded.Caption(), QStringLiteral("&Browse"));
    // The access key is the letter after the ampersand, in lower case.
    QCOMPARE(loaded.accessKey(), QLatin1Char('b'));
    QCOMPARE(loaded.BackColor(), SystemColors::rgb(1, 2, 3));
    QCOMPARE(loaded.BackOver(), SystemColors::rgb(1, 2, 3));
    QCOMPARE(loaded.ForeColor(), SystemColors::rgb(0, 0, 0));
    QCOMPARE(loaded.ForeOver(), SystemColors::rgb(0, 0, 0));
    // 12632256 is 0xC0C0C0, the grey 192, 192, 192 used as the mask colour in
    // maskColourLeavesTheFaceShowing.
    QCOMPARE(loaded.MaskColor(), 12632256u);
    QCOMPARE(loaded.ColorScheme(), 1);
    QVERIFY(loaded.ShowFocusRect() && loaded.UseMaskColor() && loaded.isEnabled());
    QCOMPARE(loaded.MousePointer(), 99);
    QCOMPARE(loaded.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(loaded.version(), QStringLiteral("2.0.6"));

    // A second read replaces the earlier design. With HAND and BTYPE missing, MousePointer reads 1
    // even though MPTR holds 5, and the type goes back to 2.
    PropertyBag noHand;
    noHand.write(QStringLiteral("MPTR"), 5);
    loaded.readProperties(noHand);
    QCOMPARE(loaded.MousePointer(), 1);
    QCOMPARE(loaded.ButtonType(), 2);
}

QTEST_MAIN(TestChameleonButton)
#include "tst_chameleonbutton.moc"
