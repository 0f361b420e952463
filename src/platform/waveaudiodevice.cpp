/*
 * Runs a recording device driven by text commands: sendCommand parses a command and execute
 * dispatches it to open, close, set, record, stop, play, status or save, each returning an Mci
 * result code and keeping a failure's reason for errorText. Captured audio goes through a
 * PulseRecordStream into a spool file whose byte count is the take's length; play streams it back
 * and save wraps it as a WAV file. The streams work on the sound server's thread, so shared
 * members are touched with the connection's lock held, and their end callbacks are queued back to
 * this object's thread.
 */
#include "platform/waveaudiodevice.h"

#include "platform/pulseplaystream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// A new device's format until the recorder sets one, as the waveaudio device has always had it.
constexpr WavFile::Format DefaultFormat{11025, 1, 8};
constexpr int MinRate = 8000;
constexpr int MaxRate = 48000;
// How long a command may wait for the server to start a stream or to hand over a stop's last audio.
constexpr int StartTimeoutMs = 5000;
// A stop waits this long for the last audio of a capture.
constexpr int DrainTimeoutMs = 2000;
constexpr int ListTimeoutMs = 3000;

} // namespace

// The connection object exists from the start but is connected only by open, record, play or
// listSources.
WaveAudioDevice::WaveAudioDevice(QObject *parent)
    : QObject(parent), m_pulse(std::make_unique<PulseConnection>()), m_format(DefaultFormat)
{
}

WaveAudioDevice::~WaveAudioDevice()
{
    {
        // Streams go first and under the lock, since their callbacks run on the connection's
        // thread; the connection is destroyed after them.
        PulseConnection::Locker lock(m_pulse.get());
        m_record.reset();
        m_play.reset();
    }
    m_pulse.reset();
}

// Returns result unchanged so failing paths can read "return fail(...)".
int WaveAudioDevice::fail(int result, const QString &detail)
{
    m_lastError = result;
    m_lastErrorDetail = detail;
    return result;
}

QString WaveAudioDevice::errorText(int code) const
{
    const QString text = Mci::resultText(code);
    // The detail is added only for the code of the last failure: after a failed connect,
    // errorText(Mci::NoSoundServer) gives the result text plus " Details: " and the server's
    // reason, while any other code gives the plain text.
    if (code != Mci::Ok && code == m_lastError && !m_lastErrorDetail.isEmpty())
        return text + QStringLiteral(" Details: ") + m_lastErrorDetail + QLatin1Char('.');
    return text;
}

int WaveAudioDevice::sendCommand(const QString &command, QString *answer)
{
    // Cleared first so a failing command never leaves an earlier answer behind.
    if (answer)
        answer->clear();
    const MciCommand parsed = MciCommand::parse(command);
    if (parsed.result != Mci::Ok)
        return fail(parsed.result, parsed.detail);
    return execute(parsed, answer);
}

int WaveAudioDevice::execute(const MciCommand &command, QString *answer)
{
    using V = MciCommand::Verb;
    if (command.verb == V::Open)
        return open(command);
    // "close all" succeeds whether or not a device is open.
    if (command.verb == V::Close && command.isAll()) {
        if (!m_alias.isEmpty())
            close();
        return Mci::Ok;
    }
    // Every other verb must name the open alias, ignoring case: opened as "take", "TAKE" is
    // accepted.
    if (m_alias.isEmpty() || command.device.compare(m_alias, Qt::CaseInsensitive) != 0)
        return fail(Mci::DeviceNotOpen, QStringLiteral("no device is open as \"%1\"").arg(command.device));
    switch (command.verb) {
    case V::Close:
        return close();
    case V::Set:
        return setFormat(command);
    case V::Record:
        return record();
    case V::Stop:
        return stop();
    case V::Play:
        return play(command);
    case V::Status:
        return status(command, answer);
    case V::Save:
        return save(command.path);
    case V::Open:
    case V::None:
        break;
    }
    return fail(Mci::UnknownCommand, QString());
}

int WaveAudioDevice::connectServer()
{
    PulseConnection::Locker lock(m_pulse.get());
    QString error;
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return fail(Mci::NoSoundServer, error);
    return Mci::Ok;
}

