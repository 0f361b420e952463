/*
 * Drives the recording setup wizard the way a user would and checks what it leaves behind. Each
 * test builds either a bare Rig or a full main window from MainWindowRig, opens the wizard, clicks
 * choices, types into fields and presses Next >>, Exit Wizard or Close. It then checks the options
 * in the store, the LCD lines and the summary labels. ScriptedPrompts answers the wizard's
 * questions: tests queue file names into it and read back the prompts it was asked to show. Most
 * checks rest on one rule: a page's choices and fields reach the store only when that page's Next
 * >> is pressed.
 */
#include "controls/chameleonbutton.h"
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "controls/xpbs.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/scriptedprompts.h"
#include "fakes/skinnedbuttons.h"
#include "options/autosavedirectorychooser.h"
#include "options/optionspresenter.h"
#include "options/optionsstore.h"
#include "options/optionswindow.h"
#include "options/recordingprofile.h"
#include "options/timedrecording.h"
#include "wizards/recordingsetupwizard.h"
#include "wizards/wizardspinner.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// A loaded store on a program folder of its own, its panel view, and the wizard on it.
struct Rig {
    // Declared first so it is built before programDir below calls root.filePath on it; reordering
    // the members would read an unconstructed directory.
    QTemporaryDir root;
    // A subfolder that the constructor creates. The tests expect the default autosave directory to
    // be this path plus "/autosave".
    QString programDir = root.filePath(QStringLiteral("vorlin"));
    // The panel and both bars are handed to the presenter. lcd() reads this panel back to see what
    // the presenter wrote.
    StatusPanel panel;
    MeterBar bar0, bar1;
    ScriptedPrompts prompts;
    // Declared after the panel, bars and prompts, so the store and presenter are destroyed before
    // the objects they were given pointers to.
    std::unique_ptr<OptionsStore> store;
    std::unique_ptr<OptionsPresenter> presenter;
    // A QPointer, so it turns null once the wizard deletes itself on closing; tests wait for that
    // with QTRY_VERIFY(!r.wizard).
    QPointer<RecordingSetupWizard> wizard;

    Rig()
    {
        // The program folder must exist before the store is built on it.
        QDir().mkpath(programDir);
        store = std::make_unique<OptionsStore>(programDir, &prompts);
        presenter = std::make_unique<OptionsPresenter>(store.get(), &panel, &bar0, &bar1);
        const QString drive = root.path();
        // The lister reports only the temporary root as a drive, so the store never sees the
        // machine's real drives.
        store->setDriveLister([drive] { return QStringList{drive}; });
        // Loading comes after the lister is set, so the load already uses it. Each test then
        // overrides single options with setOption.
        store->load();
    }
    // Deletes the wizard only if it is still alive; once it has deleted itself the QPointer is
    // null and delete does nothing.
    ~Rig() { delete wizard; }

    // Builds a fresh wizard on the store and shows it. Tests call this again only after waiting
    // for the previous wizard to go.
    RecordingSetupWizard *open()
    {
        wizard = new RecordingSetupWizard(store.get(), &prompts);
        wizard->show();
        return wizard;
    }

    QString lcd(int display, int line) const { return panel.display(display - 1)->lineText(line); }
    int opt(OptionKey key) const { return store->intOption(key); }
    QString text(OptionKey key) const { return store->textOption(key); }

    // Finds the radio button by object name and clicks it. click() emits the same signals as a
    // user's click, which setChecked would not.
    void click(const char *choice) const
    {
        QRadioButton *r = wizard->choice(QString::fromLatin1(choice));
        QVERIFY2(r, choice);
        r->click();
    }
    // A button of the page shown, as the user reaches it.
    void press(int page, chameleonButton *b) const
    {
        // The page check keeps a test from pressing a button that belongs to a page not on screen.
        QCOMPARE(wizard->currentPage(), page);
        QVERIFY(b);
        // An invisible button would still accept click(), so visibility is checked to match what a
        // user could reach.
        QVERIFY2(b->isVisible(), qPrintable(b->Caption()));
        b->click();
    }
    void next(int page) const
    {
        // The caption check makes sure the button looked up is the one that reads "Next >>".
        QCOMPARE(wizard->nextButton(page)->Caption(), QStringLiteral("Next >>"));
        press(page, wizard->nextButton(page));
    }
    void exit(int page) const
    {
        QCOMPARE(wizard->exitButton(page)->Caption(), QStringLiteral("Exit Wizard"));
        press(page, wizard->exitButton(page));
    }
    // Replaces a field's text key by key, so the field's edit signals fire as they would for a
    // user.
    void type(const char *field, const QString &text) const
    {
        QLineEdit *e = wizard->field(QString::fromLatin1(field));
        // Selecting all first makes the typed keys replace the old text instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
        // keyClicks sends nothing for an empty string, so a Backspace is needed to delete the
        // selection and leave the field empty.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Backspace);
    }
};

// Scans the image row by row and returns at the first pixel that exactly matches the colour; it
// returns false for an empty image.
bool hasPixel(const QImage &image, const QColor &color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

} // namespace

// Each private slot is one Qt Test case; a slot ending in _data fills the table that the slot of
// the same name reads with QFETCH.
class TestRecordingSetupWizard : public QObject
{
    Q_OBJECT
private slots:
    void openingAndLeavingChangesNoOption_data();
    void openingAndLeavingChangesNoOption();
    void loadShowsTheOptionsInTheFields();
    void countFieldStartsAtTheCurrentCount_data();
    void countFieldStartsAtTheCurrentCount();
    void sameTimesRefusedOnlyWhereAStopTimeIsAsked_data();
    void sameTimesRefusedOnlyWhereAStopTimeIsAsked();
    void fieldsShowALoadedProfile();
    void sizeSpinnersStepBy1Then5Then10_data();
    void sizeSpinnersStepBy1Then5Then10();
    void spinnerWritesPlainNumberAsTimeText();
    void numberFieldTakesOnlyWhatTheOptionAccepts_data();
    void numberFieldTakesOnlyWhatTheOptionAccepts();
    void outputTypeChoices();
    void modesLeadToTheirPages_data();
    void modesLeadToTheirPages();
    void modePageShowsTheStopChoiceInEffect();
    void automaticStartAndStop();
    void timedRecordingAlreadyOnTakesTheNewTimes();
    void manualRecordWithAutosave();
    void fullyUnattendedWithManualStart();
    void fullyUnattendedAtATime();
    void automaticStopOnlyAtATimeLeavesTheAutostops();
    void summaryWordsAndColours();
    void directoryButtonOpensTheChooserModally();
    void comingBackKeepsTheUsersChoices();
    void everyControlHasAnAccessibleName();
    void buttonsAreSkinned();
    void openedFromTheFourPlaces();
    void optionsWindowLoadsAProfile();
};

