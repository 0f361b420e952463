/*
 * Paints the skinned button pixel by pixel into an image on a PixelCanvas. draw fills BackColor,
 * then lays down the background by style, the face or border of styles 0 to 3, the picture, the
 * focus mark and last the caption, so each later step paints over the earlier ones. layout places
 * picture and caption inside a 4-pixel inner rectangle by PicturePosition; windowRegion gives the
 * clip the widget sets for style 3. Every stored colour goes through SystemColors::resolve against
 * the given palette at draw time, and shift and lighten derive shades with each channel clamped to
 * 0..255.
 */
#include "controls/xpbslook.h"

#include "controls/pixelcanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

int channel(int value)
{
    // Keeps a derived channel in 0..255 so large shifts saturate instead of wrapping.
    return std::clamp(value, 0, 255);
}

// The stock ring colours of the rounded style: the focus ring blue, the hover ring orange.
const QColor kFocusRing(140, 170, 230);
const QColor kHoverRing(225, 153, 71);
// The shadow under the picture in style 2 while hovered, drawn where the picture would sit before
// it is lifted 3 pixels.
const QColor kPictureShadow(146, 146, 146);

// The picture at its own size over the mask colour (so an icon's transparent parts become mask
// colour), stretched to the drawn size.
QImage preparedPicture(const QImage &picture, QSize own, QSize drawn, const QColor &mask)
{
    // RGB32 has no alpha, so after the draw no transparent pixels remain, only mask colour, which
    // drawMasked and silhouette later skip.
    QImage canvas(own, QImage::Format_RGB32);
    canvas.fill(mask);
    {
        QPainter p(&canvas);
        p.drawImage(0, 0, picture);
    }
    if (drawn == own)
        return canvas;
    // Nearest-pixel scaling keeps mask pixels exactly the mask colour; smoothing would blend edges
    // into colours that are no longer skipped.
    return canvas.scaled(drawn, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Every pixel of picture that is neither the mask colour nor white, drawn in one colour: the
// desktop's embossed look of a disabled picture is two of these, light offset and shadow on top.
void silhouette(PixelCanvas &c, int x, int y, const QImage &picture, const QColor &mask, const QColor &color,
                bool skipWhite)
{
    // Alpha is cut off on both sides so only RGB is compared.
    const QRgb key = mask.rgb() & 0x00FFFFFFu;
    for (int sy = 0; sy < picture.height(); ++sy) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(sy));
        for (int sx = 0; sx < picture.width(); ++sx) {
            const QRgb px = row[sx] & 0x00FFFFFFu;
            // With skipWhite the white pixels are left out as well, as the disabled look uses; the
            // hover shadow passes false so white parts also cast shadow.
            if (px == key || (skipWhite && px == 0x00FFFFFFu))
                continue;
            c.pixel(x + sx, y + sy, color);
        }
    }
}

void raisedBevel(PixelCanvas &c, QColor start, int rings, int step)
{
    const int w = c.width();
    const int h = c.height();
    QColor col = start;
    for (int k = rings; k >= 0; --k) {
        col = XpBsLook::shift(col, -step);
        c.frameRect(k, k, w - k, h - k, col);
    }
    col = start;
    for (int k = rings; k >= 0; --k) {
        col = XpBsLook::lighten(col, step);
        c.line(k, k, w - (k + 1), k, col);
        c.line(k, k, k, h - (k + 1), col);
    }
}

// The same rings as raisedBevel with light and dark swapped, so the outer ring is light
// bottom-right and dark top-left.
void sunkenBevel(PixelCanvas &c, QColor start, int rings, int step)
{
    const int w = c.width();
    const int h = c.height();
    QColor col = start;
    for (int k = rings; k >= 0; --k) {
        col = XpBsLook::lighten(col, step);
        c.frameRect(k, k, w - k, h - k, col);
    }
    col = start;
    for (int k = rings; k >= 0; --k) {
        col = XpBsLook::shift(col, -step);
        c.line(k, k, w - (k + 1), k, col);
        c.line(k, k, k, h - (k + 1), col);
    }
}

} // namespace

