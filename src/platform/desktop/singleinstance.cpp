#include "platform/desktop/singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray ShowAnswer = "shown\n";
// A request is one short line; anything longer is not one of ours.
constexpr qint64 MaxRequest = 64;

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
    return Claim::First;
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
    QTimer::singleShot(RequestTimeoutMs, socket, [this, socket] { drop(socket); });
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
    const QByteArray request = socket->readLine(MaxRequest);
    if (request == ShowRequest) {
        emit showRequested();
        socket->write(ShowAnswer);
        socket->flush();
    }
    socket->disconnectFromServer();
}

bool SingleInstance::askFirstToShow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(ShowRequest);
            socket.flush();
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
        // The first Vorlin may hold the lock but not listen yet.
        QThread::msleep(100);
    }
}

qint64 SingleInstance::holderProcessId() const
{
    QLockFile probe(lockPath());
    qint64 pid = 0;
    QString host;
    QString application;
    return probe.getLockInfo(&pid, &host, &application) ? pid : 0;
}
