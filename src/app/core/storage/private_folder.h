#pragma once

#include <QString>

#include <optional>

namespace vn {

// Makes `path` a folder for this user only: creates it (and any missing parent) with mode 0700,
// or checks an existing one, which must be a folder, not a link, owned by this user; an existing
// one open to others is narrowed to 0700. Gives the reason when the folder cannot serve.
std::optional<QString> makePrivateFolder(const QString &path);

} // namespace vn
