/*
 * Starts the external encoders and decoders as QProcess children and tracks each as a Conversion
 * with an increasing id. start builds the process, piping an RF64 input's audio when needed, and
 * routes its standard error to readEncoderOutput and its end to encoderEnded. Watched conversions
 * drive the shared ConversionStatus through updateProgress. Every two seconds Timer7Tick waits
 * until none is running, summarises the watched ones, may delete the source WAV, and clears the
 * list. The destructor stops what still runs at exit.
 */
#include "convert/encoderrunner.h"

#include "convert/conversionstatus.h"
#include "convert/encodercommand.h"
#include "core/statuspanel.h"
#include "core/takepaths.h"
#include "options/optionsstore.h"
#include "options/qualitytables.h"
#include "platform/audio/pcmpipefeed.h"
#include "platform/audio/wavfile.h"
#include "platform/namedtimer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

#include <unistd.h>

// One encoder or decoder run, kept in m_conversions from start until dropConversion removes it or
// Timer7Tick clears the list.
struct EncoderRunner::Conversion {
    int id = 0;
    QProcess *process = nullptr; // owned by the runner (QObject parent)
    QString output;
    CompressedFormat format = CompressedFormat::Mp3; // whose progress lines it writes
    QString tool;                                     // e.g. "The MP3 encoder \"lame\""
    // Together with outputModified, this lets the destructor tell a file this run wrote from one
    // that was already there and left untouched.
    bool outputExisted = false; // a file of that name was there before this conversion
    QDateTime outputModified;   // and when it was last changed
    // Set by watchencoder. Watched runs feed the status and wait for Timer7Tick, while unwatched
    // ones are dropped as soon as they end.
    bool watched = false;
    // ended is set once the process finished or could not start. ok is set only after a normal
    // exit with code 0 and a non-empty output.
    bool ended = false;
    bool ok = false;
    int progress = 0;
    QString timeLeft; // the ETA of the encoder's last progress line
    QString errorLine;                 // the last line the encoder wrote that is not a progress line
    QByteArray pending;                // an unfinished line of its standard error
    std::unique_ptr<PcmPipeFeed> feed; // the input's audio, when it goes through a pipe
};

namespace {

// The last column of a progress line is the time the encoder expects still to need:
// "...|   28.5x|    0:42 " or, for long files, "1:02:03".
const QRegularExpression &timeLeftPattern()
{
    // Example: "...|    0:42 " captures 0:42, and the optional third group takes "1:02:03" whole.
    // The bar and the end anchor keep earlier times in the line from matching.
    static const QRegularExpression re(QStringLiteral("\\|\\s*(\\d+:\\d{2}(?::\\d{2})?)\\s*$"));
    return re;
}

// Terminal control sequences and backspaces that the encoders mix into their output.
QString plainLine(const QByteArray &raw)
{
    // Removes CSI sequences such as ESC[2K first, then every remaining control character. A line
    // made only of cursor moves becomes empty and is skipped.
    static const QRegularExpression escapes(QStringLiteral("\\x1B\\[[0-9;?]*[A-Za-z]|[\\x00-\\x1F\\x7F]"));
    return QString::fromLocal8Bit(raw).remove(escapes).trimmed();
}

using EncoderCommand::asFileArgument;

// "The MP3 encoder \"lame\"", "The Opus decoder \"opusdec\"".
QString toolText(CompressedFormat format, bool decode)
{
    return QStringLiteral("The %1 %2 \"%3\"")
        .arg(CompressedFormats::name(format), decode ? QStringLiteral("decoder") : QStringLiteral("encoder"),
             decode ? CompressedFormats::decoderName(format) : CompressedFormats::encoderName(format));
}

// Process-wide switch read by start: when set, every feedable RF64 input goes through the pipe
// even if the encoder could read the file.
bool alwaysFeedRf64 = false;

} // namespace

void EncoderRunner::setAlwaysFeedRf64(bool on)
{
    alwaysFeedRf64 = on;
}

