#pragma once

#include <QFileDevice>
#include <QString>

namespace vn {

// The local store holds the server address and the login: its folder and files are for the user
// who runs the terminal only (0700 and 0600).
inline constexpr QFileDevice::Permissions kOwnerOnlyFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the folder (and any missing parent) for the owner only, or narrows an existing one to
// the owner. False when it cannot be created.
bool makeOwnerOnlyFolder(const QString &path);

} // namespace vn
