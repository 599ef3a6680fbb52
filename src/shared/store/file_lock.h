#pragma once

#include <QFile>
#include <QString>

namespace vn {

// An exclusive, non-waiting lock held on a file by this process (flock on Linux, LockFileEx on
// Windows). The operating system drops the lock when the process ends, so a lock file left
// behind by a process that died blocks nobody.
class FileLock
{
public:
    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock() { release(false); }

    // Opens the file for writing (creating or emptying it) and takes the lock. Returns false when
    // another process holds it; throws BoxError when the file cannot be opened or locked.
    bool tryLock(const QString &path);
    // Lets the lock go; removeFile deletes the lock file too.
    void release(bool removeFile);
    bool isLocked() const { return m_locked; }

private:
    QFile m_file;
    bool m_locked = false;
};

// Asks the operating system to put the file's written bytes on the disk (fsync).
bool syncToDisk(QFile &file);

} // namespace vn
