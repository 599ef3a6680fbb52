/*
 * Joins the repository's calls to the stored settings, the loading wrapper and the shared update
 * stream. A lock goes through onLock into lockAction, which either waits for the close or detaches
 * a reopen. The notify after a close comes from onLock, so a caller that uses lockAction directly
 * gets none for a close.
 */
#include "app/modules/tables/tables_controller.h"

#include "app/core/storage/memory.h"
#include "app/core/storage/unset_settings.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/slot/order_module.h"
#include "app/modules/tables/repository/tables_respository.h"
#include "shared/core/detach.h"

#include <functional>

namespace vn::TablesController {

QCoro::Task<QList<TableModel>> fetchTables()
{
    const vn::BoxValue stored = co_await Memory1::read(Keys::totalTables);
    const int count = int(stored.as<qint64>().value_or(unset::kTotalTables));
    co_return co_await TablesRespository::getCurrentTables(0, count);
}

QCoro::Task<void> reopenThenRefresh(TableModel slot)
{
    // The reopen hook may be unset; the stream is then notified all the same.
    if (orderModule().reopen)
        co_await orderModule().reopen(slot);
    updateStream().notify();
}

QCoro::Task<void> lockAction(TableModel slot)
{
    if (slot.invoice && slot.invoice->situacaoBloqueio == 1) {
        co_await TablesRespository::closeTable(slot);
        co_return;
    }
    // Detached, so the wrapper in onLock ends before the reopen does; this is why
    // reopenThenRefresh sends a notify of its own.
    vn::detach(reopenThenRefresh(slot));
}

void onLock(TableModel slot)
{
    std::function<QCoro::Task<void>()> action = [slot] {
        return lockAction(slot);
    };
    std::function<void()> done = [] {
        updateStream().notify();
    };
    vn::detach(loadingWrapper(std::move(action), {}, std::move(done)));
}

QCoro::Task<bool> joinTables(TableModel destination, QList<TableModel> sources)
{
    std::function<QCoro::Task<void>()> join = [destination, sources] {
        return TablesRespository::joinTables(destination, sources);
    };
    co_return co_await loadingWrapper(std::move(join));
}

} // namespace vn::TablesController
