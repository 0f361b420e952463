#pragma once

#include "convert/encodercommand.h"
#include "platform/audio/compressedformat.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class ConversionStatus;
class DesktopServices;
class LcdDisplay;
class OptionsStore;
class QTimer;
class QWidget;
class StatusPanel;
struct TakePaths;

// Runs the encoder of the chosen compressed format (LAME for MP3, the default; flac; opusenc),
// found beside the executable, else on PATH, as a child process with an argument list, and watches
// the conversions it started to their end. The decoders (LAME, flac, opusdec) run the same way.
//
// The watch (Timer7, every 2000 ms while armed) follows the encoder processes Vorlin started,
// not processes found by name: it waits while any of them runs, so conversions running at the
// same time finish together at the first tick after the last one ended. It then reads their
// results. A conversion succeeded when the encoder exited with 0 and its output is a non-empty
// file; only then is the source WAV deleted (when the options ask for it). The outcome goes to
// the conversion window's model, status(), whether or not the window is shown.
//
// Order for the callers that arm the watch (save, autosave, WAV to MP3):
//   runencoder(switches, wav, mp3);  // also when it returns false: the watch reports the failure
//   paths->LastMp3Path = mp3;        // save and autosave
//   watchencoder(wav);               // resets the conversion window to "Please wait"
//   paths->LastMp3Dir = ...;         // save and autosave
//   showConversionWindow(mainWindow); // save and autosave, modal
class EncoderRunner : public QObject
{
    Q_OBJECT
public:
    // options, paths and desktop must outlive the runner; panel may be null (default colours).
    EncoderRunner(OptionsStore *options, TakePaths *paths, DesktopServices *desktop, StatusPanel *panel,
                  QObject *parent = nullptr);
    // Gives encoders still running ExitGraceMs to finish, then stops them (SIGTERM, then SIGKILL)
    // and removes the MP3 each had begun; their WAV files are left as they are. Returns within
    // about two seconds whatever the encoders do.
    ~EncoderRunner() override;

    static constexpr int ExitGraceMs = 1000;
    static constexpr int ExitTerminateMs = 500;
    static constexpr int ExitKillMs = 300;

    // Starts the encoder on input, writing output; returns at once. False when it could not be
    // started (then startError() says why, and an armed watch reports the conversion as failed).
    // switches are LAME's (MP3 only; FLAC and Opus take the same quality entry's level or bitrate).
    // The file is tagged (FLAC and Opus always, MP3 when asked) with output's name and recorded, the
    // take's start; without it, the time input was last written.
    bool runencoder(const QString &switches, const QString &input, const QString &output,
                    const QDateTime &recorded = {});
    // runencoder for the given format, whatever the chosen one.
    bool encode(CompressedFormat format, const QString &switches, const QString &input, const QString &output,
                const QDateTime &recorded = {});
    // Starts the decoder of input's format (told by its first bytes: FLAC, Opus, else MP3), writing
    // the WAV file output; like runencoder otherwise.
    bool rundecoder(const QString &input, const QString &output);
    // What runencoder makes from now on: the format, and whether MP3 files carry ID3v2 tags.
    void setOutputFormat(CompressedFormat format, bool tagMp3);
    CompressedFormat outputFormat() const { return m_format; }
    // Whose WAV the encoder reads: Vorlin's own take, or a file the user chose to convert.
    enum class Input { Take, ChosenFile };
    // Arms the watch for the conversion just started by runencoder: sets EncoderInputPath, puts
    // the conversion window back to its initial texts and enables Timer7. After a good conversion
    // with "Delete Wav after converting to MP3" on, a take's WAV is deleted; a file the user chose
    // goes to the desktop's Trash instead, so that it can be had back.
    void watchencoder(const QString &input, Input kind = Input::Take);
    // Shows the conversion window modally over owner (may be null) and returns when it closes,
    // by its "Close" button or by the watch in an unattended run. It shows the current state of
    // status(); timers keep running meanwhile. The window lives in a layer above this one: the
    // main window connects conversionWindowRequested to it (directly, so this waits for it).
    void showConversionWindow(QWidget *owner);
    // The MP3 encoder, looked up at each call: "lame" beside the executable, else on PATH;
    // empty when it is not installed.
    static QString encoderProgram();
    // Any of the programs, looked up the same way.
    static QString programPath(const QString &name);
    // The argument list: the words of switches (split on blanks), then input, then output.
    static QStringList encoderArguments(const QString &switches, const QString &input, const QString &output);
    // "The FLAC encoder "flac" is not installed: install the package "flac"."
    static QString notInstalledText(CompressedFormat format = CompressedFormat::Mp3, bool decode = false);
    // An RF64 input (a take past 4 GiB) goes to an encoder that cannot read that format as raw PCM
    // on its standard input: these are the arguments for it, in place of the input file.
    static QStringList rawInputArguments(const QString &switches, int sampleRate, int channels,
                                         int bitsPerSample, const QString &output);
    // The same for opusenc, which reads no RF64 file.
    static QStringList rawOpusArguments(int quality, const EncoderCommand::Tags *tags, int sampleRate,
                                        int channels, int bitsPerSample, const QString &output);
    // Whether the encoder program reads RF64 files itself (tried once per program on a tiny one).
    static bool encoderReadsRf64(const QString &program);
    // Feeds every RF64 input through the pipe, whatever the encoder reads (for tests).
    static void setAlwaysFeedRf64(bool on);

