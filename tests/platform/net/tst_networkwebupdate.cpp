/*
 * Runs NetworkWebUpdate against a local TestHttpServer. Each test builds a Check, which points the
 * updater at server addresses, a program folder inside a temporary folder and a log file there,
 * and spies on its finished, progressChanged and statusChanged signals. The server is given a
 * canned response per path and records every path it is asked for, so tests compare those
 * requests, the files left in the folder, the log text and the last status. run() starts a check
 * and spins the event loop until finished fires; other tests call start() directly and then
 * cancel() or stalled() midway. versionFile() builds version files whose SHA-256 either matches
 * the served installer or deliberately misses it.
 */
#include "fakes/testhttpserver.h"
#include "platform/net/networkwebupdate.h"
#include "platform/publisher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString versionPath = u"/versionfiles/vorlin.txt"_s;
const QString installerName = u"vorlin_5.1.0_amd64.deb"_s;
// The installer is asked for at the download folder set in Check ("/download") plus the installer
// name from the version file, as the expected request lists show.
const QString installerPath = u"/download/vorlin_5.1.0_amd64.deb"_s;

// Filler used as installer content; its size is what the log lines and progress checks count.
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so sizes and digests are repeatable;
    // bounded(256) yields each byte value from 0 to 255.
    QRandomGenerator generator(42);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Writes the key=value text the updater reads: a comment line, then version, installer and sha256
// as lowercase hex of content, each line ending in a newline. Passing bytes other than the served
// installer, as the checksum scenario does, gives a digest that cannot match.
QByteArray versionFile(const QString &version, const QString &installer, const QByteArray &content)
{
    return "# Vorlin version file\nversion=" + version.toUtf8() + "\ninstaller=" + installer.toUtf8() +
           "\nsha256=" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex() + "\n";
}

// Only the body is set; every other field keeps TestHttpServer's defaults, which the tests use as
// a plain successful reply.
TestHttpServer::Response ok(const QByteArray &body)
{
    TestHttpServer::Response response;
    response.body = body;
    return response;
}

} // namespace

// One check against the local server: the program folder is a subfolder of a temporary folder, so
// that a file written beside it shows.
class Check
{
public:
    Check()
    {
        // The program folder must exist before it is handed to setDownloadFolder; leaving it as
        // the only entry in temp lets entriesBeside() show anything written next to it.
        QDir(temp.path()).mkpath(u"vorlin"_s);
        // listen() comes first, since every address below is taken from the listening server.
        server.listen();
        update.setVersionFileUrl(server.url(versionPath));
        update.setInstallerUrl(server.url(u"/download"_s));
        update.setDownloadFolder(folder());
        update.setCurrentVersion(u"5.0.0"_s);
        // The log lives inside the program folder, so entries() always lists download.log beside
        // whatever was downloaded.
        update.setLogFile(folder() + u"/download.log"_s);
        // Progress and logging are on so the progress spy and log() have something to check.
        update.setShowProgress(true);
        update.setWriteLog(true);
    }

