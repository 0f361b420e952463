/*
 * Builds and parses PCM WAVE headers. Small little-endian writers assemble the plain 44-byte RIFF
 * header, the 80-byte RF64 header with its ds64 sizes, or a spool header whose JUNK chunk keeps
 * ds64's room, and fileHeader and spoolHeader pick between them by size. write streams a header,
 * the samples from a device and an optional trailer into a QSaveFile, and only then commits it
 * through AtomicFile, so a failed save leaves the target alone. readHeader walks chunks from the
 * device's start up to "data", filling Info as it goes, and read wraps it for a whole file.
 */
#include "platform/audio/wavfile.h"

#include "platform/atomicfile.h"
#include "platform/desktop/savefilename.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace {

void putTag(QByteArray &out, const char *tag)
{
    out.append(tag, 4);
}

// Only the low 16 bits are written; isValid keeps every value passed here far below that limit.
void put16(QByteArray &out, quint32 value)
{
    char bytes[2];
    qToLittleEndian<quint16>(quint16(value), bytes);
    out.append(bytes, 2);
}

void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian<quint32>(value, bytes);
    out.append(bytes, 4);
}

void put64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian<quint64>(value, bytes);
    out.append(bytes, 8);
}

// Writes the 24-byte "fmt " chunk in the order readHeader decodes it at body offsets 0 to 14. For
// example, 48000 Hz stereo 16-bit gives blockAlign 4 and byteRate 192000.
void putFormatChunk(QByteArray &out, const WavFile::Format &format)
{
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, quint32(format.channels));
    put32(out, quint32(format.sampleRate));
    put32(out, quint32(format.byteRate()));
    put16(out, quint32(format.blockAlign()));
    put16(out, quint32(format.bitsPerSample));
}

quint16 get16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 get32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

quint64 get64(const char *p)
{
    return qFromLittleEndian<quint64>(p);
}

