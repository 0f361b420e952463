#pragma once

#include "platform/net/versionfile.h"
#include "platform/net/webupdate.h"

#include <QCryptographicHash>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

// The web-update component on QNetworkAccessManager; all of its work happens in the event loop,
// so the user interface and its timers go on while it checks and downloads.
//
// A check fetches the version file (VersionFile) and compares its version with the current one.
// When it is newer, the installer it names is fetched from the installer address plus that name
// into a temporary file in the download folder, hashed as it arrives, and only when its SHA-256
// matches given its name there, readable and never executable. Anything else (a refused name, a
// wrong digest, too large, a network error, a stall, a cancel) deletes the partial file. Every
// outcome is one line in the log file.
//
// An address still at its placeholder (Publisher) is never asked: the check ends there, saying
// "No update address is set".
//
// Addresses: https, or http when the address given names it (a local server); no other scheme.
// A redirect is followed to https or to the scheme of the address given, so an https address is
// never followed down to http.
class NetworkWebUpdate : public WebUpdate
{
    Q_OBJECT
public:
    static constexpr qint64 defaultMaxInstallerBytes = qint64(256) * 1024 * 1024;
    static constexpr int defaultStallTimeoutMs = 30 * 1000;
    static constexpr int maxRedirects = 5;
    // The log file is started afresh at a check once it has grown beyond this.
    static constexpr qint64 maxLogBytes = 1024 * 1024;

    // The component's own two stored settings: it downloads without asking first, and it never
    // runs what it downloaded. Neither can be changed.
    static constexpr bool confirmdownload = false;
    static constexpr bool autorun = false;

    explicit NetworkWebUpdate(QObject *parent = nullptr);
    ~NetworkWebUpdate() override;

    void setVersionFileUrl(const QUrl &url) override;
    void setInstallerUrl(const QUrl &url) override;
    void setDownloadFolder(const QString &folder) override;
    void setCurrentVersion(const QString &version) override;
    void setLogFile(const QString &path) override;
    void setShowProgress(bool on) override;
    void setWriteLog(bool on) override;

    void start() override;
    void cancel() override;
    bool isRunning() const override { return m_stage != Stage::Idle; }

    // An installer larger than this is not downloaded (checked against the announced size and
    // while it arrives).
    void setMaxInstallerBytes(qint64 bytes) { m_maxInstallerBytes = bytes; }
    // Restarted by every byte that arrives; when it runs out the check ends as stalled().
    QTimer *stallTimer() const { return m_stallTimer; }

public slots:
    // The stall timer's work: the server has sent nothing for the timer's interval.
    void stalled();

private:
    enum class Stage { Idle, VersionFile, Installer };

    bool request(const QUrl &url);
    void readArrived();
    void replyFinished();
    void redirected(const QUrl &target);
    void versionFileArrived();
    void installerArrived();
    QString installerPath() const;
    // Ends the check: drops the transfer and the partial file, logs, shows status, emits finished().
    void finish(const QString &logLine, const QString &status);
    void dropTransfer();
    void log(const QString &line);
    QString failedStatus() const;
    static QString noAddressStatus();

    QNetworkAccessManager *m_network;
    QTimer *m_stallTimer;
    QPointer<QNetworkReply> m_reply;
    Stage m_stage = Stage::Idle;

    QUrl m_versionFileUrl;
    QUrl m_installerUrl;
    QString m_downloadFolder;
    QString m_currentVersion;
    QString m_logFile;
    bool m_showProgress = false;
    bool m_writeLog = false;
    qint64 m_maxInstallerBytes = defaultMaxInstallerBytes;

    QUrl m_requestUrl;
    QByteArray m_versionText;
    VersionFile m_offer;
    std::unique_ptr<QTemporaryFile> m_part;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    qint64 m_announced = -1; // the size the server gave, or -1
};
