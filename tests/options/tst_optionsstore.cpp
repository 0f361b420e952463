/*
 * Tests the options store through a rig that connects it to a status panel, two meter bars,
 * scripted prompts, a presenter that draws the store's changes and a form state that mirrors them
 * for the Options window. Each test builds a fresh Rig in a temporary folder that holds the
 * program folder and two drive folders. It writes a settings record, either with record() or as
 * raw bytes, and then drives the store with load(), setOption() or form actions. Results are read
 * back through probe() keys and compared by check(). The comma-separated record is the file
 * format: save() must reproduce it byte for byte, load() must survive damaged and random files,
 * and refused writes must leave every option untouched and emit no signal.
 */
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "core/statuspanel.h"
#include "fakes/fakeautostart.h"
#include "fakes/fakeclock.h"
#include "fakes/scriptedprompts.h"
#include "options/optionsformstate.h"
#include "options/optionspresenter.h"
#include "options/optionsstore.h"
#include "options/timedrecording.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The exact texts the scripted prompts record for the unattended guard. unattendedGuard compares
// the asked texts against these word for word, so any change in the store's wording must be made
// here too.
const QString AutosaveQuestion = QStringLiteral(
    "Autosave is currently disabled. This is required to use the Unattended Recording feature. Would you "
    "like to turn on Autosave? ( The unattended record will be disabled if you select No )");
const QString AutostopQuestion = QStringLiteral(
    "An Autostop option has not yet been chosen. This is required to use the Unattended Recording feature. "
    "Would you like to choose an Autostop option now? ( The unattended record will be disabled if you "
    "select No )");
// Shown after a No to either question above; in the data rows it always comes last in the asked
// list.
const QString UnattendedDisabled = QStringLiteral("Unattended Recording Disabled");

