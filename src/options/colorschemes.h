#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class StatusPanel;
class MeterBar;

// The preset colour schemes of "cbxformat2" and the meter colours of "Combo2". Colours are
// 0x00BBGGRR (red in the low byte).
class ColorSchemes
{
public:
    struct Scheme {
        quint32 backlight;
        quint32 unlit;
        quint32 lit;
        quint32 barBack;
        quint32 barFore;
        int meterColorIndex;
    };

    static constexpr int CustomIndex = 4;

    static QStringList schemeNames(); // "Classic", "Tech", "Fire", "Aqua", "Custom"
    // The colours of a preset scheme; nullopt for "Custom", -1 and anything outside the list.
    static std::optional<Scheme> scheme(int index);

    static QStringList meterColorNames(); // "Blue", "Red", "Yellow", "Green", "White", "Purple", "Cyan"
    static constexpr int DefaultMeterColor = 5;
    // The meter bar's fill code of a meter colour; 0 outside the list.
    static int meterFillCode(int index);

    // The panel and bar part of a scheme: backlight, unlit and lit colours of the four displays,
    // then the bars' background (bar 1, bar 0) and foreground (bar 0, bar 1). Null targets are skipped.
    static void applyPanelColors(const Scheme &scheme, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1);
    // The fill code of a meter colour on bar 1, then bar 0; nothing outside the list.
    static void applyMeterColor(int index, MeterBar *bar0, MeterBar *bar1);

    // The colour buttons of "LCD Colors": backlight (the four displays, then the bars' background,
    // bar 1 and bar 0), cell colour (the displays' unlit segments), readout (their lit segments)
    // and the lower readout (LCD2's lit segments alone).
    enum class PanelColor { Backlight, CellColor, Readout, LowerReadout };
    // Colour 0 is what a cancelled colour dialog gives, so it changes nothing.
    static void applyPanelColor(PanelColor which, quint32 color, StatusPanel *panel, MeterBar *bar0,
                                MeterBar *bar1);
};
