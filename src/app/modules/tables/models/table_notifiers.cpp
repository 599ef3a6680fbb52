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
    m_mainTable = slot;
    emit changed();
}

void JoinNotifier::addSubTable(const TableModel &slot)
{
    if (m_mainTable && m_mainTable->number == slot.number)
        return;
    if (slot.total && slot.total->isZero()) {
        onZeroTotalRefused();
        return;
    }
    if (slot.status != TableStatus::busy)
        return;
    const auto same = std::find_if(m_subTables.cbegin(), m_subTables.cend(),
        [&slot](const TableModel &picked) { return picked.number == slot.number; });
    if (same != m_subTables.cend())
        m_subTables.erase(same);
    else
        m_subTables.append(slot);
    emit changed();
}

void JoinNotifier::pick(const TableModel &slot)
{
    if (!canBePicked(slot)) {
        kDefaultSnackBar(SnackbarKind::Warning, QStringLiteral("Edição bloqueada"),
            QStringLiteral("A mesa precisa estar livre/ocupada para selecionar."), 1);
        return;
    }
    if (!m_mainTable)
        setMainTable(slot);
    else
        addSubTable(slot);
}

void JoinNotifier::clearState()
{
    m_mainTable.reset();
    m_subTables.clear();
}

bool JoinNotifier::isPicked(qint64 number) const
{
    return std::any_of(m_subTables.cbegin(), m_subTables.cend(),
        [number](const TableModel &picked) { return picked.number == number; });
}

JoinTableNotifier &joinTableNotifier()
{
    static auto *instance = new JoinTableNotifier;
    return *instance;
}

} // namespace vn