void TestRecordingSetupWizard::openingAndLeavingChangesNoOption_data()
{
    // place picks the control that opens the wizard and leave picks the way out; both are indices
    // into the switch and if chain of the test.
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("leave");
    const char *places[] = {"wizard button", "profile button", "Options: Run Profile Wizard",
                            "Options: Save Current Profile"};
    const char *leaves[] = {"close box", "Exit Wizard on the unattended page", "Close on the summary"};
    // 4 places times 3 ways out gives 12 rows, each named after its pair, for example "wizard
    // button, close box".
    for (int p = 0; p < 4; ++p) {
        for (int l = 0; l < 3; ++l)
            QTest::addRow("%s, %s", places[p], leaves[l]) << p << l;
    }
}

// Proves that opening and leaving the wizard, by any of the twelve routes, leaves the saved
// options file byte for byte as it was.
void TestRecordingSetupWizard::openingAndLeavingChangesNoOption()
{
    QFETCH(int, place);
    QFETCH(int, leave);
    MainWindowRig rig;
    auto window = rig.make();
    window->window()->show();
    OptionsStore *o = window->options();
    // A take to be stopped by hand, and options unlike the wizard's own defaults.
    o->setOption(Opt::AutostopByLength, 0);
    o->setOption(Opt::AutostopBySize, 1);
    o->setOption(Opt::AutostopSizeMB, 123);
    o->setOption(Opt::TimedStartHour, QStringLiteral("07"));
    o->setOption(Opt::UnattendedCount, 0);
    o->setOption(Opt::Autosave, 1);
    // Saving first means the bytes captured next already hold the options set above.
    QVERIFY(o->save());
    const QString path = rig.services.programDir + u'/' + OptionsStore::optionsFileName();
    // Reads the whole options file, or an empty array if it cannot be opened; the check below
    // turns that case into a failure.
    auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    QVERIFY(!before.isEmpty());

    OptionsWindow *options = window->optionsWindow();
    // The Options window is shown on tab 8 before any place is pressed, so both Options buttons
    // are on screen.
    options->showTab(8);
    switch (place) {
    case 0:
        window->button(QStringLiteral("command9"))->click();
        break;
    case 1:
        window->button(QStringLiteral("chameleonbutton4"))->click();
        break;
    case 2:
        options->control<QAbstractButton>(OptionsControl::ProfileWizardButton)->click();
        break;
    default:
        options->control<QAbstractButton>(OptionsControl::SaveProfileButton)->click();
        break;
    }
    RecordingSetupWizard *wizard = window->setupWizard();
    QVERIFY(wizard);
    wizard->activateWindow();
    // Waiting for activation gives the wizard the same activation events a real opening would.
    QVERIFY(QTest::qWaitForWindowActive(wizard));
    // Forces the summary refresh at once instead of waiting for the wizard's timer.
    wizard->fillProfile();
    if (leave == 0) {
        wizard->close();
    } else if (leave == 1) {
        wizard->showPage(RecordingSetupWizard::UnattendedPage);
        wizard->exitButton(RecordingSetupWizard::UnattendedPage)->click();
    } else {
        wizard->showPage(RecordingSetupWizard::ProfilePage);
        wizard->closeButton()->click();
    }
    // The main window drops its wizard only after the wizard is gone, so this waits out the
    // deferred deletion.
    QTRY_VERIFY(!window->setupWizard());
    // Saving again and comparing the bytes shows that no option changed, not only the two autostop
    // flags checked after it.
    QVERIFY(o->save());
    QCOMPARE(bytes(), before);
    QCOMPARE(o->intOption(Opt::AutostopByLength), 0);
    QCOMPARE(o->intOption(Opt::AutostopBySize), 1);
    window->shutdown(false);
}

void TestRecordingSetupWizard::loadShowsTheOptionsInTheFields()
{
    Rig r;
    r.store->setOption(Opt::TimedStartHour, QStringLiteral("07"));
    r.store->setOption(Opt::AutostopSizeMB, 42);
    r.store->setOption(Opt::AutostopLengthMin, 12);
    r.open();
    QCOMPARE(r.wizard->currentPage(), 0);
    // Opening starts the refresh timer at once, firing every 500 ms.
    QVERIFY(r.wizard->Tmrfillprofile()->isActive());
    QCOMPARE(r.wizard->Tmrfillprofile()->interval(), 500);
    // "07" is 7 to the spinner, which writes 7 into its field; the option stays until Next >>.
    QCOMPARE(r.wizard->field(QStringLiteral("mk4"))->text(), QStringLiteral("7"));
    QCOMPARE(r.wizard->field(QStringLiteral("mk1"))->text(), QStringLiteral("7"));
    QCOMPARE(r.text(Opt::TimedStartHour), QStringLiteral("07"));
    // Unchanged values leave their fields' text.
    QCOMPARE(r.wizard->field(QStringLiteral("mk5"))->text(), QStringLiteral("00"));
    QCOMPARE(r.text(Opt::TimedStartMinute), QStringLiteral("00"));
    QCOMPARE(r.wizard->field(QStringLiteral("mk3"))->text(), QStringLiteral("3"));
    // The preselected stop choices are the wizard's own: autostop stays as it was.
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    // The three size fields all show the stored size and the three length fields all show the
    // stored length.
    for (const char *mk : {"mk6", "mk10", "mk12"})
        QCOMPARE(r.wizard->field(QString::fromLatin1(mk))->text(), QStringLiteral("42"));
    for (const char *mk : {"mk8", "mk11", "mk13"})
        QCOMPARE(r.wizard->field(QString::fromLatin1(mk))->text(), QStringLiteral("12"));
    // Each page's autosave label shows the default directory under the program folder.
    for (const char *label : {"Label23", "Label10", "Label22", "Label21"})
        QCOMPARE(r.wizard->label(QString::fromLatin1(label))->text(),
                 r.programDir + QStringLiteral("/autosave"));
    // The default choices and what they enable.
    QVERIFY(r.wizard->choice(QStringLiteral("optStopLength2"))->isChecked());
    QVERIFY(r.wizard->choice(QStringLiteral("optBySize4"))->isChecked());
    QVERIFY(r.wizard->choice(QStringLiteral("optStopLength5"))->isChecked());
    // With optStopLength2 checked only the length field is enabled; the size and time fields stay
    // off until their choice is picked.
    QVERIFY(r.wizard->field(QStringLiteral("mk8"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk6"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk7"))->isEnabled());
    QVERIFY(r.wizard->field(QStringLiteral("mk10"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk11"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk1"))->isEnabled()); // "Manual start" is ticked
    QVERIFY(!r.wizard->label(QStringLiteral("Label23"))->isEnabled());
    // Label22 is enabled while Label23 is not, though both show the same directory.
    QVERIFY(r.wizard->label(QStringLiteral("Label22"))->isEnabled());
}

