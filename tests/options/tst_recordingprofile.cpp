/*
 * Checks recording profiles: one-line records of 22 comma-separated fields that RecordingProfile
 * saves from an OptionsStore and applies back to it. Rig builds a temporary folder holding two
 * pretend drives and a program folder, plus the status panel, meter bars, scripted prompts and a
 * loaded store with its presenter and form view. record() yields a profile that differs from the
 * defaults in every field, with chosen fields replaced. The tests compare saved bytes with the
 * options file and round-trip every field. They show damaged input changes nothing while a refused
 * value stops the apply part way, drive the save and load dialogs through the scripted prompts,
 * and feed the loader random bytes.
 */
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "core/recordfile.h"
#include "core/statuspanel.h"
#include "fakes/fakeautostart.h"
#include "fakes/scriptedprompts.h"
#include "options/optionsformstate.h"
#include "options/optionspresenter.h"
#include "options/optionsstore.h"
#include "options/recordingprofile.h"
#include "options/timedrecording.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A program folder on "drive" A, a second drive B, the panel and bars, scripted prompts and a
// loaded store with its views.
struct Rig {
    QTemporaryDir root;
    // Depends on root being declared first, since members are initialised in declaration order.
    QString driveA = root.filePath(QStringLiteral("a"));
    QString driveB = root.filePath(QStringLiteral("b"));
    // The program folder lies inside drive A, so the default autosave folder and drive both point
    // at A.
    QString programDir = driveA + QStringLiteral("/vorlin");
    StatusPanel panel;
    MeterBar bar0, bar1;
    ScriptedPrompts prompts;
    FakeAutostart autostart;
    // Held by pointer so they are built in the constructor after the folders exist. Being declared
    // after the panel and prompts, they are destroyed before them, and root, declared first, is
    // removed last.
    std::unique_ptr<OptionsStore> store;
    std::unique_ptr<OptionsPresenter> presenter;
    std::unique_ptr<OptionsFormState> form;

    Rig()
    {
        // Both folders exist before the store is created, so B's takes folder is a real target for
        // field 3.
        QDir().mkpath(programDir);
        QDir().mkpath(driveB + QStringLiteral("/takes"));
        // The store is given the program folder and the scripted prompts, so any question it asks
        // is recorded and can be checked as empty.
        store = std::make_unique<OptionsStore>(programDir, &prompts);
        presenter = std::make_unique<OptionsPresenter>(store.get(), &panel, &bar0, &bar1);
        form = std::make_unique<OptionsFormState>(store.get());
        const QStringList drives{driveA, driveB};
        // Only these two folders count as drives, so any other drive path in a profile is refused.
        store->setDriveLister([drives] { return drives; });
        store->setAutostart(&autostart);
        // Loading comes after the drive lister and autostart are attached and after the presenter
        // and form exist.
        store->load();
    }

    QString expand(QString text) const
    {
        // "$P" is the program folder, "$A" drive A and "$B" drive B, so the same record text works
        // for any temporary root.
        return text.replace(QLatin1String("$P"), programDir)
            .replace(QLatin1String("$A"), driveA)
            .replace(QLatin1String("$B"), driveB);
    }

    QString profile() const { return root.filePath(QStringLiteral("p.vrp")); }

    // A profile unlike the defaults in every field, with some fields replaced ("field=value").
    QByteArray record(const QStringList &overrides = {}) const
    {
        // Fields follow profile order: quoted values are text, #TRUE#/#FALSE# are flags and bare
        // numbers are numbers.
        QStringList fields{
            QStringLiteral("1"),      QStringLiteral("0"),       QStringLiteral("\"$B/takes\""),
            QStringLiteral("1"),      QStringLiteral("2"),       QStringLiteral("3"),
            QStringLiteral("#TRUE#"), QStringLiteral("#FALSE#"), QStringLiteral("4"),
            QStringLiteral("1"),      QStringLiteral("1"),       QStringLiteral("\"7\""),
            QStringLiteral("\"05\""), QStringLiteral("\"00\""),  QStringLiteral("\"45\""),
            QStringLiteral("1"),      QStringLiteral("9"),       QStringLiteral("1"),
            QStringLiteral("1"),      QStringLiteral("33"),      QStringLiteral("120"),
            QStringLiteral("\"$B\"")};
        for (const QString &o : overrides) {
            const qsizetype eq = o.indexOf(u'=');
            // Field numbers are 1-based: "21=751" replaces fields[20], which is the autostop size.
            // The value is kept raw, quotes included.
            fields[o.left(eq).toInt() - 1] = o.mid(eq + 1);
        }
        // The record is a single line ending in CRLF.
        return expand(fields.join(u',')).toUtf8() + "\r\n";
    }

