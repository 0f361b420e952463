#include "platform/audio/waveaudiodevice.h"

#include "platform/audio/pulseplaystream.h"
#include "platform/audio/spoolwriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {

// A new device's format until the recorder sets one, as the waveaudio device has always had it.
constexpr WavFile::Format DefaultFormat{11025, 1, 8};
constexpr int MinRate = 8000;
constexpr int MaxRate = 48000;
// How long a command may wait for the server to start a stream or to hand over a stop's last audio.
constexpr int StartTimeoutMs = 5000;
constexpr int DrainTimeoutMs = 2000;
constexpr int ListTimeoutMs = 3000;
// A retry of the input waits no longer than this for a server that does not answer.
constexpr int RetryConnectTimeoutMs = 1000;
// What the input kept for sound activation holds beyond the pre-roll and the sound's start time:
// the time the window may take to answer that sound was heard.
constexpr int HeardSlackMs = 10000;

} // namespace

WaveAudioDevice::WaveAudioDevice(QObject *parent)
    : QObject(parent), m_pulse(std::make_unique<PulseConnection>()), m_format(DefaultFormat),
      m_listenRetry(new QTimer(this))
{
    m_listenRetry->setObjectName(QStringLiteral("ListenRetryTimer"));
    m_listenRetry->setSingleShot(true);
    m_listenRetry->setInterval(ListenRetryMs);
    connect(m_listenRetry, &QTimer::timeout, this, &WaveAudioDevice::retryInput);
}

WaveAudioDevice::~WaveAudioDevice()
{
    {
        PulseConnection::Locker lock(m_pulse.get());
        disarmPreRoll();
        dropCapture();
        m_play.reset();
        discardSpool();
    }
    m_pulse.reset();
}

void WaveAudioDevice::dropCapture()
{
    m_meterFeed.end();
    m_record.reset();
}

int WaveAudioDevice::fail(int result, const QString &detail)
{
    m_lastError = result;
    m_lastErrorDetail = detail;
    return result;
}

QString WaveAudioDevice::errorText(int code) const
{
    const QString text = Mci::resultText(code);
    if (code != Mci::Ok && code == m_lastError && !m_lastErrorDetail.isEmpty())
        return text + QStringLiteral(" Details: ") + m_lastErrorDetail + QLatin1Char('.');
    return text;
}

int WaveAudioDevice::sendCommand(const QString &command, QString *answer)
{
    if (answer)
        answer->clear();
    const MciCommand parsed = m_commands.parse(command);
    if (parsed.result != Mci::Ok)
        return fail(parsed.result, parsed.detail);
    return execute(parsed, answer);
}

int WaveAudioDevice::execute(const MciCommand &command, QString *answer)
{
    using V = MciCommand::Verb;
    if (command.verb == V::Open)
        return open(command);
    if (command.verb == V::Close && command.isAll()) {
        if (!m_alias.isEmpty())
            close();
        return Mci::Ok;
    }
    // The exact spelling first: a case-blind comparison folds every character, and the recorder
    // always writes the alias as it opened it.
    if (m_alias.isEmpty() ||
        (command.device != m_alias && command.device.compare(m_alias, Qt::CaseInsensitive) != 0))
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
    m_alias = command.alias;
    m_format = DefaultFormat;
    m_timeFormat = MciCommand::TimeFormat::Milliseconds;
    m_takeBytes = 0;
    m_levels.reset();
    m_lostFrames = 0;
    m_endResult = Mci::Ok;
    m_endReason.clear();
    m_endUnreported = false;
    // The device is open (its take exists) even without a server, so that a later "record" can
    // find a server that has started meanwhile; the caller still learns that none answers now.
    const int result = connectServer();
    if (result == Mci::Ok) {
        PulseConnection::Locker lock(m_pulse.get());
        armPreRoll();
    }
    return result;
}

int WaveAudioDevice::close()
{
    {
        PulseConnection::Locker lock(m_pulse.get());
        dropCapture();
        m_play.reset();
        discardSpool();
        armPreRoll();
    }
    m_alias.clear();
    m_takeBytes = 0;
    m_levels.reset();
    m_lostFrames = 0;
    return Mci::Ok;
}

int WaveAudioDevice::setFormat(const MciCommand &command)
{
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
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    return dir;
}

