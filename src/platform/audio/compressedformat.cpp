/*
 * Maps each compressed format to its display name, extension, encoder, decoder and package through
 * one table; each accessor finds the format's row and turns the chosen field into a QString, and
 * settings text is matched against the names.
 */
#include "platform/audio/compressedformat.h"

namespace {

struct Entry {
    CompressedFormat format;
    const char *name;
    const char *extension;
    const char *encoder;
    const char *decoder;
    const char *package;
};

constexpr Entry Entries[] = {
    {CompressedFormat::Mp3, "MP3", ".mp3", "lame", "lame", "lame"},
    {CompressedFormat::Flac, "FLAC", ".flac", "flac", "flac", "flac"},
    {CompressedFormat::Opus, "Opus", ".opus", "opusenc", "opusdec", "opus-tools"},
};

// A format with no row falls back to the first row, MP3, so a lookup always yields a row.
const Entry &entry(CompressedFormat format)
{
    for (const Entry &e : Entries)
        if (e.format == format)
            return e;
    return Entries[0];
}

} // namespace

namespace CompressedFormats {

QString name(CompressedFormat format)
{
    return QString::fromLatin1(entry(format).name);
}

QString extension(CompressedFormat format)
{
    return QString::fromLatin1(entry(format).extension);
}

QString encoderName(CompressedFormat format)
{
    return QString::fromLatin1(entry(format).encoder);
}

QString decoderName(CompressedFormat format)
{
    return QString::fromLatin1(entry(format).decoder);
}

QString packageName(CompressedFormat format)
{
    return QString::fromLatin1(entry(format).package);
}

CompressedFormat fromSetting(const QString &text)
{
    const QString t = text.trimmed();
    // Example: " flac " trims to "flac" and matches FLAC; "ogg" or an empty text matches no name
    // and gives MP3.
    for (const Entry &e : Entries)
        if (t.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return e.format;
    return CompressedFormat::Mp3;
}

QString toSetting(CompressedFormat format)
{
    return name(format);
}

} // namespace CompressedFormats
