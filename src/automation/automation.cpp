#include "automation/automation.h"

#include "automation/autosavename.h"

#include "controls/lcddisplay.h"
#include "core/recorder.h"
#include "core/recorderhost.h"
#include "core/statuspanel.h"
#include "core/takepaths.h"
#include "core/textnumber.h"
#include "options/optionsstore.h"
#include "options/unattendedtexts.h"
#include "platform/audio/compressedformat.h"
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/prompts.h"
#include "platform/namedtimer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

Automation::Automation(Recorder *recorder, OptionsStore *options, Prompts *prompts, DesktopServices *desktop,
                       RecorderHost *host, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_options(options), m_prompts(prompts), m_desktop(desktop),
      m_host(host)
{
    m_timer4 = makeNamedTimer(this, "Timer4", 1000, false, &Automation::Timer4Tick);
    m_timer101 = makeNamedTimer(this, "Timer101", 250, true, &Automation::Timer101Tick);
    m_timer500 = makeNamedTimer(this, "Timer500", 250, true, &Automation::Timer500Tick);
    m_timer900 = makeNamedTimer(this, "Timer900", 260, true, &Automation::Timer900Tick);
    recorder->setAutomation(this);
}

void Automation::stopTimers()
{
    for (QTimer *t : {m_timer4, m_timer101, m_timer500, m_timer900})
        t->stop();
}

void Automation::takeStopped()
{
    doautosavecheck();
}

void Automation::armAutostop()
{
    m_timer4->start();
    setTakeEndOnDevice();
}

void Automation::disarmAutostop()
{
    m_timer4->stop();
    m_recorder->setTakeEnd(-1, -1);
}

bool Automation::setTakeEndOnDevice()
{
    // The same targets as the tick compares, in the device's own units: its frames are the take's
    // exact length, where the tick's seconds come up to a second late.
    const qint64 sizeBytes = m_options->intOption(Opt::AutostopBySize) == 1
                                 ? qMax<qint64>(0, qint64(m_options->autostopSizeMB()) * 1000000)
                                 : -1;
    const qint64 lengthMs = m_options->intOption(Opt::AutostopByLength) == 1
                                ? qMax<qint64>(0, qint64(m_options->autostopLengthMinutes()) * 60000)
                                : -1;
    return m_recorder->setTakeEnd(sizeBytes, lengthMs);
}

bool Automation::takeEndReached(bool bySize)
{
    // Only an armed autostop ends a take; a stop by hand has taken the end off already.
    if (!m_timer4->isActive())
        return false;
    autostop(bySize ? StopReason::Size : StopReason::Length);
    return true;
}

bool Automation::silenceReached()
{
    autostop(StopReason::Sound);
    return true;
}

void Automation::cancelCounterLine()
{
    m_timer101->stop();
}

void Automation::configure(int line, int rate)
{
    m_recorder->panel()->LCD1()->ConfigureLineEffect(line, 4, rate, false, false, 0);
}

void Automation::statusLine(int line, const QString &text, int rate)
{
    m_recorder->panel()->statusLine(line, text, rate);
}

QString Automation::autosavePath(qint64 number, int attempt) const
{
    return autosavePathFor(m_namePattern, m_recorder->takeStartTime(), number, attempt);
}

QString Automation::autosavePathFor(const QString &pattern, const QDateTime &start, qint64 number, int attempt) const
{
    QString name = AutosaveName::of(pattern, start, number);
    // A pattern without the number tells takes of the same second apart by a number of its own.
    if (attempt > 0 && !pattern.isEmpty() && !AutosaveName::numbers(pattern))
        name += u' ' + QString::number(attempt + 1);
    return m_options->textOption(Opt::AutosaveDir) + u'/' + name + QStringLiteral(".wav");
}

bool Automation::isTaken(const QString &path)
{
    // The compressed file of any format: one made before the format was changed is kept as well.
    for (const CompressedFormat format : {CompressedFormat::Mp3, CompressedFormat::Flac, CompressedFormat::Opus}) {
        const QFileInfo compressed(TakePaths::compressedPathFor(path, CompressedFormats::extension(format)));
        if (compressed.exists() || compressed.isSymLink())
            return true;
    }
    const QFileInfo wav(path);
    return wav.exists() || wav.isSymLink();
}

QString Automation::nextAutosavePath(const QString &pattern, const QDateTime &start) const
{
    qint64 number = m_autosaveNumber;
    for (int attempt = 0;; ++attempt) {
        const QString path = autosavePathFor(pattern, start, ++number, attempt);
        // However full the folder, the example comes at once.
        if (!isTaken(path) || attempt >= 1000)
            return path;
    }
}

QString Automation::counterText() const
{
    return QStringLiteral(" Unattended Record: ") + QString::number(m_takeNumber) + QStringLiteral("/") +
           QString::number(m_options->unattendedCount());
}

bool Automation::unattendedPreconditions()
{
    if (m_options->intOption(Opt::Unattended) != 1)
        return true;

    bool disable = false;
    if (m_options->intOption(Opt::Autosave) != 1) {
        if (m_prompts->question(QStringLiteral("The Autosave feature is currently disabled. This is required "
                                               "to use the Unattended Recording "
                                               "feature. Would you like to enable it? ( The unattended "
                                               "record will be disabled if you select No )"))) {
            m_options->setOption(Opt::Autosave, 1);
            return false;
        }
        disable = true;
    } else if (m_options->intOption(Opt::AutostopBySize) != 1 &&
               m_options->intOption(Opt::AutostopByLength) != 1) {
        if (m_prompts->question(UnattendedTexts::autostopQuestion())) {
            m_host->showOptionsWindow(0);
            return false;
        }
        disable = true;
    }

    if (disable) {
        m_options->setOption(Opt::Unattended, 0);
        m_prompts->message(UnattendedTexts::disabledText());
        return false;
    }
    m_timer101->start();
    return true;
}

void Automation::Timer4Tick()
{
    // Nothing is cached between ticks: a target changed during the take moves the device's end.
    if (setTakeEndOnDevice()) {
        if (!m_recorder->isRecordingTake())
            m_timer4->stop();
        return;
    }
    const double sizeTarget = m_options->autostopSizeMB();
    const double size = leadingNumber(m_recorder->sizeText());
    if (m_options->intOption(Opt::AutostopBySize) == 1 && !(sizeTarget > size))
        autostop(StopReason::Size);

    const double lengthTarget = m_options->autostopLengthMinutes();
    const double minutes = double(m_recorder->elapsedSeconds()) / 60.0;
    if (m_options->intOption(Opt::AutostopByLength) == 1 && !(lengthTarget > minutes))
        autostop(StopReason::Length);
}

void Automation::autostop(StopReason reason)
{
    m_recorder->noteTakeStopped(reason == StopReason::Size     ? QStringLiteral("autostop size")
                                : reason == StopReason::Length ? QStringLiteral("autostop length")
                                                               : QStringLiteral("sound"));
    m_recorder->stopReadout();
    m_timer4->stop();
    m_recorder->stopCapture();
    m_recorder->setElapsedSeconds(0);
    statusLine(2, QStringLiteral(" Autostopped"));
    doautosavecheck();
    statusLine(3, QString());
    statusLine(4, QString());
    // A stop by sound leaves line 3 to what follows, as a stop by size does: the next take is
    // waited for, or the take is asked about.
    if (reason != StopReason::Length)
        m_recorder->clearLine3Later();
    else
        m_recorder->showSavePlayResetLater();
}

void Automation::doautosavecheck()
{
    if (m_options->intOption(Opt::Autosave) == 1) {
        // A Stop with nothing recorded since the last save, autosave or reset: an autosave would
        // make a file without audio and say it was saved.
        if (!m_recorder->hasUnsavedTake())
            return;
        statusLine(3, QStringLiteral(" File has been autosaved"));
        doautosave();
    } else {
        configure(3);
        m_timer500->start();
        statusLine(4, QString());
    }
}

QString Automation::reserveAutosavePath(QString *problem)
{
    for (int attempt = 0;; ++attempt) {
        ++m_autosaveNumber;
        const QString path = autosavePath(m_autosaveNumber, attempt);
        m_recorder->paths().LastSavedPath = path;
        if (isTaken(path))
            continue;
        // Created empty at once, so that another Vorlin saving into the same folder cannot take the
        // name between this look and the save; the save replaces it whole.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (QFileInfo(path).exists())
            continue;
        *problem = QStringLiteral("The file ") + path + QStringLiteral(" could not be created: ") +
                   file.errorString();
        return {};
    }
}

bool Automation::saveIntoAutosaveFolder()
{
    const QString dir = QFileInfo(autosavePath(m_autosaveNumber + 1)).absolutePath();
    QString problem;
    if (!QDir().mkpath(dir)) {
        ++m_autosaveNumber;
        m_recorder->paths().LastSavedPath = autosavePath(m_autosaveNumber);
        problem = QStringLiteral("The folder could not be created.");
    } else if (const QString path = reserveAutosavePath(&problem); !path.isEmpty()) {
        const int result = m_recorder->saveCapture(path);
        if (result == 0)
            return true;
        problem = m_recorder->deviceErrorText(result);
        // Only the empty file reserved above; a device that wrote part of the take leaves it be.
        if (QFileInfo(path).size() == 0)
            QFile::remove(path);
    }

    // Keep the take in the device and end the run: the next take must never start over a take
    // that could not be saved.
    m_recorder->keepTakeAfterFailedSave();
    m_options->setOption(Opt::Unattended, 0);
    statusLine(2, QStringLiteral(" Autosave Failed"));
    statusLine(3, QString());
    m_prompts->message(QStringLiteral("The recording could not be autosaved into the folder:\n") + dir +
                           QStringLiteral("\n\n") + problem +
                           QStringLiteral("\n\nThe recording is kept: press Save to save it elsewhere."),
                       Prompts::Icon::Warning);
    return false;
}

void Automation::doautosave()
{
    TakePaths &paths = m_recorder->paths();
    if (!saveIntoAutosaveFolder())
        return;
    const QString path = paths.LastSavedPath;
    m_recorder->setAutosavedFlag(true);

    m_recorder->closeAll();
    m_recorder->stopLengthPoll();

    const bool convert =
        m_options->intOption(Opt::AutoConvertMp3) == 1 && m_options->boolOption(Opt::OutputMp3);
    if (convert) {
        const QString mp3 = m_host->compressedPathFor(path);
        // The chosen MP3 quality, as for a saved take: without switches the encoder picks its own
        // rate from the take's format (32 kbps and no header for 22 kHz mono).
        m_host->runencoder(m_options->encoderPreset(), path, mp3, m_recorder->takeStartTime());
        paths.LastMp3Path = mp3;
        m_host->watchencoder(path);
        paths.LastMp3Dir = Recorder::GetPath(paths.LastSavedPath);
    }

    paths.LastSavedDir = Recorder::GetPath(paths.LastSavedPath);
    // Ready for the next take before the conversion window shows: a take started from a hotkey or
    // the tray while that window is open records, and nothing after the window resets it.
    m_recorder->doreset();
    if (convert)
        m_host->showConversionWindow();

    if (m_options->intOption(Opt::Unattended) != 1)
        return;

    if (m_options->unattendedCount() > m_takeNumber) {
        ++m_takeNumber;
        // Unless a take was started by hand while the conversion window was open: that one is it.
        // With sound activation armed, the next sound starts it.
        if (!m_recorder->isRecordingTake() && !m_nextTakeBySound)
            m_recorder->dorecordAutomatic();
        return;
    }

    configure(3);
    emit unattendedRunFinished(m_takeNumber);
    if (m_prompts->question(QStringLiteral(
            "The unattended recording process has completed. Unattended recording has now been switched off. "
            "You may now turn off the 'autostop' and 'autosave' functions if you choose. Would you like to "
            "open "
            "the Autosave directory to view your saved files?")))
        m_desktop->openFolder(m_options->textOption(Opt::AutosaveDir));
    m_options->setOption(Opt::Unattended, 0);
    m_recorder->cancelSavePlayResetLater();
    m_timer900->start();
    m_recorder->clearLine3Later();
    m_takeNumber = 1;
}

void Automation::Timer101Tick()
{
    m_timer101->stop();
    statusLine(3, counterText(), 50);
}

void Automation::Timer500Tick()
{
    m_timer500->stop();
    if (m_options->intOption(Opt::Unattended) == 1) {
        m_recorder->panel()->LCD1()->WriteLineAnimated(3, counterText());
        // The box that says just "Timer" is the design's own, not a leftover debug message: keep it.
        m_prompts->message(QStringLiteral("Timer"));
    } else {
        m_recorder->askSavePlayReset();
    }
}

void Automation::Timer900Tick()
{
    m_timer900->stop();
    statusLine(2, QStringLiteral(" Unattended Rec Complete"));
    statusLine(3, QStringLiteral(" Please Press Reset"));
}
