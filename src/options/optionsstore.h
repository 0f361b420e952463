#pragma once

#include "core/recordingformat.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class StatusPanel;
class MeterBar;
class Prompts;
class TimedRecording;

// Every user option, by its name ("OptAutosave", "OptAutostopSizeMB", ...), with its default,
// range and place in the options file "vrsettings.INI" in the program's folder.
//
// Writing an option runs the same change effect as the user's change in the Options window
// (enabling the autostop sliders, value labels, the output-type rules, the drive and directory
// rules, setdisplay, ...). The state the Options window shows (enabled flags, label texts, list
// contents and selections) lives here, so the window binds to it and tests need no window.
//
// A write whose value is of the wrong type or outside the option's range is refused and changes
// nothing: ticks take 0 or 1, list indexes an entry of their list (the quality and scheme lists
// also -1, no entry), the sliders and the unattended count their ranges, and texts nothing the
// options file cannot carry (a double quote or a line break). An empty autosave folder or drive
// is refused too. A write of the value an option already has runs no effect, except a list
// selection, which runs its effect again as a pick in the list does.
//
// The store emits optionChanged(name) after the effect of every write that changed something.
// Ticking "OptUnattended" asks its two questions through Prompts; without Prompts they count as No.
class OptionsStore : public QObject
{
    Q_OBJECT
public:
    // panel, bars and prompts may be null (a store without a screen); the store does not own them.
    // Holds the defaults (without touching the panel or the disk) until load() runs.
    OptionsStore(const QString &programDir, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1,
                 Prompts *prompts, QObject *parent = nullptr);
    // Does NOT save: the main window calls save() at shutdown, in its own order.
    ~OptionsStore() override;

    // The load sequence: defaults, change effects in their order, then the options file if present.
    // Every load starts from the defaults, so a second load is the same as a first one. A damaged
    // file never stops it: every option that cannot be applied keeps its default.
    void load();
    // The save sequence: writes the 24-field record through a temporary file renamed into place.
    bool save();

    QString programDir() const;
    QString optionsFilePath() const;

    static QString optionsFileName(); // "vrsettings.INI"

    // Read and write by option name. Unknown names read as an invalid QVariant and are ignored on write.
    // Ticks and list indexes read as int, texts as QString, "OptOutputWav"/"OptOutputMp3" as bool,
    // "OptOutputFormat" as "Wav" or "MP3", "OptEncoderPreset" (derived, read only) as its text.
    QVariant option(const QString &name) const;
    void setOption(const QString &name, const QVariant &value);
    // setOption that says whether the value was taken.
    bool trySetOption(const QString &name, const QVariant &value);
    static QStringList optionNames();
    int intOption(const QString &name) const;
    QString textOption(const QString &name) const;
    bool boolOption(const QString &name) const;

    // Derived values.
    RecordingFormat recordingFormat() const;
    QString encoderPreset() const;        // OptEncoderPreset, e.g. "--preset hifi "
    QString publishedAutosaveDir() const; // the folder autosave writes into

    // The state of the Options window's controls by control name: label texts ("Label700",
    // "Label900", "Label22", "Label24"), enabled flags ("HScroll100", "Label700", "Check3", ...),
    // list contents ("cbxformat", "cbxformat2", "Combo2", "cmbBitrate") and selections.
    // "Text1" is the timed-record clock's text.
    QString labelText(const QString &control) const;
    bool isControlEnabled(const QString &control) const;
    QStringList listItems(const QString &control) const;
    int listIndex(const QString &control) const;
    // The text a list shows: "cbxformat", "cbxformat2", "Combo2", "cmbBitrate" (typed text
    // included), the drive of "Drive1" and the path of "Dir1".
    QString listText(const QString &control) const;

    // The user's pick in the MP3 quality list: sets OptMp3Quality and its encoder preset.
    void chooseMp3Quality(const QString &entry);
    // Typing into an editable list ("cbxformat", "cmbBitrate"). The quality list then has no row
    // selected and keeps its format; typed MP3 quality text does not change the preset.
    void typeListText(const QString &control, const QString &text);

    // The time spinners "ud1".."ud4" of timed recording (0..23 and 0..59) and "UpDown1" (the
    // unattended count). Moving a time spinner clears timed recording and writes its time field.
    int spinnerValue(const QString &control) const;
    bool setSpinnerValue(const QString &control, int value);
    // The timed-record state and its clock (the clock is not started by the store).
    TimedRecording *timedRecording() const;

    // Rewrites the option summary on lines 2 and 3 of LCD3 and LCD4.
    void setdisplay();
    // Sets both meter bars' fill colour from OptMeterColor (Options window activation, profiles).
    void reapplyMeterColor();
    // The end of a load or of applying a profile: the LCD2 readouts, the directory list, the meter
    // colour, the unattended count label and setdisplay. With timed recording ticked it first
    // composes the start and stop times from the four time fields, so stored times take effect.
    void refreshPanel();

    // Where the store reads the main window's elapsed-time and size texts (load step 12).
    void setReadoutSource(std::function<QString()> elapsedText, std::function<QString()> sizeText);

    // The drive list: mount roots of the mounted volumes unless a test gives its own list.
    void setDriveLister(std::function<QStringList()> lister);
    void refreshDrives();
    // The drive of the list that holds a path (the longest mount root it lies under), or empty.
    QString driveOf(const QString &path) const;

signals:
    void optionChanged(const QString &name);
    // The store asks for the Options window on a tab (unattended guard, "Yes" to the autostop question).
    void showOptionsRequested(int tab);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