void TestRecordingSetupWizard::countFieldStartsAtTheCurrentCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    // A count of 0 shows as 1, a count beyond the spinner's range shows as it is, and the store
    // keeps its own value until Next >>.
    QTest::newRow("none is at least one") << 0 << QStringLiteral("1");
    QTest::newRow("a few") << 7 << QStringLiteral("7");
    QTest::newRow("beyond the spinner") << 80 << QStringLiteral("80");
}

void TestRecordingSetupWizard::countFieldStartsAtTheCurrentCount()
{
    QFETCH(int, count);
    QFETCH(QString, shown);
    Rig r;
    r.store->setOption(Opt::UnattendedCount, count);
    r.open();
    QCOMPARE(r.wizard->field(QStringLiteral("mk3"))->text(), shown);
    // Opening the wizard leaves the stored count alone even when the field shows another number.
    QCOMPARE(r.store->unattendedCount(), count);
    r.wizard->showPage(RecordingSetupWizard::UnattendedPage);
    // Next >> on page 4 copies the field, so a stored 0 becomes 1 in the store.
    r.next(4);
    QCOMPARE(r.store->unattendedCount(), shown.toInt());
}

void TestRecordingSetupWizard::sameTimesRefusedOnlyWhereAStopTimeIsAsked_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("stopChoice");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("timedAfter");
    // Only page 2 with the stop-by-time choice is refused. timedAfter is 0 for both rows that
    // pass, and the page-4 row needs no stop choice.
    QTest::newRow("start and stop at a time") << 2 << QStringLiteral("optStopTime2") << true << 0;
    QTest::newRow("start at a time, stop by length") << 2 << QStringLiteral("optStopLength2") << false << 0;
    QTest::newRow("unattended from a time") << 4 << QString() << false << 0;
}

void TestRecordingSetupWizard::sameTimesRefusedOnlyWhereAStopTimeIsAsked()
{
    QFETCH(int, page);
    QFETCH(QString, stopChoice);
    QFETCH(bool, refused);
    QFETCH(int, timedAfter);
    Rig r;
    // Stop at 21:15 stored from before; the page starts at 21:15 too.
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("21"));
    r.store->setOption(Opt::TimedStopMinute, QStringLiteral("15"));
    r.store->setOption(Opt::Autosave, 0);
    r.open();
    r.wizard->showPage(page);
    if (page == 4) {
        // Manual start starts ticked on page 4; clicking it unticks it and brings in the start
        // time spinners ud1 and ud2.
        r.wizard->manualStart()->click();
        r.wizard->spinner(QStringLiteral("ud1"))->setValue(21);
        r.wizard->spinner(QStringLiteral("ud2"))->setValue(15);
    } else {
        // On page 2, ud4 and ud5 set the start; the stop spinners begin at the stored 21:15, so a
        // start of 21:15 equals the stop.
        r.click(stopChoice.toLatin1().constData());
        r.wizard->spinner(QStringLiteral("ud4"))->setValue(21);
        r.wizard->spinner(QStringLiteral("ud5"))->setValue(15);
    }
    r.next(page);
    if (refused) {
        // Exactly one prompt is shown, and it carries the wizard's same-times text.
        QCOMPARE(r.prompts.texts(), QStringList{RecordingSetupWizard::sameTimesText()});
        // The page stays and nothing of it was taken.
        QCOMPARE(r.wizard->currentPage(), page);
        QCOMPARE(r.text(Opt::TimedStartHour), QStringLiteral("00"));
        // Moved apart, the same Next >> goes on.
        r.wizard->spinner(QStringLiteral("ud7"))->setValue(45);
        r.next(page);
        QCOMPARE(r.opt(Opt::TimedRecord), 1);
        QCOMPARE(r.store->timedRecording()->TimedStopTime(), QStringLiteral("21:45"));
    } else {
        QVERIFY(r.prompts.asked.isEmpty());
        // In both rows that pass, Next >> leads straight to the profile page.
        QCOMPARE(r.wizard->currentPage(), int(RecordingSetupWizard::ProfilePage));
        QCOMPARE(r.opt(Opt::TimedRecord), timedAfter);
        r.wizard->fillProfile();
        // With TimedRecord still 0, the first summary row reads DISABLED.
        QCOMPARE(r.wizard->label(QStringLiteral("Status1"))->text(), QStringLiteral("DISABLED"));
    }
}

void TestRecordingSetupWizard::fieldsShowALoadedProfile()
{
    Rig r;
    r.store->setOption(Opt::AutostopSizeMB, 321);
    const QString path = r.root.filePath(QStringLiteral("big.vrp"));
    // The profile on disk holds 321 MB. The store is then set back to 5, so the wizard opens
    // showing 5.
    QVERIFY(RecordingProfile::save(*r.store, path));
    r.store->setOption(Opt::AutostopSizeMB, 5);
    r.open();
    QCOMPARE(r.wizard->field(QStringLiteral("mk6"))->text(), QStringLiteral("5"));
    r.wizard->showPage(RecordingSetupWizard::ProfilePage);
    // The queued file name is what the load prompt returns when the button is pressed.
    r.prompts.fileNames << path;
    r.press(6, r.wizard->loadProfileButton());
    QCOMPARE(r.store->autostopSizeMB(), 321);
    for (const char *mk : {"mk6", "mk10", "mk12"})
        QCOMPARE(r.wizard->field(QString::fromLatin1(mk))->text(), QStringLiteral("321"));
}

