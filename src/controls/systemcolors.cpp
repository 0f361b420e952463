#include "controls/systemcolors.h"

namespace {

QPalette::ColorRole roleOf(quint32 number, QPalette::ColorGroup *group)
{
    *group = QPalette::Active;
    switch (number) {
    case 0:  // scroll bar
    case 15: // button face
        return QPalette::Button;
    case 1:  // desktop
    case 12: // application workspace
        return QPalette::Dark;
    case 2:  // active caption
    case 13: // highlight
        return QPalette::Highlight;
    case 3: // inactive caption
        *group = QPalette::Inactive;
        return QPalette::Highlight;
    case 4: // menu
        return QPalette::Window;
    case 5: // window
        return QPalette::Base;
    case 6:  // window frame
    case 21: // 3D dark shadow
        return QPalette::Shadow;
    case 7: // menu text
        return QPalette::WindowText;
    case 8: // window text
        return QPalette::Text;
    case 9:  // caption text
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 10: // active border
    case 11: // inactive border
    case 22: // 3D light
        return QPalette::Midlight;
    case 16: // button shadow
        return QPalette::Dark;
    case 17: // grey text
        *group = QPalette::Disabled;
        return QPalette::Text;
    case 18: // button text
        return QPalette::ButtonText;
    case 19: // inactive caption text
        *group = QPalette::Inactive;
        return QPalette::HighlightedText;
    case 20: // button highlight
        return QPalette::Light;
    case 23: // tooltip text
        return QPalette::ToolTipText;
    case 24: // tooltip background
        return QPalette::ToolTipBase;
    default:
        return QPalette::Button;
    }
}

} // namespace

QColor SystemColors::resolve(quint32 value, const QPalette &palette)
{
    if (!isReference(value))
        return toColor(value);
    QPalette::ColorGroup group;
    const QPalette::ColorRole role = roleOf(value & 0x00FFFFFFu, &group);
    QColor c = palette.color(group, role);
    c.setAlpha(255);
    return c;
}

quint32 SystemColors::resolvedValue(quint32 value, const QPalette &palette)
{
    return fromColor(resolve(value, palette));
}

quint32 SystemColors::rgb(int red, int green, int blue)
{
    return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
}

quint32 SystemColors::fromColor(const QColor &color)
{
    return rgb(color.red(), color.green(), color.blue());
}

QColor SystemColors::toColor(quint32 plainValue)
{
    return QColor(int(plainValue & 0xFF), int((plainValue >> 8) & 0xFF), int((plainValue >> 16) & 0xFF));
}
