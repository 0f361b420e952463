#pragma once

#include "platform/audio/wavfile.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The takes left in the spool folder by a Vorlin that did not end normally (a crash, a kill, a
// power cut) or that kept its take on purpose, and what can be done with them.
//
// A take's spool "vorlin-take-XXXXXX.wav" is a WAV file (RF64 past 4 GiB) whose header may lag
// behind its data after a crash, so the audio present is always measured from the file's size,
// never from the header.
// Its sidecar "vorlin-take-XXXXXX.json" (TakeSidecar) says it is Vorlin's and in which format it
// is; a spool whose sidecar is missing, empty or cut short (a full disk, a crash while it was
// written) is offered by its own header, started when the file last changed. A take is in use
// while the Vorlin recording it holds the spool's lock (see SpoolWriter), not while some process
// of the recorded number runs. Spools of earlier versions, "vorlin-take-XXXXXX.pcm", hold headerless audio of an unknown
// format. Files that are not Vorlin's, or are damaged, are listed as such with their size and are
// only ever removed by discard().
class RecoverableTakes
{
public:
    enum class State {
        Recoverable, // its process has ended: the audio can be saved or discarded
        InUse,       // a running Vorlin is recording it: leave it alone
        Damaged,     // a sidecar not this version's, a header that does not fit, an unknown format
    };

    struct Take {
        QString path;        // the spool
        QString sidecarPath; // its sidecar, empty when there is none
        State state = State::Damaged;
        QString problem;         // why it is Damaged
        bool headerless = false; // a spool of an earlier version: raw samples only
        WavFile::Format format;  // valid unless the format is unknown
        QDateTime started;       // UTC; invalid when unknown
        qint64 processId = 0;    // of the Vorlin that recorded it, 0 when unknown
        qint64 fileBytes = 0;    // the spool's size on disk
        qint64 dataOffset = 0;   // where its audio starts (spools of earlier versions: 44)
        qint64 dataBytes = 0;    // whole frames of audio present (0 when the format is unknown)
        qint64 lengthMs = 0;     // the length of that audio
    };

    // The spool folder of the waveaudio device.
    RecoverableTakes();
    explicit RecoverableTakes(const QString &directory);

    QString directory() const { return m_directory; }

    // Every spool in the folder, in the order they were started (by name where that is unknown).
    // Listing changes nothing on disk.
    QList<Take> list() const;
    // One spool, as list() describes it.
    Take inspect(const QString &spoolPath) const;

    // Makes the spool a correct WAV file again: its header states the audio present, cut to whole
    // frames. Refused for a take that is in use.
    bool repair(const QString &spoolPath, QString *error = nullptr) const;
    // Writes the take's audio as a plain PCM WAV file at destPath (whole or not at all: it appears
    // there only when complete). The spool stays as it is. Refused for a take that is in use.
    // tagged: with a LIST/INFO chunk (title, the take's start, "Vorlin") after the samples.
    [[nodiscard]] bool saveTo(const QString &spoolPath, const QString &destPath, QString *error = nullptr,
                              bool tagged = false) const;
    // Removes the spool and its sidecar. Refused for a take that is in use.
    bool discard(const QString &spoolPath, QString *error = nullptr) const;

    // Whether processId is a running Vorlin (this program): a process of that number that has ended,
    // or that runs another program, is not.
    static bool isVorlinProcess(qint64 processId);

private:
    QString m_directory;
};
