#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace vn::test {

// The mode bits of the file or folder at path in octal ("700"), without following a link;
// "missing" when there is nothing there.
inline QString permissionsOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}

} // namespace vn::test
