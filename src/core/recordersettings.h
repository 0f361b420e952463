#pragma once

#include "core/recordingformat.h"

#include <QString>

// The options the recorder reads (and the one it clears). The options store lives above the
// recorder, so a small adapter over it implements this; tests use the same adapter.
class RecorderSettings
{
public:
    virtual ~RecorderSettings() = default;

    virtual RecordingFormat recordingFormat() const = 0;
    // OptUnattended: an unattended run is on.
    virtual bool unattended() const = 0;
    // Stop ends an unattended run by clearing OptUnattended, with the same change effect as
    // unticking it.
    virtual void clearUnattended() = 0;
    // OptOutputWav and OptOutputMp3: what Save writes.
    virtual bool outputWav() const = 0;
    virtual bool outputMp3() const = 0;
    // The encoder switches of the chosen MP3 quality, e.g. "--preset hifi ".
    virtual QString encoderPreset() const = 0;
    // Where the save dialog starts.
    virtual QString programDir() const = 0;
};
