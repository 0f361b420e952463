// Saved takes turned into FLAC or Opus beside MP3: the argument lists, the real encoders and
// decoders, what programs of the system read back from the files, and a missing encoder.
#include "convert/conversionstatus.h"
#include "convert/convertcommands.h"
#include "convert/encodercommand.h"
#include "convert/encoderrunner.h"
#include "convert/encodertestkit.h"
#include "core/takepaths.h"
#include "fakes/fakedesktop.h"
#include "fakes/scriptedprompts.h"
#include "options/optionsstore.h"
#include "platform/audio/wavfile.h"
#include "testenv.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

using namespace EncoderTestKit;
using namespace Qt::StringLiterals;

namespace {

// Fixed start time for every test, so the date strings in tags and in expected argument lists are
// known in advance; the tags carry its full date-time, and an MP3's --ty gets its year alone.
const QDateTime kStarted(QDate(2026, 3, 14), QTime(9, 26, 53));

// The ID3v2 text frame id's value as LAME writes it (UTF-16 with a byte order mark, or Latin-1).
QString id3Frame(const QString &path, const char *id)
{
    // Returns an empty string when the file can't be opened or the frame id isn't found in the
    // first 4096 bytes.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = f.read(4096);
    const qsizetype at = head.indexOf(id);
    // A frame header is ten bytes (four of id, four of size, two of flags), so at least one body
    // byte must follow it in the bytes read.
    if (at < 0 || at + 11 > head.size())
        return {};
    // The frame size is read as a big-endian 32-bit number just after the id; mid() then clips the
    // body to what was actually read.
    const quint32 size = qFromBigEndian<quint32>(head.constData() + at + 4);
    const QByteArray body = head.mid(at + 10, size);
    // The body's first byte is the text encoding; 0x01 means UTF-16 with a two-byte byte order
    // mark, so the text starts three bytes in. For example, a body of 15 bytes leaves 12 bytes,
    // which is six UTF-16 units.
    if (body.startsWith('\x01') && body.size() >= 3) {
        const QByteArray text = body.mid(3);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.constData()), text.size() / 2)
            .remove(QChar(0));
    }
    // Any other encoding byte is read as Latin-1 after skipping that byte; removing the zero
    // characters drops the terminators.
    return QString::fromLatin1(body.mid(1)).remove(QChar(0));
}

} // namespace

// Drives EncoderRunner and ConvertCommands against real encoders and the system's sox tools, each
// test in a fresh temporary directory with PATH restored afterwards.
class TestCompressedFormats : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void encodeArguments_data();
    void encodeArguments();
    void decodeArguments_data();
    void decodeArguments();
    void progressLines_data();
    void progressLines();
    void compressedNames_data();
    void compressedNames();
    void savedTakeBecomesTaggedFile_data();
    void savedTakeBecomesTaggedFile();
    void missingEncoderNamesItsPackage_data();
    void missingEncoderNamesItsPackage();
    void chosenFileIsDecodedByItsOwnProgram_data();
    void chosenFileIsDecodedByItsOwnProgram();
    void wavToMp3StaysMp3();
    void rf64TakeBecomesFlacOrOpus_data();
    void rf64TakeBecomesFlacOrOpus();
    void wavInfoChunkIsReadBack();

private:
    // A path inside this test's temporary directory.
    QString tmp(const QString &name) const { return m_dir->filePath(name); }

    // PATH as it was when the object was made; useNoLame changes it, so cleanup puts this value
    // back.
    QByteArray m_path = qgetenv("PATH");
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<OptionsStore> m_options;
    TakePaths m_paths;
    FakeDesktop m_desktop;
    // Holds raw pointers to m_options, m_paths and m_desktop, so it must be destroyed before them.
    std::unique_ptr<EncoderRunner> m_runner;
};

void TestCompressedFormats::init()
{
    // A new directory per test, so files and options from one test never reach another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_options = std::make_unique<OptionsStore>(m_dir->path(), nullptr);
    // Reset so a LastMp3Path set by an earlier test doesn't carry over.
    m_paths = {};
    m_runner = std::make_unique<EncoderRunner>(m_options.get(), &m_paths, &m_desktop, nullptr);
}

