/*
 * Builds the argument lists for LAME, flac and opusenc and their decoders. It picks a decoder by
 * reading a file's first bytes, and reads a percentage out of one line of a tool's output. Every
 * path goes through asFileArgument. The two quality tables share clampedQuality, so any quality
 * outside 0..3 maps to the nearest end. Tags are written in each tool's own switch syntax, with
 * the date only when the recording time is valid.
 */
#include "convert/encodercommand.h"

#include "platform/desktop/savefilename.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace EncoderCommand {

namespace {

const QString kEncoder = QStringLiteral("Vorlin");

int clampedQuality(int quality)
{
    return qBound(0, quality, 3);
}

} // namespace

QString asFileArgument(const QString &path)
{
    // Only a leading '-' matters: "-take.wav" becomes "./-take.wav", while absolute paths and
    // other relative names pass unchanged.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

Tags tagsFor(const QString &output, const QDateTime &recorded)
{
    return {SaveFileName::withoutExtension(QFileInfo(output).fileName()), recorded};
}

QString dateText(const QDateTime &recorded)
{
    // Converted to local time first, so the tag shows the take's clock time, with no zone offset.
    return recorded.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

int flacLevel(int quality)
{
    static constexpr int Levels[] = {0, 3, 5, 8};
    // Quality 2 gives level 5, and 7 is clamped to 3 and gives level 8.
    return Levels[clampedQuality(quality)];
}

int opusBitrate(int quality)
{
    static constexpr int Rates[] = {32, 64, 96, 160};
    // Quality 1 gives 64 kb/s, and -1 is clamped to 0 and gives 32.
    return Rates[clampedQuality(quality)];
}

QStringList encodeArguments(CompressedFormat format, const QString &mp3Switches, int quality, const Tags *tags,
                            const QString &input, const QString &output)
{
    QStringList args;
    // dated needs both tags and a valid time, so an invalid QDateTime leaves out every date switch
    // in all three formats.
    const bool dated = tags && tags->recorded.isValid();
    switch (format) {
    case CompressedFormat::Mp3:
        // The MP3 switches arrive as one space-separated string. Empty parts are dropped, so a
        // double space adds no empty argument.
        args = mp3Switches.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (tags) {
            // ID3v2 only: a version 1 tag would cut the title to 30 bytes.
            args << QStringLiteral("--id3v2-only") << QStringLiteral("--tt") << tags->title;
            if (dated)
                args << QStringLiteral("--ty") << QString::number(tags->recorded.toLocalTime().date().year())
                     << QStringLiteral("--tv") << QStringLiteral("TDRC=") + dateText(tags->recorded);
            args << QStringLiteral("--tv") << QStringLiteral("TSSE=") + kEncoder;
        }
        args << asFileArgument(input) << asFileArgument(output);
        break;
    case CompressedFormat::Flac:
        // -f: the user has already said yes to replacing a file of that name.
        args << QStringLiteral("-%1").arg(flacLevel(quality)) << QStringLiteral("-f");
        if (tags) {
            args << QStringLiteral("-T") << QStringLiteral("TITLE=") + tags->title;
            if (dated)
                args << QStringLiteral("-T") << QStringLiteral("DATE=") + dateText(tags->recorded);
            args << QStringLiteral("-T") << QStringLiteral("ENCODER=") + kEncoder;
        }
        // flac takes its output after -o and the input last, the reverse of LAME and opusenc.
        args << QStringLiteral("-o") << asFileArgument(output) << asFileArgument(input);
        break;
    case CompressedFormat::Opus:
        args << QStringLiteral("--bitrate") << QString::number(opusBitrate(quality));
        if (tags) {
            args << QStringLiteral("--title") << tags->title;
            if (dated)
                args << QStringLiteral("--date") << dateText(tags->recorded);
            args << QStringLiteral("--comment") << QStringLiteral("ENCODER=") + kEncoder;
        }
        args << asFileArgument(input) << asFileArgument(output);
        break;
    }
    return args;
}

QStringList decodeArguments(CompressedFormat format, const QString &input, const QString &output)
{
    switch (format) {
    case CompressedFormat::Flac:
        return {QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("-o"), asFileArgument(output),
                asFileArgument(input)};
    case CompressedFormat::Opus:
        return {asFileArgument(input), asFileArgument(output)};
    case CompressedFormat::Mp3:
        break;
    }
    // LAME's decode switch and no preset: a preset would encode the MP3 again.
    return {QStringLiteral("--decode"), asFileArgument(input), asFileArgument(output)};
}

CompressedFormat formatOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CompressedFormat::Mp3;
    // 64 bytes cover the fLaC marker and, for Ogg, the 27-byte header plus a segment table of up
    // to 29 entries plus the 8 bytes of OpusHead. A longer table, a short file or an unopenable
    // one falls back to MP3.
    const QByteArray head = file.read(64);
    if (head.startsWith("fLaC"))
        return CompressedFormat::Flac;
    // An Ogg page's header is 27 bytes and its segment table as long as its 27th byte says; the
    // first packet of an Opus stream follows.
    if (head.startsWith("OggS") && head.size() > 27) {
        // For example, a segment count of 1 at byte 26 puts the first packet at byte 28.
        const int packet = 27 + quint8(head.at(26));
        if (head.mid(packet, 8) == "OpusHead")
            return CompressedFormat::Opus;
    }
    return CompressedFormat::Mp3;
}

int progressIn(CompressedFormat format, const QString &line)
{
    static const QRegularExpression lame(QStringLiteral("\\(\\s*(\\d{1,3})%\\)"));
    static const QRegularExpression flac(QStringLiteral("(\\d{1,3})% complete"));
    static const QRegularExpression opus(QStringLiteral("^\\[.\\]\\s+(\\d{1,3})%"));
    // MP3 uses LAME's pattern.
    const QRegularExpression &re =
        format == CompressedFormat::Flac ? flac : format == CompressedFormat::Opus ? opus : lame;
    const QRegularExpressionMatch m = re.match(line);
    // Up to three digits can match, so 999 is capped at 100. No match gives -1, which callers
    // treat as not a progress line.
    return m.hasMatch() ? qMin(100, m.captured(1).toInt()) : -1;
}

} // namespace EncoderCommand
