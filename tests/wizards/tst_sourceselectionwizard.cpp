/*
 * Drives the recording source selection wizard through SourceWizardOpener on fakes and checks what
 * a user would see and cause. WizardRig fills a SourceWizardServices with scripted prompts, a fake
 * desktop, a fake sound player, a temporary program folder and a factory that builds
 * FakeSoundSources, then makes the opener under an owner widget. Each test opens the wizard
 * through the rig and clicks named buttons to move from page S to page M or O. It then checks
 * texts, screenshot windows, mixer failures, the test sound, or the input list built from the fake
 * sources. The sources factory runs only when a page with a list is shown, so rig.sources stays
 * null while the wizard is on page S.
 */
#include "platform/desktop/mixerlauncher.h"
#include "wizards/inputlist.h"
#include "wizards/screenshotwindow.h"
#include "wizards/screenshotwindows.h"
#include "wizards/sourceselectionwizard.h"
#include "wizards/sourcewizardopener.h"
#include "wizards/testsound.h"

#include "controls/systemcolors.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakemixer.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/fakesoundsources.h"
#include "fakes/scriptedprompts.h"
#include "fakes/skinnedbuttons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Page = SourceSelectionWizard::Page;
using Shot = ScreenshotWindows::Shot;

namespace {

// The wizard as the main window opens it, on fakes: the inputs are a microphone, the monitor of
// the speakers and a source without a description.
struct WizardRig {
    // The opener is made last, once every field of services points at the rig's own members,
    // because it is handed services when it is built; serverAbsentOrRefusing remakes it after
    // changing soundSources for the same reason.
    WizardRig()
    {
        services.prompts = &prompts;
        services.desktop = &desktop;
        services.soundPlayer = &player;
        services.programDir = dir.path();
        // Each call builds a fresh FakeSoundSources and hands ownership to the caller; the
        // QPointer in sources tracks it so that it reads null once the wizard side deletes it, and
        // sourcesMade counts the calls.
        services.soundSources = [this] {
            auto made = std::make_unique<FakeSoundSources>();
            // Three inputs in this order: a monitor of "Speakers", the microphone, and "bare" with
            // an empty description, which the list labels by its source name.
            made->list = {FakeSoundSources::input("speakers.monitor", "Monitor of Speakers", "Speakers"),
                          FakeSoundSources::input("mic", "Built-in Microphone"),
                          FakeSoundSources::input("bare", QString())};
            // "mic" is the server's current input, so "Built-in Microphone" is the row the lists
            // mark as in use until a test changes it.
            made->current = "mic";
            sources = made.get();
            ++sourcesMade;
            return made;
        };
        opener = std::make_unique<SourceWizardOpener>(services, &owner);
    }

    // A second call while a wizard is open returns that same wizard rather than a new one.
    SourceSelectionWizard *open() { return opener->open(); }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FakeDesktop desktop;
    FakeSoundPlayer player;
    QPointer<FakeSoundSources> sources;
    // Stays 0 while only page S has been shown; inputsListedPerPageAndTheDefaultMarked relies on
    // this.
    int sourcesMade = 0;
    SourceWizardServices services;
    // Parent of the wizard and of the screenshot windows, so findChildren on it counts how many of
    // each exist.
    QWidget owner;
    std::unique_ptr<SourceWizardOpener> opener;
};

// Page S and M map to their own names; any other page falls through to "pageO".
QWidget *pageWidget(SourceSelectionWizard *wizard, Page page)
{
    const char *name = page == Page::S ? "pageS" : page == Page::M ? "pageM" : "pageO";
    return wizard->findChild<QWidget *>(QString::fromLatin1(name));
}

// findChildren is recursive, so labels nested in group boxes are collected too; the order does not
// matter because callers only test containment.
QStringList labelTexts(QWidget *page)
{
    QStringList texts;
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (const QLabel *label : labels)
        texts << label->text();
    return texts;
}

// Same as labelTexts but for every descendant button's caption, including hidden ones.
QStringList buttonCaptions(QWidget *page)
{
    QStringList captions;
    const QList<QAbstractButton *> buttons = page->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons)
        captions << button->text();
    return captions;
}

