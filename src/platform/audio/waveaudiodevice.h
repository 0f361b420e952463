#pragma once

#include "platform/audio/mcichannel.h"
#include "platform/audio/mcicommand.h"
#include "platform/audio/mcicommandcache.h"
#include "platform/audio/pulseconnection.h"
#include "platform/audio/prerollring.h"
#include "platform/audio/pulserecordstream.h"
#include "platform/audio/soundgate.h"
#include "platform/audio/takelevels.h"
#include "platform/audio/takemeterfeed.h"
#include "platform/audio/takesidecar.h"
#include "platform/audio/wavfile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <limits>
#include <memory>

class PulsePlayStream;
class QTimer;
class SpoolWriter;

// The waveaudio device the recorder drives with command strings, on the PulseAudio sound server.
//
// It holds one take, opened empty by "open new type waveaudio alias <alias>". "record" captures
// from the chosen source (the server's default source unless one was chosen) in the set format
// and appends to the take; the audio goes to a spool file in the spool folder as it arrives, so
// memory stays flat however long the take. "save <alias> <path>" writes it as a PCM WAV file,
// "play" plays it on the default sink, "close" discards it.
//
// The spool is a WAV file kept valid on disk while it grows (SpoolWriter), with a sidecar that
// makes it recoverable (TakeSidecar): if the program dies, the take is found again by
// RecoverableTakes. keepTakeForRecovery() leaves it there on purpose.
//
// Commands are sent from one thread (the UI thread). Capture and playback run on PulseAudio's
// own thread; a command only takes its lock briefly, and the commands that must wait for the
// server (open, record, play, stop, save during a capture) wait a bounded time.
class WaveAudioDevice : public QObject, public MciChannel
{
    Q_OBJECT

public:
    using SourceInfo = PulseConnection::SourceInfo;

    // Audio in flight between the source and the take, and so what "stop" may wait for.
    static constexpr int FragmentMs = PulseRecordStream::FragmentMs;
    static constexpr int ListenRetryMs = 3000;

    explicit WaveAudioDevice(QObject *parent = nullptr);
    // Ends any capture or playback at once and discards the take.
    ~WaveAudioDevice() override;

    int sendCommand(const QString &command, QString *answer = nullptr) override;
    // The text of a result code; for the code of the last failure it also tells what went wrong
    // (the server's reason, the system's reason a file could not be written, ...).
    QString errorText(int code) const override;
    void setCaptureEndedHandler(std::function<void(int result)> handler) override;
    void setPlaybackEndedHandler(std::function<void(int result)> handler) override;
    int keepTakeForRecovery(QString *keptPath = nullptr) override;
    TakeSignal takeSignal() const override;
    int takeRecentPeak() override;
    bool setTakeEnd(qint64 sizeBytes, qint64 lengthMs) override;
    qint64 takeBytesNow() const override { return takeBytes(); }
    TakeMeterFeed *meterFeed() override { return &m_meterFeed; }

    // Whether a take may grow past the 4 GiB of a plain WAV file (it is then saved as RF64); when
    // not, it ends there with Mci::TakeTooLarge. On unless switched off; read at "record".
    void setLargeTakesAllowed(bool allowed) override { m_largeTakes = allowed; }
    void setSavedFilesTagged(bool tagged) override { m_tagged = tagged; }
    void setTakeStart(const QDateTime &start) override;
    void setPreRoll(int ms, const WavFile::Format &format) override;
    bool setSoundTrigger(const SoundTrigger &trigger) override;
    void setSoundHeardHandler(std::function<void()> handler) override { m_soundHeardHandler = std::move(handler); }
    // Whether the input is being kept for the next take or listened to for sound (a capture runs
    // for it).
    bool isKeepingPreRoll() const;
    // The most audio a take may hold, in whole frames of format.
    qint64 takeLimit(const WavFile::Format &format) const;

    // The sound server's recording sources (empty when no server answers).
    QList<SourceInfo> listSources();
    // Records from the named source from the next "record" on; an empty name means the server's
    // default source. Returns false (and keeps the choice) when no such source exists.
    bool chooseSource(const QString &name);
    // The chosen source, empty for the server's default.
    QString chosenSource() const;

    // Frames of audio of the current take that the server did not deliver; 0 when nothing was lost.
    qint64 lostFrames() const;
    // Why the last capture ended by itself (Mci::CaptureInterrupted, Mci::TakeTooLarge,
    // Mci::TakeStorageFailed, ...), or Mci::Ok when it was stopped by command or none ended yet.
    int captureEndResult() const;
    bool isRecording() const;
    bool isPlaying() const;
    // Where captures are spooled while recording: the user's cache folder (on disk, not in RAM).
    static QString spoolDirectory();
    // The take's spool file, empty while the take has none.
    QString spoolFileName() const;

private:
    int execute(const MciCommand &command, QString *answer);
    int open(const MciCommand &command);
    int close();
    int setFormat(const MciCommand &command);
    int record();
    int stop();
    int play(const MciCommand &command);
    int status(const MciCommand &command, QString *answer);
    int save(const QString &path);

