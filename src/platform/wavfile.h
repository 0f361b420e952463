#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// RIFF/WAVE PCM files: the canonical 44-byte header the recorder writes, a safe writer (a
// temporary file beside the target, renamed into place only when complete) and a defensive reader
// of headers written by other programs (extra chunks, odd sizes, truncated files).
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
    };

    static constexpr qint64 HeaderSize = 44;
    // The largest sample data a RIFF size field can account for.
    static constexpr qint64 MaxDataSize = 0xFFFFFFFFLL - 36 - 1;

    // The canonical header for dataSize bytes of PCM samples (0 <= dataSize <= MaxDataSize). Its
    // RIFF size counts the pad byte that must follow an odd-sized "data" chunk.
    static QByteArray header(const Format &format, qint64 dataSize);

    // Writes header and exactly dataSize bytes read from data to path. The file appears under its
    // name only when complete: on failure nothing is left at path (an existing file is untouched)
    // and error tells why. The path is used whole; one the file system cannot name exactly (a NUL
    // character, broken UTF-16) is refused rather than written elsewhere.
    static bool write(const QString &path, const Format &format, QIODevice *data, qint64 dataSize,
                      QString *error = nullptr);

    // Reads the header from the start of device and leaves the device at the first sample.
    static bool readHeader(QIODevice *device, Info *info, QString *error = nullptr);
    // Reads a whole file's header and samples (for tests and small files).
    static bool read(const QString &path, Info *info, QByteArray *samples, QString *error = nullptr);
};
