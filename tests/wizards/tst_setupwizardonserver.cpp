// The Recording Setup Wizard walked as a user would, then a real take on the private sound server
// made with the options it left.
#include "app/mainwindow.h"
#include "automation/automation.h"
#include "controls/chameleonbutton.h"
#include "controls/lcddisplay.h"
#include "controls/xpbs.h"
#include "core/recorder.h"
#include "core/statuspanel.h"
#include "fakes/mainwindowrig.h"
#include "fakes/toneplayer.h"
#include "fakes/wavanalysis.h"
#include "options/autosavedirectorychooser.h"
#include "options/optionsstore.h"
#include "testenv.h"
#include "wizards/recordingsetupwizard.h"
#include "wizards/wizardspinner.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

class TestSetupWizardOnServer : public QObject
{
    Q_OBJECT
private slots:
    void automaticStopOnlyTakeStopsAndIsAutosaved();
};

// "Automatic Stop Only" with the shortest length the wizard takes (1 minute) and autosave on: the
// take stops by itself and is saved as the first "autos" file. The minute is counted by firing the
// length counter's timer after two real seconds of sound.
void TestSetupWizardOnServer::automaticStopOnlyTakeStopsAndIsAutosaved()
{
    REQUIRE_SOUND_SERVER();
    MainWindowRig rig{MainWindowRig::Sound::Server};
    auto window = rig.make();
    window->window()->show();
    OptionsStore *o = window->options();

    window->button(QStringLiteral("command9"))->click();
    RecordingSetupWizard *wizard = window->setupWizard();
    QVERIFY(wizard);
    auto next = [&](int page) {
        QCOMPARE(wizard->currentPage(), page);
        wizard->nextButton(page)->click();
    };
    next(0); // WAV
    wizard->choice(QStringLiteral("optAutoStopOnly"))->click();
    next(1);
    QCOMPARE(wizard->currentPage(), 5);
    QVERIFY(wizard->choice(QStringLiteral("optStopLength5"))->isChecked());
    WizardSpinner *length = wizard->spinner(QStringLiteral("ud13"));
    while (length->value() > 1)
        length->downButton()->click();
    QCOMPARE(wizard->field(QStringLiteral("mk13"))->text(), QStringLiteral("1"));
    // 0 is below what the option takes (Next >> would refuse it); back up to 1.
    length->downButton()->click();
    QCOMPARE(wizard->field(QStringLiteral("mk13"))->text(), QStringLiteral("0"));
    length->upButton()->click();
    wizard->choice(QStringLiteral("optAutosaveYes5"))->click();
    QTimer::singleShot(0, [] {
        if (auto *chooser = qobject_cast<AutosaveDirectoryChooser *>(QApplication::activeModalWidget()))
            chooser->selectButton()->click();
    });
    wizard->findChild<chameleonButton *>(QStringLiteral("BrowseLabel21"))->click();
    next(5);
    QCOMPARE(o->autostopLengthMinutes(), 1);
    QCOMPARE(wizard->currentPage(), 6);
    wizard->closeButton()->click();
    QTRY_VERIFY(!window->setupWizard());

    QCOMPARE(o->intOption(Opt::AutoConvertMp3), 0);
    QCOMPARE(o->intOption(Opt::Autosave), 1);
    QCOMPARE(o->intOption(Opt::AutostopByLength), 1);
    QCOMPARE(o->intOption(Opt::AutostopBySize), 0);
    QCOMPARE(o->intOption(Opt::TimedRecord), 0);
    QCOMPARE(o->intOption(Opt::Unattended), 0);
    const QString folder = o->textOption(Opt::AutosaveDir);
    // The recordings folder, made by the chooser that showed it.
    QCOMPARE(folder, rig.services.recordingsDir);
    QCOMPARE(window->statusPanel()->LCD3()->lineText(3), QStringLiteral(" Autostop: Enabled - 1Min"));

    TonePlayer tone(rig.dir.path(), 90); // longer than the take
    QVERIFY(tone.isPlaying());
    QTest::qWait(500);
    window->button(QStringLiteral("Command2"))->click();
    QCOMPARE(window->statusPanel()->LCD1()->lineText(2), QStringLiteral(" Now Recording"));
    Recorder *recorder = window->recorder();
    // The device ends the take at the minute's last frame, and the autosave follows.
    const QString path = folder + QStringLiteral("/autos1.wav");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path) && !recorder->Timer3()->isActive(), 90000);
    // Stopped: the readout timer runs only while recording.
    QVERIFY(!recorder->Timer3()->isActive());
    QVERIFY(rig.prompts.asked.isEmpty());
    WavAnalysis wav;
    QVERIFY2(wav.load(path), qPrintable(wav.error()));
    QCOMPARE(wav.sampleRate(), 44100);
    QCOMPARE(wav.frames(), qint64(60 * 44100));
    const WavAnalysis::Tone t = wav.tone(0, 22050, 44100);
    QVERIFY2(qAbs(t.frequency - 1000.0) < 20.0, qPrintable(QString::number(t.frequency)));
    window->shutdown(false);
}

QTEST_MAIN(TestSetupWizardOnServer)
#include "tst_setupwizardonserver.moc"