// "RRGGBB" of a 0x00BBGGRR colour.
QString rgb(quint32 c)
{
    // Worked example: for 0x030201 the low byte 01 is printed first, then 02, then 03, giving
    // "010203". Each channel is padded to two hex digits and upper-cased, so results compare as
    // fixed six-character strings.
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A program folder on "drive" A, a second drive B, the status panel, two meter bars, scripted
// prompts, and the store under test with its two views.
struct Rig {
    // Declared first because the path members below are initialised in declaration order from
    // root's path. The temporary tree, and every file written into it, is removed when the Rig is
    // destroyed.
    QTemporaryDir root;
    QString driveA = root.filePath(QStringLiteral("a"));
    QString driveB = root.filePath(QStringLiteral("b"));
    // The program folder lies on drive A, so the default autosave folder "$P/autosave" that a
    // first load expects also lies on drive A.
    QString programDir = driveA + QStringLiteral("/vorlin");
    StatusPanel panel;
    MeterBar bar0, bar1;
    ScriptedPrompts prompts;
    // Store, presenter and form are held on the heap so newStore() can replace them, while the
    // panel, the bars and the prompts live on across the swap.
    std::unique_ptr<OptionsStore> store;
    std::unique_ptr<OptionsPresenter> presenter;
    std::unique_ptr<OptionsFormState> form;
    // Every autosave folder published through optionChanged since the last newStore(), in order;
    // the "dirs" probe key reads it back.
    QStringList dirHistory;

    Rig()
    {
        // Both drive folders must exist before the store runs. driveChoice shows that removing a
        // drive's folder makes that drive refused.
        QDir().mkpath(programDir);
        QDir().mkpath(driveB);
        newStore();
    }

    void newStore()
    {
        // The form and the presenter hold the old store's pointer, so they are dropped before the
        // store is replaced and never refer to a destroyed store.
        form.reset();
        presenter.reset();
        store = std::make_unique<OptionsStore>(programDir, &prompts);
        presenter = std::make_unique<OptionsPresenter>(store.get(), &panel, &bar0, &bar1);
        form = std::make_unique<OptionsFormState>(store.get());
        const QStringList drives{driveA, driveB};
        // The store sees only these two drives. The list is captured by value, so the lister keeps
        // its own copy.
        store->setDriveLister([drives] { return drives; });
        dirHistory.clear();
        // The store itself is the context object, so this connection ends with each replaced
        // store. It records the folder the store publishes at each AutosaveDir change.
        QObject::connect(store.get(), &OptionsStore::optionChanged, store.get(), [this](OptionKey key) {
            if (key == Opt::AutosaveDir)
                dirHistory << store->publishedAutosaveDir();
        });
    }

    // The settings file that writeFile() fills, that load() reads and that save() writes, as
    // firstRunRecordIsByteExact shows.
    QString filePath() const { return programDir + QStringLiteral("/vrsettings.INI"); }

    QString expand(QString text) const
    {
        // Each placeholder is replaced everywhere in this by-value copy, so one text may mix $P,
        // $A and $B, as the folder item "$P/autosave" does.
        return text.replace(QLatin1String("$P"), programDir)
            .replace(QLatin1String("$A"), driveA)
            .replace(QLatin1String("$B"), driveB);
    }

    // The record of a first run that changed nothing, with some items replaced ("item=value").
    QByteArray record(const QStringList &overrides = {}) const
    {
        // The 24 items of a saved record in file order, holding what save() writes after a first
        // load. Strings keep their quotes and booleans keep their #TRUE#/#FALSE# form, so an
        // override must give an item exactly as it appears in the file.
        QStringList fields{
            QStringLiteral("0"),       QStringLiteral("1"),        QStringLiteral("\"$P/autosave\""),
            QStringLiteral("0"),       QStringLiteral("5"),        QStringLiteral("15"),
            QStringLiteral("#FALSE#"), QStringLiteral("#TRUE#"),   QStringLiteral("-1"),
            QStringLiteral("0"),       QStringLiteral("0"),        QStringLiteral("\"00\""),
            QStringLiteral("\"00\""),  QStringLiteral("\"00\""),   QStringLiteral("\"00\""),
            QStringLiteral("0"),       QStringLiteral("3"),        QStringLiteral("0"),
            QStringLiteral("0"),       QStringLiteral("60"),       QStringLiteral("700"),
            QStringLiteral("\"$A\""),  QStringLiteral("\"Best\""), QStringLiteral("1")};
        // Each override has the form "N=value", with N counting items from 1. For example,
        // "22=\"$B\"" replaces fields[21], the item the load rows read back as OptAutosaveDrive.
        for (const QString &o : overrides) {
            const qsizetype eq = o.indexOf(u'=');
            fields[o.left(eq).toInt() - 1] = o.mid(eq + 1);
        }
        // Placeholders are expanded after the join, so overrides may use them too. The result is
        // one CRLF-terminated line, the form save() produces.
        return expand(fields.join(u',')).toUtf8() + "\r\n";
    }

    void writeFile(const QByteArray &bytes) const
    {
        // Opening WriteOnly truncates any earlier file, so each fuzz round leaves only its own
        // bytes behind.
        QFile f(filePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QByteArray fileBytes() const
    {
        QFile f(filePath());
        // An absent file reads as empty bytes. That never equals a record, so a missing save fails
        // the byte comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The display counts from 1, as the probe keys do ("lcd3.3" is the third display's third
    // line), while the panel counts from 0. The line number is passed through unchanged.
    QString lcd(int display, int line) const { return panel.display(display - 1)->lineText(line); }

    // Marks the panel and bars with colours no scheme uses.
    void markColors()
    {
        // Every component differs, so the colors() text shows which value landed where. Through
        // rgb() these read back as "010203/040506/070809 bars 0A0B0C/0D0E0F", the text the load
        // rows expect when no scheme repaints.
        panel.setAllBacklightColor(0x030201);
        panel.setAllUnlitColor(0x060504);
        panel.setAllLitColor(0x090807);
        bar0.setBarBackColor(0x0C0B0A);
        bar1.setBarBackColor(0x0C0B0A);
        bar0.setBarForeColor(0x0F0E0D);
        bar1.setBarForeColor(0x0F0E0D);
    }

    QString colors() const
    {
        QStringList lcds;
        for (int i = 0; i < 4; ++i) {
            const LcdDisplay *l = panel.display(i);
            lcds << rgb(l->BacklightColor()) + u'/' + rgb(l->UnlitColor()) + u'/' + rgb(l->LitColor());
        }
        // removeDuplicates collapses the four displays to one entry when all of them share
        // colours, and the bars below likewise. A uniform panel therefore reads as one
        // "back/unlit/lit" group and one "back/fore" group, and any mismatch shows up as extra
        // groups.
        lcds.removeDuplicates();
        QStringList bars{rgb(bar0.BarBackColor()) + u'/' + rgb(bar0.BarForeColor()),
                         rgb(bar1.BarBackColor()) + u'/' + rgb(bar1.BarForeColor())};
        bars.removeDuplicates();
        return lcds.join(u';') + QStringLiteral(" bars ") + bars.join(u';');
    }

    // A control named in a table of cases; a misspelt name stops the test.
    static OptionsControl control(const QString &name)
    {
        // Names resolve through the same mapping that formStateFollowsStoreWrites reads back with
        // optionsControlName.
        const std::optional<OptionsControl> c = optionsControlFromName(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return *c;
    }

    // One observable value by key: an option name, "lcd3.3", "preset", "format", "list:X",
    // "idx:X", "label:X", "enabled:X", "fill", "colors", "dirs", "prompts", "timed:start",
    // "timed:stop", "exists:path".
    QString probe(const QString &key) const
    {
        const OptionsStore &s = *store;
        const OptionsFormState &f = *form;
        // Option keys resolve by name. An unknown name yields "?" plus the key, which no
        // expectation contains, so check() fails and prints the key.
        if (key.startsWith(QLatin1String("Opt"))) {
            const std::optional<OptionKey> option = optionKeyFromName(key);
            return option ? s.option(*option).toString() : QStringLiteral("?") + key;
        }
        // "lcdD.L" takes one digit for the display at position 3 and the line from position 5 on,
        // so "lcd2.3" reads the second display's third line.
        if (key.startsWith(QLatin1String("lcd")))
            return lcd(key.mid(3, 1).toInt(), key.mid(5).toInt());
        if (key == QLatin1String("preset"))
            return s.encoderPreset();
        if (key == QLatin1String("format")) {
            const RecordingFormat f = s.recordingFormat();
            return QStringLiteral("%1/%2/%3").arg(f.sampleRate).arg(f.bitsPerSample).arg(f.channels);
        }
        // The text after the first colon. For a key without a colon, indexOf gives -1 and arg
        // becomes the whole key, but only branches for keys that have a colon use it.
        const QString arg = key.mid(key.indexOf(u':') + 1);
        if (key.startsWith(QLatin1String("list:")))
            return f.listText(control(arg));
        // listIndex gives -1 when the list shows text that matches no row, for example after
        // typeListText or after a load of an out-of-range row.
        if (key.startsWith(QLatin1String("idx:")))
            return QString::number(f.listIndex(control(arg)));
        if (key.startsWith(QLatin1String("label:")))
            return f.labelText(control(arg));
        if (key.startsWith(QLatin1String("enabled:")))
            return f.isControlEnabled(control(arg)) ? QStringLiteral("1") : QStringLiteral("0");
        // The BarFillColor values of both bars as plain numbers, for example "6,6" after a default
        // load.
        if (key == QLatin1String("fill"))
            return QStringLiteral("%1,%2").arg(bar0.BarFillColor()).arg(bar1.BarFillColor());
        if (key == QLatin1String("colors"))
            return colors();
        if (key == QLatin1String("dirs"))
            return dirHistory.join(u'|');
        if (key == QLatin1String("prompts"))
            return QString::number(prompts.asked.size());
        if (key == QLatin1String("timed:start"))
            return s.timedRecording()->TimedStartTime();
        if (key == QLatin1String("timed:stop"))
            return s.timedRecording()->TimedStopTime();
        // The path is expanded here because check() expands only the expected value, never the
        // key.
        if (key.startsWith(QLatin1String("exists:")))
            return QFileInfo(expand(arg)).exists() ? QStringLiteral("1") : QStringLiteral("0");
        return QStringLiteral("?") + key;
    }

    // Each "key=value" expectation (placeholders expanded) against probe().
    void check(const QStringList &expectations) const
    {
        // Splits at the first '=' only, so an expected value may itself contain '='. An empty list
        // checks nothing.
        for (const QString &e : expectations) {
            const qsizetype eq = e.indexOf(u'=');
            const QString key = e.left(eq);
            const QString expected = expand(e.mid(eq + 1));
            const QString actual = probe(key);
            if (actual != expected)
                QFAIL(
                    qPrintable(QStringLiteral("%1: expected \"%2\", got \"%3\"").arg(key, expected, actual)));
        }
    }

    // One string per option from allOptionKeys(), keyed by option name. Comparing two snapshots
    // exposes any option a call changed, which refusedWrites and damagedFilesLeaveDefaults rely
    // on.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> out;
        for (const OptionKey key : allOptionKeys())
            out.insert(optionName(key), store->option(key).toString());
        return out;
    }
};

using Writes = QList<std::pair<OptionKey, QVariant>>;

} // namespace

// Each slot builds its own Rig, so no slot depends on another slot's files or store state. Each
// _data slot supplies rows that QtTest runs through the matching slot, once per row.
class TestOptionsStore : public QObject
{
    Q_OBJECT

private slots:
    void firstStartShowsTheDefaults();
    void firstRunRecordIsByteExact();
    void saveThenLoadReproducesEveryOptionButUnattended();
    void loadAppliesTheFileInItsOrder_data();
    void loadAppliesTheFileInItsOrder();
    void setdisplayTexts_data();
    void setdisplayTexts();
    void outputTypeRules();
    void qualitySelection();
    void mp3QualityMoments();
    void refusedWrites_data();
    void refusedWrites();
    void unattendedGuard_data();
    void unattendedGuard();
    void timedRecordingStartsOnceAndStopsOnce_data();
    void timedRecordingStartsOnceAndStopsOnce();
    void zeroPrefix_data();
    void zeroPrefix();
    void movingATimeSpinnerClearsTimedRecording();
    void sameStartAndStopMinuteIsRefused();
    void clockRestsWhileItCanChangeNothing();
    void autorunWritesTheAutostartEntry();
    void driveChoice();
    void colorSchemes();
    void damagedFilesLeaveDefaults_data();
    void damagedFilesLeaveDefaults();
    void fuzzedFilesAlwaysLoad();
    void formStateFollowsStoreWrites_data();
    void formStateFollowsStoreWrites();
    void typedQualityTextLastsUntilAPick();
    void loadPutsTheSpinnersBack();
    void panelFollowsThroughThePresenter();
};

// A load with no settings file must leave the first-run defaults on every surface: options, form
// lists and labels, LCD lines, bar fills, and the autosave folder, which the load creates.
void TestOptionsStore::firstStartShowsTheDefaults()
{
    Rig r;
    // The two readouts feed the second display's second line, "Time:00:00:07 Size:1.2MB".
    r.presenter->setReadoutSource([] { return QStringLiteral("00:00:07"); },
                                  [] { return QStringLiteral("1.2MB"); });
    r.store->load();
    r.check({QStringLiteral("idx:cbxformat=15"),
             QStringLiteral("list:cbxformat=44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )"),
             QStringLiteral("list:Combo2=Purple"),
             QStringLiteral("label:Label22=3"),
             QStringLiteral("label:Label700=700"),
             QStringLiteral("label:Label900=60"),
             QStringLiteral("list:cmbBitrate=Best"),
             QStringLiteral("preset=--r3mix "),
             QStringLiteral("OptAutoConvertMp3=1"),
             QStringLiteral("OptOutputFormat=MP3"),
             QStringLiteral("lcd4.3= Format: Wav and MP3"),
             QStringLiteral("lcd4.2= Timed Record: Disabled"),
             QStringLiteral("lcd3.2= Autosave: Disabled"),
             QStringLiteral("lcd3.3= Autostop: Disabled"),
             QStringLiteral("lcd2.2= Time:00:00:07 Size:1.2MB"),
             QStringLiteral("lcd2.3= Samples:44100 Bits:16 Channels:2"),
             QStringLiteral("format=44100/16/2"),
             QStringLiteral("enabled:HScroll100=0"),
             QStringLiteral("enabled:Label900=0"),
             QStringLiteral("enabled:Check3=1"),
             QStringLiteral("fill=6,6"),
             QStringLiteral("OptAutosaveDir=$P/autosave"),
             QStringLiteral("label:Label24=$P/autosave"),
             QStringLiteral("list:Drive1=$A"),
             QStringLiteral("idx:cbxformat2=-1"),
             QStringLiteral("exists:$P/autosave=1"),
             QStringLiteral("prompts=0")});
    // Sixteen quality rows, numbered 0 to 15; the default row 15 is the CD-quality entry.
    QCOMPARE(r.form->listItems(OptionsControl::cbxformat).size(), 16);
    QCOMPARE(r.form->listItems(OptionsControl::Combo2),
             (QStringList{QStringLiteral("Blue"), QStringLiteral("Red"), QStringLiteral("Yellow"),
                          QStringLiteral("Green"), QStringLiteral("White"), QStringLiteral("Purple"),
                          QStringLiteral("Cyan")}));
    QCOMPARE(r.form->listItems(OptionsControl::cbxformat2),
             (QStringList{QStringLiteral("Classic"), QStringLiteral("Tech"), QStringLiteral("Fire"),
                          QStringLiteral("Aqua"), QStringLiteral("Custom")}));
    // The store never writes its file by itself: the main window saves it at shutdown.
    r.store->setOption(Opt::Autosave, 1);
    r.store.reset();
    QVERIFY(!QFile::exists(r.filePath()));
}

// save() after a first load must write exactly record() with no overrides. The second comparison
// spells the bytes out, so a change in record() itself cannot hide a change in save().
void TestOptionsStore::firstRunRecordIsByteExact()
{
    Rig r;
    r.store->load();
    QVERIFY(r.store->save());
    QCOMPARE(r.fileBytes(), r.record());
    QCOMPARE(r.fileBytes(),
             r.expand(QStringLiteral("0,1,\"$P/autosave\",0,5,15,#FALSE#,#TRUE#,-1,0,0,\"00\",\"00\","
                                     "\"00\",\"00\",0,3,0,0,60,700,\"$A\",\"Best\",1\r\n"))
                 .toUtf8());
}

void TestOptionsStore::saveThenLoadReproducesEveryOptionButUnattended()
{
    Rig r;
    r.store->load();
    OptionsStore &s = *r.store;
    // The order matters. Unattended comes last, so Autosave and an autostop are already on and no
    // prompt is asked. The two AutosaveDir writes show that the refused one leaves the folder free
    // for the accepted one.
    const QList<std::pair<OptionKey, QVariant>> writes = {
        {Opt::Autosave, 1},
        {Opt::ShowSaveDialog, 0},
        {Opt::ShowMeterPercent, 1},
        {Opt::ColorScheme, 2},
        {Opt::MeterColor, 6},
        {Opt::RecordingQuality, 4},
        {Opt::AutoConvertMp3, 1},
        {Opt::DeleteWavAfterMp3, 1},
        {Opt::AutoConvertMp3, 0}, // Wav output, delete kept while disabled
        {Opt::TimedStartHour, QStringLiteral("7")},
        {Opt::TimedStartMinute, QStringLiteral("30")},
        {Opt::TimedStopHour, QStringLiteral("8")},
        {Opt::TimedStopMinute, QStringLiteral("5")},
        {Opt::TimedRecord, 1},
        {Opt::UnattendedCount, 17},
        {Opt::AutostopByLength, 1},
        {Opt::AutostopBySize, 1},
        {Opt::AutostopLengthMin, 90},
        {Opt::AutostopSizeMB, 1},
        {Opt::AutosaveDrive, r.driveB},
        {Opt::AutosaveDir, QString(r.driveB + QStringLiteral("/takes, \"old\" no"))}, // refused: a quote
        {Opt::AutosaveDir, QString(r.driveB + QStringLiteral("/takes, mine"))},
        {Opt::Mp3Quality, QStringLiteral("Medium")},
        {Opt::WarnAutosavedOnExit, 0},
        {Opt::Unattended, 1},
    };
    for (const auto &[key, value] : writes)
        s.setOption(key, value);
    // Unattended took effect in the running store, yet the reload below shows it as 0, because a
    // load never applies it.
    QCOMPARE(s.intOption(Opt::Unattended), 1);
    QVERIFY(r.prompts.asked.isEmpty());

    QMap<QString, QString> before = r.snapshot();
    QVERIFY(r.store->save());
    // A fresh store reads the file as a new start would, so nothing held in the first store's
    // memory can reach the comparison.
    r.newStore();
    r.store->load();
    QMap<QString, QString> after = r.snapshot();

    QCOMPARE(after.value(optionName(Opt::Unattended)), QStringLiteral("0"));
    // The preset is derived: a written MP3 quality changes it only when the load recomputes it.
    for (const OptionKey notCompared : {Opt::Unattended, Opt::EncoderPreset}) {
        before.remove(optionName(notCompared));
        after.remove(optionName(notCompared));
    }
    QCOMPARE(after, before);
    // The format 11025/8/1 belongs to quality row 4, and "--preset radio " is the preset a load
    // derives from "Medium".
    r.check({QStringLiteral("OptAutosaveDir=$B/takes, mine"), QStringLiteral("OptOutputFormat=Wav"),
             QStringLiteral("OptDeleteWavAfterMp3=1"), QStringLiteral("enabled:Check3=0"),
             QStringLiteral("format=11025/8/1"), QStringLiteral("lcd3.3= Autostop: Enabled - 90Min|1MB"),
             QStringLiteral("preset=--preset radio "), QStringLiteral("timed:start=07:30"),
             QStringLiteral("timed:stop=08:05")});
}

// Each row overrides record items and loads them over marked colours. Together the rows pin the
// load's order and how it treats values that are gone, out of range or in an unexpected case.
void TestOptionsStore::loadAppliesTheFileInItsOrder_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char *name, QStringList items, QStringList expected) {
        QTest::newRow(name) << items << expected;
    };
    using L = QStringList;
    auto s = [](const char *t) { return QString::fromUtf8(t); };

    // The dirs history shows the default folder, then the drive item (22), then the folder item
    // (3). The drive is applied before the folder even though the folder comes first in the
    // record.
    row("drive before folder", L{s("22=\"$B\""), s("3=\"$A/rec\"")},
        L{s("dirs=$P/autosave|$B|$A/rec"), s("OptAutosaveDrive=$B"), s("OptAutosaveDir=$A/rec"),
          s("label:Label24=$A/rec"), s("prompts=0")});
    // A drive that is not listed is kept as read, without a prompt, and selects no row of the
    // drive list.
    row("a drive that is gone is kept quietly", L{s("22=\"/no/such/drive\"")},
        L{s("OptAutosaveDrive=/no/such/drive"), s("idx:Drive1=-1"), s("OptAutosaveDir=$P/autosave"),
          s("prompts=0")});
    row("a folder that is gone is kept", L{s("3=\"$A/gone/deeper\"")},
        L{s("OptAutosaveDir=$A/gone/deeper"), s("exists:$A/gone=0")});
    row("Wav output", L{s("7=#TRUE#"), s("8=#FALSE#")},
        L{s("OptOutputFormat=Wav"), s("OptAutoConvertMp3=0"), s("enabled:Check3=0"),
          s("lcd4.3= Format: Wav Only")});
    row("Wav output keeps the delete tick", L{s("7=#TRUE#"), s("8=#FALSE#"), s("10=1")},
        L{s("OptDeleteWavAfterMp3=1"), s("lcd4.3= Format: Wav Only")});
    row("MP3 only", L{s("10=1")}, L{s("lcd4.3= Format: MP3 Only")});
    // Neither flag becomes chosen, so the output type and auto-convert stay as they were.
    row("both output flags false", L{s("7=#FALSE#"), s("8=#FALSE#")},
        L{s("OptOutputFormat=MP3"), s("OptAutoConvertMp3=1"), s("enabled:Check3=1"),
          s("lcd4.3= Format: Wav and MP3")});
    row("both output flags true: the later one is chosen", L{s("7=#TRUE#"), s("8=#TRUE#")},
        L{s("OptOutputFormat=MP3"), s("OptAutoConvertMp3=1")});
    // Lower-case "best" leaves the preset at "--r3mix " and the list shows the text as read, but
    // it selects no row.
    row("best in lower case", L{s("23=\"best\"")},
        L{s("preset=--r3mix "), s("list:cmbBitrate=best"), s("idx:cmbBitrate=-1")});
    row("Good", L{s("23=\"Good\"")}, L{s("preset=--preset hifi "), s("idx:cmbBitrate=2")});
    // Row -1 selects nothing and keeps the 44100/16/2 format. Row 16 lies past the last row (15),
    // so the load ignores it and row 15 stays selected.
    row("row -1", L{s("6=-1")},
        L{s("idx:cbxformat=-1"), s("format=44100/16/2"), s("lcd2.3= Samples:44100 Bits:16 Channels:2")});
    row("row 3", L{s("6=3")}, L{s("format=8000/16/2"), s("lcd2.3= Samples:8000 Bits:16 Channels:2")});
    row("row outside the list", L{s("6=16")}, L{s("idx:cbxformat=15"), s("format=44100/16/2")});
    // Scheme -1 and scheme 4 (Custom) both keep the marked colours, so neither one repaints the
    // panel.
    row("scheme -1", L{s("9=-1")}, L{s("colors=010203/040506/070809 bars 0A0B0C/0D0E0F"), s("fill=6,6")});
    row("scheme Custom", L{s("9=4")},
        L{s("colors=010203/040506/070809 bars 0A0B0C/0D0E0F"), s("list:cbxformat2=Custom")});
    // Scheme 1 alone paints its colours but keeps the stored meter colour Purple (item 5 is 5).
    // With item 5 set to 3, the meter becomes Green, with fill 2.
    row("scheme Tech, then the stored meter colour", L{s("9=1")},
        L{s("colors=0F0F0F/4F4F4F/00FF00 bars 0F0F0F/FFFFFF"), s("fill=6,6"), s("list:Combo2=Purple")});
    row("scheme Tech with its meter colour", L{s("9=1"), s("5=3")}, L{s("fill=2,2"), s("list:Combo2=Green")});
    row("both autostops", L{s("18=1"), s("19=1"), s("20=90"), s("21=750")},
        L{s("lcd3.3= Autostop: Enabled - 90Min|750MB"), s("enabled:HScroll100=1"), s("enabled:Label900=1")});
    // Out-of-range limits are dropped and the defaults 60 and 700 stay. With only the size tick
    // on, the line shows just "700MB".
    row("limits outside their ranges", L{s("19=1"), s("20=0"), s("21=751")},
        L{s("label:Label900=60"), s("label:Label700=700"), s("lcd3.3= Autostop: Enabled - 700MB")});
    // Item 16 would turn unattended on, but a load never applies it, so no prompt is asked even
    // though autosave and the size stop are on.
    row("unattended is not applied", L{s("16=1"), s("1=1"), s("19=1")},
        L{s("OptUnattended=0"), s("OptAutosave=1"), s("prompts=0"), s("lcd3.2= Autosave: Enabled")});
    // Times stored as "7" and "30" show zero-prefixed, as 07:30.
    row("timed record with its stored times",
        L{s("11=1"), s("12=\"7\""), s("13=\"30\""), s("14=\"7\""), s("15=\"45\"")},
        L{s("timed:start=07:30"), s("timed:stop=07:45"), s("lcd4.2= Timed Record: Enabled")});
    // A start and stop in one minute would take a take every second of it: the tick goes quietly.
    row("timed record with the same start and stop", L{s("11=1"), s("12=\"7\""), s("14=\"07\"")},
        L{s("OptTimedRecord=0"), s("lcd4.2= Timed Record: Disabled"), s("prompts=0")});
    row("unattended count", L{s("17=12")}, L{s("label:Label22=12"), s("OptUnattendedCount=12")});
    // 101 lies outside the count's range, so the default 3 stays on the label.
    row("unattended count outside its range", L{s("17=101")}, L{s("label:Label22=3")});
}

void TestOptionsStore::loadAppliesTheFileInItsOrder()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    Rig r;
    r.markColors();
    r.writeFile(r.record(items));
    // Set before the load so that each row also proves the load resets it to 0.
    r.store->setOption(Opt::HiddenDeleteWav, 1);
    r.store->load();
    r.check(expected);
    QCOMPARE(r.store->intOption(Opt::HiddenDeleteWav), 0);
}

