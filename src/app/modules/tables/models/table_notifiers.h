#pragma once

#include "app/data/slot/table_model.h"

#include <QList>
#include <QObject>

#include <optional>

namespace vn {

// What became of a slot offered to a join.
enum class JoinPick {
    Taken, // the destination set, or the sources changed
    Unchanged, // nothing to do (the destination again, a source not busy)
    Blocked, // a slot neither busy nor open
    ZeroTotal, // a source whose order totals zero
};

// A join in progress: the destination slot and the source slots whose orders move onto it, in
// pick order. Slots are the objects that were tapped; they are found again by number.
class JoinNotifier : public QObject
{
    Q_OBJECT
public:
    const std::optional<TableModel> &mainTable() const { return m_mainTable; }
    const QList<TableModel> &subTables() const { return m_subTables; }

    // Makes the slot the destination when it is busy or open, and notifies; otherwise nothing.
    JoinPick setMainTable(const TableModel &slot);
    // Offers the slot as a source: the destination's number, a total of zero, and a slot that is
    // not busy are refused; a slot already picked is removed, any other appended. Notifies when
    // the list changed.
    JoinPick addSubTable(const TableModel &slot);
    // A tap in join mode: a slot neither busy nor open is refused (Blocked); the first pick
    // becomes the destination, every later one is offered as a source. The screen says why a
    // slot was refused.
    JoinPick pick(const TableModel &slot);
    // Empties the join without notifying: callers redraw by themselves.
    void clearState();

    bool isPicked(qint64 number) const;

signals:
    void changed();

protected:
    explicit JoinNotifier(QObject *parent = nullptr) : QObject(parent) { }

private:
    std::optional<TableModel> m_mainTable;
    QList<TableModel> m_subTables;
};

// The tables page's join.
class JoinTableNotifier : public JoinNotifier
{
    Q_OBJECT
public:
    explicit JoinTableNotifier(QObject *parent = nullptr) : JoinNotifier(parent) { }
};

JoinTableNotifier &joinTableNotifier();

} // namespace vn
