// The Options window offscreen: its controls drive the store and show what the store says.
#include "controls/lcddisplay.h"
#include "controls/meterbar.h"
#include "core/statuspanel.h"
#include "fakes/fakeautostart.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakeusersettings.h"
#include "fakes/scriptedprompts.h"
#include "fakes/skinnedbuttons.h"
#include "options/autosavedirectorychooser.h"
#include "options/directorylist.h"
#include "options/optionsformstate.h"
#include "options/optionspresenter.h"
#include "options/optionsstore.h"
#include "options/moreoptionstab.h"
#include "options/optionswindow.h"
#include "options/timedrecording.h"
#include "platform/bgrcolor.h"
#include "platform/desktop/autostart.h"
#include "platform/publisher.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using C = OptionsControl;
// TimeFields and TimeSpinners pair up by index: start hour, start minute, stop hour, stop minute.
// Each spinner writes into the field at the same index, and the timed record tests walk both
// arrays together on that basis.
const OptionsControl TimeFields[] = {C::mk1, C::mk2, C::mk3, C::mk4};
const OptionsControl TimeSpinners[] = {C::ud1, C::ud2, C::ud3, C::ud4};

// The prompt texts are compared word for word with what ScriptedPrompts records. Any change to the
// window's wording must be copied here, or the prompt checks fail.
const QString DriveUnusable = u"This drive could not be used. Please choose another."_s;
const QString SameTimes = u"The start and stop times are the same. Please choose a different start or stop "
                          u"time before enabling timed recording."_s;
const QString AutosaveQuestion =
    u"Autosave is currently disabled. This is required to use the Unattended Recording feature. Would you "
    u"like to turn on Autosave? ( The unattended record will be disabled if you select No )"_s;
const QString AutostopQuestion =
    u"An Autostop option has not yet been chosen. This is required to use the Unattended Recording feature. "
    u"Would you like to choose an Autostop option now? ( The unattended record will be disabled if you "
    u"select No )"_s;
const QString UnattendedDisabled = u"Unattended Recording Disabled"_s;

// Packs red into the low byte, green into the next and blue into bits 16 to 23, the layout the LCD
// and bar colour getters return. For example, bgr(0xFF, 0x80, 0x00) gives 0x0080FF.
quint32 bgr(int r, int g, int b)
{
    return quint32(r) | quint32(g) << 8 | quint32(b) << 16;
}

// Two "drives" (folders), the program folder on the first, the panel and the bars, fakes for
// every service, and the store with its views and the window, loaded as at start.
struct Rig {
    // Members are initialised in declaration order, so root must come before the paths built from
    // it. The unique_ptrs come after the fakes and the panel, so the window, form, presenter and
    // store are destroyed before the objects they point at.
    QTemporaryDir root;
    // driveA and driveB are plain folders under root that the drive lister reports as drives.
    QString driveA = root.filePath(u"a"_s);
    QString driveB = root.filePath(u"b"_s);
    // The program folder sits on driveA, so the default autosave folder (programDir + "/autosave")
    // starts on driveA, as the autosave tests expect.
    QString programDir = driveA + u"/vorlin"_s;
    // The lister lambda reads this list on each call, so tests that append a drive after the rig
    // is built see it in later lists.
    QStringList drives{driveA, driveB};
    StatusPanel panel;
    MeterBar bar0, bar1;
    ScriptedPrompts prompts;
    FakeDesktop desktop;
    FakeUserSettings settings;
    FakeAutostart autostart;
    FakeClock clock;
    std::unique_ptr<OptionsStore> store;
    std::unique_ptr<OptionsPresenter> presenter;
    std::unique_ptr<OptionsFormState> form;
    std::unique_ptr<OptionsWindow> window;

    Rig()
    {
        // mkpath also makes driveA, which holds programDir. The "takes" folder on driveB gives the
        // directory view something to pick in autosaveTab.
        QDir().mkpath(programDir);
        QDir().mkpath(driveB + u"/takes"_s);
        // Both the store and the window get the same ScriptedPrompts, so the tests see every
        // question in one place, in order.
        store = std::make_unique<OptionsStore>(programDir, &prompts);
        presenter = std::make_unique<OptionsPresenter>(store.get(), &panel, &bar0, &bar1);
        form = std::make_unique<OptionsFormState>(store.get());
        // The lambda returns a copy of drives as they stand at the moment of the call.
        store->setDriveLister([this] { return drives; });
        store->setAutostart(&autostart);
        // The timed recording reads its time from the fake clock, so tickClockFor decides what
        // time each tick sees.
        store->timedRecording()->setClock(&clock);
        OptionsWindowServices s;
        s.store = store.get();
        s.form = form.get();
        s.prompts = &prompts;
        s.desktop = &desktop;
        s.userSettings = &settings;
        s.programDir = programDir;
        s.panel = &panel;
        s.bar0 = &bar0;
        s.bar1 = &bar1;
        // The fake next-name function ignores dates and counters: an empty pattern gives
        // "autos1.wav", and any other pattern is returned as typed plus ".wav". So "%Y %n" shows
        // as "%Y %n.wav".
        s.nextAutosaveName = [](const QString &pattern) -> QString {
            return (pattern.isEmpty() ? u"autos1"_s : pattern) + u".wav"_s;
        };
        window = std::make_unique<OptionsWindow>(s);
        // load runs last, once the drive lister, autostart, clock and window are all in place.
        store->load();
    }

    // A missing control is fatal for the whole run rather than returning null, so callers can
    // dereference the result without checking.
    template <typename T> T *get(OptionsControl name) const
    {
        T *w = window->control<T>(name);
        if (!w)
            qFatal("no control %s", qPrintable(optionsControlName(name)));
        return w;
    }

    // Shows the window on a tab, as the main window's Options button would.
    void show(int tab)
    {
        // Tests pass -1 to reopen the window without changing the tab, as
        // showingAndHidingKeepsState shows by finding tab 4 still current.
        window->showTab(tab);
        // QVERIFY failing here only returns from this helper; the test that called show goes on.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // A click where the user aims: on a tick's box, in the middle of a button.
    void click(OptionsControl name)
    {
        auto *button = get<QAbstractButton>(name);
        // Check boxes and radio buttons are clicked 8 pixels in from the left at mid height, on
        // their indicator. Other buttons are clicked at their centre.
        const bool tick = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          tick ? QPoint(8, button->height() / 2) : button->rect().center());
    }

