/*
 * Takes and drops an exclusive lock through the open handle of m_file, and pushes written files to
 * the disk. tryLock tells a lock held elsewhere (false) from a real failure (BoxError) and closes
 * the file in both cases, so between calls m_file is open only while m_locked is true. release
 * goes by that flag, so calling it again does nothing.
 */
#include "shared/store/file_lock.h"

#include "shared/store/box_error.h"
#include "shared/store/owner_only.h"

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vn {

bool FileLock::tryLock(const QString &path)
{
    // A lock this object already holds is dropped first, and its file kept, because setFileName
    // needs a closed file.
    release(false);
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnlyFile))
        throw BoxError(
            QStringLiteral("Cannot open the lock file %1: %2").arg(path, m_file.errorString()));
#ifdef Q_OS_WIN
    // The lock covers one byte at offset 0, which may lie past the end of the empty file. release
    // must name the same range.
    OVERLAPPED overlapped {};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle()));
    if (!LockFileEx(
            handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped)) {
        // Read before close(), which may overwrite the last error.
        const DWORD error = GetLastError();
        m_file.close();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return false;
        throw BoxError(QStringLiteral("Cannot lock %1 (error %2).").arg(path).arg(error));
    }
#else
    if (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
        // Saved before close(), which may change errno.
        const int error = errno;
        m_file.close();
        if (error == EWOULDBLOCK)
            return false;
        throw BoxError(QStringLiteral("Cannot lock %1: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
#endif
    m_locked = true;
    return true;
}

void FileLock::release(bool removeFile)
{
    if (!m_locked)
        return;
#ifdef Q_OS_WIN
    // Windows cannot delete a file that is still open: unlock and close first.
    OVERLAPPED overlapped {};
    UnlockFileEx(reinterpret_cast<HANDLE>(_get_osfhandle(m_file.handle())), 0, 1, 0, &overlapped);
    m_file.close();
    if (removeFile)
        QFile::remove(m_file.fileName());
#else
    // Deleted while still locked, so no other process can take the old file meanwhile.
    if (removeFile)
        QFile::remove(m_file.fileName());
    m_file.close(); // closing drops the lock
#endif
    m_locked = false;
}

bool syncToDisk(QFile &file)
{
    // QFile's own buffer has to reach the system first, because the sync below covers only bytes
    // that have left the process.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    return ::fsync(file.handle()) == 0;
#endif
}

} // namespace vn