// Each row applies its writes after a first load and names the expected third lines of displays 3
// and 4.
void TestOptionsStore::setdisplayTexts_data()
{
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QString>("lcd3line3");
    QTest::addColumn<QString>("lcd4line3");

    // Autostop flags before limits, as a user works the tab.
    QTest::newRow("no autostop") << Writes{} << QStringLiteral(" Autostop: Disabled")
                                 << QStringLiteral(" Format: Wav and MP3");
    QTest::newRow("length only") << Writes{{Opt::AutostopByLength, 1}, {Opt::AutostopLengthMin, 45}}
                                 << QStringLiteral(" Autostop: Enabled - 45Min")
                                 << QStringLiteral(" Format: Wav and MP3");
    QTest::newRow("size only") << Writes{{Opt::AutostopBySize, 1}, {Opt::AutostopSizeMB, 200}}
                               << QStringLiteral(" Autostop: Enabled - 200MB")
                               << QStringLiteral(" Format: Wav and MP3");
    QTest::newRow("both") << Writes{{Opt::AutostopByLength, 1},
                                    {Opt::AutostopBySize, 1},
                                    {Opt::AutostopLengthMin, 90},
                                    {Opt::AutostopSizeMB, 750}}
                          << QStringLiteral(" Autostop: Enabled - 90Min|750MB")
                          << QStringLiteral(" Format: Wav and MP3");
    // Limits written while neither tick is on leave the line Disabled.
    QTest::newRow("limits kept while off")
        << Writes{{Opt::AutostopLengthMin, 5}, {Opt::AutostopSizeMB, 5}}
        << QStringLiteral(" Autostop: Disabled") << QStringLiteral(" Format: Wav and MP3");
    QTest::newRow("MP3 only") << Writes{{Opt::DeleteWavAfterMp3, 1}} << QStringLiteral(" Autostop: Disabled")
                              << QStringLiteral(" Format: MP3 Only");
    QTest::newRow("Wav only") << Writes{{Opt::AutoConvertMp3, 0}} << QStringLiteral(" Autostop: Disabled")
                              << QStringLiteral(" Format: Wav Only");
    // With Wav output the delete tick does not make the line read MP3 Only.
    QTest::newRow("Wav only, delete ticked")
        << Writes{{Opt::AutoConvertMp3, 0}, {Opt::DeleteWavAfterMp3, 1}}
        << QStringLiteral(" Autostop: Disabled") << QStringLiteral(" Format: Wav Only");
}

