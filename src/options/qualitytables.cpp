/*
 * Maps the quality list's sixteen rows and the four MP3 quality entries to their data through two
 * fixed tables kept in list order. Row lookups check the index and give an empty label or a
 * default-constructed format outside 0..15. Text lookups scan a table and give nullopt when no
 * entry matches exactly.
 */
#include "options/qualitytables.h"

namespace {

struct Row {
    const char *label;
    qint32 sampleRate;
    qint32 bitsPerSample;
    qint32 channels;
};

// Indexed by list row, so label(n) and format(n) describe the same entry; row 15 (DefaultRow) is
// 44100 Hz, 16 bit, stereo.
constexpr Row Rows[QualityTables::RowCount] = {
    {"8.000kHz, 8bit Mono, 7k/sec", 8000, 8, 1},
    {"8.000kHz, 8bit Stereo, 15k/sec", 8000, 8, 2},
    {"8.000kHz, 16bit Mono, 15k/sec", 8000, 16, 1},
    {"8.000kHz, 16bit Stereo, 31k/sec", 8000, 16, 2},
    {"11.025kHz, 8bit Mono, 10k/sec ( Radio Quality )", 11025, 8, 1},
    {"11.025kHz, 8bit Stereo, 21k/sec", 11025, 8, 2},
    {"11.025kHz, 16bit Mono, 21k/sec", 11025, 16, 1},
    {"11.025kHz, 16bit Stereo, 43k/sec", 11025, 16, 2},
    {"22.050Hz, 8bit Mono, 21k/sec", 22050, 8, 1},
    {"22.050Hz, 8bit Stereo, 43k/sec", 22050, 8, 2},
    {"22.050Hz, 16bit Mono, 43k/sec", 22050, 16, 1},
    {"22.050Hz, 16bit Stereo, 86k/sec", 22050, 16, 2},
    {"44.100Hz, 8bit Mono, 43k/sec", 44100, 8, 1},
    {"44.100Hz, 8bit Stereo, 86k/sec", 44100, 8, 2},
    {"44.100Hz, 16bit Mono, 86k/sec", 44100, 16, 1},
    {"44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )", 44100, 16, 2},
};

struct Mp3Entry {
    const char *entry;
    const char *preset;
};

// LAME 3.100 no longer knows "--preset r3mix" and refuses to encode with it; "--r3mix" is the
// switch it kept for the same VBR quality.
constexpr Mp3Entry Mp3Entries[] = {
    {"Poor", "--preset voice "},
    {"Medium", "--preset radio "},
    {"Good", "--preset hifi "},
    {"Best", "--r3mix "},
};

} // namespace

QString QualityTables::label(int row)
{
    if (row < 0 || row >= RowCount)
        return {};
    return QString::fromLatin1(Rows[row].label);
}

QStringList QualityTables::labels()
{
    QStringList out;
    for (const Row &r : Rows)
        out << QString::fromLatin1(r.label);
    return out;
}

RecordingFormat QualityTables::format(int row)
{
    if (row < 0 || row >= RowCount)
        return {};
    // The table keeps bits before channels, but RecordingFormat's members run rate, channels,
    // bits, so the fields are reordered here; row 1 gives {8000, 2, 8}.
    return {Rows[row].sampleRate, Rows[row].channels, Rows[row].bitsPerSample};
}

std::optional<RecordingFormat> QualityTables::formatForLabel(const QString &text)
{
    for (int row = 0; row < RowCount; ++row) {
        // The sixteen labels are all different, so at most one row can match and the first match
        // is the only one.
        if (text == QLatin1String(Rows[row].label))
            return format(row);
    }
    return std::nullopt;
}

QString QualityTables::formatLine(const RecordingFormat &f)
{
    return f.formatLine();
}

QStringList QualityTables::mp3Entries()
{
    QStringList out;
    for (const Mp3Entry &e : Mp3Entries)
        out << QString::fromLatin1(e.entry);
    return out;
}

QString QualityTables::defaultMp3Entry()
{
    // Returned as text rather than looked up; it equals the last Mp3Entries row, whose switch is
    // "--r3mix ".
    return QStringLiteral("Best");
}

std::optional<QString> QualityTables::presetForEntry(const QString &entry)
{
    for (const Mp3Entry &e : Mp3Entries) {
        if (entry == QLatin1String(e.entry))
            return QString::fromLatin1(e.preset);
    }
    return std::nullopt;
}