QStringList EncoderRunner::rawInputArguments(const QString &switches, int sampleRate, int channels,
                                             int bitsPerSample, const QString &output)
{
    QStringList args = switches.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The rate goes in kHz, so 44100 gives "44.1". 8-bit samples are unsigned as in WAV, and wider
    // ones are signed.
    args << QStringLiteral("-r") << QStringLiteral("-s") << QString::number(sampleRate / 1000.0)
         << QStringLiteral("--bitwidth") << QString::number(bitsPerSample)
         << (bitsPerSample == 8 ? QStringLiteral("--unsigned") : QStringLiteral("--signed"))
         << QStringLiteral("--little-endian");
    // Raw input has no channel count of its own: the encoder takes it from the output mode, so a
    // mono input says so, and a stereo input to a mono preset is downmixed rather than read as
    // mono at twice its length.
    const bool monoOutput =
        args.contains(QStringLiteral("voice")) || switches.contains(QLatin1String("-m m"));
    if (channels == 1)
        args << QStringLiteral("-m") << QStringLiteral("m");
    else if (monoOutput)
        args << QStringLiteral("-a");
    // "-" makes LAME read standard input, which start connects to the pipe's read end.
    args << QStringLiteral("-") << asFileArgument(output);
    return args;
}

QStringList EncoderRunner::rawOpusArguments(int quality, const EncoderCommand::Tags *tags, int sampleRate,
                                            int channels, int bitsPerSample, const QString &output)
{
    // The Opus list always ends with input and output, so index size - 2 is the input slot.
    QStringList args =
        EncoderCommand::encodeArguments(CompressedFormat::Opus, {}, quality, tags, QStringLiteral("input"), output);
    // Standard input, which would otherwise be taken for a file named "-".
    args[args.size() - 2] = QStringLiteral("-");
    const QStringList raw{QStringLiteral("--raw"),      QStringLiteral("--raw-bits"),
                          QString::number(bitsPerSample), QStringLiteral("--raw-rate"),
                          QString::number(sampleRate),    QStringLiteral("--raw-chan"),
                          QString::number(channels),      QStringLiteral("--raw-endianness"),
                          QStringLiteral("0")};
    // Before the input "-" and the output.
    for (const QString &a : raw)
        args.insert(args.size() - 2, a);
    return args;
}

bool EncoderRunner::encoderReadsRf64(const QString &program)
{
    // Cached per program path for the life of the process, so the probe runs at most once per
    // encoder.
    static QHash<QString, bool> known;
    const auto it = known.constFind(program);
    if (it != known.constEnd())
        return *it;
    bool reads = false;
    QTemporaryDir dir;
    if (dir.isValid()) {
        // The probe is 8 kHz mono 16-bit with 1600 bytes of silence: 800 samples, a tenth of a
        // second.
        const WavFile::Format format{8000, 1, 16};
        QFile probe(dir.filePath(QStringLiteral("probe.wav")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.write(WavFile::rf64Header(format, 1600));
            probe.write(QByteArray(1600, '\0'));
            probe.close();
            QProcess lame;
            const QString out = dir.filePath(QStringLiteral("probe.mp3"));
            lame.setStandardInputFile(QProcess::nullDevice());
            lame.start(program, {QStringLiteral("--quiet"), probe.fileName(), out});
            // The file counts as readable only if LAME exits normally with code 0 within 10
            // seconds and leaves a non-empty MP3. A timeout or an unusable temporary folder gives
            // false, and that result is cached too.
            reads = lame.waitForFinished(10000) && lame.exitStatus() == QProcess::NormalExit &&
                    lame.exitCode() == 0 && QFileInfo(out).size() > 0;
            // A run that timed out is killed, so that the QProcess is not destroyed while running.
            if (lame.state() != QProcess::NotRunning) {
                lame.kill();
                lame.waitForFinished(1000);
            }
        }
    }
    known.insert(program, reads);
    return reads;
}

EncoderRunner::EncoderRunner(OptionsStore *options, TakePaths *paths, DesktopServices *desktop,
                             StatusPanel *panel, QObject *parent)
    : QObject(parent), m_options(options), m_paths(paths), m_desktop(desktop), m_panel(panel),
      m_status(new ConversionStatus(this)),
      m_timer7(makeNamedTimer(this, "Timer7", 2000, false, &EncoderRunner::Timer7Tick))
{
}

void EncoderRunner::stopTimers()
{
    m_timer7->stop();
}

EncoderRunner::~EncoderRunner()
{
    m_timer7->stop();
    // At exit (a logout, SIGTERM) nobody may wait for a long conversion: what is running gets a
    // moment to finish, then it is stopped and the MP3 it left unfinished removed. Its WAV stays
    // whatever the options say, since only a conversion seen to succeed ever deletes one.
    std::vector<Conversion *> running;
    for (const auto &c : m_conversions) {
        if (c->process && c->process->state() != QProcess::NotRunning) {
            // Disconnected first, so that finished and readyRead signals no longer reach this
            // runner while it is being destroyed.
            c->process->disconnect(this);
            running.push_back(c.get());
        }
    }
    if (running.empty())
        return;
    // The deadline is shared: each waitForFinished gets only what is left of it, at least 1 ms.
    // The total wait therefore does not grow with the number of processes.
    const auto waitAll = [&running](const QDeadlineTimer &deadline) {
        for (Conversion *c : running)
            if (c->process->state() != QProcess::NotRunning)
                c->process->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())));
    };
    // There are three stages: a grace period to finish, then terminate with a second deadline,
    // then kill.
    waitAll(QDeadlineTimer(ExitGraceMs));
    std::vector<Conversion *> stopped;
    for (Conversion *c : running) {
        if (c->process->state() != QProcess::NotRunning) {
            c->process->terminate();
            stopped.push_back(c);
        }
    }
    if (stopped.empty())
        return;
    waitAll(QDeadlineTimer(ExitTerminateMs));
    for (Conversion *c : stopped) {
        if (c->process->state() != QProcess::NotRunning) {
            c->process->kill();
            c->process->waitForFinished(ExitKillMs);
        }
        const QFileInfo output(c->output);
        // The output counts as this run's work if it did not exist before or its modification time
        // changed since start. An untouched older file is kept.
        const bool written =
            output.exists() && (!c->outputExisted || output.lastModified() != c->outputModified);
        if (written)
            QFile::remove(c->output);
        qWarning("vorlin: the conversion to %s was stopped at exit%s; its WAV file is kept",
                 qPrintable(c->output), written ? " and its unfinished MP3 removed" : "");
    }
}

