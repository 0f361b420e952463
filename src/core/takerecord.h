#pragma once

#include "core/recordingformat.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

// What is known of a take at the moment it stops: the take log's line is made from it.
struct TakeRecord {
    QDateTime started;
    QDateTime stopped;
    // Why it stopped: "button", "hotkey", "tray", "timed", "autostop size", "autostop length",
    // "source lost", "disk failed", "take too large", "sound" or "exit".
    QString reason;
    // How it started when that was not by a command ("sound": sound activation); empty otherwise.
    QString startReason;
    qint64 bytes = 0;
    RecordingFormat format;
    // Measured by the device on the take's own audio (see MciChannel::TakeSignal).
    bool measured = false;
    int peak = 0; // 16-bit sample units, 0 to 32768
    qint64 clippedSamples = 0;
    qint64 lostFrames = 0;
};

Q_DECLARE_METATYPE(TakeRecord)