void TestCompressedFormats::cleanup()
{
    // The runner goes first because it points at the options, and the directory goes last because
    // the options are stored in it.
    m_runner.reset();
    m_options.reset();
    m_dir.reset();
    qputenv("PATH", m_path);
}

void TestCompressedFormats::encodeArguments_data()
{
    // Quality is an index from 0 to 3: FLAC maps it to -0, -3, -5 and -8, and Opus to 32, 64, 96
    // and 160 kbit/s, as the rows below expect.
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected");

    const auto mp3 = int(CompressedFormat::Mp3);
    const auto flac = int(CompressedFormat::Flac);
    const auto opus = int(CompressedFormat::Opus);
    // The preset text "--r3mix " becomes a single switch without its trailing space, and quality
    // has no effect on MP3.
    QTest::newRow("MP3 untagged: the switches, input, output") << mp3 << 3 << false << u"/t/a.mp3"_s
                                                               << QStringList{u"--r3mix"_s, u"/t/a.wav"_s, u"/t/a.mp3"_s};
    // The title is the output name without its last suffix, so "a b.v1.mp3" gives "a b.v1", kept
    // as a single argument despite the space.
    QTest::newRow("MP3 tagged")
        << mp3 << 3 << true << u"/t/a b.v1.mp3"_s
        << QStringList{u"--r3mix"_s,    u"--id3v2-only"_s, u"--tt"_s, u"a b.v1"_s,
                       u"--ty"_s,       u"2026"_s,         u"--tv"_s, u"TDRC=2026-03-14T09:26:53"_s,
                       u"--tv"_s,       u"TSSE=Vorlin"_s,  u"/t/a.wav"_s, u"/t/a b.v1.mp3"_s};
    // Shared by all FLAC rows: the title of "/t/a.flac" is "a".
    const QStringList flacTags{u"-T"_s, u"TITLE=a"_s, u"-T"_s, u"DATE=2026-03-14T09:26:53"_s, u"-T"_s,
                               u"ENCODER=Vorlin"_s};
    // flac takes its output after -o and the input last, the reverse of opusenc's order.
    const QStringList flacEnd{u"-o"_s, u"/t/a.flac"_s, u"/t/a.wav"_s};
    QTest::newRow("FLAC Poor") << flac << 0 << true << u"/t/a.flac"_s
                               << QStringList{u"-0"_s, u"-f"_s} + flacTags + flacEnd;
    QTest::newRow("FLAC Medium") << flac << 1 << true << u"/t/a.flac"_s
                                 << QStringList{u"-3"_s, u"-f"_s} + flacTags + flacEnd;
    QTest::newRow("FLAC Good") << flac << 2 << true << u"/t/a.flac"_s
                               << QStringList{u"-5"_s, u"-f"_s} + flacTags + flacEnd;
    QTest::newRow("FLAC Best") << flac << 3 << true << u"/t/a.flac"_s
                               << QStringList{u"-8"_s, u"-f"_s} + flacTags + flacEnd;
    const QStringList opusTags{u"--title"_s, u"a"_s, u"--date"_s, u"2026-03-14T09:26:53"_s, u"--comment"_s,
                               u"ENCODER=Vorlin"_s};
    const QStringList opusEnd{u"/t/a.wav"_s, u"/t/a.opus"_s};
    QTest::newRow("Opus Poor (speech)") << opus << 0 << true << u"/t/a.opus"_s
                                        << QStringList{u"--bitrate"_s, u"32"_s} + opusTags + opusEnd;
    QTest::newRow("Opus Medium") << opus << 1 << true << u"/t/a.opus"_s
                                 << QStringList{u"--bitrate"_s, u"64"_s} + opusTags + opusEnd;
    QTest::newRow("Opus Good") << opus << 2 << true << u"/t/a.opus"_s
                               << QStringList{u"--bitrate"_s, u"96"_s} + opusTags + opusEnd;
    QTest::newRow("Opus Best (music)") << opus << 3 << true << u"/t/a.opus"_s
                                       << QStringList{u"--bitrate"_s, u"160"_s} + opusTags + opusEnd;
}