void TestRecordingSetupWizard::sizeSpinnersStepBy1Then5Then10_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sizeChoice");
    QTest::addColumn<int>("page");
    // Each row names a size spinner, the field it writes, the choice that enables it and its page.
    QTest::newRow("page 2") << QStringLiteral("ud8") << QStringLiteral("mk6")
                            << QStringLiteral("optStopSize2") << 2;
    QTest::newRow("page 4") << QStringLiteral("ud10") << QStringLiteral("mk10")
                            << QStringLiteral("optBySize4") << 4;
    QTest::newRow("page 5") << QStringLiteral("ud12") << QStringLiteral("mk12")
                            << QStringLiteral("optStopSize5") << 5;
}

// From 28, the up button steps by 1 below 30, by 5 up to 100, then by 10. Seventeen clicks give
// 28, 29, 30, 35, … 95, 100, 110.
void TestRecordingSetupWizard::sizeSpinnersStepBy1Then5Then10()
{
    QFETCH(QString, spinner);
    QFETCH(QString, field);
    QFETCH(QString, sizeChoice);
    QFETCH(int, page);
    Rig r;
    r.open();
    r.wizard->showPage(page);
    r.click(sizeChoice.toLatin1().constData());
    WizardSpinner *s = r.wizard->spinner(spinner);
    // setValue writes the number into the field, so the first entry of the list is the starting
    // 28.
    s->setValue(28);
    QStringList seen{r.wizard->field(field)->text()};
    for (int k = 0; k < 17; ++k) {
        s->upButton()->click();
        seen << r.wizard->field(field)->text();
    }
    QCOMPARE(seen.join(u' '), QStringLiteral("28 29 30 35 40 45 50 55 60 65 70 75 80 85 90 95 100 110"));
    // And back down: by fives to 25, then by ones again.
    s->setValue(35);
    s->downButton()->click();
    s->downButton()->click();
    QCOMPARE(r.wizard->field(field)->text(), QStringLiteral("25"));
    s->downButton()->click();
    QCOMPARE(r.wizard->field(field)->text(), QStringLiteral("24"));
    // The clicks change only the field; the store keeps 700 until this page's Next >> takes 24.
    QCOMPARE(r.store->autostopSizeMB(), 700);
    r.next(page);
    QCOMPARE(r.store->autostopSizeMB(), 24);
    // Length spinners always step by one.
    r.wizard->showPage(2);
    r.click("optStopLength2");
    WizardSpinner *length = r.wizard->spinner(QStringLiteral("ud9"));
    length->setValue(60);
    length->upButton()->click();
    r.next(2);
    QCOMPARE(r.store->autostopLengthMinutes(), 61);
}

void TestRecordingSetupWizard::spinnerWritesPlainNumberAsTimeText()
{
    Rig r;
    r.open();
    WizardSpinner *hour = r.wizard->spinner(QStringLiteral("ud4"));
    // From 6, one click up writes "7", a plain number with no leading zero.
    hour->setValue(6);
    hour->upButton()->click();
    QCOMPARE(r.wizard->field(QStringLiteral("mk4"))->text(), QStringLiteral("7"));
    // Hours and minutes are copied as typed, without a check.
    r.wizard->showPage(2);
    r.click("optStopTime2");
    // Typing "7x" into mk9 is taken unchanged as the stop minute, and the start hour comes
    // straight from the field text as "7".
    r.type("mk9", QStringLiteral("7x"));
    r.next(2);
    QCOMPARE(r.text(Opt::TimedStartHour), QStringLiteral("7"));
    QCOMPARE(r.text(Opt::TimedStopMinute), QStringLiteral("7x"));
    // The maxima are 23 for hours, 59 for minutes, 50 for ud3, 750 for sizes and 90 for lengths.
    QCOMPARE(hour->maximum(), 23);
    QCOMPARE(r.wizard->spinner(QStringLiteral("ud5"))->maximum(), 59);
    QCOMPARE(r.wizard->spinner(QStringLiteral("ud3"))->maximum(), 50);
    QCOMPARE(r.wizard->spinner(QStringLiteral("ud8"))->maximum(), 750);
    QCOMPARE(r.wizard->spinner(QStringLiteral("ud9"))->maximum(), 90);
}

void TestRecordingSetupWizard::numberFieldTakesOnlyWhatTheOptionAccepts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("size");
    // 700 is the size the store holds before Next >>. Text the option refuses, such as 0, 751,
    // words or nothing, leaves it at 700.
    QTest::newRow("a size") << QStringLiteral("12") << 12;
    // Only the leading number counts, so " 15MB" is taken as 15.
    QTest::newRow("leading number") << QStringLiteral(" 15MB") << 15;
    QTest::newRow("the largest") << QStringLiteral("750") << 750;
    QTest::newRow("above the range") << QStringLiteral("751") << 700;
    QTest::newRow("zero") << QStringLiteral("0") << 700;
    QTest::newRow("no number") << QStringLiteral("big") << 700;
    QTest::newRow("empty") << QString() << 700;
}

void TestRecordingSetupWizard::numberFieldTakesOnlyWhatTheOptionAccepts()
{
    QFETCH(QString, typed);
    QFETCH(int, size);
    Rig r;
    r.open();
    r.wizard->showPage(2);
    r.click("optStopSize2");
    // setText changes the field without key events, and it is enough for Next >> to read the
    // field.
    r.wizard->field(QStringLiteral("mk6"))->setText(typed);
    r.next(2);
    // The field keeps what was set even when the store refuses it.
    QCOMPARE(r.wizard->field(QStringLiteral("mk6"))->text(), typed);
    QCOMPARE(r.store->autostopSizeMB(), size);
}

