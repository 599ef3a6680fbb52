#pragma once

// The tables screen's flows: its data source and the server changes that its tiles and its join
// start. The tiles and the join share them with the cards screen.

#include "app/data/slot/table_model.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace vn {

namespace TablesController {

// The slots 1 to Keys.totalTables (unset::kTotalTables when unset).
QCoro::Task<QList<TableModel>> fetchTables();

// The lock of a tile, under the spinner: a slot whose order is not locked for closing asks the
// server to close it; any other starts the reopen of the order screen's actions without waiting
// for it. The grids load again after a close, and once a reopen has ended.
void onLock(TableModel slot);
// The step behind onLock, for callers that wait for the close (a reopen is not waited for).
QCoro::Task<void> lockAction(TableModel slot);
// The reopen of the order screen's actions, then the grids load again, so the tile leaves its
// closing state.
QCoro::Task<void> reopenThenRefresh(TableModel slot);

// Moves the sources' orders onto the destination under the spinner. True when the server took
// the join; a failure has been shown, and nothing else changed, when false.
QCoro::Task<bool> joinTables(TableModel destination, QList<TableModel> sources);

} // namespace TablesController

} // namespace vn
