/*
 * Checks what an armed timed or unattended run will need and words each problem as a sentence.
 * setupFrom reads the run from the options and works out the most bytes one take may hold.
 * filesAndPrograms asks the file system and looks for the encoder's program. Preflight::check
 * gathers those at once and opens a PeakStream on the input. listened, reached through the listen
 * timer, judges the input and emits finished with the problems() list. message wraps such a list
 * for the user. Only one check runs at a time, and a check asked for meanwhile runs right after
 * it.
 */
#include "automation/preflight.h"

#include "convert/encoderrunner.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"
#include "platform/audio/peakstream.h"
#include "platform/namedtimer.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QTime>
#include <QTimer>

#include <array>

namespace PreflightCheck {

namespace {

QString megabytes(qint64 bytes)
{
    // Decimal megabytes, with one decimal below 10 MB: 2,500,000 bytes gives "2.5 MB", and
    // 123,456,789 gives "123 MB".
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', bytes < 10'000'000 ? 1 : 0);
}

// Joins the hour and minute options with ":", the form minutesBetween parses with "hh:mm".
QString timeOf(const OptionsStore &options, OptionKey hour, OptionKey minute)
{
    return TimedRecording::zeroPrefixed(options.textOption(hour)) + u':' +
           TimedRecording::zeroPrefixed(options.textOption(minute));
}

// Minutes from start to stop on the clock, through midnight when the stop comes earlier in the day.
int minutesBetween(const QString &start, const QString &stop)
{
    const QTime from = QTime::fromString(start, QStringLiteral("hh:mm"));
    const QTime to = QTime::fromString(stop, QStringLiteral("hh:mm"));
    if (!from.isValid() || !to.isValid())
        return -1;
    // Wraps a negative difference into the day. Start 23:30 and stop 01:00 give -1350 minutes,
    // then -1350 % 1440 = -1350, plus 1440 is 90, and 90 % 1440 is 90. Equal times give 0. An
    // unreadable time gives -1.
    return int(((from.secsTo(to) / 60) % 1440 + 1440) % 1440);
}

} // namespace

Setup setupFrom(const OptionsStore &options, const QString &spoolFolder, CompressedFormat format)
{
    Setup s;
    // Each switch counts as on only when its option is exactly 1.
    s.timed = options.intOption(Opt::TimedRecord) == 1;
    s.unattended = options.intOption(Opt::Unattended) == 1;
    s.autosave = options.intOption(Opt::Autosave) == 1;
    s.takes = s.unattended ? qMax(1, options.unattendedCount()) : 1;
    s.timedStart = timeOf(options, Opt::TimedStartHour, Opt::TimedStartMinute);
    s.timedStop = timeOf(options, Opt::TimedStopHour, Opt::TimedStopMinute);
    s.spoolFolder = spoolFolder;
    s.autosaveFolder = options.textOption(Opt::AutosaveDir);
    s.compress = options.intOption(Opt::AutoConvertMp3) == 1;
    s.format = format;

    const RecordingFormat f = options.recordingFormat();
    // Bytes per second of uncompressed sound: 44,100 Hz × 2 channels × 2 bytes is 176,400.
    const qint64 bytesPerSecond = qint64(f.sampleRate) * f.channels * (f.bitsPerSample / 8);
    // The three candidate limits are size, length and timed window, and -1 means that limit is not
    // set. The smallest one that is set becomes bytesPerTake. With a 500 MB size limit and a
    // 60-minute length limit at 176,400 B/s (635,040,000 bytes), the take may hold 500,000,000
    // bytes. A size of 0 MB gives a limit of 0, which wins over the others.
    std::array<qint64, 3> limits{-1, -1, -1};
    if (options.intOption(Opt::AutostopBySize) == 1)
        limits[0] = qint64(options.intOption(Opt::AutostopSizeMB)) * 1'000'000;
    if (options.intOption(Opt::AutostopByLength) == 1)
        limits[1] = qint64(options.intOption(Opt::AutostopLengthMin)) * 60 * bytesPerSecond;
    if (s.timed) {
        const int minutes = minutesBetween(s.timedStart, s.timedStop);
        // A window of 0 minutes, or one that cannot be read, adds no limit. The same-minute case
        // is reported by problems() instead.
        if (minutes > 0)
            limits[2] = qint64(minutes) * 60 * bytesPerSecond;
    }
    for (const qint64 limit : limits)
        if (limit >= 0 && (s.bytesPerTake < 0 || limit < s.bytesPerTake))
            s.bytesPerTake = limit;
    return s;
}

QStringList problems(const Setup &setup, const Facts &facts)
{
    QStringList found;
    if (setup.timed && setup.timedStart == setup.timedStop)
        found << QStringLiteral("Timed recording starts and stops in the same minute (%1), so it records nothing.")
                     .arg(setup.timedStart);

    // Unknown free space (nullopt) or no limit skips the check. The spool only ever holds one
    // take, so it is compared with one take's limit.
    if (setup.bytesPerTake >= 0 && facts.spoolFree && *facts.spoolFree < setup.bytesPerTake)
        found << QStringLiteral("The folder a take is recorded into (%1) has %2 free; a take may need %3.")
                     .arg(QDir::toNativeSeparators(setup.spoolFolder), megabytes(*facts.spoolFree),
                          megabytes(setup.bytesPerTake));

    if (setup.autosave) {
        const QString folder = QDir::toNativeSeparators(setup.autosaveFolder);
        switch (facts.autosaveFolder) {
        case Folder::Missing:
            found << QStringLiteral("The autosave folder %1 does not exist.").arg(folder);
            break;
        case Folder::NotAFolder:
            found << QStringLiteral("The autosave folder %1 is a file, not a folder.").arg(folder);
            break;
        case Folder::NotWritable:
            found << QStringLiteral("The autosave folder %1 cannot be written to.").arg(folder);
            break;
        case Folder::Usable: {
            // Autosaved takes pile up in the folder, so the need is the limit times the count: 3
            // takes of 500 MB need 1,500,000,000 bytes, shown as "1500 MB".
            const qint64 need = setup.bytesPerTake < 0 ? -1 : setup.bytesPerTake * setup.takes;
            if (need >= 0 && facts.autosaveFree && *facts.autosaveFree < need)
                found << (setup.takes > 1
                              ? QStringLiteral("The autosave folder %1 has %2 free; %3 takes of up to %4 need %5.")
                                    .arg(folder, megabytes(*facts.autosaveFree))
                                    .arg(setup.takes)
                                    .arg(megabytes(setup.bytesPerTake), megabytes(need))
                              : QStringLiteral("The autosave folder %1 has %2 free; the take may need %3.")
                                    .arg(folder, megabytes(*facts.autosaveFree), megabytes(need)));
            break;
        }
        }
    }

    // Only reported when compression is on, matching filesAndPrograms, which only looks for the
    // encoder then.
    if (setup.compress && !facts.encoderInstalled)
        found << EncoderRunner::notInstalledText(setup.format);

    switch (facts.input) {
    case Input::Heard:
        break;
    case Input::Silent:
        found << QStringLiteral("The sound input was silent for a second: check the source (Mixer) and its "
                                "volume.");
        break;
    case Input::Missing:
        found << QStringLiteral("No sound input could be opened%1.")
                     .arg(facts.inputError.isEmpty() ? QString() : QStringLiteral(": ") + facts.inputError);
        break;
    }
    return found;
}

QString message(const QStringList &problems)
{
    QString text = QStringLiteral("Before this run starts, Vorlin found:\n");
    for (const QString &p : problems)
        text += QStringLiteral("\n\u2022 ") + p;
    text += QStringLiteral("\n\nThe run stays armed: change the options, or let it go as it is.");
    return text;
}

} // namespace PreflightCheck

