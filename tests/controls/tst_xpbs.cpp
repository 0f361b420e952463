/*
 * Checks XpBs at two levels: XpBsLook, drawn straight to an image from a size, a State, the
 * classic palette and the caption font, and the XpBs widget shown in a real window. The look cases
 * set public fields such as ButtonStyle, BEVEL and the XP colours, then compare exact pixels read
 * with ButtonTestKit::at. Each expected colour therefore follows from the classic face (212, 208,
 * 200) through shift, lighten and rounding. The widget cases build a Panel, drive the mouse,
 * keyboard and hover, and check clicks, played sounds, URLs handed to desktop services and
 * image(). The last case checks the defaults an empty PropertyBag leaves, the propertyChanged
 * signals and the order in which writeProperties stores names.
 */
#include "buttontestkit.h"
#include "controls/propertybag.h"
#include "controls/xpbs.h"
#include "controls/xpbslook.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakesoundplayer.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QtTest>

using ButtonTestKit::at;
using ButtonTestKit::classicPalette;

namespace {

QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// The classic palette's face and shadow, plus pure white and black. Drawn pixels are compared with
// them exactly, so they must match classicPalette.
const QColor kFace(212, 208, 200);
const QColor kShadow(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Every look is drawn with the classic palette and the test caption font, so expected colours and
// caption metrics do not depend on the desktop theme.
QImage drawLook(const XpBsLook &look, QSize size, const XpBsLook::State &state)
{
    return look.draw(size, state, classicPalette(), ButtonTestKit::captionFont());
}

// Words are matched as substrings, so a name such as pressed hovered sets both flags. A name
// without disabled is enabled, and the empty name is an idle, enabled button.
XpBsLook::State stateOf(const QString &name)
{
    XpBsLook::State s;
    s.focused = name.contains(QStringLiteral("focused"));
    s.hover = name.contains(QStringLiteral("hovered"));
    s.pressed = name.contains(QStringLiteral("pressed"));
    s.enabled = !name.contains(QStringLiteral("disabled"));
    return s;
}

} // namespace

class TestXpBs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void colourOperations_data();
    void colourOperations();
    void styleTwoFaces_data();
    void styleTwoFaces();
    void styleThreeFace_data();
    void styleThreeFace();
    void styleThreeWindowCutsThreePixelsPerCorner();
    void edgesOfStylesZeroAndOne_data();
    void edgesOfStylesZeroAndOne();
    void bevelRingsDarkenOutwards();
    void pictureAndCaptionLayout_data();
    void pictureAndCaptionLayout();
    void pictureSizes();
    void pictureMaskHoverLiftAndShadow();
    void disabledCaptionIsEmbossed();

    void clickPlaysTheSoundAndOpensTheUrl_data();
    void clickPlaysTheSoundAndOpensTheUrl();
    void focusShowsTheBlueRing();
    void hoverSignalsAndLook();
    void storedDesignOrderAndDefaults();
};

void TestXpBs::initTestCase()
{
    QApplication::setPalette(classicPalette());
}

void TestXpBs::colourOperations_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("amount");
    QTest::addColumn<QColor>("shifted");
    QTest::addColumn<QColor>("lightened");
    // Blue moves by amount * blue / 192, cut towards zero; every channel stays in 0..255.
    QTest::newRow("darker") << rgb(10, 20, 96) << -25 << rgb(0, 0, 84) << rgb(0, 0, 71);
    // Traced for lighter: red 240 + 48 is cut to 255 and green becomes 100 + 48 = 148. Shifted,
    // blue becomes 200 + 48 * 200 / 192 = 250; lighten adds the full 48 to every channel instead,
    // giving 255, 148 and 248.
    QTest::newRow("lighter") << rgb(240, 100, 200) << 48 << rgb(255, 148, 250) << rgb(255, 148, 248);
    QTest::newRow("no blue") << rgb(255, 0, 0) << 48 << rgb(255, 48, 0) << rgb(255, 48, 48);
}

void TestXpBs::colourOperations()
{
    QFETCH(QColor, color);
    QFETCH(int, amount);
    QFETCH(QColor, shifted);
    QFETCH(QColor, lightened);
    // shift moves red and green by the full amount and blue by the scaled amount, while lighten
    // moves all three by the full amount. That is why the no-blue row lightens blue from 0 to 48
    // but does not shift it at all.
    QCOMPARE(XpBsLook::shift(color, amount), shifted);
    QCOMPARE(XpBsLook::lighten(color, amount), lightened);
}

