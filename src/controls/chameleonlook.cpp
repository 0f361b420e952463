/*
 * Renders one button image into a PixelCanvas, m_canvas, based on the look's public properties.
 * setSize and setPalettes supply the geometry and palettes. recomputeColors turns ColorScheme into
 * the Colors set m_colors, and layOut places the caption rectangles m_t and m_p and the picture
 * origin m_px, m_py. redraw then fills the face and dispatches on Enabled and the state to
 * drawDisabled, drawUp or drawPressed, followed by the matching picture routine. Those routines
 * read m_colors and the layout fields, so both must be current before redraw runs; redraw itself
 * only recomputes colours for the scheme 2 hover face.
 */
#include "controls/chameleonlook.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Keeps shifted channels in range, e.g. 250 + 31 gives 255 and 20 - 64 gives 0.
int channel(int value)
{
    return std::clamp(value, 0, 255);
}

// A caption of only spaces counts as blank, so layOut centres the picture on its own as if there
// were no text.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Negative sizes become 0; redraw refuses to draw while the height is 0.
void ChameleonLook::setSize(QSize size)
{
    m_w = std::max(0, size.width());
    m_h = std::max(0, size.height());
}

// The own palette resolves SystemColors values; the container palette supplies the face and text
// of scheme 4 only.
void ChameleonLook::setPalettes(const QPalette &own, const QPalette &container)
{
    m_palette = own;
    m_containerPalette = container;
}

// Adds the same amount to red and green, and to blue as well unless xp is set. With xp, blue
// changes in proportion to its own value: blue 192 plus 48 gives 240, while blue 96 plus 48 gives
// only 120. SoftBevel halves the amount first, with integer division, so -64 becomes -32 and 31
// becomes 15.
QColor ChameleonLook::shift(const QColor &color, int amount, bool xp) const
{
    if (SoftBevel)
        amount /= 2;
    const int blue = xp ? color.blue() + amount * color.blue() / 192 : color.blue() + amount;
    return QColor(channel(color.red() + amount), channel(color.green() + amount), channel(blue));
}

// Pulls each channel toward white, with amount as the floor: amount 128 and channel 100 give 128 +
// 127 * 100 / 255 = 177, and channel 0 gives exactly amount.
QColor ChameleonLook::blend(const QColor &color, int amount)
{
    auto one = [amount](int c) { return std::min(255, amount + (255 - amount) * c / 255); };
    return QColor(one(color.red()), one(color.green()), one(color.blue()));
}

// Under the default rounding mode, ties go to the even integer, so 2.5 gives 2 and 3.5 gives 4.
int ChameleonLook::nearest(double value)
{
    return int(std::nearbyint(value));
}

// Weighted luminance in which the red term is rounded on its own before the sum. For pure red,
// 0.30 * 255 = 76.5 rounds to 76, so the grey is (76, 76, 76); pure green gives 150.
QColor ChameleonLook::grey(const QColor &color)
{
    const int v = nearest(0.59 * color.green() + nearest(0.30 * color.red()) + 0.11 * color.blue());
    return QColor(channel(v), channel(v), channel(v));
}

// Each scheme sets face, text, textOver, the four bevel shades and the selection pair. Mask and
// xpFace are then derived the same way for every scheme.
void ChameleonLook::recomputeColors()
{
    auto resolve = [this](quint32 value) { return SystemColors::resolve(value, m_palette); };
    Colors &c = m_colors;
    // The bevel shades come from the face. A face of (128, 128, 128) gives shadow 64, light 159,
    // highlight 175 and darkShadow 0 after clamping; SoftBevel halves each step.
    auto derived = [this, &c] {
        c.shadow = shift(c.face, -64);
        c.light = shift(c.face, 31);
        c.highlight = shift(c.face, 47);
        c.darkShadow = shift(c.face, -192);
    };
    auto desktopSelection = [&] {
        c.selection = resolve(SystemColors::Highlight);
        // A pale version of the desktop highlight, used for the hover fill of type 9.
        c.selectionLight = blend(c.selection, 176);
    };
    switch (ColorScheme) {
    // Custom colours: the selection is the face darkened by 128, and the pale selection equals the
    // face itself.
    case 2:
        c.face = resolve(BackColor);
        c.text = resolve(ForeColor);
        c.textOver = resolve(ForeOver);
        derived();
        c.selection = shift(c.face, -128);
        c.selectionLight = c.face;
        break;
    case 3:
        c.face = QColor(192, 192, 192);
        c.text = c.textOver = QColor(0, 0, 0);
        c.shadow = QColor(128, 128, 128);
        c.light = QColor(223, 223, 223);
        c.highlight = QColor(255, 255, 255);
        c.darkShadow = QColor(0, 0, 0);
        c.selection = QColor(0, 0, 128);
        c.selectionLight = QColor(173, 173, 209);
        break;
    case 4:
        // The container's colours are forced opaque, so a translucent window colour still gives a
        // solid face.
        c.face = m_containerPalette.color(QPalette::Active, QPalette::Window);
        c.face.setAlpha(255);
        c.text = c.textOver = m_containerPalette.color(QPalette::Active, QPalette::WindowText);
        c.text.setAlpha(255);
        c.textOver.setAlpha(255);
        derived();
        desktopSelection();
        break;
    // Scheme 1 and any value other than 2, 3 or 4 use the desktop button colours.
    default:
        c.face = resolve(SystemColors::ButtonFace);
        c.text = c.textOver = resolve(SystemColors::ButtonText);
        c.shadow = resolve(SystemColors::ButtonShadow);
        c.light = resolve(SystemColors::Light3D);
        c.highlight = resolve(SystemColors::ButtonHighlight);
        c.darkShadow = resolve(SystemColors::DarkShadow3D);
        desktopSelection();
        break;
    }
    c.mask = resolve(MaskColor);
    // Every type gets xpFace, but blue is scaled only for ButtonType 3. Types 3, 4 and 14 use it
    // as the base for effects, and type 3 shades its whole face from it.
    c.xpFace = shift(c.face, 48, ButtonType == 3);
}

