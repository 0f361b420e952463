#pragma once

#include "core/recordingformat.h"

#include <QString>
#include <QStringList>
#include <optional>

// The sixteen recording formats of the quality list "cbxformat" and the four MP3 qualities of
// "cmbBitrate" with the encoder switches they stand for.
class QualityTables
{
public:
    static constexpr int RowCount = 16;
    static constexpr int DefaultRow = 15;

    // The row's label exactly as the list shows it; empty outside 0..15.
    static QString label(int row);
    static QStringList labels();
    static RecordingFormat format(int row);
    // Exact, case-sensitive comparison with the sixteen labels in row order.
    static std::optional<RecordingFormat> formatForLabel(const QString &label);
    // The format line of LCD2 line 3, e.g. " Samples:44100 Bits:16 Channels:2" (RecordingFormat's rule).
    static QString formatLine(const RecordingFormat &format);

    static QStringList mp3Entries();  // "Poor", "Medium", "Good", "Best"
    static QString defaultMp3Entry(); // "Best"
    // The encoder switch text of an entry (ending in one blank); nullopt for any other text.
    static std::optional<QString> presetForEntry(const QString &entry);
};