int WaveAudioDevice::open(const MciCommand &command)
{
    if (!m_alias.isEmpty())
        return fail(Mci::DeviceAlreadyOpen, QStringLiteral("the device is open as \"%1\"").arg(m_alias));
    // Only one device can be open; a new open starts a take with the default format, millisecond
    // positions and no end status.
    m_alias = command.alias;
    m_format = DefaultFormat;
    m_timeFormat = MciCommand::TimeFormat::Milliseconds;
    m_takeBytes = 0;
    m_lostFrames = 0;
    m_endResult = Mci::Ok;
    m_endReason.clear();
    m_endUnreported = false;
    // The device is open (its take exists) even without a server, so that a later "record" can
    // find a server that has started meanwhile; the caller still learns that none answers now.
    return connectServer();
}

int WaveAudioDevice::close()
{
    {
        // Destroying the spool removes its temporary file; the write handle goes before it, and
        // both go after the streams that feed them.
        PulseConnection::Locker lock(m_pulse.get());
        m_record.reset();
        m_play.reset();
        m_spoolOut.reset();
        m_spool.reset();
    }
    m_alias.clear();
    m_takeBytes = 0;
    m_lostFrames = 0;
    return Mci::Ok;
}

int WaveAudioDevice::setFormat(const MciCommand &command)
{
    // Only the items the command names change; the rest keep the current format's values.
    const bool setsFormat = command.samplesPerSec || command.channels || command.bitsPerSample ||
                            command.alignment || command.bytesPerSec;
    if (setsFormat) {
        WavFile::Format format = m_format;
        if (command.samplesPerSec) {
            if (*command.samplesPerSec < MinRate || *command.samplesPerSec > MaxRate)
                return fail(Mci::BadParameter, QStringLiteral("a sample rate of %1 Hz is not supported "
                                                              "(%2 to %3 Hz)")
                                                   .arg(*command.samplesPerSec)
                                                   .arg(MinRate)
                                                   .arg(MaxRate));
            format.sampleRate = int(*command.samplesPerSec);
        }
        if (command.channels) {
            if (*command.channels != 1 && *command.channels != 2)
                return fail(Mci::BadParameter,
                            QStringLiteral("%1 channels are not supported (1 or 2)").arg(*command.channels));
            format.channels = int(*command.channels);
        }
        if (command.bitsPerSample) {
            if (*command.bitsPerSample != 8 && *command.bitsPerSample != 16)
                return fail(Mci::BadParameter,
                            QStringLiteral("%1 bits per sample are not supported (8 or 16)")
                                .arg(*command.bitsPerSample));
            format.bitsPerSample = int(*command.bitsPerSample);
        }
        // Alignment and bytes per second cannot be chosen, only confirmed: they must equal what
        // the new rate, channels and bits give.
        if (command.alignment && *command.alignment != format.blockAlign())
            return fail(Mci::BadParameter,
                        QStringLiteral("an alignment of %1 does not match %2 channels of %3 "
                                       "bits (%4)")
                            .arg(*command.alignment)
                            .arg(format.channels)
                            .arg(format.bitsPerSample)
                            .arg(format.blockAlign()));
        if (command.bytesPerSec && *command.bytesPerSec != format.byteRate())
            return fail(Mci::BadParameter, QStringLiteral("%1 bytes per second do not match this format (%2)")
                                               .arg(*command.bytesPerSec)
                                               .arg(format.byteRate()));
        // Naming the current format again is accepted even while recording; only a real change is
        // refused.
        if (format != m_format) {
            // One take has one format: a WAV file cannot hold audio in two.
            if (isRecording())
                return fail(Mci::NotAllowedNow, QStringLiteral("the format cannot change while recording"));
            if (takeBytes() > 0)
                return fail(Mci::NotAllowedNow, QStringLiteral("the take already holds audio in another "
                                                               "format; close and reopen the device first"));
            m_format = format;
        }
    }
    if (command.timeFormat)
        m_timeFormat = *command.timeFormat;
    return Mci::Ok;
}