int WaveAudioDevice::record()
{
    PulseConnection::Locker lock(m_pulse.get());
    collectEndedCapture();
    if (m_record)
        return Mci::Ok; // already recording
    m_play.reset();
    QString error;
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return fail(Mci::NoSoundServer, error);

    // A take that holds nothing may have changed its format since its spool was made.
    if (m_spool && takeBytes() == 0 && m_spool->format() != m_format)
        discardSpool();
    if (!m_spool) {
        auto spool = std::make_unique<SpoolWriter>();
        if (!spool->create(spoolDirectory(), m_format, &error))
            return fail(Mci::TakeStorageFailed, error);
        m_spool = std::move(spool);
    } else if (m_spool->hasFailed()) {
        // The disk refused audio before; it may have room again. The take goes on after the audio
        // it holds.
        if (!m_spool->resume(takeBytes(), &error))
            return fail(Mci::TakeStorageFailed, error);
    }
    if (const int result = writeSidecar(); result != Mci::Ok)
        return result;

    // Runs on the server's thread for every piece of audio; it only hands the audio over to the
    // spool's own thread.
    const qint64 limit = takeLimit(m_format);
    const int bits = m_format.bitsPerSample;
    SpoolWriter *spool = m_spool.get();
    auto writer = [this, spool, limit, bits](const char *data, qint64 size, QString *reason) {
        const qint64 sizeEnd = m_sizeEnd.load();
        const qint64 lengthEnd = m_lengthEnd.load();
        qint64 n = qMin(size, qMin(limit, qMin(sizeEnd, lengthEnd)) - m_takeBytes.load());
        // A take that sound started ends, to the frame, where the silence after it has lasted.
        bool silenced = false;
        if (n > 0 && m_takeGated) {
            if (const qint64 cut = m_takeGate.feedUntilSilence(data, n); cut >= 0) {
                n = cut;
                silenced = true;
            }
        }
        if (n > 0 && !spool->append(data, n)) {
            *reason = spool->errorText();
            return int(Mci::TakeStorageFailed);
        }
        if (n > 0) {
            m_levels.add(data, n, bits);
            m_meterFeed.add(data, n);
        }
        m_takeBytes += qMax<qint64>(n, 0);
        // Ended as soon as the end is reached, not at the next piece of audio: the take then stops
        // with exactly the frames it was set to hold, and nothing waits a fragment for it.
        if (m_takeBytes.load() >= sizeEnd) {
            *reason = QStringLiteral("the take holds %1 bytes").arg(m_takeBytes.load());
            return int(Mci::TakeEndBySize);
        }
        if (m_takeBytes.load() >= lengthEnd) {
            *reason = QStringLiteral("the capture recorded %1 bytes").arg(m_takeBytes.load() - m_captureStartBytes);
            return int(Mci::TakeEndByLength);
        }
        if (silenced) {
            *reason = QStringLiteral("the input stayed below %1 dBFS for %2 ms")
                          .arg(m_trigger.thresholdDb)
                          .arg(m_trigger.stopMs);
            return int(Mci::TakeEndBySilence);
        }
        if (n < size) {
            *reason = QStringLiteral("the take holds %1 bytes").arg(m_takeBytes.load());
            return int(Mci::TakeTooLarge);
        }
        return int(Mci::Ok);
    };
    const auto takeEnded = [this] {
        m_meterFeed.end();
        QMetaObject::invokeMethod(
            this, [this] { handleCaptureEnded(); }, Qt::QueuedConnection);
    };
    // A new take in the format the input was kept in starts with what was kept, and the capture
    // that kept it goes on as the take's, without a gap. After a sound was heard, the take (a new
    // one, or one recorded on) gets the input from where that sound began, and the pre-roll before.
    const bool heard = m_preRoll && m_soundStart >= 0;
    if (m_preRoll && !m_preRoll->hasEnded() && (takeBytes() == 0 || heard) && m_preRollFormat == m_format &&
        m_preRoll->sourceName() == (m_source.isEmpty() ? m_preRoll->sourceName() : m_source)) {
        const bool newTake = takeBytes() == 0;
        beginCapture();
        const qint64 align = m_format.blockAlign();
        const qint64 preRollBytes = qint64(m_preRollMs) * m_format.byteRate() / 1000 / align * align;
        QByteArray held = m_ring.takeFrom((heard ? m_soundStart : m_ring.appended()) - preRollBytes);
        // Short of every end of the take by a frame: the first live audio ends it, as it would
        // end a take without the kept start.
        const qint64 room = qMin(limit, qMin(m_sizeEnd.load(), m_lengthEnd.load())) - takeBytes() - align;
        if (held.size() > room)
            held = held.right(qMax<qint64>(0, room / align * align));
        QString reason;
        m_takeGated = false;
        if (writer(held.constData(), held.size(), &reason) != Mci::Ok) {
            disarmPreRoll();
            return fail(Mci::TakeStorageFailed, reason);
        }
        // The silence that ends a take sound started is counted in the live audio: what was kept
        // before the sound may be silent for longer.
        m_takeGated = heard;
        if (heard)
            m_takeGate.reset(m_format, SoundGate::levelOf(m_trigger.thresholdDb), m_trigger.startMs,
                             m_trigger.stopMs);
        m_soundStart = -1;
        m_takeWriter = writer;
        m_preRollToTake = true;
        m_record = std::move(m_preRoll);
        m_record->startNewCount();
        m_record->setEndedHandler(takeEnded);
        if (newTake) {
            // The take began as long before "record" as the audio it was given.
            m_sidecar.started = m_sidecar.started.addMSecs(-held.size() * 1000 / qMax(1, m_format.byteRate()));
            if (!m_sidecar.write(TakeSidecar::pathFor(m_spool->fileName()), &reason))
                qWarning("vorlin: the take's start could not be noted beside it: %s", qPrintable(reason));
        }
        return Mci::Ok;
    }
    disarmPreRoll();
    m_takeGated = false;
    m_record = std::make_unique<PulseRecordStream>(m_pulse.get(), writer);
    m_record->setEndedHandler(takeEnded);
    beginCapture();
    const int result = m_record->start(m_source, m_format, StartTimeoutMs, &error);
    if (result != Mci::Ok) {
        dropCapture();
        return fail(result, error);
    }
    return Mci::Ok;
}