    // A pick in a list, as the mouse makes it.
    void pick(OptionsControl name, const QString &entry)
    {
        auto *combo = get<QComboBox>(name);
        const int index = combo->findText(entry);
        // A missing entry fails the check and returns before any index is set.
        QVERIFY2(index >= 0, qPrintable(entry));
        // setCurrentIndex alone does not emit activated, which a mouse pick does. The signal is
        // emitted by hand so handlers that listen only for user picks also run.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    int option(OptionKey key) const { return store->intOption(key); }
    QString text(OptionKey key) const { return store->textOption(key); }
    QString lcd(int display, int line) const { return panel.display(display - 1)->lineText(line); }

    void tickClockFor(QTime from, int seconds)
    {
        // The clock is set to the given time of day on a fixed date. tick runs before each
        // advance, so tickClockFor(t, n) ticks at t through t + n - 1 and leaves the clock at t +
        // n. For example, (21:06:00, 2) ticks at 21:06:00 and 21:06:01.
        clock.current = QDateTime(QDate(2026, 3, 2), from);
        for (int i = 0; i < seconds; ++i) {
            store->timedRecording()->tick();
            clock.advance(1);
        }
    }
};

QColor pixel(QWidget *widget, QPoint at)
{
    // Reads one pixel from a fresh rendering of the widget, so what is checked is what the widget
    // paints.
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

// Each private slot runs as one test. A slot ending in _data supplies the rows for the test slot
// of the same name.
class TestOptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void tabsInOrderWithTheirCaptions();
    void moreTabKeepsTheUserSettings();
    void moreTabChoosesTheCompressedFormat();
    void showingAndHidingKeepsState();
    void closingWritesTheOptionsFile_data();
    void closingWritesTheOptionsFile();
    void fitsASmallScreenAndEveryControlHasAName();
    void everyNamedControlIsFoundByItsName();
    void hiddenControlsExistAndFollowTheStore();
    void autostopTab();
    void autosaveTab();
    void unusableDriveChangesNothing();
    void startupTabWritesTheAutostartEntry();
    void colorSchemesPaintPanelAndBars_data();
    void colorSchemesPaintPanelAndBars();
    void colorButtons();
    void meterColourAndPercent();
    void activationReappliesTheMeterColour();
    void qualityTab();
    void generalTab();
    void commandsWaitForTheirWindows();
    void profilesTab();
    void timedRecordTabShowsTheClockAndMovesTheFields();
    void timedRecordStartsOnceAndStopsOnce();
    void timedRecordSameMinuteIsRefused();
    void unattendedGuard_data();
    void unattendedGuard();
    void unattendedCount();
    void autosaveDirectoryChooser();
    void buttonsAreSkinned();
};

// The More tab shows the user settings beyond the nine tabs and stores each change at once: only
// the setting changed, then news of it.
void TestOptionsWindow::moreTabKeepsTheUserSettings()
{
    Rig r;
    // The threshold is stored as the text "-50"; the spin box must show it as the number -50.0.
    r.settings.values.insert(u"Recording/DeadAirThresholdDb"_s, u"-50"_s);
    // Tab 9 is More, the tenth tab.
    r.show(9);
    MoreOptionsTab *more = r.window->moreTab();
    QVERIFY(more->isVisible());
    const auto box = [&](const char *name) { return more->findChild<QCheckBox *>(QString::fromLatin1(name)); };
    const auto number = [&](const char *name) {
        return more->findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
    };
    auto *pattern = more->findChild<QLineEdit *>(u"AutosaveNamePattern"_s);
    auto *example = more->findChild<QLabel *>(u"NextAutosaveName"_s);
    // findChild returns null for a missing name, so all five are checked before any is used.
    QVERIFY(box("LargeTakesAsRf64") && box("TakeLog") && box("DeadAirWarning") && pattern && example);
    // With no stored value, the three ticks start checked and the delay starts at 30, as the next
    // lines check.
    QVERIFY(box("LargeTakesAsRf64")->isChecked());
    QVERIFY(box("TakeLog")->isChecked());
    QVERIFY(box("DeadAirWarning")->isChecked());
    QCOMPARE(number("DeadAirThresholdDb")->value(), -50.0);
    QCOMPARE(number("DeadAirDelaySeconds")->value(), 30.0);
    QVERIFY(pattern->text().isEmpty());
    QCOMPARE(example->text(), u"Next autosave: autos1.wav"_s);
    for (QWidget *w : more->findChildren<QWidget *>()) {
        // (A spin box's own text field speaks for it.)
        if (w->objectName().startsWith(u"qt_"_s))
            continue;
        // Only check boxes, line edits and double spin boxes need an accessible name here; Qt's
        // own inner widgets named "qt_" were passed over above.
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QDoubleSpinBox *>(w))
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }

    QSignalSpy changed(r.window.get(), &OptionsWindow::userSettingsChanged);
    // A snapshot of every setting, so the compare below proves that TakeLog alone changed.
    const QHash<QString, QVariant> before = r.settings.values;
    box("TakeLog")->click();
    QCOMPARE(changed.size(), 1);
    QHash<QString, QVariant> expected = before;
    // TakeLog is stored as the bool false, not as text.
    expected.insert(u"Recording/TakeLog"_s, false);
    QCOMPARE(r.settings.values, expected);

    // Without the warning its two numbers have nothing to say.
    box("DeadAirWarning")->click();
    QVERIFY(!number("DeadAirThresholdDb")->isEnabled());
    box("DeadAirWarning")->click();
    QVERIFY(number("DeadAirThresholdDb")->isEnabled());
    number("DeadAirDelaySeconds")->setValue(5);
    QCOMPARE(r.settings.values.value(u"Recording/DeadAirDelaySeconds"_s).toDouble(), 5.0);
    // Four signals so far: TakeLog, the warning off, the warning back on, and the delay.
    QCOMPARE(changed.size(), 4);

