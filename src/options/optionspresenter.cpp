/*
 * Mirrors the store's options onto the status panel and the two meter bars. The constructor ties
 * optionChanged to a per-key dispatcher and settled to refreshPanel, so every redraw happens while
 * the store's change rule is still running. setdisplay rebuilds the summary lines of LCD3 and LCD4
 * from the store's current values, and refreshPanel adds the LCD2 readouts, the format line and
 * the meter colour at the end of a load. All drawing goes through writeLine, so a null panel
 * silently draws nothing.
 */
#include "options/optionspresenter.h"

#include "controls/lcddisplay.h"
#include "core/statuspanel.h"
#include "options/colorschemes.h"
#include "options/optionsstore.h"
#include "options/qualitytables.h"

OptionsPresenter::OptionsPresenter(OptionsStore *store, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1,
                                   QObject *parent)
    : QObject(parent), m_store(store), m_panel(panel), m_bar0(bar0), m_bar1(bar1)
{
    // Connected directly, so each redraw runs inside the store's setter, before that setter
    // returns.
    connect(store, &OptionsStore::optionChanged, this, &OptionsPresenter::optionChanged);
    // settled is emitted last by OptionsStore::settle, after the load's rules have run.
    connect(store, &OptionsStore::settled, this, &OptionsPresenter::refreshPanel);
}

void OptionsPresenter::setReadoutSource(std::function<QString()> elapsedText,
                                        std::function<QString()> sizeText)
{
    m_elapsed = std::move(elapsedText);
    m_size = std::move(sizeText);
}

void OptionsPresenter::writeLine(int display, int line, const QString &text)
{
    if (m_panel)
        m_panel->display(display - 1)->WriteLine(line, text);
}

// Only the keys listed here redraw anything; every other key is ignored. TimedRecord rewrites just
// its own line rather than the whole summary.
void OptionsPresenter::optionChanged(OptionKey key)
{
    switch (key) {
    case Opt::Autosave:
    case Opt::DeleteWavAfterMp3:
    case Opt::AutostopBySize:
    case Opt::AutostopByLength:
    case Opt::AutostopSizeMB:
    case Opt::AutostopLengthMin:
    case Opt::AutoConvertMp3:
        setdisplay();
        break;
    case Opt::TimedRecord:
        writeLine(4, 2,
                  m_store->intOption(Opt::TimedRecord) == 1 ? QStringLiteral(" Timed Record: Enabled")
                                                            : QStringLiteral(" Timed Record: Disabled"));
        break;
    case Opt::RecordingQuality:
        // Every pick shows the format line, whether the row changed the format or not.
        writeLine(2, 3, QualityTables::formatLine(m_store->recordingFormat()));
        break;
    case Opt::MeterColor:
        reapplyMeterColor();
        break;
    case Opt::ColorScheme:
        // When the store's index has no scheme, such as -1 after the load picks none, the panel
        // colours stay as they are.
        if (const std::optional<ColorSchemes::Scheme> s =
                ColorSchemes::scheme(m_store->intOption(Opt::ColorScheme)))
            ColorSchemes::applyPanelColors(*s, m_panel, m_bar0, m_bar1);
        break;
    default:
        break;
    }
}

// A repeated name returns early without redrawing; the name starts as "MP3".
void OptionsPresenter::setCompressedFormatName(const QString &name)
{
    if (name == m_formatName)
        return;
    m_formatName = name;
    setdisplay();
}

void OptionsPresenter::setdisplay()
{
    if (!m_panel)
        return;
    const OptionsStore &s = *m_store;
    const bool autoConvert = s.intOption(Opt::AutoConvertMp3) == 1;
    // With the name "FLAC", converting and deleting the Wav gives " Format: FLAC Only". Converting
    // alone gives " Format: Wav and FLAC".
    if (autoConvert && s.intOption(Opt::DeleteWavAfterMp3) == 1)
        writeLine(4, 3, QStringLiteral(" Format: ") + m_formatName + QStringLiteral(" Only"));
    else if (autoConvert)
        writeLine(4, 3, QStringLiteral(" Format: Wav and ") + m_formatName);
    else
        writeLine(4, 3, QStringLiteral(" Format: Wav Only"));

    writeLine(4, 2,
              s.intOption(Opt::TimedRecord) == 1 ? QStringLiteral(" Timed Record: Enabled")
                                                 : QStringLiteral(" Timed Record: Disabled"));
    writeLine(3, 2,
              s.intOption(Opt::Autosave) == 1 ? QStringLiteral(" Autosave: Enabled")
                                              : QStringLiteral(" Autosave: Disabled"));

    // The targets as Label900 and Label700 show them.
    const QString lengthPart = QString::number(s.autostopLengthMinutes()) + QStringLiteral("Min");
    const QString sizePart = QString::number(s.autostopSizeMB()) + QStringLiteral("MB");
    const QString enabled = QStringLiteral(" Autostop: Enabled - ");
    const bool byLength = s.intOption(Opt::AutostopByLength) == 1;
    const bool bySize = s.intOption(Opt::AutostopBySize) == 1;
    QString autostop;
    // With length 60 and size 700 both ticked, the line is " Autostop: Enabled - 60Min|700MB".
    if (byLength && bySize)
        autostop = enabled + lengthPart + u'|' + sizePart;
    else if (byLength)
        autostop = enabled + lengthPart;
    else if (bySize)
        autostop = enabled + sizePart;
    else
        autostop = QStringLiteral(" Autostop: Disabled");
    writeLine(3, 3, autostop);
}

void OptionsPresenter::reapplyMeterColor()
{
    ColorSchemes::applyMeterColor(m_store->intOption(Opt::MeterColor), m_bar0, m_bar1);
}

void OptionsPresenter::refreshPanel()
{
    // Steps 12, 14 and 16 of the load; 13 (an empty autosave folder) is the store's, and 15 (the
    // unattended count label) follows the count by itself.
    // 12. The readout of the take as it stands and the chosen format on the second display.
    const QString elapsed = m_elapsed ? m_elapsed() : QString();
    // An unset source gives an empty text, so with neither source set the line reads " Time:
    // Size:".
    const QString size = m_size ? m_size() : QString();
    writeLine(2, 2,
              QStringLiteral(" Time:") + elapsed + QStringLiteral(" ") + QStringLiteral("Size:") + size);
    writeLine(2, 3, QualityTables::formatLine(m_store->recordingFormat()));
    // 14. The meter bars in the chosen meter colour.
    reapplyMeterColor();
    // 16. The panel's lines for the options as loaded.
    setdisplay();
}
