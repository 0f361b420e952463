#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

// RIFF/WAVE PCM files: the canonical 44-byte header the recorder writes, a safe writer (a
// temporary file beside the target, renamed into place only when complete) and a defensive reader
// of headers written by other programs (extra chunks, odd sizes, truncated files).
//
// Sample data beyond what a RIFF size field can count (MaxDataSize, about 4 GiB) is written as RF64
// (EBU Tech 3306): "RF64" in place of "RIFF", 0xFFFFFFFF in the 32-bit sizes and a "ds64" chunk
// after "WAVE" with the 64-bit sizes. A take's spool keeps a "JUNK" chunk of the size of "ds64" in
// that place from the start, so that it can turn into RF64 while it grows without moving its
// audio; every reader skips "JUNK".
class WavFile
{
public:
    struct Format {
        int sampleRate = 0;
        int channels = 0;
        int bitsPerSample = 0;

        int blockAlign() const { return channels * ((bitsPerSample + 7) / 8); }
        qint64 byteRate() const { return qint64(blockAlign()) * sampleRate; }
        // A PCM format this class can describe in a header.
        bool isValid() const;

        friend bool operator==(const Format &, const Format &) = default;
    };

    struct Info {
        int formatTag = 0; // 1 = PCM; 0xFFFE (extensible) reports its sub-format's tag here
        Format format;
        int blockAlign = 0;     // as stated in the file
        qint64 byteRate = 0;    // as stated in the file
        qint64 dataOffset = 0;  // where the samples start
        qint64 dataSize = 0;    // bytes of samples actually present
        bool truncated = false; // the "data" chunk claims more bytes than the file holds
        bool rf64 = false;      // an RF64 file: its sizes are in its "ds64" chunk
    };

    static constexpr qint64 HeaderSize = 44;
    // The largest sample data a RIFF size field can account for.
    static constexpr qint64 MaxDataSize = 0xFFFFFFFFLL - 36 - 1;
    // "ds64" with its 64-bit RIFF size, data size and sample count and an empty table; its "JUNK"
    // stand-in has the same size.
    static constexpr qint64 Ds64ChunkSize = 8 + 28;
    // The header of an RF64 file and of a spool: RIFF/RF64, "JUNK"/"ds64", "fmt ", "data".
    static constexpr qint64 Rf64HeaderSize = HeaderSize + Ds64ChunkSize;
    static constexpr qint64 SpoolHeaderSize = Rf64HeaderSize;
    // The most sample data an RF64 file may hold here (far beyond any disk).
    static constexpr qint64 MaxRf64DataSize = 0x3FFFFFFFFFFFFFFFLL;

    // The canonical header for dataSize bytes of PCM samples (0 <= dataSize <= MaxDataSize). Its
    // RIFF size counts the pad byte that must follow an odd-sized "data" chunk.
    static QByteArray header(const Format &format, qint64 dataSize);
    // The 80-byte RF64 header for dataSize bytes (any size up to MaxRf64DataSize).
    static QByteArray rf64Header(const Format &format, qint64 dataSize);
    // The header a file of dataSize bytes is saved with: the canonical one while it can count them,
    // otherwise the RF64 one.
    static QByteArray fileHeader(const Format &format, qint64 dataSize);
    // A spool's header (SpoolHeaderSize bytes, audio at the same offset whatever the size): RIFF
    // with a "JUNK" chunk while the RIFF size can count the file, RF64 beyond.
    static QByteArray spoolHeader(const Format &format, qint64 dataSize);

    // Writes header and exactly dataSize bytes read from data to path. The file appears under its
    // name only when complete: on failure nothing is left at path (an existing file is untouched)
    // and error tells why. The path is used whole; one the file system cannot name exactly (a NUL
    // character, broken UTF-16) is refused rather than written elsewhere.
    // trailer, when given, is whole chunks written after the samples (a LIST/INFO chunk) and
    // counted in the RIFF size.
    [[nodiscard]] static bool write(const QString &path, const Format &format, QIODevice *data, qint64 dataSize,
                      QString *error = nullptr, const QByteArray &trailer = {});

    // A "LIST" chunk of type "INFO" naming the recording: INAM title, ICRD created (local time,
    // "2024-05-01T09:30:00"; left out when invalid), ISFT software. Texts in UTF-8.
    static QByteArray infoChunk(const QString &title, const QDateTime &created, const QString &software);
    // The chunk of a take saved to path: its file name without the extension, started, "Vorlin".
    static QByteArray takeInfoChunk(const QString &path, const QDateTime &started);

    // Reads the header (RIFF or RF64) from the start of device and leaves the device at the first
    // sample.
    static bool readHeader(QIODevice *device, Info *info, QString *error = nullptr);
    // Reads a whole file's header and samples (for tests and small files).
    static bool read(const QString &path, Info *info, QByteArray *samples, QString *error = nullptr);
};
