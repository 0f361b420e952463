/*
 * Reads and writes one line of comma-separated fields. parse takes the first line of a byte
 * buffer, drops a UTF-8 byte order mark, and cuts the line into typed Fields. read feeds parse at
 * most MaxReadBytes of a regular file, and the typed getters turn a field of the wrong kind or out
 * of range into nullopt. In the other direction, the Field factories and operator<< build a
 * record, toBytes renders it, and write hands those bytes to AtomicFile only when rendering worked
 * and the target is no link and no non-file. singleText serves both fromSingle and toBytes, so a
 * single-precision number is written the same way each time.
 */
#include "core/recordfile.h"

#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

// Only space and tab are skipped before a field; any other whitespace ahead of a quote keeps that
// field from being read as a text.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Classifies an unquoted token, after trimming, as Empty, a case-insensitive #TRUE# or #FALSE#, a
// plain decimal number, or Malformed; " 1.5e3 " gives Number 1500 with text "1.5e3", while "12abc"
// and "0x10" are Malformed.
RecordFile::Field classifyToken(const QString &raw)
{
    using Field = RecordFile::Field;
    static const QRegularExpression numberPattern(
        QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));

    const QString token = raw.trimmed();
    Field f;
    f.text = token;
    if (token.isEmpty()) {
        f.kind = Field::Kind::Empty;
    } else if (token.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0) {
        f.kind = Field::Kind::Boolean;
        f.boolean = true;
    } else if (token.compare(QLatin1String("#FALSE#"), Qt::CaseInsensitive) == 0) {
        f.kind = Field::Kind::Boolean;
        f.boolean = false;
    } else if (numberPattern.match(token).hasMatch()) {
        bool ok = false;
        const double value = token.toDouble(&ok);
        // A token such as 1e999 matches the pattern but does not convert to a finite double, so it
        // becomes Malformed rather than a huge number.
        if (ok && std::isfinite(value)) {
            f.kind = Field::Kind::Number;
            f.number = value;
        } else {
            f.kind = Field::Kind::Malformed;
        }
    } else {
        f.kind = Field::Kind::Malformed;
    }
    return f;
}

} // namespace

RecordFile::Field RecordFile::Field::fromText(const QString &text)
{
    Field f;
    f.kind = Kind::Text;
    f.text = text;
    return f;
}

RecordFile::Field RecordFile::Field::fromBool(bool value)
{
    Field f;
    f.kind = Kind::Boolean;
    f.boolean = value;
    return f;
}

// The decimal text is kept alongside the number; toBytes writes from number, not from text.
RecordFile::Field RecordFile::Field::fromInt(qint64 value)
{
    Field f;
    f.kind = Kind::Number;
    f.number = double(value);
    f.text = QString::number(value);
    return f;
}

// The single flag makes toBytes write the value through singleText rather than as an integer, so
// 2.5f is written "2.5", not "2".
RecordFile::Field RecordFile::Field::fromSingle(float value)
{
    Field f;
    f.kind = Kind::Number;
    f.number = double(value);
    f.single = true;
    f.text = singleText(value);
    return f;
}

RecordFile::RecordFile(QList<Field> fields) : m_fields(std::move(fields)) {}

RecordFile RecordFile::parse(QByteArrayView bytes)
{
    // The line ends at the first CR or LF, so a lone CR ends it just as CR LF does; everything
    // after it is ignored.
    qsizetype end = 0;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    QByteArrayView lineBytes = bytes.first(end);
    // The byte order mark is dropped before decoding, so the first field of a file saved with one
    // still reads as a text or a number.
    if (lineBytes.startsWith("\xEF\xBB\xBF"))
        lineBytes = lineBytes.sliced(3);
    const QString line = QString::fromUtf8(lineBytes);

    RecordFile record;
    if (line.isEmpty())
        return record;

    // Every pass consumes at least one character or ends the loop, so garbage cannot hang it.
    qsizetype pos = 0;
    const qsizetype n = line.size();
    while (true) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        if (pos < n && line[pos] == u'"') {
            const qsizetype close = line.indexOf(u'"', pos + 1);
            if (close < 0) {
                // A text cut off before its closing quote is a damaged field, not a text.
                Field f;
                f.kind = Field::Kind::Malformed;
                f.text = line.mid(pos);
                record.m_fields << f;
                break;
            }
            // For the input "abc" x, 5 this gives Text "abc"; the " x" is skipped up to the comma,
            // and the next pass reads " 5" as Number 5.
            record.m_fields << Field::fromText(line.mid(pos + 1, close - pos - 1));
            // Whatever stands between the closing quote and the next comma is skipped.
            const qsizetype comma = line.indexOf(u',', close + 1);
            if (comma < 0)
                break;
            pos = comma + 1;
        } else {
            // An unquoted field runs to the next comma, so a trailing comma adds a final Empty
            // field: 1,2, gives Number, Number, Empty.
            const qsizetype comma = line.indexOf(u',', pos);
            record.m_fields << classifyToken(line.mid(pos, comma < 0 ? -1 : comma - pos));
            if (comma < 0)
                break;
            pos = comma + 1;
        }
    }
    return record;
}