    void writeProfile(const QByteArray &bytes) const
    {
        QFile f(profile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    QByteArray profileBytes() const
    {
        QFile f(profile());
        // A missing or unopenable profile reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every option's value.
    QMap<QString, QString> snapshot() const
    {
        QMap<QString, QString> m;
        // Keyed by option name, so two snapshots compare whole, and a mismatch names the option.
        for (OptionKey key : allOptionKeys())
            m.insert(optionName(key), store->option(key).toString());
        // Timed start and stop are taken from the timed-recording object too, since they are built
        // from four separate fields.
        m.insert(QStringLiteral("timed:start"), store->timedRecording()->TimedStartTime());
        m.insert(QStringLiteral("timed:stop"), store->timedRecording()->TimedStopTime());
        return m;
    }

    // Displays are numbered from 1 here and converted to the panel's 0-based index.
    QString lcd(int display, int line) const { return panel.display(display - 1)->lineText(line); }
};

// The value each field puts into its option, by field number.
const OptionKey FieldKeys[RecordingProfile::FieldCount] = {
    Opt::Autosave,         Opt::ShowSaveDialog,    Opt::AutosaveDir,     Opt::ShowMeterPercent,
    Opt::MeterColor,       Opt::RecordingQuality,  Opt::OutputWav,       Opt::OutputMp3,
    Opt::ColorScheme,      Opt::DeleteWavAfterMp3, Opt::TimedRecord,     Opt::TimedStartHour,
    Opt::TimedStartMinute, Opt::TimedStopHour,     Opt::TimedStopMinute, Opt::Unattended,
    Opt::UnattendedCount,  Opt::AutostopByLength,  Opt::AutostopBySize,  Opt::AutostopLengthMin,
    Opt::AutostopSizeMB,   Opt::AutosaveDrive};

} // namespace

class TestRecordingProfile : public QObject
{
    Q_OBJECT
private slots:
    void savedRecordIsTheOptionsFilesFirst22Fields();
    void saveThenLoadReproducesEveryField();
    void loadAppliesEveryFieldThroughTheRules();
    void damagedProfileChangesNothing_data();
    void damagedProfileChangesNothing();
    void refusedValueStopsTheLoadThere_data();
    void refusedValueStopsTheLoadThere();
    void bothOutputFlagsFalseLeaveTheOutputType();
    void emptyFolderLeavesTheProgramFolder();
    void saveDialogGivesABareNameItsExtension();
    void saveIntoAMissingFolderWritesNothing();
    void loadDialogSetsTheProfilePathAndApplies();
    void fuzzedProfilesNeverHurt();
};

void TestRecordingProfile::savedRecordIsTheOptionsFilesFirst22Fields()
{
    Rig r;
    // The options file is written first so its line can be compared with the profile.
    QVERIFY(r.store->save());
    QVERIFY(RecordingProfile::save(*r.store, r.profile()));
    const QByteArray profile = r.profileBytes();
    QFile options(r.store->optionsFilePath());
    QVERIFY(options.open(QIODevice::ReadOnly));
    const QByteArray optionsLine = options.readAll();
    // The options file with its last two fields (MP3 quality, warn on exit) left off.
    QVERIFY(profile.endsWith("\r\n"));
    QCOMPARE(profile.count('\n'), 1);
    const QByteArray expected =
        optionsLine.left(optionsLine.lastIndexOf(',', optionsLine.lastIndexOf(',') - 1)) + "\r\n";
    QCOMPARE(profile, expected);
    // The default profile written out in full, with placeholders for the temporary paths.
    QCOMPARE(profile,
             r.expand(QStringLiteral("0,1,\"$P/autosave\",0,5,15,#FALSE#,#TRUE#,-1,0,0,\"00\",\"00\","
                                     "\"00\",\"00\",0,3,0,0,60,700,\"$A\"\r\n"))
                 .toUtf8());
}

void TestRecordingProfile::saveThenLoadReproducesEveryField()
{
    Rig r;
    r.writeProfile(r.record());
    QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Applied);
    // Saving what was loaded gives the same bytes: every field, "00" and "7" as they stood.
    QVERIFY(RecordingProfile::save(*r.store, r.profile()));
    // Matching bytes show that text like "7" and "00" keeps its exact spelling through load and
    // save, with no padding or trimming.
    QCOMPARE(r.profileBytes(), r.record());

    // Back to the defaults, then the saved profile again.
    r.store->load();
    // Proves the reload really changed the fields, so the next apply has something to restore.
    QVERIFY(RecordingProfile::record(*r.store).toBytes() != r.record());
    QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Applied);
    QCOMPARE(RecordingProfile::record(*r.store).toBytes(), r.record());
    // The start hour stays "7" as stored text, while the timed-recording object below formats it
    // as "07:05".
    QCOMPARE(r.store->textOption(Opt::TimedStartHour), QStringLiteral("7"));
    QCOMPARE(r.store->textOption(Opt::TimedStartMinute), QStringLiteral("05"));
    QCOMPARE(r.store->textOption(Opt::TimedStopHour), QStringLiteral("00"));
}

