/*
 * Rethrows a stored exception to read the stack that a TechnicalError or subclass keeps.
 */
#include "shared/core/vn_error.h"

namespace vn {

QString failureStack(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const TechnicalError &e) {
        return e.stack().text();
    } catch (...) { }
    return {};
}

} // namespace vn
