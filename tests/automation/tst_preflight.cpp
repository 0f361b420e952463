// The check of a timed or unattended run when it is armed: what it finds in each situation, what
// it asks of the disk and the encoder's program, and the one message a user gets.
#include "app/session.h"
#include "automation/preflight.h"
#include "convert/encodertestkit.h"
#include "fakes/fakepeakstream.h"
#include "fakes/mainwindowrig.h"
#include "fakes/smalldisk.h"
#include "options/optionsstore.h"

#include <QtTest>

// Tests the preflight check run when a timed or unattended run is armed. A table of Setup and
// Facts pairs goes through problems() and pins the exact wording and order of each message.
// setupFrom() is checked for the per-take size it derives from the options. filesAndPrograms() is
// run against a real temporary folder, a narrowed PATH and a small mounted disk. A MainWindowRig
// session arms a run, and the test checks that a fake peak stream is opened, fed and closed, and
// that at most one prompt appears. The metatype declarations let Setup and Facts travel through
// QTest data columns.
Q_DECLARE_METATYPE(PreflightCheck::Setup)
Q_DECLARE_METATYPE(PreflightCheck::Facts)

using namespace PreflightCheck;
using namespace Qt::StringLiterals;

namespace {

// An unattended run of three 100 MB takes into /rec, converted to MP3, that can go through.
Setup healthyRun()
{
    // Three takes of 100 MB make the 300 MB that the full-disk rows quote. Start and stop differ,
    // so the same-minute problem never arises here.
    Setup s;
    s.unattended = true;
    s.autosave = true;
    s.takes = 3;
    s.bytesPerTake = 100'000'000;
    s.timedStart = u"22:00"_s;
    s.timedStop = u"23:30"_s;
    s.spoolFolder = u"/cache/vorlin"_s;
    s.autosaveFolder = u"/rec"_s;
    s.compress = true;
    return s;
}

Facts healthyFacts()
{
    Facts f;
    // 50 GB on each disk is far above the 300 MB the run needs. The healthy row expects no
    // problems, so every Facts field left at its default must raise nothing.
    f.spoolFree = 50'000'000'000;
    f.autosaveFree = 50'000'000'000;
    return f;
}

} // namespace

class TestPreflight : public QObject
{
    Q_OBJECT
private slots:
    void situations_data();
    void situations();
    void takeSizeFromTheOptions_data();
    void takeSizeFromTheOptions();
    void folderAndEncoderAskedOfTheSystem();
    void fullSmallDiskIsFound();
    void armingTellsOnceInOneMessage_data();
    void armingTellsOnceInOneMessage();
};

