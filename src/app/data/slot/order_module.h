#pragma once

#include "app/data/slot/table_model.h"
#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace vn {

// What the order module offers the modules that show slots (tables, cards, the history) without
// their depending on it: the order page of a slot, the order panel drawn for a slot, the reopen
// of a slot's order and the creation of a slot's order. The page table fills it at start-up.
struct OrderModule
{
    std::function<QWidget *(const TableModel &slot, bool padded)> page;
    std::function<QWidget *(const TableModel &slot, bool historyOnly, QWidget *parent)> panel;
    std::function<QCoro::Task<void>(TableModel slot)> reopen;
    std::function<QCoro::Task<std::optional<Orcamento>>(TableModel slot)> createOrder;
};

void setOrderModule(OrderModule module);
// Empty members until the page table fills them (a program or test without the order module).
const OrderModule &orderModule();

} // namespace vn
