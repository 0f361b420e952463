/*
 * Drives the windows shown after a save. Form1 is the conversion window and follows a
 * ConversionStatus model. WavPostSaveWindow is made once and reused for each WAV save.
 * LargeFileWarning offers a show-again box. Fakes stand in for the desktop (which records the
 * files and folders opened), the user settings and the sound player, and init() resets them, the
 * paths and the LCD colours before every test. The windows read paths from the shared TakePaths
 * when a button is clicked and take colours from the LcdDisplay when shown, so the tests change
 * these members between steps and watch the windows follow.
 */
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "convert/conversionstatus.h"
#include "core/takepaths.h"
#include "fakes/fakedesktop.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/fakeusersettings.h"
#include "windows/form1.h"
#include "windows/largefilewarning.h"
#include "windows/statusbox.h"
#include "windows/wavpostsavewindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>
#include <memory>

using namespace Qt::StringLiterals;

class TestPostSaveWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void conversionWindowFollowsItsModel();
    void conversionFileButtonsOpenTheMp3();
    void wavWindowButtonsWorkAtOnce();
    void statusBoxesTakeTheLcdColours();
    void eachWindowClosesOnlyByItsOwnButton_data();
    void eachWindowClosesOnlyByItsOwnButton();
    void largeFileWarningFlagAndSetting();
    void fileButtonsLookDisabledUntilDone();
    void buttonsAnswerTheKeyboard();
    void largeFileWarningClosesOnReturn();

private:
    // Records the sounds a button plays. Only buttonsAnswerTheKeyboard attaches it to a window.
    FakeSoundPlayer m_sound;
    // Made afresh in init, so colour changes in one test do not carry into the next.
    std::unique_ptr<LcdDisplay> m_lcd1;
    TakePaths m_paths;
    FakeDesktop m_desktop;
    FakeUserSettings m_settings;
    ConversionStatus m_status;
};

void TestPostSaveWindows::init()
{
    m_lcd1 = std::make_unique<LcdDisplay>();
    m_lcd1->setBacklightColor(0x00332211); // red 0x11, green 0x22, blue 0x33
    // 0x00CCBBAA is red 0xAA, green 0xBB, blue 0xCC: the text colour the status boxes are checked
    // for.
    m_lcd1->setLitColor(0x00CCBBAA);
    // A WAV path and its folder, then an MP3 path and its folder. The buttons open these paths.
    m_paths = {u"/takes/song.wav"_s, u"/takes"_s, u"/takes/song.mp3"_s, u"/takes"_s};
    m_desktop = {};
    m_settings = {};
    // Resets the shared model, so every test starts with a fresh conversion.
    m_status.reset();
}