void TestPreflight::situations_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Facts>("facts");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a healthy run says nothing") << healthyRun() << healthyFacts() << QStringList{};
    {
        Facts f = healthyFacts();
        // 250 MB free against 3 × 100 MB = 300 MB. The autosave folder is measured against the
        // whole run, every take together.
        f.autosaveFree = 250'000'000;
        QTest::newRow("a full small disk")
            << healthyRun() << f
            << QStringList{u"The autosave folder /rec has 250 MB free; 3 takes of up to 100 MB need 300 MB."_s};
    }
    {
        Facts f = healthyFacts();
        // The spool folder is measured against one take only, 100 MB. The expected text shows
        // sizes in decimal MB: 5,000,000 bytes prints as "5.0 MB", while 250,000,000 prints as
        // "250 MB".
        f.spoolFree = 5'000'000;
        QTest::newRow("no room for one take while it records")
            << healthyRun() << f
            << QStringList{u"The folder a take is recorded into (/cache/vorlin) has 5.0 MB free; a take may need 100 MB."_s};
    }
    {
        Setup s = healthyRun();
        // A bytesPerTake of -1 means no limit. Even 1 byte free raises nothing, because there is
        // no size to compare.
        s.bytesPerTake = -1;
        Facts f = healthyFacts();
        f.autosaveFree = 1;
        QTest::newRow("no limit: no size to compare") << s << f << QStringList{};
    }
    {
        Facts f = healthyFacts();
        f.encoderInstalled = false;
        QTest::newRow("a missing encoder")
            << healthyRun() << f
            << QStringList{u"The MP3 encoder \"lame\" is not installed: install the package \"lame\"."_s};
        // f still has the encoder missing, so the Opus row and the following row reuse it. Each
        // format names its own program and package.
        Setup s = healthyRun();
        s.format = CompressedFormat::Opus;
        QTest::newRow("a missing Opus encoder")
            << s << f
            << QStringList{u"The Opus encoder \"opusenc\" is not installed: install the package \"opus-tools\"."_s};
        // The same missing encoder goes unreported once nothing is converted.
        s.compress = false;
        QTest::newRow("no encoder needed without conversion") << s << f << QStringList{};
    }
    {
        Facts f = healthyFacts();
        f.input = Input::Silent;
        QTest::newRow("a silent source")
            << healthyRun() << f
            << QStringList{u"The sound input was silent for a second: check the source (Mixer) and its volume."_s};
        // A missing input gets a shorter message with no advice.
        f.input = Input::Missing;
        QTest::newRow("no input at all") << healthyRun() << f
                                         << QStringList{u"No sound input could be opened."_s};
    }
    {
        Facts f = healthyFacts();
        f.autosaveFolder = Folder::NotAFolder;
        QTest::newRow("a folder that is a file")
            << healthyRun() << f << QStringList{u"The autosave folder /rec is a file, not a folder."_s};
        // f is reused, so each row differs only in the folder's state.
        f.autosaveFolder = Folder::Missing;
        QTest::newRow("a folder that is gone")
            << healthyRun() << f << QStringList{u"The autosave folder /rec does not exist."_s};
        f.autosaveFolder = Folder::NotWritable;
        QTest::newRow("a folder that cannot be written")
            << healthyRun() << f << QStringList{u"The autosave folder /rec cannot be written to."_s};
        // With autosave off, even the not-writable folder left from the row above is not reported.
        Setup s = healthyRun();
        s.autosave = false;
        QTest::newRow("no autosave: the folder does not matter") << s << f << QStringList{};
    }
    {
        // This is a timed run with one take whose stop equals its start. The expected list pins
        // the order: timing first, then disk, then input. With one take the disk message reads
        // "the take may need" instead of counting takes.
        Setup s = healthyRun();
        s.unattended = false;
        s.timed = true;
        s.takes = 1;
        s.timedStop = s.timedStart;
        Facts f = healthyFacts();
        f.autosaveFree = 1'000'000;
        f.input = Input::Silent;
        QTest::newRow("every problem at once, in one list")
            << s << f
            << QStringList{u"Timed recording starts and stops in the same minute (22:00), so it records nothing."_s,
                           u"The autosave folder /rec has 1.0 MB free; the take may need 100 MB."_s,
                           u"The sound input was silent for a second: check the source (Mixer) and its volume."_s};
    }
}

void TestPreflight::situations()
{
    QFETCH(Setup, setup);
    QFETCH(Facts, facts);
    QFETCH(QStringList, expected);
    // The whole list is compared, so both the wording and the order of the messages are fixed by
    // the table.
    QCOMPARE(problems(setup, facts), expected);
}

void TestPreflight::takeSizeFromTheOptions_data()
{
    QTest::addColumn<int>("bySize");       // MB, 0: off
    QTest::addColumn<int>("byLength");     // minutes, 0: off
    QTest::addColumn<QStringList>("timed"); // start, stop; empty: not timed
    QTest::addColumn<qint64>("bytes");
    // The default quality: 44100 Hz, 16 bits, stereo, 176,400 bytes a second.
    QTest::newRow("no limit") << 0 << 0 << QStringList{} << qint64(-1);
    // The size limit is decimal: 700 MB gives 700,000,000 bytes.
    QTest::newRow("by size") << 700 << 0 << QStringList{} << qint64(700'000'000);
    // 60 minutes × 60 s × 176,400 bytes/s = 635,040,000 bytes.
    QTest::newRow("by length") << 0 << 60 << QStringList{} << qint64(60) * 60 * 176400;
    // 100,000,000 bytes is below the hour's 635,040,000 bytes, so the size limit wins.
    QTest::newRow("the smaller of the two") << 100 << 60 << QStringList{} << qint64(100'000'000);
    // 21:30 to 22:30 is 60 minutes, the same figure as the hour by length.
    QTest::newRow("a timed hour") << 0 << 0 << QStringList{u"21"_s, u"30"_s, u"22"_s, u"30"_s}
                                  << qint64(60) * 60 * 176400;
    // 23:00 to 01:00 wraps past midnight and counts as 120 minutes: 1,270,080,000 bytes.
    QTest::newRow("a timed night, through midnight")
        << 0 << 0 << QStringList{u"23"_s, u"0"_s, u"1"_s, u"0"_s} << qint64(120) * 60 * 176400;
}