// A bool adds 0 or 1, so this counts top-level widgets with the name whose window is visible; a
// hidden wizard that still exists is not counted.
int windowsNamed(const QString &objectName)
{
    int count = 0;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows)
        count += w->objectName() == objectName && w->window()->isVisible();
    return count;
}

} // namespace

class TestSourceSelectionWizard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesShowTheirTexts_data();
    void pagesShowTheirTexts();
    void closingAndOpeningAgainStartsOnPageS_data();
    void closingAndOpeningAgainStartsOnPageS();
    void openingWhileOpenBringsTheSameWizard();
    void redButtonsShowTheirScreenshotWindow_data();
    void redButtonsShowTheirScreenshotWindow();
    void screenshotWindowsOutliveTheWizard();
    void buttonsAreSkinned();
    void failedMixerRevealsOnlyThatPagesButton_data();
    void failedMixerRevealsOnlyThatPagesButton();
    void mixerThatComesUpShowsNothing();
    void getMixerOpensTheInstallPage();
    void playTestSoundPlaysTheProgramFoldersFile();
    void testSoundIsInstalledUnlessThere();

    void inputLabels_data();
    void inputLabels();
    void inputsListedPerPageAndTheDefaultMarked();
    void useThisInputMakesItTheDefault();
    void listFollowsInputsThatComeAndGo();
    void levelsMoveAndFallBack();
    void serverAbsentOrRefusing();
};

void TestSourceSelectionWizard::initTestCase()
{
    // Registered once for the whole run, before any row opens a wizard that loads its pictures.
    Q_INIT_RESOURCE(vorlin); // the pictures and the chime, as main() does
}

// Texts are compared exactly, leading and trailing spaces and spelling included, but only by
// containment, so a page may carry more labels or buttons than a row lists.
void TestSourceSelectionWizard::pagesShowTheirTexts_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("S")
        << int(Page::S)
        << QStringList{"This wizard will verify that your soundcard is setup to record. If you know how to "
                       "configure your soundcards mixer for recording you may exit this wizard, otherwise "
                       "please continue below...",
                       "Please select which source you wish to record:",
                       "Select if you are wishing to record directly through your Microphone",
                       "Select if you are wishing to record from any source other than Microphone such as:",
                       "Internet Broadcasts",
                       "Audio From Games",
                       "Streaming Media"}
        << QStringList{"I know how to setup my soundcard. Exit this wizard.", "Microphone",
                       "Internet Broadcast / Other"};
    QTest::newRow("M")
        << int(Page::M)
        << QStringList{"Please click the red buttons for more information.",
                       "Click the button to the left to open the recording panel.",
                       "Ensure that ONLY the Mic checkbox is selected.",
                       " If you cannot see the Mic channel you may need to add it to your mixer panel by "
                       "selecting Options>Properties and enabling it's checkbox.",
                       "Ensure this slider control for the Microphone is around half way up the scale. You "
                       "will need to adjust this later if your recording is too quiet or distorted.",
                       "When you speak into your microphone,  you should now see the recording meters "
                       "moving on the interface. You can change your recording source / level at anytime "
                       "in the future by pressing the 'Mixer' button on the main interface. ",
                       "You are now ready to record."}
        << QStringList{"Open Mixer", "Finish", "Get pavucontrol"};
    QTest::newRow("O")
        << int(Page::O)
        << QStringList{"Please click the red buttons for a screenshot of the appropriate step.",
                       "1",
                       "2",
                       "3",
                       "4",
                       "Click the button to open the mixer panel.",
                       "Enable the checkbox for the 'Wave Out Mix' channel. Depending on your soundcard, "
                       "the Wave Out Mix' channel may also be labelled Mix, Mixer, PC Out, Stereo Mix or "
                       "Wave",
                       "If you cannot see one of these channels you may need to add it to your mixer panel "
                       "by selecting Options>Properties and enabling it's checkbox.",
                       "Ensure the slider control for this channel is around half way up the scale. You "
                       "will need to adjust this later if your recording is too quiet or distorted.",
                       "Click the button to play the test sound.",
                       "You should now see the recording meters moving on the top right of the main "
                       "interface. You can change your recording source / level at anytime in the future "
                       "by pressing the 'Mixer' button on the main interface. "}
        << QStringList{"Open Mixer", "Play Test Sound", "Finish", "Get pavucontrol"};
}