// Takes can run for hours: they are spooled to the user's cache folder on disk, not to /tmp, which
// is a memory file system on many systems.
QString WaveAudioDevice::spoolDirectory()
{
    // An empty cache location, or one that cannot be created, falls back to the system temporary
    // folder.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    return dir;
}

int WaveAudioDevice::record()
{
    PulseConnection::Locker lock(m_pulse.get());
    // A capture that ended by itself is collected first, so it no longer counts as running and a
    // new one can start.
    collectEndedCapture();
    if (m_record)
        return Mci::Ok; // already recording
    // Recording and playing exclude each other, so a running playback is stopped.
    m_play.reset();
    QString error;
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return fail(Mci::NoSoundServer, error);

    // The spool is created once per take and kept across record commands; append mode makes each
    // new capture continue the take. QTemporaryFile reserves the name, while a second unbuffered
    // QFile does the writing.
    if (!m_spool) {
        const QString spoolDir = spoolDirectory();
        auto spool = std::make_unique<QTemporaryFile>(spoolDir + QStringLiteral("/vorlin-take-XXXXXX.pcm"));
        if (!spool->open())
            return fail(Mci::TakeStorageFailed, QStringLiteral("%1: %2").arg(spoolDir, spool->errorString()));
        auto out = std::make_unique<QFile>(spool->fileName());
        if (!out->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return fail(Mci::TakeStorageFailed,
                        QStringLiteral("%1: %2").arg(spool->fileName(), out->errorString()));
        m_spool = std::move(spool);
        m_spoolOut = std::move(out);
    }

    // Runs on the server's thread for every piece of audio.
    const qint64 limit = WavFile::MaxDataSize - WavFile::MaxDataSize % m_format.blockAlign();
    QFile *out = m_spoolOut.get();
    auto writer = [this, out, limit](const char *data, qint64 size, QString *reason) {
        // n is what still fits; at the limit it is 0 or less, nothing is written, and TakeTooLarge
        // is returned with the count reached.
        const qint64 n = qMin(size, limit - m_takeBytes.load());
        if (n > 0 && out->write(data, n) != n) {
            *reason = QStringLiteral("%1: %2").arg(out->fileName(), out->errorString());
            return int(Mci::TakeStorageFailed);
        }
        m_takeBytes += qMax<qint64>(n, 0);
        if (n < size) {
            *reason = QStringLiteral("the take holds %1 bytes").arg(m_takeBytes.load());
            return int(Mci::TakeTooLarge);
        }
        return int(Mci::Ok);
    };
    m_record = std::make_unique<PulseRecordStream>(m_pulse.get(), writer);
    // The stream calls this on the server's thread; the handling is queued to this object's
    // thread, where the signal and the handler run.
    m_record->setEndedHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { handleCaptureEnded(); }, Qt::QueuedConnection);
    });
    // The end status of an earlier capture is dropped before the new one starts.
    m_endResult = Mci::Ok;
    m_endReason.clear();
    m_endUnreported = false;
    const int result = m_record->start(m_source, m_format, StartTimeoutMs, &error);
    if (result != Mci::Ok) {
        m_record.reset();
        return fail(result, error);
    }
    return Mci::Ok;
}

// Needs the lock held and a stream present. A stream that ended during the drain is collected like
// one that ended by itself, so its result is kept; otherwise only its lost frames are kept.
void WaveAudioDevice::stopRecording()
{
    m_record->stop(DrainTimeoutMs);
    if (m_record->hasEnded()) {
        collectEndedCapture();
        return;
    }
    m_lostFrames += m_record->lostFrames();
    m_record.reset();
}

void WaveAudioDevice::collectEndedCapture()
{
    // Does nothing while the capture still runs; otherwise the stream's result moves into the
    // device: m_endUnreported for the next stop, m_endUnsignalled for captureEnded, and the last
    // error for errorText.
    if (!m_record || !m_record->hasEnded())
        return;
    m_endResult = m_record->endResult();
    m_endReason = m_record->endReason();
    m_endUnreported = true;
    m_endUnsignalled = true;
    m_lostFrames += m_record->lostFrames();
    m_record.reset();
    fail(m_endResult, m_endReason);
}