void TestPreflight::takeSizeFromTheOptions()
{
    QFETCH(int, bySize);
    QFETCH(int, byLength);
    QFETCH(QStringList, timed);
    QFETCH(qint64, bytes);
    // Each row gets a fresh folder and store, so no option carries over from an earlier row.
    QTemporaryDir dir;
    OptionsStore options(dir.path(), nullptr);
    options.setOption(Opt::AutostopBySize, bySize > 0 ? 1 : 0);
    if (bySize > 0)
        options.setOption(Opt::AutostopSizeMB, bySize);
    options.setOption(Opt::AutostopByLength, byLength > 0 ? 1 : 0);
    if (byLength > 0)
        options.setOption(Opt::AutostopLengthMin, byLength);
    // Times are passed as strings, one option each for hour and minute.
    if (!timed.isEmpty()) {
        options.setOption(Opt::TimedStartHour, timed[0]);
        options.setOption(Opt::TimedStartMinute, timed[1]);
        options.setOption(Opt::TimedStopHour, timed[2]);
        options.setOption(Opt::TimedStopMinute, timed[3]);
        options.setOption(Opt::TimedRecord, 1);
    }
    // Only bytesPerTake is checked; MP3 is the format asked for.
    QCOMPARE(setupFrom(options, dir.path(), CompressedFormat::Mp3).bytesPerTake, bytes);
}

