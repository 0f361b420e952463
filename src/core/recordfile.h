#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <limits>
#include <optional>

// One line of comma-separated fields in the "write" record format that every settings file and
// every profile uses: texts in double quotes with nothing escaped (a text ends at the next double
// quote), truth values as #TRUE# and #FALSE#, numbers in plain decimal with "." as the decimal
// point, CR LF at the end.
//
// The reader never trusts the file: it reads at most MaxReadBytes, looks only at the first line,
// and reports every field it cannot read (missing, empty, malformed, of another kind, out of the
// caller's range) as absent, so that the caller falls back to 0, an empty text or a default.
// Fields are numbered from 1, as the file formats number them.
class RecordFile
{
public:
    struct Field {
        enum class Kind { Absent, Empty, Text, Boolean, Number, Malformed };

        Kind kind = Kind::Absent;
        QString text; // Text: the text; Number and Malformed: the token as read
        bool boolean = false;
        double number = 0;
        bool single = false; // a Number written the way a single-precision value is written

        static Field fromText(const QString &text);
        static Field fromBool(bool value);
        static Field fromInt(qint64 value);
        static Field fromSingle(float value);
    };

    // A record line longer than this is cut here; real records are a few hundred bytes.
    static constexpr qint64 MaxReadBytes = 64 * 1024;

    RecordFile() = default;
    explicit RecordFile(QList<Field> fields);

    // Splits the first line of `bytes` (up to the first CR or LF) into fields. An empty line has
    // no fields.
    static RecordFile parse(QByteArrayView bytes);
    // The first line of the file at `path`; nullopt when it is not a regular file or cannot be opened.
    static std::optional<RecordFile> read(const QString &path);

    // The record as written: fields joined by commas, CR LF at the end. Empty when a text holds
    // a double quote or a line break (the format cannot carry them) or a field was never set.
    QByteArray toBytes() const;
    // Writes the record through a temporary file renamed into place, so a crash or a full disk
    // never leaves a truncated file; false when nothing was written.
    [[nodiscard]] bool write(const QString &path) const;

    qsizetype count() const { return m_fields.size(); }
    const QList<Field> &fields() const { return m_fields; }
    Field field(int n) const;

    // Typed access to field n; nullopt when the field is absent or not of that kind.
    std::optional<QString> text(int n) const;
    std::optional<bool> boolean(int n) const;
    std::optional<double> number(int n) const;
    // A number rounded to the nearest integer (halves to even); nullopt outside [min, max].
    std::optional<qint64> integer(int n, qint64 min = std::numeric_limits<qint32>::min(),
                                  qint64 max = std::numeric_limits<qint32>::max()) const;

    RecordFile &operator<<(const Field &field);

    // A single-precision number as the "write" statement writes it: whole values without a
    // decimal point, others with "." and up to seven significant digits, no leading blank.
    static QString singleText(float value);
    // Whether a text can be written as a field (no double quote, CR or LF).
    static bool isWritableText(const QString &text);

private:
    QList<Field> m_fields;
};
