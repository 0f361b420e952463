#pragma once

#include "controls/systemcolors.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

class QFont;
class QPalette;

// The drawing of an XpBs button: its properties with their defaults, and the image of the button
// in a given state. Plain code on a PixelCanvas, so it runs headless and tests read its pixels;
// the XpBs widget keeps one of these, forwards its events as a State and shows the image.
//
// Colours are SystemColors values. Styles (ButtonStyle): 0 standard 3D, 1 flat (3D only while
// the mouse is over it), 2 flat with XP hover colours, 3 rounded XP face, 4 no border.
class XpBsLook
{
public:
    // What the button is doing at the moment of drawing.
    struct State {
        bool enabled = true;
        bool focused = false;
        bool pressed = false;
        bool hover = false;
        // The window's default button (Return clicks it).
        bool isDefault = false;
    };

    // Where the picture and the caption go (each as x, y, width, height).
    struct Layout {
        QRect picture;
        QRect caption;
    };

    QString Caption;
    int PicturePosition = 1; // 0 above, 1 left, 2 right, 3 below the caption
    int ButtonStyle = 2;
    QImage Picture;
    int PictureWidth = 32;
    int PictureHeight = 32;
    int PictureSize = 1; // 0: 16 x 16, 1: 32 x 32, 2: the picture's own size
    int OriginalPicSizeW = 32;
    int OriginalPicSizeH = 32;
    QImage PictureHover;
    bool ShowFocusRect = true;
    QString URL;
    quint32 XPColor_Pressed = SystemColors::ButtonHighlight;
    quint32 XPColor_Hover = SystemColors::Light3D;
    bool XPDefaultColors = true;
    quint32 BackColor = SystemColors::ButtonFace;
    quint32 ForeColor = SystemColors::ButtonText;
    QString SoundOver = defaultSoundOver(); // kept, never played
    QString SoundClick = defaultSoundClick();
    bool DefCurHand = false; // kept; changes nothing
    bool XPShowBorderAlways = false;
    quint32 MaskColor = 0;
    bool TransparentBG = false;
    qint16 BEVEL = 1;
    qint16 BEVELDEPTH = 8;

    // Sets Picture and its own size; with PictureSize 2 also the drawn size. Without a picture the
    // own size is 32 x 32.
    void setPicture(const QImage &picture);
    void setPictureSize(int pictureSize);

    // The whole button at size. background is what lies behind the button in its window (used
    // with TransparentBG); palette resolves the desktop colours.
    QImage draw(QSize size, const State &state, const QPalette &palette, const QFont &font,
                const QImage &background = {}) const;
    Layout layout(QSize size, const QFont &font) const;
    // The window outline: the whole rectangle, for style 3 less three pixels at each corner.
    QRegion windowRegion(QSize size) const;

    // Colour operations of the drawing. shift: red and green + amount, blue + amount * blue / 192;
    // lighten: all three + amount; both clamped to 0..255.
    static QColor shift(const QColor &color, int amount);
    static QColor lighten(const QColor &color, int amount);
    // Hover and pressed face of style 2 with XPDefaultColors: the desktop's highlight lifted.
    static QColor defaultHoverFace(const QColor &highlight);
    static QColor defaultPressedFace(const QColor &highlight);
    // The rounded style's face colour F (BackColor lifted by 48) and the row gradients.
    static int roundedGradientStep(int row, int height, bool pressed);

    static QString defaultSoundClick();
    static QString defaultSoundOver();
};
