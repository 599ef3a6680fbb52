#pragma once

#include "app/core/type_name.h"
#include "shared/core/vn_error.h"

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace vn {

// Process-wide registry holding one instance per type. A new registration replaces the old one;
// whoever still holds the old instance (a request in flight) keeps it alive until it lets go.
class ServiceRegistry
{
public:
    static ServiceRegistry &instance();

    template<typename T> void registerInstance(std::shared_ptr<T> service)
    {
        m_services[std::type_index(typeid(T))] = std::move(service);
    }

    // Throws vn::Error when nothing is registered under T.
    template<typename T> std::shared_ptr<T> get() const
    {
        const auto it = m_services.find(std::type_index(typeid(T)));
        if (it == m_services.end() || !it->second)
            throwUnregistered(typeid(T));
        return std::static_pointer_cast<T>(it->second);
    }

    template<typename T> bool isRegistered() const
    {
        const auto it = m_services.find(std::type_index(typeid(T)));
        return it != m_services.end() && it->second;
    }

    template<typename T> void unregister() { m_services.erase(std::type_index(typeid(T))); }

    void clear() { m_services.clear(); }

private:
    [[noreturn]] static void throwUnregistered(const std::type_info &type);

    std::unordered_map<std::type_index, std::shared_ptr<void>> m_services;
};

} // namespace vn
