#pragma once

#include <QString>
#include <QtGlobal>

// The recording format of the chosen quality row: sample rate, channels and bits per sample.
struct RecordingFormat {
    qint32 sampleRate = 44100;
    qint32 channels = 2;
    qint32 bitsPerSample = 16;

    // The format line of LCD2 line 3, e.g. " Samples:44100 Bits:16 Channels:2": the recorder's
    // readout and the options' panel refresh both write it.
    QString formatLine() const;

    friend bool operator==(const RecordingFormat &, const RecordingFormat &) = default;
};