void ChameleonLook::layOut()
{
    // The picture size comes from PictureNormal only; PictureOver is painted within this same
    // size.
    m_pw = PictureNormal.isNull() ? 0 : PictureNormal.width();
    m_ph = PictureNormal.isNull() ? 0 : PictureNormal.height();

    // The caption area as left, top, right, bottom.
    int l = m_area.left();
    int t = m_area.top();
    int r = m_area.left() + m_area.width();
    int b = m_area.top() + m_area.height();
    bool known = true;
    // Positions 0 to 3 reserve the picture's width on the left or right, or its height at the top
    // or bottom; position 4 reserves nothing, because the picture lies under the text.
    switch (PicturePosition) {
    case 0:
        l = m_pw + 1, t = 1, r = m_w - 2, b = m_h - 2;
        break;
    case 1:
        l = 1, t = 1, r = m_w - m_pw - 2, b = m_h - 2;
        break;
    case 2:
        l = 1, t = m_ph + 1, r = m_w - 2, b = m_h - 2;
        break;
    case 3:
        l = 1, t = 1, r = m_w - 2, b = m_h - m_ph - 2;
        break;
    case 4:
        l = 1, t = 1, r = m_w - 2, b = m_h - 2;
        break;
    default:
        known = false;
        break;
    }
    m_area = QRect(l, t, r - l, b - t);

    m_tw = 0;
    m_th = 0;
    if (!Caption.isEmpty()) {
        // Measured with word wrap in the area's width (at least 1) and a very tall box, so the
        // height covers every wrapped line; the "&" of the access key is hidden and not measured.
        const QRect measured = QFontMetrics(m_font).boundingRect(
            QRect(0, 0, std::max(1, r - l), 100000),
            Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, Caption);
        m_tw = measured.width();
        m_th = measured.height();
    }
    int tl = l;
    int tt = t;
    // Centres the text on the whole button, not on the area. With width 100, position 4 and a
    // 40-pixel text, tl = 1 + (100 - 41) / 2 = 30. With position 0 and a 16-pixel picture, tl = 17
    // + (100 - 57) / 2 = 38, and the picture then goes to 38 - 16 - 4 = 18. An unknown position
    // leaves the text at the area's corner.
    if (known) {
        const int right = tl + m_tw;
        const int bottom = tt + m_th;
        tl += PicturePosition == 1 ? (m_w - right - m_pw - 4) / 2 : (m_w - right) / 2;
        tt += PicturePosition == 3 ? (m_h - bottom - m_ph - 4) / 2 : (m_h - bottom) / 2;
    }
    m_t = QRect(tl, tt, m_tw, m_th);
    // The pressed caption sits one pixel right and down, so text appears to sink.
    m_p = m_t.translated(1, 1);

    // The picture lies 4 pixels beside the text or 2 pixels above or below it. A blank caption or
    // position 4 centres the picture on the button. An unknown position with text leaves m_px and
    // m_py unchanged.
    if (!PictureNormal.isNull() || !PictureOver.isNull()) {
        if (!isBlank(Caption) && PicturePosition != 4) {
            switch (PicturePosition) {
            case 0:
                m_px = m_t.x() - m_pw - 4, m_py = (m_h - m_ph) / 2;
                break;
            case 1:
                m_px = m_t.x() + m_t.width() + 4, m_py = (m_h - m_ph) / 2;
                break;
            case 2:
                m_px = (m_w - m_pw) / 2, m_py = m_t.y() - m_ph - 2;
                break;
            case 3:
                m_px = (m_w - m_pw) / 2, m_py = m_t.y() + m_t.height() + 2;
                break;
            default:
                break;
            }
        } else {
            m_px = (m_w - m_pw) / 2;
            m_py = (m_h - m_ph) / 2;
        }
    }
}

// Inset 4 by default, 3 for types 7 to 13, and 5 for type 14, whose rectangle also moves one pixel
// right and down. Type 14 at 75 x 23 gives QRect(6, 6, 65, 13).
QRect ChameleonLook::focusRect() const
{
    int inset = 4;
    int move = 0;
    if (ButtonType >= 7 && ButtonType <= 13) {
        inset = 3;
    } else if (ButtonType == 14) {
        inset = 5;
        move = 1;
    }
    return QRect(inset + move, inset + move, m_w - 2 * inset, m_h - 2 * inset);
}