void TestOptionsStore::setdisplayTexts()
{
    QFETCH(Writes, writes);
    QFETCH(QString, lcd3line3);
    QFETCH(QString, lcd4line3);
    Rig r;
    r.store->load();
    for (const auto &[key, value] : writes)
        r.store->setOption(key, value);
    QCOMPARE(r.lcd(3, 3), lcd3line3);
    QCOMPARE(r.lcd(4, 3), lcd4line3);

    r.store->setOption(Opt::Autosave, 1);
    QCOMPARE(r.lcd(3, 2), QStringLiteral(" Autosave: Enabled"));
    // Timed recording needs a stop in another minute than the start.
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("01"));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.lcd(4, 2), QStringLiteral(" Timed Record: Enabled"));
    r.presenter->setdisplay();
    QCOMPARE(r.lcd(4, 2), QStringLiteral(" Timed Record: Enabled"));
    QCOMPARE(r.lcd(3, 3), lcd3line3);
}

void TestOptionsStore::outputTypeRules()
{
    Rig r;
    r.store->load();
    OptionsStore &s = *r.store;
    // The delete tick is written before the switch to Wav and survives it, even though its box
    // becomes disabled. Switching back therefore gives MP3 Only, because the tick is still set.
    s.setOption(Opt::DeleteWavAfterMp3, 1);
    s.setOption(Opt::AutoConvertMp3, 0);
    r.check({QStringLiteral("OptOutputFormat=Wav"), QStringLiteral("OptOutputWav=true"),
             QStringLiteral("OptOutputMp3=false"), QStringLiteral("enabled:Check3=0"),
             QStringLiteral("OptDeleteWavAfterMp3=1"), QStringLiteral("lcd4.3= Format: Wav Only")});
    s.setOption(Opt::AutoConvertMp3, 1);
    r.check({QStringLiteral("OptOutputFormat=MP3"), QStringLiteral("enabled:Check3=1"),
             QStringLiteral("lcd4.3= Format: MP3 Only")});
    // Choosing the output type by its flags or by its name keeps auto-convert in step.
    s.setOption(Opt::OutputWav, true);
    r.check({QStringLiteral("OptAutoConvertMp3=0"), QStringLiteral("lcd4.3= Format: Wav Only")});
    s.setOption(Opt::OutputFormat, QStringLiteral("MP3"));
    r.check({QStringLiteral("OptAutoConvertMp3=1"), QStringLiteral("OptOutputWav=false")});
    // A flag acts only by becoming chosen: clearing one chooses nothing.
    s.setOption(Opt::OutputMp3, false);
    r.check({QStringLiteral("OptOutputFormat=MP3"), QStringLiteral("OptAutoConvertMp3=1")});
    // The true chooses Wav; the false that follows chooses nothing, so Wav stays.
    s.setOption(Opt::OutputWav, true);
    s.setOption(Opt::OutputWav, false);
    r.check({QStringLiteral("OptOutputFormat=Wav"), QStringLiteral("OptAutoConvertMp3=0")});
}

void TestOptionsStore::qualitySelection()
{
    Rig r;
    r.store->load();
    // The spy proves that one write raises exactly one optionChanged, carrying that write's key.
    QSignalSpy changed(r.store.get(), &OptionsStore::optionChanged);
    r.store->setOption(Opt::RecordingQuality, 3);
    r.check({QStringLiteral("format=8000/16/2"), QStringLiteral("lcd2.3= Samples:8000 Bits:16 Channels:2")});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<OptionKey>(), Opt::RecordingQuality);

    r.store->setOption(Opt::RecordingQuality, 4);
    // Typing a row's exact text into the quality list neither selects that row nor changes the
    // format, which stays at row 4's 11025/8/1.
    r.form->typeListText(OptionsControl::cbxformat,
                         QStringLiteral("44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )"));
    r.check({QStringLiteral("format=11025/8/1"), QStringLiteral("idx:cbxformat=-1"),
             QStringLiteral("lcd2.3= Samples:11025 Bits:8 Channels:1"),
             QStringLiteral("list:cbxformat=44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )")});
}

void TestOptionsStore::mp3QualityMoments()
{
    Rig r;
    r.store->load();
    // Only a pick through chooseMp3Quality recomputes the preset.
    r.form->chooseMp3Quality(QStringLiteral("Good"));
    QCOMPARE(r.store->encoderPreset(), QStringLiteral("--preset hifi "));
    // Typing and plain writes do not recompute the preset.
    r.form->typeListText(OptionsControl::cmbBitrate, QStringLiteral("Poor"));
    r.store->setOption(Opt::Mp3Quality, QStringLiteral("Medium"));
    QCOMPARE(r.store->encoderPreset(), QStringLiteral("--preset hifi "));
    // Picking Good again before the save makes the saved quality match the preset the reload
    // derives. Had "Medium" been saved, the reload would derive the radio preset.
    r.form->chooseMp3Quality(QStringLiteral("Good"));
    QVERIFY(r.store->save());
    r.newStore();
    r.store->load();
    QCOMPARE(r.store->encoderPreset(), QStringLiteral("--preset hifi "));
    // The text option reads the same preset as encoderPreset().
    QCOMPARE(r.store->textOption(Opt::EncoderPreset), QStringLiteral("--preset hifi "));
}