// The output choice on page 0 sets three options at once: MP3 turns conversion and deleting WAV
// on, WAV only turns conversion off, and Both turns conversion on and deleting off.
void TestRecordingSetupWizard::outputTypeChoices()
{
    Rig r;
    r.open();
    r.store->setOption(Opt::AutoConvertMp3, 0);
    r.click("optMp3");
    r.next(0);
    QCOMPARE(r.wizard->currentPage(), 1);
    // Page 1 comes up with the manual mode chosen, which leads to page 3.
    r.press(1, r.wizard->nextButton(1)); // manual
    r.next(3);
    // Run Wizard on the profile page goes back to page 0, and the MP3 choice made earlier is still
    // checked when Next >> is pressed there again.
    r.press(6, r.wizard->runWizardButton());
    r.next(0);
    QCOMPARE(r.opt(Opt::AutoConvertMp3), 1);
    QCOMPARE(r.opt(Opt::DeleteWavAfterMp3), 1);
    QCOMPARE(r.text(Opt::OutputFormat), QStringLiteral("MP3"));
    // Exit Wizard closes the wizard, which deletes itself; the next open() builds a new one with
    // its default WAV choice.
    r.exit(1);
    QTRY_VERIFY(!r.wizard);

    // WAV afterwards turns only the conversion off.
    r.open();
    r.next(0);
    QCOMPARE(r.opt(Opt::AutoConvertMp3), 0);
    QCOMPARE(r.opt(Opt::DeleteWavAfterMp3), 1);
    QCOMPARE(r.text(Opt::OutputFormat), QStringLiteral("Wav"));
    r.exit(1);
    QTRY_VERIFY(!r.wizard);

    r.open();
    r.click("optBoth");
    r.next(0);
    QCOMPARE(r.opt(Opt::AutoConvertMp3), 1);
    QCOMPARE(r.opt(Opt::DeleteWavAfterMp3), 0);
    // Choosing both formats shows in the fourth display's third line.
    QCOMPARE(r.lcd(4, 3), QStringLiteral(" Format: Wav and MP3"));
}

void TestRecordingSetupWizard::modesLeadToTheirPages_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("autostopsAfter");
    // Only "MANUAL -" answers the stop question on this page; the others ask it on theirs.
    QTest::newRow("manual") << QStringLiteral("optManual") << 3 << 0;
    QTest::newRow("automatic start and stop") << QStringLiteral("optAutoStartStop") << 2 << 2;
    QTest::newRow("automatic stop only") << QStringLiteral("optAutoStopOnly") << 5 << 2;
    QTest::newRow("fully unattended") << QStringLiteral("optFullyUnattended") << 4 << 2;
}

void TestRecordingSetupWizard::modesLeadToTheirPages()
{
    QFETCH(QString, mode);
    QFETCH(int, page);
    QFETCH(int, autostopsAfter);
    Rig r;
    r.store->setOption(Opt::AutostopByLength, 1);
    r.store->setOption(Opt::AutostopBySize, 1);
    r.open();
    r.next(0);
    r.click(mode.toLatin1().constData());
    r.next(1);
    QCOMPARE(r.wizard->currentPage(), page);
    QCOMPARE(r.opt(Opt::AutostopByLength) + r.opt(Opt::AutostopBySize), autostopsAfter);
    // Unattended stays 0 even when the fully unattended page comes next; page 1 sets no part of
    // that mode.
    QCOMPARE(r.opt(Opt::Unattended), 0);
}

void TestRecordingSetupWizard::modePageShowsTheStopChoiceInEffect()
{
    Rig r;
    r.open();
    r.next(0);
    // The first pass through the manual mode clears both autostops, so the later page 5 cannot be
    // showing an option it inherited.
    r.next(1); // "MANUAL -": both autostops off
    r.next(3);
    r.press(6, r.wizard->runWizardButton());
    r.next(0);
    r.click("optAutoStopOnly");
    r.next(1);
    // Page 5 preselects stop by length, and Next >> there sets AutostopByLength even though the
    // manual pass had cleared it.
    QVERIFY(r.wizard->choice(QStringLiteral("optStopLength5"))->isChecked());
    r.next(5);
    QCOMPARE(r.opt(Opt::AutostopByLength), 1);
    r.wizard->fillProfile();
    QCOMPARE(r.wizard->label(QStringLiteral("Status3"))->text(), QStringLiteral("ENABLED"));
}