    QString folder() const { return temp.path() + u"/vorlin"_s; }
    // Sorted by name and including hidden and system entries, so a leftover partial or hidden file
    // would break the comparison; tests compare against sorted lists.
    QStringList entries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }
    // Unsorted; it is only compared with a single entry, so order does not matter.
    QStringList entriesBeside() const
    {
        return QDir(temp.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Gives an empty string when there is no log, so a contains() check fails and prints that
    // empty log.
    QString log() const
    {
        QFile file(folder() + u"/download.log"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Runs the check to its end.
    bool run()
    {
        update.start();
        // Spins the event loop for up to 20 s; false means finished never came, and callers check
        // separately that it came exactly once.
        return QTest::qWaitFor([this] { return finished.count() > 0; }, 20000);
    }

    QTemporaryDir temp;
    TestHttpServer server;
    NetworkWebUpdate update;
    // Members are built in declaration order, so the spies are attached only after update exists
    // and are destroyed before it.
    QSignalSpy finished{&update, &WebUpdate::finished};
    QSignalSpy progress{&update, &WebUpdate::progressChanged};
    QSignalSpy status{&update, &WebUpdate::statusChanged};
};

class TestNetworkWebUpdate : public QObject
{
    Q_OBJECT

private slots:
    void newerVersionIsDownloadedVerifiedAndNotExecutable_data();
    void newerVersionIsDownloadedVerifiedAndNotExecutable();
    void sameOrOlderVersionDownloadsNothing_data();
    void sameOrOlderVersionDownloadsNothing();
    void failuresLeaveOnlyALogLine_data();
    void failuresLeaveOnlyALogLine();
    void placeholderAddressesAreNeverAsked_data();
    void placeholderAddressesAreNeverAsked();
    void cancelStopsTheCheckAndDeletesThePart_data();
    void cancelStopsTheCheckAndDeletesThePart();
    void aStalledServerTimesOut_data();
    void aStalledServerTimesOut();
    void theCheckRunsInTheEventLoop();
};

// The installer may come directly, through a same-scheme redirect, or over an existing executable
// of the same name.
void TestNetworkWebUpdate::newerVersionIsDownloadedVerifiedAndNotExecutable_data()
{
    QTest::addColumn<bool>("redirect");
    QTest::addColumn<bool>("executableThere");

    QTest::newRow("direct") << false << false;
    QTest::newRow("behind a redirect on the same scheme") << true << false;
    QTest::newRow("replacing an executable of the same name") << false << true;
}

void TestNetworkWebUpdate::newerVersionIsDownloadedVerifiedAndNotExecutable()
{
    QFETCH(bool, redirect);
    QFETCH(bool, executableThere);

    Check check;
    // 300000 bytes, the size the log line "Downloaded ... (300000 bytes)" must report.
    const QByteArray installer = randomBytes(300000);
    check.server.set(versionPath, ok(versionFile(u"5.1.0"_s, installerName, installer)));
    QStringList expectedRequests{versionPath, installerPath};
    // A 302 to a mirror path on the same server; the mirror must show up as a third request, after
    // the version file and installer path.
    if (redirect) {
        TestHttpServer::Response moved;
        moved.status = 302;
        moved.location = "/mirror/vorlin_5.1.0_amd64.deb";
        check.server.set(installerPath, moved);
        check.server.set(u"/mirror/vorlin_5.1.0_amd64.deb"_s, ok(installer));
        expectedRequests << u"/mirror/vorlin_5.1.0_amd64.deb"_s;
    } else {
        check.server.set(installerPath, ok(installer));
    }
    const QString target = check.folder() + u"/"_s + installerName;
    // An executable old file with the installer's name, so the test shows the download replaces it
    // and does not keep its execute bits.
    if (executableThere) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("#!/bin/sh\necho old\n");
        old.close();
        QVERIFY(old.setPermissions(old.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                   QFileDevice::ExeGroup | QFileDevice::ExeOther));
    }

    QVERIFY(check.run());
    QCOMPARE(check.finished.count(), 1);
    QCOMPARE(check.server.requests, expectedRequests);
    // Only the log and the installer remain, so no partial or temporary file was left behind.
    QCOMPARE(check.entries(), QStringList({u"download.log"_s, installerName}));

    QFile downloaded(target);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QVERIFY(downloaded.readAll() == installer);
    const QFileDevice::Permissions anyExecute =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // No execute bit for anyone, whether or not an executable stood there before.
    QCOMPARE(downloaded.permissions() & anyExecute, QFileDevice::Permissions());
    QVERIFY(downloaded.permissions() & QFileDevice::ReadOwner);

    QVERIFY(!check.progress.isEmpty());
    // Both arguments of the last progress signal equal the installer size, so the final report is
    // 300000 of 300000.
    QCOMPARE(check.progress.last().at(0).toLongLong(), qint64(installer.size()));
    QCOMPARE(check.progress.last().at(1).toLongLong(), qint64(installer.size()));
    const QString log = check.log();
    QVERIFY2(log.contains(u"Newer version 5.1.0 offered: downloading vorlin_5.1.0_amd64.deb"_s),
             qPrintable(log));
    QVERIFY2(log.contains(u"Downloaded vorlin_5.1.0_amd64.deb (300000 bytes)"_s) &&
                 log.contains(u"SHA-256 verified. It was not run"_s),
             qPrintable(log));
    QCOMPARE(check.status.last().at(0).toString(),
             u"Vorlin 5.1.0 was downloaded to the program folder as vorlin_5.1.0_amd64.deb."_s);
}

// "5.0" counts as equal to "5.0.0", and "4.10.20" is older even though its later parts are larger
// numbers.
void TestNetworkWebUpdate::sameOrOlderVersionDownloadsNothing_data()
{
    QTest::addColumn<QString>("offered");
    QTest::newRow("same") << u"5.0.0"_s;
    QTest::newRow("same, shorter") << u"5.0"_s;
    QTest::newRow("older, with larger parts") << u"4.10.20"_s;
}

void TestNetworkWebUpdate::sameOrOlderVersionDownloadsNothing()
{
    QFETCH(QString, offered);
    Check check;
    const QByteArray installer = randomBytes(1000);
    check.server.set(versionPath, ok(versionFile(offered, installerName, installer)));
    check.server.set(installerPath, ok(installer));

    QVERIFY(check.run());
    QCOMPARE(check.finished.count(), 1);
    // Only the version file is asked for, even though the installer is served.
    QCOMPARE(check.server.requests, QStringList{versionPath});
    QCOMPARE(check.entries(), QStringList{u"download.log"_s});
    // No progress signal at all, since nothing is downloaded.
    QVERIFY(check.progress.isEmpty());
    const QString log = check.log();
    QVERIFY2(log.contains(u"No newer version: the server offers "_s + offered + u", installed is 5.0.0"_s),
             qPrintable(log));
    QCOMPARE(check.status.last().at(0).toString(), u"Vorlin 5.0.0 is up to date."_s);
}

// Columns: the scenario name, a piece of text the log must contain, and whether the installer path
// was requested. Only the checksum, installer-404 and both too-large rows get as far as asking for
// the installer.
void TestNetworkWebUpdate::failuresLeaveOnlyALogLine_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("installerAsked");

    QTest::newRow("server down") << u"down"_s << u"Check failed: Connection refused"_s << false;
    QTest::newRow("no version file") << u"404"_s << u"(HTTP status 404)"_s << false;
    QTest::newRow("version file malformed") << u"malformed"_s << u"the version file was refused"_s << false;
    QTest::newRow("version file too large")
        << u"huge version file"_s << u"the version file is larger than 16384 bytes"_s << false;
    QTest::newRow("installer name leaves the folder")
        << u"traversal"_s << u"installer name \"../escaped.deb\" is not a plain file name"_s << false;
    QTest::newRow("installer name is a folder there")
        << u"folder"_s << u"exists and is not a plain file"_s << false;
    QTest::newRow("wrong checksum") << u"checksum"_s
                                    << u"Download of vorlin_5.1.0_amd64.deb deleted: its SHA-256 is"_s
                                    << true;
    QTest::newRow("installer missing")
        << u"installer 404"_s << u"Download of vorlin_5.1.0_amd64.deb failed"_s << true;
    QTest::newRow("installer announced too large")
        << u"announced too large"_s << u"refused: it is 300000 bytes, more than 1000"_s << true;
    QTest::newRow("installer too large, size not announced")
        << u"streamed too large"_s << u"stopped: more than 1000 bytes; the partial file was deleted"_s
        << true;
    QTest::newRow("address of another scheme") << u"ftp"_s << u"is not an https or http address"_s << false;
    QTest::newRow("redirect to another scheme") << u"redirect ftp"_s << u"Check failed"_s << false;
}

void TestNetworkWebUpdate::failuresLeaveOnlyALogLine()
{
    QFETCH(QString, scenario);
    QFETCH(QString, logged);
    QFETCH(bool, installerAsked);

    Check check;
    const QByteArray installer = randomBytes(300000);
    check.server.set(versionPath, ok(versionFile(u"5.1.0"_s, installerName, installer)));
    check.server.set(installerPath, ok(installer));
    // Starts with the log alone; the folder scenario adds the folder it creates.
    QStringList expectedEntries{u"download.log"_s};

    if (scenario == u"down"_s) {
        // A port with no listener, so the log must show "Connection refused".
        check.update.setVersionFileUrl(
            QUrl(u"http://127.0.0.1:%1/versionfiles/vorlin.txt"_s.arg(TestHttpServer::closedPort())));
    } else if (scenario == u"404"_s) {
        check.server.set(versionPath, TestHttpServer::Response{404, "gone", {}, true, -1, false});
    } else if (scenario == u"malformed"_s) {
        check.server.set(versionPath, ok("<html>Moved to our new site!</html>"));
    } else if (scenario == u"huge version file"_s) {
        // 20000 bytes, more than the 16384-byte limit, sent without a length so the limit has to
        // be enforced while reading.
        TestHttpServer::Response huge = ok(QByteArray(20000, '#'));
        huge.sendLength = false;
        check.server.set(versionPath, huge);
    } else if (scenario == u"traversal"_s) {
        // The escaped path is served so that a request for it would be recorded; the check after
        // the run asserts it never is.
        check.server.set(versionPath, ok(versionFile(u"5.1.0"_s, u"../escaped.deb"_s, installer)));
        check.server.set(u"/escaped.deb"_s, ok(installer));
    } else if (scenario == u"folder"_s) {
        // A folder with the installer's name blocks the download target, so the updater must
        // refuse instead of writing into or over it.
        QDir(check.folder()).mkdir(installerName);
        expectedEntries << installerName;
    } else if (scenario == u"checksum"_s) {
        // The digest is of other bytes, so the full 300000-byte download must be deleted after
        // hashing.
        check.server.set(versionPath, ok(versionFile(u"5.1.0"_s, installerName, "something else")));
    } else if (scenario == u"installer 404"_s) {
        check.server.set(installerPath, TestHttpServer::Response{404, "gone", {}, true, -1, false});
    } else if (scenario == u"announced too large"_s) {
        // The server announces 300000 bytes against a limit of 1000, so the log reports the
        // refusal with both numbers.
        check.update.setMaxInstallerBytes(1000);
    } else if (scenario == u"streamed too large"_s) {
        // Without an announced size the limit can only be found while streaming, so the partial
        // file must be deleted.
        check.update.setMaxInstallerBytes(1000);
        TestHttpServer::Response unannounced = ok(installer);
        unannounced.sendLength = false;
        check.server.set(installerPath, unannounced);
    } else if (scenario == u"ftp"_s) {
        check.update.setVersionFileUrl(QUrl(u"ftp://127.0.0.1/versionfiles/vorlin.txt"_s));
    } else if (scenario == u"redirect ftp"_s) {
        // A 301 pointing to an ftp address must end the check rather than be followed.
        check.server.set(versionPath,
                         TestHttpServer::Response{301, {}, "ftp://127.0.0.1/vorlin.txt", true, -1, false});
    }

    QVERIFY(check.run());
    QCOMPARE(check.finished.count(), 1);
    QCOMPARE(check.server.requests.contains(installerPath), installerAsked);
    // Never asked, in any scenario, including the traversal one where it is served.
    QVERIFY(!check.server.requests.contains(u"/escaped.deb"_s));
    expectedEntries.sort();
    QCOMPARE(check.entries(), expectedEntries);
    // Nothing was written next to the program folder in the temporary folder.
    QCOMPARE(check.entriesBeside(), QStringList{u"vorlin"_s});
    const QString log = check.log();
    QVERIFY2(log.contains(logged), qPrintable(log));
    // Every failure row ends with the same status, pointing to the log.
    QCOMPARE(check.status.last().at(0).toString(), u"The update check failed; see download.log."_s);
    // Nothing more after the end.
    QTest::qWait(50);
    QCOMPARE(check.finished.count(), 1);
}

// A placeholder version file means nothing is asked at all; a placeholder download folder, with or
// without its trailing slash, still lets the version file be read, but only a newer offer is
// reported as not downloaded.
void TestNetworkWebUpdate::placeholderAddressesAreNeverAsked_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("status");

    const QString noAddress = u"No update address is set"_s;
    QTest::newRow("version file") << u"version file"_s << u"5.1.0"_s << QStringList{}
                                  << u"is a placeholder; no update address is set"_s << noAddress;
    QTest::newRow("download folder, newer version offered")
        << u"download folder"_s << u"5.1.0"_s << QStringList{versionPath}
        << u"Newer version 5.1.0 offered, but not downloaded"_s << noAddress;
    QTest::newRow("download folder without its trailing slash")
        << u"download folder, no slash"_s << u"5.1.0"_s << QStringList{versionPath}
        << u"Newer version 5.1.0 offered, but not downloaded"_s << noAddress;
    // The download address is not needed to tell that nothing newer exists.
    QTest::newRow("download folder, nothing newer")
        << u"download folder"_s << u"5.0.0"_s << QStringList{versionPath} << u"No newer version"_s
        << u"Vorlin 5.0.0 is up to date."_s;
}