void TestOptionsStore::refusedWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    auto row = [](const char *name, const QVariant &value) {
        // CR and LF are escaped so each row name stays on one line in the test log.
        const QString shown = value.toString()
                                  .replace(QLatin1String("\r"), QLatin1String("\\r"))
                                  .replace(QLatin1String("\n"), QLatin1String("\\n"));
        QTest::addRow("%s=%s", name, qPrintable(shown)) << QString::fromLatin1(name) << value;
    };
    row("OptAutosave", 2);
    row("OptAutosave", -1);
    row("OptAutosave", QStringLiteral("yes"));
    row("OptAutostopSizeMB", 0);
    row("OptAutostopSizeMB", 751);
    row("OptAutostopLengthMin", 91);
    row("OptUnattendedCount", -1);
    row("OptUnattendedCount", 101);
    row("OptMeterColor", 7);
    row("OptMeterColor", -1);
    row("OptRecordingQuality", 16);
    row("OptRecordingQuality", -2);
    row("OptColorScheme", 5);
    row("OptOutputFormat", QStringLiteral("Ogg"));
    // An empty folder, a quote, relative paths and a tilde path are all refused alike.
    row("OptAutosaveDir", QString());
    row("OptAutosaveDir", QStringLiteral("/tmp/a\"b"));
    row("OptAutosaveDir", QStringLiteral("takes"));
    row("OptAutosaveDir", QStringLiteral("./takes"));
    row("OptAutosaveDir", QStringLiteral("~/Music"));
    row("OptAutosaveDrive", QString());
    row("OptTimedStartHour", QStringLiteral("1\r\n2"));
    row("OptMp3Quality", QStringLiteral("Be\"st"));
    // The preset is refused even with a well-formed value, since it is only ever derived.
    row("OptEncoderPreset", QStringLiteral("--abr 128 "));
    row("OptNoSuchOption", 1);
}

// trySetOption must report the refusal, change no option and emit no optionChanged.
void TestOptionsStore::refusedWrites()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Rig r;
    r.store->load();
    const QMap<QString, QString> before = r.snapshot();
    QSignalSpy changed(r.store.get(), &OptionsStore::optionChanged);
    // A name that is no option has no key, so nothing can be written under it.
    if (const std::optional<OptionKey> key = optionKeyFromName(name))
        QVERIFY(!r.store->trySetOption(*key, value));
    else
        QCOMPARE(name, QStringLiteral("OptNoSuchOption"));
    QCOMPARE(r.snapshot(), before);
    QCOMPARE(changed.count(), 0);
}

void TestOptionsStore::unattendedGuard_data()
{
    // The columns are the starting Autosave and size-stop ticks, the scripted Yes/No answers, the
    // prompt texts expected in order, and the resulting Unattended, Autosave and count of
    // showOptionsRequested.
    QTest::addColumn<int>("autosave");
    QTest::addColumn<int>("bySize");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("unattended");
    QTest::addColumn<int>("autosaveAfter");
    QTest::addColumn<int>("optionsShown");

    // A No to the autosave question ends the guard at once with the Disabled notice, and the
    // autostop question is never asked.
    QTest::newRow("autosave off, No")
        << 0 << 1 << QList<bool>{false} << QStringList{AutosaveQuestion, UnattendedDisabled} << 0 << 0 << 0;
    // A Yes turns Autosave on, and it stays on even when a later No leaves unattended off.
    QTest::newRow("autosave off, Yes; autostop off, No")
        << 0 << 0 << QList<bool>{true, false}
        << QStringList{AutosaveQuestion, AutostopQuestion, UnattendedDisabled} << 0 << 1 << 0;
    QTest::newRow("autosave off, Yes; autostop on")
        << 0 << 1 << QList<bool>{true} << QStringList{AutosaveQuestion} << 1 << 1 << 0;
    // Only the Yes to the autostop question asks for the options to be shown.
    QTest::newRow("autostop off, Yes")
        << 1 << 0 << QList<bool>{true} << QStringList{AutostopQuestion} << 1 << 1 << 1;
    QTest::newRow("both on asks nothing") << 1 << 1 << QList<bool>{} << QStringList{} << 1 << 1 << 0;
}

void TestOptionsStore::unattendedGuard()
{
    QFETCH(int, autosave);
    QFETCH(int, bySize);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, asked);
    QFETCH(int, unattended);
    QFETCH(int, autosaveAfter);
    QFETCH(int, optionsShown);
    Rig r;
    r.store->load();
    r.store->setOption(Opt::Autosave, autosave);
    r.store->setOption(Opt::AutostopBySize, bySize);
    // Answers are consumed in order, one per question, so each row scripts exactly the questions
    // it expects.
    r.prompts.answers = answers;
    QSignalSpy shown(r.store.get(), &OptionsStore::showOptionsRequested);

    r.store->setOption(Opt::Unattended, 1);
    QCOMPARE(r.prompts.texts(), asked);
    // Every prompt uses the Information icon. After the checks, switching unattended off asks
    // nothing, whatever the earlier answers were.
    for (const ScriptedPrompts::Asked &a : std::as_const(r.prompts.asked))
        QCOMPARE(a.icon, Prompts::Icon::Information);
    QCOMPARE(r.store->intOption(Opt::Unattended), unattended);
    QCOMPARE(r.store->intOption(Opt::Autosave), autosaveAfter);
    QCOMPARE(shown.count(), optionsShown);
    if (optionsShown)
        QCOMPARE(shown.at(0).at(0).toInt(), 0);
    if (autosaveAfter)
        QCOMPARE(r.lcd(3, 2), QStringLiteral(" Autosave: Enabled"));

    // Clearing it asks nothing.
    r.prompts.asked.clear();
    r.store->setOption(Opt::Unattended, 0);
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestOptionsStore::timedRecordingStartsOnceAndStopsOnce_data()
{
    // Each row moves the time spinners, turns timed recording on and ticks a fake clock once per
    // second. It expects exactly one record request and one stop request, at the set minutes.
    QTest::addColumn<QList<int>>("spinners"); // ud1..ud4; -1 leaves a spinner unmoved
    QTest::addColumn<QTime>("from");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QStringList>("events");

    // 18 minutes from 07:29 reach 07:47, past both the start and the stop minute, yet each request
    // fires once, at its minute's first second.
    QTest::newRow("07:30 to 07:45") << QList<int>{7, 30, 7, 45} << QTime(7, 29) << 18
                                    << QStringList{QStringLiteral("record 07:30:00"),
                                                   QStringLiteral("stop 07:45:00")};
    // The minute fields start as "00": a start and stop on the hour needs no minute spinner.
    QTest::newRow("on the hour, minutes unmoved")
        << QList<int>{7, -1, 8, -1} << QTime(6, 59) << 62
        << QStringList{QStringLiteral("record 07:00:00"), QStringLiteral("stop 08:00:00")};
}

void TestOptionsStore::timedRecordingStartsOnceAndStopsOnce()
{
    QFETCH(QList<int>, spinners);
    QFETCH(QTime, from);
    QFETCH(int, minutes);
    QFETCH(QStringList, events);
    Rig r;
    r.store->load();
    FakeClock clock;
    TimedRecording *timed = r.store->timedRecording();
    // The fake clock replaces wall time, so only the loop below moves it.
    timed->setClock(&clock);
    QStringList seen;
    // Text1 is read as each request is raised, so the events record the clock's time at that
    // moment.
    connect(timed, &TimedRecording::dorecordRequested, this,
            [&] { seen << QStringLiteral("record ") + timed->Text1(); });
    connect(timed, &TimedRecording::dostopRequested, this,
            [&] { seen << QStringLiteral("stop ") + timed->Text1(); });

    using C = OptionsControl;
    const OptionsControl timeSpinners[] = {C::ud1, C::ud2, C::ud3, C::ud4};
    for (int i = 0; i < 4; ++i) {
        if (spinners.at(i) >= 0)
            QVERIFY(r.form->setSpinnerValue(timeSpinners[i], spinners.at(i)));
    }
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.lcd(4, 2), QStringLiteral(" Timed Record: Enabled"));

    clock.current = QDateTime(QDate(2026, 3, 2), from);
    // minutes * 60 ticks; the clock advances one second after each tick, so the first tick sees
    // the start time itself.
    for (int second = 0; second < minutes * 60; ++second) {
        timed->tick();
        clock.advance(1);
    }
    QCOMPARE(seen, events);
    // After the stop, the timed take no longer counts as started.
    QVERIFY(!timed->TimedStarted());
}

