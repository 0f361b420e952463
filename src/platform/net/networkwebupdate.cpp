/*
 * Checks a web server for a newer version and downloads its installer, driven by QNetworkReply
 * signals in the event loop. start() requests the version file; readArrived() collects it and
 * replyFinished() hands it to versionFileArrived(), which compares versions and, when the offer is
 * newer, opens a temporary file and requests the installer the same way; installerArrived() checks
 * the SHA-256 gathered as bytes arrived and renames the file into place. m_stage records which
 * transfer is running and is what isRunning() tests. Every ending, success or not, goes through
 * finish(), which drops the reply and the partial file, writes one log line and emits
 * statusChanged() and finished(); one stall timer, restarted on headers and data, ends a transfer
 * that goes quiet.
 */
#include "platform/net/networkwebupdate.h"
#include "platform/namedtimer.h"
#include "platform/publisher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>

namespace {

// Applied only once the digest matches: owner read and write, everyone else read-only, no execute
// bit.
constexpr QFileDevice::Permissions downloadPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Only these two schemes are ever requested; any other ends the check in request().
bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Addresses reach the log and the status without any user name or password they carry.
QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace

// The stall timer is single-shot, so it fires once per quiet spell unless restarted; its name lets
// tests find it.
NetworkWebUpdate::NetworkWebUpdate(QObject *parent)
    : WebUpdate(parent), m_network(new QNetworkAccessManager(this)), m_stallTimer(makeNamedTimer(this, "StallTimer", defaultStallTimeoutMs, true, &NetworkWebUpdate::stalled))
{
}

NetworkWebUpdate::~NetworkWebUpdate()
{
    // Torn down with its window mid-check: stop quietly, the window is going away.
    if (isRunning()) {
        // The partial file goes with m_part's destruction rather than through finish(), so no
        // status or finished() is emitted.
        dropTransfer();
        log(QStringLiteral("Check stopped: the update window was closed"));
    }
}

void NetworkWebUpdate::setVersionFileUrl(const QUrl &url)
{
    m_versionFileUrl = url;
}

void NetworkWebUpdate::setInstallerUrl(const QUrl &url)
{
    m_installerUrl = url;
}

void NetworkWebUpdate::setDownloadFolder(const QString &folder)
{
    m_downloadFolder = folder;
}

void NetworkWebUpdate::setCurrentVersion(const QString &version)
{
    m_currentVersion = version;
}

void NetworkWebUpdate::setLogFile(const QString &path)
{
    m_logFile = path;
}

void NetworkWebUpdate::setShowProgress(bool on)
{
    m_showProgress = on;
}

void NetworkWebUpdate::setWriteLog(bool on)
{
    m_writeLog = on;
}

void NetworkWebUpdate::start()
{
    if (isRunning())
        return;
    // Only at the start of a check, so one check's lines are never split by a reset; a missing log
    // has size 0 and is left alone.
    if (m_writeLog && QFileInfo(m_logFile).size() > maxLogBytes)
        QFile::resize(m_logFile, 0);

    // Set before the tests below, so isRunning() is true from here until finish(); the previous
    // check's version text is discarded.
    m_stage = Stage::VersionFile;
    m_versionText.clear();
    log(QStringLiteral("Check started: installed version %1, version file %2")
            .arg(m_currentVersion, shown(m_versionFileUrl)));
    emit statusChanged(QStringLiteral("Checking for a newer version..."));
    // A current version VersionFile cannot read could not be compared, so no request is made.
    if (!VersionFile::isVersion(m_currentVersion)) {
        finish(
            QStringLiteral("Check failed: the installed version \"%1\" is no version").arg(m_currentVersion),
            failedStatus());
        return;
    }
    if (Publisher::isPlaceholder(m_versionFileUrl)) {
        finish(QStringLiteral("Check not made: %1 is a placeholder; no update address is set")
                   .arg(shown(m_versionFileUrl)),
               noAddressStatus());
        return;
    }
    request(m_versionFileUrl);
}

void NetworkWebUpdate::cancel()
{
    if (!isRunning())
        return;
    // In the installer stage finish() deletes the partial file through m_part.reset(), as the log
    // line says.
    if (m_stage == Stage::Installer)
        finish(
            QStringLiteral("Download of %1 cancelled; the partial file was deleted").arg(m_offer.installer),
            QStringLiteral("Cancelled."));
    else
        finish(QStringLiteral("Check cancelled"), QStringLiteral("Cancelled."));
}

void NetworkWebUpdate::stalled()
{
    if (!isRunning())
        return;
    // The interval is shown in seconds: the default 30000 ms appears as 30.
    finish(QStringLiteral("Check failed: %1 sent nothing for %2 seconds")
               .arg(shown(m_requestUrl))
               .arg(m_stallTimer->interval() / 1000.0),
           failedStatus());
}

bool NetworkWebUpdate::request(const QUrl &url)
{
    // A host is required too, so a relative address fails here; the caller gets false with the
    // check already finished.
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url.scheme())) {
        finish(QStringLiteral("Check failed: \"%1\" is not an https or http address").arg(shown(url)),
               failedStatus());
        return false;
    }
    m_requestUrl = url;
    // Back to -1 until the headers give a Content-Length, so a new request never shows the
    // previous one's size.
    m_announced = -1;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::UserAgentHeader, QString(QStringLiteral("Vorlin/") + m_currentVersion));
    // Always from the network, so a cached version file cannot hide a new release.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Each redirect waits for redirected() to approve it; at most maxRedirects are followed.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    req.setMaximumRedirectsAllowed(maxRedirects);

    m_reply = m_network->get(req);
    connect(m_reply, &QNetworkReply::readyRead, this, &NetworkWebUpdate::readArrived);
    connect(m_reply, &QNetworkReply::finished, this, &NetworkWebUpdate::replyFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &NetworkWebUpdate::redirected);
    // Headers count as activity; an installer announced larger than the limit is refused before
    // its body is read.
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_stallTimer->start();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        m_announced = length.isValid() ? length.toLongLong() : -1;
        if (m_stage == Stage::Installer && m_announced > m_maxInstallerBytes)
            finish(QStringLiteral("Download of %1 refused: it is %2 bytes, more than %3")
                       .arg(m_offer.installer)
                       .arg(m_announced)
                       .arg(m_maxInstallerBytes),
                   failedStatus());
    });
    // Started here too, so the wait for the first headers is covered.
    m_stallTimer->start();
    return true;
}

