#include "platform/desktop/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray ShowRequest = "show";
const QByteArray ShowAnswer = "shown\n";
const QByteArray OkAnswer = "ok";
const QByteArray ErrorAnswer = "error";
const QList<QByteArray> Commands{"record", "stop", "toggle", "status"};
// A request is one short line (an activation token is the longest part); anything longer is not
// one of ours.
constexpr qint64 MaxRequest = 320;
constexpr qint64 MaxToken = 256;
constexpr qint64 MaxAnswer = 8192;

// An activation token travels in a request line: printable ASCII without blanks, as compositors
// make them. Anything else is not passed on.
bool isToken(const QByteArray &token)
{
    if (token.isEmpty() || token.size() > MaxToken)
        return false;
    for (char c : token) {
        if (c <= ' ' || c > '~')
            return false;
    }
    return true;
}

QByteArray answerLine(const SingleInstance::Answer &answer)
{
    QString text = answer.text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return (answer.ok ? OkAnswer : ErrorAnswer) + ' ' + text.toUtf8() + '\n';
}

} // namespace

SingleInstance::SingleInstance(QObject *parent) : SingleInstance(defaultDirectory(), parent) {}

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent), m_directory(directory)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo info(runtime);
    if (!runtime.isEmpty() && info.isAbsolute() && info.isDir() && info.isWritable())
        return QDir::cleanPath(runtime);
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache/vorlin");
    QDir().mkpath(cache);
    return cache;
}

QString SingleInstance::lockPath() const
{
    return m_directory + QStringLiteral("/vorlin.lock");
}

QString SingleInstance::socketPath() const
{
    return m_directory + QStringLiteral("/vorlin.socket");
}

SingleInstance::Claim SingleInstance::claim()
{
    const Claim claim = lock();
    if (claim == Claim::First)
        listen();
    return claim;
}

SingleInstance::Claim SingleInstance::lock()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Only a holder that no longer runs makes the lock stale, never the lock's age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError why = m_lock->error();
        m_lock.reset();
        if (why == QLockFile::LockFailedError)
            return Claim::Another;
        m_error = why == QLockFile::PermissionError
                      ? QStringLiteral("%1: permission denied").arg(lockPath())
                      : QStringLiteral("%1: the lock could not be made").arg(lockPath());
        return Claim::Unchecked;
    }
    return Claim::First;
}

void SingleInstance::listen()
{
    if (!m_lock || m_server)
        return;
    // The lock is ours: a socket left by a Vorlin that crashed is nobody's.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    if (!m_server->listen(socketPath()))
        m_error = QStringLiteral("%1: %2").arg(socketPath(), m_server->errorString());
}

void SingleInstance::accept(QLocalSocket *socket)
{
    // Each connection holds a descriptor: one that says nothing goes after a while, and past
    // MaxConnections the oldest goes, so that no client can run Vorlin out of descriptors (a take
    // needs some to be written).
    while (m_clients.size() >= MaxConnections)
        drop(m_clients.takeFirst());
    m_clients << socket;
    connect(socket, &QObject::destroyed, this, [this, socket] { m_clients.removeOne(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
    auto *timeout = new QTimer(socket);
    timeout->setObjectName(QStringLiteral("requestTimeout"));
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this, socket] { drop(socket); });
    timeout->start(RequestTimeoutMs);
    if (socket->bytesAvailable() > 0)
        readRequest(socket);
}

void SingleInstance::drop(QLocalSocket *socket)
{
    m_clients.removeOne(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxRequest)
            socket->abort();
        return;
    }
    QByteArray request = socket->readLine(MaxRequest);
    if (!request.endsWith('\n')) {
        socket->abort();
        return;
    }
    request.chop(1);
    // The request is in: the connection is no longer idle, and a command may take as long as the
    // user needs to answer a question about the take.
    if (auto *timeout = socket->findChild<QTimer *>(QStringLiteral("requestTimeout")))
        timeout->stop();
    m_clients.removeOne(socket);
    socket->disconnect(this);

    const qsizetype blank = request.indexOf(' ');
    const QByteArray verb = blank < 0 ? request : request.left(blank);
    const QByteArray argument = blank < 0 ? QByteArray() : request.mid(blank + 1);
    QByteArray answer;
    if (verb == ShowRequest && (argument.isEmpty() || isToken(argument))) {
        emit showRequested(QString::fromLatin1(argument));
        answer = ShowAnswer;
    } else if (!argument.isEmpty() || !Commands.contains(verb)) {
        // Not one of ours: no answer.
        socket->abort();
        socket->deleteLater();
        return;
    } else if (!m_handler) {
        answer = answerLine({false, QStringLiteral("this Vorlin takes no commands")});
    } else {
        // The command may run a question's own event loop, in which the connection can go.
        const QPointer<QLocalSocket> alive(socket);
        answer = answerLine(m_handler(QString::fromLatin1(verb)));
        if (!alive)
            return;
    }
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
}

bool SingleInstance::sendRequest(QLocalSocket &socket, const QByteArray &request, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(request + '\n');
            socket.flush();
            return true;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("%1: %2").arg(socketPath(), socket.errorString());
            return false;
        }
        // The first Vorlin may hold the lock but not listen yet.
        socket.abort();
        QThread::msleep(100);
    }
}

bool SingleInstance::askFirstToShow(int timeoutMs, const QString &activationToken)
{
    QByteArray request = ShowRequest;
    const QByteArray token = activationToken.toLatin1();
    if (isToken(token))
        request += ' ' + token;
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        if (sendRequest(socket, request, int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            while (!socket.canReadLine() && !deadline.hasExpired() &&
                   socket.state() == QLocalSocket::ConnectedState)
                socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
            if (socket.canReadLine() && socket.readLine(MaxRequest) == ShowAnswer)
                return true;
        }
        if (deadline.hasExpired()) {
            m_error = QStringLiteral("%1: %2").arg(socketPath(), socket.errorString());
            return false;
        }
        QThread::msleep(100);
    }
}

std::optional<SingleInstance::Answer> SingleInstance::ask(const QString &command, int connectTimeoutMs)
{
    QLocalSocket socket;
    if (!sendRequest(socket, command.toLatin1(), connectTimeoutMs))
        return std::nullopt;
    // No time limit here: Vorlin answers once the command is done, which may wait for the user.
    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForReadyRead(1000);
    if (!socket.canReadLine()) {
        m_error = QStringLiteral("%1: Vorlin hung up without an answer").arg(socketPath());
        return std::nullopt;
    }
    QByteArray line = socket.readLine(MaxAnswer);
    line.chop(line.endsWith('\n') ? 1 : 0);
    const qsizetype blank = line.indexOf(' ');
    const QByteArray verb = blank < 0 ? line : line.left(blank);
    if (verb != OkAnswer && verb != ErrorAnswer) {
        m_error = QStringLiteral("%1: not an answer of Vorlin's").arg(socketPath());
        return std::nullopt;
    }
    return Answer{verb == OkAnswer, QString::fromUtf8(blank < 0 ? QByteArray() : line.mid(blank + 1))};
}

qint64 SingleInstance::holderProcessId() const
{
    QLockFile probe(lockPath());
    qint64 pid = 0;
    QString host;
    QString application;
    return probe.getLockInfo(&pid, &host, &application) ? pid : 0;
}