// The widget's shape: corner pixels are cut out so the desktop shows through the rounded corners.
// Widgets smaller than 2 x 2 keep the full rectangle.
QRegion ChameleonLook::windowRegion() const
{
    const int w = m_w;
    const int h = m_h;
    QRegion region(0, 0, w, h);
    if (w < 2 || h < 2)
        return region;
    auto cut = [&region](int x, int y) { region -= QRegion(x, y, 1, 1); };
    switch (ButtonType) {
    // One pixel is removed at each corner.
    case 1:
    case 14:
        cut(0, 0), cut(w - 1, 0), cut(0, h - 1), cut(w - 1, h - 1);
        break;
    // Three pixels are removed at each corner, for a rounder outline.
    case 3:
    case 4:
        cut(0, 0), cut(1, 0), cut(0, 1);
        cut(w - 2, 0), cut(w - 1, 0), cut(w - 1, 1);
        cut(0, h - 1), cut(1, h - 1), cut(0, h - 2);
        cut(w - 2, h - 1), cut(w - 1, h - 1), cut(w - 1, h - 2);
        break;
    // Only the top-right and bottom-left pixels are removed.
    case 5:
        cut(w - 1, 0), cut(0, h - 1);
        break;
    case 13:
        return QRegion(0, 0, w, h, QRegion::Ellipse);
    default:
        break;
    }
    return region;
}

// Returns whether it drew. A checked box (CheckBoxBehaviour with Value) always draws as pressed
// state 2. Otherwise it skips when neither the caption nor the state changed, unless forced, and
// also while the height is 0 or drawingAllowed is false.
bool ChameleonLook::redraw(int state, bool forced)
{
    if (CheckBoxBehaviour && Value)
        state = 2;
    const bool changed = !m_drewOnce || Caption != m_lastCaption || state != m_lastState;
    if (!(forced || changed) || m_h == 0 || !drawingAllowed)
        return false;
    m_drewOnce = true;
    m_lastState = state;
    m_lastCaption = Caption;
    m_state = state;
    // The canvas is reallocated only when the size changes; otherwise the old pixels are painted
    // over, starting with the full face fill below.
    if (m_canvas.image().size() != QSize(m_w, m_h))
        m_canvas = PixelCanvas(QSize(m_w, m_h));

    // Under scheme 2 the hover face stands in for the face while the mouse is over the button.
    const bool overFace = hover && ColorScheme == 2;
    // BackColor is swapped only for this drawing and restored afterwards, and colours are
    // recomputed both times, so m_colors again holds the normal face once redraw returns.
    const quint32 keptBack = BackColor;
    if (overFace) {
        BackColor = BackOver;
        recomputeColors();
    }
    // Clears the whole canvas to the face, so every type draws onto a clean background.
    box(0, 0, m_w, m_h, m_colors.face, false);
    // When disabled, the state is ignored; of the other states, only 0 draws as up and every other
    // value draws as pressed.
    if (!Enabled) {
        drawDisabled();
        drawPicturesDisabled();
    } else if (state == 0) {
        drawUp();
        drawPicturesUp();
    } else {
        drawPressed();
        drawPicturesPressed();
    }
    if (overFace) {
        BackColor = keptBack;
        recomputeColors();
    }
    return true;
}

// --- drawing operations ---------------------------------------------------------------------

void ChameleonLook::box(int x, int y, int w, int h, const QColor &color, bool outline)
{
    // Both calls take the corners x, y and x + w, y + h, not a width and a height.
    if (outline)
        m_canvas.frameRect(x, y, x + w, y + h, color);
    else
        m_canvas.fillRect(x, y, x + w, y + h, color);
}

void ChameleonLook::bevel(const QColor &c1, const QColor &c2, const QColor &c3, const QColor &c4, int o,
                          bool single)
{
    // Draws an outer frame, with c1 on the top and left and c2 on the right and bottom, then an
    // inner frame one pixel in with c3 and c4. o = -1 moves the whole bevel one pixel inside (e =
    // 1, r = m_w - 2) so that an outer frame can be drawn around it; o = 0 uses the edge pixels.
    const int e = std::abs(o);
    const int r = m_w + o - 1;
    const int b = m_h + o - 1;
    m_canvas.line(e, b, e, e, c1);
    m_canvas.line(e, e, r, e, c1);
    m_canvas.line(r, e, r, b, c2);
    m_canvas.line(r, b, e - 1, b, c2);
    if (single)
        return;
    m_canvas.line(e + 1, b - 1, e + 1, e + 1, c3);
    m_canvas.line(e + 1, e + 1, r - 1, e + 1, c3);
    m_canvas.line(r - 1, e + 1, r - 1, b - 1, c4);
    m_canvas.line(r - 1, b - 1, e, b - 1, c4);
}

void ChameleonLook::raised()
{
    // Light on the top and left, dark on the right and bottom; sunken swaps the pairs.
    const Colors &c = m_colors;
    bevel(c.highlight, c.darkShadow, c.light, c.shadow, 0, false);
}

