#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One Vorlin per user. The first start holds a lock file in the user's runtime folder and listens on
// a local socket beside it; a later start finds the lock held, asks the first over the socket to
// bring its window to the front, and ends, so that two Vorlins never record into the same folders.
// The same socket carries the commands of `vorlin --record` and the like: one line asked, one line
// answered once the command was carried out (or could not be).
//
// A lock left by a Vorlin that crashed names a process that no longer runs (or runs another
// program): it is taken over. Its age alone never makes a lock stale, since a Vorlin runs for days.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,     // this is the only Vorlin of the user: it holds the lock and listens
        Another,   // another running Vorlin holds the lock
        Unchecked, // the lock could not be made (see error()): this start cannot tell
    };

    // In defaultDirectory().
    explicit SingleInstance(QObject *parent = nullptr);
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder ($XDG_RUNTIME_DIR, private to the user and emptied at logout), or
    // Vorlin's cache folder where there is none.
    static QString defaultDirectory();
    QString lockPath() const;
    QString socketPath() const;

    // What a command asked over the socket came to: carried out or not, and a line about it.
    struct Answer {
        bool ok = false;
        QString text;
    };
    // Runs a command other than "show" for a later start; may ask the user first.
    using CommandHandler = std::function<Answer(const QString &command)>;

    // Takes the lock and listens for later starts.
    Claim claim();
    // The two halves of claim(): the lock can be taken before the application exists (so that a
    // command for a running Vorlin needs no display); listening needs its event loop.
    Claim lock();
    void listen();
    // Commands without a handler are answered as unknown.
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }
    // A later start: asks the Vorlin that holds the lock to show its window, trying for up to
    // timeoutMs while it may still be starting. True when it answered. activationToken: what the
    // launcher gave this start to let a window come forward (Wayland), passed on; may be empty.
    bool askFirstToShow(int timeoutMs = 5000, const QString &activationToken = QString());
    // A later start: asks the running Vorlin to carry out a command (record, stop, toggle, status),
    // connecting for up to connectTimeoutMs, then waiting for the answer as long as Vorlin works on
    // it (a question it asks waits for the user). Nothing when it could not be reached.
    std::optional<Answer> ask(const QString &command, int connectTimeoutMs = 5000);
    // The process that holds the lock, 0 when unknown.
    qint64 holderProcessId() const;
    QString error() const { return m_error; }

    // A connection that has not made its request within this is hung up on.
    static constexpr int RequestTimeoutMs = 3000;
    // Connections held at once; a newer one pushes the oldest out.
    static constexpr int MaxConnections = 32;

signals:
    // A later start asked this Vorlin to bring its window to the front, with the activation token it
    // was given (empty when none).
    void showRequested(const QString &activationToken);

private:
    void accept(QLocalSocket *socket);
    void drop(QLocalSocket *socket);
    void readRequest(QLocalSocket *socket);
    // Connects and sends request; the connected socket, or nothing by the deadline.
    bool sendRequest(QLocalSocket &socket, const QByteArray &request, int timeoutMs);

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QList<QLocalSocket *> m_clients; // the oldest first
    CommandHandler m_handler;
    QString m_error;
};