void TestRecordingProfile::loadAppliesEveryFieldThroughTheRules()
{
    Rig r;
    // Four options the profile does not carry are set away from their defaults, so the test can
    // show the apply leaves them alone.
    r.store->setOption(Opt::Mp3Quality, QStringLiteral("Poor"));
    r.store->setOption(Opt::WarnAutosavedOnExit, 0);
    r.store->setOption(Opt::Autorun, 1);
    r.store->setOption(Opt::TrayOnStart, 1);
    r.writeProfile(r.record());
    QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Applied);

    const OptionsStore &s = *r.store;
    QCOMPARE(s.textOption(Opt::AutosaveDir), r.driveB + QStringLiteral("/takes"));
    QCOMPARE(s.publishedAutosaveDir(), r.driveB + QStringLiteral("/takes"));
    QCOMPARE(s.textOption(Opt::AutosaveDrive), r.driveB);
    // Field 6 gives row 3, field 9 gives scheme 4 and field 5 gives meter colour 2, each applied
    // as written.
    QCOMPARE(s.intOption(Opt::RecordingQuality), 3);
    QCOMPARE(s.intOption(Opt::ColorScheme), 4);
    QCOMPARE(s.intOption(Opt::MeterColor), 2);
    // "Wav" chosen clears the conversion.
    QCOMPARE(s.textOption(Opt::OutputFormat), QStringLiteral("Wav"));
    QCOMPARE(s.intOption(Opt::AutoConvertMp3), 0);
    QCOMPARE(s.unattendedCount(), 9);
    // The form's label follows the unattended count field (9).
    QCOMPARE(r.form->labelText(OptionsControl::Label22), QStringLiteral("9"));
    QCOMPARE(s.intOption(Opt::Unattended), 1);
    // Timed recording with the times the profile holds.
    QCOMPARE(s.intOption(Opt::TimedRecord), 1);
    QCOMPARE(s.timedRecording()->TimedStartTime(), QStringLiteral("07:05"));
    QCOMPARE(s.timedRecording()->TimedStopTime(), QStringLiteral("00:45"));
    // The panel's summary follows.
    QCOMPARE(r.lcd(3, 2), QStringLiteral(" Autosave: Enabled"));
    QCOMPARE(r.lcd(3, 3), QStringLiteral(" Autostop: Enabled - 33Min|120MB"));
    QCOMPARE(r.lcd(4, 2), QStringLiteral(" Timed Record: Enabled"));
    QCOMPARE(r.lcd(4, 3), QStringLiteral(" Format: Wav Only"));
    // The four options a profile does not hold keep their values.
    QCOMPARE(s.textOption(Opt::Mp3Quality), QStringLiteral("Poor"));
    QCOMPARE(s.intOption(Opt::WarnAutosavedOnExit), 0);
    QCOMPARE(s.intOption(Opt::Autorun), 1);
    QCOMPARE(s.intOption(Opt::TrayOnStart), 1);
    // A valid profile is applied without asking anything.
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestRecordingProfile::damagedProfileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    // A Rig is built here only to produce record() bytes for the rows.
    const Rig r;
    const int damaged = int(RecordingProfile::LoadResult::Damaged);
    QByteArray line = r.record();
    // The CRLF is removed first, then the last comma and field 22 are dropped, leaving 21 fields
    // with CRLF restored.
    line.chop(2);
    QTest::newRow("21 fields") << line.left(line.lastIndexOf(',')) + "\r\n" << damaged;
    QTest::newRow("empty file") << QByteArray() << damaged;
    // Each row breaks one field's type, for example a quoted "1" where field 1 expects a bare
    // check value.
    QTest::newRow("text where a check is") << r.record({QStringLiteral("1=\"1\"")}) << damaged;
    QTest::newRow("number where a text is") << r.record({QStringLiteral("12=7")}) << damaged;
    QTest::newRow("number where a flag is") << r.record({QStringLiteral("8=1")}) << damaged;
    QTest::newRow("flag where a number is") << r.record({QStringLiteral("17=#TRUE#")}) << damaged;
    QTest::newRow("empty field") << r.record({QStringLiteral("21=")}) << damaged;
    QTest::newRow("text cut off") << r.record({QStringLiteral("22=\"abc")}) << damaged;
    // Eleven fields on each of two lines: the 22 fields must share one line.
    QTest::newRow("fields on a second line")
        << QByteArray(
               "1,0,\"x\",1,2,3,#TRUE#,#FALSE#,4,1,1\r\n\"7\",\"05\",\"00\",\"45\",1,9,1,1,33,120,\"/\"\r\n")
        << damaged;
}

