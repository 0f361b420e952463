#pragma once

#include "options/optionkey.h"

#include <QObject>
#include <QString>
#include <functional>

class OptionsStore;
class StatusPanel;
class MeterBar;

// Shows the options on the status panel and the meter bars: the option summary on lines 2 and 3
// of LCD3 and LCD4 (setdisplay), the timed-record line, the readouts and the recording format on
// LCD2, the colour scheme's panel colours and the meter colour.
//
// It follows the store's optionChanged and settled signals and reads the store's values; it holds
// no option state of its own. Connected right after the store is made (see OptionsStore), it draws
// each change at the point the change rule runs, the way the rules themselves did.
class OptionsPresenter : public QObject
{
    Q_OBJECT
public:
    // panel and bars may be null (nothing is drawn there); none is owned.
    OptionsPresenter(OptionsStore *store, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1,
                     QObject *parent = nullptr);

    // Where the elapsed-time and size texts of the main window come from (LCD2 line 2).
    void setReadoutSource(std::function<QString()> elapsedText, std::function<QString()> sizeText);

    // Rewrites the option summary on lines 2 and 3 of LCD3 and LCD4.
    void setdisplay();
    // The compressed format's name on the panel's format line ("MP3" unless FLAC or Opus is chosen).
    void setCompressedFormatName(const QString &name);
    // Sets both meter bars' fill colour from Opt::MeterColor (Options window activation, profiles).
    void reapplyMeterColor();
    // The panel's part of the end of a load or a profile (OptionsStore::settle): the LCD2 readouts
    // and format line, the meter colour and setdisplay.
    void refreshPanel();

private:
    void optionChanged(OptionKey key);
    void writeLine(int display, int line, const QString &text);

    OptionsStore *m_store;
    StatusPanel *m_panel;
    MeterBar *m_bar0;
    MeterBar *m_bar1;
    std::function<QString()> m_elapsed, m_size;
    QString m_formatName = QStringLiteral("MP3");
};
