#pragma once

#include "platform/audio/compressedformat.h"

#include <QString>

class UserSettings;

// The user's settings beyond the design (the Options window's More tab): for long and unattended
// recording, the names of autosaved takes and the meter's scale, in the per-user settings (section
// "Recording"). Documented in README.md.
struct LongRunSettings {
    // "LargeTakesAsRf64": a take goes on past 4 GiB and is saved as RF64; off, it ends there.
    bool largeTakes = true;
    // "DeadAirWarning", "DeadAirThresholdDb", "DeadAirDelaySeconds": the warning when the input
    // stays below the threshold for the delay while recording.
    bool deadAirWarning = true;
    double deadAirThresholdDb = -60.0;
    double deadAirDelaySeconds = 30.0;
    // "TakeLog": a line in takes.log for every take that is stopped.
    bool takeLog = true;
    // "AutosaveNamePattern": the names of autosaved takes (see AutosaveName); empty, "autosN".
    QString autosaveNamePattern;
    // "MeterDbScale": a dBFS scale under the meter's bars.
    bool meterDbScale = false;
    // "CompressedFormat": what a saved take is converted into, "MP3", "FLAC" or "Opus".
    CompressedFormat compressedFormat = CompressedFormat::Mp3;
    // "TagMp3Files": MP3 files carry ID3v2 tags (title, date, encoder); FLAC and Opus files always
    // carry them. Off, an MP3 is made exactly as it always was.
    bool tagMp3Files = false;
    // "TagWavFiles": saved WAV files carry a LIST/INFO chunk with the same; off, they are plain.
    bool tagWavFiles = false;
    // "PreflightCheck": when a timed recording or an unattended run is armed, one message says what
    // would make it fail (free space, the autosave folder, the encoder, a silent input).
    bool preflightCheck = false;
    // "PreRollSeconds" (0 to 30): while nothing records, the last seconds of the input are kept in
    // memory and become the start of the next take; 0 keeps nothing and opens no capture for it.
    double preRollSeconds = 0;
    // "SoundThresholdDb", "SoundStartSeconds", "SoundStopSeconds": sound activation (armed from
    // the window) starts a take once the input stayed at or above the threshold for the start time
    // and ends it after the stop time below it.
    double soundThresholdDb = -40.0;
    double soundStartSeconds = 0.5;
    double soundStopSeconds = 5.0;

    // The settings as stored; values out of range fall back to their defaults.
    static LongRunSettings read(const UserSettings &settings);
    // Stores those that differ from before (every one without it).
    void write(UserSettings &settings, const LongRunSettings *before = nullptr) const;

    friend bool operator==(const LongRunSettings &, const LongRunSettings &) = default;
};