void TestRecordingProfile::damagedProfileChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    Rig r;
    r.writeProfile(bytes);
    // The state and the autostop line on display 3 are captured before the apply, so any partial
    // change shows up.
    const QMap<QString, QString> before = r.snapshot();
    const QString lcd = r.lcd(3, 3);
    QCOMPARE(int(RecordingProfile::apply(r.store.get(), r.profile())), result);
    QCOMPARE(r.snapshot(), before);
    QCOMPARE(r.lcd(3, 3), lcd);
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestRecordingProfile::refusedValueStopsTheLoadThere_data()
{
    QTest::addColumn<QStringList>("overrides");
    // Options that the fields applied before the refused one changed, and ones after it that keep
    // their old values.
    QTest::addColumn<QStringList>("changed");
    QTest::addColumn<QStringList>("kept");

    // The rows show fields are not applied in field-number order. With field 21 refused, fields 18
    // and 20 have taken effect, while 22, 6 and 1 have not.
    QTest::newRow("size outside 1..750")
        << QStringList{QStringLiteral("21=751")} << QStringList{"OptAutostopByLength", "OptAutostopLengthMin"}
        << QStringList{"OptAutostopSizeMB", "OptAutosaveDrive", "OptRecordingQuality", "OptAutosave"};
    // With field 22 refused, fields 18, 19 and 21 are already in, but 9, 6 and 3 are not yet
    // applied.
    QTest::newRow("drive not on this computer")
        << QStringList{QStringLiteral("22=\"/no/such/drive\"")}
        << QStringList{"OptAutostopByLength", "OptAutostopBySize", "OptAutostopSizeMB"}
        << QStringList{"OptAutosaveDrive", "OptColorScheme", "OptRecordingQuality", "OptAutosaveDir"};
    // Row 16 is past the last table row (0..15). Fields 22 and 9 are in by then, while 8, 17 and 1
    // still wait.
    QTest::newRow("quality outside its list")
        << QStringList{QStringLiteral("6=16")} << QStringList{"OptAutosaveDrive", "OptColorScheme"}
        << QStringList{"OptRecordingQuality", "OptOutputFormat", "OptUnattendedCount", "OptAutosave"};
    // A check value must be 0 or 1. Timed and unattended fields are applied before field 4, while
    // 5 and 1 come after it.
    QTest::newRow("check of 2") << QStringList{QStringLiteral("4=2")}
                                << QStringList{"OptTimedStartHour", "OptTimedRecord", "OptUnattendedCount"}
                                << QStringList{"OptShowMeterPercent", "OptMeterColor", "OptAutosave"};
    // A profile from another computer: every field but the folder, and the unattended tick that
    // comes after it, is taken.
    QTest::newRow("folder not on this computer")
        << QStringList{QStringLiteral("3=\"$B/gone\"")}
        << QStringList{"OptAutosave", "OptShowSaveDialog", "OptDeleteWavAfterMp3", "OptMeterColor"}
        << QStringList{"OptUnattended"};
}