QColor XpBsLook::shift(const QColor &color, int amount)
{
    // Red and green move by amount, blue by amount times blue/192: shift(QColor(100,100,192), -24)
    // gives (76,76,168), while a blue of 96 moves only by 12.
    return QColor(channel(color.red() + amount), channel(color.green() + amount),
                  channel(color.blue() + amount * color.blue() / 192));
}

QColor XpBsLook::lighten(const QColor &color, int amount)
{
    // Unlike shift, all three channels move by the same amount.
    return QColor(channel(color.red() + amount), channel(color.green() + amount),
                  channel(color.blue() + amount));
}

QColor XpBsLook::defaultHoverFace(const QColor &highlight)
{
    // Style 2's hover face under XPDefaultColors, built from Highlight; a highlight of
    // (48,140,198) gives (219,255,255) after clamping.
    return QColor(channel(highlight.red() + 171), channel(highlight.green() + 154),
                  channel(highlight.blue() + 108));
}

QColor XpBsLook::defaultPressedFace(const QColor &highlight)
{
    // The pressed face is 15 lower in red and green than the hover face, blue the same.
    return QColor(channel(highlight.red() + 156), channel(highlight.green() + 139),
                  channel(highlight.blue() + 108));
}

int XpBsLook::roundedGradientStep(int row, int height, bool pressed)
{
    // Single precision as the face was designed with; halves round to even.
    const float step = float((pressed ? 15.0 : 25.0) / double(height));
    // For height 20 unpressed the step is 1.25: row 2 gives 2.5, rounded to 2; row 6 gives 7.5,
    // rounded to 8.
    const float amount = step * float(row);
    return int(std::nearbyint(amount));
}

QString XpBsLook::defaultSoundClick()
{
    // Paths into the application's Qt resources.
    return QStringLiteral(":/sounds/click.wav");
}

QString XpBsLook::defaultSoundOver()
{
    return QStringLiteral(":/sounds/over.wav");
}

void XpBsLook::setPicture(const QImage &picture)
{
    Picture = picture;
    // A null picture records 32x32 as its own size; with PictureSize 2 the drawn size follows the
    // own size.
    OriginalPicSizeW = picture.isNull() ? 32 : picture.width();
    OriginalPicSizeH = picture.isNull() ? 32 : picture.height();
    if (PictureSize == 2) {
        PictureWidth = OriginalPicSizeW;
        PictureHeight = OriginalPicSizeH;
    }
}

void XpBsLook::setPictureSize(int pictureSize)
{
    PictureSize = pictureSize;
    switch (pictureSize) {
    case 0:
        PictureWidth = PictureHeight = 16;
        break;
    case 1:
        PictureWidth = PictureHeight = 32;
        break;
    case 2:
        PictureWidth = OriginalPicSizeW;
        PictureHeight = OriginalPicSizeH;
        break;
    default:
        break;
    }
}

