/*
 * Prepares a folder that only the current user can enter, and returns an error text or nothing on
 * success. On Unix it creates the folder, opens it and does the checks and the mode change on that
 * one descriptor, so they all concern the same folder; elsewhere it only creates the path.
 */
#include "app/core/storage/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vn {

std::optional<QString> makePrivateFolder(const QString &path)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent))
        return QStringLiteral("cannot create %1").arg(parent);
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is no error yet; the checks below decide whether it can serve.
    if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return QString::fromLocal8Bit(std::strerror(errno));
    // Checked and narrowed through one handle that did not follow a link.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("%1 is not a folder: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    const bool known = ::fstat(fd, &info) == 0;
    const bool ours = known && info.st_uid == ::geteuid();
    // Mode 0755 has group and other bits, so it is set to 0700; 0700 itself skips fchmod.
    const bool narrowed
        = ours && ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::fchmod(fd, S_IRWXU) == 0);
    // Saved first, because close() may change errno.
    const int error = errno;
    ::close(fd);
    if (known && !ours)
        return QStringLiteral("%1 belongs to another user").arg(path);
    if (!narrowed)
        return QString::fromLocal8Bit(std::strerror(error));
    return std::nullopt;
#else
    if (!QDir().mkpath(path))
        return QStringLiteral("cannot create %1").arg(path);
    return std::nullopt;
#endif
}

} // namespace vn
