/*
 * Maps each OptionKey to its option name through a single table in which row i holds key i.
 * optionName therefore indexes the table directly, optionKeyFromName scans it, and allOptionKeys
 * lists it in row order.
 */
#include "options/optionkey.h"

#include <iterator>

namespace {

struct Name {
    const char *name;
    OptionKey key;
};

// Rows must follow the enum, one row per key; the static_assert below stops the build otherwise.
constexpr Name Names[] = {
    {"OptAutosave", Opt::Autosave},
    {"OptShowSaveDialog", Opt::ShowSaveDialog},
    {"OptAutosaveDir", Opt::AutosaveDir},
    {"OptShowMeterPercent", Opt::ShowMeterPercent},
    {"OptMeterColor", Opt::MeterColor},
    {"OptRecordingQuality", Opt::RecordingQuality},
    {"OptOutputFormat", Opt::OutputFormat},
    {"OptOutputWav", Opt::OutputWav},
    {"OptOutputMp3", Opt::OutputMp3},
    {"OptColorScheme", Opt::ColorScheme},
    {"OptDeleteWavAfterMp3", Opt::DeleteWavAfterMp3},
    {"OptTimedRecord", Opt::TimedRecord},
    {"OptTimedStartHour", Opt::TimedStartHour},
    {"OptTimedStartMinute", Opt::TimedStartMinute},
    {"OptTimedStopHour", Opt::TimedStopHour},
    {"OptTimedStopMinute", Opt::TimedStopMinute},
    {"OptUnattended", Opt::Unattended},
    {"OptUnattendedCount", Opt::UnattendedCount},
    {"OptAutostopByLength", Opt::AutostopByLength},
    {"OptAutostopBySize", Opt::AutostopBySize},
    {"OptAutostopLengthMin", Opt::AutostopLengthMin},
    {"OptAutostopSizeMB", Opt::AutostopSizeMB},
    {"OptAutosaveDrive", Opt::AutosaveDrive},
    {"OptMp3Quality", Opt::Mp3Quality},
    {"OptWarnAutosavedOnExit", Opt::WarnAutosavedOnExit},
    {"OptAutorun", Opt::Autorun},
    {"OptTrayOnStart", Opt::TrayOnStart},
    {"OptAutoConvertMp3", Opt::AutoConvertMp3},
    {"OptHiddenDeleteWav", Opt::HiddenDeleteWav},
    {"OptEncoderPreset", Opt::EncoderPreset},
};

// The table is indexed by key.
constexpr bool tableInKeyOrder()
{
    // Row i must hold key i. Together with the size check this catches a missing, extra or swapped
    // row; swapping rows 2 and 3, for example, fails at i = 2.
    for (int i = 0; i < int(std::size(Names)); ++i) {
        if (int(Names[i].key) != i)
            return false;
    }
    return int(std::size(Names)) == int(OptionKey::EncoderPreset) + 1;
}
static_assert(tableInKeyOrder(), "one name per key, in key order");

} // namespace

QString optionName(OptionKey key)
{
    // Precondition: key is one of the declared enumerators. The direct index relies on the assert
    // above.
    return QString::fromLatin1(Names[int(key)].name);
}

std::optional<OptionKey> optionKeyFromName(const QString &name)
{
    for (const Name &n : Names) {
        // The comparison is exact and case-sensitive, so "optautosave" gives nullopt. The search
        // walks all 30 rows in the worst case.
        if (name == QLatin1String(n.name))
            return n.key;
    }
    return std::nullopt;
}

QList<OptionKey> allOptionKeys()
{
    QList<OptionKey> keys;
    for (const Name &n : Names)
        keys << n.key;
    return keys;
}