// Stores the text only when the caller asked for a reason, and returns false so that each failure
// path is a single return.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Accepts only the integer PCM widths the writers can describe. blockAlign and byteRate are
// derived from these fields: 24-bit stereo gives blockAlign 6.
bool WavFile::Format::isValid() const
{
    return sampleRate > 0 && sampleRate <= 768000 && channels >= 1 && channels <= 32 &&
           (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
}

QByteArray WavFile::header(const Format &format, qint64 dataSize)
{
    Q_ASSERT(format.isValid());
    Q_ASSERT(dataSize >= 0 && dataSize <= MaxDataSize);
    // An odd data chunk is followed by one pad byte, and the RIFF size must include it. For
    // example, dataSize 3 gives a RIFF size of 36 + 3 + 1 = 40.
    const quint32 pad = quint32(dataSize & 1);
    QByteArray out;
    out.reserve(HeaderSize);
    putTag(out, "RIFF");
    // 36 is the 44-byte header minus the 8 bytes of "RIFF" and the size field. MaxDataSize leaves
    // room for these bytes and the pad, so this value fits 32 bits.
    put32(out, quint32(36 + dataSize + pad));
    putTag(out, "WAVE");
    putFormatChunk(out, format);
    putTag(out, "data");
    put32(out, quint32(dataSize));
    return out;
}

QByteArray WavFile::rf64Header(const Format &format, qint64 dataSize)
{
    Q_ASSERT(format.isValid());
    Q_ASSERT(dataSize >= 0 && dataSize <= MaxRf64DataSize);
    const quint64 pad = quint64(dataSize & 1);
    QByteArray out;
    out.reserve(Rf64HeaderSize);
    putTag(out, "RF64");
    // 0xFFFFFFFF here and in the data chunk's size sends readers to the 64-bit sizes in ds64.
    put32(out, 0xFFFFFFFFu);
    putTag(out, "WAVE");
    putTag(out, "ds64");
    // The ds64 body is 28 bytes: three 64-bit fields (RIFF size, data size, sample count) and a
    // 32-bit table length.
    put32(out, quint32(Ds64ChunkSize - 8));
    // The RF64 size counts everything after the first 8 bytes: the remaining 72 header bytes, the
    // samples and their pad.
    put64(out, quint64(Rf64HeaderSize - 8 + dataSize) + pad);
    put64(out, quint64(dataSize));
    // Frame count is bytes divided by bytes per frame: 960000 bytes of 16-bit stereo are 240000
    // frames. qMax keeps the divisor at least 1.
    put64(out, quint64(dataSize / qMax(1, format.blockAlign())));
    put32(out, 0); // no table of other chunks' sizes
    putFormatChunk(out, format);
    putTag(out, "data");
    put32(out, 0xFFFFFFFFu);
    return out;
}

QByteArray WavFile::fileHeader(const Format &format, qint64 dataSize)
{
    // The cut-off is MaxDataSize, so the plain header is chosen exactly while its RIFF size, pad
    // included, fits 32 bits.
    return dataSize <= MaxDataSize ? header(format, dataSize) : rf64Header(format, dataSize);
}

QByteArray WavFile::spoolHeader(const Format &format, qint64 dataSize)
{
    Q_ASSERT(format.isValid());
    Q_ASSERT(dataSize >= 0 && dataSize <= MaxRf64DataSize);
    // The spool's RIFF size counts its 80-byte header minus 8, so it overflows 36 bytes sooner
    // than the plain header. Past 0xFFFFFFFF the RF64 header of the same length takes its place,
    // and the samples stay at offset 80.
    const qint64 riffSize = SpoolHeaderSize - 8 + dataSize + (dataSize & 1);
    if (riffSize > 0xFFFFFFFFLL)
        return rf64Header(format, dataSize);
    QByteArray out;
    out.reserve(SpoolHeaderSize);
    putTag(out, "RIFF");
    put32(out, quint32(riffSize));
    putTag(out, "WAVE");
    putTag(out, "JUNK");
    put32(out, quint32(Ds64ChunkSize - 8));
    // The JUNK body is zeros of ds64's 28-byte length, so rewriting it as ds64 later moves
    // nothing.
    out.append(QByteArray(Ds64ChunkSize - 8, '\0'));
    putFormatChunk(out, format);
    putTag(out, "data");
    put32(out, quint32(dataSize));
    return out;
}

// Each field holds UTF-8 text plus a terminating NUL, and its size counts that NUL. An odd value
// gets an uncounted pad byte so the next field starts even. For example, title "ab" gives size 3
// and one pad, 12 bytes in all.
QByteArray WavFile::infoChunk(const QString &title, const QDateTime &created, const QString &software)
{
    QByteArray body = "INFO";
    const auto field = [&body](const char *id, const QString &text) {
        const QByteArray value = text.toUtf8() + '\0';
        putTag(body, id);
        put32(body, quint32(value.size()));
        body += value;
        if (value.size() & 1)
            body += '\0';
    };
    field("INAM", title);
    if (created.isValid())
        field("ICRD", created.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    field("ISFT", software);
    QByteArray out;
    putTag(out, "LIST");
    // The LIST size counts "INFO" and every field with its pads, but not its own 8-byte tag and
    // size. The body is always even, so no outer pad follows.
    put32(out, quint32(body.size()));
    return out + body;
}

QByteArray WavFile::takeInfoChunk(const QString &path, const QDateTime &started)
{
    // The take is titled with its file name minus the extension, and its start time is recorded.
    return infoChunk(SaveFileName::withoutExtension(QFileInfo(path).fileName()), started, QStringLiteral("Vorlin"));
}

bool WavFile::write(const QString &path, const Format &format, QIODevice *data, qint64 dataSize,
                    QString *error, const QByteArray &trailer)
{
    if (!format.isValid())
        return fail(error, QStringLiteral("the recording format is not valid"));
    if (dataSize < 0 || dataSize > MaxRf64DataSize)
        return fail(error, QStringLiteral("the recording is too large for a WAV file"));
    // The system's file names are bytes up to the first NUL: a name with a NUL, or with text that
    // has no UTF-8 form, would be written under another, shorter or altered name.
    if (path.contains(QChar(0)) || QFile::decodeName(QFile::encodeName(path)) != path)
        return fail(error, QStringLiteral("the file name contains a character that no file name can hold"));

    // QSaveFile writes elsewhere and leaves path untouched until commit; returning without a
    // commit drops the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    auto writeAll = [&file](const char *bytes, qint64 size) { return file.write(bytes, size) == size; };

    // The RIFF size counts the trailer too; where that no longer fits 32 bits the file is RF64.
    const qint64 pad = dataSize & 1;
    // The trailer follows the samples inside the RIFF body, so it takes part in the choice. Data
    // just under MaxDataSize with a 100-byte trailer gets RF64, though fileHeader would pick the
    // plain header.
    const bool plain = 36 + dataSize + pad + trailer.size() <= 0xFFFFFFFFLL;
    QByteArray head = plain ? header(format, dataSize) : rf64Header(format, dataSize);
    // The headers count only the samples, so the trailer is added to the RIFF size at offset 4, or
    // to the ds64 RIFF size at offset 20 (12 bytes of RF64, size and WAVE, then the ds64 tag and
    // size).
    if (!trailer.isEmpty()) {
        if (plain)
            qToLittleEndian(quint32(36 + dataSize + pad + trailer.size()), head.data() + 4);
        else
            qToLittleEndian(quint64(Rf64HeaderSize - 8 + dataSize + pad + trailer.size()), head.data() + 20);
    }
    if (!writeAll(head.constData(), head.size()))
        return fail(error, file.errorString());

    // Copying in 256 KiB slices keeps memory fixed however long the take is.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 left = dataSize;
    while (left > 0) {
        // Reads never ask past dataSize, so extra bytes on the device are ignored. A short read
        // just loops again; zero or an error ends the save.
        const qint64 got = data->read(buffer.data(), qMin<qint64>(left, buffer.size()));
        if (got <= 0) {
            // Marks the save as abandoned; the temporary file is discarded when file goes out of
            // scope.
            file.cancelWriting();
            return fail(error, QStringLiteral("the recording could not be read back from its temporary "
                                              "file (%1)")
                                   .arg(data->errorString()));
        }
        // Blocks of zeros (digital silence, the holes of a sparse spool) are left as holes: the file
        // reads the same and a long silent take takes no room for its silence.
        const bool zeros =
            std::all_of(buffer.constData(), buffer.constData() + got, [](char c) { return c == 0; });
        if (zeros ? !file.seek(file.pos() + got) : !writeAll(buffer.constData(), got))
            return fail(error, file.errorString());
        left -= got;
    }
    // This is the pad byte the header already counted. It must come before the trailer so that the
    // trailer's chunks start at an even offset.
    if ((dataSize & 1) && !writeAll("\0", 1))
        return fail(error, file.errorString());
    if (!trailer.isEmpty() && !writeAll(trailer.constData(), trailer.size()))
        return fail(error, file.errorString());
    // A hole at the very end still counts in the file's size.
    if (file.size() < file.pos() && !file.resize(file.pos()))
        return fail(error, file.errorString());
    // The reason from AtomicFile::commit is handed on as the caller's error.
    QString reason;
    if (!AtomicFile::commit(file, &reason))
        return fail(error, reason);
    return true;
}

// Resetting first means no field of an earlier call survives into this one.
bool WavFile::readHeader(QIODevice *device, Info *info, QString *error)
{
    *info = Info();
    const QByteArray riff = device->read(12);
    if (riff.size() < 12 || !(riff.startsWith("RIFF") || riff.startsWith("RF64")) || riff.mid(8, 4) != "WAVE")
        return fail(error, QStringLiteral("not a RIFF/WAVE file"));
    info->rf64 = riff.startsWith("RF64");

    bool haveFormat = false;
    bool haveDs64 = false;
    qint64 ds64DataSize = 0;
    // Chunks are read until "data". Every other exit is a failure, so the device rests at the
    // first sample only on success.
    for (;;) {
        const QByteArray chunk = device->read(8);
        if (chunk.size() < 8)
            return fail(error, haveFormat ? QStringLiteral("the file has no \"data\" chunk")
                                          : QStringLiteral("the file has no \"fmt \" chunk"));
        const QByteArray id = chunk.left(4);
        const qint64 size = get32(chunk.constData() + 4);
        // Only the first ds64 of an RF64 file is taken. A later one, or one in a plain RIFF file,
        // falls to the skip branch.
        if (id == "ds64" && info->rf64 && !haveDs64) {
            // 28 is the smallest body that holds three 64-bit sizes and the table length; 4096
            // bounds the read.
            if (size < 28 || size > 4096)
                return fail(error, QStringLiteral("the \"ds64\" chunk has an impossible size"));
            // The body is read with its pad so the next chunk header lines up. Only a short body
            // is an error, not a missing final pad.
            const QByteArray ds64 = device->read(size + (size & 1));
            if (ds64.size() < size)
                return fail(error, QStringLiteral("the \"ds64\" chunk is truncated"));
            const quint64 dataSize = get64(ds64.constData() + 8);
            if (dataSize > quint64(MaxRf64DataSize))
                return fail(error, QStringLiteral("the \"ds64\" chunk states an impossible size"));
            ds64DataSize = qint64(dataSize);
            haveDs64 = true;
        } else if (id == "fmt ") {
            // Longer bodies (18, or 40 for the extensible form) are accepted; the fields come from
            // their first 16 bytes.
            if (size < 16 || size > 4096)
                return fail(error, QStringLiteral("the \"fmt \" chunk has an impossible size"));
            const QByteArray fmt = device->read(size + (size & 1));
            if (fmt.size() < size)
                return fail(error, QStringLiteral("the \"fmt \" chunk is truncated"));
            const char *p = fmt.constData();
            info->formatTag = get16(p);
            info->format.channels = get16(p + 2);
            // Clamped so that a stated rate above the int range cannot turn negative.
            info->format.sampleRate = int(qMin<quint32>(get32(p + 4), 0x7FFFFFFF));
            info->byteRate = get32(p + 8);
            info->blockAlign = get16(p + 12);
            info->format.bitsPerSample = get16(p + 14);
            if (info->formatTag == 0xFFFE && size >= 40)
                info->formatTag = get16(p + 24); // the first two bytes of the sub-format GUID
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return fail(error, QStringLiteral("the \"data\" chunk comes before the \"fmt \" chunk"));
            // The position is just past the data chunk's 8-byte header, where the samples start.
            info->dataOffset = device->pos();
            info->dataSize = size;
            if (info->rf64) {
                if (!haveDs64)
                    return fail(error, QStringLiteral("the RF64 file has no \"ds64\" chunk"));
                // Only the 0xFFFFFFFF marker defers to ds64; an RF64 file with a real 32-bit data
                // size keeps that size.
                if (size == 0xFFFFFFFF)
                    info->dataSize = ds64DataSize;
            }
            // On a seekable device, a stated size beyond the file's end is cut to what is present
            // and flagged, so a take cut short still reads. A sequential device keeps the stated
            // size.
            if (!device->isSequential()) {
                const qint64 present = device->size() - info->dataOffset;
                if (present < info->dataSize) {
                    info->dataSize = qMax<qint64>(0, present);
                    info->truncated = true;
                }
            }
            return true;
        } else {
            // Skip chunks we do not use (LIST, fact, ...); RIFF pads odd sizes to even.
            const qint64 skip = size + (size & 1);
            if (device->isSequential()) {
                if (device->read(skip).size() < skip)
                    return fail(error, QStringLiteral("the file ends inside a chunk"));
            } else if (!device->seek(device->pos() + skip) || device->pos() > device->size()) {
                return fail(error, QStringLiteral("the file ends inside a chunk"));
            }
        }
    }
}

// With a null samples, only the header is parsed. A truncated file already has dataSize cut to
// what is present, so the read succeeds with info->truncated set.
bool WavFile::read(const QString &path, Info *info, QByteArray *samples, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    if (!readHeader(&file, info, error))
        return false;
    if (samples) {
        *samples = file.read(info->dataSize);
        if (samples->size() != info->dataSize)
            return fail(error, QStringLiteral("the samples could not be read"));
    }
    return true;
}