void TestRecordingProfile::refusedValueStopsTheLoadThere()
{
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, changed);
    QFETCH(QStringList, kept);
    Rig r;
    r.writeProfile(r.record(overrides));
    const QMap<QString, QString> before = r.snapshot();
    // Stopped, unlike Damaged, keeps whatever was applied before the refused field.
    QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Stopped);
    const QMap<QString, QString> after = r.snapshot();
    for (const QString &name : changed)
        QVERIFY2(after.value(name) != before.value(name), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(after.value(name) == before.value(name),
                 qPrintable(name + QStringLiteral(" = ") + after.value(name)));
    // A refused folder is never stored, even in the rows where field 3 is not the one replaced.
    QVERIFY(!r.store->textOption(Opt::AutosaveDir).endsWith(QLatin1String("/gone")));
    // The panel shows what was applied.
    QCOMPARE(r.lcd(3, 3).startsWith(QLatin1String(" Autostop: Enabled")),
             r.store->intOption(Opt::AutostopByLength) == 1 || r.store->intOption(Opt::AutostopBySize) == 1);
}

void TestRecordingProfile::bothOutputFlagsFalseLeaveTheOutputType()
{
    // Run from both starting values, because both output flags false must keep whichever
    // conversion setting was there.
    for (int convert : {0, 1}) {
        Rig r;
        r.store->setOption(Opt::AutoConvertMp3, convert);
        r.writeProfile(r.record({QStringLiteral("7=#FALSE#"), QStringLiteral("8=#FALSE#")}));
        QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Applied);
        QCOMPARE(r.store->intOption(Opt::AutoConvertMp3), convert);
    }
}

void TestRecordingProfile::emptyFolderLeavesTheProgramFolder()
{
    Rig r;
    // An empty folder is not a refusal: drive A is supplied so the folder falls back to the
    // program folder.
    r.writeProfile(r.record({QStringLiteral("3=\"\""), QStringLiteral("22=\"$A\"")}));
    QCOMPARE(RecordingProfile::apply(r.store.get(), r.profile()), RecordingProfile::LoadResult::Applied);
    QCOMPARE(r.store->textOption(Opt::AutosaveDir), r.programDir);
    // Field 16 after the folder is still applied, so the load was not stopped.
    QCOMPARE(r.store->intOption(Opt::Unattended), 1);
}

void TestRecordingProfile::saveDialogGivesABareNameItsExtension()
{
    Rig r;
    const QString folder = r.programDir + QStringLiteral("/profiles");
    QVERIFY(!QFileInfo::exists(folder));
    const QString typed = folder + QStringLiteral("/evening");
    const QString path = typed + QStringLiteral(".vrp");
    // One name for each of three saves: bare, bare again, then with ".vrp".
    r.prompts.fileNames << typed << typed << path;
    RecordingProfile::saveCurrentProfile(r.store.get(), &r.prompts);
    // Only the file dialog is asked, because nothing exists yet at the target.
    QCOMPARE(r.prompts.asked.size(), 1);
    QCOMPARE(r.prompts.asked[0].kind, QStringLiteral("save"));
    QCOMPARE(r.prompts.asked[0].text, QStringLiteral("Please Choose A Filename For This Profile"));
    QCOMPARE(r.prompts.asked[0].filter, QStringLiteral("Recording Profiles (*.vrp)"));
    QCOMPARE(r.prompts.asked[0].directory, folder);
    // The folder is there for the dialog; a name typed bare gets ".vrp", so the load dialog
    // (which shows only .vrp files) finds it.
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(typed));

    // A second save under the bare name would replace evening.vrp: it is asked about (No keeps it),
    // and a name typed with its extension is kept as typed (Yes replaces).
    r.store->setOption(Opt::AutostopSizeMB, 123);
    // The first overwrite question is answered No and the second Yes.
    r.prompts.answers << false << true;
    RecordingProfile::saveCurrentProfile(r.store.get(), &r.prompts);
    // Only one question so far, and the file still lacks the new size of 123.
    QCOMPARE(r.prompts.texts(),
             QStringList{QStringLiteral("The file exists, would you like to overwrite it?")});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains(",123,"));
    f.close();
    RecordingProfile::saveCurrentProfile(r.store.get(), &r.prompts);
    // The third save, named with its extension, is asked about again and answered Yes, so 123 is
    // written.
    QCOMPARE(r.prompts.texts().size(), 2);
    QCOMPARE(r.prompts.asked.last().title, QStringLiteral("Confirmation"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(",123,"));

    // Cancel writes nothing.
    QVERIFY(QFile::remove(path));
    // The three scripted names are used up, so this dialog is the cancel.
    RecordingProfile::saveCurrentProfile(r.store.get(), &r.prompts);
    QVERIFY(!QFileInfo::exists(path));
}

