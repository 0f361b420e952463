#pragma once

#include <QString>

// The compressed file a saved take is turned into: MP3 through LAME (the default), FLAC or Opus.
// Each is made by its own program, started with an argument list like the others.
enum class CompressedFormat { Mp3, Flac, Opus };

namespace CompressedFormats {

// "MP3", "FLAC", "Opus": the name the windows show where they speak of the conversion.
QString name(CompressedFormat format);
// ".mp3", ".flac", ".opus"
QString extension(CompressedFormat format);
// The programs that make and read the format: "lame" both ways; "flac" both ways; "opusenc" and
// "opusdec".
QString encoderName(CompressedFormat format);
QString decoderName(CompressedFormat format);
// The Debian package that brings them: "lame", "flac", "opus-tools".
QString packageName(CompressedFormat format);

// As kept in the user settings: the name, case ignored; anything else is MP3.
CompressedFormat fromSetting(const QString &text);
QString toSetting(CompressedFormat format);

} // namespace CompressedFormats
