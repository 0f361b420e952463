// The take log as a user finds it in the morning: takes.log in the program folder (and beside the
// autosaved files), one tab-separated line per take that stopped, with why it stopped.
#include "app/mainwindow.h"
#include "automation/automation.h"
#include "automation/takelog.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "fakes/mainwindowrig.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"
#include "platform/audio/mcicommand.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

// Each test builds a session on the fake device through MainWindowRig, records and stops a take in
// some way, then reads takes.log from the rig's folder and checks its lines by column name.
class TestTakeLog : public QObject
{
    Q_OBJECT
private slots:
    void everyWayOfStoppingIsLogged_data();
    void everyWayOfStoppingIsLogged();
    void lineHoldsTheTakesFacts();
    void takeRecordedOnAfterAStopIsOneLine();
    void switchedOffWritesNothing();
};

namespace {

// 44100 Hz × 2 bytes × 2 channels gives 176400 bytes a second, so 882000 bytes are five seconds,
// which the log shows as 00:00:05.0.
constexpr qint64 FiveSeconds = 5 * 176400;

// A log that cannot be opened counts as empty, so "nothing written" compares equal to an empty
// list. The final newline leaves one empty element that is dropped: "h\nl\n" gives ["h", "l"].
QStringList logLines(const QString &dir)
{
    QFile file(dir + QStringLiteral("/takes.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Finds the field by its position in the header. A name that is not in the header gives index -1,
// and value(-1) returns an empty string, as does a line with too few fields.
QString column(const QString &line, const QString &name)
{
    const QStringList names = TakeLog::headerLine().split(QLatin1Char('\t'));
    return line.split(QLatin1Char('\t')).value(names.indexOf(name));
}

// WAV output only: an MP3 conversion window would wait for a user.
void useWavOutput(Session &window)
{
    window.options()->setOption(Opt::OutputWav, true);
    window.options()->setOption(Opt::OutputMp3, false);
    window.options()->setOption(Opt::AutoConvertMp3, 0);
}

// Records a take of five seconds on the fake device, as the Record button does.
void recordFiveSeconds(MainWindowRig &rig, Session &window)
{
    window.button(QStringLiteral("Command2"))->click();
    // Set before the tick, so that the tick's poll of the fake device sees a take of 882000 bytes.
    rig.mci.lengthBytes = FiveSeconds;
    window.recorder()->Timer2Tick();
}

} // namespace

// Each row pairs a way of stopping with the reason the log must give. Some differ from the way's
// name: "size" must log "autostop size".
void TestTakeLog::everyWayOfStoppingIsLogged_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Stop button") << "button"
                                 << "button";
    QTest::newRow("hotkey Ctrl+F4") << "hotkey"
                                    << "hotkey";
    QTest::newRow("tray menu Stop") << "tray"
                                    << "tray";
    QTest::newRow("timed-recording clock") << "timed"
                                           << "timed";
    QTest::newRow("autostop by size") << "size"
                                      << "autostop size";
    QTest::newRow("autostop by length") << "length"
                                        << "autostop length";
    QTest::newRow("source went away") << "lost"
                                      << "source lost";
    QTest::newRow("disk refused the take") << "disk"
                                           << "disk failed";
    QTest::newRow("Vorlin ended by a signal") << "exit"
                                              << "exit";
}

// Every stop waits for the take's fate before its line is written, except the exit, where the
// shutdown writes the line itself, with no file and the note "not saved".
void TestTakeLog::everyWayOfStoppingIsLogged()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    MainWindowRig rig;
    auto window = rig.make();
    useWavOutput(*window);
    recordFiveSeconds(rig, *window);

    if (how == QLatin1String("button")) {
        window->button(QStringLiteral("Command3"))->click();
    } else if (how == QLatin1String("hotkey")) {
        // Hotkey 1 is the stop key, Ctrl+F4.
        rig.hotkeys.press(1);
    } else if (how == QLatin1String("tray")) {
        window->trayMenu()->findChild<QAction *>(QStringLiteral("stop"))->trigger();
    } else if (how == QLatin1String("timed")) {
        // Emitted directly, so no clock has to run out.
        emit window->options()->timedRecording()->dostopRequested();
    } else if (how == QLatin1String("size")) {
        window->automation()->autostop(Automation::StopReason::Size);
    } else if (how == QLatin1String("length")) {
        window->automation()->autostop(Automation::StopReason::Length);
    } else if (how == QLatin1String("lost")) {
        // The two capture endings must log "source lost" and "disk failed".
        rig.mci.captureEnded(Mci::CaptureInterrupted);
    } else if (how == QLatin1String("disk")) {
        rig.mci.captureEnded(Mci::TakeStorageFailed);
    } else if (how == QLatin1String("exit")) {
        window->shutdown(false);
    }
    // The second pass delivers events that were posted while the first pass ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const QString saved = rig.dir.filePath(QStringLiteral("take.wav"));
    // The exit case has already logged the take, so it is not saved afterwards.
    if (how != QLatin1String("exit")) {
        // Not written while the take waits in the device: its fate is not known yet.
        QCOMPARE(logLines(rig.dir.path()), QStringList());
        // Queued as the answer to the save dialog, so the file column can be compared with this
        // path.
        rig.prompts.fileNames << saved;
        QVERIFY(window->recorder()->dosave());
        QCoreApplication::processEvents();
    }

    const QStringList lines = logLines(rig.dir.path());
    // Two lines means the header and exactly one take.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), TakeLog::headerLine());
    QCOMPARE(column(lines.last(), QStringLiteral("reason")), reason);
    QCOMPARE(column(lines.last(), QStringLiteral("length")), QStringLiteral("00:00:05.0"));
    if (how == QLatin1String("exit")) {
        QCOMPARE(column(lines.last(), QStringLiteral("file")), QString());
        QCOMPARE(column(lines.last(), QStringLiteral("note")), QStringLiteral("not saved"));
    } else {
        QCOMPARE(column(lines.last(), QStringLiteral("file")), saved);
    }
}

void TestTakeLog::lineHoldsTheTakesFacts()
{
    MainWindowRig rig;
    auto window = rig.make();
    OptionsStore *o = window->options();
    const QString folder = rig.dir.filePath(QStringLiteral("autosave"));
    o->setOption(Opt::AutosaveDir, folder);
    o->setOption(Opt::Autosave, 1);
    useWavOutput(*window);
    rig.mci.signal = {true, 16384, 3, 7};
    // The start is two seconds before midnight and the clock is advanced 5 s before Stop, so the
    // stop time is 00:00:03 on the next day: times are logged from the rig's clock, not the real
    // one.
    rig.clock.current = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58));
    recordFiveSeconds(rig, *window);
    rig.clock.advance(5);
    window->button(QStringLiteral("Command3"))->click();
    QCoreApplication::processEvents();

    // In the program folder and beside the autosaved file, the same line.
    const QStringList lines = logLines(rig.dir.path());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(logLines(folder), lines);
    const QStringList fields = lines.last().split(QLatin1Char('\t'));
    // Twelve fields, in header order. The file is the first autosave, autos1.wav, and the last two
    // fields are empty.
    QCOMPARE(
        fields,
        (QStringList{QStringLiteral("2026-03-01 23:59:58"), QStringLiteral("2026-03-02 00:00:03"),
                     QStringLiteral("button"), QStringLiteral("00:00:05.0"), QString::number(FiveSeconds),
                     QStringLiteral("PCM 44100 Hz 16 bit 2 ch"), QStringLiteral("-6.0"), QStringLiteral("3"),
                     QStringLiteral("7"), folder + QStringLiteral("/autos1.wav"), QString(), QString()}));
}

