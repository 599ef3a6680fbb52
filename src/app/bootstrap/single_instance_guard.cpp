/*
 * Decides by a file lock whether this process is the first, and carries a focus request between
 * processes over a local socket. The process that gets the lock starts listening; one that finds
 * it held connects to the same path, writes one fixed message and shows a notice page instead of
 * the terminal. On the receiving side a connection must pass the user check and deliver the whole
 * message before focusRequested is emitted. claimSingleInstance() runs these steps in order for
 * start-up.
 */
#include "app/bootstrap/single_instance_guard.h"

#include "app/bootstrap/second_instance_message_app.h"
#include "app/core/storage/private_folder.h"

#include <QCoro/QCoroLocalSocket>
#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <chrono>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vn {

namespace {

// Time a connection has to deliver its request before it is aborted.
constexpr int kRequestTimeoutMs = 1000;
constexpr int kMaxPendingConnections = 4;

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    // The kernel supplies these ids, not the peer's own data. If they cannot be read, the peer
    // counts as another user.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}

} // namespace

// Both paths are built from m_folder, so it must stay declared before m_serverName and m_lock:
// members are initialised in declaration order.
SingleInstanceGuard::SingleInstanceGuard(QString key, QString lockFolder, QObject *parent)
    : QObject(parent),
      m_folder(lockFolder.isEmpty()
              ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
              : lockFolder),
      m_serverName(QDir(m_folder).filePath(key + QStringLiteral(".focus"))),
      m_lock(QDir(m_folder).filePath(key + QStringLiteral(".lock")))
{ }

SingleInstanceGuard::~SingleInstanceGuard() = default;

QByteArray SingleInstanceGuard::focusRequestMessage()
{
    return QByteArrayLiteral("VN-FOCUS\n");
}

QCoro::Task<bool> SingleInstanceGuard::isFirstInstance()
{
    // Decided once: a process that found the lock held stays second even if the holder ends later.
    if (!m_first) {
        switch (m_lock.tryAcquire()) {
        case InstanceLock::Result::Acquired:
            m_first = true;
            listen();
            break;
        case InstanceLock::Result::HeldElsewhere:
            m_first = false;
            break;
        case InstanceLock::Result::Failed:
            qWarning().noquote() << "[SingleInstance]>> lock unavailable (" << m_lock.errorString()
                                 << "): starting without the guard";
            // No listen() here: without the lock, removing the socket file could cut off an
            // instance that is using it.
            m_first = true;
            break;
        }
    }
    co_return *m_first;
}

void SingleInstanceGuard::listen()
{
    if (const std::optional<QString> refusal = makePrivateFolder(m_folder)) {
        qWarning().noquote() << "[SingleInstance]>> focus endpoint unavailable: " << *refusal;
        // Still the first instance; it just cannot be asked to come to the front.
        return;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxPendingConnections);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceGuard::onNewConnection);
    // A socket left by an instance that was killed: the lock is ours, so nobody listens on it.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        qWarning().noquote() << "[SingleInstance]>> focus endpoint unavailable: "
                             << m_server->errorString();
}

void SingleInstanceGuard::onNewConnection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // One byte more than the nine of the request, so that a longer message already in the
        // buffer compares unequal in onReadyRead().
        socket->setReadBufferSize(focusRequestMessage().size() + 1);
        // The socket is the timer's context, so the timer goes with it. abort() emits
        // disconnected, which deletes the socket.
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Bytes that came before readyRead was connected would not be announced again.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void SingleInstanceGuard::onReadyRead(QLocalSocket *socket)
{
    const QByteArray expected = focusRequestMessage();
    // With five of the nine bytes in, nothing is read; the next readyRead tries again, until the
    // timeout.
    if (socket->bytesAvailable() < expected.size())
        return;
    const QByteArray received = socket->read(expected.size() + 1);
    // Cuts the socket's signals to the guard first, so one connection cannot ask twice.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    if (received == expected) {
        qDebug().noquote() << "[SingleInstance]>> focus requested";
        emit focusRequested();
    }
}

QCoro::Task<bool> SingleInstanceGuard::requestFocusOfRunningInstance(int timeoutMs)
{
    if (const std::optional<QString> refusal = makePrivateFolder(m_folder)) {
        qWarning().noquote() << "[SingleInstance]>> running instance not reachable: " << *refusal;
        co_return false;
    }
    QLocalSocket socket;
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    // The timeout applies to the connection and to each wait for writing separately, not to their
    // sum.
    if (!co_await qCoro(socket).connectToServer(m_serverName, QIODevice::ReadWrite, timeout)) {
        qWarning().noquote() << "[SingleInstance]>> running instance not reachable";
        co_return false;
    }
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        co_return false;
    }
    socket.write(focusRequestMessage());
    bool delivered = true;
    // One wait may cover only part of the data. An empty result, on timeout or error, ends the
    // loop; true means the bytes were written, not that the other instance acted on them.
    while (delivered && socket.bytesToWrite() > 0)
        delivered = (co_await qCoro(socket).waitForBytesWritten(timeout)).has_value();
    socket.disconnectFromServer();
    co_return delivered;
}

void bringToFront(QWidget *window)
{
    if (!window)
        return;
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    if (window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

QCoro::Task<bool> claimSingleInstance(SingleInstanceGuard &guard)
{
    if (co_await guard.isFirstInstance())
        co_return true;
    qDebug().noquote() << "[SingleInstance]>> another instance runs";
    // The answer is not used: the notice page appears whether or not the running instance was
    // reached.
    co_await guard.requestFocusOfRunningInstance();
    auto *page = new SecondInstanceMessageApp;
    page->showMessage();
    co_return false;
}

} // namespace vn