void TestRecordingSetupWizard::automaticStartAndStop()
{
    Rig r;
    r.open();
    // Set after the wizard is open, and cleared again by Next >> because a stop time was chosen
    // instead.
    r.store->setOption(Opt::AutostopByLength, 1);
    r.wizard->showPage(2);
    r.click("optStopTime2");
    // Choosing stop by time enables the stop time field and spinner and disables the length field.
    QVERIFY(r.wizard->field(QStringLiteral("mk7"))->isEnabled());
    QVERIFY(r.wizard->spinner(QStringLiteral("ud7"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk8"))->isEnabled());
    // ud4/ud5 give the start as 07:30 and ud6/ud7 give the stop as 07:45, which TimedRecording
    // reads back as these texts.
    r.wizard->spinner(QStringLiteral("ud4"))->setValue(7);
    r.wizard->spinner(QStringLiteral("ud5"))->setValue(30);
    r.wizard->spinner(QStringLiteral("ud6"))->setValue(7);
    r.wizard->spinner(QStringLiteral("ud7"))->setValue(45);
    r.click("optAutosaveYes2");
    QVERIFY(r.wizard->label(QStringLiteral("Label23"))->isEnabled());
    // Ticking autosave yes only enables the label; the option waits for Next >>.
    QCOMPARE(r.opt(Opt::Autosave), 0);
    r.next(2);
    QCOMPARE(r.wizard->currentPage(), 6);
    QCOMPARE(r.opt(Opt::Autosave), 1);
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    QCOMPARE(r.opt(Opt::TimedRecord), 1);
    QCOMPARE(r.store->timedRecording()->TimedStartTime(), QStringLiteral("07:30"));
    QCOMPARE(r.store->timedRecording()->TimedStopTime(), QStringLiteral("07:45"));
    QCOMPARE(r.lcd(4, 2), QStringLiteral(" Timed Record: Enabled"));

    // The size choice changes nothing until Next >>, which stops by size and starts at the time.
    r.wizard->showPage(2);
    r.click("optStopSize2");
    // Clicking the size choice changes no option; its Next >> turns stop by size on and keeps the
    // timed start.
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    QVERIFY(r.wizard->field(QStringLiteral("mk6"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk7"))->isEnabled());
    r.next(2);
    QCOMPARE(r.opt(Opt::AutostopBySize), 1);
    QCOMPARE(r.opt(Opt::TimedRecord), 1);
}

// TimedRecord already on with the start at 00:00. Next >> takes the new hours, and the stop minute
// field's unchanged "00" gives 06:00 and 08:00.
void TestRecordingSetupWizard::timedRecordingAlreadyOnTakesTheNewTimes()
{
    Rig r;
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("9"));
    r.store->setOption(Opt::TimedRecord, 1);
    QCOMPARE(r.store->timedRecording()->TimedStartTime(), QStringLiteral("00:00"));
    r.open();
    r.wizard->showPage(2);
    r.click("optStopTime2");
    r.wizard->spinner(QStringLiteral("ud4"))->setValue(6);
    r.wizard->spinner(QStringLiteral("ud6"))->setValue(8);
    r.next(2);
    QCOMPARE(r.opt(Opt::TimedRecord), 1);
    QCOMPARE(r.store->timedRecording()->TimedStartTime(), QStringLiteral("06:00"));
    QCOMPARE(r.store->timedRecording()->TimedStopTime(), QStringLiteral("08:00"));
}

void TestRecordingSetupWizard::manualRecordWithAutosave()
{
    Rig r;
    // Timed recording starts on, so the test can see the manual path turn it off.
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("1"));
    r.store->setOption(Opt::TimedRecord, 1);
    r.open();
    r.next(0);
    r.next(1);
    QCOMPARE(r.wizard->currentPage(), 3);
    r.click("optAutosaveYes3");
    QVERIFY(r.wizard->label(QStringLiteral("Label10"))->isEnabled());
    r.next(3);
    QCOMPARE(r.opt(Opt::Autosave), 1);
    QCOMPARE(r.opt(Opt::TimedRecord), 0);
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    // The third display's second and third lines show autosave on and autostop off.
    QCOMPARE(r.lcd(3, 2), QStringLiteral(" Autosave: Enabled"));
    QCOMPARE(r.lcd(3, 3), QStringLiteral(" Autostop: Disabled"));
}

void TestRecordingSetupWizard::fullyUnattendedWithManualStart()
{
    Rig r;
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("1"));
    r.store->setOption(Opt::TimedRecord, 1);
    r.open();
    r.wizard->showPage(4);
    // Manual start is ticked when page 4 opens, so no start time is taken and TimedRecord goes
    // off.
    QVERIFY(r.wizard->manualStart()->isChecked());
    r.click("optByLength4");
    QVERIFY(r.wizard->field(QStringLiteral("mk11"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk10"))->isEnabled());
    // Five minutes and four recordings typed here are what Next >> puts into the store.
    r.type("mk11", QStringLiteral("5"));
    r.type("mk3", QStringLiteral("4"));
    r.next(4);
    QCOMPARE(r.wizard->currentPage(), 6);
    QCOMPARE(r.opt(Opt::TimedRecord), 0);
    QCOMPARE(r.opt(Opt::Unattended), 1);
    QCOMPARE(r.opt(Opt::Autosave), 1);
    QCOMPARE(r.opt(Opt::AutostopByLength), 1);
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    QCOMPARE(r.store->autostopLengthMinutes(), 5);
    QCOMPARE(r.store->unattendedCount(), 4);
    // No prompt is raised on this path.
    QVERIFY(r.prompts.asked.isEmpty());
}

void TestRecordingSetupWizard::fullyUnattendedAtATime()
{
    Rig r;
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("23"));
    r.open();
    r.wizard->showPage(4);
    // Unticking manual start enables the start fields. ud1 at 21 and "15" typed into mk2 give a
    // start of 21:15.
    r.wizard->manualStart()->click();
    QVERIFY(r.wizard->field(QStringLiteral("mk1"))->isEnabled());
    r.wizard->spinner(QStringLiteral("ud1"))->setValue(21);
    r.type("mk2", QStringLiteral("15"));
    r.next(4);
    QCOMPARE(r.opt(Opt::TimedRecord), 1);
    QCOMPARE(r.store->timedRecording()->TimedStartTime(), QStringLiteral("21:15"));
    // AutostopBySize ends on because page 4's preselected stop choice is by size.
    QCOMPARE(r.opt(Opt::AutostopBySize), 1);
    // The untouched count field shows the count, and is copied as it stands.
    QCOMPARE(r.store->unattendedCount(), 3);
    QCOMPARE(r.opt(Opt::Unattended), 1);
}

void TestRecordingSetupWizard::automaticStopOnlyAtATimeLeavesTheAutostops()
{
    Rig r;
    r.store->setOption(Opt::TimedStopHour, QStringLiteral("1"));
    r.store->setOption(Opt::TimedRecord, 1);
    r.store->setOption(Opt::AutostopBySize, 1);
    r.open();
    // On page 5 the last choice, stop by time, wins over stop by length clicked before it.
    r.wizard->showPage(5);
    r.click("optStopLength5");
    r.click("optStopTime5");
    QVERIFY(r.wizard->field(QStringLiteral("mk14"))->isEnabled());
    QVERIFY(!r.wizard->field(QStringLiteral("mk12"))->isEnabled());
    r.next(5);
    // Next >> turns TimedRecord off and leaves AutostopBySize on as it was before, while stop by
    // length stays off.
    QCOMPARE(r.opt(Opt::TimedRecord), 0);
    QCOMPARE(r.opt(Opt::AutostopBySize), 1);
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
}

void TestRecordingSetupWizard::summaryWordsAndColours()
{
    Rig r;
    r.store->setOption(Opt::Autosave, 1);
    r.store->setOption(Opt::AutoConvertMp3, 1);
    r.store->setOption(Opt::DeleteWavAfterMp3, 0);
    r.store->setOption(Opt::AutostopByLength, 1);
    r.open();
    r.wizard->resize(600, 480);
    r.wizard->showPage(6);
    // Before the first refresh, the type label still shows WAV although the store asks for WAV and
    // MP3.
    QCOMPARE(r.wizard->label(QStringLiteral("OutputFiletype"))->text(), QStringLiteral("WAV"));
    // The refresh comes by itself.
    QTRY_COMPARE_WITH_TIMEOUT(r.wizard->label(QStringLiteral("OutputFiletype"))->text(),
                              QStringLiteral("Wav and MP3"), 2000);

    struct Row {
        int row;
        bool on;
        QStringList details;
    };
    const QString dir = r.programDir + QStringLiteral("/autosave");
    const QColor black(0, 0, 0);
    const QColor red(255, 0, 0);
    QCOMPARE(QColor::fromRgb(RecordingSetupWizard::EnabledWordColor), black);
    QCOMPARE(QColor::fromRgb(RecordingSetupWizard::DisabledWordColor), red);
    // Rows 3 and 6 are on, because stop by length and autosave were set before opening. Row 3
    // shows the default 60 minutes and row 6 shows the directory heading.
    const Row rows[] = {
        {1, false, {}}, {2, false, {}}, {3, true, {QStringLiteral(" 60 Min")}},
        {4, false, {}}, {5, false, {}}, {6, true, {QStringLiteral("Autosave directory:")}},
    };
    for (const Row &row : rows) {
        QLabel *status = r.wizard->label(QStringLiteral("Status%1").arg(row.row));
        QCOMPARE(status->text(), row.on ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
        // The word's own pixels: black when on, red when off.
        const QImage image = status->grab().toImage();
        QVERIFY2(hasPixel(image, row.on ? black : red), qPrintable(status->text()));
        QVERIFY(!hasPixel(image, row.on ? red : black));
        // A row's detail label is visible only while the row is on.
        QLabel *detail = r.wizard->label(QStringLiteral("Detail%1_0").arg(row.row));
        QCOMPARE(detail->isVisible(), row.on);
        if (row.on)
            QCOMPARE(detail->text(), row.details.first());
    }
    QLabel *dirLine = r.wizard->label(QStringLiteral("AutosaveDirectoryLine"));
    QVERIFY(dirLine->isVisible());
    // The directory line shows the autosave directory after one leading space.
    QCOMPARE(dirLine->text(), u' ' + dir);

    // The next refresh follows the store, whatever changed it.
    r.store->setOption(Opt::UnattendedCount, 7);
    r.store->setOption(Opt::Unattended, 1);
    r.store->setOption(Opt::TimedStartHour, QStringLiteral("8"));
    r.store->setOption(Opt::TimedRecord, 1);
    r.store->setOption(Opt::Autosave, 0);
    r.store->setOption(Opt::DeleteWavAfterMp3, 1);
    r.wizard->fillProfile();
    QCOMPARE(r.wizard->label(QStringLiteral("Status5"))->text(), QStringLiteral("ENABLED"));
    QCOMPARE(r.wizard->label(QStringLiteral("Detail5_0"))->text(),
             QStringLiteral(" 7 recordings are to be created"));
    // The start time is shown as hour and minute labels: the stored "8" and the default "00".
    QCOMPARE(r.wizard->label(QStringLiteral("Detail1_0"))->text(), QStringLiteral("8"));
    QCOMPARE(r.wizard->label(QStringLiteral("Detail1_1"))->text(), QStringLiteral("00"));
    QVERIFY(r.wizard->label(QStringLiteral("Detail2_0"))->isVisible());
    QCOMPARE(r.wizard->label(QStringLiteral("Status6"))->text(), QStringLiteral("DISABLED"));
    QVERIFY(!dirLine->isVisible());
    // With conversion on and deleting WAV on, the type reads "MP3 Only".
    QCOMPARE(r.wizard->label(QStringLiteral("OutputFiletype"))->text(), QStringLiteral("MP3 Only"));
}

void TestRecordingSetupWizard::directoryButtonOpensTheChooserModally()
{
    Rig r;
    r.open();
    r.store->setOption(Opt::AutosaveDir, r.root.path());
    r.wizard->showPage(4);
    QString title;
    bool modal = false;
    QWidget *owner = nullptr;
    // browse->click() blocks in the chooser's modal loop, so this zero-delay timer runs inside
    // that loop. It records the chooser's title, modality and owner, then presses Select to end
    // it.
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<AutosaveDirectoryChooser *>(QApplication::activeModalWidget());
        // The chooser must be the active modal widget at that moment; otherwise the lambda stops
        // at this check.
        QVERIFY(chooser);
        title = chooser->windowTitle();
        modal = chooser->isModal();
        owner = chooser->parentWidget();
        chooser->selectButton()->click();
    });
    auto *browse = r.wizard->findChild<chameleonButton *>(QStringLiteral("BrowseLabel22"));
    // Type 4 is the look that buttonsAreSkinned also expects for this button.
    QCOMPARE(browse->ButtonType(), 4);
    browse->click();
    QCOMPARE(title, QStringLiteral("Choose Autosave Directory"));
    QVERIFY(modal);
    QCOMPARE(owner, r.wizard.data());
    const QString chosen = r.programDir + QStringLiteral("/autosave");
    // After Select the store holds programDir/autosave, and the four directory labels show it.
    QCOMPARE(r.text(Opt::AutosaveDir), chosen);
    for (const char *label : {"Label23", "Label10", "Label22", "Label21"})
        QCOMPARE(r.wizard->label(QString::fromLatin1(label))->text(), chosen);
}

void TestRecordingSetupWizard::comingBackKeepsTheUsersChoices()
{
    Rig r;
    r.open();
    // The wizard must hold activation first, so giving it back later counts as a return.
    r.wizard->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.wizard));
    r.next(0);
    r.next(1); // "MANUAL -" turns both autostops off
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
    r.click("optAutosaveYes3");
    // Another window of the program (the directory window, the Options window) takes the
    // activation and gives it back.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Changed while another window is active; on return the wizard shows the new directory.
    r.store->setOption(Opt::AutosaveDir, r.root.path());
    r.wizard->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.wizard));
    QCOMPARE(r.wizard->label(QStringLiteral("Label10"))->text(), r.root.path());
    r.next(3);
    // A take meant to be stopped by hand is not autostopped.
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
    QCOMPARE(r.opt(Opt::AutostopBySize), 0);
    QCOMPARE(r.opt(Opt::Autosave), 1);

    // A stop condition chosen on page 5 stays chosen too.
    r.wizard->showPage(5);
    r.click("optStopSize5");
    // Text set but not yet taken by any Next >>.
    r.wizard->field(QStringLiteral("mk4"))->setText(QStringLiteral("9"));
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Meanwhile the Options window moves the size target: the fields show it on return.
    r.store->setOption(Opt::AutostopSizeMB, 250);
    r.wizard->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(r.wizard));
    QVERIFY(r.wizard->choice(QStringLiteral("optStopSize5"))->isChecked());
    QCOMPARE(r.wizard->field(QStringLiteral("mk12"))->text(), QStringLiteral("250"));
    // What was typed here and not yet taken stays typed.
    QCOMPARE(r.wizard->field(QStringLiteral("mk4"))->text(), QStringLiteral("9"));
    r.next(5);
    // Page 5's Next >> takes 250 from the refreshed field.
    QCOMPARE(r.store->autostopSizeMB(), 250);
    QCOMPARE(r.opt(Opt::AutostopBySize), 1);
    QCOMPARE(r.opt(Opt::AutostopByLength), 0);
}