QString EncoderRunner::encoderProgram()
{
    return programPath(QStringLiteral("lame"));
}

QString EncoderRunner::programPath(const QString &name)
{
    // A program beside the executable wins over one on PATH. findExecutable gives an empty string
    // when neither exists, which start reports as not installed.
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return beside;
    return QStandardPaths::findExecutable(name);
}

QStringList EncoderRunner::encoderArguments(const QString &switches, const QString &input,
                                            const QString &output)
{
    // With MP3 the quality argument is unused and no tags are added, so only the switches and the
    // two paths reach the list.
    return EncoderCommand::encodeArguments(CompressedFormat::Mp3, switches, 0, nullptr, input, output);
}

QString EncoderRunner::notInstalledText(CompressedFormat format, bool decode)
{
    return toolText(format, decode) + QStringLiteral(" is not installed: install the package \"%1\".")
                                          .arg(CompressedFormats::packageName(format));
}

void EncoderRunner::setOutputFormat(CompressedFormat format, bool tagMp3)
{
    m_format = format;
    m_tagMp3 = tagMp3;
}

int EncoderRunner::quality() const
{
    // The quality is the position of the stored MP3 quality text in the quality list. Text not
    // found there gives 3.
    const int index = int(QualityTables::mp3Entries().indexOf(m_options->textOption(Opt::Mp3Quality)));
    return index < 0 ? 3 : index;
}

int EncoderRunner::runningCount() const
{
    // Ended conversions stay listed until removed, so they are excluded from the count here.
    return int(
        std::count_if(m_conversions.begin(), m_conversions.end(), [](const auto &c) { return !c->ended; }));
}

EncoderRunner::Conversion *EncoderRunner::find(int id) const
{
    for (const auto &c : m_conversions) {
        if (c->id == id)
            return c.get();
    }
    return nullptr;
}

bool EncoderRunner::runencoder(const QString &switches, const QString &input, const QString &output,
                               const QDateTime &recorded)
{
    return encode(m_format, switches, input, output, recorded);
}

