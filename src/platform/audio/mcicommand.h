#pragma once

#include <QString>

#include <optional>

// Result codes of the recording device's command strings. 0 is success; every kind of failure has
// its own code so that the recorder, a log or a test can tell them apart.
namespace Mci {
enum Result : int {
    Ok = 0,
    UnknownCommand = 1,       // the first word is not a command of the device
    BadParameter = 2,         // unknown keyword, missing, ill-formed, unsupported or inconsistent value
    DeviceNotOpen = 3,        // the alias named is not open
    DeviceAlreadyOpen = 4,    // "open" with an alias that is open already
    NotAllowedNow = 5,        // the command does not fit what the device holds or does at the moment
    NoSoundServer = 6,        // the sound server cannot be reached
    NoSource = 7,             // the recording source does not exist (any more)
    CaptureInterrupted = 8,   // the source or the server went away during a take; what came before is kept
    FileNotWritten = 9,       // "save": the file could not be written; the take is still held
    TakeStorageFailed = 10,   // the take's spool file on disk could not be created or written
    TakeTooLarge = 11,        // the take reached the largest size a WAV file can describe
    DeviceFailure = 12,       // the sound server refused a stream or did not answer in time
    PlaybackInterrupted = 13, // the sound server or the output went away while the take was playing
    TakeEndBySize = 14,       // the take reached the size it was set to end at (not a failure)
    TakeEndByLength = 15,     // the capture reached the length it was set to end at (not a failure)
    TakeEndBySilence = 16,    // a take that sound started met the silence it was set to end at (not a failure)
};

// The plain text of a result code, without the details of a particular failure.
QString resultText(int code);
} // namespace Mci

// One parsed command string of the waveaudio device: the verb, the device (alias) it addresses and
// its keywords with their values. Keywords are matched without regard to case and in any order;
// "save" keeps everything after "save <alias> " as the path, byte for byte. Parsing never fails
// hard: a string that cannot be understood gives a non-zero `result` and a `detail` text.
class MciCommand
{
public:
    enum class Verb { None, Open, Close, Set, Record, Stop, Play, Status, Save };
    enum class TimeFormat { Milliseconds, Bytes, Samples };
    enum class StatusItem {
        None,
        Length,
        Channels,
        SamplesPerSec,
        BitsPerSample,
        Alignment,
        BytesPerSec,
        Mode,
        TimeFormat
    };

    static MciCommand parse(const QString &text);

    int result = Mci::Ok;
    QString detail; // what was wrong, when result is not Ok

    Verb verb = Verb::None;
    QString device; // as written: an alias, "new" for open, "all" for close

    // open
    QString deviceType;
    QString alias;

    // set (each present only when the command names it)
    std::optional<qint64> samplesPerSec;
    std::optional<qint64> channels;
    std::optional<qint64> bitsPerSample;
    std::optional<qint64> alignment;
    std::optional<qint64> bytesPerSec;
    std::optional<TimeFormat> timeFormat;

    // status
    StatusItem statusItem = StatusItem::None;

    // play
    std::optional<qint64> from;

    // save
    QString path;

    bool isAll() const;
};