// Row order of work: open on page S, click the choice that leads to the row's page, then check
// that page's widget alone so texts of the other pages cannot satisfy the check.
void TestSourceSelectionWizard::pagesShowTheirTexts()
{
    QFETCH(int, page);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, buttons);
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    QCOMPARE(wizard->windowTitle(), QStringLiteral(" Recording Source Selection Wizard"));
    QCOMPARE(wizard->currentPage(), Page::S);
    if (Page(page) == Page::M)
        wizard->button("microphone")->click();
    else if (Page(page) == Page::O)
        wizard->button("otherSource")->click();
    QCOMPARE(wizard->currentPage(), Page(page));

    QWidget *shown = pageWidget(wizard, Page(page));
    const QStringList labels = labelTexts(shown);
    for (const QString &text : std::as_const(texts))
        QVERIFY2(labels.contains(text), qPrintable("missing: \"" + text + "\""));
    const QStringList captions = buttonCaptions(shown);
    for (const QString &caption : std::as_const(buttons))
        QVERIFY2(captions.contains(caption), qPrintable("missing button: \"" + caption + "\""));
    // Page S must also hold a container whose "title" property matches; reading it as a property
    // accepts any widget type that has a title.
    if (Page(page) == Page::S) {
        const QList<QWidget *> groups = shown->findChildren<QWidget *>();
        QVERIFY(std::any_of(groups.begin(), groups.end(), [](QWidget *w) {
            return w->property("title").toString() == QLatin1String("Select Which Source You Wish To Record");
        }));
    }
}

// An empty choice keeps the wizard on page S; an empty closer closes it through the window's
// close() instead of a button.
void TestSourceSelectionWizard::closingAndOpeningAgainStartsOnPageS_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("closer");
    QTest::newRow("exit on page S") << QString() << "exitWizard";
    QTest::newRow("Finish on page M") << "microphone"
                                      << "finishM";
    QTest::newRow("Finish on page O") << "otherSource"
                                      << "finishO";
    QTest::newRow("close box on page O") << "otherSource" << QString();
}

void TestSourceSelectionWizard::closingAndOpeningAgainStartsOnPageS()
{
    QFETCH(QString, choice);
    QFETCH(QString, closer);
    WizardRig rig;
    QPointer<SourceSelectionWizard> wizard = rig.open();
    if (!choice.isEmpty())
        wizard->button(choice)->click();
    // A failed mixer shows a button that a new wizard must not show.
    FakeMixer missing(FakeMixer::Kind::Missing);
    // On M or O the page's Open Mixer is clicked with the mixer missing, and the wait for the
    // single prompt ensures that page's Get button has been revealed before closing.
    if (!choice.isEmpty()) {
        wizard->button(choice == "microphone" ? "openMixerM" : "openMixerO")->click();
        QTRY_COMPARE(rig.prompts.asked.size(), 1);
    }
    if (closer.isEmpty())
        wizard->close();
    else
        wizard->button(closer)->click();
    // The QPointer going null shows the wizard was deleted, not just hidden, and the opener no
    // longer holds it.
    QTRY_VERIFY(!wizard);
    QVERIFY(!rig.opener->wizard());

    // The new wizard must start on S with both Get buttons hidden, even though the closed one had
    // revealed one.
    SourceSelectionWizard *again = rig.open();
    QCOMPARE(again->currentPage(), Page::S);
    QVERIFY(again->isVisible());
    QVERIFY(again->button("getMixerM")->isHidden());
    QVERIFY(again->button("getMixerO")->isHidden());
}

// Opening twice must give the same object, keep its page O, and leave exactly one visible
// top-level wizard and one wizard child of the owner.
void TestSourceSelectionWizard::openingWhileOpenBringsTheSameWizard()
{
    WizardRig rig;
    SourceSelectionWizard *first = rig.open();
    first->button("otherSource")->click();
    QCOMPARE(rig.open(), first);
    QCOMPARE(first->currentPage(), Page::O);
    QCOMPARE(windowsNamed("SourceSelectionWizard"), 1);
    QCOMPARE(rig.owner.findChildren<SourceSelectionWizard *>().size(), 1);
}