bool EncoderRunner::encode(CompressedFormat format, const QString &switches, const QString &input,
                           const QString &output, const QDateTime &recorded)
{
    // MP3 is tagged only when setOutputFormat asked for it. FLAC and Opus always are.
    const bool tagged = format != CompressedFormat::Mp3 || m_tagMp3;
    // A file chosen to be converted was recorded at the latest when it was last written.
    const EncoderCommand::Tags tags =
        EncoderCommand::tagsFor(output, recorded.isValid() ? recorded : QFileInfo(input).lastModified());
    Job job;
    job.format = format;
    job.program = CompressedFormats::encoderName(format);
    job.arguments = EncoderCommand::encodeArguments(format, switches, quality(), tagged ? &tags : nullptr,
                                                    input, output);
    job.switches = switches;
    // The tags are also kept in the job, because a piped RF64 input has its Opus arguments rebuilt
    // in start.
    job.tags = tagged ? std::optional(tags) : std::nullopt;
    return start(job, input, output);
}

bool EncoderRunner::rundecoder(const QString &input, const QString &output)
{
    Job job;
    // The decoder is chosen from the input's bytes, not its extension, so a FLAC file named .mp3
    // still gets the FLAC decoder.
    job.format = EncoderCommand::formatOfFile(input);
    job.decode = true;
    job.program = CompressedFormats::decoderName(job.format);
    job.arguments = EncoderCommand::decodeArguments(job.format, input, output);
    return start(job, input, output);
}

bool EncoderRunner::start(const Job &job, const QString &input, const QString &output)
{
    auto conversion = std::make_unique<Conversion>();
    Conversion *c = conversion.get();
    // Ids start at 1 and only grow. m_lastId lets watchencoder and ConvertCommands find the run
    // just started, even one that fails below.
    c->id = ++m_nextId;
    c->output = output;
    {
        // The output's state before the run is recorded for the destructor, which removes only a
        // file this run created or changed.
        const QFileInfo before(output);
        c->outputExisted = before.exists();
        if (c->outputExisted)
            c->outputModified = before.lastModified();
    }
    m_lastId = c->id;
    m_startError.clear();
    // Listed before any failure can return. A failed start therefore stays in the list, ended and
    // holding its errorLine, for the watch to report.
    m_conversions.push_back(std::move(conversion));

    c->format = job.format;
    c->tool = toolText(job.format, job.decode);
    const QString program = programPath(job.program);
    if (program.isEmpty()) {
        c->ended = true;
        c->errorLine = m_startError = notInstalledText(job.format, job.decode);
        return false;
    }

    auto *process = new QProcess(this);
    process->setProgram(program);
    process->setArguments(job.arguments);
    // Standard output is discarded; progress and errors are read from standard error.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // A take past 4 GiB is an RF64 file; an encoder that cannot read one gets its audio through a pipe.
    WavFile::Info info;
    {
        QFile file(input);
        // flac reads RF64 itself, opusenc never does.
        const bool feedable = !job.decode && job.format != CompressedFormat::Flac;
        // The pipe is used only for a readable RF64 header with a valid format, and then only for
        // Opus, when forced, or when the probe says LAME cannot read RF64.
        if (feedable && file.open(QIODevice::ReadOnly) && WavFile::readHeader(&file, &info) && info.rf64 &&
            info.format.isValid() &&
            (alwaysFeedRf64 || job.format == CompressedFormat::Opus || !encoderReadsRf64(program))) {
            auto feed = std::make_unique<PcmPipeFeed>();
            QString error;
            if (!feed->open(input, info.dataOffset, info.dataSize, &error)) {
                // The process never started and has no connections yet, so it is simply released.
                process->deleteLater();
                c->ended = true;
                c->errorLine = m_startError = c->tool + QStringLiteral(" could not be given the recording: ") + error;
                return false;
            }
            // Rebuilt for raw input, since the encoder now receives bare samples without the WAV
            // header.
            process->setArguments(
                job.format == CompressedFormat::Opus
                    ? rawOpusArguments(quality(), job.tags ? &*job.tags : nullptr, info.format.sampleRate,
                                       info.format.channels, info.format.bitsPerSample, output)
                    : rawInputArguments(job.switches, info.format.sampleRate, info.format.channels,
                                        info.format.bitsPerSample, output));
            const int fd = feed->readEnd();
            // dup2 runs in the child before exec, replacing the null-device standard input with
            // the pipe's read end.
            process->setChildProcessModifier([fd] { ::dup2(fd, STDIN_FILENO); });
            c->feed = std::move(feed);
        }
    }
    const int id = c->id;
    // The lambdas capture the id, not the Conversion pointer, so a signal for a conversion already
    // removed finds nothing and returns.
    connect(process, &QProcess::readyReadStandardError, this, [this, id] { readEncoderOutput(id); });
    connect(process, &QProcess::finished, this,
            [this, id](int exitCode, QProcess::ExitStatus status) { encoderEnded(id, exitCode, status); });
    c->process = process;
    process->start();
    if (c->feed)
        c->feed->start();
    // Blocks for up to 30 seconds. On failure the conversion stays listed as ended with the error,
    // and the process is disconnected so that no late signal reaches this runner.
    if (!process->waitForStarted(30000)) {
        c->process = nullptr;
        c->ended = true;
        c->errorLine = m_startError = c->tool + QStringLiteral(" could not be started: ") + process->errorString();
        process->disconnect(this);
        process->deleteLater();
        return false;
    }
    return true;
}