void TestRecordingProfile::saveIntoAMissingFolderWritesNothing()
{
    Rig r;
    const QString path = r.root.filePath(QStringLiteral("missing/p.vrp"));
    QVERIFY(!RecordingProfile::save(*r.store, path));
    QVERIFY(!QFileInfo::exists(path));
    // Nor a temporary file beside where it would have gone.
    QCOMPARE(QDir(r.root.path()).entryList(QDir::Files), QStringList());
}

void TestRecordingProfile::loadDialogSetsTheProfilePathAndApplies()
{
    Rig r;
    r.writeProfile(r.record());
    // The first open dialog returns an empty name (cancel), and the second returns the profile.
    r.prompts.fileNames << QString() << r.profile();
    // The profile path is set through RecordingProfile's own setter, so the cancel is seen to
    // leave it as it was.
    RecordingProfile::setProfilePath(QStringLiteral("/before"));
    // Cancel: nothing.
    RecordingProfile::loadExistingProfile(r.store.get(), &r.prompts);
    QCOMPARE(RecordingProfile::profilePath(), QStringLiteral("/before"));
    // 700 is the default size and 120 the record's field 21, so the size shows whether anything
    // was applied.
    QCOMPARE(r.store->intOption(Opt::AutostopSizeMB), 700);
    RecordingProfile::loadExistingProfile(r.store.get(), &r.prompts);
    QCOMPARE(r.prompts.asked.size(), 2);
    QCOMPARE(r.prompts.asked[1].kind, QStringLiteral("open"));
    QCOMPARE(r.prompts.asked[1].text, QStringLiteral("Please Choose An Existing Recording Profile."));
    QCOMPARE(r.prompts.asked[1].filter, QStringLiteral("Recording Profile (*.vrp)"));
    // The dialog opens in the profiles folder under the program folder, the same one the save
    // dialog uses.
    QCOMPARE(r.prompts.asked[1].directory, r.programDir + QStringLiteral("/profiles"));
    QCOMPARE(RecordingProfile::profilePath(), r.profile());
    QCOMPARE(r.store->intOption(Opt::AutostopSizeMB), 120);
}

void TestRecordingProfile::fuzzedProfilesNeverHurt()
{
    Rig r;
    const QByteArray good = r.record();
    // A fixed seed makes every run produce the same 400 inputs.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes;
        // Inputs rotate between a cut-off valid record, a valid record with some bytes
        // overwritten, and pure random bytes.
        switch (i % 3) {
        case 0:
            // bounded(size+1) allows any length from empty to the whole record.
            bytes = good.left(qsizetype(rng.bounded(int(good.size()) + 1)));
            break;
        case 1:
            bytes = good;
            // The bound is drawn again on each pass, but the loop always runs at least once and
            // never more than six times.
            for (int k = 0; k < 1 + int(rng.bounded(6)); ++k)
                bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
            break;
        default:
            // Random content up to 399 bytes, which may include line breaks or nothing at all.
            bytes.resize(rng.bounded(400));
            for (char &c : bytes)
                c = char(rng.bounded(256));
            break;
        }
        // A fresh Rig per input, so no earlier apply affects the next one.
        Rig f;
        f.writeProfile(bytes);
        const QMap<QString, QString> before = f.snapshot();
        const RecordingProfile::LoadResult result = RecordingProfile::apply(f.store.get(), f.profile());
        // Stopped and Applied may change options, so the unchanged snapshot is only required for
        // Damaged and Unreadable.
        if (result == RecordingProfile::LoadResult::Damaged ||
            result == RecordingProfile::LoadResult::Unreadable)
            QCOMPARE(f.snapshot(), before);
        const OptionsStore &s = *f.store;
        // Whatever was taken stays within the options' own rules and can be written back.
        QCOMPARE(s.intOption(Opt::AutoConvertMp3),
                 s.textOption(Opt::OutputFormat) == QLatin1String("MP3") ? 1 : 0);
        QVERIFY(s.autostopSizeMB() >= 1 && s.autostopSizeMB() <= 750);
        QVERIFY(s.autostopLengthMinutes() >= 1 && s.autostopLengthMinutes() <= 90);
        QVERIFY(!s.publishedAutosaveDir().isEmpty());
        // The resulting state must save and re-apply fully, so no input can leave the store
        // unsaveable.
        QVERIFY(RecordingProfile::save(s, f.profile()));
        QCOMPARE(RecordingProfile::apply(f.store.get(), f.profile()), RecordingProfile::LoadResult::Applied);
    }
}

QTEST_MAIN(TestRecordingProfile)
#include "tst_recordingprofile.moc"
