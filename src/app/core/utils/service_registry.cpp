#include "app/core/utils/service_registry.h"

#include <QCoreApplication>

namespace vn {

ServiceRegistry &ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    static bool armed = false; // once for each application
    if (!armed && QCoreApplication::instance()) {
        armed = true;
        // The services hold Qt objects (network managers and their threads) that are taken down
        // only while the application is whole: they go as it ends, after the work it wakes then
        // (the next round of its routines).
        qAddPostRoutine([] {
            qAddPostRoutine([] {
                registry.clear();
                armed = false;
            });
        });
    }
    return registry;
}

void ServiceRegistry::throwUnregistered(const std::type_info &type)
{
    throw StateError(QStringLiteral("Serviço não registrado: ") + typeName(type));
}

} // namespace vn