void TestNetworkWebUpdate::placeholderAddressesAreNeverAsked()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, offered);
    QFETCH(QStringList, asked);
    QFETCH(QString, logged);
    QFETCH(QString, status);
    // Runs only when both publisher addresses are placeholders; otherwise the cases cannot be set
    // up.
    if (!Publisher::isPlaceholder(Publisher::updateVersionFile()) ||
        !Publisher::isPlaceholder(Publisher::updateDownloadFolder()))
        QSKIP("this build has its publisher's own update addresses");

    Check check;
    const QByteArray installer = randomBytes(1000);
    check.server.set(versionPath, ok(versionFile(offered, installerName, installer)));
    check.server.set(installerPath, ok(installer));
    if (placeholder == u"version file"_s) {
        check.update.setVersionFileUrl(Publisher::updateVersionFile());
    } else {
        QUrl folder = Publisher::updateDownloadFolder();
        if (placeholder.endsWith(u"no slash"_s))
            folder = folder.adjusted(QUrl::StripTrailingSlash);
        check.update.setInstallerUrl(folder);
    }

    QVERIFY(check.run());
    QCOMPARE(check.finished.count(), 1);
    QCOMPARE(check.server.requests, asked);
    QCOMPARE(check.entries(), QStringList{u"download.log"_s});
    QVERIFY(check.progress.isEmpty());
    const QString log = check.log();
    QVERIFY2(log.contains(logged), qPrintable(log));
    QCOMPARE(check.status.last().at(0).toString(), status);
    // The check has ended, not stopped halfway with a request outstanding.
    QVERIFY(!check.update.isRunning());
}