    int fail(int result, const QString &detail);
    // (Lock held.) Lets go of the capture, running or ended.
    void dropCapture();
    int connectServer();
    // (Lock held.) Ends the capture keeping everything up to now.
    void stopRecording();
    // (Lock held.) Takes in a capture that ended by itself.
    void collectEndedCapture();
    void handleCaptureEnded();
    void handlePlaybackFinished();
    // (Lock held, no capture running.) Everything captured is in the spool file, or the capture is
    // marked as ended by the failure that kept it out.
    void flushSpool();
    // (Lock held.) The take's length after the spool could not take everything: what it holds.
    void keepStoredOnly();
    int writeSidecar();
    void discardSpool();
    qint64 takeBytes() const { return m_takeBytes.load(); }
    // (Lock held.) A capture of the take begins here: no end of it known yet, its length counted
    // from the take's present end, the meter fed from it.
    void beginCapture();
    // (Lock held.) The take's ends in bytes of the take for the format and the capture's start.
    void applyTakeEnd();
    // (Lock held.) Starts keeping the input when a pre-roll or sound activation is asked for,
    // nothing records or plays and the server is there; stops it otherwise.
    void armPreRoll();
    void disarmPreRoll();
    // (Lock held.) Listens for sound anew from the audio that comes next.
    void listenAgain();
    // (Server's thread, lock held.) The capture that keeps the input got data.
    void keepInput(const char *data, qint64 size);
    // (Lock held.) The input is to be kept or listened to now.
    bool wantsInput() const;
    // While the input is wanted and no capture could be had for it (the server gone, the source
    // gone), it is tried again every ListenRetryMs; nothing else would start it while nobody
    // records, and a night of sound would be missed.
    void retryInput();

    std::unique_ptr<PulseConnection> m_pulse;
    std::unique_ptr<PulseRecordStream> m_record;
    std::unique_ptr<PulsePlayStream> m_play;
    // The take's samples, a WAV file from the header on; the device removes it (and the sidecar)
    // when the take is discarded.
    std::unique_ptr<SpoolWriter> m_spool;
    TakeSidecar m_sidecar;

    // The recorder's status poll sends the same strings about fifty times a second.
    MciCommandCache m_commands;
    QString m_alias; // empty while closed
    WavFile::Format m_format;
    MciCommand::TimeFormat m_timeFormat = MciCommand::TimeFormat::Milliseconds;
    QString m_source;

    std::atomic<qint64> m_takeBytes{0};
    // The ends asked for (-1: none), and where they fall in the take's bytes: the writer on the
    // server's thread reads the latter.
    qint64 m_endSizeBytes = -1;
    qint64 m_endLengthMs = -1;
    qint64 m_captureStartBytes = 0;
    std::atomic<qint64> m_sizeEnd{std::numeric_limits<qint64>::max()};
    std::atomic<qint64> m_lengthEnd{std::numeric_limits<qint64>::max()};
    TakeLevels m_levels;
    TakeMeterFeed m_meterFeed;
    bool m_largeTakes = true;
    bool m_tagged = false;
    // The capture that keeps the last m_preRollMs of the input while nothing records; at "record"
    // of a new take in its format it becomes the take's capture, its audio the take's start.
    std::unique_ptr<PulseRecordStream> m_preRoll;
    PreRollRing m_ring;
    int m_preRollMs = 0;
    WavFile::Format m_preRollFormat;
    bool m_preRollToTake = false;         // the pre-roll capture now writes to the take
    PulseRecordStream::Writer m_takeWriter; // what it writes with then
    // Sound activation: the gate that listens to the kept input (its byte 0 is the ring's byte
    // m_listenFrom), the start of the sound it heard (in the ring's bytes; -1: none heard yet), and
    // the gate that ends a take sound started.
    SoundTrigger m_trigger;
    SoundGate m_listenGate;
    qint64 m_listenFrom = 0;
    qint64 m_soundStart = -1;
    SoundGate m_takeGate;
    bool m_takeGated = false;
    std::function<void()> m_soundHeardHandler;
    QTimer *m_listenRetry = nullptr;
    std::function<void(int)> m_captureEndedHandler;
    std::function<void(int)> m_playbackEndedHandler;
    qint64 m_lostFrames = 0; // from the finished captures of this take

    int m_endResult = Mci::Ok;
    QString m_endReason;
    bool m_endUnreported = false; // not yet returned by "stop"
    bool m_endUnsignalled = false;

    int m_lastError = Mci::Ok;
    QString m_lastErrorDetail;
};