void TestCompressedFormats::encodeArguments()
{
    QFETCH(int, format);
    QFETCH(int, quality);
    QFETCH(bool, tagged);
    QFETCH(QString, output);
    QFETCH(QStringList, expected);
    // Tags are derived from the output file's name and the start time; untagged rows pass null, so
    // no tag switches appear.
    const EncoderCommand::Tags tags = EncoderCommand::tagsFor(output, kStarted);
    QCOMPARE(EncoderCommand::encodeArguments(CompressedFormat(format), u"--r3mix "_s, quality,
                                             tagged ? &tags : nullptr, u"/t/a.wav"_s, output),
             expected);
}

void TestCompressedFormats::decodeArguments_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("MP3") << int(CompressedFormat::Mp3) << u"/i/a.mp3"_s
                         << QStringList{u"--decode"_s, u"/i/a.mp3"_s, u"/o/a.wav"_s};
    QTest::newRow("FLAC") << int(CompressedFormat::Flac) << u"/i/a.flac"_s
                          << QStringList{u"-d"_s, u"-f"_s, u"-o"_s, u"/o/a.wav"_s, u"/i/a.flac"_s};
    QTest::newRow("Opus") << int(CompressedFormat::Opus) << u"/i/a.opus"_s
                          << QStringList{u"/i/a.opus"_s, u"/o/a.wav"_s};
    // A relative name beginning with a dash gets "./" in front, so the decoder can't take it for a
    // switch.
    QTest::newRow("a name that looks like a switch") << int(CompressedFormat::Flac) << u"-8.flac"_s
                                                     << QStringList{u"-d"_s, u"-f"_s, u"-o"_s, u"/o/a.wav"_s,
                                                                    u"./-8.flac"_s};
}

void TestCompressedFormats::decodeArguments()
{
    QFETCH(int, format);
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(EncoderCommand::decodeArguments(CompressedFormat(format), input, u"/o/a.wav"_s), expected);
}

void TestCompressedFormats::progressLines_data()
{
    // progressIn returns the percentage found in a line, or -1 when the line carries none.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("progress");
    const auto mp3 = int(CompressedFormat::Mp3);
    const auto flac = int(CompressedFormat::Flac);
    const auto opus = int(CompressedFormat::Opus);
    // For LAME the number in parentheses counts, here 53, not the frame counts 41/77.
    QTest::newRow("LAME") << mp3 << u"  41/77  ( 53%)|    0:00/    0:00|    0:00/    0:00|   28.5x|    0:00"_s << 53;
    QTest::newRow("flac") << flac << u"long.wav: 22% complete, ratio=0.464"_s << 22;
    // flac rewrites its progress with backspaces, so after splitting on them a line can start with
    // the percentage itself.
    QTest::newRow("flac after backspaces") << flac << u"54% complete, ratio=0.464"_s << 54;
    // flac's closing line has a ratio but no percentage, so it reports -1.
    QTest::newRow("flac's last line") << flac << u"long.wav: wrote 24527368 bytes, ratio=0.463"_s << -1;
    QTest::newRow("opusenc") << opus << u"[-] 28% 00:01:24.76 84.8x realtime, 63.39 kbit/s"_s << 28;
    QTest::newRow("opusenc's header") << opus << u"Output: 2 channels (2 coupled)"_s << -1;
    QTest::newRow("an error line") << flac << u"ERROR: input file a.wav has an unsupported format"_s << -1;
}

void TestCompressedFormats::progressLines()
{
    QFETCH(int, format);
    QFETCH(QString, line);
    QFETCH(int, progress);
    QCOMPARE(EncoderCommand::progressIn(CompressedFormat(format), line), progress);
}