// Both pages' levels buttons map to the same Shot::Levels, while source and properties have a shot
// per page.
void TestSourceSelectionWizard::redButtonsShowTheirScreenshotWindow_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shot");
    QTest::addColumn<QString>("title");
    QTest::newRow("M source") << "microphone"
                              << "sourceScreenshotM" << int(Shot::MicrophoneSource)
                              << "Recording Source Screenshot";
    QTest::newRow("M properties") << "microphone"
                                  << "propertiesScreenshotM" << int(Shot::MicrophoneProperties)
                                  << "Recording Properties Screenshot";
    QTest::newRow("M levels") << "microphone"
                              << "levelsScreenshotM" << int(Shot::Levels) << "Recording Levels Screenshot";
    QTest::newRow("O source") << "otherSource"
                              << "sourceScreenshotO" << int(Shot::MixSource) << "Recording Source Screenshot";
    QTest::newRow("O properties") << "otherSource"
                                  << "propertiesScreenshotO" << int(Shot::MixProperties)
                                  << "Recording Properties Screenshot";
    QTest::newRow("O levels") << "otherSource"
                              << "levelsScreenshotO" << int(Shot::Levels) << "Recording Levels Screenshot";
}

void TestSourceSelectionWizard::redButtonsShowTheirScreenshotWindow()
{
    QFETCH(QString, choice);
    QFETCH(QString, button);
    QFETCH(int, shot);
    QFETCH(QString, title);
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button(choice)->click();
    // Waiting for exposure lets the button report itself visible and gives grab() a laid-out
    // widget of its real size.
    QVERIFY(QTest::qWaitForWindowExposed(wizard));

    QAbstractButton *red = wizard->button(button);
    QVERIFY(red->isVisible());
    QVERIFY(red->text().isEmpty());
    QCOMPARE(red->size(), QSize(25, 25));
    // A red face (the XP face shades it a little).
    const QColor face = red->grab().toImage().pixelColor(12, 12);
    QVERIFY2(face.red() > 200 && face.green() < 64 && face.blue() < 64, qPrintable(face.name()));

    red->click();
    // The window is looked up by its shot in the opener's screenshots; the QPointer is used later
    // to see it deleted after closing.
    QPointer<ScreenshotWindow> window = rig.opener->screenshots()->window(Shot(shot));
    QVERIFY(window);
    QVERIFY(window->window()->isVisible());
    QVERIFY(window->window()->isWindow());
    QCOMPARE(window->window()->windowTitle(), title);
    QCOMPARE(window->explanation(), ScreenshotWindows::explanation(Shot(shot)));
    QVERIFY(window->hasPicture());
    // The whole explanation shows under the picture, however it wraps.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *text = window->window()->findChild<QLabel *>("explanation");
    // The explanation label must be at least as tall as its wrapped text needs at its current
    // width, and at least as wide as the picture above it.
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    QVERIFY(text->width() >= window->window()->findChild<QLabel *>("picture")->pixmap().width());

    // Asked again while open: the same window comes forward, no second one appears.
    red->click();
    QCOMPARE(rig.opener->screenshots()->window(Shot(shot)), window.data());
    QCOMPARE(rig.owner.findChildren<ScreenshotWindow *>().size(), 1);

    // Closing deletes the window while the wizard stays; a further click must then make and show a
    // fresh window for the shot.
    window->window()->findChild<QAbstractButton *>("closeWindow")->click();
    QTRY_VERIFY(!window);
    QVERIFY(wizard->isVisible());
    red->click();
    QVERIFY(rig.opener->screenshots()->window(Shot(shot))->isVisible());
}

