#pragma once

#include <QtGlobal>

// The recording format of the chosen quality row: sample rate, channels and bits per sample.
struct RecordingFormat
{
    qint32 sampleRate = 44100;
    qint32 channels = 2;
    qint32 bitsPerSample = 16;

    friend bool operator==(const RecordingFormat &, const RecordingFormat &) = default;
};