// The file system and the encoder's program are asked, not guessed: a folder that is a file, a
// folder that cannot be written to (a read-only mount has its bits set; the test's is a folder
// without them, which root may still write), and an encoder missing from PATH.
void TestPreflight::folderAndEncoderAskedOfTheSystem()
{
    QTemporaryDir dir;
    Setup s = healthyRun();
    s.spoolFolder = dir.filePath(u"cache/vorlin"_s); // not made yet: its disk is that of its parent
    s.autosaveFolder = dir.filePath(u"takes"_s);
    // A plain file at the autosave path must be reported as NotAFolder.
    QFile file(s.autosaveFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Facts f = Preflight::filesAndPrograms(s);
    QCOMPARE(f.autosaveFolder, Folder::NotAFolder);
    QVERIFY(f.spoolFree.has_value() && *f.spoolFree > 0);
    // The default format's encoder must be on the machine's PATH for this to pass.
    QVERIFY(f.encoderInstalled);

    // Once the file is removed the path is Missing; once a folder is made there it is Usable.
    QVERIFY(file.remove());
    QCOMPARE(Preflight::filesAndPrograms(s).autosaveFolder, Folder::Missing);
    QVERIFY(QDir().mkpath(s.autosaveFolder));
    f = Preflight::filesAndPrograms(s);
    QCOMPARE(f.autosaveFolder, Folder::Usable);
    QVERIFY(f.autosaveFree.has_value() && *f.autosaveFree > 0);
    // filesAndPrograms() proves writability by writing, and it must remove what it wrote.
    QVERIFY2(QDir(s.autosaveFolder).isEmpty(), "the write test left a file behind");

    const QByteArray path = qgetenv("PATH");
    // The scope guard puts PATH back even when a failed check returns early.
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    // PATH is set to a folder that was never created, so no program can be found on it.
    qputenv("PATH", QFile::encodeName(dir.filePath(u"cache"_s)));
    s.format = CompressedFormat::Flac;
    QVERIFY(!Preflight::filesAndPrograms(s).encoderInstalled);
}

void TestPreflight::fullSmallDiskIsFound()
{
    QTemporaryDir dir;
    // An 8 MiB disk cannot hold the 300 MB that healthyRun() needs.
    SmallDisk disk(dir.filePath(u"small"_s), 8 * 1024 * 1024);
    // Mounting can fail without privileges; the test is skipped rather than failed.
    if (!disk.isMounted())
        QSKIP(qPrintable(u"needs a small disk of its own: "_s + disk.error()));
    Setup s = healthyRun();
    // The spool stays on the roomy temporary disk, so the only problem is the small disk's.
    s.spoolFolder = dir.path();
    s.autosaveFolder = disk.path();
    const QStringList found = problems(s, Preflight::filesAndPrograms(s));
    QCOMPARE(found.size(), 1);
    // Only the start and end of the message are checked, because the free figure depends on the
    // file system's own overhead.
    QVERIFY2(found[0].startsWith(u"The autosave folder "_s + disk.path() + u" has "_s), qPrintable(found[0]));
    QVERIFY2(found[0].endsWith(u"3 takes of up to 100 MB need 300 MB."_s), qPrintable(found[0]));
}

void TestPreflight::armingTellsOnceInOneMessage_data()
{
    QTest::addColumn<bool>("checkOn");
    QTest::addColumn<int>("peak");
    QTest::addColumn<QStringList>("told");
    // peak is the level each fake reading reports during the check.
    QTest::newRow("off (the default): nothing is said") << false << 0 << QStringList{};
    QTest::newRow("on, input heard, all well") << true << 30 << QStringList{};
    // The expected text wraps each problem as a bullet between a fixed header and footer.
    QTest::newRow("on, silent input")
        << true << 1
        << QStringList{u"Before this run starts, Vorlin found:\n\n\u2022 The sound input was silent for a second: "
                       "check the source (Mixer) and its volume.\n\nThe run stays armed: change the options, or "
                       "let it go as it is."_s};
}

// Arming an unattended run from the options: with the check on, the input is listened to for a
// second and one message tells what was found; the run stays armed whatever it says.
void TestPreflight::armingTellsOnceInOneMessage()
{
    QFETCH(bool, checkOn);
    QFETCH(int, peak);
    QFETCH(QStringList, told);
    MainWindowRig rig;
    // The setting is read when the run is armed.
    rig.settings.values.insert(u"Recording/PreflightCheck"_s, checkOn);
    QStringList calls;
    FakePeakStream *stream = nullptr;
    // The factory keeps a pointer to the stream it makes, so the test can feed it readings.
    rig.services.peakStreams = [&]() -> std::unique_ptr<PeakStream> {
        auto s = std::make_unique<FakePeakStream>(&calls);
        stream = s.get();
        return s;
    };
    const std::unique_ptr<Session> session = rig.make();
    OptionsStore *options = session->options();
    QVERIFY(QDir().mkpath(rig.dir.filePath(u"autosave"_s)));
    options->setOption(Opt::AutosaveDir, rig.dir.filePath(u"autosave"_s));
    options->setOption(Opt::Autosave, 1);
    options->setOption(Opt::AutostopBySize, 1);
    options->setOption(Opt::AutostopSizeMB, 1);
    options->setOption(Opt::OutputMp3, false);
    // Prompts raised while the options were set up are dropped, so only what arming says is
    // compared.
    rig.prompts.asked.clear();

    // Setting Unattended to 1 is what arms the run and, with the check on, starts listening.
    options->setOption(Opt::Unattended, 1);
    options->setOption(Opt::UnattendedCount, 5);
    if (!checkOn) {
        // The 50 ms wait gives a stray check time to open a stream; none may be opened.
        QTest::qWait(50);
        QVERIFY(calls.isEmpty());
        QCOMPARE(rig.prompts.texts(), told);
        return;
    }
    // The stream is made asynchronously, so the test polls until the factory has run.
    QTRY_VERIFY(stream != nullptr);
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls[0].startsWith(u"open "_s), qPrintable(calls.join(u'|')));
    // Ten readings at one level make the whole second heard or silent.
    for (int i = 0; i < 10; ++i)
        stream->arrive(peak);
    // The check finishes on its own; the test allows up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!session->preflight()->isRunning(), 5000);
    QCOMPARE(rig.prompts.texts(), told);
    // The stream must be closed once the check is done.
    QCOMPARE(calls.last(), u"close"_s);
    // Whatever the check found, the run is still armed.
    QCOMPARE(options->intOption(Opt::Unattended), 1);
}

QTEST_MAIN(TestPreflight)
#include "tst_preflight.moc"
