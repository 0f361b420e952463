#pragma once

#include "core/recordingformat.h"
#include "options/optionkey.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Autostart;
class Prompts;
class TimedRecording;

// Every user option by its key, with its default, range, change rules and place in the options
// file "vrsettings.INI" in the program's folder, and the values derived from the options.
//
// Writing an option runs the same change rules as the user's change in the Options window (the
// output-type rules, the drive and directory rules, the unattended guard, the timed-record clock,
// ...). A write whose value is of the wrong type or outside the option's range is refused and
// changes nothing: ticks take 0 or 1, list indexes an entry of their list (the quality and scheme
// lists also -1, no entry), the sliders and the unattended count their ranges, and texts nothing
// the options file cannot carry (a double quote or a line break). An empty autosave folder or
// drive, and a relative autosave folder, are refused too. A write of the value an option already has runs no rule, except a list
// selection, which runs again as a pick in the list does.
//
// The store shows nothing itself; its views follow it through its signals. OptionsPresenter draws
// the option lines and colours on the status panel and the meter bars, OptionsFormState answers
// what the Options window shows. Views rather than parts of the store, so the store runs headless
// and a window can come and go: whoever makes the store makes the views it needs right after it,
// before load() and before anyone else connects, so that each change's effects on screen happen
// in the order the rules run them. optionChanged(key) comes after every write that changed
// something (and after every list selection, and after a drive choice that was undone), once the
// rule's own changes are made.
//
// Ticking Opt::Unattended asks its two questions through Prompts; without Prompts they count as No.
// Ticking Opt::TimedRecord while the four time fields give the same start and stop minute is
// refused with a message: every tick of that minute would start and stop a take.
class OptionsStore : public QObject
{
    Q_OBJECT
public:
    // prompts may be null; the store does not own it. Holds the defaults (without touching the
    // disk) until load() runs.
    explicit OptionsStore(const QString &programDir, Prompts *prompts, QObject *parent = nullptr);
    // Does NOT save: the main window calls save() at shutdown, in its own order.
    ~OptionsStore() override;

    // The load sequence: defaults (then loadStarted()), change rules in their order, then the
    // options file if present, then settle(). Every load starts from the defaults, so a second load
    // is the same as a first one. A damaged file never stops it: every option that cannot be
    // applied keeps its default.
    void load();
    // The save sequence: writes the 24-field record through a temporary file renamed into place.
    [[nodiscard]] bool save();

    QString programDir() const;
    // The autosave folder of a first start (no options file, or one that names none). Without this
    // call it is the folder "autosave" in the program's folder, made by the load; the program sets
    // the user's recordings folder here before load(), which is made only when first used, since
    // an existing options file keeps its own folder.
    void setDefaultAutosaveDir(const QString &dir);
    QString defaultAutosaveDir() const;
    QString optionsFilePath() const;

    // Where Opt::Autorun's rule writes; may be null (nothing is written). Not owned.
    void setAutostart(Autostart *autostart);

    // A record (a profile) is applied field by field, timed recording before its four times, and
    // ends with settle(). Between the two, ticking timed recording is not checked against the
    // times; settle() checks the times the record left and clears the tick quietly when they are
    // the same minute. load() does this by itself.
    void beginApplying();

    static QString optionsFileName(); // "vrsettings.INI"

    // Ticks and list indexes read as int, texts as QString, Opt::OutputWav/Opt::OutputMp3 as bool,
    // Opt::OutputFormat as "Wav" or "MP3", Opt::EncoderPreset (derived, read only) as its text.
    QVariant option(OptionKey key) const;
    void setOption(OptionKey key, const QVariant &value);
    // setOption that says whether the value was taken.
    bool trySetOption(OptionKey key, const QVariant &value);
    int intOption(OptionKey key) const;
    QString textOption(OptionKey key) const;
    bool boolOption(OptionKey key) const;

    // The design reads the autostop targets and the unattended count back from the labels that
    // show them (Label700, Label900, Label22) by their leading number; each label shows exactly
    // its option's number, so these give the same value.
    int autostopSizeMB() const;
    int autostopLengthMinutes() const;
    int unattendedCount() const;

    // Derived values.
    RecordingFormat recordingFormat() const;
    QString encoderPreset() const;        // Opt::EncoderPreset, e.g. "--preset hifi "
    QString publishedAutosaveDir() const; // the folder autosave writes into
    // The preset follows the MP3 quality only at a pick in the quality list and at load; typed
    // text and plain writes leave it. Emits optionChanged(Opt::EncoderPreset) when it changed.
    void updateEncoderPreset();

    // The entries a list option picks by index: the quality labels of Opt::RecordingQuality, the
    // scheme names of Opt::ColorScheme, the meter colour names of Opt::MeterColor; empty otherwise.
    QStringList optionChoices(OptionKey key) const;

    // The timed-record state and its clock (the clock is not started by the store).
    TimedRecording *timedRecording() const;
    // Whether the start and stop times the four time fields give fall in one minute, which
    // ticking timed recording refuses.
    bool timedTimesMeet() const;

    // The end of a load or of applying a profile. With timed recording ticked it first composes
    // the start and stop times from the four time fields, so stored times take effect (and clears
    // the tick when they are the same minute); an empty autosave folder becomes the program
    // folder. Then settled() has the views show it all anew.
    void settle();

    // The drive list: mount roots of the mounted volumes unless a test gives its own list. The
    // drive rules need it, so it lives here; the Options window shows it as "Drive1". Choosing a
    // drive that cannot be used says so and changes nothing; a stored one that is gone at load is
    // kept quietly.
    void setDriveLister(std::function<QStringList()> lister);
    void refreshDrives();
    QStringList drives() const;
    // The drive of the list that holds a path (the longest mount root it lies under), or empty.
    QString driveOf(const QString &path) const;

signals:
    void optionChanged(OptionKey key);
    // The store asks for the Options window on a tab (unattended guard, "Yes" to the autostop question).
    void showOptionsRequested(int tab);
    // A load has put every option back to its default without a signal each; views drop state of
    // their own that a new Options window would not have.
    void loadStarted();
    // See settle().
    void settled();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