void NetworkWebUpdate::redirected(const QUrl &target)
{
    // A redirect may move to https, or keep the scheme the address was given with.
    if (target.scheme() == QLatin1String("https") || target.scheme() == m_requestUrl.scheme()) {
        // Compared with the address first given, since m_requestUrl is not updated on a redirect:
        // https to http is refused, http to https or to http is followed.
        emit m_reply->redirectAllowed();
        return;
    }
    // finish() aborts the reply, so the redirect is never taken.
    finish(QStringLiteral("Check failed: %1 redirected to %2, which was not followed")
               .arg(shown(m_requestUrl), shown(target)),
           failedStatus());
}

void NetworkWebUpdate::readArrived()
{
    // The QPointer is null once the transfer was dropped or the reply deleted, so late calls do
    // nothing.
    if (!m_reply)
        return;
    m_stallTimer->start();
    const QByteArray data = m_reply->readAll();
    if (m_stage == Stage::VersionFile) {
        m_versionText += data;
        // Tested after appending, so a version file of exactly maxSize bytes is accepted and one
        // byte more is refused.
        if (m_versionText.size() > VersionFile::maxSize)
            finish(QStringLiteral("Check failed: the version file is larger than %1 bytes")
                       .arg(VersionFile::maxSize),
                   failedStatus());
        return;
    }
    if (m_stage != Stage::Installer || !m_part)
        return;
    // Counted before hashing and writing, so a chunk that crosses the limit is neither; finish()
    // then deletes the file.
    m_received += data.size();
    if (m_received > m_maxInstallerBytes) {
        finish(QStringLiteral("Download of %1 stopped: more than %2 bytes; the partial file was deleted")
                   .arg(m_offer.installer)
                   .arg(m_maxInstallerBytes),
               failedStatus());
        return;
    }
    // Hashed in arrival order, so the digest is ready when the reply finishes without reading the
    // file again.
    m_hash.addData(data);
    if (m_part->write(data) != data.size()) {
        finish(QStringLiteral("Download of %1 failed: %2; the partial file was deleted")
                   .arg(m_offer.installer, m_part->errorString()),
               failedStatus());
        return;
    }
    // Counted here rather than taken from the reply, which holds its progress back between bursts.
    if (m_showProgress && !data.isEmpty())
        emit progressChanged(m_received, m_announced);
}

