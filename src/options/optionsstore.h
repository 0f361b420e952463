#pragma once

#include "options/recordingformat.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class StatusPanel;
class MeterBar;
class Prompts;

// Every user option, by its name ("OptAutosave", "OptAutostopSizeMB", ...), with its default,
// range and place in the options file "vrsettings.INI" in the program's folder.
//
// Writing an option runs the same change effect as the user's change in the Options window
// (enabling the autostop sliders, value labels, the output-type rules, the drive and directory
// rules, setdisplay, ...). The state the Options window shows (enabled flags, label texts, list
// contents and selections) lives here, so the window binds to it and tests need no window.
class OptionsStore : public QObject
{
    Q_OBJECT
public:
    // panel, bars and prompts may be null (a store without a screen); the store does not own them.
    OptionsStore(const QString &programDir, StatusPanel *panel, MeterBar *bar0, MeterBar *bar1,
                 Prompts *prompts, QObject *parent = nullptr);
    ~OptionsStore() override;

    // The load sequence: defaults, change effects in their order, then the options file if present.
    void load();
    // The save sequence: writes the 24-field record through a temporary file renamed into place.
    bool save();

    QString programDir() const;
    QString optionsFilePath() const;

    // Read and write by option name. Unknown names read as an invalid QVariant and are ignored on write.
    QVariant option(const QString &name) const;
    void setOption(const QString &name, const QVariant &value);
    int intOption(const QString &name) const;
    QString textOption(const QString &name) const;
    bool boolOption(const QString &name) const;

    // Derived values.
    RecordingFormat recordingFormat() const;
    QString encoderPreset() const;          // OptEncoderPreset, e.g. "--preset hifi "
    QString publishedAutosaveDir() const;   // the folder autosave writes into

    // The state of the Options window's controls by control name: label texts ("Label700",
    // "Label900", "Label22", "Label24"), enabled flags ("HScroll100", "Label700", "Check3", ...),
    // list contents ("cbxformat", "cbxformat2", "Combo2", "cmbBitrate") and selections.
    QString labelText(const QString &control) const;
    bool isControlEnabled(const QString &control) const;
    QStringList listItems(const QString &control) const;
    int listIndex(const QString &control) const;

    // Rewrites the option summary on lines 2 and 3 of LCD3 and LCD4.
    void setdisplay();

    // Where the store reads the main window's elapsed-time and size texts (load step 12).
    void setReadoutSource(std::function<QString()> elapsedText, std::function<QString()> sizeText);

signals:
    void optionChanged(const QString &name);
    // The store asks for the Options window on a tab (unattended guard, "Yes" to the autostop question).
    void showOptionsRequested(int tab);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
