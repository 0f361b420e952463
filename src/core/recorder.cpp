#include "core/recorder.h"

#include "controls/lcddisplay.h"
#include "core/recorderhost.h"
#include "core/recordersettings.h"
#include "core/statuspanel.h"
#include "core/takeautomation.h"
#include "core/textnumber.h"
#include "platform/audio/mcichannel.h"
#include "platform/audio/mcicommand.h"
#include "platform/clock.h"
#include "platform/desktop/prompts.h"
#include "platform/desktop/savefilename.h"
#include "platform/desktop/savefolders.h"
#include "platform/namedtimer.h"

#include <QFileInfo>
#include <QTimer>
#include <cmath>
#include <utility>

namespace {
const QString kCloseAll = QStringLiteral("close all");
const QString kOpen = QStringLiteral("open new type waveaudio alias capture");
const QString kSavePlayReset = QStringLiteral(" Save / Play / Reset?");

// The start time has a resolution of whole seconds, like the clock readings it is compared with:
// a start taken a few milliseconds into a second still counts from that second, so the first 1 s
// tick of the readout reads 00:00:01 however long the device took to start.
QDateTime wholeSeconds(const QDateTime &time)
{
    return time.addMSecs(-time.time().msec());
}
} // namespace

Recorder::Recorder(MciChannel *mci, StatusPanel *panel, RecorderSettings *settings, Prompts *prompts,
                   Clock *clock, RecorderHost *host, QObject *parent)
    : QObject(parent), m_mci(mci), m_panel(panel), m_settings(settings), m_prompts(prompts), m_clock(clock),
      m_host(host)
{
    m_timer2 = makeNamedTimer(this, "Timer2", 19, false, &Recorder::Timer2Tick);
    m_timer3 = makeNamedTimer(this, "Timer3", 1000, false, &Recorder::Timer3Tick);
    m_timer5 = makeNamedTimer(this, "Timer5", 2000, true, &Recorder::Timer5Tick);
    m_timer200 = makeNamedTimer(this, "Timer200", 100, true, &Recorder::Timer200Tick);
    m_timer300 = makeNamedTimer(this, "Timer300", 110, true, &Recorder::Timer300Tick);
    m_timer400 = makeNamedTimer(this, "Timer400", 115, true, &Recorder::Timer400Tick);
    m_timer700 = makeNamedTimer(this, "Timer700", 125, true, &Recorder::Timer700Tick);
    // The device calls these from the event loop, never inside one of the recorder's commands.
    m_mci->setCaptureEndedHandler([this](int result) { captureEnded(result); });
    m_mci->setPlaybackEndedHandler([this](int result) { playbackEnded(result); });
}

Recorder::~Recorder()
{
    m_mci->setCaptureEndedHandler({});
    m_mci->setPlaybackEndedHandler({});
}

void Recorder::stopTimers()
{
    for (QTimer *t : {m_timer5, m_timer3, m_timer2, m_timer200, m_timer300, m_timer400, m_timer700})
        t->stop();
}

void Recorder::setAutomation(TakeAutomation *automation)
{
    m_automation = automation;
}

int Recorder::send(const QString &command, QString *answer)
{
    m_lastResult = m_mci->sendCommand(command, answer);
    return m_lastResult;
}

QString Recorder::deviceErrorText(int code) const
{
    return m_mci->errorText(code);
}

void Recorder::statusLine(int line, const QString &text, int rate)
{
    m_panel->statusLine(line, text, rate);
}

QString Recorder::formatLine() const
{
    return m_settings->recordingFormat().formatLine();
}

qint16 Recorder::alignmentFor(qint32 bitsPerSample, qint32 channels)
{
    // Halves round to even, as the platform's integer conversion does.
    return qint16(std::nearbyint(double(bitsPerSample) * double(channels) / 8.0));
}

QString Recorder::formatCommand(qint32 rate, qint32 channels, qint32 bits)
{
    const qint16 align = alignmentFor(bits, channels);
    const qint32 bytesPerSec = qint32(align) * rate;
    return QStringLiteral("set capture samplespersec ") + QString::number(rate) +
           QStringLiteral(" channels ") + QString::number(channels) + QStringLiteral(" bitspersample ") +
           QString::number(bits) + QStringLiteral(" alignment ") + QString::number(align) +
           QStringLiteral(" bytespersec ") + QString::number(bytesPerSec);
}

