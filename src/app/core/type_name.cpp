/*
 * Gives a type's name as text, demangled where the C++ ABI header exists and exactly as name()
 * returns it otherwise or when demangling fails.
 */
#include "app/core/type_name.h"

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

namespace vn {

QString typeName(const std::type_info &type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    char *readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && readable) {
        QString name = QString::fromLatin1(readable);
        // The demangler allocates with malloc; the QString already holds its own copy.
        std::free(readable);
        return name;
    }
    std::free(readable);
#endif
    return QString::fromLatin1(type.name());
}

} // namespace vn