void ChameleonLook::sunken()
{
    const Colors &c = m_colors;
    bevel(c.darkShadow, c.highlight, c.shadow, c.light, 0, false);
}

void ChameleonLook::focus()
{
    // Drawn only when the property allows it and the button has the focus, in the text colour.
    if (!ShowFocusRect || !hasFocus)
        return;
    const QRect r = focusRect();
    m_canvas.focusRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height(), m_colors.text);
}

void ChameleonLook::text(const QRect &rect, const QColor &color)
{
    m_canvas.text(rect, Caption, color, m_font);
}

QColor ChameleonLook::effectBase() const
{
    // The override, set only while type 4 draws its pressed caption, wins over everything.
    if (m_effectBaseOverride.isValid())
        return m_effectBaseOverride;
    if (ButtonType == 3 || ButtonType == 4 || ButtonType == 14)
        return m_colors.xpFace;
    // A hovered, up type 9 outside scheme 2 is filled with selectionLight, so its effect shades
    // are based on that fill.
    if (ButtonType == 9 && hover && m_state == 0 && ColorScheme != 2)
        return m_colors.selectionLight;
    return m_colors.face;
}

void ChameleonLook::effect(const QRect &rect, const QColor &base)
{
    // Effect 2 draws a lighter copy down-right and a darker copy up-left; effect 1 draws the
    // reverse. Any value above 2 draws only the darker copy down-right. These copies go before the
    // real text, which covers them.
    if (SpecialEffect <= 0)
        return;
    text(rect.translated(1, 1), SpecialEffect == 2 ? shift(base, 40) : shift(base, -40));
    if (SpecialEffect == 1 || SpecialEffect == 2)
        text(rect.translated(-1, -1), SpecialEffect == 2 ? shift(base, -40) : shift(base, 40));
}

void ChameleonLook::caption(int n)
{
    // Remembered so that the picture routines can draw the same caption again over a picture at
    // position 4.
    m_lastCaptionState = n;
    const Colors &c = m_colors;
    // 0 is up, 1 is hover and 2 is pressed at the shifted rectangle. 3 to 6 are disabled looks:
    // engraved, shadow only, type 3, and type 14. 7 is type 14 pressed.
    switch (n) {
    case 0:
        effect(m_t, effectBase());
        text(m_t, c.text);
        break;
    case 1:
        effect(m_t, effectBase());
        text(m_t, c.textOver);
        break;
    case 2:
        effect(m_p, effectBase());
        // Type 4 shows pressed text in the light colour, against its darkened pressed fill.
        text(m_p, ButtonType == 4 ? c.light : c.textOver);
        break;
    case 3:
        text(m_p, c.highlight);
        text(m_t, c.shadow);
        break;
    case 4:
        text(m_t, c.shadow);
        break;
    case 5:
        text(m_t, shift(c.xpFace, -104, true));
        break;
    case 6:
        text(m_p, c.highlight);
        text(m_t, c.face);
        break;
    case 7:
        text(m_p, shift(c.shadow, -50));
        text(m_t, c.highlight);
        break;
    default:
        break;
    }
}

void ChameleonLook::ellipse(const QColor &pen, const QColor &brush)
{
    QPainter p(&m_canvas.image());
    // Antialiasing is off, so the 2-pixel outline has hard edges to match the elliptical region of
    // type 13.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(pen, 2));
    p.setBrush(brush);
    p.drawEllipse(QRect(1, 1, m_w - 2, m_h - 2));
}

// The inner border of type 3 in five colours, one set for hover and one for the focused or default
// button.
void ChameleonLook::type3Lines(const QColor &outer, const QColor &bottom, const QColor &top,
                               const QColor &second, const QColor &sides)
{
    const int w = m_w;
    const int h = m_h;
    box(1, 2, w - 2, h - 4, outer, true);
    m_canvas.line(2, h - 2, w - 2, h - 2, bottom);
    m_canvas.line(2, 1, w - 2, 1, top);
    m_canvas.line(1, 2, w - 1, 2, second);
    m_canvas.line(2, 3, 2, h - 3, sides);
    m_canvas.line(w - 3, 3, w - 3, h - 3, sides);
}

// The caption is drawn before the frames, so the frames overdraw any text that reaches the edges.
void ChameleonLook::type4Face(int captionState)
{
    const Colors &c = m_colors;
    const int w = m_w;
    const int h = m_h;
    box(1, 1, w - 2, h - 2, c.light, false);
    caption(captionState);
    box(0, 0, w, h, c.darkShadow, true);
    m_canvas.pixel(1, 1, c.darkShadow);
    m_canvas.pixel(1, h - 2, c.darkShadow);
    m_canvas.pixel(w - 2, 1, c.darkShadow);
    m_canvas.pixel(w - 2, h - 2, c.darkShadow);
    m_canvas.line(1, 2, 2, 0, c.face);
    m_canvas.line(3, 2, w - 3, 2, c.highlight);
    m_canvas.line(2, 2, 2, h - 3, c.highlight);
    m_canvas.pixel(3, 3, c.highlight);
    m_canvas.line(w - 3, 1, w - 3, h - 3, c.face);
    m_canvas.line(1, h - 3, w - 3, h - 3, c.face);
    m_canvas.pixel(w - 4, h - 4, c.face);
    m_canvas.line(w - 2, 2, w - 2, h - 2, c.shadow);
    m_canvas.line(2, h - 2, w - 2, h - 2, c.shadow);
    m_canvas.pixel(w - 3, h - 3, c.shadow);
}