void Recorder::noteTakeStopped(const QString &reason)
{
    if (!isRecording())
        return;
    TakeRecord record;
    record.started = m_startTime;
    record.stopped = m_clock->now();
    record.startReason = m_startReason;
    record.reason = !reason.isEmpty()         ? reason
                    : !m_stopReason.isEmpty() ? m_stopReason
                                              : QStringLiteral("button");
    m_stopReason.clear();
    // The size as the device counts it now, or as the poll read it last (19 ms ago at most): asking
    // the device by command would add commands to its sequence.
    record.bytes = qint64(std::llround(leadingNumber(sizeText()) * 1000000.0));
    record.format = m_settings->recordingFormat();
    const MciChannel::TakeSignal signal = m_mci->takeSignal();
    record.measured = signal.measured;
    record.peak = signal.peak;
    record.clippedSamples = signal.clippedSamples;
    record.lostFrames = signal.lostFrames;
    emit takeStopped(record);
}

void Recorder::reopenEmpty()
{
    emit takeEmptied();
    m_takeUnsaved = false;
    m_keptAfterFailedSave = false;
    m_playing = false;
    send(kCloseAll);
    send(kOpen);
    // The readouts follow the device, which holds nothing now; the poll that would say so is
    // stopped by a save to a path without blanks, and a panel refresh (a profile loaded) shows them.
    m_sizeText = QStringLiteral("0");
    if (!isRecording())
        m_elapsedText = QStringLiteral("00:00:00");
}

void Recorder::closeAll()
{
    emit takeEmptied();
    m_takeUnsaved = false;
    m_keptAfterFailedSave = false;
    m_playing = false;
    send(kCloseAll);
}

void Recorder::closeDevice()
{
    send(QStringLiteral("close capture"));
}

int Recorder::keepTakeForRecovery(QString *keptPath)
{
    noteTakeStopped(QStringLiteral("exit"));
    m_timer3->stop();
    QString path;
    m_lastResult = m_mci->keepTakeForRecovery(&path);
    if (keptPath)
        *keptPath = path;
    if (!path.isEmpty())
        emit takeKept(path);
    // Even after a failure the spool stays on disk with what it holds: the device has let go of it.
    m_takeUnsaved = false;
    return m_lastResult;
}

void Recorder::stopCapture()
{
    send(QStringLiteral("stop capture"));
}

int Recorder::saveCapture(const QString &path)
{
    const int result = send(QStringLiteral("save capture ") + path);
    if (result == 0)
        emit takeSaved(path);
    return result;
}

void Recorder::startLengthPoll()
{
    if (pollsLength())
        m_timer2->start();
}

bool Recorder::pollsLength() const
{
    return m_mci->takeBytesNow() < 0;
}

QString Recorder::sizeText() const
{
    const qint64 bytes = m_mci->takeBytesNow();
    return bytes >= 0 ? megabytesText(bytes) : m_sizeText;
}

bool Recorder::setTakeEnd(qint64 sizeBytes, qint64 lengthMs)
{
    return m_mci->setTakeEnd(sizeBytes, lengthMs);
}

void Recorder::stopLengthPoll()
{
    m_timer2->stop();
}

void Recorder::stopReadout()
{
    m_timer3->stop();
}

void Recorder::startIntroLater()
{
    m_timer5->start();
}

void Recorder::clearLine3Later()
{
    m_timer200->start();
}

void Recorder::showSavePlayResetLater()
{
    m_timer700->start();
}

void Recorder::cancelSavePlayResetLater()
{
    m_timer700->stop();
}

void Recorder::askSavePlayReset()
{
    m_panel->LCD1()->WriteLineAnimated(3, kSavePlayReset);
}

bool Recorder::isRecording() const
{
    return m_mode == QLatin1String("recording") && m_timer3->isActive();
}

namespace {
const char *const kDiscardQuestion = "The current recording has not been saved. Discard it?";
} // namespace

bool Recorder::confirmDiscard()
{
    if (!hasKeptTake())
        return true;
    return m_prompts->question(QString::fromLatin1(kDiscardQuestion), Prompts::Icon::Warning);
}

bool Recorder::resetForNewTake()
{
    // A kept take is asked about by doreset itself: one question either way.
    if (hasUnsavedTake() && !hasKeptTake() &&
        !m_prompts->question(QString::fromLatin1(kDiscardQuestion), Prompts::Icon::Warning))
        return false;
    return doreset();
}

