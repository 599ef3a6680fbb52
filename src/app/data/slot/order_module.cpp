/*
 * Holds one process-wide set of order callbacks, which setOrderModule replaces whole and
 * orderModule reads.
 */
#include "app/data/slot/order_module.h"

namespace vn {

namespace {

OrderModule &registered()
{
    // Built on first use, so it exists however early a caller asks.
    static OrderModule module;
    return module;
}

} // namespace

void setOrderModule(OrderModule module)
{
    registered() = std::move(module);
}

const OrderModule &orderModule()
{
    return registered();
}

} // namespace vn