void TestOptionsStore::zeroPrefix_data()
{
    // The rows pin the rule: empty text becomes "0", any single character gets a leading "0", and
    // text of two or more characters is left unchanged, digits or not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefixed");
    QTest::newRow("one digit") << QStringLiteral("7") << QStringLiteral("07");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("00");
    QTest::newRow("empty") << QString() << QStringLiteral("0");
    QTest::newRow("the fields' first text") << QStringLiteral("00") << QStringLiteral("00");
    QTest::newRow("typed with its zero") << QStringLiteral("07") << QStringLiteral("07");
    QTest::newRow("two digits") << QStringLiteral("45") << QStringLiteral("45");
    // One character that is no digit reads as 0, a blank or a tab alike.
    QTest::newRow("a blank") << QStringLiteral(" ") << QStringLiteral("0 ");
    QTest::newRow("a tab") << QStringLiteral("\t") << QStringLiteral("0\t");
    QTest::newRow("a sign") << QStringLiteral("-") << QStringLiteral("0-");
    QTest::newRow("a tab before a digit") << QStringLiteral("\t7") << QStringLiteral("\t7");
}

void TestOptionsStore::zeroPrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, prefixed);
    QCOMPARE(TimedRecording::zeroPrefixed(text), prefixed);
}

// A spinner move clears an active timed recording and writes its value as a plain number, "9",
// while the timed recording shows it zero-prefixed. Refused moves on ud1 and ud2 leave ud4 at 9.
void TestOptionsStore::movingATimeSpinnerClearsTimedRecording()
{
    Rig r;
    r.store->load();
    // A stop hour of "01" moves the stop away from the 00:00 start, so the tick is accepted.
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("01"));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.store->intOption(Opt::TimedRecord), 1);
    QVERIFY(r.form->setSpinnerValue(OptionsControl::ud4, 9));
    r.check({QStringLiteral("OptTimedRecord=0"), QStringLiteral("lcd4.2= Timed Record: Disabled"),
             QStringLiteral("OptTimedStopMinute=9")});
    QCOMPARE(r.store->timedRecording()->TimedStopMinuteText(), QStringLiteral("09"));
    QVERIFY(!r.form->setSpinnerValue(OptionsControl::ud1, 24));
    QVERIFY(!r.form->setSpinnerValue(OptionsControl::ud2, 60));
    QCOMPARE(r.form->spinnerValue(OptionsControl::ud4), 9);
}

// The clock ticks only while timed recording is on or its box can be seen; coming out of a rest it
// ticks before a second has passed, so a start in the minute it is switched on still happens.
void TestOptionsStore::clockRestsWhileItCanChangeNothing()
{
    Rig r;
    r.store->load();
    FakeClock clock;
    // At 12:00:59 only one second of the start minute 12:00 remains, so the start below must come
    // from the first tick after the clock wakes.
    clock.current = QDateTime(QDate(2026, 3, 2), QTime(12, 0, 59));
    TimedRecording *timed = r.store->timedRecording();
    timed->setClock(&clock);
    int starts = 0;
    connect(timed, &TimedRecording::dorecordRequested, this, [&] { ++starts; });

    // startClock alone leaves the clock at rest, since nothing is seen and timed recording is off.
    timed->startClock();
    QVERIFY(!timed->isClockRunning());
    timed->setClockSeen(true);
    QVERIFY(timed->isClockRunning());
    // Becoming seen refreshes Text1 at once, before any second has passed.
    QCOMPARE(timed->Text1(), QStringLiteral("12:00:59"));
    timed->setClockSeen(false);
    QVERIFY(!timed->isClockRunning());

    using C = OptionsControl;
    QVERIFY(r.form->setSpinnerValue(C::ud1, 12)); // start 12:00
    QVERIFY(r.form->setSpinnerValue(C::ud3, 12));
    QVERIFY(r.form->setSpinnerValue(C::ud4, 30)); // stop 12:30
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.store->intOption(Opt::TimedRecord), 1);
    QVERIFY(timed->isClockRunning());
    QCOMPARE(starts, 0); // not from inside the option's change
    // QTRY_COMPARE spins the event loop until the queued first tick raises the start, up to its
    // default timeout.
    QTRY_COMPARE(starts, 1);
    // Seen and unseen again, it runs on while timed recording is on; at exit it stops.
    timed->setClockSeen(true);
    timed->setClockSeen(false);
    QVERIFY(timed->isClockRunning());
    timed->stopClock();
    QVERIFY(!timed->isClockRunning());
    // Once stopped at exit, the clock stays at rest, even when it is seen again with timed
    // recording cleared.
    r.store->setOption(Opt::TimedRecord, 0);
    timed->setClockSeen(true);
    QVERIFY(!timed->isClockRunning());
}

void TestOptionsStore::sameStartAndStopMinuteIsRefused()
{
    const QString refused = QStringLiteral("The start and stop times are the same. Please choose a different "
                                           "start or stop time before enabling timed recording.");
    Rig r;
    r.store->load();
    FakeClock clock;
    TimedRecording *timed = r.store->timedRecording();
    timed->setClock(&clock);
    int starts = 0, stops = 0;
    connect(timed, &TimedRecording::dorecordRequested, this, [&] { ++starts; });
    connect(timed, &TimedRecording::dostopRequested, this, [&] { ++stops; });
    // Runs two simulated minutes from the given time, one tick per second.
    auto runMinute = [&](QTime from) {
        clock.current = QDateTime(QDate(2026, 3, 2), from);
        for (int second = 0; second < 120; ++second) {
            timed->tick();
            clock.advance(1);
        }
    };

    // The fields as a new window has them: 00:00 to 00:00.
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.prompts.texts(), QStringList{refused});
    QCOMPARE(r.prompts.asked.at(0).icon, Prompts::Icon::Information);
    r.check({QStringLiteral("OptTimedRecord=0"), QStringLiteral("lcd4.2= Timed Record: Disabled")});
    // From 23:59:30 the run covers 00:00, the refused minute, and nothing starts.
    runMinute(QTime(23, 59, 30));
    QCOMPARE(starts, 0);

    // "7" and "07" are the same hour.
    QVERIFY(r.form->setSpinnerValue(OptionsControl::ud1, 7));
    // The spinner stores "7" while this write stores "07"; the store still treats them as one hour
    // and refuses again.
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("07"));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.prompts.count(refused), 2);
    QCOMPARE(r.store->intOption(Opt::TimedRecord), 0);

    // Another stop minute is taken, and the minute makes one take.
    QVERIFY(r.form->setSpinnerValue(OptionsControl::ud4, 1));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.store->intOption(Opt::TimedRecord), 1);
    runMinute(QTime(6, 59, 30));
    QCOMPARE(starts, 1);
    QCOMPARE(stops, 1);
    QCOMPARE(r.prompts.count(refused), 2);

    // Even if equal times reach the clock some other way, the minute starts nothing.
    timed->setStopMinute(QStringLiteral("00"));
    runMinute(QTime(6, 59, 30));
    QCOMPARE(starts, 1);
    QCOMPARE(stops, 1);
}

void TestOptionsStore::autorunWritesTheAutostartEntry()
{
    Rig r;
    FakeAutostart autostart;
    // Set before the load, so it is visible that the load itself requests nothing.
    r.store->setAutostart(&autostart);
    r.store->load();
    QVERIFY(autostart.requests.isEmpty());
    r.store->setOption(Opt::Autorun, 1);
    r.store->setOption(Opt::Autorun, 1); // no change, no write
    r.store->setOption(Opt::Autorun, 0);
    // Each request records the state asked for; the repeated 1 added no entry.
    QCOMPARE(autostart.requests, (QList<bool>{true, false}));

    // A failure is silent and the tick keeps the user's choice.
    autostart.result = false;
    r.store->setOption(Opt::Autorun, 1);
    QCOMPARE(r.store->intOption(Opt::Autorun), 1);
    QVERIFY(r.prompts.asked.isEmpty());

    // A load puts the tick back to off quietly; the settings file that restores it writes again.
    r.store->load();
    // The load cleared the tick without a request, so the three requests from above remain.
    QCOMPARE(autostart.requests.size(), 3);
    // With the tick back at 0, writing 1 is a change and requests again.
    r.store->setOption(Opt::Autorun, 1);
    QCOMPARE(autostart.requests, (QList<bool>{true, false, true, true}));
}

void TestOptionsStore::driveChoice()
{
    Rig r;
    r.store->load();
    // Choosing a drive moves the folder to that drive's root, "$B", without any prompt.
    r.store->setOption(Opt::AutosaveDrive, r.driveB);
    r.check({QStringLiteral("OptAutosaveDir=$B"), QStringLiteral("label:Label24=$B"),
             QStringLiteral("prompts=0"), QStringLiteral("idx:Drive1=1")});
    r.store->setOption(Opt::AutosaveDir, QString(r.driveB + QStringLiteral("/takes")));

    // A drive that cannot be used says so and changes nothing, the drive list included.
    QSignalSpy changed(r.store.get(), &OptionsStore::optionChanged);
    r.store->setOption(Opt::AutosaveDrive, QStringLiteral("/no/such/drive"));
    QCOMPARE(r.prompts.texts(),
             QStringList{QStringLiteral("This drive could not be used. Please choose another.")});
    QCOMPARE(r.prompts.asked.at(0).icon, Prompts::Icon::Information);
    r.check({QStringLiteral("OptAutosaveDir=$B/takes"), QStringLiteral("OptAutosaveDrive=$B"),
             QStringLiteral("idx:Drive1=1")});
    // The list is told to show its drive again.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<OptionKey>(), Opt::AutosaveDrive);

    // A listed drive that went away meanwhile is refused the same way.
    QVERIFY(QDir(r.driveA).removeRecursively());
    r.store->setOption(Opt::AutosaveDrive, r.driveA);
    QCOMPARE(r.prompts.count(QStringLiteral("This drive could not be used. Please choose another.")), 2);
    r.check({QStringLiteral("OptAutosaveDir=$B/takes"), QStringLiteral("OptAutosaveDrive=$B")});

    // Choosing the drive the folder lies on keeps the folder.
    r.store->setOption(Opt::AutosaveDrive, r.driveB);
    r.check({QStringLiteral("OptAutosaveDir=$B/takes")});
}

