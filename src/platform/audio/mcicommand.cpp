/*
 * Turns one command string of the waveaudio device into an MciCommand and gives the plain text of
 * each result code. parse() splits off the verb and the device name, handles "save" by taking the
 * rest of the raw text as the path, and otherwise splits the rest into blank-separated tokens for
 * a per-verb parser. Each per-verb parser takes the command by value, fills its fields, and
 * returns at the first problem through failed(), which sets a result code and a detail text.
 * Fields parsed before that problem stay filled.
 */
#include "platform/audio/mcicommand.h"

#include <QStringList>

#include <limits>

namespace Mci {

// Any code that is not a known Result falls to the default case, which gives a generic text with
// the number.
QString resultText(int code)
{
    switch (code) {
    case Ok:
        return QStringLiteral("The command succeeded.");
    case UnknownCommand:
        return QStringLiteral("The recording device does not know this command.");
    case BadParameter:
        return QStringLiteral("A parameter of the command is missing, not understood or not supported.");
    case DeviceNotOpen:
        return QStringLiteral("The recording device named in the command is not open.");
    case DeviceAlreadyOpen:
        return QStringLiteral("A recording device is already open under this alias.");
    case NotAllowedNow:
        return QStringLiteral("The recording device cannot do this in its present state.");
    case NoSoundServer:
        return QStringLiteral("The sound server cannot be reached, so nothing can be recorded or played.");
    case NoSource:
        return QStringLiteral("The recording source is not available.");
    case CaptureInterrupted:
        return QStringLiteral("Recording stopped because the recording source or the sound server went "
                              "away; the audio recorded until then is kept.");
    case FileNotWritten:
        return QStringLiteral("The file could not be written; the recording is still held and can be "
                              "saved elsewhere.");
    case TakeStorageFailed:
        return QStringLiteral("The recording could not be stored in the temporary folder.");
    case TakeTooLarge:
        return QStringLiteral("Recording stopped because the take reached the largest size a WAV file "
                              "can hold (4 GB).");
    case DeviceFailure:
        return QStringLiteral("The sound server refused the request or did not answer in time.");
    case PlaybackInterrupted:
        return QStringLiteral("Playback stopped because the sound server or the output device went away; "
                              "the recording is still held.");
    case TakeEndBySize:
        return QStringLiteral("Recording stopped because the take reached its set size.");
    case TakeEndByLength:
        return QStringLiteral("Recording stopped because the take reached its set length.");
    case TakeEndBySilence:
        return QStringLiteral("Recording stopped because the input stayed silent for the set time.");
    default:
        return QStringLiteral("Unknown error %1 of the recording device.").arg(code);
    }
}

} // namespace Mci

namespace {

// One blank-separated word of the command string, with its end offset so that the caller can go on
// scanning from just after it.
struct Token {
    QString text;
    qsizetype end = 0; // index just after the token in the command string
};

// Splits text from index from into words separated by any run of QChar::isSpace characters,
// stopping after maxTokens words. For example, "  play  cap" from 0 gives "play" (end 6) and "cap"
// (end 11).
QList<Token> tokenize(const QString &text, qsizetype from, qsizetype maxTokens)
{
    QList<Token> tokens;
    qsizetype i = from;
    const qsizetype n = text.size();
    // The limit lets parse() read only the verb and the device name before deciding how to treat
    // the rest.
    while (i < n && tokens.size() < maxTokens) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        tokens.append({text.mid(start, i - start), i});
    }
    return tokens;
}

// All keywords, verbs and reserved device names are compared case-insensitively through this, so
// "OPEN", "Open" and "open" are the same.
bool same(const QString &token, QLatin1String keyword)
{
    return token.compare(keyword, Qt::CaseInsensitive) == 0;
}

// A plain non-negative decimal number: digits only, no sign, no blanks, no overflow.
std::optional<qint64> decimal(const QString &token)
{
    // At most 12 digits keeps the value at or below 999999999999, far inside qint64, so the
    // accumulation below cannot overflow.
    if (token.isEmpty() || token.size() > 12)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : token) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Takes the command by value and returns it with the error set, so whatever was parsed before the