XpBsLook::Layout XpBsLook::layout(QSize size, const QFont &font) const
{
    // The inner rectangle keeps 4 pixels on each side; for an 80x24 button it spans 4..76 across
    // and 4..20 down.
    const int l = 4;
    const int t = 4;
    const int r = size.width() - 4;
    const int b = size.height() - 4;
    const int pw = PictureWidth;
    const int ph = PictureHeight;

    int tw = 0;
    int th = 0;
    if (!Caption.isEmpty()) {
        // The caption wraps at the inner width with no height limit; the max(1, ...) keeps the
        // width positive on very narrow buttons.
        const QRect measured = QFontMetrics(font).boundingRect(
            QRect(0, 0, std::max(1, r - l), 100000),
            Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, Caption);
        tw = measured.width() + 2; // one pixel of margin either side
        th = measured.height();
    }

    Layout out;
    const bool picture = !Picture.isNull() || !PictureHover.isNull();
    // Caption only, centred: with the 80x24 button and a 42x16 caption it sits at x 4 + (72 - 42)
    // / 2 = 19, y 4.
    if (!picture) {
        out.caption = QRect(l + ((r - l) - tw) / 2, t + ((b - t) - th) / 2, tw, th);
        return out;
    }
    // Picture only, centred the same way.
    if (Caption.isEmpty()) {
        out.picture = QRect(l + ((r - l) - pw) / 2, t + ((b - t) - ph) / 2, pw, ph);
        return out;
    }
    switch (PicturePosition) {
    // Picture above the caption with a 4-pixel gap, the pair centred vertically.
    case 0: {
        const int top = t + ((b - t) - (ph + 4 + th)) / 2;
        out.picture = QRect(l + ((r - l) - pw) / 2, top, pw, ph);
        out.caption = QRect(l + ((r - l) - tw) / 2, top + ph + 4, tw, th);
        break;
    }
    // Caption left, picture right, the pair centred horizontally.
    case 2: {
        const int left = l + ((r - l) - (tw + 4 + pw)) / 2;
        out.caption = QRect(left, t + ((b - t) - th) / 2, tw, th);
        out.picture = QRect(left + tw + 4, t + ((b - t) - ph) / 2, pw, ph);
        break;
    }
    // Caption above the picture.
    case 3: {
        const int top = t + ((b - t) - (ph + 4 + th)) / 2;
        out.caption = QRect(l + ((r - l) - tw) / 2, top, tw, th);
        out.picture = QRect(l + ((r - l) - pw) / 2, top + th + 4, pw, ph);
        break;
    }
    // Picture left, caption right; any unknown PicturePosition lands here.
    case 1:
    default: {
        const int left = l + ((r - l) - (pw + 4 + tw)) / 2;
        out.picture = QRect(left, t + ((b - t) - ph) / 2, pw, ph);
        out.caption = QRect(left + pw + 4, t + ((b - t) - th) / 2, tw, th);
        break;
    }
    }
    return out;
}