void TestXpBs::styleTwoFaces_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("defaultColors");
    QTest::addColumn<bool>("borderAlways");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<bool>("border");
    // The classic highlight (10, 36, 106) lifted for hover and press.
    QTest::newRow("idle") << "" << true << false << kFace << false;
    QTest::newRow("idle, border always") << "" << true << true << kFace << true;
    QTest::newRow("hovered") << "hovered" << true << false << rgb(181, 190, 214) << true;
    // Pressed without hovered gives the pressed face but no border. The border shows only while
    // hovered, or when XPShowBorderAlways is set.
    QTest::newRow("pressed, mouse outside") << "pressed" << true << false << rgb(166, 175, 214) << false;
    QTest::newRow("pressed") << "pressed hovered" << true << false << rgb(166, 175, 214) << true;
    // With XPDefaultColors off, the face comes from the XPColor_Hover or XPColor_Pressed value the
    // test sets.
    QTest::newRow("own hover colour") << "hovered" << false << false << rgb(1, 2, 3) << true;
    QTest::newRow("own pressed colour") << "pressed hovered" << false << false << rgb(4, 5, 6) << true;
}

void TestXpBs::styleTwoFaces()
{
    QFETCH(QString, state);
    QFETCH(bool, defaultColors);
    QFETCH(bool, borderAlways);
    QFETCH(QColor, face);
    QFETCH(bool, border);
    XpBsLook look;
    look.ButtonStyle = 2;
    look.XPDefaultColors = defaultColors;
    look.XPShowBorderAlways = borderAlways;
    look.XPColor_Hover = SystemColors::rgb(1, 2, 3);
    look.XPColor_Pressed = SystemColors::rgb(4, 5, 6);
    // ForeColor gives the border its colour; red here keeps it apart from every face.
    look.ForeColor = SystemColors::rgb(200, 0, 0);
    const QImage image = drawLook(look, QSize(40, 20), stateOf(state));
    QCOMPARE(at(image, 20, 10), face);
    const QColor edge = border ? rgb(200, 0, 0) : face;
    // The four points lie on the outer border: the top-left corner and the middles of the right,
    // bottom and left edges. Without a border they show the face colour.
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 10), QPoint(20, 19), QPoint(0, 10)})
        QCOMPARE(at(image, p.x(), p.y()), edge);
}

void TestXpBs::styleThreeFace_data()
{
    // 40 x 20 on the classic face (212, 208, 200): F = (255, 255, 250); the focus ring P =
    // (140, 170, 230), the hover ring Q = (225, 153, 71); blue shifts by amount * blue / 192.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QList<QPoint>>("points");
    // Traced for up: row 10 darkens by 25 * 10 / 20 = 12.5, rounded to 12. Red and green drop from
    // 255 to 243, and blue drops by 12 * 250 / 192, cut to 15, from 250 to 235.
    QTest::addColumn<QList<QColor>>("colors");
    // Rows 6, 10 and 14 darken by 25 * row / 20 rounded halves to even: 8, 12, 18; row 0 keeps
    // BackColor; the corners take the dark shadow; the left edge is F - 5.
    QTest::newRow("up") << ""
                        << QList<QPoint>{{20, 0}, {20, 6}, {20, 10}, {20, 14}, {1, 1}, {38, 18}, {1, 10}}
                        << QList<QColor>{
                               kFace,           rgb(247, 247, 240), rgb(243, 243, 235), rgb(237, 237, 227),
                               rgb(64, 64, 64), rgb(64, 64, 64),    rgb(250, 250, 244)};
    // The focus ring sits at x 1 and 38. (20, 18) is P shifted by -33: 107, 137, and 230 - 39 =
    // 191. The top lines are P shifted lighter, with blue cut at 255.
    QTest::newRow("focused") << "focused" << QList<QPoint>{{1, 10}, {38, 10}, {2, 10}, {20, 1},
                                                           {20, 2}, {20, 18}, {20, 17}}
                             << QList<QColor>{rgb(140, 170, 230), rgb(140, 170, 230), rgb(171, 201, 255),
                                              rgb(205, 235, 255), rgb(190, 220, 255), rgb(107, 137, 191),
                                              rgb(140, 170, 230)};
    // Q shifted by -40 gives (20, 18): 185, 113, and 71 - 14 = 57.
    QTest::newRow("hovered") << "hovered" << QList<QPoint>{{1, 10}, {2, 10}, {20, 1}, {20, 2}, {20, 18}}
                             << QList<QColor>{rgb(225, 153, 71), rgb(245, 173, 78), rgb(255, 243, 104),
                                              rgb(255, 188, 83), rgb(185, 113, 57)};
    // In the pressed row that follows, row 10 darkens D by 15 * 10 / 20 = 7.5, rounded to 8: 215,
    // 215, and 209 - 8 = 201.
    QTest::newRow("focused and hovered: the hover ring wins")
        << "focused hovered" << QList<QPoint>{{1, 10}, {20, 18}}
        << QList<QColor>{rgb(225, 153, 71), rgb(185, 113, 57)};
    // Pressed: D = F - 32 = (223, 223, 209), darkening upwards by 15 * (20 - row) / 20.
    QTest::newRow("pressed") << "pressed hovered" << QList<QPoint>{{20, 0}, {20, 10}, {20, 1}, {1, 1}}
                             << QList<QColor>{rgb(208, 208, 193), rgb(215, 215, 201), rgb(191, 191, 175),
                                              rgb(64, 64, 64)};
    // This row is drawn with hover set, yet none of its checked pixels takes the hover ring colour
    // Q.
    QTest::newRow("disabled") << "disabled hovered"
                              << QList<QPoint>{{20, 10}, {0, 10}, {20, 0}, {1, 1}, {38, 18}}
                              << QList<QColor>{rgb(231, 231, 219), rgb(171, 171, 141), rgb(171, 171, 141),
                                               rgb(183, 183, 157), rgb(183, 183, 157)};
}