void WaveAudioDevice::setTakeStart(const QDateTime &start)
{
    PulseConnection::Locker lock(m_pulse.get());
    if (!m_spool || !start.isValid() || start.toUTC() == m_sidecar.started)
        return;
    m_sidecar.started = start.toUTC();
    QString error;
    if (!m_sidecar.write(TakeSidecar::pathFor(m_spool->fileName()), &error))
        qWarning("vorlin: the take's start could not be noted beside it: %s", qPrintable(error));
}

void WaveAudioDevice::beginCapture()
{
    m_endResult = Mci::Ok;
    m_endReason.clear();
    m_endUnreported = false;
    m_captureStartBytes = takeBytes();
    applyTakeEnd();
    m_meterFeed.begin(m_format);
}

qint64 WaveAudioDevice::takeLimit(const WavFile::Format &format) const
{
    const qint64 most = m_largeTakes ? WavFile::MaxRf64DataSize : WavFile::MaxDataSize;
    return most - most % format.blockAlign();
}

bool WaveAudioDevice::setTakeEnd(qint64 sizeBytes, qint64 lengthMs)
{
    PulseConnection::Locker lock(m_pulse.get());
    m_endSizeBytes = sizeBytes;
    m_endLengthMs = lengthMs;
    applyTakeEnd();
    return true;
}

void WaveAudioDevice::applyTakeEnd()
{
    constexpr qint64 none = std::numeric_limits<qint64>::max();
    const qint64 align = m_format.blockAlign();
    const qint64 rate = m_format.sampleRate;
    // Whole frames, and never short of what was asked: a size is reached by the frame that holds
    // its last byte, a length by the frame that completes it.
    m_sizeEnd = m_endSizeBytes < 0 ? none : (m_endSizeBytes + align - 1) / align * align;
    m_lengthEnd = m_endLengthMs < 0 ? none : m_captureStartBytes + (m_endLengthMs * rate + 999) / 1000 * align;
}

MciChannel::TakeSignal WaveAudioDevice::takeSignal() const
{
    TakeSignal signal;
    signal.measured = true;
    signal.peak = m_levels.peak();
    signal.clippedSamples = m_levels.clippedSamples();
    signal.lostFrames = lostFrames();
    return signal;
}

int WaveAudioDevice::takeRecentPeak()
{
    return m_levels.takeRecentPeak();
}