// A take that is recorded on after a stop, stopped again and then discarded stays one take and
// gives one line. That line carries the last stop's reason, the whole size and the note
// "discarded".
void TestTakeLog::takeRecordedOnAfterAStopIsOneLine()
{
    MainWindowRig rig;
    auto window = rig.make();
    useWavOutput(*window);
    recordFiveSeconds(rig, *window);
    window->button(QStringLiteral("Command3"))->click();
    // Ctrl+F3 records on into the take held; Ctrl+F4 stops it again; Reset discards it.
    rig.hotkeys.press(0);
    QCoreApplication::processEvents();
    // Doubled to 1764000 bytes, so the one take holds both parts.
    rig.mci.lengthBytes = 2 * FiveSeconds;
    window->recorder()->Timer2Tick();
    rig.hotkeys.press(1);
    QCoreApplication::processEvents();
    // Answers yes to Reset's question, so the take is discarded.
    rig.prompts.answers << true;
    window->button(QStringLiteral("Command1"))->click();

    const QStringList lines = logLines(rig.dir.path());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(column(lines.last(), QStringLiteral("reason")), QStringLiteral("hotkey"));
    QCOMPARE(column(lines.last(), QStringLiteral("size_bytes")), QString::number(2 * FiveSeconds));
    QCOMPARE(column(lines.last(), QStringLiteral("note")), QStringLiteral("discarded"));
}

void TestTakeLog::switchedOffWritesNothing()
{
    MainWindowRig rig;
    // Stored as the string "false". Afterwards Stop, Reset and shutdown must each leave no
    // takes.log behind.
    rig.settings.values.insert(QStringLiteral("Recording/TakeLog"), QStringLiteral("false"));
    auto window = rig.make();
    useWavOutput(*window);
    recordFiveSeconds(rig, *window);
    window->button(QStringLiteral("Command3"))->click();
    window->button(QStringLiteral("Command1"))->click();
    window->shutdown(false);
    QVERIFY(!QFile::exists(rig.dir.filePath(QStringLiteral("takes.log"))));
}

QTEST_MAIN(TestTakeLog)
#include "tst_takelog.moc"