void WaveAudioDevice::handleCaptureEnded()
{
    {
        // The lock is released before the signal, so receivers may call back into the device.
        PulseConnection::Locker lock(m_pulse.get());
        collectEndedCapture();
    }
    // The flag gives one report per ended capture, even when a stop or record collected it before
    // this queued call ran.
    if (m_endUnsignalled) {
        m_endUnsignalled = false;
        emit captureEnded(m_endResult);
        if (m_captureEndedHandler)
            m_captureEndedHandler(m_endResult);
    }
}

void WaveAudioDevice::setCaptureEndedHandler(std::function<void(int result)> handler)
{
    m_captureEndedHandler = std::move(handler);
}

void WaveAudioDevice::handlePlaybackFinished()
{
    bool finished = false;
    {
        PulseConnection::Locker lock(m_pulse.get());
        // A queued call can arrive after a stop or a new play replaced the stream; then nothing is
        // emitted.
        if (m_play && m_play->hasFinished()) {
            m_play.reset();
            finished = true;
        }
    }
    if (finished)
        emit playbackFinished();
}

int WaveAudioDevice::stop()
{
    PulseConnection::Locker lock(m_pulse.get());
    // Collecting first lets a capture that ended by itself be reported below instead of being
    // stopped.
    collectEndedCapture();
    if (m_record)
        stopRecording();
    m_play.reset();
    // A capture that ended by itself since the last "stop" is reported here, so that a recorder
    // that only looks at result codes still learns of it.
    if (m_endUnreported) {
        m_endUnreported = false;
        return fail(m_endResult, m_endReason);
    }
    return Mci::Ok;
}

int WaveAudioDevice::play(const MciCommand &command)
{
    PulseConnection::Locker lock(m_pulse.get());
    collectEndedCapture();
    if (m_record)
        stopRecording();
    // An earlier playback is stopped even when this play then fails or has nothing to play.
    m_play.reset();

    const qint64 total = takeBytes();
    const int align = m_format.blockAlign();
    qint64 from = 0;
    if (command.from) {
        switch (m_timeFormat) {
        case MciCommand::TimeFormat::Milliseconds:
            // Positions become whole-block offsets: at 11025 Hz, 500 ms gives 500 * 11025 / 1000 =
            // 5512 frames by integer division, times the block size; in bytes, 7 with 4-byte
            // blocks rounds down to 4.
            from = *command.from * m_format.sampleRate / 1000 * align;
            break;
        case MciCommand::TimeFormat::Samples:
            from = *command.from * align;
            break;
        case MciCommand::TimeFormat::Bytes:
            from = *command.from - *command.from % align;
            break;
        }
        if (from > total)
            return fail(Mci::BadParameter,
                        QStringLiteral("position %1 is beyond the end of the take").arg(*command.from));
    }
    // A start exactly at the end, or a take with no spool, succeeds and plays nothing.
    if (!m_spool || from >= total)
        return Mci::Ok; // nothing to play

    QString error;
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return fail(Mci::NoSoundServer, error);
    m_play = std::make_unique<PulsePlayStream>(m_pulse.get());
    m_play->setFinishedHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { handlePlaybackFinished(); }, Qt::QueuedConnection);
    });
    const int result = m_play->start(m_spool->fileName(), from, total, m_format, StartTimeoutMs, &error);
    if (result != Mci::Ok) {
        m_play.reset();
        return fail(result, error);
    }
    return Mci::Ok;
}