int WaveAudioDevice::writeSidecar()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A take that holds nothing yet starts now, even if an earlier attempt to record failed.
    if (takeBytes() == 0 || !m_sidecar.started.isValid()) {
        m_sidecar.started = now;
        m_sidecar.captures = 0;
    }
    m_sidecar.format = m_format;
    m_sidecar.lastStarted = now;
    ++m_sidecar.captures;
    m_sidecar.processId = QCoreApplication::applicationPid();
    QString error;
    if (!m_sidecar.write(TakeSidecar::pathFor(m_spool->fileName()), &error))
        return fail(Mci::TakeStorageFailed, error);
    return Mci::Ok;
}

void WaveAudioDevice::discardSpool()
{
    if (!m_spool)
        return;
    m_spool->abandon();
    QFile::remove(m_spool->fileName());
    QFile::remove(TakeSidecar::pathFor(m_spool->fileName()));
    m_spool.reset();
    m_sidecar = TakeSidecar();
}

int WaveAudioDevice::keepTakeForRecovery(QString *keptPath)
{
    if (keptPath)
        keptPath->clear();
    PulseConnection::Locker lock(m_pulse.get());
    collectEndedCapture();
    if (m_record)
        stopRecording();
    m_play.reset();
    if (!m_spool)
        return Mci::Ok;
    if (takeBytes() == 0) {
        discardSpool();
        return Mci::Ok;
    }
    // A spool that refused audio earlier holds the whole take as the device counts it; that
    // failure was reported when it happened.
    const bool failedBefore = m_spool->hasFailed();
    QString error;
    bool kept = m_spool->finish(&error) || failedBefore;
    const QString path = m_spool->fileName();
    // From now on no running Vorlin records it, whatever becomes of this process.
    m_sidecar.kept = true;
    QString sidecarError;
    if (!m_sidecar.write(TakeSidecar::pathFor(path), &sidecarError) && kept) {
        kept = false;
        error = sidecarError;
    }
    m_spool.reset();
    m_sidecar = TakeSidecar();
    m_takeBytes = 0;
    m_levels.reset();
    m_lostFrames = 0;
    if (keptPath)
        *keptPath = path;
    if (!kept)
        return fail(Mci::TakeStorageFailed, error);
    return Mci::Ok;
}

QString WaveAudioDevice::spoolFileName() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_spool ? m_spool->fileName() : QString();
}

void WaveAudioDevice::flushSpool()
{
    if (!m_spool)
        return;
    QString error;
    if (m_spool->flush(false, &error))
        return;
    keepStoredOnly();
    if (m_endUnreported && m_endResult != Mci::Ok)
        return; // the capture has already ended for a reason of its own
    // The last audio of a stopped capture did not reach the disk: the capture ended by that failure.
    m_endResult = Mci::TakeStorageFailed;
    m_endReason = error;
    m_endUnreported = true;
    fail(m_endResult, m_endReason);
}

void WaveAudioDevice::keepStoredOnly()
{
    if (!m_spool || !m_spool->hasFailed())
        return;
    const qint64 stored = m_spool->bytesStored();
    m_takeBytes = qMin(takeBytes(), stored - stored % m_format.blockAlign());
}

void WaveAudioDevice::stopRecording()
{
    m_record->stop(DrainTimeoutMs);
    if (m_record->hasEnded()) {
        collectEndedCapture();
        return;
    }
    m_lostFrames += m_record->lostFrames();
    dropCapture();
    flushSpool();
}

void WaveAudioDevice::collectEndedCapture()
{
    if (!m_record || !m_record->hasEnded())
        return;
    m_endResult = m_record->endResult();
    m_endReason = m_record->endReason();
    // An end that was asked for is no failure: "stop" does not report it.
    const bool asked = m_endResult == Mci::TakeEndBySize || m_endResult == Mci::TakeEndByLength ||
                       m_endResult == Mci::TakeEndBySilence;
    m_endUnreported = !asked;
    m_endUnsignalled = true;
    m_lostFrames += m_record->lostFrames();
    dropCapture();
    if (!asked)
        fail(m_endResult, m_endReason);
    flushSpool();
}

void WaveAudioDevice::handleCaptureEnded()
{
    {
        PulseConnection::Locker lock(m_pulse.get());
        collectEndedCapture();
    }
    if (m_endUnsignalled) {
        m_endUnsignalled = false;
        if (m_captureEndedHandler)
            m_captureEndedHandler(m_endResult);
    }
}

void WaveAudioDevice::setCaptureEndedHandler(std::function<void(int result)> handler)
{
    m_captureEndedHandler = std::move(handler);
}

void WaveAudioDevice::setPlaybackEndedHandler(std::function<void(int result)> handler)
{
    m_playbackEndedHandler = std::move(handler);
}

