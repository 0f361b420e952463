#pragma once

#include "platform/audio/wavfile.h"

#include <QDateTime>
#include <QString>

// The small file beside a take's spool that makes it recoverable: it says that the spool is
// Vorlin's, in which format its audio is, when its first capture started and which process records
// it. It is written as a whole beside its place and renamed over it, so a crash leaves the old or
// the new one, never half of one.
//
// The spool "vorlin-take-XXXXXX.wav" has its sidecar in "vorlin-take-XXXXXX.json":
//   {"application": "Vorlin", "contents": "take spool", "version": 1,
//    "sampleRate": 44100, "channels": 2, "bitsPerSample": 16,
//    "started": "2024-05-01T09:30:00.000Z", "lastStarted": "...", "captures": 1, "processId": 4242,
//    "kept": false}
class TakeSidecar
{
public:
    WavFile::Format format;
    QDateTime started;     // UTC: the take's first capture
    QDateTime lastStarted; // UTC: its latest capture
    int captures = 0;      // captures that went into the take
    qint64 processId = 0;  // the process that records it
    bool kept = false;     // the process let go of it on purpose: it records it no more

    // The sidecar's path for a spool (its extension replaced by ".json").
    static QString pathFor(const QString &spoolPath);
    // Whether path names the spool or its sidecar, also by another way to the same folder (a
    // link, "..", a relative path). Anything written there would take the take with it.
    static bool isTakeFile(const QString &spoolPath, const QString &path);

    // Writes the sidecar atomically; false and the system's reason when it could not.
    [[nodiscard]] bool write(const QString &path, QString *error = nullptr) const;
    // Reads a sidecar; false (and why) when it is missing, not Vorlin's or damaged.
    static bool read(const QString &path, TakeSidecar *sidecar, QString *error = nullptr);
};