// --- the types -------------------------------------------------------------------------------

void ChameleonLook::drawUp()
{
    const Colors &c = m_colors;
    const int w = m_w;
    const int h = m_h;
    // Picks caption state 1 while hovered and 0 otherwise.
    const int hc = hover ? 1 : 0;
    auto corners = [&](const QColor &col) {
        m_canvas.pixel(1, 1, col);
        m_canvas.pixel(1, h - 2, col);
        m_canvas.pixel(w - 2, 1, col);
        m_canvas.pixel(w - 2, h - 2, col);
    };
    switch (ButtonType) {
    case 1:
        caption(hc);
        bevel(c.highlight, c.shadow, c.highlight, c.shadow, -1, false);
        box(0, 0, w, h, c.darkShadow, true);
        focus();
        break;
    case 2:
        caption(hc);
        // A default button with focus rectangles gets its bevel inset by one, inside a dark outer
        // frame.
        if (ShowFocusRect && isDefault) {
            bevel(c.highlight, c.darkShadow, c.light, c.shadow, -1, false);
            focus();
            box(0, 0, w, h, c.darkShadow, true);
        } else {
            raised();
        }
        break;
    case 3: {
        const QColor x = c.xpFace;
        // A vertical gradient that darkens from xpFace by up to 25 toward the bottom: with h = 23,
        // row 12 is darkened by 13 and row 23 by 25.
        for (int i = 1; i <= h; ++i)
            m_canvas.line(0, i, w, i, shift(x, -nearest(25.0 * i / h), true));
        caption(hc);
        box(0, 0, w, h, QColor(0, 60, 115), true);
        corners(QColor(16, 77, 123));
        // Hover wins over focus; without either, fixed shading lines give the plain border.
        if (hover) {
            type3Lines(QColor(255, 178, 49), QColor(231, 150, 0), QColor(255, 243, 206),
                       QColor(255, 219, 140), QColor(255, 203, 107));
        } else if (ShowFocusRect && (hasFocus || isDefault)) {
            type3Lines(QColor(140, 174, 231), QColor(107, 130, 239), QColor(206, 231, 255),
                       QColor(189, 215, 247), QColor(181, 209, 240));
        } else {
            m_canvas.line(2, h - 2, w - 2, h - 2, shift(x, -48, true));
            m_canvas.line(1, h - 3, w - 2, h - 3, shift(x, -32, true));
            m_canvas.line(w - 2, 2, w - 2, h - 2, shift(x, -36, true));
            m_canvas.line(w - 3, 3, w - 3, h - 3, shift(x, -24, true));
            m_canvas.line(2, 1, w - 2, 1, shift(x, 16, true));
            m_canvas.line(1, 2, w - 2, 2, shift(x, 10, true));
            m_canvas.line(1, 2, 1, h - 2, shift(x, -5, true));
            m_canvas.line(2, 3, 2, h - 3, shift(x, -10, true));
        }
        break;
    }
    case 4:
        type4Face(hc);
        break;
    case 5:
        box(1, 1, w - 1, h - 1, shift(c.face, 12), false);
        caption(hc);
        box(1, 1, w - 1, h - 1, c.highlight, true);
        box(0, 0, w - 1, h - 1, shift(c.shadow, -26), true);
        m_canvas.pixel(1, h - 2, shift(c.shadow, 26));
        m_canvas.pixel(w - 2, 1, shift(c.shadow, 26));
        // Type 5 marks the focus with a frame around the text, not with focusRect.
        if (hasFocus && ShowFocusRect)
            box(m_t.x() - 2, m_t.y() - 1, m_tw + 4, m_th + 2, QColor(153, 153, 204), true);
        break;
    case 6: {
        const QColor l8 = shift(c.light, 8);
        caption(hc);
        bevel(l8, c.shadow, l8, c.shadow, 0, false);
        focus();
        break;
    }
    case 7:
        caption(hc);
        bevel(c.highlight, c.shadow, {}, {}, 0, true);
        focus();
        break;
    case 8:
        caption(hc);
        if (hover)
            bevel(c.highlight, c.shadow, {}, {}, 0, true);
        focus();
        break;
    case 9:
        // The hover fill starts at 1, 1 so that the frame drawn after the caption covers the outer
        // edge.
        if (hover)
            box(1, 1, w, h, c.selectionLight, false);
        caption(hc);
        if (hover)
            box(0, 0, w, h, c.selection, true);
        focus();
        break;
    case 10:
        // Nothing beyond the face fill from redraw.
        break;
    case 11:
        // Without a captured background, the plain face fill remains.
        if (!background.isNull())
            m_canvas.drawImage(0, 0, background);
        caption(hc);
        focus();
        break;
    case 12:
        caption(hc);
        if (hover)
            raised();
        focus();
        break;
    case 13:
        // The outline takes the face colour when not hovered, so only hover shows a ring.
        ellipse(hover ? c.shadow : c.face, c.face);
        caption(hc);
        break;
    case 14: {
        if (hover) {
            box(0, 0, w, h, c.light, false);
        } else {
            // A gradient that darkens highlight by up to 58 from top to bottom.
            for (int i = 1; i <= h; ++i)
                m_canvas.line(0, i, w, i, shift(c.highlight, -nearest(58.0 * i / h)));
        }
        // A default button's caption is bold only while it is drawn. The font is then restored,
        // and layOut measured the text without bold.
        const QFont kept = m_font;
        if (isDefault)
            m_font.setBold(true);
        caption(hc);
        m_font = kept;
        box(0, 0, w, h, shift(c.shadow, -50), true);
        box(1, 1, w - 2, h - 2, shift(c.face, -9), true);
        box(2, 2, w - 4, 2, c.highlight, false);
        box(2, 4, 2, h - 6, c.highlight, false);
        focus();
        break;
    }
    default:
        break;
    }
}