void TestOptionsStore::colorSchemes()
{
    Rig r;
    r.store->load();
    // Tech also sets the meter colour to Green, fill 2.
    r.store->setOption(Opt::ColorScheme, 1);
    r.check({QStringLiteral("colors=0F0F0F/4F4F4F/00FF00 bars 0F0F0F/FFFFFF"),
             QStringLiteral("list:Combo2=Green"), QStringLiteral("fill=2,2")});
    r.store->setOption(Opt::ColorScheme, 2);
    // Scheme 4, Custom, repaints nothing, so scheme 2's colours stay.
    r.store->setOption(Opt::ColorScheme, 4);
    r.check({QStringLiteral("colors=0F0F0F/2F2F2F/FF8000 bars 0F0F0F/FFFFFF"), QStringLiteral("fill=1,1")});
    r.store->setOption(Opt::ColorScheme, 0);
    r.store->setOption(Opt::MeterColor, 5);
    r.check({QStringLiteral("colors=FEFDE2/C0C0C0/0F0F0F bars FEFDE2/000000"), QStringLiteral("fill=6,6")});
    // 14876158 is 0x00E2FDFE. rgb() prints its low byte first, giving the FEFDE2 of the colours
    // text.
    QCOMPARE(r.panel.LCD1()->BacklightColor(), 14876158u);
    // The Options window's activation re-applies the stored meter colour.
    r.store->setOption(Opt::MeterColor, 6);
    // Both fills are spoiled to 1, so only reapplyMeterColor can bring back meter colour 6's fill
    // of 4.
    r.bar0.setBarFillColor(1);
    r.bar1.setBarFillColor(1);
    r.presenter->reapplyMeterColor();
    r.check({QStringLiteral("fill=4,4")});
}

void TestOptionsStore::damagedFilesLeaveDefaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty for rows where every item is refused, so the whole snapshot must equal the defaults.
    QTest::addColumn<QStringList>("applied"); // options that differ from the defaults afterwards

    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("garbage") << QByteArray("\x7f"
                                           "ELF\x02\x01\x01\x00garbage\xff\xfe,,\"",
                                           19)
                             << QStringList{};
    QTest::newRow("zero bytes") << QByteArray(1000, '\0') << QStringList{};
    QTest::newRow("huge line") << QByteArray(4 * 1024 * 1024, 'x') << QStringList{};
    // A record with only two items applies those two and leaves the rest at their defaults.
    QTest::newRow("fewer fields") << QByteArray("1,0\r\n")
                                  << QStringList{QStringLiteral("OptAutosave=1"),
                                                 QStringLiteral("OptShowSaveDialog=0")};
    // The folder item is cut off inside its quotes and dropped, while the first item before it
    // still applies.
    QTest::newRow("cut off inside the folder")
        << QByteArray("1,1,\"/tmp/some") << QStringList{QStringLiteral("OptAutosave=1")};
    // Quoted numbers and unquoted strings are refused item by item, so nothing applies.
    QTest::newRow("kinds swapped")
        << QByteArray("\"1\",\"0\",/tmp/x,\"1\",\"3\",\"2\",\"#TRUE#\",\"#FALSE#\",\"1\","
                      "\"1\",\"1\",07,30,07,45,\"1\",\"5\",\"1\",\"1\",\"9\",\"9\",/,Good,\"0\"\r\n")
        << QStringList{};
    QTest::newRow("indexes outside their lists")
        << QByteArray(
               "0,1,\"$P/autosave\",0,7,16,#FALSE#,#TRUE#,5,0,0,\"00\",\"00\",\"00\",\"00\",0,3,0,0,60,700,"
               "\"$A\",\"Best\",1\r\n")
        << QStringList{};
    // Every item here is out of range or unreadable, a count too large for an int included, so
    // each default stays.
    QTest::newRow("numbers outside their ranges")
        << QByteArray(
               "2,-1,\"$P/"
               "autosave\",3,5,15,#FALSE#,#TRUE#,-1,9,2,\"00\",\"00\",\"00\",\"00\",0,500,7,-7,0,99999,"
               "\"$A\",\"Best\",1e40\r\n")
        << QStringList{};
}

void TestOptionsStore::damagedFilesLeaveDefaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, applied);
    Rig r;
    r.store->load();
    // The expected result is the defaults' snapshot with the row's applied options laid over it.
    QMap<QString, QString> expected = r.snapshot();
    for (const QString &a : std::as_const(applied))
        expected.insert(a.section(u'=', 0, 0), a.section(u'=', 1));

    // fromLatin1 followed by toLatin1 maps every byte to itself, so the raw bytes survive except
    // where a placeholder is expanded.
    r.writeFile(r.expand(QString::fromLatin1(bytes)).toLatin1());
    // A new store loads the damaged file as it would at a fresh start.
    r.newStore();
    r.store->load();
    QCOMPARE(r.snapshot(), expected);
    QCOMPARE(r.lcd(2, 3), QStringLiteral(" Samples:44100 Bits:16 Channels:2"));
}

void TestOptionsStore::fuzzedFilesAlwaysLoad()
{
    Rig r;
    // A valid record with many non-default items, including a folder with a comma inside its
    // quotes. It seeds the truncations and the byte changes below.
    const QByteArray good = r.record(
        {QStringLiteral("1=1"), QStringLiteral("6=3"), QStringLiteral("7=#TRUE#"),
         QStringLiteral("8=#FALSE#"), QStringLiteral("9=2"), QStringLiteral("10=1"), QStringLiteral("11=1"),
         QStringLiteral("12=\"6\""), QStringLiteral("17=9"), QStringLiteral("18=1"), QStringLiteral("20=33"),
         QStringLiteral("22=\"$B\""), QStringLiteral("3=\"$B/in, here\""), QStringLiteral("23=\"Poor\"")});
    const QStringList presets{QStringLiteral("--preset voice "), QStringLiteral("--preset radio "),
                              QStringLiteral("--preset hifi "), QStringLiteral("--r3mix ")};
    // The fixed seed makes every run try the same 300 files, so a failing file can be reproduced.
    QRandomGenerator rng(20240601);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes;
        switch (i % 3) {
        case 0: // a truncation of the good record
            // bounded(size + 1) gives lengths from 0 up to the full record.
            bytes = good.left(qsizetype(rng.bounded(int(good.size()) + 1)));
            break;
        case 1: // the good record with a few bytes changed
            bytes = good;
            // One to six bytes are overwritten, and the same byte may be hit more than once.
            for (int k = 0; k < 1 + int(rng.bounded(6)); ++k)
                bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
            break;
        default: // random bytes
            // A length from 0 to 399, filled with random bytes.
            bytes.resize(rng.bounded(400));
            for (char &c : bytes)
                c = char(rng.bounded(256));
            break;
        }
        r.writeFile(bytes);
        r.newStore();
        r.store->load();

        const OptionsStore &s = *r.store;
        const OptionsFormState &f = *r.form;
        // These invariants must hold for any input. Auto-convert matches the MP3 output, the
        // labels match their options, unattended stays off, the preset is one of the four, the
        // folder is never empty, indexes stay in range and no prompt is asked.
        const bool mp3 = s.textOption(Opt::OutputFormat) == QLatin1String("MP3");
        QCOMPARE(s.intOption(Opt::AutoConvertMp3), mp3 ? 1 : 0);
        QCOMPARE(f.isControlEnabled(OptionsControl::Check3), mp3);
        QCOMPARE(f.labelText(OptionsControl::Label700), QString::number(s.intOption(Opt::AutostopSizeMB)));
        QCOMPARE(f.labelText(OptionsControl::Label900), QString::number(s.intOption(Opt::AutostopLengthMin)));
        QCOMPARE(f.labelText(OptionsControl::Label22), QString::number(s.intOption(Opt::UnattendedCount)));
        QCOMPARE(f.isControlEnabled(OptionsControl::HScroll100), s.intOption(Opt::AutostopBySize) == 1);
        QCOMPARE(s.intOption(Opt::Unattended), 0);
        QVERIFY(presets.contains(s.encoderPreset()));
        QVERIFY(!s.publishedAutosaveDir().isEmpty());
        const int meter = s.intOption(Opt::MeterColor);
        QVERIFY(meter >= 0 && meter <= 6);
        QVERIFY(s.intOption(Opt::RecordingQuality) >= -1 && s.intOption(Opt::RecordingQuality) <= 15);
        QCOMPARE(r.lcd(2, 3), QStringLiteral(" Samples:%1 Bits:%2 Channels:%3")
                                  .arg(s.recordingFormat().sampleRate)
                                  .arg(s.recordingFormat().bitsPerSample)
                                  .arg(s.recordingFormat().channels));
        QVERIFY(r.prompts.asked.isEmpty());
        // Whatever was read can be written back.
        QVERIFY(r.store->save());
    }
}

