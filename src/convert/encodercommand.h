#pragma once

#include "platform/audio/compressedformat.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The argument lists of the three encoders and their decoders, built without a shell: every path
// is one argument, a path that begins with "-" is written "./-…" so that it cannot read as a switch.
namespace EncoderCommand {

// What a compressed file says about itself: its title (the file name without its extension), when
// the take started, and the program that made it ("Vorlin").
struct Tags {
    QString title;
    QDateTime recorded;
};
// The tags of output, recorded at the given time (its local time).
Tags tagsFor(const QString &output, const QDateTime &recorded);
// "2024-05-01T09:30:00", the take's local time.
QString dateText(const QDateTime &recorded);

// The four qualities of the quality list ("Poor", "Medium", "Good", "Best" = 0..3) for the two
// formats that do not take LAME's switches: FLAC's compression level (the sound is the same at
// every level, the file smaller at the higher ones) and Opus's bitrate in kb/s, from speech to music.
int flacLevel(int quality);
int opusBitrate(int quality);

// The encoder's arguments for input (a WAV file) to output. MP3: LAME's switches (the chosen
// quality's preset), with ID3v2 tags when tags is given; FLAC and Opus: the quality's level or
// bitrate, always with Vorbis comments.
QStringList encodeArguments(CompressedFormat format, const QString &mp3Switches, int quality, const Tags *tags,
                            const QString &input, const QString &output);
// The decoder's arguments for input (a file of format) to output (a WAV file).
QStringList decodeArguments(CompressedFormat format, const QString &input, const QString &output);
// The format of a compressed file by its first bytes: FLAC ("fLaC"), Opus (an Ogg stream that
// begins "OpusHead"); anything else is left to LAME as MP3.
CompressedFormat formatOfFile(const QString &path);

// The progress (0..100) in one line of the encoder's or decoder's output, or -1: LAME's
// "( 53%)", flac's "53% complete", opusenc's "[-] 53% …".
int progressIn(CompressedFormat format, const QString &line);

// A path beginning with "-" would read as a switch; "./" keeps it a file name.
QString asFileArgument(const QString &path);

} // namespace EncoderCommand
