/*
 * Holds a non-blocking exclusive flock on a file for as long as its descriptor stays open.
 * tryAcquire() opens and checks the file, locks it and only then stores the descriptor, so m_fd >=
 * 0 means the lock is held.
 */
#include "app/bootstrap/instance_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#error "InstanceLock: only the POSIX implementation exists"
#endif

namespace vn {

InstanceLock::InstanceLock(QString filePath) : m_path(std::move(filePath)) { }

InstanceLock::~InstanceLock()
{
    release();
}

InstanceLock::Result InstanceLock::tryAcquire()
{
    // A second open here would get its own lock state, and flock would then report this process's
    // own lock as held elsewhere.
    if (m_fd >= 0)
        return Result::Acquired;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const QByteArray path = QFile::encodeName(m_path);
    // O_CLOEXEC keeps the descriptor, and with it the lock, out of programs this process executes;
    // O_NOFOLLOW refuses a symbolic link as the last path component.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        m_error = QStringLiteral("not a lock file of this user");
        ::close(fd);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::HeldElsewhere;
        m_error = QString::fromLocal8Bit(std::strerror(err));
        return Result::Failed;
    }
    // The holder's process id, for people looking at the file.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Written only under the lock, so a process that fails to get it leaves the holder's id
    // intact.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
    m_fd = fd;
    return Result::Acquired;
}

bool InstanceLock::isHeld() const
{
    return m_fd >= 0;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace vn
