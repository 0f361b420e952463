#pragma once

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPalette>
#include <QString>

// What the skinned-button tests draw with: the classic desktop colours (so the XP colour rules
// give the values they were made for) and a caption font every Debian desktop has.
namespace ButtonTestKit {

inline QPalette classicPalette()
{
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Button, QColor(212, 208, 200));
        p.setColor(g, QPalette::ButtonText, QColor(0, 0, 0));
        p.setColor(g, QPalette::Dark, QColor(128, 128, 128));
        p.setColor(g, QPalette::Light, QColor(255, 255, 255));
        p.setColor(g, QPalette::Midlight, QColor(212, 208, 200));
        p.setColor(g, QPalette::Mid, QColor(160, 160, 160));
        p.setColor(g, QPalette::Shadow, QColor(64, 64, 64));
        p.setColor(g, QPalette::Highlight, QColor(10, 36, 106));
        p.setColor(g, QPalette::HighlightedText, QColor(255, 255, 255));
        p.setColor(g, QPalette::Window, QColor(212, 208, 200));
        p.setColor(g, QPalette::WindowText, QColor(0, 0, 0));
        p.setColor(g, QPalette::Base, QColor(255, 255, 255));
        p.setColor(g, QPalette::Text, QColor(0, 0, 0));
    }
    return p;
}

inline QFont captionFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(12);
    return f;
}

// The reference images hold text; another font would differ in every caption pixel.
inline bool captionFontPresent()
{
    return QFontInfo(captionFont()).family() == QStringLiteral("DejaVu Sans");
}

inline QColor at(const QImage &image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

} // namespace ButtonTestKit

#define REQUIRE_CAPTION_FONT()                                                                               \
    do {                                                                                                     \
        if (!ButtonTestKit::captionFontPresent())                                                            \
            QFAIL("The button tests draw captions in DejaVu Sans: install fonts-dejavu-core.");              \
    } while (0)