void ChameleonLook::drawPressed()
{
    const Colors &c = m_colors;
    const int w = m_w;
    const int h = m_h;
    auto corners = [&](const QColor &col) {
        m_canvas.pixel(1, 1, col);
        m_canvas.pixel(1, h - 2, col);
        m_canvas.pixel(w - 2, 1, col);
        m_canvas.pixel(w - 2, h - 2, col);
    };
    switch (ButtonType) {
    case 1:
        caption(2);
        bevel(c.shadow, c.highlight, c.shadow, c.highlight, -1, false);
        box(0, 0, w, h, c.darkShadow, true);
        focus();
        break;
    case 2:
        caption(2);
        if (ShowFocusRect && isDefault) {
            box(0, 0, w, h, c.darkShadow, true);
            box(1, 1, w - 2, h - 2, c.shadow, true);
            focus();
        } else {
            sunken();
        }
        break;
    case 3: {
        const QColor x = c.xpFace;
        const QColor d = shift(x, -32, true);
        for (int i = 1; i <= h; ++i)
            m_canvas.line(0, h - i, w, h - i, shift(d, -nearest(25.0 * i / h), true));
        caption(2);
        box(0, 0, w, h, QColor(0, 60, 115), true);
        corners(QColor(16, 77, 123));
        m_canvas.line(2, h - 2, w - 2, h - 2, shift(d, 16, true));
        m_canvas.line(1, h - 3, w - 2, h - 3, shift(d, 10, true));
        m_canvas.line(w - 2, 2, w - 2, h - 2, shift(d, 5, true));
        m_canvas.line(w - 3, 3, w - 3, h - 3, x);
        m_canvas.line(2, 1, w - 2, 1, shift(d, -32, true));
        m_canvas.line(1, 2, w - 2, 2, shift(d, -24, true));
        m_canvas.line(1, 2, 1, h - 2, shift(d, -32, true));
        m_canvas.line(2, 2, 2, h - 2, shift(d, -22, true));
        break;
    }
    case 4: {
        const QColor s16 = shift(c.shadow, -16);
        const QColor s32 = shift(c.shadow, -32);
        const QColor s64 = shift(c.shadow, -64);
        box(1, 1, w - 2, h - 2, s16, false);
        // The darker pressed fill becomes the effect base only for this caption; an invalid QColor
        // afterwards restores the normal base.
        m_effectBaseOverride = s16;
        caption(2);
        m_effectBaseOverride = QColor();
        box(0, 0, w, h, c.darkShadow, true);
        box(1, 1, w - 2, h - 2, s64, true);
        box(2, 2, w - 4, h - 4, s32, true);
        m_canvas.pixel(2, 2, s64);
        m_canvas.pixel(3, 3, s32);
        corners(c.darkShadow);
        m_canvas.line(w - 3, 1, w - 3, h - 3, c.shadow);
        m_canvas.line(1, h - 3, w - 2, h - 3, c.shadow);
        m_canvas.pixel(w - 4, h - 4, c.shadow);
        m_canvas.line(w - 2, 3, w - 2, h - 2, s16);
        m_canvas.line(3, h - 2, w - 2, h - 2, s16);
        m_canvas.line(w - 2, h - 3, w - 4, h - 1, s32);
        m_canvas.pixel(2, h - 2, s32);
        m_canvas.pixel(w - 2, 2, s32);
        break;
    }
    case 5:
        box(1, 1, w - 2, h - 2, shift(c.shadow, 16), false);
        box(0, 0, w - 1, h - 1, shift(c.shadow, -26), true);
        m_canvas.line(w - 1, 1, w - 1, h, c.highlight);
        m_canvas.line(1, h - 1, w - 1, h - 1, c.highlight);
        // Type 5 keeps its pressed text in place and without an effect.
        text(m_t, c.textOver);
        if (hasFocus && ShowFocusRect)
            box(m_t.x() - 2, m_t.y() - 1, m_tw + 4, m_th + 2, QColor(153, 153, 204), true);
        break;
    case 6: {
        const QColor l8 = shift(c.light, 8);
        caption(2);
        bevel(c.shadow, l8, c.shadow, l8, 0, false);
        focus();
        break;
    }
    case 7:
    case 8:
        caption(2);
        bevel(c.shadow, c.highlight, {}, {}, 0, true);
        focus();
        break;
    case 9:
        // The fill appears only under the mouse. A press from the keyboard or a checked box shows
        // just the selection frame.
        if (hover)
            box(0, 0, w, h, ColorScheme == 2 ? shift(c.selectionLight, -32) : blend(c.selection, 128), false);
        caption(2);
        box(0, 0, w, h, c.selection, true);
        focus();
        break;
    case 10:
        break;
    case 11:
        if (!background.isNull())
            m_canvas.drawImage(0, 0, background);
        caption(2);
        focus();
        break;
    case 12:
        caption(2);
        sunken();
        focus();
        break;
    case 13:
        ellipse(c.darkShadow, shift(c.face, -32));
        caption(2);
        break;
    case 14:
        box(1, 1, w, h, shift(c.face, -9), false);
        box(0, 0, w, h, shift(c.shadow, -48), true);
        m_canvas.line(2, h - 2, w - 2, h - 2, c.highlight);
        m_canvas.line(w - 2, 2, w - 2, h - 1, c.highlight);
        caption(7);
        focus();
        break;
    default:
        break;
    }
}