    // The example follows the typing; the pattern is stored when the typing is done.
    pattern->setFocus();
    // While typing, only the example label changes; no setting and no signal, until Return ends
    // the edit.
    QTest::keyClicks(pattern, u"%Y %n"_s);
    QCOMPARE(example->text(), u"Next autosave: %Y %n.wav"_s);
    QVERIFY(!r.settings.values.contains(u"Recording/AutosaveNamePattern"_s));
    QTest::keyClick(pattern, Qt::Key_Return);
    QCOMPARE(r.settings.values.value(u"Recording/AutosaveNamePattern"_s).toString(), u"%Y %n"_s);
    // Return adds the fifth signal, for the pattern.
    QCOMPARE(changed.size(), 5);
    // A screenshot is saved only when VORLIN_SCREENSHOTS names a folder that exists or can be
    // made.
    if (const QString shots = qEnvironmentVariable("VORLIN_SCREENSHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
        r.window->grab().save(shots + u"/options-more.png"_s);

    // Shown again, it reads the user settings anew.
    r.window->hide();
    // Writing to the fake directly sends no signal; the text "false" must still read as unticked
    // once the tab is shown again.
    r.settings.values.insert(u"Recording/LargeTakesAsRf64"_s, u"false"_s);
    r.show(9);
    QVERIFY(!box("LargeTakesAsRf64")->isChecked());
    // Reading the settings on show emits nothing, so the count stays at 5.
    QCOMPARE(changed.size(), 5);
}

// The compressed format and the tags: stored as their names, the note saying what the quality list
// means for the format, and which package to install when its encoder is missing.
void TestOptionsWindow::moreTabChoosesTheCompressedFormat()
{
    Rig r;
    r.show(9);
    MoreOptionsTab *more = r.window->moreTab();
    auto *format = more->findChild<QComboBox *>(u"CompressedFormat"_s);
    auto *note = more->findChild<QLabel *>(u"CompressedFormatNote"_s);
    auto *tagMp3 = more->findChild<QCheckBox *>(u"TagMp3Files"_s);
    auto *tagWav = more->findChild<QCheckBox *>(u"TagWavFiles"_s);
    QVERIFY(format && note && tagMp3 && tagWav);
    // The format starts as MP3 and both tag ticks start clear.
    QCOMPARE(format->currentText(), u"MP3"_s);
    QVERIFY(!tagMp3->isChecked());
    QVERIFY(!tagWav->isChecked());
    QCOMPARE(format->accessibleName(), u"Convert saved takes to"_s);

    QSignalSpy changed(r.window.get(), &OptionsWindow::userSettingsChanged);
    // setCurrentText is not a user pick, yet the store changes at once, so the list reacts to any
    // change of its current entry.
    format->setCurrentText(u"FLAC"_s);
    QCOMPARE(r.settings.values.value(u"Recording/CompressedFormat"_s).toString(), u"FLAC"_s);
    QVERIFY2(note->text().contains(u"level 0, 3, 5, 8"_s), qPrintable(note->text()));
    format->setCurrentText(u"Opus"_s);
    QCOMPARE(r.settings.values.value(u"Recording/CompressedFormat"_s).toString(), u"Opus"_s);
    QVERIFY2(note->text().contains(u"32, 64, 96, 160 kb/s"_s), qPrintable(note->text()));
    tagWav->click();
    QCOMPARE(r.settings.values.value(u"Recording/TagWavFiles"_s).toBool(), true);
    // Only the tick that was clicked is written; TagMp3Files stays absent.
    QVERIFY(!r.settings.values.contains(u"Recording/TagMp3Files"_s));
    // Three signals: FLAC, Opus and the WAV tag.
    QCOMPARE(changed.size(), 3);

    // Without opusenc on the path the note says what to install.
    const QByteArray path = qgetenv("PATH");
    // The guard puts PATH back when the test ends, including an early return from a failed check.
    auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    QTemporaryDir empty;
    // With PATH set to an empty folder, no encoder can be found on it.
    qputenv("PATH", QFile::encodeName(empty.path()));
    r.window->hide();
    // The tab is hidden and shown again so that the encoder is looked up once more under the new
    // PATH.
    r.show(9);
    QCOMPARE(format->currentText(), u"Opus"_s);
    QVERIFY2(note->text().endsWith(u"\"opusenc\" is not installed: install the package \"opus-tools\"."_s),
             qPrintable(note->text()));
}

void TestOptionsWindow::tabsInOrderWithTheirCaptions()
{
    Rig r;
    QCOMPARE(r.window->windowTitle(), u"Options"_s);
    // The nine tabs, then Vorlin's own.
    QCOMPARE(r.window->tabs()->count(), 10);
    // The trailing spaces in "General " and "Unattended " are part of the captions and are
    // compared exactly.
    const QStringList captions{u"Autostop"_s,     u"Autosave"_s,           u"Startup"_s,
                               u"Color Scheme"_s, u"Quality / Filetype"_s, u"General "_s,
                               u"Timed Record"_s, u"Unattended "_s,        u"Profiles"_s,
                               u"More"_s};
    for (int i = 0; i < 10; ++i)
        QCOMPARE(r.window->tabs()->tabText(i), captions.at(i));
    QCOMPARE(r.window->tabs()->widget(9), r.window->moreTab());
    // The window stays hidden until shown, and it is not modal.
    QVERIFY(!r.window->isVisible());
    QVERIFY(!r.window->isModal());
    QCOMPARE(r.get<QAbstractButton>(C::CloseButton)->text(), u"Close"_s);
}

void TestOptionsWindow::showingAndHidingKeepsState()
{
    Rig r;
    // Tab 4 is Quality / Filetype, which holds Check10 and cmbBitrate.
    r.show(4);
    QCOMPARE(r.window->tabs()->currentIndex(), 4);
    // Check10 starts ticked, so one click clears it; AutoConvertMp3 then reads 0 below.
    r.click(C::Check10);
    r.get<QComboBox>(C::cmbBitrate)->lineEdit()->setFocus();
    // The bitrate list is editable, so "x" goes into its line edit. The resulting text must
    // survive each way of hiding the window.
    QTest::keyClicks(r.get<QComboBox>(C::cmbBitrate)->lineEdit(), u"x"_s);
    const QString typed = r.get<QComboBox>(C::cmbBitrate)->currentText();

    r.click(C::CloseButton);
    QVERIFY(!r.window->isVisible());
    // The title bar's close and Escape hide it as well, without losing anything.
    r.show(-1);
    QTest::keyClick(r.window.get(), Qt::Key_Escape);
    QVERIFY(!r.window->isVisible());
    r.show(-1);
    r.window->close();
    QVERIFY(!r.window->isVisible());

    r.show(-1);
    // Reopening with -1 keeps the last tab, the cleared tick, the stored 0 and the typed text.
    QCOMPARE(r.window->tabs()->currentIndex(), 4);
    QVERIFY(!r.get<QCheckBox>(C::Check10)->isChecked());
    QCOMPARE(r.option(Opt::AutoConvertMp3), 0);
    QCOMPARE(r.get<QComboBox>(C::cmbBitrate)->currentText(), typed);
    // Asking for a tab still switches to it.
    r.show(0);
    QCOMPARE(r.window->tabs()->currentIndex(), 0);
}

void TestOptionsWindow::closingWritesTheOptionsFile_data()
{
    QTest::addColumn<bool>("closeBox");
    // false clicks the Close button; true calls close(), as the title bar's close does.
    QTest::newRow("Close") << false;
    QTest::newRow("the title bar's close") << true;
}

void TestOptionsWindow::closingWritesTheOptionsFile()
{
    QFETCH(bool, closeBox);
    Rig r;
    const QString path = r.programDir + u'/' + OptionsStore::optionsFileName();
    // The rig's program folder starts without an options file, and loading does not create one.
    QVERIFY(!QFile::exists(path));
    r.show(0);
    r.click(C::Check100);
    // 321 is a size the slider would not reach from its starting value with single key presses, so
    // reading it back proves the file was written.
    r.get<QSlider>(C::HScroll100)->setValue(321);
    // Hiding to open another window is no close: nothing is written yet.
    r.window->hide();
    QVERIFY(!QFile::exists(path));
    r.show(0);
    if (closeBox)
        r.window->close();
    else
        r.click(C::CloseButton);
    QVERIFY(!r.window->isVisible());

    // What a crash now would leave: the next start reads the change back.
    OptionsStore next(r.programDir, nullptr);
    next.setDriveLister([&r] { return r.drives; });
    next.load();
    QCOMPARE(next.intOption(Opt::AutostopBySize), 1);
    QCOMPARE(next.autostopSizeMB(), 321);
}

void TestOptionsWindow::fitsASmallScreenAndEveryControlHasAName()
{
    Rig r;
    r.show(0);
    // The frame size is raised to the minimum size hint, so a window that would shrink below what
    // it needs still counts at full size.
    const QSize size = r.window->frameGeometry().size().expandedTo(r.window->minimumSizeHint());
    QVERIFY2(size.width() <= 1000 && size.height() <= 700,
             qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height())));

    const QList<QWidget *> widgets = r.window->findChildren<QWidget *>();
    int controls = 0;
    for (QWidget *w : widgets) {
        // Line edits inside a combo box or spin box belong to their owner and are not counted on
        // their own.
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSlider *>(w) ||
                             qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) ||
                             qobject_cast<DirectoryList *>(w) ||
                             (qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parent()) &&
                              !qobject_cast<QAbstractSpinBox *>(w->parent()));
        // The tab bar's and the directory view's own parts are theirs.
        if (!control || qobject_cast<QTabBar *>(w->parentWidget()) || qobject_cast<QScrollBar *>(w))
            continue;
        // The tab bar's own buttons and the scroll bars are skipped above, so they are never
        // counted here.
        ++controls;
        // A tooltip, when set, is the expected name; otherwise the widget's text property is.
        const QString expected = w->toolTip().isEmpty() ? w->property("text").toString() : w->toolTip();
        QVERIFY2(!w->accessibleName().isEmpty(),
                 qPrintable(w->objectName() + u" "_s + QString::fromLatin1(w->metaObject()->className())));
        // A button's caption is its text; a field's or a list's is the label beside it.
        if (qobject_cast<QAbstractButton *>(w) && !expected.isEmpty())
            QVERIFY2(w->accessibleName() == expected,
                     qPrintable(w->objectName() + u": "_s + w->accessibleName()));
        // Each counted control must be reachable with Tab.
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
    }
    // More than 30 controls must be counted, so the loop cannot pass by matching nothing.
    QVERIFY(controls > 30);
}

void TestOptionsWindow::everyNamedControlIsFoundByItsName()
{
    Rig r;
    for (OptionsControl control : allOptionsControls()) {
        const QString name = optionsControlName(control);
        QVERIFY(!name.isEmpty());
        // Each control's name must map back to the same control.
        QCOMPARE(optionsControlFromName(name), std::optional<OptionsControl>(control));
        // The object name is what tests and the accessibility tree find it by: one widget each.
        QWidget *w = r.window->control(control);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->objectName(), name);
        // Exactly one widget per name, so a lookup by object name is never ambiguous.
        QCOMPARE(r.window->findChildren<QWidget *>(name).size(), 1);
    }
    // An unknown name gives an empty optional.
    QVERIFY(!optionsControlFromName(u"HScroll1000"_s));
}

void TestOptionsWindow::hiddenControlsExistAndFollowTheStore()
{
    Rig r;
    r.show(4);
    for (OptionsControl name : {C::Option3, C::Option4, C::Check13, C::Check4, C::LowerReadoutButton}) {
        QWidget *w = r.get<QWidget>(name);
        // isVisibleTo(window) is false for a widget hidden under a shown window, so these five
        // exist but are never seen.
        QVERIFY2(!w->isVisibleTo(r.window.get()), qPrintable(optionsControlName(name)));
    }
    QCOMPARE(r.get<QRadioButton>(C::Option3)->text(), u"Wav"_s);
    QCOMPARE(r.get<QRadioButton>(C::Option4)->text(), u"MP3"_s);
    QCOMPARE(r.get<QCheckBox>(C::Check13)->text(), u"Show  'save options dialog' after every save"_s);
    // MP3 is the default format, so its hidden radio button starts checked.
    QVERIFY(r.get<QRadioButton>(C::Option4)->isChecked());
    r.click(C::Check10);
    // Clearing the visible MP3 tick moves the hidden pair to Wav.
    QVERIFY(r.get<QRadioButton>(C::Option3)->isChecked());
    QVERIFY(!r.get<QRadioButton>(C::Option4)->isChecked());
    // Choosing MP3 by its hidden button ticks the visible one.
    r.get<QRadioButton>(C::Option4)->click();
    QVERIFY(r.get<QCheckBox>(C::Check10)->isChecked());
    QCOMPARE(r.text(Opt::OutputFormat), u"MP3"_s);
}

