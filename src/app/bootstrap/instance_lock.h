#pragma once

#include <QString>

namespace vn {

// An exclusive lock on a file that does not wait and ends with its process: a lock left by a
// process that was killed never blocks. flock on Linux (LockFileEx or a named mutex on Windows,
// not built yet).
class InstanceLock
{
public:
    explicit InstanceLock(QString filePath);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    enum class Result { Acquired, HeldElsewhere, Failed };
    Result tryAcquire();
    bool isHeld() const;
    void release();

    const QString &filePath() const { return m_path; }
    const QString &errorString() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace vn
