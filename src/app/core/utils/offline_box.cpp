/*
 * Opens the named box through the plain box service and converts its values one by one to ordered
 * JSON, keeping their order.
 */
#include "app/core/utils/offline_box.h"

#include "shared/store/box_json.h"

namespace vn {

QCoro::Task<QList<nlohmann::ordered_json>> readUntypedOfflineBox(QString boxName)
{
    const BoxService service(std::move(boxName));
    const auto box = co_await service.openedBox();
    QList<nlohmann::ordered_json> result;
    for (const BoxValue &value : box->values())
        result.append(boxValueToJson(value));
    co_return result;
}

} // namespace vn
