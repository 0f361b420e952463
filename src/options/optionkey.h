#pragma once

#include <QList>
#include <QString>
#include <optional>

// The user options. A key is its option's name without the "Opt" prefix (Opt::AutosaveDir is
// "OptAutosaveDir"), so code names an option by a key that must exist; the texts are used only
// where an option is named to the outside (tests that go through every option, fuzzing).
enum class OptionKey {
    Autosave,
    ShowSaveDialog,
    AutosaveDir,
    ShowMeterPercent,
    MeterColor,
    RecordingQuality,
    OutputFormat,
    OutputWav,
    OutputMp3,
    ColorScheme,
    DeleteWavAfterMp3,
    TimedRecord,
    TimedStartHour,
    TimedStartMinute,
    TimedStopHour,
    TimedStopMinute,
    Unattended,
    UnattendedCount,
    AutostopByLength,
    AutostopBySize,
    AutostopLengthMin,
    AutostopSizeMB,
    AutosaveDrive,
    Mp3Quality,
    WarnAutosavedOnExit,
    Autorun,
    TrayOnStart,
    AutoConvertMp3,
    HiddenDeleteWav,
    EncoderPreset, // derived from Mp3Quality, read only
};

namespace Opt {
using enum OptionKey;
}

// "OptAutosave" for Opt::Autosave.
QString optionName(OptionKey key);
// The key of an option name; nullopt for a name that names no option.
std::optional<OptionKey> optionKeyFromName(const QString &name);
// Every key, in declaration order.
QList<OptionKey> allOptionKeys();