void EncoderRunner::watchencoder(const QString &input, Input kind)
{
    // Remembered for Timer7Tick, which may delete or trash this input after success.
    m_EncoderInputPath = input;
    m_inputKind = kind;
    // Only the conversion started last is marked. Earlier watched ones stay watched, so several
    // can be summed up together.
    if (Conversion *watched = find(m_lastId))
        watched->watched = true;
    const Conversion *c = find(m_lastId);
    // The conversion may already have been dropped; the configured output format names the status
    // then.
    m_status->reset(CompressedFormats::name(c ? c->format : m_format));
    if (m_paths)
        m_status->setFileLocation(m_paths->LastMp3Path);
    m_watching = true;
    updateProgress();
    // The timer is started only when idle, so a second watch does not restart its two-second wait.
    if (!m_timer7->isActive())
        m_timer7->start();
}

void EncoderRunner::readEncoderOutput(int id)
{
    Conversion *c = find(id);
    if (!c || !c->process)
        return;
    // New output is appended to pending and cut at every \r, \n or \b. Text after the last
    // separator waits for the next call.
    c->pending += c->process->readAllStandardError();
    qsizetype start = 0;
    for (qsizetype i = 0; i < c->pending.size(); ++i) {
        const char ch = c->pending.at(i);
        // flac steps back over its progress with backspaces rather than starting a new line.
        if (ch != '\r' && ch != '\n' && ch != '\b')
            continue;
        const QString line = plainLine(c->pending.mid(start, i - start));
        start = i + 1;
        if (line.isEmpty())
            continue;
        // A percentage updates progress, plus the time left for LAME only. Any other non-empty
        // line replaces errorLine, so the last such line is what a failure reports.
        const int progress = EncoderCommand::progressIn(c->format, line);
        if (progress >= 0) {
            c->progress = progress;
            c->timeLeft = c->format == CompressedFormat::Mp3 ? timeLeftPattern().match(line).captured(1) : QString();
        } else {
            c->errorLine = line;
        }
    }
    // Only the unfinished tail is kept. Past 4096 bytes, only its newest 4096 remain.
    c->pending.remove(0, start);
    // A line that never ends is not kept growing.
    if (c->pending.size() > 4096)
        c->pending = c->pending.right(4096);
    if (c->watched)
        updateProgress();
}