// failure is still in the result.
MciCommand failed(MciCommand command, int result, const QString &detail)
{
    command.result = result;
    command.detail = detail;
    return command;
}

// Maps the first word to a Verb by a linear search of the table; a word not in the table gives
// Verb::None, which parse() reports as an unknown command.
MciCommand::Verb verbOf(const QString &word)
{
    using V = MciCommand::Verb;
    static const struct {
        const char *name;
        V verb;
    } verbs[] = {{"open", V::Open}, {"close", V::Close}, {"set", V::Set},       {"record", V::Record},
                 {"stop", V::Stop}, {"play", V::Play},   {"status", V::Status}, {"save", V::Save}};
    for (const auto &v : verbs) {
        if (same(word, QLatin1String(v.name)))
            return v.verb;
    }
    return V::None;
}

// Accepts only "open new" followed by keyword/value pairs in any order. For example, "open new
// type waveaudio alias capture" gives deviceType "waveaudio" and alias "capture".
MciCommand parseOpen(MciCommand c, const QList<Token> &rest)
{
    if (!same(c.device, QLatin1String("new")))
        return failed(
            c, Mci::BadParameter,
            QStringLiteral("only a new, empty recording can be opened (\"open new ...\"), not \"%1\"")
                .arg(c.device));
    // Steps two tokens at a time; an odd token left at the end is a keyword without its value.
    for (qsizetype i = 0; i < rest.size(); i += 2) {
        const QString &key = rest.at(i).text;
        if (i + 1 >= rest.size())
            return failed(c, Mci::BadParameter, QStringLiteral("\"%1\" needs a value").arg(key));
        const QString &value = rest.at(i + 1).text;
        if (same(key, QLatin1String("type"))) {
            if (!c.deviceType.isEmpty())
                return failed(c, Mci::BadParameter, QStringLiteral("\"type\" is given twice"));
            c.deviceType = value;
        } else if (same(key, QLatin1String("alias"))) {
            if (!c.alias.isEmpty())
                return failed(c, Mci::BadParameter, QStringLiteral("\"alias\" is given twice"));
            c.alias = value;
        } else {
            return failed(c, Mci::BadParameter, QStringLiteral("unknown keyword \"%1\"").arg(key));
        }
    }
    // The required keywords and the allowed type are checked only after every pair has been read,
    // so their order in the string does not matter.
    if (c.deviceType.isEmpty())
        return failed(c, Mci::BadParameter,
                      QStringLiteral("the device type is missing (\"type waveaudio\")"));
    if (!same(c.deviceType, QLatin1String("waveaudio")))
        return failed(
            c, Mci::BadParameter,
            QStringLiteral("unsupported device type \"%1\"; only waveaudio is available").arg(c.deviceType));
    if (c.alias.isEmpty())
        return failed(c, Mci::BadParameter,
                      QStringLiteral("a new device needs an alias (\"alias capture\")"));
    // "all" and "new" already mean something as device names, so using them as an alias would make
    // later commands ambiguous.
    if (same(c.alias, QLatin1String("all")) || same(c.alias, QLatin1String("new")))
        return failed(c, Mci::BadParameter, QStringLiteral("\"%1\" cannot be an alias").arg(c.alias));
    return c;
}

