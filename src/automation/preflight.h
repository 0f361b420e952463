#pragma once

#include "platform/audio/compressedformat.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class OptionsStore;
class PeakStream;
class QTimer;

// What a timed recording or an unattended run will need, checked when one is armed, so that the
// user hears of a full disk or a dead input at once rather than the morning after. It refuses
// nothing: it only says what it found.
namespace PreflightCheck {

// The run as the options describe it.
struct Setup {
    bool timed = false;
    bool unattended = false;
    bool autosave = false;
    int takes = 1;              // the unattended count, else 1
    qint64 bytesPerTake = -1;   // the most a take may hold; -1: no limit is set
    QString timedStart;         // "hh:mm"
    QString timedStop;
    QString spoolFolder;        // where a take is recorded to
    QString autosaveFolder;
    bool compress = false;      // a compressed file follows each save
    CompressedFormat format = CompressedFormat::Mp3;
};

enum class Folder { Usable, Missing, NotAFolder, NotWritable };
enum class Input { Heard, Silent, Missing };

// What the system said when asked.
struct Facts {
    std::optional<qint64> spoolFree;    // bytes free for the spool; unknown when not told
    std::optional<qint64> autosaveFree; // bytes free in the autosave folder
    Folder autosaveFolder = Folder::Usable;
    bool encoderInstalled = true;
    Input input = Input::Heard;
    QString inputError; // why the input could not be opened
};

// The run described by the options; the spool folder is passed in.
Setup setupFrom(const OptionsStore &options, const QString &spoolFolder, CompressedFormat format);
// Every problem found, each one sentence or two; empty for a run that can go through.
QStringList problems(const Setup &setup, const Facts &facts);
// The message that lists them.
QString message(const QStringList &problems);

} // namespace PreflightCheck

// Runs the check: asks the file system and the encoder's program at once, listens to the input for
// a second, then reports. One check at a time; a check asked for while one runs is run after it.
class Preflight : public QObject
{
    Q_OBJECT
public:
    // options must outlive the check; streams makes the capture that listens to the input; source
    // names the input to listen to (empty: the server's default).
    Preflight(OptionsStore *options, std::function<std::unique_ptr<PeakStream>()> streams,
              std::function<QString()> source, std::function<QString()> spoolFolder, QObject *parent = nullptr);
    ~Preflight() override;

    static constexpr int ListenMs = 1000;

    void setCompressedFormat(CompressedFormat format) { m_format = format; }
    // Starts a check; finished() tells the result.
    void check();
    bool isRunning() const { return m_stream != nullptr; }

    // Gathers what the file system and the encoder's program say about setup (not the input).
    static PreflightCheck::Facts filesAndPrograms(const PreflightCheck::Setup &setup);

signals:
    void finished(const QStringList &problems);

private:
    void listened();

    OptionsStore *m_options;
    std::function<std::unique_ptr<PeakStream>()> m_streams;
    std::function<QString()> m_source;
    std::function<QString()> m_spoolFolder;
    CompressedFormat m_format = CompressedFormat::Mp3;
    QTimer *m_listenTimer;
    std::unique_ptr<PeakStream> m_stream;
    PreflightCheck::Setup m_setup;
    PreflightCheck::Facts m_facts;
    bool m_again = false;
};