void ChameleonLook::drawDisabled()
{
    const Colors &c = m_colors;
    const int w = m_w;
    const int h = m_h;
    switch (ButtonType) {
    case 1:
        caption(3);
        bevel(c.highlight, c.shadow, c.highlight, c.shadow, -1, false);
        box(0, 0, w, h, c.darkShadow, true);
        break;
    case 2:
        caption(3);
        raised();
        break;
    case 3: {
        const QColor x = c.xpFace;
        box(0, 0, w, h, shift(x, -24, true), false);
        caption(5);
        box(0, 0, w, h, shift(x, -84, true), true);
        const QColor corner = shift(x, -72, true);
        m_canvas.pixel(1, 1, corner);
        m_canvas.pixel(1, h - 2, corner);
        m_canvas.pixel(w - 2, 1, corner);
        m_canvas.pixel(w - 2, h - 2, corner);
        break;
    }
    case 4:
        type4Face(3);
        break;
    case 5:
        caption(4);
        box(0, 0, w, h, c.shadow, true);
        break;
    case 6: {
        const QColor l8 = shift(c.light, 8);
        caption(4);
        bevel(l8, c.shadow, l8, c.shadow, 0, false);
        break;
    }
    case 7:
        caption(3);
        bevel(c.highlight, c.shadow, {}, {}, 0, true);
        break;
    case 8:
    case 12:
    // These types show only a disabled caption; type 13 draws no ellipse.
    case 13:
        caption(3);
        break;
    case 9:
        caption(4);
        break;
    case 10:
        break;
    case 11:
        if (!background.isNull())
            m_canvas.drawImage(0, 0, background);
        caption(3);
        break;
    case 14:
        for (int i = 1; i <= h; ++i)
            m_canvas.line(0, i, w, i, shift(c.highlight, -nearest(58.0 * i / h)));
        box(0, 0, w, h, shift(c.shadow, -50), true);
        box(1, 1, w - 2, h - 2, shift(c.face, -9), true);
        box(2, 2, w - 4, 2, c.highlight, false);
        box(2, 4, 2, h - 6, c.highlight, false);
        // The caption is drawn after the frames here, unlike the up look.
        caption(6);
        break;
    default:
        break;
    }
}

// --- pictures --------------------------------------------------------------------------------

void ChameleonLook::paint(int x, int y, const QImage &picture, PaintMode mode, const QColor &color)
{
    // Nothing is painted when PictureNormal gave no size or the picture is null.
    if (m_pw == 0 || m_ph == 0 || picture.isNull())
        return;
    const QColor mask = m_colors.mask;
    QImage source;
    // Opaque pictures are cropped to the PictureNormal size. Pictures with alpha are composited
    // over the mask colour, so their transparent pixels become the mask colour and UseMaskColor
    // skips them.
    if (!picture.hasAlphaChannel()) {
        source = picture.convertToFormat(QImage::Format_RGB32).copy(0, 0, m_pw, m_ph);
    } else {
        source = QImage(m_pw, m_ph, QImage::Format_RGB32);
        source.fill(mask);
        QPainter p(&source);
        p.drawImage(0, 0, picture);
    }
    QImage &dest = m_canvas.image();
    // The mask is compared on the colour bytes only, ignoring alpha.
    const QRgb key = mask.rgb() & 0x00FFFFFFu;
    for (int sy = 0; sy < m_ph; ++sy) {
        const int dy = y + sy;
        // Pixels outside the canvas are clipped one by one, so pictures may hang over the edges.
        if (dy < 0 || dy >= dest.height())
            continue;
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
        auto *dst = reinterpret_cast<QRgb *>(dest.scanLine(dy));
        for (int sx = 0; sx < m_pw; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dest.width())
                continue;
            const QRgb s = src[sx];
            if (UseMaskColor && (s & 0x00FFFFFFu) == key)
                continue;
            switch (mode) {
            case PaintMode::Copy:
                // Copy forces every written pixel opaque.
                dst[dx] = s | 0xFF000000u;
                break;
            case PaintMode::Grey:
                dst[dx] = grey(QColor::fromRgb(s)).rgb();
                break;
            case PaintMode::Blend: {
                const QRgb d = dst[dx];
                // Two thirds picture, one third canvas: a white pixel over black gives 170.
                dst[dx] = qRgb((qRed(d) + 2 * qRed(s)) / 3, (qGreen(d) + 2 * qGreen(s)) / 3,
                               (qBlue(d) + 2 * qBlue(s)) / 3);
                break;
            }
            case PaintMode::Silhouette:
                dst[dx] = color.rgb();
                break;
            case PaintMode::DarkSilhouette:
                // Only dark pixels are painted: the channel sum must be at most 384, so (128, 128,
                // 128) is painted but (129, 128, 128) is not.
                if (qRed(s) + qGreen(s) + qBlue(s) <= 384)
                    dst[dx] = color.rgb();
                break;
            }
        }
    }
}