void Recorder::dorecordAutomatic()
{
    // Recording would add to the take that could not be saved, and the next stop would try to save
    // the two as one; nobody is there to choose, so the take stays as the user was told.
    if (hasKeptTake() && !isRecording()) {
        statusLine(2, QStringLiteral(" Take Not Saved"), 50);
        statusLine(3, QStringLiteral(" Record Not Started"), 50);
        statusLine(4, QString(), 50);
        return;
    }
    dorecord();
}

void Recorder::dorecord()
{
    const QString startReason = std::exchange(m_nextStartReason, QString());
    if (m_automation && !m_automation->unattendedPreconditions())
        return;

    m_mode = QStringLiteral("recording");
    m_playing = false;

    if (pollsLength())
        m_timer2->start();
    m_timer5->stop();
    if (m_automation)
        m_automation->armAutostop();
    m_timer3->setInterval(1000);
    m_timer3->start();

    m_startTime = wholeSeconds(m_clock->now());
    increment();

    const RecordingFormat f = m_settings->recordingFormat();
    m_alignment = alignmentFor(f.bitsPerSample, f.channels);
    m_bytesPerSecond = qint32(m_alignment) * f.sampleRate;

    int result = send(formatCommand(f.sampleRate, f.channels, f.bitsPerSample));
    const qint64 before = m_mci->takeBytesNow();
    if (result == 0)
        result = send(QStringLiteral("record capture"));

    m_startTime = wholeSeconds(m_clock->now());
    // A new take the device began with the input it kept (the pre-roll) started that long ago: the
    // readouts count it.
    if (const qint64 held = m_mci->takeBytesNow(); result == 0 && before == 0 && held > 0 && m_bytesPerSecond > 0) {
        m_startTime = wholeSeconds(m_clock->now().addMSecs(-held * 1000 / m_bytesPerSecond));
        increment();
    }
    // One start for the take wherever it is written: the device noted its own a moment before,
    // which may fall in the second before.
    if (result == 0 && before == 0)
        m_mci->setTakeStart(m_startTime);

    if (result != 0) {
        // Nothing is being recorded: say so instead of " Now Recording", and keep the readout still.
        m_timer3->stop();
        if (m_automation) {
            m_automation->disarmAutostop();
            m_automation->cancelCounterLine();
        }
        statusLine(2, QStringLiteral(" Recording Failed"), 50);
        statusLine(3, QString(), 50);
        statusLine(4, QString(), 50);
        m_prompts->message(QStringLiteral("Recording could not be started.\n\n") + deviceErrorText(result),
                           Prompts::Icon::Warning);
        return;
    }

    // A take recorded on keeps how it began.
    if (!m_takeUnsaved || m_startReason.isEmpty())
        m_startReason = startReason;
    m_takeUnsaved = true;
    emit takeStarted();
    statusLine(2, QStringLiteral(" Now Recording"), 50);
    if (!m_settings->unattended())
        statusLine(3, QString(), 50);
    statusLine(4, QString(), 50);
}

void Recorder::dostop()
{
    noteTakeStopped();
    m_stopReason.clear();
    // The take ends here, with its clocks, before any message or window of the stop: the unattended
    // notice waits for its OK and the autosave's conversion window may stay open for minutes, and
    // neither may record on or autostop a take that was stopped.
    if (m_automation)
        m_automation->disarmAutostop();
    m_timer3->stop();
    m_playing = false;
    stopCapture();

    bool unattendedStopped = false;
    if (m_settings->unattended()) {
        m_settings->clearUnattended();
        m_prompts->message(QStringLiteral("The unattended record feature has been disabled."));
        unattendedStopped = true;
    } else if (m_mode == QLatin1String("playback")) {
        statusLine(2, QStringLiteral(" Playback Stopped"));
        statusLine(3, QStringLiteral(" Save or Reset?"));
        statusLine(4, QString());
    } else {
        statusLine(2, QStringLiteral(" Recording Stopped"));
        if (m_automation)
            m_automation->takeStopped();
    }

    if (unattendedStopped) {
        statusLine(2, QStringLiteral(" Auto-record Stopped"));
        m_timer400->start();
    }

    m_elapsedSeconds = 0;
    m_timer200->start();
}

