/*
 * Tests the window that checks for and downloads updates. Most tests drive it with a fake update
 * component that records each call, so they can check the order of calls, the order of events and
 * which prompts appear. The other tests use the real network component against a local HTTP server
 * that each test starts afresh, and then read download.log and the program folder. A shared
 * journal collects entries from the fake component, the scripted prompts and a close-event filter
 * into one sequence, which is what lets the cancel tests check event order.
 */
#include "fakes/fakeusersettings.h"
#include "fakes/fakewebupdate.h"
#include "fakes/journal.h"
#include "fakes/mainwindowrig.h"
#include "fakes/scriptedprompts.h"
#include "fakes/skinnedbuttons.h"
#include "fakes/testhttpserver.h"
#include "platform/appinfo.h"
#include "platform/net/networkwebupdate.h"
#include "platform/publisher.h"
#include "windows/updatecheckwindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Notes in the journal when the window gets its close event.
class CloseNoter : public QObject
{
public:
    explicit CloseNoter(Journal *journal) : m_journal(journal) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            m_journal->add(u"window"_s, u"close"_s);
        // Returning false lets the close go on after the journal entry is made.
        return false;
    }

private:
    Journal *m_journal;
};

// The version file has three key=value lines. The installer name is the same for every version
// offered, and the checksum is the SHA-256 hex of the given content, so passing content other than
// the served installer makes the check fail.
QByteArray versionFile(const QString &version, const QByteArray &content)
{
    return "version=" + version.toUtf8() + "\ninstaller=vorlin_5.1.0_amd64.deb\nsha256=" +
           QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + "\n";
}

} // namespace

class TestUpdateCheckWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void looksAsDesigned();
    void checkNowHandsTheValuesInOrder_data();
    void checkNowHandsTheValuesInOrder();
    void finishedOncePerPressAfterTheCheckReturns();
    void cancelStopsTheComponentBeforeTheWindowCloses_data();
    void cancelStopsTheComponentBeforeTheWindowCloses();
    void presentKeepsOneWindowThatCloseDestroys();

    void checksAgainstALocalServer_data();
    void checksAgainstALocalServer();
    void cancelDuringASlowDownload();
    void withoutAnUpdateAddressItSaysSo();
    void theMainWindowOpensItWithItsServices();

private:
    void pointAtServer();
    QString log() const;
    QStringList programFolder() const;

    QTemporaryDir m_dir;
    FakeUserSettings m_settings;
    ScriptedPrompts m_prompts;
    Journal m_journal;
    TestHttpServer *m_server = nullptr;
};

// The program folder is removed and created again so each test starts with it empty. Settings,
// prompts and the journal are reset, and the previous test's server is replaced by a new one
// listening on a free port.
void TestUpdateCheckWindow::init()
{
    m_dir.remove();
    QVERIFY(QDir().mkpath(m_dir.path()));
    m_settings = {};
    m_prompts = {};
    m_journal.clear();
    m_prompts.journal = &m_journal;
    delete m_server;
    m_server = new TestHttpServer(this);
    QVERIFY(m_server->listen());
}

// Points both the version file and the download folder at the current test's server.
void TestUpdateCheckWindow::pointAtServer()
{
    m_settings.setValue(u"Live Update"_s, u"Version File"_s,
                        m_server->url(u"/versionfiles/vorlin.txt"_s).toString());
    m_settings.setValue(u"Live Update"_s, u"Download Address"_s, m_server->url(u"/download/"_s).toString());
}