void WaveAudioDevice::handlePlaybackFinished()
{
    bool finished = false;
    int result = Mci::Ok;
    {
        PulseConnection::Locker lock(m_pulse.get());
        if (m_play && m_play->hasFinished()) {
            if (m_play->failed())
                result = fail(Mci::PlaybackInterrupted,
                              m_pulse->isReady() ? m_pulse->lastErrorText()
                                                 : QStringLiteral("the connection to the sound server was "
                                                                  "lost (") +
                                                       m_pulse->lastErrorText() + QLatin1Char(')'));
            m_play.reset();
            finished = true;
            // Listening again, so that a take recorded after listening back gets its pre-roll.
            armPreRoll();
        }
    }
    if (!finished)
        return;
    if (m_playbackEndedHandler)
        m_playbackEndedHandler(result);
}

int WaveAudioDevice::stop()
{
    PulseConnection::Locker lock(m_pulse.get());
    collectEndedCapture();
    if (m_record)
        stopRecording();
    m_play.reset();
    armPreRoll();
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
    m_play.reset();
    disarmPreRoll();

    const qint64 total = takeBytes();
    const int align = m_format.blockAlign();
    qint64 from = 0;
    if (command.from) {
        switch (m_timeFormat) {
        case MciCommand::TimeFormat::Milliseconds:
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
    const int result = m_play->start(m_spool->fileName(), WavFile::SpoolHeaderSize + from,
                                     WavFile::SpoolHeaderSize + total, m_format, StartTimeoutMs, &error);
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
    if (answer)
        *answer = text;
    return Mci::Ok;
}

int WaveAudioDevice::save(const QString &path)
{
    // Written over its own spool or sidecar, the take would be replaced by the save and then
    // deleted with them when the device lets go of the saved take.
    if (m_spool && TakeSidecar::isTakeFile(m_spool->fileName(), path))
        return fail(Mci::FileNotWritten,
                    QStringLiteral("%1: this is the recording's own unsaved copy; choose another file").arg(path));
    {
        // A save during a capture keeps everything up to the command, as "stop" would.
        PulseConnection::Locker lock(m_pulse.get());
        collectEndedCapture();
        if (m_record)
            stopRecording();
    }
    const qint64 bytes = takeBytes();
    const QByteArray tags = m_tagged ? WavFile::takeInfoChunk(path, m_sidecar.started) : QByteArray();
    QString error;
    bool written = false;
    if (m_spool) {
        QFile in(m_spool->fileName());
        if (!in.open(QIODevice::ReadOnly) || !in.seek(WavFile::SpoolHeaderSize))
            return fail(Mci::TakeStorageFailed,
                        QStringLiteral("%1: %2").arg(in.fileName(), in.errorString()));
        written = WavFile::write(path, m_format, &in, bytes, &error, tags);
    } else {
        QBuffer empty;
        empty.open(QIODevice::ReadOnly);
        written = WavFile::write(path, m_format, &empty, 0, &error, tags);
    }
    if (!written)
        return fail(Mci::FileNotWritten, QStringLiteral("%1: %2").arg(path, error));
    return Mci::Ok;
}

QList<WaveAudioDevice::SourceInfo> WaveAudioDevice::listSources()
{
    PulseConnection::Locker lock(m_pulse.get());
    QString error;
    if (!m_pulse->connect(PulseConnection::ConnectTimeoutMs, &error))
        return {};
    return m_pulse->sources(ListTimeoutMs, &error);
}

bool WaveAudioDevice::chooseSource(const QString &name)
{
    bool known = name.isEmpty();
    if (!known) {
        const QList<SourceInfo> sources = listSources();
        known = std::any_of(sources.begin(), sources.end(), [&name](const SourceInfo &s) { return s.name == name; });
    }
    if (!known)
        return false;
    PulseConnection::Locker lock(m_pulse.get());
    if (name != m_source) {
        m_source = name;
        // What was kept came from the other source.
        disarmPreRoll();
        armPreRoll();
    }
    return true;
}

QString WaveAudioDevice::chosenSource() const
{
    return m_source;
}

qint64 WaveAudioDevice::lostFrames() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_lostFrames + (m_record ? m_record->lostFrames() : 0);
}

int WaveAudioDevice::captureEndResult() const
{
    PulseConnection::Locker lock(m_pulse.get());
    if (m_record && m_record->hasEnded())
        return m_record->endResult();
    return m_endResult;
}

bool WaveAudioDevice::isRecording() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_record && !m_record->hasEnded();
}