void TestCompressedFormats::compressedNames_data()
{
    QTest::addColumn<QString>("wav");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // Only the file name's last suffix is replaced; the dot in a folder name is left alone.
    QTest::newRow("FLAC") << u"/t/song.v1.wav"_s << u".flac"_s << u"/t/song.v1.flac"_s;
    QTest::newRow("Opus, a dot in a folder") << u"/my.takes/a.wav"_s << u".opus"_s << u"/my.takes/a.opus"_s;
    // A source that already has the target extension gets the extension added rather than
    // replaced, so the output path differs from the input.
    QTest::newRow("a WAV saved under the FLAC name") << u"/t/a.flac"_s << u".flac"_s << u"/t/a.flac.flac"_s;
}

void TestCompressedFormats::compressedNames()
{
    QFETCH(QString, wav);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(TakePaths::compressedPathFor(wav, extension), expected);
}

void TestCompressedFormats::savedTakeBecomesTaggedFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("done");
    QTest::newRow("FLAC") << int(CompressedFormat::Flac) << u"Currently converting Wav to FLAC.........Done"_s;
    QTest::newRow("Opus") << int(CompressedFormat::Opus) << u"Currently converting Wav to Opus.........Done"_s;
    QTest::newRow("MP3, tags asked for") << int(CompressedFormat::Mp3)
                                         << u"Currently converting Wav to MP3.........Done"_s;
}

// The save's conversion with the real encoder: the watch speaks of the format, the file holds the
// tone for as long as the WAV, and its tags are read back by the system's own tools.
void TestCompressedFormats::savedTakeBecomesTaggedFile()
{
    QFETCH(int, format);
    QFETCH(QString, done);
    const auto f = CompressedFormat(format);
    // Row names suggest the flag asks for tags on MP3; rf64TakeBecomesFlacOrOpus passes false and
    // still finds a title in FLAC and Opus files.
    m_runner->setOutputFormat(f, true);
    // Both options are set so the test can check that the WAV is deleted after a good conversion.
    m_options->setOption(Opt::AutoConvertMp3, 1);
    m_options->setOption(Opt::DeleteWavAfterMp3, 1);
    // The space and the accented letter check that the name survives as one argument and is tagged
    // correctly.
    const QString wav = tmp(u"Take é one.wav"_s);
    // A 1000 Hz tone of 2.5 s at amplitude 0.5; the duration and peak are checked against the
    // encoded file below.
    QVERIFY(TestEnv::makeTone(wav, 1000, 2.5, 0.5));
    const QString out = TakePaths::compressedPathFor(wav, CompressedFormats::extension(f));

    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY2(m_runner->runencoder(m_options->encoderPreset(), wav, out, kStarted),
             qPrintable(m_runner->startError()));
    // Set as a save would set it before the watch starts.
    m_paths.LastMp3Path = out;
    m_runner->watchencoder(wav);
    // The timer is stopped so the test decides when the status ticks; otherwise the line could
    // change between checks.
    m_runner->Timer7()->stop();
    // While the encoder runs, the line shows the part of the done text before its first dot,
    // followed by ".....Please wait".
    QCOMPARE(m_runner->status()->lineText(2), done.section(u'.', 0, 0) + u".....Please wait"_s);
    QVERIFY(finished.wait(60000));
    // encoderFinished carries success as its second argument and a message as its third, printed
    // when it failed.
    QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
    // A single manual tick after the finish moves the line to its final text.
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2), done);
    // The design's rule for the WAV: deleted only after a good conversion, when asked.
    QVERIFY(!QFile::exists(wav));

    const CompressedFileFacts facts = readCompressedFile(out, m_dir->path());
    // The tolerances allow for encoder padding and lossy coding: 0.05 s in length, 0.08 in peak.
    QVERIFY2(qAbs(facts.seconds - 2.5) < 0.05, qPrintable(QString::number(facts.seconds)));
    QVERIFY2(qAbs(facts.peak - 0.5) < 0.08, qPrintable(QString::number(facts.peak)));
    // Compared in lower case, since the tools don't print tag keys in the same case.
    const QString comments = facts.comments.toLower();
    QVERIFY2(comments.contains(u"title=take é one"_s), qPrintable(facts.comments));
    if (f == CompressedFormat::Mp3) {
        // soxi shows the date frame as the year; the encoder frame it does not show.
        QVERIFY2(comments.contains(u"year=2026-03-14t09:26:53"_s), qPrintable(facts.comments));
        // Read from the file directly, because soxi doesn't print this frame.
        QCOMPARE(id3Frame(out, "TSSE"), u"Vorlin"_s);
    } else {
        QVERIFY2(comments.contains(u"date=2026-03-14t09:26:53"_s), qPrintable(facts.comments));
        QVERIFY2(comments.contains(u"encoder=vorlin"_s), qPrintable(facts.comments));
    }
}