void ChameleonLook::pictureEffect(int o, const QImage &picture)
{
    if (SpecialEffect <= 0)
        return;
    const Colors &c = m_colors;
    // The base mirrors effectBase for captions: xpFace for type 3, selectionLight only for the
    // hovered type 9 call (o = -1) outside scheme 2, and the face otherwise.
    const QColor base =
        ButtonType == 3 ? c.xpFace : ((o != -1 || ColorScheme == 2) ? c.face : c.selectionLight);
    // Silhouettes of the picture follow the same rules for effects 1, 2 and above 2 as the
    // caption's effect, offset by o.
    paint(m_px + o + 1, m_py + o + 1, picture, PaintMode::Silhouette,
          SpecialEffect == 2 ? shift(base, 40) : shift(base, -40));
    if (SpecialEffect == 1 || SpecialEffect == 2)
        paint(m_px + o - 1, m_py + o - 1, picture, PaintMode::Silhouette,
              SpecialEffect == 2 ? shift(base, -40) : shift(base, 40));
}

void ChameleonLook::drawPicturesUp()
{
    // Without PictureNormal nothing is drawn, even when PictureOver is set.
    if (PictureNormal.isNull())
        return;
    const QImage &n = PictureNormal;
    if (!hover) {
        pictureEffect(0, n);
        // Greyscale wins over type 9's blended look when the button is not hovered.
        paint(m_px, m_py, n,
              UseGreyscale ? PaintMode::Grey : (ButtonType == 9 ? PaintMode::Blend : PaintMode::Copy));
    } else if (ButtonType == 9) {
        // Hovered type 9 lifts the picture: a shadow silhouette down-right and the picture itself
        // up-left.
        pictureEffect(-1, n);
        paint(m_px + 1, m_py + 1, n, PaintMode::Silhouette, m_colors.shadow);
        paint(m_px - 1, m_py - 1, n, PaintMode::Copy);
    } else {
        const QImage &shown = PictureOver.isNull() ? n : PictureOver;
        pictureEffect(0, shown);
        paint(m_px, m_py, shown, PaintMode::Copy);
    }
    // The picture was painted after the caption, so a caption over the picture is drawn again on
    // top.
    if (PicturePosition == 4)
        caption(m_lastCaptionState);
}

void ChameleonLook::drawPicturesPressed()
{
    if (PictureNormal.isNull())
        return;
    const QImage &n = PictureNormal;
    // A hover picture also serves as the pressed picture, moved one pixel except on type 5; type 9
    // never uses it here.
    if (!PictureOver.isNull() && ButtonType != 9) {
        const int o = ButtonType == 5 ? 0 : 1;
        paint(m_px + o, m_py + o, PictureOver, PaintMode::Copy);
    } else if (ButtonType == 5 || ButtonType == 9) {
        pictureEffect(0, n);
        paint(m_px, m_py, n, PaintMode::Copy);
    } else {
        // The picture moves one pixel right and down, like the pressed caption in m_p.
        pictureEffect(1, n);
        paint(m_px + 1, m_py + 1, n, PaintMode::Copy);
    }
    if (PicturePosition == 4)
        caption(m_lastCaptionState);
}

void ChameleonLook::drawPicturesDisabled()
{
    if (PictureNormal.isNull())
        return;
    const QImage &n = PictureNormal;
    const Colors &c = m_colors;
    if (ButtonType == 3) {
        paint(m_px + 1, m_py + 1, n, PaintMode::Grey);
    } else if (ButtonType == 5 || ButtonType == 6 || ButtonType == 9) {
        paint(m_px, m_py, n, PaintMode::DarkSilhouette, ButtonType == 9 ? shift(c.shadow, 13) : c.shadow);
    } else {
        // An engraved look: a highlight silhouette one pixel down-right, with a shadow silhouette
        // over it.
        paint(m_px + 1, m_py + 1, n, PaintMode::DarkSilhouette, c.highlight);
        paint(m_px, m_py, n, PaintMode::DarkSilhouette, c.shadow);
    }
    if (PicturePosition == 4)
        caption(m_lastCaptionState);
}