void TestOptionsWindow::autostopTab()
{
    Rig r;
    r.show(0);
    auto *slider = r.get<QSlider>(C::HScroll100);
    // The size slider and its label stay disabled until autostop by size is ticked.
    QVERIFY(!slider->isEnabled());
    QVERIFY(!r.get<QLabel>(C::Label700)->isEnabled());
    r.click(C::Check100);
    QCOMPARE(r.option(Opt::AutostopBySize), 1);
    QVERIFY(slider->isEnabled() && r.get<QLabel>(C::Label700)->isEnabled());
    QCOMPARE(r.lcd(3, 3), u" Autostop: Enabled - 700MB"_s);

    // The keys move the slider by its steps.
    slider->setFocus();
    // Right moves one step: 700 becomes 701.
    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(r.option(Opt::AutostopSizeMB), 701);
    QTest::keyClick(slider, Qt::Key_PageDown);
    // PageDown moves 200 down: 701 becomes 501.
    QCOMPARE(r.option(Opt::AutostopSizeMB), 501);
    // End jumps to the maximum, 750; the label and LCD3 follow.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(r.option(Opt::AutostopSizeMB), 750);
    QCOMPARE(r.get<QLabel>(C::Label700)->text(), u"750"_s);
    QCOMPARE(r.lcd(3, 3), u" Autostop: Enabled - 750MB"_s);

    // Dragging shows each value while the thumb moves.
    r.click(C::Check200);
    auto *length = r.get<QSlider>(C::HScroll200);
    // setSliderDown makes the slider act as if dragged, so each position below is reported while
    // the thumb is held.
    length->setSliderDown(true);
    length->setSliderPosition(45);
    QCOMPARE(r.get<QLabel>(C::Label900)->text(), u"45"_s);
    // With both autostops on, LCD3 shows the length first, then the size: "45Min|750MB".
    QCOMPARE(r.lcd(3, 3), u" Autostop: Enabled - 45Min|750MB"_s);
    length->setSliderPosition(1);
    // The value is stored while the thumb is still down, not only on release.
    QCOMPARE(r.option(Opt::AutostopLengthMin), 1);
    length->setSliderDown(false);
    QCOMPARE(length->minimum(), 1);
    QCOMPARE(length->maximum(), 90);
    QCOMPARE(length->pageStep(), 30);

    // A second click clears autostop by size. Its slider is disabled and LCD3 keeps only the
    // length.
    r.click(C::Check100);
    QVERIFY(!slider->isEnabled());
    QCOMPARE(r.lcd(3, 3), u" Autostop: Enabled - 1Min"_s);
}

void TestOptionsWindow::autosaveTab()
{
    Rig r;
    r.show(1);
    // Label24, the directory list and Drive1 all start on the default folder programDir +
    // "/autosave" on driveA.
    QCOMPARE(r.get<QLabel>(C::Label24)->text(), r.programDir + u"/autosave"_s);
    auto *dir1 = r.get<DirectoryList>(C::Dir1);
    QCOMPARE(dir1->path(), r.programDir + u"/autosave"_s);
    QCOMPARE(r.get<QComboBox>(C::Drive1)->currentText(), r.driveA);

    r.click(C::Check1);
    QCOMPARE(r.option(Opt::Autosave), 1);
    QCOMPARE(r.lcd(3, 2), u" Autosave: Enabled"_s);
    r.click(C::Check11);
    // Check11 starts ticked, so one click stores 0.
    QCOMPARE(r.option(Opt::WarnAutosavedOnExit), 0);

    // A drive moves the directory list to its root, and the label follows.
    r.pick(C::Drive1, r.driveB);
    // A drive pick sets the drive, the published folder, the list's drive and the label, all to
    // the drive's root.
    QCOMPARE(r.text(Opt::AutosaveDrive), r.driveB);
    QCOMPARE(r.store->publishedAutosaveDir(), r.driveB);
    QCOMPARE(dir1->drive(), r.driveB);
    QCOMPARE(r.get<QLabel>(C::Label24)->text(), r.driveB);

    // Picking a folder in the directory view makes it the autosave folder.
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(dir1->model());
    auto *files = qobject_cast<QFileSystemModel *>(proxy->sourceModel());
    const QModelIndex takes = proxy->mapFromSource(files->index(r.driveB + u"/takes"_s));
    QVERIFY(takes.isValid());
    // Picking in the view sets the autosave folder and the label, and asks nothing.
    dir1->setCurrentIndex(takes);
    QCOMPARE(r.text(Opt::AutosaveDir), r.driveB + u"/takes"_s);
    QCOMPARE(r.get<QLabel>(C::Label24)->text(), r.driveB + u"/takes"_s);
    QVERIFY(r.prompts.asked.isEmpty());

    // A folder of another drive is out of the list: only the way down to the drive is shown.
    QVERIFY(!proxy->mapFromSource(files->index(r.programDir)).isValid());
}

void TestOptionsWindow::unusableDriveChangesNothing()
{
    Rig r;
    // A third folder is listed before the tab is shown, so Drive1 lists three drives.
    const QString gone = r.root.filePath(u"c"_s);
    QDir().mkpath(gone);
    r.drives << gone;
    r.show(1);
    auto *drive1 = r.get<QComboBox>(C::Drive1);
    QCOMPARE(drive1->count(), 3);
    // Removing the folder after the list is built leaves an entry in the list whose folder no
    // longer exists.
    QDir(gone).removeRecursively(); // unplugged after the list was made

    // Picking it gives one information prompt. Drive1 returns to driveA, and the drive, the
    // folder, the label and the list all keep their old values.
    r.pick(C::Drive1, gone);
    QCOMPARE(r.prompts.texts(), QStringList{DriveUnusable});
    QCOMPARE(r.prompts.asked.at(0).icon, Prompts::Icon::Information);
    QCOMPARE(drive1->currentText(), r.driveA);
    QCOMPARE(r.text(Opt::AutosaveDrive), r.driveA);
    QCOMPARE(r.text(Opt::AutosaveDir), r.programDir + u"/autosave"_s);
    QCOMPARE(r.get<QLabel>(C::Label24)->text(), r.programDir + u"/autosave"_s);
    QCOMPARE(r.get<DirectoryList>(C::Dir1)->path(), r.programDir + u"/autosave"_s);
}