void TestXpBs::styleThreeFace()
{
    QFETCH(QString, state);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colors);
    XpBsLook look;
    look.ButtonStyle = 3;
    const QImage image = drawLook(look, QSize(40, 20), stateOf(state));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPoint p = points.at(i);
        // Failures name the point and both colours, since one row checks several pixels.
        QVERIFY2(at(image, p.x(), p.y()) == colors.at(i),
                 qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                .arg(p.x())
                                .arg(p.y())
                                .arg(at(image, p.x(), p.y()).name(), colors.at(i).name())));
    }
}

void TestXpBs::styleThreeWindowCutsThreePixelsPerCorner()
{
    const int w = 40;
    const int h = 20;
    // Each corner loses three pixels, the corner itself and its two neighbours along the edges,
    // twelve in all.
    const QList<QPoint> cut{{0, 0},     {1, 0},         {0, 1},         {w - 2, 0},
                            {w - 1, 0}, {w - 1, 1},     {0, h - 1},     {1, h - 1},
                            {0, h - 2}, {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
    XpBsLook look;
    look.ButtonStyle = 3;
    const QRegion region = look.windowRegion(QSize(w, h));
    int inside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            inside += region.contains(QPoint(x, y));
    // 40 * 20 - 12 = 788 pixels stay inside the outline.
    QCOMPARE(inside, w * h - 12);
    for (const QPoint &p : cut)
        QVERIFY(!region.contains(p));
    look.ButtonStyle = 2;
    // Style 2 keeps the whole 40 x 20 rectangle.
    QCOMPARE(look.windowRegion(QSize(w, h)), QRegion(0, 0, w, h));

    // The widget takes the outline as its mask, and drops it for another style.
    QWidget window;
    XpBs button(QStringLiteral("Go"), 3, &window);
    button.setGeometry(10, 10, w, h);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The mask is checked after the window is exposed. Switching to style 0 leaves the widget with
    // an empty mask, that is, none.
    QCOMPARE(button.mask(), region);
    button.setButtonStyle(0);
    QVERIFY(button.mask().isEmpty());
}

void TestXpBs::edgesOfStylesZeroAndOne_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QList<QColor>>("edges"); // left, top, right, bottom, and one pixel in from the right
    QTest::newRow("standard, idle: raised")
        << 0 << "" << QList<QColor>{kWhite, kWhite, kShadow, kShadow, kFace};
    QTest::newRow("standard, pressed: sunken")
        << 0 << "pressed hovered" << QList<QColor>{kShadow, kShadow, kWhite, kWhite, kFace};
    // The fifth point, one pixel in from the right, tells the focused frame apart: it is shadow
    // only when focused.
    QTest::newRow("standard, focused: default frame")
        << 0 << "focused" << QList<QColor>{kWhite, kWhite, kShadow, kShadow, kShadow};
    QTest::newRow("flat, idle: no edge") << 1 << "" << QList<QColor>{kFace, kFace, kFace, kFace, kFace};
    QTest::newRow("flat, hovered: raised")
        << 1 << "hovered" << QList<QColor>{kWhite, kWhite, kShadow, kShadow, kFace};
    // Style 4 draws no edge even when hovered, unlike the flat style 1.
    QTest::newRow("no border") << 4 << "hovered" << QList<QColor>{kFace, kFace, kFace, kFace, kFace};
}

void TestXpBs::edgesOfStylesZeroAndOne()
{
    QFETCH(int, style);
    QFETCH(QString, state);
    QFETCH(QList<QColor>, edges);
    XpBsLook look;
    look.ButtonStyle = style;
    const QImage image = drawLook(look, QSize(40, 20), stateOf(state));
    QCOMPARE(at(image, 0, 10), edges.at(0));
    QCOMPARE(at(image, 20, 0), edges.at(1));
    QCOMPARE(at(image, 39, 10), edges.at(2));
    QCOMPARE(at(image, 20, 19), edges.at(3));
    QCOMPARE(at(image, 38, 10), edges.at(4));
}

void TestXpBs::bevelRingsDarkenOutwards()
{
    // Three rings and a step of 8: frames darkened once per ring from the inside out (the
    // outermost four times), top and left lines lightened likewise.
    XpBsLook look;
    look.ButtonStyle = 0;
    look.BEVEL = 3;
    const QImage image = drawLook(look, QSize(40, 20), {});
    // Traced at the right edge, darkened four times by 8: red 212 - 32 = 180 and green 176. Blue
    // goes 200, 192, 184, 177, 170, since each step takes 8 * blue / 192, cut towards zero.
    QCOMPARE(at(image, 39, 10), rgb(180, 176, 170));
    QCOMPARE(at(image, 38, 10), rgb(188, 184, 177));
    QCOMPARE(at(image, 0, 10), rgb(244, 240, 232));
    // One ring in, the left line is lightened three times: 212 + 24 = 236, 208 + 24 = 232 and 200
    // + 24 = 224.
    QCOMPARE(at(image, 1, 10), rgb(236, 232, 224));
    QCOMPARE(at(image, 20, 0), rgb(244, 240, 232));
    // Pressed, the same rings go the other way: light frames, dark lines.
    const QImage pressed = drawLook(look, QSize(40, 20), stateOf(QStringLiteral("pressed")));
    QVERIFY(at(pressed, 39, 10).lightness() > kFace.lightness());
    QVERIFY(at(pressed, 0, 10).lightness() < kFace.lightness());
}

void TestXpBs::pictureAndCaptionLayout_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("above") << 0;
    QTest::newRow("left") << 1;
    QTest::newRow("right") << 2;
    QTest::newRow("below") << 3;
}

