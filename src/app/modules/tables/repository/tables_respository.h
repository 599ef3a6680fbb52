#pragma once

#include "app/data/slot/table_model.h"
#include "app/modules/tables/components/history_filters.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vn {

// The paging of a history query; the history dialog uses none of it.
struct HistoryPage
{
    std::optional<int> page {};
    std::optional<int> pageSize {};
    std::optional<int> offset {}; // not sent
    std::optional<QString> tableNumber {}; // the number when the filters name none
};

// The server calls of the tables. Failed requests reach the caller as the request layer reports
// them, except where said.
class TablesRespository
{
public:
    TablesRespository() = delete;

    // Exactly `count` slots, numbered 1 to count, from the open table orders of one page of the
    // list (oldest first); a number held by several orders shows the later one.
    static QCoro::Task<QList<TableModel>> getCurrentTables(int page, int count);
    // How many of the tables 1 to 99999 hold an open order (the home badge).
    static QCoro::Task<int> getOpenTablesNumber();
    // The open order of the table typed: a busy or closing slot without kind or total, or a free
    // slot of kind 5.
    static QCoro::Task<TableModel> findTable(QString number);
    // Asks the server to put the slot's order back in progress.
    static QCoro::Task<void> openTable(TableModel slot);
    // Asks the server to close the slot (a counter sale: to confirm its order). A refusal that
    // names the missing closing report is thrown as "ignore-relatorio de fechamento não
    // configurado"; every other failure as it came.
    static QCoro::Task<void> closeTable(TableModel slot);
    // Moves the orders of the sources onto the destination's, creating that order first when
    // the destination is free.
    static QCoro::Task<void> joinTables(TableModel destination, QList<TableModel> sources);
    // The billed tables of the filters, one closed slot per order in reply order.
    static QCoro::Task<QList<TableModel>> getClosedTables(
        std::optional<HistoryFilters> filters, HistoryPage named = {});

    // The billed slots of one order kind (5 tables, 4 cards): the history of either.
    static QCoro::Task<QList<TableModel>> getClosedSlots(
        int tipoPedido, std::optional<HistoryFilters> filters, HistoryPage named);
    // The query of that history, "Situacao=2&TipoPedido=…".
    static QString closedQuery(
        int tipoPedido, const std::optional<HistoryFilters> &filters, const HistoryPage &named);
};

} // namespace vn
