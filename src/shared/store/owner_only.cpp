/*
 * Creates a folder for its owner alone, or narrows an existing one, and reports whether the folder
 * is there to use.
 */
#include "shared/store/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vn {

bool makeOwnerOnlyFolder(const QString &path)
{
    const QFileInfo folder(path);
    // When the permissions cannot be changed, a folder that is writable is still accepted.
    if (folder.isDir())
        return QFile::setPermissions(path, kOwnerOnlyFolder) || folder.isWritable();
    const QString parent = folder.absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // mkdir fails if another process has just created the folder, hence the second look.
    return QDir().mkdir(folder.absoluteFilePath(), kOwnerOnlyFolder) || QFileInfo(path).isDir();
}

} // namespace vn