void TestOptionsStore::formStateFollowsStoreWrites_data()
{
    QTest::addColumn<OptionKey>("key");
    QTest::addColumn<QVariant>("value");
    // The controls the form must report through controlChanged, in emission order.
    QTest::addColumn<QStringList>("controls"); // controlChanged, in order
    QTest::addColumn<QStringList>("expected");
    using L = QStringList;
    auto s = [](const char *t) { return QString::fromUtf8(t); };

    // The size tick enables its slider and label but leaves the length slider disabled.
    QTest::newRow("size tick") << Opt::AutostopBySize << QVariant(1) << L{s("HScroll100"), s("Label700")}
                               << L{s("enabled:HScroll100=1"), s("enabled:Label700=1"),
                                    s("enabled:HScroll200=0")};
    // The label takes the value, but it stays disabled because the size tick is off.
    QTest::newRow("size target") << Opt::AutostopSizeMB << QVariant(250) << L{s("HScroll100"), s("Label700")}
                                 << L{s("label:Label700=250"), s("enabled:Label700=0")};
    QTest::newRow("length tick") << Opt::AutostopByLength << QVariant(1) << L{s("HScroll200"), s("Label900")}
                                 << L{s("enabled:HScroll200=1"), s("enabled:Label900=1")};
    QTest::newRow("length target") << Opt::AutostopLengthMin << QVariant(45)
                                   << L{s("HScroll200"), s("Label900")} << L{s("label:Label900=45")};
    QTest::newRow("unattended count")
        << Opt::UnattendedCount << QVariant(12) << L{s("UpDown1"), s("Label22")} << L{s("label:Label22=12")};
    QTest::newRow("Wav output") << Opt::AutoConvertMp3 << QVariant(0) << L{s("Check3")}
                                << L{s("enabled:Check3=0")};
    QTest::newRow("folder") << Opt::AutosaveDir << QVariant(s("$B/takes")) << L{s("Dir1"), s("Label24")}
                            << L{s("label:Label24=$B/takes"), s("list:Dir1=$B/takes")};
    // The drive change first moves the folder, so Dir1 and Label24 are told before Drive1.
    QTest::newRow("drive, then its folder")
        << Opt::AutosaveDrive << QVariant(s("$B")) << L{s("Dir1"), s("Label24"), s("Drive1")}
        << L{s("list:Drive1=$B"), s("idx:Drive1=1"), s("label:Label24=$B")};
    QTest::newRow("scheme, then its meter colour")
        << Opt::ColorScheme << QVariant(1) << L{s("Combo2"), s("cbxformat2")}
        << L{s("list:cbxformat2=Tech"), s("idx:cbxformat2=1"), s("list:Combo2=Green")};
    QTest::newRow("quality row") << Opt::RecordingQuality << QVariant(3) << L{s("cbxformat")}
                                 << L{s("idx:cbxformat=3")};
    QTest::newRow("MP3 quality") << Opt::Mp3Quality << QVariant(s("Good")) << L{s("cmbBitrate")}
                                 << L{s("list:cmbBitrate=Good"), s("idx:cmbBitrate=2")};
    // The form shows no control for Autosave, so no control is told.
    QTest::newRow("a tick the form does not show") << Opt::Autosave << QVariant(1) << L{} << L{};
    // A refused write tells nothing and leaves the label at 700.
    QTest::newRow("a refused write") << Opt::AutostopSizeMB << QVariant(751) << L{}
                                     << L{s("label:Label700=700")};
}

void TestOptionsStore::formStateFollowsStoreWrites()
{
    QFETCH(OptionKey, key);
    QFETCH(QVariant, value);
    QFETCH(QStringList, controls);
    QFETCH(QStringList, expected);
    Rig r;
    r.store->load();
    QStringList told;
    connect(r.form.get(), &OptionsFormState::controlChanged, this,
            [&](OptionsControl c) { told << optionsControlName(c); });
    // Folder and drive values carry placeholders, so string values are expanded before the write.
    if (value.typeId() == QMetaType::QString)
        value = r.expand(value.toString());
    r.store->setOption(key, value);
    QCOMPARE(told, controls);
    r.check(expected);
}

void TestOptionsStore::typedQualityTextLastsUntilAPick()
{
    Rig r;
    r.store->load();
    // A window redrawing on the change already sees the typed text.
    QString shownWhenTold;
    // The form stores typed text before it signals, so a redraw run from the signal already sees
    // the new text.
    connect(r.form.get(), &OptionsFormState::controlChanged, this, [&](OptionsControl c) {
        if (c == OptionsControl::cbxformat)
            shownWhenTold = r.form->listText(c);
    });
    r.form->typeListText(OptionsControl::cbxformat, QStringLiteral("my own words"));
    QCOMPARE(shownWhenTold, QStringLiteral("my own words"));
    r.check({QStringLiteral("idx:cbxformat=-1"), QStringLiteral("list:cbxformat=my own words"),
             QStringLiteral("format=44100/16/2")});

    // Writing row 15, the row already chosen, still replaces the typed text with that row's own
    // text.
    r.store->setOption(Opt::RecordingQuality, 15);
    r.check({QStringLiteral("list:cbxformat=44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )")});

    r.form->typeListText(OptionsControl::cbxformat, QStringLiteral("again"));
    // A load also drops typed text and shows the chosen row's text again.
    r.store->load();
    r.check({QStringLiteral("list:cbxformat=44.100Hz, 16bit Stereo, 172k/sec ( CD Quality )")});
}

void TestOptionsStore::loadPutsTheSpinnersBack()
{
    Rig r;
    r.store->load();
    QVERIFY(r.form->setSpinnerValue(OptionsControl::ud4, 9));
    r.store->load();
    // The load puts the spinner back at 0 to match the default stop minute field.
    QCOMPARE(r.form->spinnerValue(OptionsControl::ud4), 0);
    // So moving it to 9 again is a move: it clears timed recording and writes the field.
    r.store->setOption(Opt::TimedStopMinute, QStringLiteral("30"));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.store->intOption(Opt::TimedRecord), 1);
    QVERIFY(r.form->setSpinnerValue(OptionsControl::ud4, 9));
    r.check({QStringLiteral("OptTimedRecord=0"), QStringLiteral("OptTimedStopMinute=9")});
}

void TestOptionsStore::panelFollowsThroughThePresenter()
{
    Rig r;
    r.presenter->setReadoutSource([] { return QStringLiteral("00:01:00"); },
                                  [] { return QStringLiteral("5"); });
    r.store->load();
    // Drawn when the store tells of the change, before anyone connected later hears of it.
    QString lineWhenTold;
    // Connected after the presenter, so this slot runs after the presenter has drawn.
    connect(r.store.get(), &OptionsStore::optionChanged, this, [&](OptionKey key) {
        if (key == Opt::AutostopBySize)
            lineWhenTold = r.lcd(3, 3);
    });
    r.store->setOption(Opt::AutostopBySize, 1);
    // 700 is the default size limit, which shows as soon as the size tick goes on.
    QCOMPARE(lineWhenTold, QStringLiteral(" Autostop: Enabled - 700MB"));

    // settle() redraws the readouts.
    r.presenter->setReadoutSource([] { return QStringLiteral("00:02:00"); },
                                  [] { return QStringLiteral("7"); });
    r.store->settle();
    QCOMPARE(r.lcd(2, 2), QStringLiteral(" Time:00:02:00 Size:7"));

    // The store itself draws nothing.
    r.presenter.reset();
    r.markColors();
    const QString colors = r.colors();
    r.store->setOption(Opt::Autosave, 1);
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("01"));
    r.store->setOption(Opt::TimedRecord, 1);
    r.store->setOption(Opt::RecordingQuality, 3);
    r.store->setOption(Opt::ColorScheme, 1);
    r.store->load();
    r.check({QStringLiteral("lcd3.2= Autosave: Disabled"), QStringLiteral("lcd4.2= Timed Record: Disabled"),
             QStringLiteral("lcd2.2= Time:00:02:00 Size:7"),
             QStringLiteral("lcd2.3= Samples:44100 Bits:16 Channels:2"), QStringLiteral("colors=") + colors,
             QStringLiteral("fill=6,6")});
}

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot.
// The included .moc provides the meta-object code that Q_OBJECT needs for a class declared in a
// .cpp file.
QTEST_MAIN(TestOptionsStore)
#include "tst_optionsstore.moc"