void TestOptionsWindow::startupTabWritesTheAutostartEntry()
{
    Rig r;
    QTemporaryDir config;
    // The old XDG_CONFIG_HOME is kept so it can be put back, unset or set as it was, at the end.
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // XdgAutostart finds its entry under XDG_CONFIG_HOME, so the entry is written inside the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The program path holds a space, so the Exec line must quote it.
    XdgAutostart xdg(u"/opt/My Vorlin/vorlin"_s);
    r.store->setAutostart(&xdg);
    const QString entry = config.path() + u"/autostart/vorlin.desktop"_s;
    QCOMPARE(XdgAutostart::entryPath(), entry);

    r.show(2);
    // Ticking Check8 writes the entry. These four lines must be present, in any order, after the
    // "[Desktop Entry]" header.
    r.click(C::Check8);
    QCOMPARE(r.option(Opt::Autorun), 1);
    QFile f(entry);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    QCOMPARE(lines.first(), QByteArray("[Desktop Entry]"));
    for (const QByteArray &line :
         {QByteArray("Type=Application"), QByteArray("Name=Vorlin"),
          QByteArray("Exec=\"/opt/My Vorlin/vorlin\""), QByteArray("Icon=io.github.vorlin.Vorlin")})
        QVERIFY2(lines.contains(line), line.constData());

    // Clearing the tick removes the file.
    r.click(C::Check8);
    QCOMPARE(r.option(Opt::Autorun), 0);
    QVERIFY(!QFile::exists(entry));

    // A folder that cannot be written to is silent and the tick shows the choice.
    QVERIFY(QDir(config.path()).rmdir(u"autostart"_s));
    QFile blocker(config.path() + u"/autostart"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    r.click(C::Check8);
    // The tick stays as the user set it, and no prompt is shown.
    QVERIFY(r.get<QCheckBox>(C::Check8)->isChecked());
    QVERIFY(r.prompts.asked.isEmpty());

    r.click(C::Check9);
    QCOMPARE(r.option(Opt::TrayOnStart), 1);
    // Cleared because xdg, declared after the rig, is destroyed first; the store is then left
    // holding no pointer to it.
    r.store->setAutostart(nullptr);
    if (before.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", before);
}

void TestOptionsWindow::colorSchemesPaintPanelAndBars_data()
{
    // picks are applied in order to the scheme list. The colour columns are expected LCD and bar
    // values built with bgr, meter is the name shown in Combo2, and fill is the bars' fill code.
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<quint32>("backlight");
    QTest::addColumn<quint32>("unlit");
    QTest::addColumn<quint32>("lit");
    QTest::addColumn<quint32>("barFore");
    QTest::addColumn<QString>("meter");
    QTest::addColumn<int>("fill");

    QTest::newRow("Classic") << QStringList{u"Classic"_s} << bgr(0xFE, 0xFD, 0xE2) << bgr(0xC0, 0xC0, 0xC0)
                             << bgr(0x0F, 0x0F, 0x0F) << bgr(0, 0, 0) << u"White"_s << 7;
    QTest::newRow("Tech") << QStringList{u"Tech"_s} << bgr(0x0F, 0x0F, 0x0F) << bgr(0x4F, 0x4F, 0x4F)
                          << bgr(0x00, 0xFF, 0x00) << bgr(0xFF, 0xFF, 0xFF) << u"Green"_s << 2;
    QTest::newRow("Fire") << QStringList{u"Fire"_s} << bgr(0x0F, 0x0F, 0x0F) << bgr(0x2F, 0x2F, 0x2F)
                          << bgr(0xFF, 0x80, 0x00) << bgr(0xFF, 0xFF, 0xFF) << u"Red"_s << 1;
    QTest::newRow("Aqua") << QStringList{u"Aqua"_s} << bgr(0x0F, 0x0F, 0x0F) << bgr(0x40, 0x00, 0x80)
                          << bgr(0xFF, 0xFF, 0xFF) << bgr(0xFF, 0xFF, 0xFF) << u"Blue"_s << 3;
    // Picking Custom after Fire changes no colour: every value matches the Fire row.
    QTest::newRow("Custom after Fire keeps Fire")
        << QStringList{u"Fire"_s, u"Custom"_s} << bgr(0x0F, 0x0F, 0x0F) << bgr(0x2F, 0x2F, 0x2F)
        << bgr(0xFF, 0x80, 0x00) << bgr(0xFF, 0xFF, 0xFF) << u"Red"_s << 1;
}

void TestOptionsWindow::colorSchemesPaintPanelAndBars()
{
    QFETCH(QStringList, picks);
    QFETCH(quint32, backlight);
    QFETCH(quint32, unlit);
    QFETCH(quint32, lit);
    QFETCH(quint32, barFore);
    QFETCH(QString, meter);
    QFETCH(int, fill);
    Rig r;
    // Sizes are set so that each grab has pixels at the points checked below.
    r.panel.resize(640, 240);
    r.bar0.resize(300, 14);
    r.bar1.resize(300, 14);
    // A full bar, so the inner test pixel falls inside the level.
    r.bar0.setBarValue(100);
    r.bar1.setBarValue(100);
    // A line of text so that lit segments appear next to unlit ones.
    r.panel.LCD1()->WriteLine(2, u" Ready to record"_s);
    r.panel.show();
    r.bar0.show();
    r.bar1.show();
    r.show(3);
    for (const QString &p : picks)
        r.pick(C::cbxformat2, p);

    // The list shows the last pick, even when that pick is Custom.
    QCOMPARE(r.get<QComboBox>(C::cbxformat2)->currentText(), picks.last());
    QCOMPARE(r.get<QComboBox>(C::Combo2)->currentText(), meter);
    for (int i = 0; i < 4; ++i) {
        LcdDisplay *lcd = r.panel.display(i);
        QCOMPARE(lcd->BacklightColor(), backlight);
        QCOMPARE(lcd->UnlitColor(), unlit);
        QCOMPARE(lcd->LitColor(), lit);
        // On screen: the backlight in the corner, and both segment colours among the dots.
        const QImage image = lcd->grab().toImage();
        // Pixel (3, 3) sits in the corner, clear of the segments, so it shows the backlight.
        QCOMPARE(image.pixelColor(3, 3), colorFromBgr(backlight));
        bool seenLit = false, seenUnlit = false;
        // The outer loop stops once both colours have been seen, so a large grab is not scanned to
        // the end.
        for (int y = 0; y < image.height() && !(seenLit && seenUnlit); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                seenLit = seenLit || c == colorFromBgr(lit);
                seenUnlit = seenUnlit || c == colorFromBgr(unlit);
            }
        }
        QVERIFY2(seenLit && seenUnlit, qPrintable(u"LCD%1"_s.arg(i + 1)));
    }
    for (MeterBar *bar : {&r.bar0, &r.bar1}) {
        QCOMPARE(bar->BarBackColor(), backlight);
        QCOMPARE(bar->BarForeColor(), barFore);
        QCOMPARE(bar->BarFillColor(), fill);
        // The background shows at the edge, the level in the meter's colour inside.
        QCOMPARE(pixel(bar, QPoint(1, 7)), colorFromBgr(backlight));
        QCOMPARE(pixel(bar, QPoint(4, 4)), colorFromBgr(MeterBar::fillColorForCode(fill)));
    }
}

void TestOptionsWindow::colorButtons()
{
    Rig r;
    r.show(3);
    // Tech first, so that the buttons start from a named scheme.
    r.pick(C::cbxformat2, u"Tech"_s);
    const quint32 red = bgr(0xFF, 0, 0), blue = bgr(0, 0, 0xFF), grey = bgr(0x80, 0x80, 0x80);

    // Each colour dialog takes the next colour from this list.
    r.prompts.colors = {red};
    r.click(C::BacklightButton);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(r.panel.display(i)->BacklightColor(), red);
    QCOMPARE(r.bar0.BarBackColor(), red);
    QCOMPARE(r.bar1.BarBackColor(), red);
    // The button shows the colour it set.
    QCOMPARE(r.get<QWidget>(C::BacklightButton)->grab().toImage().pixelColor(22, 11), colorFromBgr(red));

    r.prompts.colors = {blue};
    r.click(C::CellColorButton);
    r.prompts.colors = {grey};
    r.click(C::ReadoutButton);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(r.panel.display(i)->UnlitColor(), blue);
        QCOMPARE(r.panel.display(i)->LitColor(), grey);
    }
    // Cancelling the dialog (colour 0) changes nothing; black cannot be chosen.
    r.click(C::BacklightButton);
    QCOMPARE(r.panel.LCD1()->BacklightColor(), red);
    QCOMPARE(r.prompts.asked.size(), 4);

    // The hidden lower readout colours LCD2's text alone.
    r.prompts.colors = {blue};
    // click() works on the hidden button.
    r.get<QAbstractButton>(C::LowerReadoutButton)->click();
    QCOMPARE(r.panel.LCD2()->LitColor(), blue);
    QCOMPARE(r.panel.LCD1()->LitColor(), grey);
    QCOMPARE(r.panel.LCD3()->LitColor(), grey);

    // The buttons leave the scheme list as it was.
    QCOMPARE(r.get<QComboBox>(C::cbxformat2)->currentText(), u"Tech"_s);
    // The scheme list still reads Tech, and the stored scheme stays 1.
    QCOMPARE(r.option(Opt::ColorScheme), 1);
}