void TestPostSaveWindows::conversionWindowFollowsItsModel()
{
    Form1 window(&m_status, &m_paths, &m_desktop, m_lcd1.get());
    window.show();
    QCOMPARE(window.objectName(), u"Form1"_s);
    QCOMPARE(window.Label8()->text(), u"Saving wav complete"_s);
    QCOMPARE(window.Label1()->text(), u"Currently converting Wav to MP3.....Please wait"_s);
    QVERIFY(window.Label8()->isVisible() && window.Label1()->isVisible());
    // Before anything is reported, only the first two lines show.
    QVERIFY(!window.Label2()->isVisible() && !window.Label3()->isVisible());
    QVERIFY(!window.Label4()->isVisible() && !window.Label5()->isVisible());
    // The captions with their access keys; read out without the "&".
    QCOMPARE(window.XpBs2()->text(), u"&Listen to file using default player"_s);
    QCOMPARE(window.XpBs3()->text(), u"&Open file location"_s);
    QCOMPARE(window.XpBs1()->text(), u"&Close"_s);
    QCOMPARE(window.XpBs2()->accessibleName(), u"Listen to file using default player"_s);
    QCOMPARE(window.XpBs1()->accessibleName(), u"Close"_s);
    // The file buttons stay disabled until the conversion is done. Close is always available.
    QVERIFY(!window.XpBs2()->isEnabled() && !window.XpBs3()->isEnabled());
    QVERIFY(window.XpBs1()->isEnabled());

    // The bar follows setProgress at once, without a turn of the event loop.
    m_status.setProgress(37);
    QCOMPARE(window.progressBar()->value(), 37);
    QCOMPARE(window.progressBar()->text(), u"37%"_s);
    // With the encoder's estimate, the bar says how long it still takes.
    m_status.setTimeLeft(u"1:05"_s);
    QCOMPARE(window.progressBar()->text(), u"37% \u2013 1:05 left"_s);
    // Screenshots are taken only when VORLIN_SCREENSHOTS names a folder that can be made.
    if (const QString shots = qEnvironmentVariable("VORLIN_SCREENSHOTS"); !shots.isEmpty() && QDir().mkpath(shots))
        window.grab().save(shots + u"/conversion-in-progress.png"_s);
    m_status.setProgress(100);
    // At 100% the time left is no longer shown, even though one was set.
    QCOMPARE(window.progressBar()->text(), u"100%"_s);

    m_status.showDone();
    // Done lengthens the dots and appends the result to the first line.
    QCOMPARE(window.Label1()->text(), u"Currently converting Wav to MP3.........Done"_s);
    QVERIFY(window.Label2()->isVisible());
    QCOMPARE(window.Label2()->text(), u"Conversion Complete"_s);
    QVERIFY(!window.Label3()->isVisible());
    QVERIFY(window.XpBs2()->isEnabled() && window.XpBs3()->isEnabled());
    m_status.showWavDeleted();
    QVERIFY(window.Label3()->isVisible());
    QCOMPARE(window.Label3()->text(), u"Temporary wav file deleted"_s);

    // The next conversion starts from the beginning again, in the same window.
    m_status.reset();
    QVERIFY(!window.Label2()->isVisible() && !window.XpBs2()->isEnabled());
    QCOMPARE(window.progressBar()->text(), u"0%"_s);
    // A failure shows its reason as the second line and leaves the file buttons disabled.
    m_status.showFailed(u"Can't init infile"_s);
    QCOMPARE(window.Label1()->text(), u"Currently converting Wav to MP3.........Failed"_s);
    QCOMPARE(window.Label2()->text(), u"Can't init infile"_s);
    QVERIFY(window.Label2()->isVisible());
    QVERIFY(!window.XpBs2()->isEnabled() && !window.XpBs3()->isEnabled());

    // The model's close request hides the window without a click.
    m_status.requestClose();
    QVERIFY(!window.isVisible());
}

void TestPostSaveWindows::conversionFileButtonsOpenTheMp3()
{
    Form1 window(&m_status, &m_paths, &m_desktop, m_lcd1.get());
    window.show();
    m_status.showDone();
    m_paths.LastMp3Path = u"/other/take 2.mp3"_s;
    m_paths.LastMp3Dir = u"/other"_s;
    // Both buttons read the paths at click time, so the changed MP3 path and folder are the ones
    // opened.
    QTest::mouseClick(window.XpBs2(), Qt::LeftButton);
    QTest::mouseClick(window.XpBs3(), Qt::LeftButton);
    QCOMPARE(m_desktop.files, QStringList{u"/other/take 2.mp3"_s});
    QCOMPARE(m_desktop.folders, QStringList{u"/other"_s});
    // Neither file button closes the window.
    QVERIFY(window.isVisible());
}

void TestPostSaveWindows::wavWindowButtonsWorkAtOnce()
{
    WavPostSaveWindow window(&m_paths, &m_desktop, m_lcd1.get());
    window.present();
    QCOMPARE(window.findChild<QLabel *>(u"StatusLine"_s)->text(), u"Wav file successfully saved"_s);
    QCOMPARE(window.listenButton()->text(), u"&Listen to file using default player"_s);
    QCOMPARE(window.openLocationButton()->text(), u"&Open file location"_s);
    QCOMPARE(window.closeButton()->text(), u"&Close"_s);
    // Not modal, so the main window stays usable while it is shown.
    QVERIFY(!window.isModal());

    QTest::mouseClick(window.listenButton(), Qt::LeftButton);
    QTest::mouseClick(window.openLocationButton(), Qt::LeftButton);
    // A later save brings the same window forward and its buttons follow the new take.
    m_paths.LastSavedPath = u"/new/take.wav"_s;
    m_paths.LastSavedDir = u"/new"_s;
    window.present();
    QTest::mouseClick(window.listenButton(), Qt::LeftButton);
    // The first listen opened the old take and the second the new one. Open location was clicked
    // only once, before the change.
    QCOMPARE(m_desktop.files, (QStringList{u"/takes/song.wav"_s, u"/new/take.wav"_s}));
    QCOMPARE(m_desktop.folders, QStringList{u"/takes"_s});
}