void Recorder::captureEnded(int result)
{
    // Only a take being recorded can end by itself; a notice that arrives after Stop changes nothing.
    if (!isRecording())
        return;
    // The end the automation set on the device: its autostop, at exactly the frames asked for.
    if (m_automation && (result == Mci::TakeEndBySize || result == Mci::TakeEndByLength) &&
        m_automation->takeEndReached(result == Mci::TakeEndBySize))
        return;
    // The silence that ends a take sound started.
    if (m_automation && result == Mci::TakeEndBySilence && m_automation->silenceReached())
        return;
    const QString reason = deviceErrorText(result);
    // Stop as the Stop button does, so the take is kept (and autosaved when that is on) and the panel
    // no longer says " Now Recording"; then say what happened.
    if (m_automation)
        m_automation->setTakeNumber(1);
    setStopReason(result == Mci::TakeStorageFailed ? QStringLiteral("disk failed")
                  : result == Mci::TakeTooLarge    ? QStringLiteral("take too large")
                                                   : QStringLiteral("source lost"));
    dostop();
    m_prompts->message(QStringLiteral("The recording stopped by itself.\n\n") + reason,
                       Prompts::Icon::Warning);
}

void Recorder::doplayback()
{
    m_mode = QStringLiteral("playback");
    const int result = send(QStringLiteral("play capture from 0"));
    if (result != 0) {
        // Nothing plays (the sound server is gone): say so instead of " Playback".
        m_playing = false;
        statusLine(2, QStringLiteral(" Playback Failed"));
        statusLine(3, QString());
        statusLine(4, QString());
        m_prompts->message(QStringLiteral("The recording could not be played.\n\n") + deviceErrorText(result),
                           Prompts::Icon::Warning);
        return;
    }
    m_playing = true;
    statusLine(2, QStringLiteral(" Playback"));
    statusLine(3, QString());
    statusLine(4, QString());
}

void Recorder::playbackEnded(int result)
{
    // A notice that arrives after Stop, a reset or a new take changes nothing. A playback that
    // played to the end leaves the panel as it is.
    if (!m_playing)
        return;
    m_playing = false;
    if (result == 0)
        return;
    const QString reason = deviceErrorText(result);
    statusLine(2, QStringLiteral(" Playback Stopped"));
    statusLine(3, QStringLiteral(" Save or Reset?"));
    statusLine(4, QString());
    m_timer200->start();
    m_prompts->message(QStringLiteral("The playback stopped by itself.\n\n") + reason,
                       Prompts::Icon::Warning);
}

bool Recorder::doreset()
{
    if (!confirmDiscard())
        return false;

    m_panel->LCD2()->WriteLine(2, QStringLiteral(" Time:00:00:00") + QStringLiteral(" ") +
                                      QStringLiteral("Size:0.000"));
    if (m_autosaved) {
        statusLine(2, QStringLiteral(" File Was Autosaved"));
        m_timer300->start();
        m_autosaved = false;
    } else {
        statusLine(2, QStringLiteral(" Recorder Reset"));
    }
    statusLine(3, QStringLiteral(" Ready to record"));
    statusLine(4, QString());
    m_elapsedSeconds = 0;
    reopenEmpty();
    m_sizeText = QStringLiteral("0");
    return true;
}

bool Recorder::deviceHoldsAudio()
{
    QString answer;
    send(QStringLiteral("set capture time format bytes"));
    if (send(QStringLiteral("status capture length"), &answer) != 0)
        return true; // the save itself will tell what is wrong
    return leadingNumber(answer) > 0;
}