void TestCompressedFormats::missingEncoderNamesItsPackage_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("message");
    QTest::newRow("FLAC") << int(CompressedFormat::Flac)
                          << u"The FLAC encoder \"flac\" is not installed: install the package \"flac\"."_s;
    QTest::newRow("Opus") << int(CompressedFormat::Opus)
                          << u"The Opus encoder \"opusenc\" is not installed: install the package \"opus-tools\"."_s;
}

void TestCompressedFormats::missingEncoderNamesItsPackage()
{
    QFETCH(int, format);
    QFETCH(QString, message);
    const QString wav = tmp(u"a.wav"_s);
    QVERIFY(TestEnv::makeTone(wav, 440, 0.5));
    QVERIFY(QDir(m_dir->path()).mkpath(u"empty"_s));
    // PATH holds only an empty folder, so no encoder program can be found.
    useNoLame(tmp(u"empty"_s));
    m_runner->setOutputFormat(CompressedFormat(format), false);
    m_options->setOption(Opt::AutoConvertMp3, 1);
    m_options->setOption(Opt::DeleteWavAfterMp3, 1);

    // runencoder fails at once and leaves a message naming the program and its package.
    QVERIFY(!m_runner->runencoder(QString(), wav, tmp(u"a.out"_s), kStarted));
    QCOMPARE(m_runner->startError(), message);
    m_runner->watchencoder(wav);
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2),
             u"Currently converting Wav to "_s + CompressedFormats::name(CompressedFormat(format)) +
                 u".........Failed"_s);
    QCOMPARE(m_runner->status()->lineText(3), message);
    // The WAV stays, although deletion was asked for, because the conversion failed.
    QVERIFY(QFile::exists(wav));
}

void TestCompressedFormats::chosenFileIsDecodedByItsOwnProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("encode");
    QTest::newRow("FLAC") << u"song.flac"_s << u"flac"_s << QStringList{u"-o"_s};
    QTest::newRow("Opus") << u"song.opus"_s << u"opusenc"_s << QStringList{};
    // What decides is the file, not its name.
    QTest::newRow("FLAC under another name") << u"song.mp3"_s << u"flac"_s << QStringList{u"-o"_s};
    QTest::newRow("MP3") << u"song.mp3"_s << u"lame"_s << QStringList{};
}

// MP3 to WAV with a FLAC or Opus file chosen: its own decoder makes the WAV, the user is told as
// for an MP3.
void TestCompressedFormats::chosenFileIsDecodedByItsOwnProgram()
{
    QFETCH(QString, name);
    QFETCH(QString, program);
    QFETCH(QStringList, encode);
    const QString tone = tmp(u"tone.wav"_s);
    const QString source = tmp(name);
    const QString target = tmp(u"back.wav"_s);
    QVERIFY(TestEnv::makeTone(tone, 1000, 1.5, 0.5));
    bool made = false;
    // flac takes "-o output input", the others "input output".
    runTool(program, encode.isEmpty() ? QStringList{u"--quiet"_s, tone, source} : QStringList{u"-s"_s, u"-o"_s, source, tone},
            &made);
    QVERIFY(made);

    ScriptedPrompts prompts;
    ConvertCommands commands(m_runner.get(), m_options.get(), &prompts, &m_desktop);
    // The scripted dialogs answer with the source file, then the target; false declines viewing
    // the result.
    prompts.fileNames = {source, target};
    prompts.answers = {false};
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    // Runs the command under test; the filter checked next shows FLAC and Opus offered beside MP3.
    commands.command12();
    QCOMPARE(prompts.asked.value(0).filter,
             u"Mp3 Files (*.mp3);;FLAC and Opus Files (*.flac *.opus);;mp3 Files (*.*)"_s);
    QVERIFY(finished.wait(60000));
    QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
    // The question about viewing the file comes after encoderFinished, so the test waits for it.
    QTRY_COMPARE(prompts.texts().size(), 1);
    QCOMPARE(prompts.texts().at(0),
             u"Your wav has been created:  "_s + target + u". Would you like to view the file?"_s);
    // LAME pads the start and end of an MP3 by a frame or two.
    QVERIFY2(qAbs(wavSeconds(target) - 1.5) < 0.1, qPrintable(QString::number(wavSeconds(target))));
    // Decoding leaves the chosen file in place.
    QVERIFY(QFile::exists(source));
}

