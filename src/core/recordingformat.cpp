/*
 * Builds the readout from rate, bits and channels, in that order, with a leading space.
 */
#include "core/recordingformat.h"

QString RecordingFormat::formatLine() const
{
    return QStringLiteral(" Samples:") + QString::number(sampleRate) + QStringLiteral(" ") +
           QStringLiteral("Bits:") + QString::number(bitsPerSample) + QStringLiteral(" Channels:") +
           QString::number(channels);
}
