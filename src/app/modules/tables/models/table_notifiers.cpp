/*
 * Keeps the picks of a join and signals when they change. Taps enter through pick(), which filters
 * by status and then sends the slot to setMainTable() or addSubTable(), depending on whether a
 * destination exists.
 */
#include "app/modules/tables/models/table_notifiers.h"

#include <algorithm>

namespace vn {

namespace {

bool canBePicked(const TableModel &slot)
{
    return slot.status == TableStatus::busy || slot.status == TableStatus::open;
}

} // namespace

JoinPick JoinNotifier::setMainTable(const TableModel &slot)
{
    if (!canBePicked(slot))
        return JoinPick::Blocked;
    m_mainTable = slot;
    emit changed();
    return JoinPick::Taken;
}

JoinPick JoinNotifier::addSubTable(const TableModel &slot)
{
    if (m_mainTable && m_mainTable->number == slot.number)
        return JoinPick::Unchanged;
    // Tested before the status, so a free slot with a zero total reports ZeroTotal rather than
    // Unchanged. A slot without a total goes on to the next check.
    if (slot.total && slot.total->isZero())
        return JoinPick::ZeroTotal;
    if (slot.status != TableStatus::busy)
        return JoinPick::Unchanged;
    // Matched by number, so a newly loaded copy of a picked slot still takes the old one out.
    const auto same = std::find_if(m_subTables.cbegin(), m_subTables.cend(),
        [&slot](const TableModel &picked) { return picked.number == slot.number; });
    if (same != m_subTables.cend())
        m_subTables.erase(same);
    else
        m_subTables.append(slot);
    emit changed();
    return JoinPick::Taken;
}

JoinPick JoinNotifier::pick(const TableModel &slot)
{
    if (!canBePicked(slot))
        return JoinPick::Blocked;
    return m_mainTable ? addSubTable(slot) : setMainTable(slot);
}

void JoinNotifier::clearState()
{
    m_mainTable.reset();
    m_subTables.clear();
}

bool JoinNotifier::isPicked(qint64 number) const
{
    // Looks at the sources alone; the destination does not count as picked here.
    return std::any_of(m_subTables.cbegin(), m_subTables.cend(),
        [number](const TableModel &picked) { return picked.number == number; });
}

JoinTableNotifier &joinTableNotifier()
{
    static auto *instance = new JoinTableNotifier;
    return *instance;
}

} // namespace vn
