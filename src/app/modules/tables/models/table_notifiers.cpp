#include "app/modules/tables/models/table_notifiers.h"

#include "app/global_widgets/default_dialogs.h"

#include <algorithm>

namespace vn {

namespace {

bool canBePicked(const TableModel &slot)
{
    return slot.status == TableStatus::busy || slot.status == TableStatus::open;
}

} // namespace

void JoinNotifier::setMainTable(const TableModel &slot)
{
    if (!canBePicked(slot))
        return;
    mainTable = slot;
    emit changed();
}

void JoinNotifier::addSubTable(const TableModel &slot)
{
    if (mainTable && mainTable->number == slot.number)
        return;
    if (slot.total && slot.total->isZero()) {
        onZeroTotalRefused();
        return;
    }
    if (slot.status != TableStatus::busy)
        return;
    const auto same = std::find_if(subTables.cbegin(), subTables.cend(),
        [&slot](const TableModel &picked) { return picked.number == slot.number; });
    if (same != subTables.cend())
        subTables.erase(same);
    else
        subTables.append(slot);
    emit changed();
}

void JoinNotifier::pick(const TableModel &slot)
{
    if (!canBePicked(slot)) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Edição bloqueada"),
            QStringLiteral("A mesa precisa estar livre/ocupada para selecionar."), 1);
        return;
    }
    if (!mainTable)
        setMainTable(slot);
    else
        addSubTable(slot);
}

void JoinNotifier::clearState()
{
    mainTable.reset();
    subTables.clear();
}

bool JoinNotifier::isPicked(qint64 number) const
{
    return std::any_of(subTables.cbegin(), subTables.cend(),
        [number](const TableModel &picked) { return picked.number == number; });
}

JoinTableNotifier &joinTableNotifier()
{
    static auto *instance = new JoinTableNotifier;
    return *instance;
}

} // namespace vn