QRegion XpBsLook::windowRegion(QSize size) const
{
    const int w = size.width();
    const int h = size.height();
    QRegion region(0, 0, w, h);
    // Only style 3 is clipped, and buttons narrower or lower than 2 pixels are left whole.
    if (ButtonStyle != 3 || w < 2 || h < 2)
        return region;
    // Three pixels go at each corner, the corner and its two neighbours along the edges; draw's
    // corner pixels just inside shade the step.
    const QPoint cut[] = {{0, 0},     {1, 0},     {0, 1},     {w - 2, 0},     {w - 1, 0},     {w - 1, 1},
                          {0, h - 1}, {1, h - 1}, {0, h - 2}, {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
    for (const QPoint &p : cut)
        region -= QRegion(p.x(), p.y(), 1, 1);
    return region;
}

QImage XpBsLook::draw(QSize size, const State &state, const QPalette &palette, const QFont &font,
                      const QImage &background) const
{
    const int w = size.width();
    const int h = size.height();
    PixelCanvas c(size);
    // An empty size returns the canvas image untouched.
    if (w <= 0 || h <= 0)
        return c.image();

    // Resolving here lets desktop references follow the palette each time the button is drawn.
    auto resolve = [&palette](quint32 value) { return SystemColors::resolve(value, palette); };
    const QColor back = resolve(BackColor);
    const QColor fore = resolve(ForeColor);
    const QColor buttonHighlight = resolve(SystemColors::ButtonHighlight);
    const QColor buttonShadow = resolve(SystemColors::ButtonShadow);
    const QColor darkShadow = resolve(SystemColors::DarkShadow3D);
    auto copyBackground = [&] {
        // Nothing behind the button to copy leaves the face as it is.
        if (!background.isNull())
            c.drawImage(0, 0, background);
    };

    // BackColor covers everything first; later steps paint over it.
    c.fill(back);

    // Background.
    if (ButtonStyle == 2) {
        // Style 2 shows the snapshot only at rest; hover and press then fill the whole face with
        // the Highlight-derived defaults or the stored XPColor values.
        if (!state.pressed && TransparentBG)
            copyBackground();
        const QColor highlight = resolve(SystemColors::Highlight);
        if (state.hover && !state.pressed)
            c.fill(XPDefaultColors ? defaultHoverFace(highlight) : resolve(XPColor_Hover));
        else if (state.pressed)
            c.fill(XPDefaultColors ? defaultPressedFace(highlight) : resolve(XPColor_Pressed));
    } else if (ButtonStyle != 3 && TransparentBG) {
        copyBackground();
    }

    // Border.
    if (ButtonStyle == 2) {
        // Style 2 gets a one-colour border in ForeColor only on hover or with XPShowBorderAlways.
        if (state.hover || XPShowBorderAlways)
            c.frameRect(0, 0, w, h, fore);
    } else if (ButtonStyle == 3) {
        // f is BackColor 48 lighter; every shade of the rounded style is an offset from it.
        const QColor f = shift(back, 48);
        // With XPDefaultColors the rings take the stock colours; otherwise the focus ring takes
        // XPColor_Pressed and the hover ring XPColor_Hover.
        const QColor ringFocus = XPDefaultColors ? kFocusRing : resolve(XPColor_Pressed);
        const QColor ringHover = XPDefaultColors ? kHoverRing : resolve(XPColor_Hover);
        auto corners = [&](const QColor &col) {
            c.pixel(1, 1, col);
            c.pixel(1, h - 2, col);
            c.pixel(w - 2, 1, col);
            c.pixel(w - 2, h - 2, col);
        };
        // Disabled: a flat darker fill with a frame and shaded corners, no gradient or ring.
        if (!state.enabled) {
            c.fillRect(0, 0, w, h, shift(f, -24));
            c.frameRect(0, 0, w, h, shift(f, -84));
            corners(shift(f, -72));
        } else if (!state.pressed) {
            // Rows 1..h darken from top to bottom, reaching 25 below f at row h; row 0 keeps the
            // BackColor fill.
            for (int i = 1; i <= h; ++i)
                c.line(0, i, w, i, shift(f, -roundedGradientStep(i, h, false)));
            corners(darkShadow);
            // At rest the bottom and right edges are drawn darker and the top and left lighter.
            if (!state.focused) {
                c.line(2, h - 2, w - 2, h - 2, shift(f, -48));
                c.line(1, h - 3, w - 2, h - 3, shift(f, -32));
                c.line(w - 2, 2, w - 2, h - 2, shift(f, -36));
                c.line(w - 3, 3, w - 3, h - 3, shift(f, -24));
                c.line(2, 1, w - 2, 1, shift(f, 16));
                c.line(1, 2, w - 2, 2, shift(f, 10));
                c.line(1, 2, 1, h - 2, shift(f, -5));
                c.line(2, 3, 2, h - 3, shift(f, -10));
            } else {
                // Focused: a ring in the focus colour, lighter along the top and darker along the
                // bottom.
                c.frameRect(1, 2, w - 1, h - 2, ringFocus);
                c.line(2, h - 2, w - 2, h - 2, shift(ringFocus, -33));
                c.line(2, 1, w - 2, 1, shift(ringFocus, 65));
                c.line(1, 2, w - 1, 2, shift(ringFocus, 50));
                c.line(2, 3, 2, h - 3, shift(ringFocus, 31));
                c.line(w - 3, 3, w - 3, h - 3, shift(ringFocus, 31));
            }
            // The hover ring is drawn last, so it covers the focus ring.
            if (state.hover) {
                c.frameRect(1, 2, w - 1, h - 2, ringHover);
                c.line(2, h - 2, w - 2, h - 2, shift(ringHover, -40));
                c.line(2, 1, w - 2, 1, shift(ringHover, 90));
                c.line(1, 2, w - 1, 2, shift(ringHover, 35));
                c.line(2, 3, 2, h - 3, shift(ringHover, 20));
                c.line(w - 3, 3, w - 3, h - 3, shift(ringHover, 20));
            }
        } else {
            // Pressed: d is 32 below f and the gradient runs from the bottom row up, so the top
            // row is darkest, 15 below d; the edge lines reverse the rest look, dark top-left.
            const QColor d = shift(f, -32);
            for (int i = 1; i <= h; ++i)
                c.line(0, h - i, w, h - i, shift(d, -roundedGradientStep(i, h, true)));
            corners(darkShadow);
            c.line(2, h - 2, w - 2, h - 2, shift(d, 16));
            c.line(1, h - 3, w - 2, h - 3, shift(d, 10));
            c.line(w - 2, 2, w - 2, h - 2, shift(d, 5));
            c.line(w - 3, 3, w - 3, h - 3, d);
            c.line(2, 1, w - 2, 1, shift(d, -32));
            c.line(1, 2, w - 2, 2, shift(d, -24));
            c.line(1, 2, 1, h - 2, shift(d, -32));
            c.line(2, 2, 2, h - 2, shift(d, -22));
        }
    } else if (ButtonStyle == 0 || ButtonStyle == 1) {
        // Styles 0 and 1 use BEVEL rings and BEVELDEPTH steps: one ring or fewer gives a one-pixel
        // frame in desktop colours, more use the bevel helpers on BackColor. Style 0 shows the
        // raised edge at rest, style 1 only on hover.
        const int rings = BEVEL;
        const int depth = BEVELDEPTH;
        if (state.pressed) {
            if (rings <= 1) {
                c.frameRect(0, 0, w, h, buttonHighlight);
                c.frameRect(0, 0, w + 1, h + 1, buttonShadow);
            } else {
                sunkenBevel(c, back, rings, depth);
            }
        } else if (state.hover || ButtonStyle == 0) {
            if (rings <= 1) {
                c.frameRect(0, 0, w, h, buttonShadow);
                c.frameRect(0, 0, w + 1, h + 1, buttonHighlight);
            } else {
                raisedBevel(c, back, rings, depth);
            }
        }
        // A default button, or a focused unpressed style 0 button, gets a stronger bevel (depth
        // plus 3) or an extra dark outer frame.
        if (state.isDefault || (state.focused && !state.pressed && ButtonStyle == 0)) {
            if (rings > 1) {
                raisedBevel(c, back, rings, depth + 3);
            } else {
                c.frameRect(0, 0, w - 1, h - 1, buttonShadow);
                c.frameRect(0, 0, w + 1, h + 1, buttonHighlight);
                c.frameRect(-1, -1, w + 1, h + 1, darkShadow);
            }
        }
    }

    // Picture.
    const Layout lay = layout(size, font);
    // The hover picture replaces the picture only while hovered and only when set.
    const QImage &shown = state.hover && !PictureHover.isNull() ? PictureHover : Picture;
    // A zero drawn or own size skips the picture.
    if (!shown.isNull() && PictureWidth > 0 && PictureHeight > 0 && OriginalPicSizeW > 0 &&
        OriginalPicSizeH > 0) {
        // Style 2 lifts the picture 3 pixels up-left on hover; other styles sink it 1 pixel when
        // pressed, as the caption moves.
        int offset = 0;
        if (state.hover && !state.pressed && ButtonStyle == 2)
            offset = -3;
        else if (state.pressed && ButtonStyle != 2)
            offset = 1;
        const QColor mask = resolve(MaskColor);
        const QImage picture = preparedPicture(shown, QSize(OriginalPicSizeW, OriginalPicSizeH),
                                               QSize(PictureWidth, PictureHeight), mask);
        const QPoint at = lay.picture.topLeft();
        // Disabled: an embossed silhouette, light one pixel down-right with the shadow over it.
        if (!state.enabled) {
            silhouette(c, at.x() + 1, at.y() + 1, picture, mask, buttonHighlight, true);
            silhouette(c, at.x(), at.y(), picture, mask, buttonShadow, true);
        } else {
            // In style 2 the grey shadow stays at the unlifted spot and the picture sits 3 pixels
            // up-left of it.
            if (ButtonStyle == 2 && state.hover)
                silhouette(c, at.x(), at.y(), picture, mask, kPictureShadow, false);
            c.drawMasked(at.x() + offset, at.y() + offset, picture, mask);
        }
    }

    // The dotted focus mark sits 4 pixels inside the edge; style 3 shows focus by its ring
    // instead.
    if (state.focused && ShowFocusRect && ButtonStyle != 3)
        c.focusRect(4, 4, w - 4, h - 4, fore);

    // Caption.
    if (!Caption.isEmpty()) {
        QRect rect = lay.caption;
        // The caption sinks with the press except in style 2, matching the picture.
        if (state.pressed && ButtonStyle != 2)
            rect.translate(1, 1);
        if (state.enabled) {
            c.text(rect, Caption, fore, font);
        } else {
            // Disabled text is embossed the same way as the picture: light one pixel down-right,
            // shadow on top.
            c.text(rect.translated(1, 1), Caption, buttonHighlight, font);
            c.text(rect, Caption, buttonShadow, font);
        }
    }
    return c.image();
}