// WAV to MP3 is the design's command: it makes an MP3 whichever format saved takes become.
void TestCompressedFormats::wavToMp3StaysMp3()
{
    // Saved takes are set to FLAC, yet command10 must still make an MP3.
    m_runner->setOutputFormat(CompressedFormat::Flac, false);
    const QString source = tmp(u"a.wav"_s);
    const QString target = tmp(u"a.mp3"_s);
    QVERIFY(TestEnv::makeTone(source, 440, 1.0));
    ScriptedPrompts prompts;
    ConvertCommands commands(m_runner.get(), m_options.get(), &prompts, &m_desktop);
    prompts.fileNames = {source, target};
    prompts.answers = {false};
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    commands.command10();
    QCOMPARE(m_runner->status()->lineText(2), u"Currently converting Wav to MP3.....Please wait"_s);
    QVERIFY(finished.wait(60000));
    QVERIFY(finished.at(0).at(1).toBool());
    QFile mp3(target);
    QVERIFY(mp3.open(QIODevice::ReadOnly));
    const QByteArray head = mp3.read(4);
    // An MP3 starts with an ID3 tag or an MPEG frame sync: 0xFF, then a byte whose top three bits
    // are all set.
    QVERIFY2(head.startsWith("ID3") || (quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xE0) == 0xE0),
             head.toHex().constData());
}

void TestCompressedFormats::rf64TakeBecomesFlacOrOpus_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    // flac is given the RF64 file itself; the Opus rows cover stereo, mono and 8-bit input through
    // the pipe.
    QTest::newRow("FLAC reads RF64 itself") << int(CompressedFormat::Flac) << 2 << 16;
    QTest::newRow("Opus through the pipe, stereo") << int(CompressedFormat::Opus) << 2 << 16;
    QTest::newRow("Opus through the pipe, mono") << int(CompressedFormat::Opus) << 1 << 16;
    QTest::newRow("Opus through the pipe, 8 bits") << int(CompressedFormat::Opus) << 2 << 8;
}

// A take past 4 GiB is saved as RF64, which opusenc cannot read: its audio goes through a pipe.
// (A small RF64 file stands in for the large one: the format is the same.)
void TestCompressedFormats::rf64TakeBecomesFlacOrOpus()
{
    QFETCH(int, format);
    QFETCH(int, channels);
    QFETCH(int, bits);
    // Two seconds at 44100 Hz, which is 88200 frames.
    const qint64 frames = 2 * 44100;
    QByteArray samples;
    for (qint64 i = 0; i < frames; ++i) {
        // A 440 Hz sine at amplitude 0.5, the peak later checked against the encoded file.
        const double v = 0.5 * std::sin(2 * M_PI * 440 * double(i) / 44100);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // 8-bit samples are unsigned around 128: for v = 0.5, int(63.5) is 63, giving 191.
                samples.append(char(quint8(128 + int(v * 127))));
            } else {
                char b[2];
                // 16-bit samples are signed little-endian: 0.5 gives 16383.
                qToLittleEndian<qint16>(qint16(v * 32767), b);
                samples.append(b, 2);
            }
        }
    }
    const QString wav = tmp(u"night take.wav"_s);
    {
        QFile file(wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header is built from the format and the byte count of the samples that follow.
        file.write(WavFile::rf64Header({44100, channels, bits}, samples.size()));
        file.write(samples);
    }
    const auto f = CompressedFormat(format);
    m_runner->setOutputFormat(f, false);
    const QString out = TakePaths::compressedPathFor(wav, CompressedFormats::extension(f));
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    QVERIFY(m_runner->runencoder(QString(), wav, out, kStarted));
    QVERIFY(finished.wait(60000));
    QVERIFY2(finished.first().at(1).toBool(), qPrintable(finished.first().at(2).toString()));

    const CompressedFileFacts facts = readCompressedFile(out, m_dir->path());
    QVERIFY2(qAbs(facts.seconds - 2.0) < 0.05, qPrintable(QString::number(facts.seconds)));
    QVERIFY2(qAbs(facts.peak - 0.5) < 0.08, qPrintable(QString::number(facts.peak)));
    // The title comes from the WAV's name without its suffix, even with tagging turned off.
    QVERIFY2(facts.comments.contains(u"title=night take"_s, Qt::CaseInsensitive), qPrintable(facts.comments));
}

