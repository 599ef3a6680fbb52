#pragma once

#include "app/core/storage/memory.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <type_traits>

namespace vn {

// The offline box of a request's record type: "<type name with a lower-case first letter>-offline",
// and "dynamic-offline" for untyped requests.
template<typename T> QString offlineBoxName()
{
    if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
        return QStringLiteral("dynamic-offline");
    else
        return SyncRepository::offlineBoxName(T::typeName());
}

QCoro::Task<QList<nlohmann::ordered_json>> readUntypedOfflineBox(QString boxName);

// Every value kept in the offline box, in the box's key order (opening, or creating, the box).
template<typename T> QCoro::Task<QList<T>> readOfflineBox(QString boxName)
{
    if constexpr (std::is_same_v<T, nlohmann::ordered_json>)
        co_return co_await readUntypedOfflineBox(std::move(boxName));
    else
        co_return co_await TypedBoxService<T>(std::move(boxName)).getAllItems();
}

} // namespace vn