void TestXpBs::pictureAndCaptionLayout()
{
    QFETCH(int, position);
    XpBsLook look;
    look.Caption = QStringLiteral("Record");
    look.PicturePosition = position;
    // Picture size 0 gives the 16 x 16 picture the first check below needs.
    look.setPictureSize(0);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    look.setPicture(picture);
    const QSize size(120, 70);
    const XpBsLook::Layout l = look.layout(size, ButtonTestKit::captionFont());
    QCOMPARE(l.picture.size(), QSize(16, 16));
    QVERIFY(!l.caption.isEmpty());
    // The inner rectangle leaves 4 pixels on each side: 4 to 115 across and 4 to 65 down for 120 x
    // 70.
    const QRect inner(QPoint(4, 4), QPoint(size.width() - 5, size.height() - 5));
    const QRect block = l.picture.united(l.caption);
    // The block is centred in the inner rectangle along its long axis, with 4 pixels between.
    if (position == 1 || position == 2) {
        const QRect &first = position == 1 ? l.picture : l.caption;
        const QRect &second = position == 1 ? l.caption : l.picture;
        // Left and right place picture and caption side by side, 4 pixels apart. The block is
        // centred across the width and the picture vertically, each within 1 pixel.
        QCOMPARE(second.left() - first.right() - 1, 4);
        QVERIFY(qAbs((block.left() - inner.left()) - (inner.right() - block.right())) <= 1);
        QVERIFY(qAbs(l.picture.center().y() - inner.center().y()) <= 1);
    } else {
        const QRect &first = position == 0 ? l.picture : l.caption;
        const QRect &second = position == 0 ? l.caption : l.picture;
        // Above and below stack them 4 pixels apart, with the block centred down the height and
        // the picture across the width.
        QCOMPARE(second.top() - first.bottom() - 1, 4);
        QVERIFY(qAbs((block.top() - inner.top()) - (inner.bottom() - block.bottom())) <= 1);
        QVERIFY(qAbs(l.picture.center().x() - inner.center().x()) <= 1);
    }
}

