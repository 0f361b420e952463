#pragma once

#include "controls/pixelcanvas.h"
#include "controls/systemcolors.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QRegion>
#include <QString>

// The drawing of a chameleonButton: its stored properties, its colour set, the layout of caption
// and picture, and Redraw(state, forced) into its persistent image for each of the fourteen
// ButtonTypes. Plain code, so it runs headless; the chameleonButton widget keeps one of these,
// tells it its size, font, palettes, hover and focus, calls redraw() and shows image().
//
// ButtonType: 1 sunken-frame, 2 classic push button, 3 XP face with blue frame and rings, 4 soft
// 3D, 5 flat with light edge, 6 soft bevel, 7 thin 3D, 8 thin 3D only when hovered, 9 selection
// box when hovered, 10 face only, 11 see-through (the window behind), 12 3D only when hovered,
// 13 ellipse, 14 gradient face. ColorScheme: 1 desktop colours, 2 the four colour properties,
// 3 fixed classic grey, 4 the colours of the window the button sits in.
class ChameleonLook
{
public:
    // The colour set a redraw uses (face F, shadow S, light L, highlight Hi, dark shadow D,
    // selection Sel and its light SelL, mask M, XP face X).
    struct Colors {
        QColor face, text, textOver, shadow, light, highlight, darkShadow, selection, selectionLight, mask,
            xpFace;
    };

    // Stored properties, with the defaults of a control whose stored design lacks them.
    int ButtonType = 2;
    QString Caption;
    bool Enabled = true;
    int ColorScheme = 1;
    bool ShowFocusRect = true;
    quint32 BackColor = SystemColors::ButtonFace;
    quint32 BackOver = SystemColors::ButtonFace;
    quint32 ForeColor = SystemColors::ButtonText;
    quint32 ForeOver = SystemColors::ButtonText;
    quint32 MaskColor = 12632256; // (192, 192, 192)
    QImage PictureNormal;
    QImage PictureOver;
    bool UseMaskColor = true;
    bool SoftBevel = false;
    int PicturePosition = 0; // 0 left, 1 right, 2 above, 3 below, 4 behind the caption
    bool UseGreyscale = false;
    int SpecialEffect = 0;
    bool CheckBoxBehaviour = false;
    bool Value = false;

    // Run-time state the widget keeps up to date.
    bool hover = false;
    bool hasFocus = false;
    bool isDefault = false;
    bool drawingAllowed = true;
    QImage background; // type 11: what lies behind the button

    // Surroundings: the control's size, caption font, own palette and its window's palette.
    void setSize(QSize size);
    QSize size() const { return QSize(m_w, m_h); }
    void setFont(const QFont &font) { m_font = font; }
    const QFont &font() const { return m_font; }
    void setPalettes(const QPalette &own, const QPalette &container);

    // The colour set from the scheme (and BackColor, ForeColor, ForeOver, MaskColor).
    void recomputeColors();
    const Colors &colors() const { return m_colors; }

    // Places the caption (T, P) and the picture corner for the size, caption, font and picture.
    void layOut();
    QRect textRect() const { return m_t; }
    QRect pressedTextRect() const { return m_p; }
    QPoint pictureCorner() const { return QPoint(m_px, m_py); }
    // Client rectangle inset by 3 (types 7 to 13), by 5 and moved by (1, 1) (type 14), else by 4.
    QRect focusRect() const;

    // Draws the button up (0) or pressed (2). Not forced, it draws only when the state or the
    // caption changed since the last drawing. Returns whether it drew.
    bool redraw(int state, bool forced = false);
    int lastState() const { return m_lastState; }
    int lastCaptionState() const { return m_lastCaptionState; }
    const QImage &image() const { return m_canvas.image(); }

    // The window outline of the type at the current size.
    QRegion windowRegion() const;

    // Colour operations. shift: SoftBevel halves the amount; blue follows the XP rule with xp on;
    // blend: each channel moved towards white by amount; nearest: halves to even.
    QColor shift(const QColor &color, int amount, bool xp = false) const;
    static QColor blend(const QColor &color, int amount);
    static int nearest(double value);
    // The grey of a picture pixel.
    static QColor grey(const QColor &color);

    static QString version() { return QStringLiteral("2.0.6"); }

private:
    enum class PaintMode { Copy, Grey, Blend, Silhouette, DarkSilhouette };

    void drawUp();
    void drawPressed();
    void drawDisabled();
    void drawPicturesUp();
    void drawPicturesPressed();
    void drawPicturesDisabled();
    void caption(int n);
    void effect(const QRect &rect, const QColor &base);
    QColor effectBase() const;
    void text(const QRect &rect, const QColor &color);
    void bevel(const QColor &c1, const QColor &c2, const QColor &c3, const QColor &c4, int o, bool single);
    void raised();
    void sunken();
    void box(int x, int y, int w, int h, const QColor &color, bool outline);
    void focus();
    void paint(int x, int y, const QImage &picture, PaintMode mode, const QColor &color = {});
    void pictureEffect(int o, const QImage &picture);
    void ellipse(const QColor &pen, const QColor &brush);
    void type4Face(int captionState);
    void type3Lines(const QColor &outer, const QColor &bottom, const QColor &top, const QColor &second,
                    const QColor &sides);

    int m_w = 0;
    int m_h = 0;
    QFont m_font;
    QPalette m_palette;
    QPalette m_containerPalette;
    Colors m_colors;
    PixelCanvas m_canvas;

    QRect m_area{1, 1, 0, 0};
    QRect m_t;
    QRect m_p;
    int m_tw = 0;
    int m_th = 0;
    int m_pw = 0;
    int m_ph = 0;
    int m_px = 0;
    int m_py = 0;

    int m_lastState = 0;
    QString m_lastCaption;
    bool m_drewOnce = false;
    int m_lastCaptionState = 0;
    int m_state = 0;
    // The effect's base colour for the one caption drawing that asks for another (type 4 pressed).
    QColor m_effectBaseOverride;
};