void NetworkWebUpdate::replyFinished()
{
    if (!m_reply)
        return;
    // dropTransfer() disconnects before it aborts, so an abort of ours never gets here. An HTTP
    // failure such as 404 adds " (HTTP status 404)" to the log line; a failure without a status
    // adds nothing.
    if (m_reply->error() != QNetworkReply::NoError) {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString what = m_stage == Stage::Installer ? QStringLiteral("Download of ") + m_offer.installer
                                                         : QStringLiteral("Check");
        finish(QStringLiteral("%1 failed: %2%3")
                   .arg(what, m_reply->errorString(),
                        status ? QStringLiteral(" (HTTP status %1)").arg(status) : QString()),
               failedStatus());
        return;
    }
    // Reads any bytes left since the last readyRead; that read may itself end the check, hence the
    // isRunning() test.
    readArrived();
    if (!isRunning())
        return;
    if (m_stage == Stage::VersionFile)
        versionFileArrived();
    else if (m_stage == Stage::Installer)
        installerArrived();
}

void NetworkWebUpdate::versionFileArrived()
{
    // The version-file reply is done with; this also stops the stall timer until the installer is
    // requested.
    dropTransfer();
    QString problem;
    const std::optional<VersionFile> offer = VersionFile::parse(m_versionText, &problem);
    if (!offer) {
        finish(QStringLiteral("Check failed: the version file was refused: ") + problem, failedStatus());
        return;
    }
    m_offer = *offer;
    // Equal or older ends here; only a strictly newer offer is downloaded.
    if (VersionFile::compareVersions(m_offer.version, m_currentVersion) <= 0) {
        finish(QStringLiteral("No newer version: the server offers %1, installed is %2")
                   .arg(m_offer.version, m_currentVersion),
               QStringLiteral("Vorlin %1 is up to date.").arg(m_currentVersion));
        return;
    }

    if (Publisher::isPlaceholder(m_installerUrl)) {
        finish(QStringLiteral("Newer version %1 offered, but not downloaded: %2 is a placeholder; no update "
                              "address is set")
                   .arg(m_offer.version, shown(m_installerUrl)),
               noAddressStatus());
        return;
    }

    const QFileInfo target(installerPath());
    // A link, or anything but a plain file, at the final name is refused before any byte is
    // downloaded.
    if (target.isSymLink() || (target.exists() && !target.isFile())) {
        finish(QStringLiteral("Download of %1 refused: %2 exists and is not a plain file")
                   .arg(m_offer.installer, target.filePath()),
               failedStatus());
        return;
    }
    // A folder that cannot be made shows up below as open() failing.
    QDir().mkpath(m_downloadFolder);
    // Hidden and private (0600) while it arrives; it gets its name only once its digest matches.
    m_part = std::make_unique<QTemporaryFile>(m_downloadFolder + QStringLiteral("/.vorlin-download-XXXXXX"));
    if (!m_part->open()) {
        finish(QStringLiteral("Download of %1 failed: %2").arg(m_offer.installer, m_part->errorString()),
               failedStatus());
        return;
    }
    // Reset for each download, so nothing from an earlier one enters the digest or the byte count.
    m_hash.reset();
    m_received = 0;

    // Example: installer path /dl and name x.tar.gz give /dl/x.tar.gz; a path already ending in a
    // slash gets no second one.
    QUrl url = m_installerUrl;
    QString folder = url.path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    url.setPath(folder + m_offer.installer);
    // Changed before request(), so the metaDataChanged handler and readArrived() treat what
    // arrives as the installer.
    m_stage = Stage::Installer;
    log(QStringLiteral("Newer version %1 offered: downloading %2 from %3")
            .arg(m_offer.version, m_offer.installer, shown(url)));
    emit statusChanged(QStringLiteral("Downloading Vorlin %1...").arg(m_offer.version));
    if (m_showProgress)
        emit progressChanged(0, -1);
    request(url);
}