void TestOptionsWindow::meterColourAndPercent()
{
    Rig r;
    r.show(3);
    r.pick(C::cbxformat2, u"Classic"_s);
    auto *combo2 = r.get<QComboBox>(C::Combo2);
    // Seven meter colours, and the list cannot be typed into.
    QCOMPARE(combo2->count(), 7);
    QCOMPARE(combo2->isEditable(), false);
    r.pick(C::Combo2, u"Purple"_s);
    QCOMPARE(r.bar0.BarFillColor(), 6);
    QCOMPARE(r.bar1.BarFillColor(), 6);
    // Changing the meter colour leaves the scheme's backlight as it was.
    QCOMPARE(r.panel.LCD1()->BacklightColor(), bgr(0xFE, 0xFD, 0xE2));
    // The keys move through the list.
    combo2->setFocus();
    // The position in the list and the bar's fill code are different numbers: Down from Purple
    // (code 6) lands on the entry stored as 6 and painted as code 4.
    QTest::keyClick(combo2, Qt::Key_Down);
    QCOMPARE(r.option(Opt::MeterColor), 6);
    QCOMPARE(r.bar0.BarFillColor(), 4);

    r.click(C::Check7);
    QCOMPARE(r.option(Opt::ShowMeterPercent), 1);
}

void TestOptionsWindow::activationReappliesTheMeterColour()
{
    Rig r;
    // The stored colour and the bars' code are set to disagree, so any match afterwards must come
    // from the window.
    r.store->setOption(Opt::MeterColor, 6); // Cyan
    r.bar0.setBarFillColor(1);
    r.bar1.setBarFillColor(1);
    r.window->showTab(0);
    // The helper waits only for exposure; this waits for activation, since activation applies the
    // stored colour to the bars.
    QVERIFY(QTest::qWaitForWindowActive(r.window.get()));
    QCOMPARE(r.bar0.BarFillColor(), 4);
    QCOMPARE(r.bar1.BarFillColor(), 4);
}

void TestOptionsWindow::qualityTab()
{
    Rig r;
    r.show(4);
    auto *check3 = r.get<QCheckBox>(C::Check3);
    QVERIFY(check3->isEnabled());
    r.click(C::Check3);
    QCOMPARE(r.lcd(4, 3), u" Format: MP3 Only"_s);
    r.click(C::Check10);
    QCOMPARE(r.text(Opt::OutputFormat), u"Wav"_s);
    // With Wav chosen, Check3 is disabled but keeps its tick, and LCD4 reads "Wav Only".
    QVERIFY(!check3->isEnabled());
    QVERIFY(check3->isChecked());
    QCOMPARE(r.lcd(4, 3), u" Format: Wav Only"_s);
    r.click(C::Check10);
    QCOMPARE(r.lcd(4, 3), u" Format: MP3 Only"_s);

    auto *bitrate = r.get<QComboBox>(C::cmbBitrate);
    // Best is the default; picking Good sets the encoder preset.
    QCOMPARE(bitrate->currentText(), u"Best"_s);
    r.pick(C::cmbBitrate, u"Good"_s);
    QCOMPARE(r.store->encoderPreset(), u"--preset hifi "_s);
    // Typed text is kept as the quality but does not choose a preset.
    bitrate->lineEdit()->selectAll();
    // The typed "best" differs from the "Best" entry. It is stored as the quality text, but the
    // preset stays Good's and the list keeps its four entries.
    QTest::keyClicks(bitrate->lineEdit(), u"best"_s);
    QCOMPARE(r.text(Opt::Mp3Quality), u"best"_s);
    QCOMPARE(r.store->encoderPreset(), u"--preset hifi "_s);
    QCOMPARE(bitrate->count(), 4); // nothing typed is added to the list

    auto *quality = r.get<QComboBox>(C::cbxformat);
    QCOMPARE(quality->toolTip(), u"Select Recording Quality"_s);
    QCOMPARE(quality->count(), 16);
    r.pick(C::cbxformat, u"8.000kHz, 16bit Stereo, 31k/sec"_s);
    QCOMPARE(r.option(Opt::RecordingQuality), 3);
    QCOMPARE(r.lcd(2, 3), u" Samples:8000 Bits:16 Channels:2"_s);
    quality->lineEdit()->selectAll();
    QTest::keyClicks(quality->lineEdit(), u"typed"_s);
    // Typed text matches no entry, so the index is stored as -1. The recording format keeps 8000
    // Hz from the last listed pick.
    QCOMPARE(r.option(Opt::RecordingQuality), -1);
    QCOMPARE(quality->currentText(), u"typed"_s);
    QCOMPARE(r.store->recordingFormat().sampleRate, 8000);
}

void TestOptionsWindow::generalTab()
{
    Rig r;
    r.show(5);
    r.click(C::HelpButton);
    // Help opens one local page in the program folder, a byte-for-byte copy of the built-in help
    // resource.
    QCOMPARE(r.desktop.urls.size(), 1);
    const QUrl url(r.desktop.urls.first());
    QVERIFY(url.isLocalFile());
    QCOMPARE(url.toLocalFile(), r.programDir + u"/help/index.html"_s);
    QFile page(url.toLocalFile());
    QVERIFY(page.open(QIODevice::ReadOnly));
    QFile resource(u":/help/index.html"_s);
    QVERIFY(resource.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), resource.readAll());

    r.click(C::EmailButton);
    r.click(C::WebsiteButton);
    // mid(1) skips the help page's URL; the next two come from the defaults in Publisher.
    QCOMPARE(r.desktop.urls.mid(1),
             (QStringList{u"mailto:"_s + Publisher::supportEmail(), Publisher::homepage()}));
    // Both addresses are settings.
    r.settings.values.insert(u"Support/Email"_s, u"help@example.org"_s);
    r.settings.values.insert(u"Support/Website"_s, u"https://example.org/vorlin"_s);
    r.click(C::EmailButton);
    r.click(C::WebsiteButton);
    // Settings take precedence over those defaults; mid(3) skips the first three URLs.
    QCOMPARE(r.desktop.urls.mid(3),
             (QStringList{u"mailto:help@example.org"_s, u"https://example.org/vorlin"_s}));
}

void TestOptionsWindow::commandsWaitForTheirWindows()
{
    Rig r;
    r.show(5);
    using Cmd = OptionsWindow::Command;
    // Each command maps to the buttons it enables. The profile wizard has a button on two tabs.
    const QList<std::pair<Cmd, QList<OptionsControl>>> commands{
        {Cmd::LiveUpdate, {C::LiveUpdateButton}},
        {Cmd::SourceWizard, {C::SourceWizardButton}},
        {Cmd::ProfileWizard, {C::GeneralProfileWizardButton, C::ProfileWizardButton}},
        {Cmd::SaveProfile, {C::SaveProfileButton}},
        {Cmd::LoadProfile, {C::LoadProfileButton}}};
    for (const auto &[command, buttons] : commands) {
        // Commands are enabled one at a time, so a later command's buttons being still disabled
        // shows that enabling one command leaves the rest alone.
        QVERIFY(!r.window->isCommandAvailable(command));
        for (OptionsControl name : buttons) {
            const QByteArray spelled = optionsControlName(name).toLatin1();
            QVERIFY2(!r.get<QAbstractButton>(name)->isEnabled(), spelled.constData());
            // A disabled button must still be described, by its tooltip or its text.
            QVERIFY2(!r.get<QAbstractButton>(name)->toolTip().isEmpty() ||
                         !r.get<QAbstractButton>(name)->text().isEmpty(),
                     spelled.constData());
        }
        r.window->setCommandAvailable(command, true);
        for (OptionsControl name : buttons)
            QVERIFY2(r.get<QAbstractButton>(name)->isEnabled(), qPrintable(optionsControlName(name)));
    }

    QSignalSpy update(r.window.get(), &OptionsWindow::liveUpdateRequested);
    QSignalSpy source(r.window.get(), &OptionsWindow::sourceWizardRequested);
    QSignalSpy wizard(r.window.get(), &OptionsWindow::profileWizardRequested);
    r.click(C::LiveUpdateButton);
    r.click(C::SourceWizardButton);
    // These two buttons emit their signals and leave the window open.
    QCOMPARE(update.size(), 1);
    QCOMPARE(source.size(), 1);
    QVERIFY(r.window->isVisible());
    // The General tab's "Run Profile Wizard" is the Profiles tab's: the wizard, and the window goes.
    r.click(C::GeneralProfileWizardButton);
    QCOMPARE(wizard.size(), 1);
    // -1 opens the wizard with no set page, the same as the Profiles tab's own wizard button.
    QCOMPARE(wizard.at(0).at(0).toInt(), -1);
    QVERIFY(!r.window->isVisible());
}

