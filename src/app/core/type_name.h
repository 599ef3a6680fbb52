#pragma once

#include <QString>

#include <typeinfo>

namespace vn {

// Readable name of a C++ type, for failure texts.
QString typeName(const std::type_info &type);

} // namespace vn