int WaveAudioDevice::status(const MciCommand &command, QString *answer)
{
    using S = MciCommand::StatusItem;
    QString text;
    switch (command.statusItem) {
    case S::Length: {
        const qint64 bytes = takeBytes();
        // Length goes through whole frames: 22050 frames at 11025 Hz give 2000 ms.
        const qint64 frames = bytes / m_format.blockAlign();
        switch (m_timeFormat) {
        case MciCommand::TimeFormat::Milliseconds:
            text = QString::number(frames * 1000 / m_format.sampleRate);
            break;
        case MciCommand::TimeFormat::Bytes:
            text = QString::number(bytes);
            break;
        case MciCommand::TimeFormat::Samples:
            text = QString::number(frames);
            break;
        }
        break;
    }
    case S::Channels:
        text = QString::number(m_format.channels);
        break;
    case S::SamplesPerSec:
        text = QString::number(m_format.sampleRate);
        break;
    case S::BitsPerSample:
        text = QString::number(m_format.bitsPerSample);
        break;
    case S::Alignment:
        text = QString::number(m_format.blockAlign());
        break;
    case S::BytesPerSec:
        text = QString::number(m_format.byteRate());
        break;
    case S::Mode:
        text = isRecording() ? QStringLiteral("recording")
               : isPlaying() ? QStringLiteral("playing")
                             : QStringLiteral("stopped");
        break;
    case S::TimeFormat:
        text = m_timeFormat == MciCommand::TimeFormat::Milliseconds ? QStringLiteral("milliseconds")
               : m_timeFormat == MciCommand::TimeFormat::Bytes      ? QStringLiteral("bytes")
                                                                    : QStringLiteral("samples");
        break;
    case S::None:
        return fail(Mci::BadParameter, QStringLiteral("the status item is missing"));
    }
    // The answer is set only on success; a missing item leaves it as sendCommand cleared it.
    if (answer)
        *answer = text;
    return Mci::Ok;
}

int WaveAudioDevice::save(const QString &path)
{
    {
        // A save during a capture keeps everything up to the command, as "stop" would.
        PulseConnection::Locker lock(m_pulse.get());
        collectEndedCapture();
        if (m_record)
            stopRecording();
    }
    // Read after the capture is stopped, so the count includes its last audio.
    const qint64 bytes = takeBytes();
    QString error;
    bool written = false;
    if (m_spool) {
        QFile in(m_spool->fileName());
        if (!in.open(QIODevice::ReadOnly))
            return fail(Mci::TakeStorageFailed,
                        QStringLiteral("%1: %2").arg(in.fileName(), in.errorString()));
        written = WavFile::write(path, m_format, &in, bytes, &error);
    } else {
        // With no spool nothing was recorded, and the file is written from an empty buffer with
        // length 0.
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        written = WavFile::write(path, m_format, &empty, 0, &error);
    }
    if (!written)
        return fail(Mci::FileNotWritten, QStringLiteral("%1: %2").arg(path, error));
    return Mci::Ok;
}

QList<WaveAudioDevice::SourceInfo> WaveAudioDevice::listSources()
{
    PulseConnection::Locker lock(m_pulse.get());
    QString error;
    // Without a server the list is empty, the same as with no sources.
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return {};
    return m_pulse->sources(ListTimeoutMs, &error);
}

bool WaveAudioDevice::chooseSource(const QString &name)
{
    // An empty name clears the choice, so the next record passes an empty source.
    if (name.isEmpty()) {
        m_source.clear();
        return true;
    }
    // A name must be among the server's current sources; an unknown one leaves the earlier choice
    // in place until the next record uses it.
    const QList<SourceInfo> sources = listSources();
    for (const SourceInfo &source : sources) {
        if (source.name == name) {
            m_source = name;
            return true;
        }
    }
    return false;
}

QString WaveAudioDevice::chosenSource() const
{
    return m_source;
}

qint64 WaveAudioDevice::lostFrames() const
{
    PulseConnection::Locker lock(m_pulse.get());
    // Frames lost by collected captures plus those of the stream still held.
    return m_lostFrames + (m_record ? m_record->lostFrames() : 0);
}

int WaveAudioDevice::captureEndResult() const
{
    PulseConnection::Locker lock(m_pulse.get());
    // A stream that has ended but is not collected yet already gives its own result.
    if (m_record && m_record->hasEnded())
        return m_record->endResult();
    return m_endResult;
}

bool WaveAudioDevice::isRecording() const
{
    PulseConnection::Locker lock(m_pulse.get());
    // A capture that ended by itself no longer counts as recording, though it stays held until
    // collected.
    return m_record && !m_record->hasEnded();
}

bool WaveAudioDevice::isPlaying() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_play && !m_play->hasFinished();
}