// Returns an empty string when no download.log has been written.
QString TestUpdateCheckWindow::log() const
{
    QFile file(m_dir.path() + u"/download.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Hidden entries are listed too, so a partial download left behind under a hidden name would still
// break the folder comparisons.
QStringList TestUpdateCheckWindow::programFolder() const
{
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void TestUpdateCheckWindow::looksAsDesigned()
{
    UpdateCheckWindow window(new FakeWebUpdate, &m_settings, &m_prompts, m_dir.path());
    window.show();
    QCOMPARE(window.windowTitle(), u"Check For Updates"_s);
    QVERIFY(!window.isModal());
    QCOMPARE(window.checkNowButton()->text(), u"Check Now"_s);
    QCOMPARE(window.checkNowButton()->objectName(), u"CheckNowButton"_s);
    QCOMPARE(window.cancelButton()->text(), u"Cancel"_s);
    QCOMPARE(window.cancelButton()->objectName(), u"CancelButton"_s);
    QCOMPARE(window.checkNowButton()->accessibleName(), u"Check Now"_s);
    QVERIFY(window.checkNowButton()->isEnabled() && window.cancelButton()->isEnabled());
    // The component's part of the window sits in its frame.
    QCOMPARE(window.progressBar()->parentWidget()->objectName(), u"WebUpdateFrame"_s);
    QCOMPARE(window.statusLabel()->parentWidget()->objectName(), u"WebUpdateFrame"_s);

    SkinnedButtons::verify(&window, SkinnedButtons::Look::chameleonLook(3, 1));
    SkinnedButtons::saveStates(&window, window.checkNowButton(), u"update-check"_s);
    SkinnedButtons::verifyFocusMark(window.cancelButton());
}

void TestUpdateCheckWindow::checkNowHandsTheValuesInOrder_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("addresses from the settings") << true;
    QTest::newRow("the maker's addresses") << false;
}

// One press hands the component its addresses, the program folder, the running version and the log
// path, turns on progress and logging, and then starts it, in exactly that order.
void TestUpdateCheckWindow::checkNowHandsTheValuesInOrder()
{
    QFETCH(bool, configured);
    if (configured) {
        m_settings.setValue(u"Live Update"_s, u"Version File"_s,
                            u"http://127.0.0.1:8123/versionfiles/vorlin.txt"_s);
        m_settings.setValue(u"Live Update"_s, u"Download Address"_s, u"http://127.0.0.1:8123/files/"_s);
    }
    auto *update = new FakeWebUpdate;
    UpdateCheckWindow window(update, &m_settings, &m_prompts, m_dir.path());
    window.show();
    QTest::mouseClick(window.checkNowButton(), Qt::LeftButton);

    // With nothing in the settings, the Publisher's built-in addresses are used.
    const QString versionFile = configured ? u"http://127.0.0.1:8123/versionfiles/vorlin.txt"_s
                                           : Publisher::updateVersionFile().toString();
    const QString installer =
        configured ? u"http://127.0.0.1:8123/files/"_s : Publisher::updateDownloadFolder().toString();
    QCOMPARE(update->calls, QStringList({u"version file "_s + versionFile, u"installer "_s + installer,
                                         u"folder "_s + m_dir.path(), u"version "_s + AppInfo::version(),
                                         u"log "_s + m_dir.path() + u"/download.log"_s, u"show progress 1"_s,
                                         u"write log 1"_s, u"start"_s}));
}

void TestUpdateCheckWindow::finishedOncePerPressAfterTheCheckReturns()
{
    auto *update = new FakeWebUpdate;
    update->journal = &m_journal;
    UpdateCheckWindow window(update, &m_settings, &m_prompts, m_dir.path());
    window.show();

    // Run twice to show the window can be used again. Each press gives exactly one "Finished"
    // message, and only once the component completes.
    for (int press = 1; press <= 2; ++press) {
        m_journal.clear();
        QTest::mouseClick(window.checkNowButton(), Qt::LeftButton);
        QVERIFY(update->isRunning());
        QCOMPARE(m_prompts.count(u"Finished"_s), press - 1); // not before the component is done
        QVERIFY(!window.checkNowButton()->isEnabled());
        // The button is disabled while checking, so this click must not start a second check. The
        // count of "start" entries below confirms it.
        QTest::mouseClick(window.checkNowButton(), Qt::LeftButton); // no second check meanwhile

        update->complete();
        QCOMPARE(m_prompts.count(u"Finished"_s), press);
        // The component finishes before the message appears, and the message is the last thing to
        // happen for that press.
        QCOMPARE(m_journal.entries().mid(m_journal.entries().size() - 3),
                 QStringList({u"update: start"_s, u"update: finished"_s, u"prompt: message Finished"_s}));
        QCOMPARE(m_journal.entriesOf(u"update"_s).count(u"start"_s), 1);
        QVERIFY(window.checkNowButton()->isEnabled());
    }
    QCOMPARE(m_prompts.asked.last().icon, Prompts::Icon::Information);
    // An empty title leaves the choice of title to the prompts.
    QCOMPARE(m_prompts.asked.last().title, QString()); // the application's title
    QVERIFY(window.isVisible());
}

void TestUpdateCheckWindow::cancelStopsTheComponentBeforeTheWindowCloses_data()
{
    QTest::addColumn<bool>("checking");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QStringList>("expected");

    // With the Cancel button, the component is cancelled, and finishes if it was checking, before
    // the window closes. With the close box, the close event comes first and the cancel follows.
    QTest::newRow("Cancel during a check") << true << false
                                           << QStringList{u"update: cancel"_s, u"update: finished"_s,
                                                          u"prompt: message Finished"_s, u"window: close"_s};
    QTest::newRow("Cancel with no check")
        << false << false << QStringList{u"update: cancel"_s, u"window: close"_s};
    QTest::newRow("close box during a check")
        << true << true
        << QStringList{u"window: close"_s, u"update: cancel"_s, u"update: finished"_s,
                       u"prompt: message Finished"_s};
}

void TestUpdateCheckWindow::cancelStopsTheComponentBeforeTheWindowCloses()
{
    QFETCH(bool, checking);
    QFETCH(bool, closeBox);
    QFETCH(QStringList, expected);

    auto *update = new FakeWebUpdate;
    update->journal = &m_journal;
    // A QPointer with WA_DeleteOnClose lets the test see that the window really is deleted after
    // closing.
    QPointer<UpdateCheckWindow> window = new UpdateCheckWindow(update, &m_settings, &m_prompts, m_dir.path());
    window->window()->setAttribute(Qt::WA_DeleteOnClose);
    CloseNoter noter(&m_journal);
    window->window()->installEventFilter(&noter);
    window->window()->show();
    if (checking)
        QTest::mouseClick(window->checkNowButton(), Qt::LeftButton);
    m_journal.clear();

    if (closeBox)
        window->window()->close();
    else
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);

    QCOMPARE(m_journal.entries(), expected);
    // Waits on the event loop, since the deletion after close may be deferred.
    QTRY_VERIFY(window.isNull()); // destroyed, not just hidden
}

// present() makes a single window per owner with the real network component. Calling it again
// returns the same window, and after that window is closed and destroyed a new call makes a new
// one.
void TestUpdateCheckWindow::presentKeepsOneWindowThatCloseDestroys()
{
    QWidget owner;
    QPointer<UpdateCheckWindow> first =
        UpdateCheckWindow::present(&m_settings, &m_prompts, m_dir.path(), &owner);
    QVERIFY(first && first->isVisible());
    QVERIFY(qobject_cast<NetworkWebUpdate *>(first->webUpdate()));
    QCOMPARE(UpdateCheckWindow::present(&m_settings, &m_prompts, m_dir.path(), &owner), first.data());
    QTest::mouseClick(first->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(first.isNull());
    // Cancelling with no check running shows no message.
    QVERIFY(m_prompts.asked.isEmpty());
    QPointer<UpdateCheckWindow> second =
        UpdateCheckWindow::present(&m_settings, &m_prompts, m_dir.path(), &owner);
    QVERIFY(second && second->isVisible());
}

void TestUpdateCheckWindow::checksAgainstALocalServer_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("rightChecksum");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("files");

    // Each row sets the version the server offers, whether the checksum matches the installer,
    // whether the server can be reached, a phrase expected in the log, the final status text, and
    // the expected contents of the program folder.
    QTest::newRow("newer version")
        << u"5.1.0"_s << true << false << u"Downloaded vorlin_5.1.0_amd64.deb (200000 bytes)"_s
        << u"Vorlin 5.1.0 was downloaded to the program folder as vorlin_5.1.0_amd64.deb."_s
        << QStringList{u"download.log"_s, u"vorlin_5.1.0_amd64.deb"_s};
    QTest::newRow("same version") << AppInfo::version() << true << false << u"No newer version"_s
                                  << u"Vorlin %1 is up to date."_s.arg(AppInfo::version())
                                  << QStringList{u"download.log"_s};
    QTest::newRow("wrong checksum") << u"5.1.0"_s << false << false << u"deleted: its SHA-256 is"_s
                                    << u"The update check failed; see download.log."_s
                                    << QStringList{u"download.log"_s};
    QTest::newRow("server down") << u"5.1.0"_s << true << true << u"Connection refused"_s
                                 << u"The update check failed; see download.log."_s
                                 << QStringList{u"download.log"_s};
}

void TestUpdateCheckWindow::checksAgainstALocalServer()
{
    QFETCH(QString, offered);
    QFETCH(bool, rightChecksum);
    QFETCH(bool, serverDown);
    QFETCH(QString, logged);
    QFETCH(QString, status);
    QFETCH(QStringList, files);

    const QByteArray installer(200000, 'v');
    // Serves the version file with status 200. With a wrong checksum, the hash is taken of other
    // bytes than the installer the server sends.
    m_server->set(
        u"/versionfiles/vorlin.txt"_s,
        {200, versionFile(offered, rightChecksum ? installer : QByteArray("other")), {}, true, -1, false});
    m_server->set(u"/download/vorlin_5.1.0_amd64.deb"_s, {200, installer, {}, true, -1, false});
    pointAtServer();
    // Only the version file's address is moved to a closed port, so the check fails before any
    // download.
    if (serverDown)
        m_settings.setValue(
            u"Live Update"_s, u"Version File"_s,
            u"http://127.0.0.1:%1/versionfiles/vorlin.txt"_s.arg(TestHttpServer::closedPort()));

    UpdateCheckWindow window(new NetworkWebUpdate, &m_settings, &m_prompts, m_dir.path());
    window.show();
    QTest::mouseClick(window.checkNowButton(), Qt::LeftButton);
    // Waits up to 20 s for the single "Finished" message, since the real component works over the
    // network.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.count(u"Finished"_s), 1, 20000);

    QCOMPARE(m_prompts.texts(), QStringList{u"Finished"_s});
    QVERIFY2(log().contains(logged), qPrintable(log()));
    QCOMPARE(window.statusLabel()->text(), status);
    QCOMPARE(programFolder(), files);
    // Full progress is checked only when the installer was actually downloaded.
    if (files.size() > 1)
        QCOMPARE(window.progressBar()->value(), 100);
    QVERIFY(window.isVisible());
    QVERIFY(window.checkNowButton()->isEnabled());
}

void TestUpdateCheckWindow::cancelDuringASlowDownload()
{
    const QByteArray installer(300000, 'v');
    m_server->set(u"/versionfiles/vorlin.txt"_s,
                  {200, versionFile(u"6.0"_s, installer), {}, true, -1, false});
    // The progress check below waits for 33, which is 100000 * 100 / 300000 rounded down.
    m_server->set(u"/download/vorlin_5.1.0_amd64.deb"_s, {200, installer, {}, true, 100000, false});
    pointAtServer();

    QPointer<UpdateCheckWindow> window =
        new UpdateCheckWindow(new NetworkWebUpdate, &m_settings, &m_prompts, m_dir.path());
    window->window()->setAttribute(Qt::WA_DeleteOnClose);
    window->window()->show();
    QTest::mouseClick(window->checkNowButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window->progressBar()->value(), 33, 20000); // 100000 of 300000 bytes
    QCOMPARE(window->statusLabel()->text(), u"Downloading Vorlin 6.0..."_s);
    QVERIFY(m_prompts.asked.isEmpty());

    // Cancelling mid-download still gives one "Finished" message. It also deletes the partial
    // installer, which leaves only the log in the folder.
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    QCOMPARE(m_prompts.texts(), QStringList{u"Finished"_s});
    QTRY_VERIFY(window.isNull());
    QVERIFY2(log().contains(u"Download of vorlin_5.1.0_amd64.deb cancelled; the partial file was deleted"_s),
             qPrintable(log()));
    QCOMPARE(programFolder(), QStringList{u"download.log"_s});
}

void TestUpdateCheckWindow::withoutAnUpdateAddressItSaysSo()
{
    // Runs only when the built-in version file address is a placeholder.
    if (!Publisher::isPlaceholder(Publisher::updateVersionFile()))
        QSKIP("this build has its publisher's own update address");
    // Nothing in the settings: the window hands the component the placeholder addresses.
    UpdateCheckWindow window(new NetworkWebUpdate, &m_settings, &m_prompts, m_dir.path());
    window.show();
    QTest::mouseClick(window.checkNowButton(), Qt::LeftButton);

    QCOMPARE(m_prompts.texts(), QStringList{u"Finished"_s});
    QCOMPARE(window.statusLabel()->text(), u"No update address is set"_s);
    QVERIFY2(log().contains(u"no update address is set"_s), qPrintable(log()));
    QCOMPARE(programFolder(), QStringList{u"download.log"_s});
    QVERIFY(window.checkNowButton()->isEnabled());
}

// The main window opens a single non-modal update window as its child however often it is asked.
// Here its check finds the running version on the local server and logs that there is no newer
// one.
void TestUpdateCheckWindow::theMainWindowOpensItWithItsServices()
{
    MainWindowRig rig;
    m_server->set(u"/versionfiles/vorlin.txt"_s,
                  {200, versionFile(AppInfo::version(), "x"), {}, true, -1, false});
    rig.settings.setValue(u"Live Update"_s, u"Version File"_s,
                          m_server->url(u"/versionfiles/vorlin.txt"_s).toString());
    const std::unique_ptr<Session> main = rig.make();

    main->showUpdateCheckWindow();
    main->showUpdateCheckWindow();
    const QList<UpdateCheckWindow *> windows = main->window()->findChildren<UpdateCheckWindow *>();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows[0]->isVisible() && !windows[0]->isModal());

    rig.journal.clear();
    QTest::mouseClick(windows[0]->checkNowButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rig.prompts.count(u"Finished"_s), 1, 20000);
    QVERIFY(rig.file(u"download.log"_s).contains("No newer version"));
    // Cancel closes the window before the rig is torn down.
    QTest::mouseClick(windows[0]->cancelButton(), Qt::LeftButton);
}

QTEST_MAIN(TestUpdateCheckWindow)
#include "tst_updatecheckwindow.moc"