// Cancel either while the version file request gets no answer or partway through the installer
// download.
void TestNetworkWebUpdate::cancelStopsTheCheckAndDeletesThePart_data()
{
    QTest::addColumn<bool>("downloading");
    QTest::newRow("while asking for the version file") << false;
    QTest::newRow("while downloading") << true;
}

// The server holds the line: silent on the version file, or stopping the installer a fifth of the way.
static void holdTheLine(Check &check, bool downloading)
{
    const QByteArray installer = randomBytes(300000);
    if (downloading) {
        check.server.set(versionPath, ok(versionFile(u"5.1.0"_s, installerName, installer)));
        TestHttpServer::Response slow = ok(installer);
        // The server stops after 60000 of the 300000 bytes; waitForTheHold waits for progress to
        // reach that count.
        slow.holdAfter = 60000;
        check.server.set(installerPath, slow);
    } else {
        TestHttpServer::Response silent;
        // The version file request is taken but never answered.
        silent.silent = true;
        check.server.set(versionPath, silent);
    }
}

// Returns once the updater is stuck at the hold: the single version-file request has been
// recorded, or progress has reached the 60000 bytes the server sends before stopping. Each wait
// gives up after 20 s.
static bool waitForTheHold(Check &check, bool downloading)
{
    if (!downloading)
        return QTest::qWaitFor([&] { return check.server.requests.size() == 1; }, 20000);
    return QTest::qWaitFor(
        [&] { return !check.progress.isEmpty() && check.progress.last().at(0).toLongLong() >= 60000; },
        20000);
}