bool Recorder::dosave()
{
    // An empty take would give a WAV file of a header only (and an MP3 of silence) under a name the
    // user may believe holds a recording.
    if (!deviceHoldsAudio()) {
        m_prompts->message(QStringLiteral("There is no recording to save."));
        return false;
    }

    if (leadingNumber(sizeText()) > 30.0) {
        m_host->restoreNormalWindow();
        m_host->showLargeFileWarning();
    }

    const QString filter = QStringLiteral("Wav File (*.wav)");
    const QString folder =
        m_saveFolders ? m_saveFolders->folderFor(QStringLiteral(".wav")) : m_settings->programDir();
    // Named after the take's start, so takes saved one after another sort in the order recorded.
    const QString suggested = m_startTime.isValid()
                                  ? QStringLiteral("Vorlin ") +
                                        m_startTime.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
                                        QStringLiteral(".wav")
                                  : QString();
    const QString chosen =
        SaveFileName::completed(m_prompts->saveFileName(QString(), filter, folder, suggested), filter);
    if (chosen.isEmpty())
        return false;

    m_paths.LastSavedPath = chosen;
    statusLine(2, QStringLiteral(" File Saved"));
    statusLine(3, QString());
    statusLine(4, QString());

    // The existing file is not deleted first: the device writes beside it and renames into place
    // only when the whole file is written, so a failed save keeps the old file as well as the take.
    if (fileExists(m_paths.LastSavedPath) &&
        !m_prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                             Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return false;
    // The encoder replaces its output without a word: an MP3 (FLAC, Opus) file already under the
    // name the take's one gets is asked about like the WAV, before anything is written.
    const QString mp3 = m_settings->outputMp3() ? m_host->compressedPathFor(m_paths.LastSavedPath) : QString();
    if (!mp3.isEmpty() && fileExists(mp3) &&
        !m_prompts->question(QStringLiteral("The file exists, would you like to overwrite it?"),
                             Prompts::Icon::Question, QStringLiteral("Confirmation")))
        return false;

    m_host->processPendingEvents();

    const QString savePath = m_paths.LastSavedPath;
    const int result = saveCapture(savePath);
    if (result != 0) {
        // The take stays in the device so that it can be saved elsewhere.
        m_keptAfterFailedSave = true;
        statusLine(2, QStringLiteral(" Save Failed"));
        m_prompts->message(
            QStringLiteral("The recording could not be saved to:\n") + savePath + QStringLiteral("\n\n") +
                deviceErrorText(result) +
                QStringLiteral("\n\nThe recording is kept: press Save to choose another place."),
            Prompts::Icon::Warning);
        return false;
    }
    if (!hasSpace(savePath))
        m_timer2->stop();
    if (m_saveFolders)
        m_saveFolders->remember(QStringLiteral(".wav"), savePath);

    reopenEmpty();

    if (m_settings->outputWav())
        m_paths.LastSavedDir = GetPath(m_paths.LastSavedPath);

    if (m_settings->outputMp3()) {
        m_host->runencoder(m_settings->encoderPreset(), savePath, mp3, m_startTime);
        m_paths.LastMp3Path = mp3;
        m_host->watchencoder(savePath);
        m_paths.LastMp3Dir = GetPath(m_paths.LastSavedPath);
        m_host->showConversionWindow();
    } else {
        m_paths.LastSavedDir = GetPath(m_paths.LastSavedPath);
        m_host->showWavPostSaveWindow();
    }
    return true;
}

void Recorder::increment()
{
    const QDateTime now = m_clock->now();
    qint64 seconds = m_startTime.isValid() ? m_startTime.secsTo(now) : 0;
    seconds = ((seconds % 86400) + 86400) % 86400;
    m_elapsedText = QStringLiteral("%1:%2:%3")
                        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void Recorder::Timer2Tick()
{
    QString answer;
    send(QStringLiteral("set capture time format ms"));
    send(QStringLiteral("status capture length"), &answer);
    send(QStringLiteral("set capture time format bytes"));
    answer.clear();
    send(QStringLiteral("status capture length"), &answer);
    const QString bytesText = answer;
    QString channels;
    send(QStringLiteral("status capture channels"), &channels);
    m_sizeText = megabytesText(qint64(leadingNumber(bytesText)));
}

void Recorder::Timer3Tick()
{
    ++m_elapsedSeconds;
    m_panel->LCD2()->WriteLine(2, QStringLiteral(" Time:") + m_elapsedText + QStringLiteral(" ") +
                                      QStringLiteral("Size:") + sizeText());
    m_panel->LCD2()->WriteLine(3, formatLine());
    increment();
}

void Recorder::Timer5Tick()
{
    m_timer5->stop();
    Intro();
}

void Recorder::Intro()
{
    statusLine(2, QStringLiteral(" Welcome to Vorlin"));
    statusLine(3, QStringLiteral(" Ready to record"));
    statusLine(4, QString());
}

void Recorder::Timer200Tick()
{
    m_timer200->stop();
    statusLine(3, QString());
}

void Recorder::Timer300Tick()
{
    m_timer300->stop();
    statusLine(3, QStringLiteral(" Ready To Record"));
}

void Recorder::Timer400Tick()
{
    m_timer400->stop();
    statusLine(3, QStringLiteral(" Please Press Reset"));
}

void Recorder::Timer700Tick()
{
    m_timer700->stop();
    askSavePlayReset();
}

QString Recorder::GetPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? path.left(slash) : QString();
}

bool Recorder::hasSpace(const QString &path)
{
    return path.contains(QLatin1Char(' '));
}

bool Recorder::fileExists(const QString &path)
{
    return QFileInfo::exists(path);
}