void TestXpBs::pictureSizes()
{
    XpBs button;
    button.setPictureSize(0);
    QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), QSize(16, 16));
    button.setPictureSize(2);
    QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), QSize(32, 32));
    QImage picture(20, 10, QImage::Format_RGB32);
    // With size 2 the picture keeps its own 20 x 10 size, while sizes 0 and 1 give 16 and 32 pixel
    // squares.
    button.setPicture(picture);
    QCOMPARE(QSize(button.OriginalPicSizeW(), button.OriginalPicSizeH()), QSize(20, 10));
    QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), QSize(20, 10));
    button.setPictureSize(1);
    QCOMPARE(QSize(button.PictureWidth(), button.PictureHeight()), QSize(32, 32));
    // An empty picture brings the stored original size back to 32 x 32.
    button.setPicture(QImage());
    QCOMPARE(QSize(button.OriginalPicSizeW(), button.OriginalPicSizeH()), QSize(32, 32));
}

void TestXpBs::pictureMaskHoverLiftAndShadow()
{
    // An 8 x 8 red picture with a black (mask colour) corner, stretched to 32 x 32 and centred:
    // at (14, 4), its mask corner 4 x 4 pixels.
    XpBsLook look;
    look.ButtonStyle = 2;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.setPixelColor(0, 0, Qt::black);
    look.setPicture(picture);
    const QSize size(60, 40);
    // Stretched from 8 to 32, each source pixel becomes 4 x 4. Centred in 60 x 40, the picture
    // starts at (60 - 32) / 2 = 14 and (40 - 32) / 2 = 4.
    QCOMPARE(look.layout(size, ButtonTestKit::captionFont()).picture, QRect(14, 4, 32, 32));

    const QImage idle = drawLook(look, size, {});
    // The black corner matches the default MaskColor 0, so its 4 x 4 block shows the face, while
    // (18, 4), just past it, is red.
    QCOMPARE(at(idle, 14, 4), kFace);
    QCOMPARE(at(idle, 18, 4), rgb(255, 0, 0));
    QCOMPARE(at(idle, 45, 35), rgb(255, 0, 0));

    // Hovered it lifts by 3 and leaves a grey shadow where it was.
    const QImage hovered = drawLook(look, size, stateOf(QStringLiteral("hovered")));
    const QColor hoverFace(181, 190, 214);
    // Lifted by 3, the picture starts at (11, 1). So (15, 1) is red just right of its mask block,
    // and (44, 34) falls on the grey shadow left at the old place.
    QCOMPARE(at(hovered, 11 + 4, 1), rgb(255, 0, 0));
    QCOMPARE(at(hovered, 44, 34), rgb(146, 146, 146));
    // (14, 4) and (11, 1) are the mask corners of the shadow and of the lifted picture, so both
    // show the hover face.
    QCOMPARE(at(hovered, 14, 4), hoverFace);
    QCOMPARE(at(hovered, 11, 1), hoverFace);

    // Pressed, the standard style pushes it 1 pixel in.
    look.ButtonStyle = 0;
    const QImage pressed = drawLook(look, size, stateOf(QStringLiteral("pressed")));
    // Pushed 1 pixel in, the picture starts at (15, 5): (19, 4) lies above it, (19, 5) is red, and
    // (15, 5) is in its mask corner.
    QCOMPARE(at(pressed, 19, 4), kFace);
    QCOMPARE(at(pressed, 19, 5), rgb(255, 0, 0));
    QCOMPARE(at(pressed, 15, 5), kFace);
}

