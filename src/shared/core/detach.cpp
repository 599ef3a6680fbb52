/*
 * Logs a detached task's failure, then hands the same exception to the one process-wide sink, if
 * set.
 */
#include "shared/core/detach.h"

#include "shared/core/vn_error.h"

namespace vn {

namespace {
DetachedFailureSink &sink()
{
    // Created on first use, so it is ready whatever the order of static initialisation.
    static DetachedFailureSink s;
    return s;
}
} // namespace

void setDetachedFailureSink(DetachedFailureSink s)
{
    sink() = std::move(s);
}

void reportDetachedFailure(std::exception_ptr error)
{
    // Rethrowing recovers the exception's type; the pointer must not be null.
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        qWarning().noquote() << QStringLiteral("[detach]>> ") + e.text();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[detach]>> ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[detach]>> unknown failure");
    }
    if (sink())
        sink()(error);
}

} // namespace vn