void TestPostSaveWindows::statusBoxesTakeTheLcdColours()
{
    // Samples the panel at (6, 6), inside its edge, for the backlight colour, and every label's
    // text colour for the lit colour.
    auto checkColours = [](QWidget *window, const QColor &back, const QColor &text) {
        auto *box = window->findChild<StatusBox *>();
        QVERIFY(box);
        const QImage image = box->panel()->grab().toImage();
        QCOMPARE(image.pixelColor(6, 6), back);
        const QList<QLabel *> lines = box->panel()->findChildren<QLabel *>();
        QVERIFY(!lines.isEmpty());
        for (QLabel *line : lines)
            QCOMPARE(line->palette().color(QPalette::WindowText), text);
    };
    Form1 conversion(&m_status, &m_paths, &m_desktop, m_lcd1.get());
    conversion.show();
    // The colours set in init, read with red in the low byte.
    checkColours(&conversion, QColor(0x11, 0x22, 0x33), QColor(0xAA, 0xBB, 0xCC));

    // The WAV window is made once and shown for every later save: it takes the panel's colours
    // of the moment each time, whether it was closed in between or is still open.
    WavPostSaveWindow saved(&m_paths, &m_desktop, m_lcd1.get());
    saved.present();
    checkColours(&saved, QColor(0x11, 0x22, 0x33), QColor(0xAA, 0xBB, 0xCC));
    QTest::mouseClick(saved.closeButton(), Qt::LeftButton);
    QVERIFY(!saved.isVisible());
    m_lcd1->setBacklightColor(0x000F0F0F);
    m_lcd1->setLitColor(0x0000FF00);
    saved.present();
    checkColours(&saved, QColor(0x0F, 0x0F, 0x0F), QColor(0x00, 0xFF, 0x00));
    // Only the backlight changes here, so the text keeps the green set before.
    m_lcd1->setBacklightColor(0x00E2FDFE);
    saved.present();
    checkColours(&saved, QColor(0xFE, 0xFD, 0xE2), QColor(0x00, 0xFF, 0x00));
}

void TestPostSaveWindows::eachWindowClosesOnlyByItsOwnButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("conversion window") << u"conversion"_s;
    QTest::newRow("WAV post-save window") << u"wav"_s;
    QTest::newRow("large-file warning") << u"warning"_s;
}

