/*
 * Checks MixerLauncher against a FakeMixer that records each start and can be told to be missing,
 * to exit with a status, or to keep running for a while. Each test builds the fake before the
 * launcher, calls launch(), then polls with QTRY for the fake's record or the failed signal. A
 * failure counts only while the launcher's watch lasts: endWatches() closes it, and the launcher
 * having no child objects left shows its process object was released. installPage() is a static
 * mapping from os-release text to a package page, tested as a data table.
 */
#include "platform/desktop/mixerlauncher.h"

#include "fakes/fakemixer.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

// The mixer's start as the user meets it: a fake mixer on PATH stands in for pavucontrol.
class TestMixerLauncher : public QObject
{
    Q_OBJECT
private slots:
    void startsTheInputTab();
    void failureWithinTheWatch_data();
    void failureWithinTheWatch();
    void exitAfterTheWatchIsNoFailure();
    void mixerOutlivesTheLauncher();
    void installPage_data();
    void installPage();
};

void TestMixerLauncher::startsTheInputTab()
{
    FakeMixer mixer;
    MixerLauncher launcher;
    QSignalSpy failed(&launcher, &MixerLauncher::failed);
    launcher.launch();
    // QTRY_COMPARE polls the event loop, so the start may be seen after launch() returns; the list
    // must hold exactly one start carrying exactly this one argument.
    QTRY_COMPARE(mixer.starts(), QStringList{QStringLiteral("--tab=4")});
    // A mixer that ends well at once (a second one handing over to the first) is no failure.
    QTRY_VERIFY(launcher.findChildren<QObject *>().isEmpty());
    // Checked only once the children are gone, so any failed signal sent as the process ended
    // would already be counted.
    QCOMPARE(failed.count(), 0);
}

void TestMixerLauncher::failureWithinTheWatch_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("exitStatus");
    // An empty exitStatus means exitWith is never called, so in this row the failure can only come
    // from the start itself.
    QTest::newRow("program missing") << false << QByteArray();
    QTest::newRow("exits with an error at once") << true << QByteArray("1");
    QTest::newRow("dies by a signal") << true << QByteArray("crash");
}

void TestMixerLauncher::failureWithinTheWatch()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, exitStatus);
    FakeMixer mixer(present ? FakeMixer::Kind::Present : FakeMixer::Kind::Missing);
    if (!exitStatus.isEmpty())
        mixer.exitWith(exitStatus);
    MixerLauncher launcher;
    QSignalSpy failed(&launcher, &MixerLauncher::failed);
    launcher.launch();
    // The second launch must raise the count to 2, so the first launch must not have used up the
    // watch.
    QTRY_COMPARE(failed.count(), 1);
    // Each launch reports once, and a second launch is watched on its own.
    launcher.launch();
    QTRY_COMPARE(failed.count(), 2);
}

void TestMixerLauncher::exitAfterTheWatchIsNoFailure()
{
    FakeMixer mixer;
    // The fake keeps running for a while before exiting with status 1, an error that would count
    // as a failure if the watch were still open.
    mixer.runFor(0.3);
    mixer.exitWith("1");
    MixerLauncher launcher;
    QSignalSpy failed(&launcher, &MixerLauncher::failed);
    launcher.launch();
    // A positive pid shows the fake has started, so endWatches() below closes the watch after the
    // start but before the error exit.
    QTRY_VERIFY(mixer.pid() > 0);
    launcher.endWatches();
    QTRY_VERIFY(launcher.findChildren<QObject *>().isEmpty()); // the process object went with its end
    QCOMPARE(failed.count(), 0);
}

void TestMixerLauncher::mixerOutlivesTheLauncher()
{
    FakeMixer mixer;
    mixer.runFor(30);
    auto launcher = std::make_unique<MixerLauncher>();
    launcher->launch();
    QTRY_VERIFY(mixer.running());
    // The launcher is destroyed while the mixer runs; processEvents lets any deferred deletion or
    // signal happen before checking that the mixer survived.
    launcher.reset();
    QCoreApplication::processEvents();
    QVERIFY(mixer.running());
}

void TestMixerLauncher::installPage_data()
{
    QTest::addColumn<QString>("osRelease");
    QTest::addColumn<QString>("page");
    QTest::newRow("Debian")
        << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID=\"12\"\n"
        << "https://packages.debian.org/stable/pavucontrol";
    // ID is tried before ID_LIKE, so Ubuntu gets its own page even though it names debian as its
    // parent.
    QTest::newRow("Ubuntu before its parent") << "NAME=\"Ubuntu\"\nID=ubuntu\nID_LIKE=debian\n"
                                              << "https://packages.ubuntu.com/pavucontrol";
    // With no page of its own, Mint matches through ubuntu, the first of its listed parents.
    QTest::newRow("Mint by its parents") << "ID=linuxmint\nID_LIKE=\"ubuntu debian\"\n"
                                         << "https://packages.ubuntu.com/pavucontrol";
    QTest::newRow("Fedora") << "ID=fedora\n"
                            << "https://packages.fedoraproject.org/pkgs/pavucontrol/pavucontrol/";
    QTest::newRow("Manjaro") << "ID=manjaro\nID_LIKE=arch\n"
                             << "https://archlinux.org/packages/extra/x86_64/pavucontrol/";
    // Quotes around the ID and ID_LIKE values must be stripped for either one to match.
    QTest::newRow("openSUSE, quoted") << "ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n"
                                      << "https://software.opensuse.org/package/pavucontrol";
    QTest::newRow("unknown") << "ID=plan9\n"
                             << "https://freedesktop.org/software/pulseaudio/pavucontrol/";
    QTest::newRow("no os-release") << ""
                                   << "https://freedesktop.org/software/pulseaudio/pavucontrol/";
    // VERSION_ID ends in ID but must not be read as ID; gentoo is unknown, so the generic page is
    // expected.
    QTest::newRow("ID only as a prefix of another key")
        << "VERSION_ID=debian\nID=gentoo\n"
        << "https://freedesktop.org/software/pulseaudio/pavucontrol/";
}

void TestMixerLauncher::installPage()
{
    QFETCH(QString, osRelease);
    QFETCH(QString, page);
    // Both sides are compared as QUrl, so the expected string is parsed the same way as the
    // result.
    QCOMPARE(MixerLauncher::installPage(osRelease), QUrl(page));
}

QTEST_GUILESS_MAIN(TestMixerLauncher)
#include "tst_mixerlauncher.moc"