void NetworkWebUpdate::installerArrived()
{
    dropTransfer();
    // Compared byte for byte with the raw digest in the version file; on a mismatch the file never
    // gets its name and finish() deletes it.
    const QByteArray digest = m_hash.result();
    if (digest != m_offer.sha256) {
        finish(QStringLiteral("Download of %1 deleted: its SHA-256 is %2, the version file says %3")
                   .arg(m_offer.installer, QString::fromLatin1(digest.toHex()),
                        QString::fromLatin1(m_offer.sha256.toHex())),
               failedStatus());
        return;
    }
    const QString target = installerPath();
    const QString part = m_part->fileName(); // gives a still unnamed file its name
    // Flushed so the whole file is written before the rename; the permissions leave the temporary
    // file's private mode only now.
    if (part.isEmpty() || !m_part->flush() || !m_part->setPermissions(downloadPermissions)) {
        finish(QStringLiteral("Download of %1 failed: %2").arg(m_offer.installer, m_part->errorString()),
               failedStatus());
        return;
    }
    m_part->close();
    // rename() replaces an older download of the same name in one step, and a symbolic link put
    // there meanwhile is replaced rather than followed.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        finish(
            QStringLiteral("Download of %1 failed: it could not be named %2").arg(m_offer.installer, target),
            failedStatus());
        return;
    }
    // The file now lives under its final name; auto-remove is switched off before m_part is
    // released, so the object does not try to remove its old path.
    m_part->setAutoRemove(false);
    m_part.reset();
    finish(QStringLiteral("Downloaded %1 (%2 bytes) to %3; SHA-256 verified. It was not run: install it with "
                          "your package manager.")
               .arg(m_offer.installer)
               .arg(m_received)
               .arg(target),
           QStringLiteral("Vorlin %1 was downloaded to the program folder as %2.")
               .arg(m_offer.version, m_offer.installer));
}

QString NetworkWebUpdate::installerPath() const
{
    // Joins the download folder and the offered installer name; a relative folder resolves against
    // the current directory.
    return QDir(m_downloadFolder).absoluteFilePath(m_offer.installer);
}

void NetworkWebUpdate::finish(const QString &logLine, const QString &status)
{
    // The transfer is dropped first so the aborted reply sends nothing more; m_part.reset()
    // deletes any partial file through QTemporaryFile's auto-remove.
    dropTransfer();
    m_part.reset();
    // Idle before the signals, so a slot on finished() may call start() again.
    m_stage = Stage::Idle;
    log(logLine);
    emit statusChanged(status);
    emit finished();
}

void NetworkWebUpdate::dropTransfer()
{
    // Stopped even with no reply, so a stall cannot fire after a finish.
    m_stallTimer->stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected before abort(), which emits the reply's signals; the metaDataChanged lambda
    // goes too, since its context is this.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    // deleteLater(), because this may run inside one of the reply's own signals.
    reply->deleteLater();
}

void NetworkWebUpdate::log(const QString &line)
{
    // Logging needs both the switch and a path; a log that cannot be opened loses the line without
    // a word.
    if (!m_writeLog || m_logFile.isEmpty())
        return;
    QFile file(m_logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    // The file is opened for each line, so nothing is held open between lines; local time to the
    // second, two spaces, then the text.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    file.write((stamp + QStringLiteral("  ") + line + QLatin1Char('\n')).toUtf8());
}

QString NetworkWebUpdate::noAddressStatus()
{
    return QStringLiteral("No update address is set");
}

QString NetworkWebUpdate::failedStatus() const
{
    // Names only the log file's file name, not its folder: a log file at /x/update.log gives "see
    // update.log.".
    return QStringLiteral("The update check failed; see %1.").arg(QFileInfo(m_logFile).fileName());
}