void TestRecordingSetupWizard::everyControlHasAnAccessibleName()
{
    Rig r;
    r.open();
    const QList<QWidget *> widgets = r.wizard->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // Only widgets reachable by Tab, and every button whatever its focus policy, need a name.
        if (!(w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractButton *>(w))
            continue;
        // A button may be named by its text; any other widget needs an accessible name.
        const QString name = w->accessibleName().isEmpty() ? (qobject_cast<QAbstractButton *>(w)
                                                                  ? qobject_cast<QAbstractButton *>(w)->text()
                                                                  : QString())
                                                           : w->accessibleName();
        // The failure message names the window's class and the widget's object name.
        QVERIFY2(!name.trimmed().isEmpty(),
                 qPrintable(w->window()->metaObject()->className() + QStringLiteral(" ") + w->objectName()));
    }
}

void TestRecordingSetupWizard::buttonsAreSkinned()
{
    using SkinnedButtons::Look;
    Rig r;
    r.open();
    // The unattended page's "..." is the flat directory button; every other one the XP face.
    SkinnedButtons::verify(r.wizard, Look::chameleonLook(3, 1),
                           {{QStringLiteral("BrowseLabel22"), Look::chameleonLook(4, 1)}});
    r.wizard->activateWindow();
    const QList<QAbstractButton *> buttons = SkinnedButtons::pushButtons(r.wizard);
    // Records the drawn states of the first visible push button only, under the name of page 0.
    for (QAbstractButton *b : buttons) {
        if (b->isVisible()) {
            SkinnedButtons::saveStates(r.wizard, b, QStringLiteral("setup-wizard-page0"));
            break;
        }
    }
}

