#pragma once

#include "app/bootstrap/instance_lock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace vn {

// Only one terminal runs per user. The authority is an exclusive lock on a file in the user's
// runtime folder; the first instance also listens on a local socket beside it, on which a later
// instance can ask it to bring its window to the front. The folder is for this user only (0700,
// checked before listening and before connecting), so no other user can take the socket's name;
// the endpoint accepts that one fixed request from processes of the same user and nothing else.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    // The key names the lock file and the socket; lockFolder empty: the user's runtime folder.
    explicit SingleInstanceGuard(QString key = QStringLiteral("vatro-nesto"),
        QString lockFolder = {}, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when no other instance of this user runs; the answer is kept. A lock that cannot be
    // taken for another reason than a running instance lets this one run.
    QCoro::Task<bool> isFirstInstance();

    // Asks the running instance to bring its window to the front; true when the request was
    // delivered.
    QCoro::Task<bool> requestFocusOfRunningInstance(int timeoutMs = 3000);

    // The socket's full path: <folder>/<key>.focus.
    QString serverName() const { return m_serverName; }
    // The folder of the lock and the socket.
    QString folder() const { return m_folder; }
    // True while this instance holds the lock.
    bool holdsLock() const { return m_lock.isHeld(); }
    QString lockFilePath() const { return m_lock.filePath(); }

    static QByteArray focusRequestMessage();

signals:
    // On the first instance: another start asks for the window to be raised and activated.
    void focusRequested();

private:
    void listen();
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QString m_folder;
    QString m_serverName;
    InstanceLock m_lock;
    std::optional<bool> m_first;
    QLocalServer *m_server = nullptr;
};

// Shows a window (restoring it when minimised), raises it and gives it the focus.
void bringToFront(QWidget *window);

// The single-instance step of start-up. True: this is the first instance and start-up goes on.
// False: the running instance was asked to come to the front and SecondInstanceMessageApp is now
// this process's whole interface; start nothing else (no store, no tracking, no window set-up).
QCoro::Task<bool> claimSingleInstance(SingleInstanceGuard &guard);

} // namespace vn