// The screenshot window is kept by the opener's screenshots, not by the wizard, so finishing the
// wizard leaves it open and a later wizard reuses it.
void TestSourceSelectionWizard::screenshotWindowsOutliveTheWizard()
{
    WizardRig rig;
    QPointer<SourceSelectionWizard> wizard = rig.open();
    wizard->button("microphone")->click();
    wizard->button("levelsScreenshotM")->click();
    QPointer<ScreenshotWindow> levels = rig.opener->screenshots()->window(Shot::Levels);
    wizard->button("finishM")->click();
    QTRY_VERIFY(!wizard);
    QVERIFY(levels && levels->isVisible());

    // The other page's red button for the same picture brings that very window forward.
    SourceSelectionWizard *again = rig.open();
    again->button("otherSource")->click();
    again->button("levelsScreenshotO")->click();
    QCOMPARE(rig.opener->screenshots()->window(Shot::Levels), levels.data());
    QCOMPARE(rig.owner.findChildren<ScreenshotWindow *>().size(), 1);
}

// present false runs with no mixer at all; true runs a mixer that exits with status 1; both must
// lead to the same message and button.
void TestSourceSelectionWizard::failedMixerRevealsOnlyThatPagesButton_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("present");
    QTest::newRow("M, mixer missing") << "microphone" << false;
    QTest::newRow("M, mixer exits with an error") << "microphone" << true;
    QTest::newRow("O, mixer missing") << "otherSource" << false;
    QTest::newRow("O, mixer exits with an error") << "otherSource" << true;
}

void TestSourceSelectionWizard::failedMixerRevealsOnlyThatPagesButton()
{
    QFETCH(QString, choice);
    QFETCH(bool, present);
    // exitWith("1") is set in both cases; it takes effect only when the mixer is present.
    FakeMixer mixer(present ? FakeMixer::Kind::Present : FakeMixer::Kind::Missing);
    mixer.exitWith("1");
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button(choice)->click();
    const bool onM = choice == "microphone";
    QAbstractButton *own = wizard->button(onM ? "getMixerM" : "getMixerO");
    QAbstractButton *other = wizard->button(onM ? "getMixerO" : "getMixerM");
    // Checked before the click so the later check proves the failure itself revealed the button.
    QVERIFY(own->isHidden());

    wizard->button(onM ? "openMixerM" : "openMixerO")->click();
    QTRY_COMPARE(rig.prompts.asked.size(), 1);
    QCOMPARE(rig.prompts.asked[0].kind, QStringLiteral("message"));
    QCOMPARE(rig.prompts.asked[0].icon, Prompts::Icon::Information);
    QCOMPARE(rig.prompts.asked[0].text, QStringLiteral("Could not open the Mixer. Please click the button on "
                                                       "the bottom left to install pavucontrol"));
    QVERIFY(!own->isHidden());
    QVERIFY(own->isVisible());
    QCOMPARE(own->text(), QStringLiteral("Get pavucontrol"));
    QVERIFY(other->isHidden());
    // Revealing the button must not open any link by itself; only clicking it does, as
    // getMixerOpensTheInstallPage shows.
    QVERIFY(rig.desktop.urls.isEmpty());
}

void TestSourceSelectionWizard::mixerThatComesUpShowsNothing()
{
    // runFor(30) keeps the started mixer running; starts() records each launch's arguments, and
    // page M launches with "--tab=4".
    FakeMixer mixer;
    mixer.runFor(30);
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("microphone")->click();
    wizard->button("openMixerM")->click();
    QTRY_COMPARE(mixer.starts(), QStringList{"--tab=4"});
    QTRY_VERIFY(mixer.running());
    // After the launcher's watches end and one event pass, a mixer still running counts as
    // success: no prompt and no Get button.
    wizard->mixerLauncher(Page::M)->endWatches(); // the first second has passed
    QCoreApplication::processEvents();
    QVERIFY(rig.prompts.asked.isEmpty());
    QVERIFY(wizard->button("getMixerM")->isHidden());
}

void TestSourceSelectionWizard::getMixerOpensTheInstallPage()
{
    FakeMixer missing(FakeMixer::Kind::Missing);
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("otherSource")->click();
    wizard->button("openMixerO")->click();
    QTRY_VERIFY(!wizard->button("getMixerO")->isHidden());
    wizard->button("getMixerO")->click();
    // The click opens exactly one link, the launcher's install page, through the fake desktop.
    QCOMPARE(rig.desktop.urls, QStringList{MixerLauncher::installPage().toString()});
    QVERIFY(rig.opener->wizard()); // the wizard stays
}