// Each keyword is followed by one decimal number, except "time format", which takes three tokens.
// For example, "set cap channels 2 time format ms" sets channels to 2 and timeFormat to
// Milliseconds.
MciCommand parseSet(MciCommand c, const QList<Token> &rest)
{
    if (rest.isEmpty())
        return failed(c, Mci::BadParameter, QStringLiteral("nothing to set"));
    for (qsizetype i = 0; i < rest.size();) {
        const QString &key = rest.at(i).text;
        if (same(key, QLatin1String("time"))) {
            // "time" must be followed by both "format" and a value, so at least two more tokens
            // are needed.
            if (i + 2 >= rest.size() || !same(rest.at(i + 1).text, QLatin1String("format")))
                return failed(c, Mci::BadParameter,
                              QStringLiteral("\"time format\" needs ms, bytes or samples"));
            if (c.timeFormat)
                return failed(c, Mci::BadParameter, QStringLiteral("\"time format\" is given twice"));
            const QString &value = rest.at(i + 2).text;
            if (same(value, QLatin1String("ms")) || same(value, QLatin1String("milliseconds")))
                c.timeFormat = MciCommand::TimeFormat::Milliseconds;
            else if (same(value, QLatin1String("bytes")))
                c.timeFormat = MciCommand::TimeFormat::Bytes;
            else if (same(value, QLatin1String("samples")))
                c.timeFormat = MciCommand::TimeFormat::Samples;
            else
                return failed(c, Mci::BadParameter, QStringLiteral("unknown time format \"%1\"").arg(value));
            i += 3;
            continue;
        }
        // Points at the optional field the keyword names, so the duplicate and number checks below
        // serve all five numeric keywords.
        std::optional<qint64> *field = nullptr;
        if (same(key, QLatin1String("samplespersec")))
            field = &c.samplesPerSec;
        else if (same(key, QLatin1String("channels")))
            field = &c.channels;
        else if (same(key, QLatin1String("bitspersample")))
            field = &c.bitsPerSample;
        else if (same(key, QLatin1String("alignment")))
            field = &c.alignment;
        else if (same(key, QLatin1String("bytespersec")))
            field = &c.bytesPerSec;
        else
            return failed(c, Mci::BadParameter, QStringLiteral("unknown keyword \"%1\"").arg(key));
        // A field that already holds a value means the keyword came twice; this is checked before
        // the value is read.
        if (field->has_value())
            return failed(c, Mci::BadParameter, QStringLiteral("\"%1\" is given twice").arg(key));
        if (i + 1 >= rest.size())
            return failed(c, Mci::BadParameter, QStringLiteral("\"%1\" needs a number").arg(key));
        *field = decimal(rest.at(i + 1).text);
        // decimal() rejects signs, other characters and more than 12 digits, leaving the field
        // empty.
        if (!field->has_value())
            return failed(
                c, Mci::BadParameter,
                QStringLiteral("\"%1\" is not a valid value for \"%2\"").arg(rest.at(i + 1).text, key));
        i += 2;
    }
    return c;
}

// Takes exactly one status item, which is two words for "time format"; any word after it is an
// error.
MciCommand parseStatus(MciCommand c, const QList<Token> &rest)
{
    using S = MciCommand::StatusItem;
    if (rest.isEmpty())
        return failed(c, Mci::BadParameter, QStringLiteral("the status item is missing"));
    const QString &item = rest.at(0).text;
    qsizetype used = 1;
    if (same(item, QLatin1String("length")))
        c.statusItem = S::Length;
    else if (same(item, QLatin1String("channels")))
        c.statusItem = S::Channels;
    else if (same(item, QLatin1String("samplespersec")))
        c.statusItem = S::SamplesPerSec;
    else if (same(item, QLatin1String("bitspersample")))
        c.statusItem = S::BitsPerSample;
    else if (same(item, QLatin1String("alignment")))
        c.statusItem = S::Alignment;
    else if (same(item, QLatin1String("bytespersec")))
        c.statusItem = S::BytesPerSec;
    else if (same(item, QLatin1String("mode")))
        c.statusItem = S::Mode;
    else if (same(item, QLatin1String("time")) && rest.size() >= 2 &&
             same(rest.at(1).text, QLatin1String("format"))) {
        c.statusItem = S::TimeFormat;
        used = 2;
    } else {
        return failed(c, Mci::BadParameter, QStringLiteral("unknown status item \"%1\"").arg(item));
    }
    if (rest.size() > used)
        return failed(c, Mci::BadParameter,
                      QStringLiteral("unexpected \"%1\" after the status item").arg(rest.at(used).text));
    return c;
}