bool WaveAudioDevice::isPlaying() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_play && !m_play->hasFinished();
}

void WaveAudioDevice::setPreRoll(int ms, const WavFile::Format &format)
{
    PulseConnection::Locker lock(m_pulse.get());
    const int wanted = qMax(0, ms);
    if (wanted == m_preRollMs && format == m_preRollFormat)
        return;
    disarmPreRoll();
    m_preRollMs = wanted;
    m_preRollFormat = format;
    armPreRoll();
}

bool WaveAudioDevice::isKeepingPreRoll() const
{
    PulseConnection::Locker lock(m_pulse.get());
    return m_preRoll && !m_preRoll->hasEnded();
}

bool WaveAudioDevice::setSoundTrigger(const SoundTrigger &trigger)
{
    PulseConnection::Locker lock(m_pulse.get());
    if (trigger == m_trigger && m_preRoll) {
        listenAgain();
        return true;
    }
    disarmPreRoll();
    m_trigger = trigger;
    armPreRoll();
    return true;
}

void WaveAudioDevice::listenAgain()
{
    m_soundStart = -1;
    m_listenFrom = m_ring.appended();
    m_listenGate.reset(m_preRollFormat, SoundGate::levelOf(m_trigger.thresholdDb), m_trigger.startMs,
                       m_trigger.stopMs);
}

void WaveAudioDevice::keepInput(const char *data, qint64 size)
{
    m_ring.append(data, size);
    if (!m_trigger.armed || m_soundStart >= 0)
        return;
    if (m_listenGate.feedUntilSound(data, size) < 0)
        return;
    m_soundStart = m_listenFrom + m_listenGate.soundStart();
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                // Gone meanwhile (a playback, a take, a change of trigger): nothing to tell.
                PulseConnection::Locker lock(m_pulse.get());
                if (!m_preRoll || m_soundStart < 0)
                    return;
            }
            if (m_soundHeardHandler)
                m_soundHeardHandler();
        },
        Qt::QueuedConnection);
}

bool WaveAudioDevice::wantsInput() const
{
    return (m_preRollMs > 0 || m_trigger.armed) && m_preRollFormat.isValid() && !m_record && !m_play;
}

void WaveAudioDevice::retryInput()
{
    PulseConnection::Locker lock(m_pulse.get());
    if (m_preRoll && m_preRoll->hasEnded())
        disarmPreRoll();
    if (!wantsInput() || m_preRoll)
        return;
    QString error;
    if (!m_pulse->isReady())
        m_pulse->connect(RetryConnectTimeoutMs, &error);
    armPreRoll();
}

void WaveAudioDevice::armPreRoll()
{
    if (m_preRoll && m_preRoll->hasEnded())
        disarmPreRoll();
    if (!wantsInput() || m_preRoll)
        return;
    // Never waits for a server that is not there: the retry (or the next take) finds it.
    if (!m_pulse->isReady()) {
        m_listenRetry->start();
        return;
    }
    const qint64 keptMs = qint64(m_preRollMs) + (m_trigger.armed ? m_trigger.startMs + HeardSlackMs : 0);
    m_ring.reset(keptMs * m_preRollFormat.byteRate() / 1000, m_preRollFormat.blockAlign());
    listenAgain();
    m_preRollToTake = false;
    auto stream = std::make_unique<PulseRecordStream>(
        m_pulse.get(), [this](const char *data, qint64 size, QString *reason) {
            if (m_preRollToTake)
                return m_takeWriter(data, size, reason);
            keepInput(data, size);
            return int(Mci::Ok);
        });
    // Ended by itself (the source or the server gone): kept no longer; tried again a while later,
    // and at the next idle moment.
    stream->setEndedHandler([this] {
        QMetaObject::invokeMethod(this, [this] { m_listenRetry->start(); }, Qt::QueuedConnection);
    });
    QString error;
    if (stream->start(m_source, m_preRollFormat, StartTimeoutMs, &error) != Mci::Ok) {
        m_listenRetry->start();
        return;
    }
    m_listenRetry->stop();
    m_preRoll = std::move(stream);
}

void WaveAudioDevice::disarmPreRoll()
{
    m_preRoll.reset();
    m_preRollToTake = false;
    m_soundStart = -1;
    m_ring.reset(0, 1);
}