// Each click plays again, so two clicks give two entries, both for test.wav in the rig's program
// folder.
void TestSourceSelectionWizard::playTestSoundPlaysTheProgramFoldersFile()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("otherSource")->click();
    wizard->button("playTestSound")->click();
    wizard->button("playTestSound")->click();
    const QString file = rig.dir.filePath("test.wav");
    QCOMPARE(rig.player.played, (QStringList{file, file}));
    QVERIFY(rig.prompts.asked.isEmpty());
}

// install writes a RIFF file larger than 44100 bytes that is writable and not executable, and
// returns true again when the file already exists without replacing it.
void TestSourceSelectionWizard::testSoundIsInstalledUnlessThere()
{
    QTemporaryDir dir;
    const QString path = TestSound::path(dir.path());
    QCOMPARE(path, dir.filePath("test.wav"));
    QVERIFY(TestSound::install(dir.path()));
    QFile installed(path);
    QVERIFY(installed.open(QIODevice::ReadOnly));
    const QByteArray chime = installed.readAll();
    installed.close();
    QVERIFY(chime.startsWith("RIFF"));
    QVERIFY(chime.size() > 44100); // a sound, not a stub
    QVERIFY(QFileInfo(path).isWritable());
    QVERIFY(!QFileInfo(path).isExecutable());

    // A sound of the user's own is kept.
    QVERIFY(installed.open(QIODevice::WriteOnly | QIODevice::Truncate));
    installed.write("mine");
    installed.close();
    QVERIFY(TestSound::install(dir.path()));
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), QByteArray("mine"));
}

// A monitor is labelled "Sound of: " plus the output it monitors, or plus its own description when
// that is empty; an input with no description falls back to its source name.
void TestSourceSelectionWizard::inputLabels_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("monitorOf");
    QTest::addColumn<bool>("isMonitor");
    QTest::addColumn<QString>("label");
    QTest::newRow("an input") << "Built-in Audio Analog Stereo" << QString() << false
                              << "Built-in Audio Analog Stereo";
    QTest::newRow("a monitor by its output") << "Monitor of Built-in Audio"
                                             << "Built-in Audio" << true << "Sound of: Built-in Audio";
    QTest::newRow("a monitor of an output without description")
        << "Monitor of Null Output" << QString() << true << "Sound of: Monitor of Null Output";
    QTest::newRow("no description") << QString() << QString() << false << "the.source.name";
}

void TestSourceSelectionWizard::inputLabels()
{
    QFETCH(QString, description);
    QFETCH(QString, monitorOf);
    QFETCH(bool, isMonitor);
    QFETCH(QString, label);
    QCOMPARE(InputList::label(FakeSoundSources::input("the.source.name", description, monitorOf, isMonitor)),
             label);
}

namespace {

// Rows are read from index 0 until row(i) returns null, taking each row's "inputName" label.
QStringList rowNames(InputList *list)
{
    QStringList names;
    for (int i = 0; list->row(i); ++i)
        names << list->row(i)->findChild<QLabel *>("inputName")->text();
    return names;
}

// Lists rows whose "inUse" label shows; the extra marker is added if that row's "useInput" button
// also shows, so an expected list of names alone also proves the in-use row hides its button.
QStringList rowsInUse(InputList *list)
{
    QStringList names;
    for (int i = 0; list->row(i); ++i) {
        QWidget *row = list->row(i);
        if (!row->findChild<QLabel *>("inUse")->isHidden()) {
            names << row->findChild<QLabel *>("inputName")->text();
            if (!row->findChild<QAbstractButton *>("useInput")->isHidden())
                names << "(and its button)";
        }
    }
    return names;
}

} // namespace

