/*
 * Builds the process-wide registry on its first use and raises the StateError that names an
 * unregistered type.
 */
#include "app/core/startup/service_registry.h"

namespace vn {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

void ServiceRegistry::throwUnregistered(const std::type_info &type)
{
    throw StateError(QStringLiteral("Serviço não registrado: ") + typeName(type));
}

} // namespace vn