std::optional<RecordFile> RecordFile::read(const QString &path)
{
    // Only regular files: opening a FIFO or a device named like a settings file would block or
    // never end.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A longer first line is parsed as cut at this limit, and its last field holds only what fit.
    const QByteArray bytes = file.read(MaxReadBytes);
    return parse(bytes);
}

QByteArray RecordFile::toBytes() const
{
    QByteArray out;
    bool first = true;
    for (const Field &f : m_fields) {
        if (!first)
            out += ',';
        first = false;
        switch (f.kind) {
        case Field::Kind::Text:
            // One unwritable text empties the whole output, and write() then refuses to write
            // anything.
            if (!isWritableText(f.text))
                return {};
            out += '"';
            out += f.text.toUtf8();
            out += '"';
            break;
        case Field::Kind::Boolean:
            out += f.boolean ? "#TRUE#" : "#FALSE#";
            break;
        case Field::Kind::Number:
            // A number that is not single is cast to qint64, so 2.9 is written "2".
            if (f.single)
                out += singleText(float(f.number)).toLatin1();
            else
                out += QByteArray::number(qint64(f.number));
            break;
        case Field::Kind::Empty:
            break;
        case Field::Kind::Absent:
        case Field::Kind::Malformed:
            return {};
        }
    }
    // CR LF is added even when there are no fields, so an empty record renders as a bare line
    // break, which write() accepts.
    out += "\r\n";
    return out;
}

bool RecordFile::write(const QString &path) const
{
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return false;
    // As read() takes only regular files, write() replaces only them: a link would have the
    // settings written wherever it points, and a FIFO, device or folder is nobody's settings file.
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return false;
    return AtomicFile::write(path, bytes);
}

// Fields are numbered from 1; 0, a negative number or one past the end gives a default Field,
// whose kind is Absent.
RecordFile::Field RecordFile::field(int n) const
{
    if (n < 1 || n > m_fields.size())
        return {};
    return m_fields.at(n - 1);
}

std::optional<QString> RecordFile::text(int n) const
{
    const Field f = field(n);
    if (f.kind != Field::Kind::Text)
        return std::nullopt;
    return f.text;
}

std::optional<bool> RecordFile::boolean(int n) const
{
    const Field f = field(n);
    if (f.kind != Field::Kind::Boolean)
        return std::nullopt;
    return f.boolean;
}

std::optional<double> RecordFile::number(int n) const
{
    const Field f = field(n);
    if (f.kind != Field::Kind::Number)
        return std::nullopt;
    return f.number;
}

// 2.5 rounds to 2 and 3.5 to 4; with the default bounds, 3e9 lies outside the qint32 range and
// gives nullopt. A Text field holding digits is not a number here.
std::optional<qint64> RecordFile::integer(int n, qint64 min, qint64 max) const
{
    const std::optional<double> value = number(n);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(*value); // the default rounding mode: halves to even
    if (rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return qint64(rounded);
}

RecordFile &RecordFile::operator<<(const Field &field)
{
    m_fields << field;
    return *this;
}

// Zero and non-finite values are both written "0"; any other value gets %g with seven significant
// digits, uppercased so that an exponent reads "E", as in "1E-10", which classifyToken reads back.
QString RecordFile::singleText(float value)
{
    if (!std::isfinite(value) || value == 0.0f)
        return QStringLiteral("0");
    return QString::number(double(value), 'g', 7).toUpper();
}

bool RecordFile::isWritableText(const QString &text)
{
    return !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n');
}