// Sources are listed monitor, mic, bare; page M puts the monitor after the other two, while page O
// puts it first. A second rig is used so page O gets its own fresh sources.
void TestSourceSelectionWizard::inputsListedPerPageAndTheDefaultMarked()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    QCOMPARE(rig.sourcesMade, 0); // page S does not ask the server
    wizard->button("microphone")->click();
    QCOMPARE(rig.sourcesMade, 1);
    InputList *m = wizard->inputList(Page::M);
    QVERIFY(m);
    QCOMPARE(rowNames(m), (QStringList{"Built-in Microphone", "bare", "Sound of: Speakers"}));
    QCOMPARE(rowsInUse(m), QStringList{"Built-in Microphone"});

    WizardRig other;
    SourceSelectionWizard *o = other.open();
    o->button("otherSource")->click();
    QCOMPARE(rowNames(o->inputList(Page::O)),
             (QStringList{"Sound of: Speakers", "Built-in Microphone", "bare"}));
}

// Row 0 of page O is the monitor; its button's accessible name joins the caption and the row
// label.
void TestSourceSelectionWizard::useThisInputMakesItTheDefault()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("otherSource")->click();
    InputList *list = wizard->inputList(Page::O);
    QWidget *monitorRow = list->row(0);
    auto *use = monitorRow->findChild<QAbstractButton *>("useInput");
    QCOMPARE(use->text(), QStringLiteral("Use this input"));
    QCOMPARE(use->accessibleName(), QStringLiteral("Use this input: Sound of: Speakers"));
    // The click asks the server once to make "speakers.monitor" the default and moves the in-use
    // mark there, with no status text and no prompt.
    use->click();
    QCOMPARE(rig.sources->defaultsAsked, QStringList{"speakers.monitor"});
    QCOMPARE(rowsInUse(list), QStringList{"Sound of: Speakers"});
    QVERIFY(list->statusText().isEmpty());
    QCOMPARE(rig.prompts.asked.size(), 0);
}

// announce replaces the inputs and the current one; the list rebuilds in place, keeping page M's
// order with the monitor last and marking the announced current input.
void TestSourceSelectionWizard::listFollowsInputsThatComeAndGo()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("microphone")->click();
    InputList *list = wizard->inputList(Page::M);
    rig.sources->announce({FakeSoundSources::input("mic", "Built-in Microphone"),
                           FakeSoundSources::input("usb", "USB Headset Microphone"),
                           FakeSoundSources::input("speakers.monitor", "Monitor of Speakers", "Speakers")},
                          "usb");
    QCOMPARE(rowNames(list),
             (QStringList{"Built-in Microphone", "USB Headset Microphone", "Sound of: Speakers"}));
    QCOMPARE(rowsInUse(list), QStringList{"USB Headset Microphone"});

    rig.sources->announce({FakeSoundSources::input("mic", "Built-in Microphone")}, "mic");
    QCOMPARE(rowNames(list), QStringList{"Built-in Microphone"});
    QCOMPARE(rowsInUse(list), QStringList{"Built-in Microphone"});

    // With no inputs the list is empty and the status line says so instead.
    rig.sources->announce({}, QString());
    QCOMPARE(rowNames(list), QStringList());
    QCOMPARE(list->statusText(), QStringLiteral("The sound server has no inputs."));
}

// Showing page M starts watching the sources and a level timer at LevelIntervalMs; the test then
// calls updateLevels directly to step it.
void TestSourceSelectionWizard::levelsMoveAndFallBack()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("microphone")->click();
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    InputList *list = wizard->inputList(Page::M);
    QVERIFY(rig.sources->watched);
    QVERIFY(list->levelTimer()->isActive());
    QCOMPARE(list->levelTimer()->interval(), InputList::LevelIntervalMs);

    auto level = [list](int row) { return list->row(row)->findChild<QProgressBar *>("level")->value(); };
    // Rows on M are mic, bare, monitor: a peak of 1.0 fills row 0 to 100, bare at -60 dB sits at
    // 0, and the monitor has no level at all, so 0.
    rig.sources->levels["mic"] = 1.0f;
    rig.sources->levels["bare"] = 0.001f; // -60 dB: the foot of the scale
    list->updateLevels();
    QCOMPARE(level(0), 100);
    QCOMPARE(level(1), 0);
    QCOMPARE(level(2), 0);

    // Without new sound the bar falls back over a few ticks, not at once.
    list->updateLevels();
    const int after1 = level(0);
    QVERIFY(after1 < 100 && after1 > 50);
    for (int i = 0; i < 60; ++i)
        list->updateLevels();
    QCOMPARE(level(0), 0);

    // Hiding the wizard must stop the level timer.
    wizard->hide();
    QVERIFY(!list->levelTimer()->isActive());
}

