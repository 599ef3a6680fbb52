/*
 * Hands out the registry's printing facility and registers the Qt one on first use, so one
 * registered earlier takes precedence.
 */
#include "app/core/printing/printing_facility.h"

#include "app/core/printing/qt_printing.h"
#include "app/core/utils/service_registry.h"

namespace vn {

std::shared_ptr<PrintingFacility> printingFacility()
{
    auto &registry = ServiceRegistry::instance();
    if (!registry.isRegistered<PrintingFacility>())
        registry.registerInstance<PrintingFacility>(std::make_shared<QtPrinting>());
    return registry.get<PrintingFacility>();
}

} // namespace vn
