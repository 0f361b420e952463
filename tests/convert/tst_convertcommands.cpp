/*
 * Drives the two convert commands, command10 (WAV to MP3) and command12 (compressed file to WAV),
 * through scripted prompts and a fake desktop, then checks the dialogs shown, the messages, the
 * folder opened and the files written or trashed. init builds a fresh temporary folder, options
 * store, encoder runner and commands for every test function, and cleanup tears them down in
 * reverse order. Fake lame scripts go on PATH through useFakeLame, so initTestCase saves PATH and
 * XDG_DATA_HOME and cleanup puts them back. The prompts are answered in order from fileNames and
 * answers, and every dialog is recorded in asked.
 */
#include "convert/conversionstatus.h"
#include "convert/convertcommands.h"
#include "convert/encoderrunner.h"
#include "convert/encodertestkit.h"
#include "core/takepaths.h"
#include "fakes/fakedesktop.h"
#include "fakes/scriptedprompts.h"
#include "options/optionsstore.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace EncoderTestKit;
using namespace Qt::StringLiterals;

namespace {

// Also records the file name each dialog starts with.
class DialogPrompts : public ScriptedPrompts
{
public:
    // The start name is recorded before the scripted answer is given, so startNames lists, across
    // several commands, what each dialog opened with.
    QString openFileName(const QString &title, const QString &filter, const QString &directory,
                         const QString &fileName) override
    {
        startNames << fileName;
        return ScriptedPrompts::openFileName(title, filter, directory, fileName);
    }
    QString saveFileName(const QString &title, const QString &filter, const QString &directory,
                         const QString &fileName) override
    {
        startNames << fileName;
        return ScriptedPrompts::saveFileName(title, filter, directory, fileName);
    }
    QStringList startNames;
};

// The filters are compared character for character with what the dialogs are given.
const QString wavFilter = u"Wav Files (*.wav);;Wav Files (*.*)"_s;
const QString mp3Filter = u"Mp3 Files (*.mp3);;mp3 Files (*.*)"_s;
// MP3 to WAV also opens the FLAC and Opus files Vorlin makes.
const QString compressedFilter = u"Mp3 Files (*.mp3);;FLAC and Opus Files (*.flac *.opus);;mp3 Files (*.*)"_s;

} // namespace

class TestConvertCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wavToMp3AsksOnlyWhenTheMp3IsThere_data();
    void wavToMp3AsksOnlyWhenTheMp3IsThere();
    void mp3ToWavDecodes();
    void failedConversionSaysSo_data();
    void failedConversionSaysSo();
    void cancellingADialogEndsTheCommand();
    void targetNameGetsItsExtensionAndIsAskedAbout_data();
    void targetNameGetsItsExtensionAndIsAskedAbout();

private:
    QString tmp(const QString &name) const { return m_dir->filePath(name); }

    QByteArray m_path;
    QByteArray m_dataHome;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The commands hold pointers to the runner, options, prompts and desktop, and the runner holds
    // pointers to the options, paths and desktop, which is why cleanup resets them from the
    // commands down and the folder last.
    std::unique_ptr<OptionsStore> m_options;
    TakePaths m_paths;
    FakeDesktop m_desktop;
    DialogPrompts m_prompts;
    std::unique_ptr<EncoderRunner> m_runner;
    std::unique_ptr<ConvertCommands> m_commands;
};

void TestConvertCommands::initTestCase()
{
    m_path = qgetenv("PATH");
    m_dataHome = qgetenv("XDG_DATA_HOME");
    QVERIFY2(!lameBesideExecutable(), "a lame beside the test executable would hide the fakes on PATH");
}

void TestConvertCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The desktop's Trash of a home of the test's own, on the same disk as its files.
    QVERIFY(QDir(m_dir->path()).mkpath(u"data"_s));
    // Trashed files then land under data/Trash/files in the temporary folder, where the tests look
    // for them.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(u"data"_s)));
    m_options = std::make_unique<OptionsStore>(m_dir->path(), nullptr);
    // These value members are reset by assignment, so no test sees the prompts, start names,
    // opened folders or paths of the one before.
    m_paths = {};
    m_desktop = {};
    m_prompts = {};
    m_runner = std::make_unique<EncoderRunner>(m_options.get(), &m_paths, &m_desktop, nullptr);
    m_commands = std::make_unique<ConvertCommands>(m_runner.get(), m_options.get(), &m_prompts, &m_desktop);
}