// Three failures in turn: the server refusing a new default, the server not answering, and no
// sources factory at all.
void TestSourceSelectionWizard::serverAbsentOrRefusing()
{
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    wizard->button("microphone")->click();
    InputList *list = wizard->inputList(Page::M);
    // With acceptDefault false, clicking the monitor row's button leaves the microphone in use and
    // explains the refusal in the status line.
    rig.sources->acceptDefault = false;
    list->row(2)->findChild<QAbstractButton *>("useInput")->click();
    QCOMPARE(rowsInUse(list), QStringList{"Built-in Microphone"});
    QCOMPARE(list->statusText(),
             QStringLiteral("The sound server did not take that input. Please try again, or "
                            "choose it in the mixer."));

    // An empty announce while unavailable gives the "did not answer" text, not the "no inputs"
    // one.
    rig.sources->available = false;
    rig.sources->announce({}, QString());
    QCOMPARE(list->statusText(),
             QStringLiteral("The sound server did not answer, so its inputs cannot be listed."));

    // Without a way to list inputs, the pages carry no list at all.
    WizardRig bare;
    // With no factory the opener must be remade, since it took the services when built.
    bare.services.soundSources = nullptr;
    bare.opener = std::make_unique<SourceWizardOpener>(bare.services, &bare.owner);
    SourceSelectionWizard *plain = bare.open();
    plain->button("otherSource")->click();
    QVERIFY(!plain->inputList(Page::O));
    QVERIFY(plain->findChild<QWidget *>("inputsO")->isHidden());
}

// Every button must have the default look chameleonLook(3, 1) except the six red squares, which
// use chameleonLook(3, 2) and a back colour of pure red.
void TestSourceSelectionWizard::buttonsAreSkinned()
{
    using SkinnedButtons::Look;
    WizardRig rig;
    SourceSelectionWizard *wizard = rig.open();
    QVERIFY(QTest::qWaitForWindowExposed(wizard));
    // The caption-less red squares that open the screenshot windows; every other one is plain.
    const Look red = Look::chameleonLook(3, 2);
    QMap<QString, Look> special;
    for (const char *name : {"sourceScreenshotM", "propertiesScreenshotM", "levelsScreenshotM",
                             "sourceScreenshotO", "propertiesScreenshotO", "levelsScreenshotO"})
        special.insert(QString::fromLatin1(name), red);
    SkinnedButtons::verify(wizard, Look::chameleonLook(3, 1), special);
    QCOMPARE(
        qobject_cast<chameleonButton *>(wizard->button(QStringLiteral("levelsScreenshotM")))->BackColor(),
        SystemColors::rgb(255, 0, 0));

    // States are saved for page S with the focus on "microphone", then for page M and its mixer
    // button, and last for a screenshot window's close button.
    SkinnedButtons::saveStates(wizard, wizard->button(QStringLiteral("microphone")),
                               QStringLiteral("source-wizard-S"));
    // Space on the focused choice goes to its page.
    SkinnedButtons::verifyFocusMark(wizard->button(QStringLiteral("microphone")));
    QTRY_VERIFY(pageWidget(wizard, Page::M)->isVisible());
    SkinnedButtons::saveStates(wizard, wizard->button(QStringLiteral("levelsScreenshotM")),
                               QStringLiteral("source-wizard-M"));
    SkinnedButtons::saveStates(wizard, wizard->button(QStringLiteral("openMixerM")),
                               QStringLiteral("source-wizard-M-mixer"));

    wizard->button(QStringLiteral("levelsScreenshotM"))->click();
    QPointer<ScreenshotWindow> window = rig.opener->screenshots()->window(Shot::Levels);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    SkinnedButtons::verify(window.data(), Look::chameleonLook(3, 1));
    SkinnedButtons::saveStates(window.data(),
                               window->window()->findChild<QAbstractButton *>(QStringLiteral("closeWindow")),
                               QStringLiteral("screenshot-window"));
}

// QTEST_MAIN builds the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSourceSelectionWizard)
#include "tst_sourceselectionwizard.moc"