// A tagged WAV file: its samples where they were, its RIFF size counting the chunk that follows
// them, its fields in the order and form readers of INFO chunks expect, and sox still reading
// the samples alone.
void TestCompressedFormats::wavInfoChunkIsReadBack()
{
    const QString path = tmp(u"Morning take.wav"_s);
    // 8000 Hz, mono, 8-bit: one byte per sample, so the byte count equals the sample count.
    const WavFile::Format format{8000, 1, 8};
    const QByteArray samples(8001, '\x91'); // odd: the data chunk is padded before the trailer
    QBuffer data;
    data.setData(samples);
    QVERIFY(data.open(QIODevice::ReadOnly));
    // The INFO chunk is built from the file name and the start time and written after the samples.
    QVERIFY(WavFile::write(path, format, &data, samples.size(), nullptr, WavFile::takeInfoChunk(path, kStarted)));

    WavFile::Info info;
    QByteArray back;
    // read returns the samples alone, without the chunk that follows them.
    QVERIFY(WavFile::read(path, &info, &back));
    QCOMPARE(back, samples);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The RIFF size counts everything after its own eight bytes, the trailing chunk included.
    QCOMPARE(qint64(qFromLittleEndian<quint32>(bytes.constData() + 4)), bytes.size() - 8);

    // The chunks one after another, as a reader walks them.
    QHash<QByteArray, QByteArray> chunks;
    // Each chunk body is padded to an even length; the 8001-byte data chunk moves the walk on by 8
    // + 8001 + 1 = 8010 bytes.
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        chunks.insert(bytes.mid(at, 4), bytes.mid(at + 8, size));
        at += 8 + size + (size & 1);
    }
    QCOMPARE(chunks.value("data").size(), samples.size());
    const QByteArray list = chunks.value("LIST");
    // A LIST body starts with its four-byte type, so the fields begin at offset 4.
    QVERIFY(list.startsWith("INFO"));
    QHash<QByteArray, QByteArray> fields;
    for (qsizetype at = 4; at + 8 <= list.size();) {
        const quint32 size = qFromLittleEndian<quint32>(list.constData() + at + 4);
        fields.insert(list.mid(at, 4), list.mid(at + 8, size));
        at += 8 + size + (size & 1);
    }
    // Each field ends in a zero byte: "Morning take" is 12 characters plus the terminator, making
    // 13 bytes.
    QCOMPARE(fields.value("INAM"), QByteArray("Morning take\0", 13));
    QCOMPARE(fields.value("ICRD"), QByteArray("2026-03-14T09:26:53\0", 20));
    QCOMPARE(fields.value("ISFT"), QByteArray("Vorlin\0", 7));

    // soxi -s prints the sample count, 8001 here, which shows that sox counts only the data chunk.
    QCOMPARE(runTool(u"soxi"_s, {u"-s"_s, path}).trimmed(), QString::number(samples.size()));
}

// Runs without a GUI, but with the event loop that QSignalSpy::wait and QTRY_COMPARE need.
QTEST_GUILESS_MAIN(TestCompressedFormats)
#include "tst_compressedformats.moc"