// Accepts only repeated "from <position>" pairs and allows "from" at most once; no keywords means
// play from wherever the device chooses.
MciCommand parsePlay(MciCommand c, const QList<Token> &rest)
{
    for (qsizetype i = 0; i < rest.size(); i += 2) {
        const QString &key = rest.at(i).text;
        if (!same(key, QLatin1String("from")))
            return failed(c, Mci::BadParameter, QStringLiteral("unknown keyword \"%1\"").arg(key));
        if (c.from)
            return failed(c, Mci::BadParameter, QStringLiteral("\"from\" is given twice"));
        if (i + 1 >= rest.size())
            return failed(c, Mci::BadParameter, QStringLiteral("\"from\" needs a position"));
        c.from = decimal(rest.at(i + 1).text);
        if (!c.from)
            return failed(c, Mci::BadParameter,
                          QStringLiteral("\"%1\" is not a valid position").arg(rest.at(i + 1).text));
    }
    return c;
}

} // namespace

// "all" is matched in any case, like every other reserved word.
bool MciCommand::isAll() const
{
    return same(device, QLatin1String("all"));
}

MciCommand MciCommand::parse(const QString &text)
{
    MciCommand c;
    // Only the verb and the device name are split off here, so that "save" can take the untouched
    // remainder of the text.
    const QList<Token> head = tokenize(text, 0, 2);
    if (head.isEmpty())
        return failed(c, Mci::UnknownCommand, QStringLiteral("the command is empty"));
    c.verb = verbOf(head.at(0).text);
    if (c.verb == Verb::None)
        return failed(c, Mci::UnknownCommand, QStringLiteral("unknown command \"%1\"").arg(head.at(0).text));
    if (head.size() < 2)
        return failed(c, Mci::BadParameter, QStringLiteral("the device name is missing"));
    c.device = head.at(1).text;
    // The device token's end offset is where the remainder begins, both for the save path and for
    // the tokens of every other verb.
    const qsizetype afterDevice = head.at(1).end;

    if (c.verb == Verb::Save) {
        // The path is everything after the one blank that follows the device name: blanks, quotes
        // and any other characters belong to the file name.
        if (c.isAll())
            return failed(c, Mci::BadParameter, QStringLiteral("\"all\" can only be closed"));
        // The character at afterDevice is the single blank that ended the device name. For
        // example, "save cap a b.wav" has afterDevice 8 and path "a b.wav". With a second blank,
        // the path would begin with it. "save cap " with nothing after the blank is refused.
        if (afterDevice + 1 >= text.size())
            return failed(c, Mci::BadParameter, QStringLiteral("the file name is missing"));
        c.path = text.mid(afterDevice + 1);
        return c;
    }

    const QList<Token> rest = tokenize(text, afterDevice, std::numeric_limits<qsizetype>::max());
    // "all" is accepted only for close; every other verb needs one device.
    if (c.isAll() && c.verb != Verb::Close)
        return failed(c, Mci::BadParameter, QStringLiteral("\"all\" can only be closed"));
    switch (c.verb) {
    case Verb::Open:
        return parseOpen(c, rest);
    case Verb::Set:
        return parseSet(c, rest);
    case Verb::Status:
        return parseStatus(c, rest);
    case Verb::Play:
        return parsePlay(c, rest);
    case Verb::Close:
    case Verb::Record:
    case Verb::Stop:
        // These verbs take no keywords, so any further token is reported as unknown.
        if (!rest.isEmpty())
            return failed(c, Mci::BadParameter,
                          QStringLiteral("unknown keyword \"%1\"").arg(rest.at(0).text));
        return c;
    // Save has already returned above, and None was refused earlier, so these cases never reach
    // this switch.
    case Verb::Save:
    case Verb::None:
        break;
    }
    return c;
}