void TestConvertCommands::cleanup()
{
    m_commands.reset();
    m_runner.reset();
    m_options.reset();
    m_dir.reset();
    qputenv("PATH", m_path);
    qputenv("XDG_DATA_HOME", m_dataHome);
}

void TestConvertCommands::wavToMp3AsksOnlyWhenTheMp3IsThere_data()
{
    QTest::addColumn<bool>("deleteWav");
    QTest::addColumn<bool>("viewFolder");
    QTest::newRow("view the folder, delete the WAV") << true << true;
    QTest::newRow("keep the WAV, do not view") << false << false;
}

void TestConvertCommands::wavToMp3AsksOnlyWhenTheMp3IsThere()
{
    QFETCH(bool, deleteWav);
    QFETCH(bool, viewFolder);
    m_options->setOption(Opt::AutoConvertMp3, 1);
    m_options->setOption(Opt::DeleteWavAfterMp3, deleteWav ? 1 : 0);
    QVERIFY(QDir(m_dir->path()).mkpath(u"in put"_s));
    QVERIFY(QDir(m_dir->path()).mkpath(u"out put"_s));
    const QString source = tmp(u"in put/a take.wav"_s);
    const QString target = tmp(u"out put/the take.mp3"_s);
    QVERIFY(TestEnv::makeTone(source, 440, 1.0));
    // The first name answers the open dialog and the second the save dialog; answers[0] answers
    // the question about viewing the result.
    m_prompts.fileNames = {source, target};
    m_prompts.answers = {viewFolder};

    // The spy exists before the command starts, so an early encoderFinished is not missed.
    QSignalSpy finished(m_runner.get(), &EncoderRunner::encoderFinished);
    m_commands->command10();
    // The command returns while the encoder works, and says nothing yet.
    QCOMPARE(m_prompts.asked.size(), 2);
    QCOMPARE(m_prompts.asked[0].kind, u"open"_s);
    QCOMPARE(m_prompts.asked[0].title, u"Select a Wav to Convert"_s);
    QCOMPARE(m_prompts.asked[0].filter, wavFilter);
    QCOMPARE(m_prompts.asked[1].kind, u"save"_s);
    QCOMPARE(m_prompts.asked[1].title, u"Type a filename for created Mp3 and click Save"_s);
    QCOMPARE(m_prompts.asked[1].filter, mp3Filter);
    QVERIFY(m_runner->isWatching());
    // With Timer7 stopped, the watch acts only when the test calls Timer7Tick, so the finish, the
    // status line and the delete are checked one after another.
    m_runner->Timer7()->stop();

    QVERIFY(finished.wait(60000));
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.texts().size(), 1, 10000);
    QCOMPARE(m_prompts.texts().at(0),
             u"Your mp3 has been created:  "_s + target + u". Would you like to view the file?"_s);
    QCOMPARE(m_prompts.asked.last().kind, u"question"_s);
    QCOMPARE(m_prompts.asked.last().icon, Prompts::Icon::Information);
    // A Yes opens the folder of the target, not the file itself.
    QCOMPARE(m_desktop.folders, viewFolder ? QStringList{tmp(u"out put"_s)} : QStringList{});
    QVERIFY(QFileInfo(target).size() > 0);

    // The watch then finishes the hidden conversion window and applies delete-after-convert.
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2), ConversionStatus::doneText());
    QCOMPARE(QFile::exists(source), !deleteWav);
    // A file the user chose is not unlinked: it is in the Trash, whole, and the window says so.
    const QString trashed = tmp(u"data/Trash/files/a take.wav"_s);
    QCOMPARE(QFile::exists(trashed), deleteWav);
    QCOMPARE(m_runner->status()->isLineVisible(4), deleteWav);
    if (deleteWav) {
        QCOMPARE(m_runner->status()->lineText(4), u"Wav file moved to the Trash"_s);
        // More than 0.9 s of the 1.0 s tone shows that the whole WAV was moved, not a stub.
        QVERIFY(wavSeconds(trashed) > 0.9);
    }
}

