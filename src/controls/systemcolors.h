#pragma once

#include <QColor>
#include <QPalette>

// Colour values as the skinned buttons store them: 0x00BBGGRR (red in the low byte), or, with the
// highest bit set, a reference to one of the desktop's colours by its number in the low 24 bits.
// A reference follows the current palette of the widget that draws it, so buttons left at their
// default colours change with the desktop's colour scheme.
class SystemColors
{
public:
    // The numbers of the desktop colours, as references (highest bit set).
    enum Reference : quint32 {
        ScrollBar = 0x80000000u,
        Desktop = 0x80000001u,
        ActiveCaption = 0x80000002u,
        InactiveCaption = 0x80000003u,
        Menu = 0x80000004u,
        Window = 0x80000005u,
        WindowFrame = 0x80000006u,
        MenuText = 0x80000007u,
        WindowText = 0x80000008u,
        CaptionText = 0x80000009u,
        ActiveBorder = 0x8000000Au,
        InactiveBorder = 0x8000000Bu,
        AppWorkspace = 0x8000000Cu,
        Highlight = 0x8000000Du,     // 13
        HighlightText = 0x8000000Eu, // 14
        ButtonFace = 0x8000000Fu,    // 15
        ButtonShadow = 0x80000010u,  // 16
        GrayText = 0x80000011u,      // 17
        ButtonText = 0x80000012u,    // 18
        InactiveCaptionText = 0x80000013u,
        ButtonHighlight = 0x80000014u, // 20
        DarkShadow3D = 0x80000015u,    // 21
        Light3D = 0x80000016u,         // 22
        InfoText = 0x80000017u,
        InfoBackground = 0x80000018u,
    };

    static bool isReference(quint32 value) { return (value & 0x80000000u) != 0; }

    // The real colour of a value: a reference resolved against palette (buttons: button face
    // QPalette::Button, button text ButtonText, button shadow Dark, button highlight Light,
    // 3D light Midlight, 3D dark shadow Shadow, highlight Highlight, window Base, ...), a plain
    // value as it is. An unknown reference number gives the button face.
    static QColor resolve(quint32 value, const QPalette &palette);
    // resolve() as a plain value.
    static quint32 resolvedValue(quint32 value, const QPalette &palette);

    static quint32 rgb(int red, int green, int blue);
    static quint32 fromColor(const QColor &color);
    static QColor toColor(quint32 plainValue);
};