void EncoderRunner::encoderEnded(int id, int exitCode, QProcess::ExitStatus status)
{
    Conversion *c = find(id);
    if (!c)
        return;
    // Drains any standard error still buffered. An unterminated last line is then treated like the
    // others, except that it never sets progress.
    readEncoderOutput(id);
    if (!c->pending.isEmpty()) {
        const QString last = plainLine(c->pending);
        if (!last.isEmpty() && EncoderCommand::progressIn(c->format, last) < 0)
            c->errorLine = last;
        c->pending.clear();
    }
    c->ended = true;
    const QFileInfo out(c->output);
    // The checks run in order. A crash overwrites any errorLine. A non-zero code keeps the tool's
    // own last line when there is one. Code 0 with a missing or empty output still fails. Only
    // what remains is ok.
    if (status != QProcess::NormalExit) {
        c->errorLine = c->tool + QStringLiteral(" stopped unexpectedly.");
    } else if (exitCode != 0) {
        if (c->errorLine.isEmpty())
            c->errorLine = c->tool + QStringLiteral(" ended with exit code %1.").arg(exitCode);
    } else if (!out.isFile() || out.size() == 0) {
        c->errorLine = c->tool + QStringLiteral(" wrote no output: ") + c->output;
    } else {
        c->ok = true;
        c->progress = 100;
        c->timeLeft.clear();
        c->errorLine.clear();
    }
    // Copied because dropConversion below may destroy c.
    const bool ok = c->ok;
    const QString errorLine = c->errorLine;
    if (c->watched)
        updateProgress();
    else
        dropConversion(id);
    // Queued: receivers may open message boxes, and the process that ended is still emitting.
    QMetaObject::invokeMethod(
        this, [this, id, ok, errorLine] { emit encoderFinished(id, ok, errorLine); }, Qt::QueuedConnection);
}

void EncoderRunner::updateProgress()
{
    // Conversions running together: the one furthest behind speaks for all.
    const Conversion *behind = nullptr;
    for (const auto &c : m_conversions) {
        // Example: watched runs at 80% and 35% show 35% together with the slower run's time left.
        if (c->watched && (!behind || c->progress < behind->progress))
            behind = c.get();
    }
    if (!behind)
        return;
    m_status->setProgress(behind->progress);
    // An ended run shows no time left even when it is the one furthest behind.
    m_status->setTimeLeft(behind->ended ? QString() : behind->timeLeft);
}

void EncoderRunner::dropConversion(int id)
{
    const auto it =
        std::find_if(m_conversions.begin(), m_conversions.end(), [id](const auto &c) { return c->id == id; });
    if (it == m_conversions.end())
        return;
    // Deleted later, since this can run from inside the process's own finished signal.
    if ((*it)->process)
        (*it)->process->deleteLater();
    m_conversions.erase(it);
}

void EncoderRunner::Timer7Tick()
{
    if (!m_watching)
        return;
    // While any listed conversion is still running the tick does nothing, and the next tick checks
    // again.
    if (runningCount() > 0)
        return;

    bool anyWatched = false;
    bool allGood = true;
    QString errorLine;
    for (const auto &c : m_conversions) {
        if (!c->watched)
            continue;
        anyWatched = true;
        // With several failures, the error of the last failed one in the list is shown.
        if (!c->ok) {
            allGood = false;
            errorLine = c->errorLine;
        }
    }
    // Every conversion is cleared, watched or not, so the next watch starts from an empty list.
    for (const auto &c : m_conversions) {
        if (c->process)
            c->process->deleteLater();
    }
    m_conversions.clear();

    if (anyWatched && allGood) {
        m_status->showDone();
        // The input is removed only when both options are set and every watched run succeeded. A
        // chosen file goes to the Trash, and any other input is deleted outright.
        if (m_options->intOption(Opt::DeleteWavAfterMp3) && m_options->intOption(Opt::AutoConvertMp3)) {
            // Said only when true: a WAV that could not be deleted is still there.
            if (m_inputKind == Input::ChosenFile) {
                if (QFile::moveToTrash(m_EncoderInputPath))
                    m_status->showWavTrashed();
            } else {
                QFile::remove(m_EncoderInputPath);
                if (!QFileInfo::exists(m_EncoderInputPath))
                    m_status->showWavDeleted();
            }
        }
    } else {
        m_status->showFailed(errorLine);
    }
    m_watching = false;
    m_timer7->stop();
    // In unattended mode the window is asked to close whatever the outcome.
    if (m_options->intOption(Opt::Unattended))
        m_status->requestClose();
}

void EncoderRunner::showConversionWindow(QWidget *owner)
{
    // Without a status panel the window is given a null LCD.
    const LcdDisplay *lcd1 = m_panel ? m_panel->LCD1() : nullptr;
    emit conversionWindowRequested(m_status, m_paths, m_desktop, lcd1, owner);
}