void TestOptionsWindow::profilesTab()
{
    Rig r;
    // All three profile commands are made available first, or their buttons would be disabled.
    for (auto c : {OptionsWindow::Command::SaveProfile, OptionsWindow::Command::LoadProfile,
                   OptionsWindow::Command::ProfileWizard})
        r.window->setCommandAvailable(c, true);
    QSignalSpy wizard(r.window.get(), &OptionsWindow::profileWizardRequested);
    QSignalSpy load(r.window.get(), &OptionsWindow::loadProfileRequested);

    r.show(8);
    r.click(C::SaveProfileButton);
    QCOMPARE(wizard.size(), 1);
    // Save Profile starts the wizard at 6 and hides the window.
    QCOMPARE(wizard.at(0).at(0).toInt(), 6);
    QVERIFY(!r.window->isVisible());

    r.show(8);
    r.click(C::ProfileWizardButton);
    QCOMPARE(wizard.at(1).at(0).toInt(), -1);
    QVERIFY(!r.window->isVisible());

    r.show(8);
    // No file name is scripted, so the open dialog returns nothing, which counts as cancelled: no
    // signal is emitted.
    r.click(C::LoadProfileButton); // cancelled: nothing
    QCOMPARE(load.size(), 0);
    QCOMPARE(r.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked asked = r.prompts.asked.first();
    // The dialog's kind, text, filter and starting folder are all fixed; profiles live in
    // programDir + "/profiles".
    QCOMPARE(asked.kind, u"open"_s);
    QCOMPARE(asked.text, u"Please Choose An Existing Recording Profile."_s);
    QCOMPARE(asked.filter, u"Recording Profile (*.vrp)"_s);
    QCOMPARE(asked.directory, r.programDir + u"/profiles"_s);
    r.prompts.fileNames = {r.programDir + u"/profiles/night.vrp"_s};
    // With a name scripted, the path is passed on in the signal and the window stays open.
    r.click(C::LoadProfileButton);
    QCOMPARE(load.size(), 1);
    QCOMPARE(load.at(0).at(0).toString(), r.programDir + u"/profiles/night.vrp"_s);
    QVERIFY(r.window->isVisible());
}

void TestOptionsWindow::timedRecordTabShowsTheClockAndMovesTheFields()
{
    Rig r;
    r.show(6);
    auto *text1 = r.get<QLineEdit>(C::Text1);
    // Before the first tick the clock box reads "00:00:00". It cannot be edited.
    QCOMPARE(text1->text(), u"00:00:00"_s);
    QCOMPARE(text1->toolTip(), u"Current Time"_s);
    QVERIFY(text1->isReadOnly());
    r.tickClockFor(QTime(21, 5, 9), 1);
    QCOMPARE(text1->text(), u"21:05:09"_s);
    // Hidden, the clock goes on without touching the box, which shows the latest tick when shown
    // again.
    r.window->hide();
    QSignalSpy edits(text1, &QLineEdit::textChanged);
    // Two ticks while hidden: 21:06:00 and 21:06:01. The box gets no edit, yet shows the second
    // tick once the tab is shown again.
    r.tickClockFor(QTime(21, 6, 0), 2);
    QCOMPARE(edits.size(), 0);
    r.show(6);
    QCOMPARE(text1->text(), u"21:06:01"_s);

    // Hours run 0 to 23 and minutes 0 to 59.
    const int maxima[] = {23, 59, 23, 59};
    for (int i = 0; i < 4; ++i) {
        auto *spin = r.get<QSpinBox>(TimeSpinners[i]);
        auto *field = r.get<QLineEdit>(TimeFields[i]);
        // The fields start as "00", but spinner moves write the number unpadded, such as "1".
        QCOMPARE(field->text(), u"00"_s);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), maxima[i]);
        // The up arrow key and the up button count up, the down ones down.
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(field->text(), u"1"_s);
        spin->stepUp();
        QCOMPARE(field->text(), u"2"_s);
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(field->text(), u"1"_s);
        // stepBy(100) stops at the maximum rather than wrapping.
        spin->stepBy(100); // held up to the top, where it stops
        QCOMPARE(field->text(), QString::number(maxima[i]));
    }
    // The loop ends with the stop minute at 59.
    QCOMPARE(r.text(Opt::TimedStopMinute), u"59"_s);

    // Typing into a field only writes it.
    auto *mk1 = r.get<QLineEdit>(C::mk1);
    mk1->selectAll();
    QTest::keyClicks(mk1, u"6"_s);
    // The typed hour is stored as the option's text, but the timed recording still holds 23 from
    // the spinner.
    QCOMPARE(r.text(Opt::TimedStartHour), u"6"_s);
    QCOMPARE(r.store->timedRecording()->TimedStartHourText(), u"23"_s);

    // Ticking timed recording takes the typed text; moving a spinner unticks it.
    r.click(C::Check5);
    QCOMPARE(r.option(Opt::TimedRecord), 1);
    // Ticking copies the fields into the timed recording: 6 typed into the hour and 59 left by the
    // spinner give "06:59".
    QCOMPARE(r.store->timedRecording()->TimedStartTime(), u"06:59"_s);
    QCOMPARE(r.lcd(4, 2), u" Timed Record: Enabled"_s);
    // A key on a spinner counts as moving it, so timed recording is cleared and LCD4 shows it
    // disabled.
    QTest::keyClick(r.get<QSpinBox>(C::ud3), Qt::Key_Down);
    QVERIFY(!r.get<QCheckBox>(C::Check5)->isChecked());
    QCOMPARE(r.lcd(4, 2), u" Timed Record: Disabled"_s);

    // With timed recording off, the clock (started as the session starts it) runs while the box
    // can be seen and rests while the window is hidden.
    TimedRecording *timed = r.store->timedRecording();
    // startClock is called by hand, as a session would call it.
    timed->startClock();
    QVERIFY(timed->isClockRunning());
    r.window->hide();
    // Hiding the window stops the clock and showing it starts it again, while timed recording is
    // off.
    QVERIFY(!timed->isClockRunning());
    r.show(6);
    QVERIFY(timed->isClockRunning());
    timed->stopClock();
}

void TestOptionsWindow::timedRecordStartsOnceAndStopsOnce()
{
    Rig r;
    QStringList events;
    TimedRecording *timed = r.store->timedRecording();
    connect(timed, &TimedRecording::dorecordRequested, this,
            [&] { events << u"record "_s + timed->Text1(); });
    connect(timed, &TimedRecording::dostopRequested, this, [&] { events << u"stop "_s + timed->Text1(); });
    r.show(6);
    // The values in TimeFields order give a start at 07:30 and a stop at 07:45.
    const int values[] = {7, 30, 7, 45};
    for (int i = 0; i < 4; ++i)
        r.get<QSpinBox>(TimeSpinners[i])->setValue(values[i]);
    r.click(C::Check5);
    // The two times differ, so ticking asks nothing.
    QVERIFY(r.prompts.asked.isEmpty());
    r.window->hide(); // the clock works whether the window is shown or not

    // 17 * 60 + 1 = 1021 ticks, from 07:29:00 through 07:46:00. The whole of 07:30 and 07:45
    // passes by, yet each event fires once.
    r.tickClockFor(QTime(7, 29, 0), 17 * 60 + 1);
    QCOMPARE(events, (QStringList{u"record 07:30:00"_s, u"stop 07:45:00"_s}));
    r.show(6);
    // The box shows the last tick, 07:46:00.
    QCOMPARE(r.get<QLineEdit>(C::Text1)->text(), u"07:46:00"_s);
}

void TestOptionsWindow::timedRecordSameMinuteIsRefused()
{
    Rig r;
    int takes = 0;
    connect(r.store->timedRecording(), &TimedRecording::dorecordRequested, this, [&] { ++takes; });
    r.show(6);
    // Ticked without moving a spinner: 00:00 to 00:00.
    r.click(C::Check5);
    QCOMPARE(r.prompts.texts(), QStringList{SameTimes});
    QVERIFY(!r.get<QCheckBox>(C::Check5)->isChecked());
    QCOMPARE(r.option(Opt::TimedRecord), 0);
    QCOMPARE(r.lcd(4, 2), u" Timed Record: Disabled"_s);
    // 120 ticks from 23:59:30 run to 00:01:29, through the 00:00 start minute, without a take.
    r.tickClockFor(QTime(23, 59, 30), 120);
    QCOMPARE(takes, 0);
}