void TestConvertCommands::mp3ToWavDecodes()
{
    const QString tone = tmp(u"tone.wav"_s);
    const QString source = tmp(u"song.mp3"_s);
    const QString target = tmp(u"song back.wav"_s);
    QVERIFY(TestEnv::makeTone(tone, 440, 1.0));
    // The source MP3 comes from the real lame, so this test needs lame installed.
    QVERIFY(runRealLame({u"--r3mix"_s, tone, source}));
    m_prompts.fileNames = {source, target};
    m_prompts.answers = {true};

    m_commands->command12();
    QCOMPARE(m_prompts.asked.size(), 2);
    QCOMPARE(m_prompts.asked[0].title, u"Select an MP3 to Convert"_s);
    QCOMPARE(m_prompts.asked[0].filter, compressedFilter);
    QCOMPARE(m_prompts.asked[1].title, u"Type a filename for created Wav and click Save"_s);
    QCOMPARE(m_prompts.asked[1].filter, wavFilter);
    // Unlike command10, this command starts no watch.
    QVERIFY(!m_runner->isWatching());

    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.texts().size(), 1, 60000);
    QCOMPARE(m_prompts.texts().at(0),
             u"Your wav has been created:  "_s + target + u". Would you like to view the file?"_s);
    QCOMPARE(m_desktop.folders, QStringList{m_dir->path()});
    // A real WAV of about the MP3's length, not MP3 data under a .wav name.
    QVERIFY2(qAbs(wavSeconds(target) - 1.0) < 0.1, qPrintable(QString::number(wavSeconds(target))));
}

void TestConvertCommands::failedConversionSaysSo_data()
{
    QTest::addColumn<QString>("fake");
    QTest::addColumn<QString>("reason");
    // $TARGET stands for the per-test target path and is replaced just before the compare; the row
    // with no fake points useNoLame at a folder with nothing in it.
    QTest::newRow("encoder fails") << u"fake-lame-fail.sh"_s << u"Can't init infile (fake encoder failure)"_s;
    QTest::newRow("encoder not installed") << QString() << u"The MP3 encoder \"lame\" is not installed: install the package \"lame\"."_s;
    QTest::newRow("encoder leaves an empty MP3")
        << u"fake-lame-empty.sh"_s << u"The MP3 encoder \"lame\" wrote no output: $TARGET"_s;
}

void TestConvertCommands::failedConversionSaysSo()
{
    QFETCH(QString, fake);
    QFETCH(QString, reason);
    m_options->setOption(Opt::AutoConvertMp3, 1);
    m_options->setOption(Opt::DeleteWavAfterMp3, 1);
    const QString source = tmp(u"a.wav"_s);
    const QString target = tmp(u"a.mp3"_s);
    QVERIFY(TestEnv::makeTone(source, 440, 0.2));
    if (fake.isEmpty()) {
        QVERIFY(QDir(m_dir->path()).mkpath(u"empty"_s));
        useNoLame(tmp(u"empty"_s));
    } else {
        QVERIFY(useFakeLame(m_dir->path(), fake, m_path));
    }
    m_prompts.fileNames = {source, target};
    m_prompts.answers = {true};

    m_commands->command10();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.texts().size(), 1, 30000);
    reason.replace(u"$TARGET"_s, target);
    // A failure is a plain message, so answers[0] is never used and no folder is opened.
    QCOMPARE(m_prompts.texts().at(0), u"Your mp3 could not be created:  "_s + target + u". "_s + reason);
    QCOMPARE(m_prompts.asked.last().kind, u"message"_s);
    QVERIFY(m_desktop.folders.isEmpty());

    // The encoder must have exited before the tick, so the watch sees the failed result.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->runningCount(), 0, 30000);
    m_runner->Timer7Tick();
    QCOMPARE(m_runner->status()->lineText(2), ConversionStatus::failedText());
    // Delete-after-convert is on, yet the WAV stays where it was and nothing went to the Trash.
    QVERIFY(QFile::exists(source));
    QVERIFY(!QFile::exists(tmp(u"data/Trash/files/a.wav"_s)));
    QVERIFY(!m_runner->status()->isLineVisible(4));
}

void TestConvertCommands::cancellingADialogEndsTheCommand()
{
    QVERIFY(useFakeLame(m_dir->path(), u"fake-lame-argv.sh"_s, m_path));
    const QString argvFile = tmp(u"argv.txt"_s);
    // The fake writes its arguments to this file; its absence at the end shows that lame never
    // ran.
    qputenv("VORLIN_FAKE_LAME_ARGV", QFile::encodeName(argvFile));
    const QString source = tmp(u"a.wav"_s);

    // Worked order: command10's open dialog starts with an empty name and its save dialog with an
    // empty one; command12 then opens with source; the second command10 opens with source again,
    // because a cancelled dialog does not clear the remembered name.
    m_prompts.fileNames = {source, QString()}; // the save dialog is cancelled
    m_commands->command10();
    m_prompts.fileNames = {QString()}; // the open dialog is cancelled
    m_commands->command12();
    m_prompts.fileNames = {QString()};
    m_commands->command10();

    // The open dialog starts from its previous file, by either command; the save dialog empty.
    QCOMPARE(m_prompts.startNames, (QStringList{QString(), QString(), source, source}));
    // A last conversion id of 0 means no conversion was ever started.
    QCOMPARE(m_runner->lastConversionId(), 0);
    QVERIFY(!m_runner->isWatching());
    QVERIFY(m_prompts.texts().isEmpty());
    QVERIFY(!QFile::exists(argvFile));
}