using namespace PreflightCheck;

Preflight::Preflight(OptionsStore *options, std::function<std::unique_ptr<PeakStream>()> streams,
                     std::function<QString()> source, std::function<QString()> spoolFolder, QObject *parent)
    : QObject(parent), m_options(options), m_streams(std::move(streams)), m_source(std::move(source)),
      m_spoolFolder(std::move(spoolFolder)),
      m_listenTimer(makeNamedTimer(this, "preflightListen", ListenMs, true, &Preflight::listened))
{
}

Preflight::~Preflight() = default;

Facts Preflight::filesAndPrograms(const Setup &setup)
{
    Facts facts;
    const auto freeIn = [](const QString &folder) -> std::optional<qint64> {
        // A folder still to be made is on the disk of its nearest existing parent.
        QFileInfo at(folder);
        // Climbs parent by parent and stops at the root, where the path and its parent path are
        // the same.
        while (!at.exists() && at.absolutePath() != at.absoluteFilePath())
            at = QFileInfo(at.absolutePath());
        const QStorageInfo storage(at.absoluteFilePath());
        // A disk that cannot be asked gives nullopt, and problems() then skips the free-space
        // sentence.
        if (!storage.isValid() || !storage.isReady())
            return std::nullopt;
        return storage.bytesAvailable();
    };
    facts.spoolFree = freeIn(setup.spoolFolder);
    if (setup.autosave) {
        const QFileInfo folder(setup.autosaveFolder);
        if (!folder.exists())
            facts.autosaveFolder = Folder::Missing;
        else if (!folder.isDir())
            facts.autosaveFolder = Folder::NotAFolder;
        else {
            // Tried, not judged from the permission bits: a read-only mount has them set.
            QTemporaryFile probe(QDir(setup.autosaveFolder).filePath(QStringLiteral(".vorlin-XXXXXX")));
            // The probe file is removed again when it goes out of scope, as QTemporaryFile does by
            // default. Free space is still read for a folder that cannot be written to.
            if (!probe.open())
                facts.autosaveFolder = Folder::NotWritable;
            facts.autosaveFree = freeIn(setup.autosaveFolder);
        }
    }
    if (setup.compress)
        facts.encoderInstalled = !EncoderRunner::programPath(CompressedFormats::encoderName(setup.format)).isEmpty();
    return facts;
}