void TestRecordingSetupWizard::openedFromTheFourPlaces()
{
    MainWindowRig rig;
    auto window = rig.make();
    window->window()->show();
    OptionsWindow *options = window->optionsWindow();
    // Each place is a control to press and the page the wizard must open on: 0 for the two wizard
    // buttons, 6 for the two profile buttons.
    struct Place {
        std::function<void()> press;
        int page;
    };
    const Place places[] = {
        {[&] { window->button(QStringLiteral("command9"))->click(); }, 0},
        {[&] { window->button(QStringLiteral("chameleonbutton4"))->click(); }, 6},
        {[&] { options->findChild<QAbstractButton *>(QStringLiteral("ProfileWizardButton"))->click(); }, 0},
        {[&] { options->findChild<QAbstractButton *>(QStringLiteral("SaveProfileButton"))->click(); }, 6},
    };
    for (const Place &place : places) {
        // The Options window is shown again each round, since opening the wizard hides it.
        options->showTab(8);
        QVERIFY(options->isVisible());
        place.press();
        RecordingSetupWizard *wizard = window->setupWizard();
        QVERIFY(wizard);
        QVERIFY(wizard->isVisible());
        // The wizard is not modal, and it takes the Options window's place on screen.
        QVERIFY(!wizard->isModal());
        QCOMPARE(wizard->currentPage(), place.page);
        QVERIFY(!options->isVisible());
        wizard->close();
        // Each round waits until the main window has dropped the closed wizard, so the next press
        // opens a new one.
        QTRY_VERIFY(!window->setupWizard());
    }
    // The open wizard keeps its page when asked for again; the profile button selects page 6.
    window->button(QStringLiteral("command9"))->click();
    window->setupWizard()->showPage(3);
    window->button(QStringLiteral("command9"))->click();
    QCOMPARE(window->setupWizard()->currentPage(), 3);
    window->button(QStringLiteral("chameleonbutton4"))->click();
    QCOMPARE(window->setupWizard()->currentPage(), 6);
    // The Options window still offers loading a profile after the wizard has been used.
    QVERIFY(options->isCommandAvailable(OptionsWindow::Command::LoadProfile));
    window->shutdown(false);
}

void TestRecordingSetupWizard::optionsWindowLoadsAProfile()
{
    MainWindowRig rig;
    auto window = rig.make();
    OptionsStore *o = window->options();
    o->setOption(Opt::AutostopSizeMB, 321);
    o->setOption(Opt::AutostopBySize, 1);
    // The profile is saved with 321 MB and stop by size, then the store is set back to 5 and off,
    // so the load has something to change.
    const QString path = rig.dir.filePath(QStringLiteral("shared.vrp"));
    QVERIFY(RecordingProfile::save(*o, path));
    o->setOption(Opt::AutostopSizeMB, 5);
    o->setOption(Opt::AutostopBySize, 0);

    OptionsWindow *options = window->optionsWindow();
    options->showTab(8);
    rig.prompts.fileNames << path;
    options->findChild<QAbstractButton *>(QStringLiteral("LoadProfileButton"))->click();
    // The load prompt opens in the program's profiles folder, which exists as a directory after
    // the load.
    QCOMPARE(rig.prompts.asked.last().directory, rig.services.programDir + QStringLiteral("/profiles"));
    QVERIFY(QFileInfo(rig.services.programDir + QStringLiteral("/profiles")).isDir());
    // The loaded file's path is remembered as the current profile path.
    QCOMPARE(RecordingProfile::profilePath(), path);
    QCOMPARE(o->autostopSizeMB(), 321);
    QCOMPARE(o->intOption(Opt::AutostopBySize), 1);
    // The third display's third line shows the loaded stop by size with its 321 MB.
    QCOMPARE(window->statusPanel()->LCD3()->lineText(3), QStringLiteral(" Autostop: Enabled - 321MB"));
    // Loading neither shows nor hides the Options window.
    QVERIFY(options->isVisible());
    window->shutdown(false);
}

// QTEST_MAIN provides main() with a QApplication. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestRecordingSetupWizard)
#include "tst_recordingsetupwizard.moc"
