/*
 * Keeps the four preset schemes and the seven meter fill codes as fixed tables, and pushes their
 * colours onto a StatusPanel and the two meter bars. Lookups check bounds and give nullopt or 0
 * outside the tables. Every apply function skips null targets, so a caller may pass only the panel
 * or only the bars.
 */
#include "options/colorschemes.h"

#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "core/statuspanel.h"
#include "platform/bgrcolor.h"

namespace {

quint32 rgb(int r, int g, int b)
{
    return bgrFromColor(QColor(r, g, b));
}

// Rows follow schemeNames() with none for Custom, so scheme(CustomIndex) fails the bounds test:
// index 4 on four rows.
const ColorSchemes::Scheme Schemes[] = {
    // Classic
    {rgb(0xFE, 0xFD, 0xE2), rgb(0xC0, 0xC0, 0xC0), rgb(0x0F, 0x0F, 0x0F), rgb(0xFE, 0xFD, 0xE2), rgb(0, 0, 0),
     4},
    // Tech
    {rgb(0x0F, 0x0F, 0x0F), rgb(0x4F, 0x4F, 0x4F), rgb(0x00, 0xFF, 0x00), rgb(0x0F, 0x0F, 0x0F),
     rgb(0xFF, 0xFF, 0xFF), 3},
    // Fire
    {rgb(0x0F, 0x0F, 0x0F), rgb(0x2F, 0x2F, 0x2F), rgb(0xFF, 0x80, 0x00), rgb(0x0F, 0x0F, 0x0F),
     rgb(0xFF, 0xFF, 0xFF), 1},
    // Aqua
    {rgb(0x0F, 0x0F, 0x0F), rgb(0x40, 0x00, 0x80), rgb(0xFF, 0xFF, 0xFF), rgb(0x0F, 0x0F, 0x0F),
     rgb(0xFF, 0xFF, 0xFF), 0},
};

// Parallel to meterColorNames(): Blue is code 3, and DefaultMeterColor 5 (Purple) is code 6. No
// entry is 0, so 0 can only mean out of range.
constexpr int FillCodes[] = {3, 1, 5, 2, 7, 6, 4};

} // namespace

QStringList ColorSchemes::schemeNames()
{
    return {QStringLiteral("Classic"), QStringLiteral("Tech"), QStringLiteral("Fire"), QStringLiteral("Aqua"),
            QStringLiteral("Custom")};
}

std::optional<ColorSchemes::Scheme> ColorSchemes::scheme(int index)
{
    if (index < 0 || index >= int(std::size(Schemes)))
        return std::nullopt;
    return Schemes[index];
}

QStringList ColorSchemes::meterColorNames()
{
    return {QStringLiteral("Blue"),  QStringLiteral("Red"),   QStringLiteral("Yellow"),
            QStringLiteral("Green"), QStringLiteral("White"), QStringLiteral("Purple"),
            QStringLiteral("Cyan")};
}

int ColorSchemes::meterFillCode(int index)
{
    if (index < 0 || index >= int(std::size(FillCodes)))
        return 0;
    return FillCodes[index];
}

void ColorSchemes::applyPanelColors(const Scheme &s, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1)
{
    if (panel) {
        panel->setAllBacklightColor(s.backlight);
        panel->setAllUnlitColor(s.unlit);
        panel->setAllLitColor(s.lit);
    }
    if (bar1)
        bar1->setBarBackColor(s.barBack);
    if (bar0)
        bar0->setBarBackColor(s.barBack);
    if (bar0)
        bar0->setBarForeColor(s.barFore);
    if (bar1)
        bar1->setBarForeColor(s.barFore);
}

void ColorSchemes::applyMeterColor(int index, MeterBar *bar0, MeterBar *bar1)
{
    const int code = meterFillCode(index);
    // A bad index leaves both bars' fill as it was rather than setting code 0.
    if (code == 0)
        return;
    if (bar1)
        bar1->setBarFillColor(code);
    if (bar0)
        bar0->setBarFillColor(code);
}

void ColorSchemes::applyPanelColor(PanelColor which, quint32 color, StatusPanel *panel, MeterBar *bar0,
                                   MeterBar *bar1)
{
    if (color == 0)
        return;
    switch (which) {
    // Backlight is the only button that also reaches the bars; the other three touch only the
    // panel, so a null panel makes them do nothing.
    case PanelColor::Backlight:
        if (panel)
            panel->setAllBacklightColor(color);
        if (bar1)
            bar1->setBarBackColor(color);
        if (bar0)
            bar0->setBarBackColor(color);
        break;
    case PanelColor::CellColor:
        if (panel)
            panel->setAllUnlitColor(color);
        break;
    case PanelColor::Readout:
        if (panel)
            panel->setAllLitColor(color);
        break;
    case PanelColor::LowerReadout:
        if (panel)
            panel->LCD2()->setLitColor(color);
        break;
    }
}