void TestPostSaveWindows::eachWindowClosesOnlyByItsOwnButton()
{
    QFETCH(QString, window);
    // Each window is held through its ButtonClosedDialog base, so one test body checks all three.
    std::unique_ptr<ButtonClosedDialog> dialog;
    XpBs *own = nullptr;
    if (window == u"conversion"_s) {
        auto *w = new Form1(&m_status, &m_paths, &m_desktop, m_lcd1.get());
        own = w->XpBs1();
        dialog.reset(w);
    } else if (window == u"wav"_s) {
        auto *w = new WavPostSaveWindow(&m_paths, &m_desktop, m_lcd1.get());
        own = w->closeButton();
        dialog.reset(w);
    } else {
        auto *w = new LargeFileWarning(&m_settings);
        own = w->okButton();
        dialog.reset(w);
    }
    dialog->show();
    QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
    const QPoint screenCentre = dialog->screen()->availableGeometry().center();
    // Centred on the screen's available area, within 2 pixels of x and y distance together.
    QVERIFY2((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 2, "not centred");

    // Escape must not close the window.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCloseEvent fromWindowManager;
    // Marked spontaneous so the dialog treats the close event as coming from the window manager
    // rather than from the program.
    QSpontaneKeyEvent::setSpontaneous(&fromWindowManager);
    QApplication::sendEvent(dialog.get(), &fromWindowManager);
    QVERIFY(dialog->isVisible());

    // Only the window's own button hides it.
    QTest::mouseClick(own, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

void TestPostSaveWindows::largeFileWarningFlagAndSetting()
{
    // The box opens unticked whatever the setting holds.
    m_settings.setValue(u"Options"_s, u"Show Tips at Startup"_s, u"1"_s);
    // Reports a box open from its construction until it is closed: false before, true even before
    // it is shown, false again once Ok has closed it.
    QVERIFY(!LargeFileWarningOpen());
    LargeFileWarning warning(&m_settings);
    QVERIFY(LargeFileWarningOpen());
    QCOMPARE(warning.windowTitle(), u"Vorlin Warning"_s);
    QCOMPARE(warning.textLabel()->text(),
             u"You are saving a large file. Vorlin may appear to temporarily freeze. This is while the file "
             "is written to disk."_s);
    QCOMPARE(warning.showAgainBox()->text(), u"&Show This Form In The Future"_s);
    QVERIFY(!warning.showAgainBox()->isChecked());

    QStringList written;
    bool openInside = false;
    // Fires inside exec()'s event loop, so the clicks happen while the box is modal.
    QTimer::singleShot(0, this, [&] {
        openInside = LargeFileWarningOpen() && QApplication::activeModalWidget() == &warning;
        QTest::mouseClick(warning.showAgainBox(), Qt::LeftButton);
        // Each tick or untick is written at once: ticking gives 1 and unticking gives 0, read back
        // from the fake settings.
        written << m_settings.value(u"Options"_s, u"Show Tips at Startup"_s, {}).toString();
        QTest::mouseClick(warning.showAgainBox(), Qt::LeftButton);
        written << m_settings.value(u"Options"_s, u"Show Tips at Startup"_s, {}).toString();
        QTest::mouseClick(warning.okButton(), Qt::LeftButton);
    });
    // If the clicks never close the box, this timer ends exec() after 30 s. Finding it still
    // active afterwards proves the Ok button closed the box.
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, &warning, &ButtonClosedDialog::closeWindow);
    rescue.start(30000);
    warning.exec();
    QVERIFY(rescue.isActive());
    QVERIFY(openInside);
    QCOMPARE(written, (QStringList{u"1"_s, u"0"_s}));
    QVERIFY(!LargeFileWarningOpen());
}

void TestPostSaveWindows::fileButtonsLookDisabledUntilDone()
{
    Form1 window(&m_status, &m_paths, &m_desktop, m_lcd1.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage waiting = window.XpBs2()->image();
    m_status.showDone();
    // The same button's image after the conversion is done: it must differ from the disabled one
    // at the same size.
    const QImage done = window.XpBs2()->image();
    QCOMPARE(done.size(), waiting.size());
    QVERIFY(done != waiting);
    // Disabled, the face is flat: one colour across the middle row where no caption is.
    const int y = done.height() / 2;
    QVERIFY(waiting.pixel(4, y) == waiting.pixel(waiting.width() - 5, y));
    // Disabled, the top and bottom of the left column match too, so there is no gradient.
    QVERIFY(waiting.pixel(4, 3) == waiting.pixel(4, waiting.height() - 5));
    QVERIFY(done.pixel(4, 3) != done.pixel(4, done.height() - 5)); // enabled: the face's gradient
}

void TestPostSaveWindows::buttonsAnswerTheKeyboard()
{
    WavPostSaveWindow window(&m_paths, &m_desktop, m_lcd1.get());
    // Attaches the fake player so the sounds the buttons play can be counted.
    SkinnedButton::setSoundPlayer(&window, &m_sound);
    window.present();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_L, Qt::AltModifier);
    // QTRY gives the event loop time to act on the access key's press.
    QTRY_COMPARE(m_desktop.files, QStringList{u"/takes/song.wav"_s});
    QTest::keyClick(&window, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(m_desktop.folders, QStringList{u"/takes"_s});
    // Tab reaches the buttons in order; Space presses the focused one.
    window.listenButton()->setFocus();
    QTest::keyClick(window.listenButton(), Qt::Key_Tab);
    QVERIFY(window.openLocationButton()->hasFocus());
    QTest::keyClick(window.openLocationButton(), Qt::Key_Tab);
    QVERIFY(window.closeButton()->hasFocus());
    // No sound so far: the Alt+L and Alt+O presses left the count at zero. Only pressing Close
    // with Space plays one.
    QCOMPARE(m_sound.played.size(), 0);
    QTest::keyClick(window.closeButton(), Qt::Key_Space);
    QCOMPARE(m_sound.played.size(), 1);
    QVERIFY(!window.isVisible());

    // The same window is shown again after its own close and still answers its access keys.
    window.present();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!window.isVisible());
}

void TestPostSaveWindows::largeFileWarningClosesOnReturn()
{
    LargeFileWarning warning(&m_settings);
    QCOMPARE(warning.okButton()->text(), u"&Ok"_s);
    // The Ok button is the default, which is what Return triggers.
    QVERIFY(warning.okButton()->isDefault());
    QTimer::singleShot(0, this, [&] {
        // The focus is on the check box: Return still means "Ok".
        QVERIFY(QTest::qWaitForWindowActive(&warning));
        QCOMPARE(QApplication::focusWidget(), warning.showAgainBox());
        QTest::keyClick(&warning, Qt::Key_Return);
    });
    QTimer rescue;
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, &warning, &ButtonClosedDialog::closeWindow);
    rescue.start(30000);
    warning.exec();
    // Still active means Return closed the box before the 30 s rescue.
    QVERIFY(rescue.isActive());
    QVERIFY(!LargeFileWarningOpen());
}

QTEST_MAIN(TestPostSaveWindows)
#include "tst_postsavewindows.moc"