void TestXpBs::disabledCaptionIsEmbossed()
{
    REQUIRE_CAPTION_FONT();
    XpBsLook look;
    // Style 4 draws no border, so the only pixels that differ from the face are the caption's.
    look.ButtonStyle = 4;
    look.Caption = QStringLiteral("HIM");
    const QSize size(80, 30);
    // Lightness of the darkest and the lightest caption pixel (the text is smoothed, so its
    // edges blend into the face).
    auto range = [](const QImage &image) {
        int darkest = 255;
        int lightest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
            }
        return std::pair{darkest, lightest};
    };
    const auto [enabledDark, enabledLight] = range(drawLook(look, size, {}));
    QVERIFY(enabledDark < 40);
    // The lightest enabled pixel is the face itself, since nothing drawn is lighter.
    QCOMPARE(enabledLight, qGray(kFace.rgb()));
    // Disabled: the shadow colour in place over a white copy 1 pixel down and right.
    const auto [disabledDark, disabledLight] =
        range(drawLook(look, size, stateOf(QStringLiteral("disabled"))));
    // The darkest disabled pixel is near the shadow grey, and the lightest is near white, from the
    // shifted white copy.
    QVERIFY(disabledDark >= qGray(kShadow.rgb()) - 2 && disabledDark < qGray(kShadow.rgb()) + 30);
    QVERIFY(disabledLight > 240);
}

// --- the widget --------------------------------------------------------------------------------

namespace {

// Three buttons in a shown, active window; the middle one under test, its clicks sounding
// through `sound`.
struct Panel {
    QWidget window;
    XpBs *first;
    XpBs *button;
    XpBs *last;
    FakeSoundPlayer sound;