void TestOptionsWindow::unattendedGuard_data()
{
    // autosave and bySize are set before the click, and answers are the scripted replies in order.
    // asked is the exact list of prompt texts, ticked is Check6's final state, and tabShown is the
    // tab shown afterwards, where -1 means Unattended stays.
    QTest::addColumn<int>("autosave");
    QTest::addColumn<int>("bySize");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("tabShown");

    QTest::newRow("autosave off, No")
        << 0 << 1 << QList<bool>{false} << QStringList{AutosaveQuestion, UnattendedDisabled} << false << -1;
    QTest::newRow("autosave off, Yes; autostop off, No")
        << 0 << 0 << QList<bool>{true, false}
        << QStringList{AutosaveQuestion, AutostopQuestion, UnattendedDisabled} << false << -1;
    // A Yes to the autostop question keeps the tick and asks the window to show tab 0, Autostop.
    QTest::newRow("autostop off, Yes")
        << 1 << 0 << QList<bool>{true} << QStringList{AutostopQuestion} << true << 0;
    QTest::newRow("both on asks nothing") << 1 << 1 << QList<bool>{} << QStringList{} << true << -1;
}

void TestOptionsWindow::unattendedGuard()
{
    QFETCH(int, autosave);
    QFETCH(int, bySize);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, asked);
    QFETCH(bool, ticked);
    QFETCH(int, tabShown);
    Rig r;
    // As the main window does: the store's request shows this window.
    connect(r.store.get(), &OptionsStore::showOptionsRequested, r.window.get(), &OptionsWindow::showTab);
    r.store->setOption(Opt::Autosave, autosave);
    r.store->setOption(Opt::AutostopBySize, bySize);
    r.prompts.answers = answers;
    r.show(7);

    r.click(C::Check6);
    // The prompts must appear exactly in this order, and only these.
    QCOMPARE(r.prompts.texts(), asked);
    QCOMPARE(r.get<QCheckBox>(C::Check6)->isChecked(), ticked);
    QCOMPARE(r.option(Opt::Unattended), ticked ? 1 : 0);
    // Check1 must agree with the stored autosave after the answers, whatever they turned it into.
    QCOMPARE(r.get<QCheckBox>(C::Check1)->isChecked(), r.option(Opt::Autosave) == 1);
    QCOMPARE(r.window->tabs()->currentIndex(), tabShown == -1 ? 7 : tabShown);
}

void TestOptionsWindow::unattendedCount()
{
    Rig r;
    r.show(7);
    auto *upDown = r.get<QSpinBox>(C::UpDown1);
    // The label shows the default count of 3.
    QCOMPARE(r.get<QLabel>(C::Label22)->text(), u"3"_s);
    QCOMPARE(upDown->maximum(), 100);
    upDown->setFocus();
    // Up changes the stored count and the label together, from 3 to 4.
    QTest::keyClick(upDown, Qt::Key_Up);
    QCOMPARE(r.store->unattendedCount(), 4);
    QCOMPARE(r.get<QLabel>(C::Label22)->text(), u"4"_s);
    QTest::keyClick(upDown, Qt::Key_PageDown); // a page is ten steps
    // Ten steps down from 4 would reach -6; the label shows 0.
    QCOMPARE(r.get<QLabel>(C::Label22)->text(), u"0"_s);
}

void TestOptionsWindow::autosaveDirectoryChooser()
{
    Rig r;
    // A third drive is listed, then removed below once the chooser exists.
    QDir().mkpath(r.root.filePath(u"c"_s));
    r.drives << r.root.filePath(u"c"_s);
    // A QPointer becomes null when the chooser is deleted, which the check after Select relies on.
    QPointer<AutosaveDirectoryChooser> chooser = new AutosaveDirectoryChooser(r.store.get());
    QSignalSpy selected(chooser.data(), &AutosaveDirectoryChooser::directorySelected);
    chooser->show();
    QCOMPARE(chooser->windowTitle(), u"Choose Autosave Directory"_s);
    // The chooser opens on the current autosave folder, on driveA.
    QCOMPARE(chooser->directory(), r.programDir + u"/autosave"_s);
    QCOMPARE(chooser->driveList()->currentText(), r.driveA);

    // A drive that cannot be used is passed over without a word.
    QDir(r.root.filePath(u"c"_s)).removeRecursively();
    // chooseDrive returns false and changes nothing, with no prompt.
    QVERIFY(!chooser->chooseDrive(r.root.filePath(u"c"_s)));
    QCOMPARE(chooser->directory(), r.programDir + u"/autosave"_s);
    QVERIFY(r.prompts.asked.isEmpty());

    QVERIFY(chooser->chooseDrive(r.driveB));
    // Choosing a drive only moves the chooser; the store changes on Select.
    QCOMPARE(chooser->pathLabel()->text(), r.driveB);
    // Until "Select This Directory" the options stay.
    QCOMPARE(r.text(Opt::AutosaveDir), r.programDir + u"/autosave"_s);

    // Select emits the folder and writes both the drive and the folder, and the form's Label24
    // text follows.
    QTest::mouseClick(chooser->selectButton(), Qt::LeftButton);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), r.driveB);
    QCOMPARE(r.text(Opt::AutosaveDrive), r.driveB);
    QCOMPARE(r.text(Opt::AutosaveDir), r.driveB);
    QCOMPARE(r.form->labelText(C::Label24), r.driveB);
    // After Select the chooser is deleted. QTRY_VERIFY runs events until the pointer is null.
    QTRY_VERIFY(chooser.isNull());

    // A recordings folder not made yet is made when the chooser shows it, so Select never picks
    // the drive's root instead.
    const QString music = r.driveA + u"/Music/Vorlin"_s;
    // A default folder that does not exist yet; building the chooser creates it.
    r.store->setDefaultAutosaveDir(music);
    QPointer<AutosaveDirectoryChooser> second = new AutosaveDirectoryChooser(r.store.get());
    // The check comes straight after construction, before any show, so creating the folder is part
    // of building the chooser.
    QVERIFY(QFileInfo(music).isDir());
    QCOMPARE(second->directory(), music);
    QTest::mouseClick(second->selectButton(), Qt::LeftButton);
    QCOMPARE(r.text(Opt::AutosaveDir), music);
}

void TestOptionsWindow::buttonsAreSkinned()
{
    using SkinnedButtons::Look;
    Rig r;
    // The three profile buttons are checked against this look; every other button in the window is
    // checked against Look::xpbs(3).
    const Look profile = Look::chameleonLook(3, 1);
    SkinnedButtons::verify(r.window.get(), Look::xpbs(3),
                           {{optionsControlName(C::SaveProfileButton), profile},
                            {optionsControlName(C::LoadProfileButton), profile},
                            {optionsControlName(C::ProfileWizardButton), profile}});
    r.show(5);
    // Each tab is shown before its buttons' states are saved, so the buttons are painted on a
    // visible tab.
    SkinnedButtons::saveStates(r.window.get(), r.get<QAbstractButton>(C::HelpButton), u"options-general"_s);
    r.show(3);
    SkinnedButtons::saveStates(r.window.get(), r.get<QAbstractButton>(C::BacklightButton),
                               u"options-colors"_s);
    r.show(8);
    SkinnedButtons::saveStates(r.window.get(), r.get<QAbstractButton>(C::LoadProfileButton),
                               u"options-profiles"_s);
    SkinnedButtons::verifyFocusMark(r.get<QAbstractButton>(C::CloseButton));
    QVERIFY(!r.window->isVisible());

    // The chooser's one button.
    QPointer<AutosaveDirectoryChooser> chooser = new AutosaveDirectoryChooser(r.store.get());
    chooser->show();
    QVERIFY(QTest::qWaitForWindowExposed(chooser.data()));
    SkinnedButtons::verify(chooser.data(), Look::chameleonLook(3, 1));
    SkinnedButtons::saveStates(chooser.data(), chooser->selectButton(), u"autosave-chooser"_s);
    delete chooser.data();
}

// QTEST_MAIN builds the QApplication the widgets need. The moc include is required because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestOptionsWindow)
#include "tst_optionswindow.moc"