void Preflight::check()
{
    // Only asks for a second check. listened() runs it once the current one has reported.
    if (isRunning()) {
        m_again = true;
        return;
    }
    m_setup = setupFrom(*m_options, m_spoolFolder ? m_spoolFolder() : QString(), m_format);
    m_facts = filesAndPrograms(m_setup);
    m_stream = m_streams ? m_streams() : nullptr;
    // 800-byte blocks of the meter's format: ten a second.
    if (!m_stream || !m_stream->open(m_source ? m_source() : QString(), 800)) {
        // Resetting makes isRunning() false, so a later check() is not taken for a running one.
        m_stream.reset();
        m_facts.input = Input::Missing;
        emit finished(problems(m_setup, m_facts));
        return;
    }
    m_listenTimer->start();
}

void Preflight::listened()
{
    std::array<int, 64> peaks{};
    int loudest = -1;
    // Drains every pending block 64 peaks at a time. loudest stays -1 when no peak arrived.
    for (int n; (n = m_stream->takePeaks(peaks)) > 0;)
        for (int i = 0; i < n; ++i)
            loudest = qMax(loudest, peaks[size_t(i)]);
    // The input counts as missing only when the stream ended without giving a single peak. A
    // stream that is still open but gave no peaks counts as silent (-1 ≤ 1).
    const bool ended = m_stream->hasEnded() && loudest < 0;
    m_stream->close();
    m_stream.reset();
    // Peaks are 0..128 of 8-bit sound: 1 is about -42 dBFS, the least an input in use shows.
    m_facts.input = ended ? Input::Missing : loudest <= 1 ? Input::Silent : Input::Heard;
    emit finished(problems(m_setup, m_facts));
    // A queued check starts only after finished was emitted and the stream was released.
    if (m_again) {
        m_again = false;
        check();
    }
}