void TestConvertCommands::targetNameGetsItsExtensionAndIsAskedAbout_data()
{
    QTest::addColumn<bool>("wavToMp3");
    QTest::addColumn<QString>("typed");  // in the save dialog
    QTest::addColumn<QString>("target"); // the file the encoder is to write
    QTest::addColumn<bool>("exists");    // a file of the target's name is there already
    QTest::addColumn<bool>("overwrite"); // the answer to the question
    // An extension is added only when the file's own name has no dot, so the dot in my.dir does
    // not count; an existing file is looked for under the name after the extension is added, so
    // the bare name out finds out.mp3.
    QTest::newRow("bare name gets .mp3") << true << u"out"_s << u"out.mp3"_s << false << false;
    QTest::newRow("bare name gets .wav") << false << u"out"_s << u"out.wav"_s << false << false;
    QTest::newRow("an extension is kept") << true << u"out.v1"_s << u"out.v1"_s << false << false;
    QTest::newRow("a dotted folder is no extension")
        << true << u"my.dir/out"_s << u"my.dir/out.mp3"_s << false << false;
    QTest::newRow("the MP3 the bare name stands for is there, No")
        << true << u"out"_s << u"out.mp3"_s << true << false;
    QTest::newRow("the MP3 is there, Yes") << true << u"out.mp3"_s << u"out.mp3"_s << true << true;
    QTest::newRow("the WAV is there, No") << false << u"out"_s << u"out.wav"_s << true << false;
}

void TestConvertCommands::targetNameGetsItsExtensionAndIsAskedAbout()
{
    QFETCH(bool, wavToMp3);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QFETCH(bool, exists);
    QFETCH(bool, overwrite);
    QVERIFY(useFakeLame(m_dir->path(), u"fake-lame-argv.sh"_s, m_path));
    const QString argvFile = tmp(u"argv.txt"_s);
    qputenv("VORLIN_FAKE_LAME_ARGV", QFile::encodeName(argvFile));
    QVERIFY(QDir(m_dir->path()).mkpath(u"my.dir"_s));
    const QString source = tmp(wavToMp3 ? u"in.wav"_s : u"in.mp3"_s);
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::WriteOnly));
    // The fake does not read the source, so any content will do.
    sourceFile.write("the fake encoder does not read it");
    sourceFile.close();
    if (exists) {
        // The earlier file sits at the final target name, not at the typed one.
        QFile old(tmp(target));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the user's earlier file");
    }
    m_prompts.fileNames = {source, tmp(typed)};
    m_prompts.answers = {overwrite};

    if (wavToMp3)
        m_commands->command10();
    else
        m_commands->command12();

    // The check runs as soon as the command returns, before any result message, so the overwrite
    // question is the only text there can be.
    const QStringList questions = m_prompts.texts();
    QCOMPARE(questions,
             exists ? QStringList{u"The file exists, would you like to overwrite it?"_s} : QStringList{});
    if (exists) {
        QCOMPARE(m_prompts.asked.last().title, u"Confirmation"_s);
        QCOMPARE(m_prompts.asked.last().icon, Prompts::Icon::Question);
    }
    // After a No, nothing is converted and the earlier file keeps its bytes.
    if (exists && !overwrite) {
        QCOMPARE(m_runner->lastConversionId(), 0);
        QFile old(tmp(target));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the user's earlier file"));
        return;
    }
    // Waiting for the fake to exit makes sure the argument file is complete.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->runningCount(), 0, 30000);
    QFile argv(argvFile);
    QVERIFY(argv.open(QIODevice::ReadOnly));
    // The last line the fake wrote is the target path the encoder was given.
    QCOMPARE(QString::fromUtf8(argv.readAll()).split(u'\n', Qt::SkipEmptyParts).last(), tmp(target));
}

QTEST_MAIN(TestConvertCommands)
#include "tst_convertcommands.moc"