    QString EncoderInputPath() const { return m_EncoderInputPath; }
    ConversionStatus *status() const { return m_status; }
    QTimer *Timer7() const { return m_timer7; }
    // At exit: the conversion watch stops; running encoders are left alone.
    void stopTimers();
    bool isWatching() const { return m_watching; }
    // The conversion started (or tried) by the last runencoder; encoderFinished() names it.
    int lastConversionId() const { return m_lastId; }
    QString startError() const { return m_startError; }
    int runningCount() const;

public slots:
    void Timer7Tick();

signals:
    // A started encoder has ended; ok as defined above, errorLine the encoder's last error line
    // (or why the result was refused). Delivered queued, so a receiver may open modal windows.
    void encoderFinished(int id, bool ok, const QString &errorLine);
    // showConversionWindow asks for the window here; the receiver shows it modally and returns
    // when it has closed. lcd1 may be null (default colours).
    void conversionWindowRequested(ConversionStatus *status, const TakePaths *paths, DesktopServices *desktop,
                                   const LcdDisplay *lcd1, QWidget *owner);

private:
    struct Conversion;
    struct Job {
        CompressedFormat format = CompressedFormat::Mp3;
        bool decode = false;
        QString program; // its name
        QStringList arguments;
        QString switches; // LAME's, for an RF64 input fed through a pipe
        std::optional<EncoderCommand::Tags> tags;
    };

    bool start(const Job &job, const QString &input, const QString &output);
    // The quality entry chosen in the options, 0 ("Poor") to 3 ("Best").
    int quality() const;

    Conversion *find(int id) const;
    void readEncoderOutput(int id);
    void encoderEnded(int id, int exitCode, QProcess::ExitStatus status);
    void updateProgress();
    void dropConversion(int id);

    OptionsStore *m_options;
    TakePaths *m_paths;
    DesktopServices *m_desktop;
    StatusPanel *m_panel;
    ConversionStatus *m_status;
    // Timer7: every 2000 ms while armed, looks for the end of the encoder processes Vorlin started.
    QTimer *m_timer7;
    QString m_EncoderInputPath;
    Input m_inputKind = Input::Take;
    QString m_startError;
    bool m_watching = false;
    int m_nextId = 0;
    int m_lastId = 0;
    CompressedFormat m_format = CompressedFormat::Mp3;
    bool m_tagMp3 = false;
    std::vector<std::unique_ptr<Conversion>> m_conversions;
};