void TestNetworkWebUpdate::cancelStopsTheCheckAndDeletesThePart()
{
    QFETCH(bool, downloading);
    Check check;
    holdTheLine(check, downloading);
    check.update.start();
    QVERIFY(waitForTheHold(check, downloading));
    QVERIFY(check.update.isRunning());

    // cancel() must finish the check synchronously, emitting finished before it returns.
    check.update.cancel();
    QCOMPARE(check.finished.count(), 1); // before cancel() returned
    QVERIFY(!check.update.isRunning());
    // During a download the partial file is gone, leaving only the log.
    QCOMPARE(check.entries(), QStringList{u"download.log"_s});
    const QString log = check.log();
    QVERIFY2(log.contains(
                 downloading ? u"Download of vorlin_5.1.0_amd64.deb cancelled; the partial file was deleted"_s
                             : u"Check cancelled"_s),
             qPrintable(log));
    QCOMPARE(check.status.last().at(0).toString(), u"Cancelled."_s);

    check.update.cancel(); // nothing left to cancel
    // After 50 ms of event loop still only one finished, so no late signal follows the cancel.
    QTest::qWait(50);
    QCOMPARE(check.finished.count(), 1);
}

// Uses the same two rows as the cancel test.
void TestNetworkWebUpdate::aStalledServerTimesOut_data()
{
    cancelStopsTheCheckAndDeletesThePart_data();
}