    // Unlike Row in the shared button tests, the style can be chosen and the sound player is set
    // on the middle button alone.
    explicit Panel(int style = 3)
    {
        auto *layout = new QHBoxLayout(&window);
        first = new XpBs(QStringLiteral("&First"), style, &window);
        button = new XpBs(QStringLiteral("Save &As"), style, &window);
        last = new XpBs(QStringLiteral("&Last"), style, &window);
        for (XpBs *b : {first, button, last}) {
            b->setFixedSize(90, 26);
            layout->addWidget(b);
        }
        button->setSoundPlayer(&sound);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

void TestXpBs::clickPlaysTheSoundAndOpensTheUrl_data()
{
    // Left and middle buttons both click.
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

void TestXpBs::clickPlaysTheSoundAndOpensTheUrl()
{
    QFETCH(Qt::MouseButton, mouseButton);
    Panel panel;
    FakeDesktop desktop;
    panel.button->setDesktopServices(&desktop);
    panel.button->setURL(QStringLiteral("mailto:someone@example.org"));
    QSignalSpy clicked(panel.button, &QAbstractButton::clicked);
    QTest::mousePress(panel.button, mouseButton, {}, QPoint(10, 10));
    // Pressed, the rounded face turns darker.
    QVERIFY(at(panel.button->image(), 45, 13).lightness() < 235);
    QTest::mouseRelease(panel.button, mouseButton, {}, QPoint(10, 10));
    QCOMPARE(clicked.size(), 1);
    // A click plays SoundClick, here its default resource path, and hands the URL to the desktop
    // services.
    QCOMPARE(panel.sound.played, QStringList{QStringLiteral(":/sounds/click.wav")});
    QCOMPARE(desktop.urls, QStringList{QStringLiteral("mailto:someone@example.org")});

    // Without an address a click opens nothing.
    panel.button->setURL(QString());
    // mouseClick presses and releases at the centre. The click still counts, but no second URL is
    // recorded.
    QTest::mouseClick(panel.button, mouseButton);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(desktop.urls.size(), 1);
}

void TestXpBs::focusShowsTheBlueRing()
{
    Panel panel;
    XpBs *b = panel.button;
    const QImage unfocused = b->image();
    panel.first->setFocus();
    QTest::keyClick(panel.first, Qt::Key_Tab);
    QVERIFY(b->hasFocus());
    // The blue focus ring: a light line under the top edge.
    QCOMPARE(at(b->image(), 45, 1), rgb(205, 235, 255));
    QVERIFY(b->image() != unfocused);
}

void TestXpBs::hoverSignalsAndLook()
{
    // Style 2, whose hover face shows at (2, 2) inside the border.
    Panel panel(2);
    XpBs *b = panel.button;
    QSignalSpy in(b, &XpBs::MouseIn);
    QSignalSpy out(b, &XpBs::MouseOut);
    QTest::mouseMove(b, QPoint(45, 13));
    QTRY_VERIFY(b->isHovered());
    QCOMPARE(in.size(), 1);
    QCOMPARE(at(b->image(), 2, 2), rgb(181, 190, 214));
    // Shift is held for the press and the release. The test expects MouseOut to report Shift,
    // though the move that leaves the button passes no modifiers.
    QTest::mousePress(b, Qt::LeftButton, Qt::ShiftModifier, QPoint(45, 13));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::ShiftModifier, QPoint(45, 13));
    // Moving to (1, 1) of the window takes the pointer off the middle button.
    QTest::mouseMove(&panel.window, QPoint(1, 1));
    QTRY_VERIFY(!b->isHovered());
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(at(b->image(), 2, 2), kFace);
}

void TestXpBs::storedDesignOrderAndDefaults()
{
    XpBs button;
    button.setObjectName(QStringLiteral("XpBs7"));
    PropertyBag empty;
    // An empty bag leaves every property at its default, and the caption defaults to the object
    // name.
    button.readProperties(empty);
    QCOMPARE(button.Caption(), QStringLiteral("XpBs7"));
    QCOMPARE(button.PicturePosition(), 1);
    QCOMPARE(button.ButtonStyle(), 2);
    QCOMPARE(button.PictureWidth(), 32);
    QCOMPARE(button.PictureSize(), 1);
    QCOMPARE(button.OriginalPicSizeW(), 32);
    QVERIFY(button.isEnabled() && button.ShowFocusRect() && button.XPDefaultColors());
    QCOMPARE(button.XPColor_Pressed(), quint32(SystemColors::ButtonHighlight));
    QCOMPARE(button.XPColor_Hover(), quint32(SystemColors::Light3D));
    QCOMPARE(button.BackColor(), quint32(SystemColors::ButtonFace));
    QCOMPARE(button.ForeColor(), quint32(SystemColors::ButtonText));
    QCOMPARE(button.SoundClick(), QStringLiteral(":/sounds/click.wav"));
    QCOMPARE(button.SoundOver(), QStringLiteral(":/sounds/over.wav"));
    QCOMPARE(button.MaskColor(), 0u);
    QCOMPARE(button.BEVEL(), qint16(1));
    QCOMPARE(button.BEVELDEPTH(), qint16(8));
    QVERIFY(!button.TransparentBG() && !button.XPShowBorderAlways() && !button.DefCurHand());

    QSignalSpy changed(&button, &XpBs::propertyChanged);
    button.setButtonStyle(3);
    button.setCaption(QStringLiteral("&Stop"));
    button.setBEVEL(2);
    // Three setters give three propertyChanged signals, in call order, each naming its property.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("Caption"));

    PropertyBag bag;
    button.writeProperties(bag);
    // writeProperties stores all 29 names in this fixed order, properties left at their defaults
    // included.
    QCOMPARE(bag.names(), (QStringList{"Caption",
                                       "PicturePosition",
                                       "ButtonStyle",
                                       "Picture",
                                       "PictureWidth",
                                       "PictureHeight",
                                       "PictureSize",
                                       "OriginalPicSizeW",
                                       "OriginalPicSizeH",
                                       "PictureHover",
                                       "Enabled",
                                       "Font",
                                       "MouseIcon",
                                       "MousePointer",
                                       "ShowFocusRect",
                                       "URL",
                                       "XPColor_Pressed",
                                       "XPColor_Hover",
                                       "XPDefaultColors",
                                       "BackColor",
                                       "ForeColor",
                                       "SoundOver",
                                       "SoundClick",
                                       "DefCurHand",
                                       "XPShowBorderAlways",
                                       "MaskColor",
                                       "TransparentBG",
                                       "BEVEL",
                                       "BEVELDEPTH"}));
    XpBs copy;
    copy.readProperties(bag);
    QCOMPARE(copy.Caption(), QStringLiteral("&Stop"));
    // The access key is not among the stored names; it follows from the Caption read back, lower
    // case s for &Stop.
    QCOMPARE(copy.accessKey(), QLatin1Char('s'));
    QCOMPARE(copy.ButtonStyle(), 3);
    QCOMPARE(copy.BEVEL(), qint16(2));
}

QTEST_MAIN(TestXpBs)
#include "tst_xpbs.moc"
