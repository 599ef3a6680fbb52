#pragma once

#include "app/data/slot/table_model.h"

#include <QList>
#include <QObject>

#include <optional>

namespace vn {

// A join in progress: the destination slot and the source slots whose orders move onto it, in
// pick order. Slots are the objects that were tapped; they are found again by number.
class JoinNotifier : public QObject
{
    Q_OBJECT
public:
    const std::optional<TableModel> &mainTable() const { return m_mainTable; }
    const QList<TableModel> &subTables() const { return m_subTables; }

    // Makes the slot the destination when it is busy or open, and notifies; otherwise nothing.
    void setMainTable(const TableModel &slot);
    // Offers the slot as a source: the destination's number, a total of zero, and a slot that is
    // not busy are refused; a slot already picked is removed, any other appended. Notifies when
    // the list changed.
    void addSubTable(const TableModel &slot);
    // A tap in join mode: a slot neither busy nor open shows "Edição bloqueada"; the first pick
    // becomes the destination, every later one is offered as a source.
    void pick(const TableModel &slot);
    // Empties the join without notifying: callers redraw by themselves.
    void clearState();

    bool isPicked(qint64 number) const;

signals:
    void changed();

protected:
    explicit JoinNotifier(QObject *parent = nullptr) : QObject(parent) { }
    // Called when a source is refused for its zero total.
    virtual void onZeroTotalRefused() { }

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