void TestNetworkWebUpdate::aStalledServerTimesOut()
{
    QFETCH(bool, downloading);
    Check check;
    holdTheLine(check, downloading);
    check.update.start();
    QVERIFY(waitForTheHold(check, downloading));
    // Every arrival restarts the stall timer, so it runs while the server holds the line.
    QVERIFY(check.update.stallTimer()->isActive());
    // 30000 ms, the 30 seconds named in the log line.
    QCOMPARE(check.update.stallTimer()->interval(), 30000);

    // stalled() is called directly, not after waiting 30 s, and must end the check at once and
    // stop the timer.
    check.update.stalled();
    QCOMPARE(check.finished.count(), 1);
    QVERIFY(!check.update.stallTimer()->isActive());
    QCOMPARE(check.entries(), QStringList{u"download.log"_s});
    const QString log = check.log();
    QVERIFY2(log.contains(u"sent nothing for 30 seconds"_s), qPrintable(log));
}

void TestNetworkWebUpdate::theCheckRunsInTheEventLoop()
{
    Check check;
    holdTheLine(check, false);
    // A 5 ms timer counts ticks; reaching five of them while the server stays silent shows start()
    // does not block the event loop.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();

    check.update.start();
    // start() returns with the check running and not yet finished.
    QVERIFY(check.update.isRunning());
    QCOMPARE(check.finished.count(), 0);
    // The server never answers; the program's own timers still run meanwhile.
    QVERIFY(QTest::qWaitFor([&] { return ticks >= 5 && check.server.requests.size() == 1; }, 20000));
    QVERIFY(check.update.isRunning());
    check.update.start(); // ignored while a check runs
    check.update.cancel();
    QCOMPARE(check.finished.count(), 1);
    // Still one request, so the second start() asked nothing.
    QCOMPARE(check.server.requests.size(), 1);
}

// No GUI is needed; the check runs in a plain event loop.
QTEST_GUILESS_MAIN(TestNetworkWebUpdate)
#include "tst_networkwebupdate.moc"
