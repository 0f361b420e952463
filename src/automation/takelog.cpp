#include "automation/takelog.h"

#include "core/recorder.h"
#include "core/takelogreader.h"
#include "options/optionsstore.h"
#include "platform/audio/takelevels.h"
#include "platform/audio/wavfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cmath>

namespace {

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// A field never holds the separators of the format: a tab or a line end in a file name becomes a blank.
QString field(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

TakeLog::TakeLog(Recorder *recorder, OptionsStore *options, const QString &programDir, QObject *parent)
    : QObject(parent), m_recorder(recorder), m_options(options), m_programDir(programDir)
{
    connect(recorder, &Recorder::takeStopped, this, &TakeLog::takeStopped);
    connect(recorder, &Recorder::takeSaved, this, &TakeLog::takeSaved);
    connect(recorder, &Recorder::takeEmptied, this, &TakeLog::takeEmptied);
    connect(recorder, &Recorder::takeKept, this, &TakeLog::takeKept);
}

QString TakeLog::headerLine()
{
    return TakeLogReader::headerLine();
}

QString TakeLog::line(const TakeRecord &record, const QString &file, const QString &mp3, const QString &note)
{
    const qint64 bytesPerSecond =
        qint64(record.format.sampleRate) * record.format.channels * ((record.format.bitsPerSample + 7) / 8);
    // Audio length to the tenth of a second, as hh:mm:ss.s (a time a spreadsheet reads).
    const qint64 tenths = bytesPerSecond > 0 ? record.bytes * 10 / bytesPerSecond : 0;
    const qint64 seconds = tenths / 10;
    const QString length = QStringLiteral("%1:%2:%3.%4")
                               .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                               .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                               .arg(tenths % 10);
    const QString format = QStringLiteral("PCM %1 Hz %2 bit %3 ch")
                               .arg(record.format.sampleRate)
                               .arg(record.format.bitsPerSample)
                               .arg(record.format.channels);
    QString peak;
    if (record.measured) {
        const double db = TakeLevels::toDbfs(record.peak);
        peak = std::isinf(db) ? QStringLiteral("-inf") : QString::number(db, 'f', 1);
    }
    // How the take began, where that was not a command: before the note of its fate.
    QString fullNote = note;
    if (!record.startReason.isEmpty())
        fullNote = QStringLiteral("started by ") + record.startReason +
                   (note.isEmpty() ? QString() : QStringLiteral("; ") + note);
    const QStringList fields{timeText(record.started),
                             timeText(record.stopped),
                             record.reason,
                             length,
                             QString::number(record.bytes),
                             format,
                             peak,
                             record.measured ? QString::number(record.clippedSamples) : QString(),
                             record.measured ? QString::number(record.lostFrames) : QString(),
                             file,
                             mp3,
                             fullNote};
    QStringList clean;
    for (const QString &f : fields)
        clean << field(f);
    return clean.join(QLatin1Char('\t'));
}

TakeLog::Entry *TakeLog::open()
{
    // The take still in the device, not saved: a later stop of the same take replaces its record.
    if (!m_entries.empty() && !m_entries.back().written && !m_entries.back().saved)
        return &m_entries.back();
    return nullptr;
}

void TakeLog::takeStopped(const TakeRecord &record)
{
    if (!m_enabled)
        return;
    if (Entry *entry = open()) {
        const QDateTime started = entry->record.started;
        entry->record = record;
        entry->record.started = started;
        return;
    }
    Entry entry;
    entry.record = record;
    m_entries.push_back(entry);
}

void TakeLog::takeSaved(const QString &path)
{
    Entry *entry = open();
    if (!entry)
        return;
    entry->file = path;
    entry->saved = true;
    // The size the poll read last can lag the take by a few polls' worth of audio: what was saved
    // is what the file holds.
    QFile file(path);
    WavFile::Info info;
    if (file.open(QIODevice::ReadOnly) && WavFile::readHeader(&file, &info) && info.format.isValid()) {
        entry->record.bytes = info.dataSize;
        entry->record.format.sampleRate = info.format.sampleRate;
        entry->record.format.channels = info.format.channels;
        entry->record.format.bitsPerSample = info.format.bitsPerSample;
    }
    // The save's caller starts the encoder right after it, when MP3 is chosen; the line waits until
    // then to know whether an MP3 is to be awaited.
    QTimer::singleShot(0, this, &TakeLog::settle);
}

void TakeLog::takeEmptied()
{
    if (Entry *entry = open()) {
        entry->note = QStringLiteral("discarded");
        write(*entry);
    }
    prune();
}

void TakeLog::takeKept(const QString &spoolPath)
{
    if (Entry *entry = open()) {
        entry->note = QStringLiteral("kept for recovery: ") + spoolPath;
        write(*entry);
    }
    prune();
}

void TakeLog::mp3Started(const QString &input, const QString &output, int conversionId, bool started,
                         const QString &error)
{
    for (Entry &entry : m_entries) {
        if (entry.written || !entry.saved || entry.file != input || entry.mp3Id != 0)
            continue;
        entry.mp3Id = conversionId;
        entry.mp3Output = output;
        if (started) {
            entry.mp3Pending = true;
        } else {
            entry.mp3 = QStringLiteral("failed: ") + error;
        }
        return;
    }
}

void TakeLog::mp3Finished(int conversionId, bool ok, const QString &errorLine)
{
    for (Entry &entry : m_entries) {
        if (entry.written || entry.mp3Id != conversionId || !entry.mp3Pending)
            continue;
        entry.mp3Pending = false;
        entry.mp3 = ok ? entry.mp3Output : QStringLiteral("failed: ") + errorLine;
    }
    settle();
}

void TakeLog::settle()
{
    for (Entry &entry : m_entries) {
        if (!entry.written && entry.saved && !entry.mp3Pending)
            write(entry);
    }
    prune();
}

void TakeLog::flushAll()
{
    for (Entry &entry : m_entries) {
        if (entry.written)
            continue;
        if (entry.mp3Pending)
            entry.mp3 = QStringLiteral("running: ") + entry.mp3Output;
        else if (!entry.saved && entry.note.isEmpty())
            entry.note = QStringLiteral("not saved");
        write(entry);
    }
    prune();
}

void TakeLog::prune()
{
    std::erase_if(m_entries, [](const Entry &e) { return e.written; });
}

void TakeLog::write(Entry &entry)
{
    entry.written = true;
    if (!m_enabled)
        return;
    QStringList dirs{m_programDir};
    // Beside the autosaved files: a take autosaved into that folder is logged there too.
    if (m_options->intOption(Opt::Autosave) == 1 && !entry.file.isEmpty()) {
        const QString autosaveDir = QDir::cleanPath(m_options->textOption(Opt::AutosaveDir));
        const QString fileDir = QFileInfo(entry.file).absolutePath();
        if (!autosaveDir.isEmpty() && QFileInfo(fileDir) == QFileInfo(autosaveDir) &&
            QFileInfo(autosaveDir) != QFileInfo(m_programDir))
            dirs << autosaveDir;
    }
    const QByteArray text =
        (line(entry.record, entry.file, entry.mp3, entry.note) + QLatin1Char('\n')).toUtf8();
    for (const QString &dir : dirs) {
        QFile file(QDir(dir).filePath(QString::fromLatin1(FileName)));
        // A log that cannot be written must not stand in the way of the recording: it is skipped.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            continue;
        if (file.size() == 0)
            file.write((headerLine() + QLatin1Char('\n')).toUtf8());
        file.write(text);
    }
}
