#pragma once

#include "options/optionkey.h"
#include "options/optionscontrol.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class OptionsStore;

// What the Options window shows, answered by control name: the thing the window binds to, and
// what tests read without a window. The controls:
//   Label700   shows the autostop size target in MB (Opt::AutostopSizeMB)
//   HScroll100 the slider that sets that target; with Label700 enabled while Check100 is ticked
//   Check100   the "autostop by size" tick (Opt::AutostopBySize)
//   Label900   shows the autostop length target in minutes (Opt::AutostopLengthMin)
//   HScroll200 the slider that sets that target; with Label900 enabled while Check200 is ticked
//   Check200   the "autostop by length" tick (Opt::AutostopByLength)
//   Label22    shows the number of takes of an unattended run (Opt::UnattendedCount)
//   UpDown1    the spinner that sets that number
//   Label24    shows the autosave folder (Opt::AutosaveDir)
//   Dir1       the directory list that picks the autosave folder
//   Drive1     the drive list (mounted volumes) that picks Opt::AutosaveDrive
//   Check3     the "delete Wav after converting" tick, enabled while Check10 (convert to MP3) is ticked
//   cbxformat  the recording quality list (Opt::RecordingQuality); text can be typed into it
//   cbxformat2 the colour scheme list (Opt::ColorScheme)
//   Combo2     the meter colour list (Opt::MeterColor)
//   cmbBitrate the MP3 quality list (Opt::Mp3Quality); text can be typed into it
//   ud1..ud4   the spinners of the start hour, start minute, stop hour and stop minute fields
//   Text1      the timed-record tab's clock, "hh:mm:ss"
//
// Everything an option stands behind is read from the store when asked, so the state cannot
// drift from the options. The form's own state is what no option holds: the spinners' positions
// and text typed into the quality list. It follows the store's signals and tells a bound window
// through controlChanged which control to redraw; its actions (a pick, typing, a spinner move)
// write through the store, which runs the change rules.
class OptionsFormState : public QObject
{
    Q_OBJECT
public:
    explicit OptionsFormState(OptionsStore *store, QObject *parent = nullptr);

    // Label texts: Label700, Label900, Label22, Label24, Text1.
    QString labelText(OptionsControl control) const;
    // Enabled flags (HScroll100, Label700, HScroll200, Label900, Check3); other controls are
    // always enabled.
    bool isControlEnabled(OptionsControl control) const;
    // List contents and selections: cbxformat, cbxformat2, Combo2, cmbBitrate, Drive1.
    QStringList listItems(OptionsControl control) const;
    int listIndex(OptionsControl control) const;
    // The text a list shows: cbxformat, cbxformat2, Combo2, cmbBitrate (typed text included),
    // the drive of Drive1 and the path of Dir1.
    QString listText(OptionsControl control) const;

    // The user's pick in the MP3 quality list: sets Opt::Mp3Quality and its encoder preset.
    void chooseMp3Quality(const QString &entry);
    // Typing into an editable list (cbxformat, cmbBitrate). The quality list then has no row
    // selected and keeps its format; typed MP3 quality text does not change the preset.
    void typeListText(OptionsControl control, const QString &text);

    // The time spinners ud1..ud4 (0..23 and 0..59) and UpDown1 (the unattended count). Moving a
    // time spinner clears timed recording and writes its time field as a plain number.
    int spinnerValue(OptionsControl control) const;
    bool setSpinnerValue(OptionsControl control, int value);

signals:
    void controlChanged(OptionsControl control);

private:
    void optionChanged(OptionKey key);
    void emitChanged(const QList<OptionsControl> &controls);

    OptionsStore *m_store;
    int m_spinner[4] = {0, 0, 0, 0};
    // Text typed into "cbxformat" since its last pick.
    std::optional<QString> m_typedQuality;
    bool m_typing = false;
};
