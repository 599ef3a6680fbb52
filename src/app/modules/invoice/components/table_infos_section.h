#pragma once

#include "app/modules/tables/models/table_model.h"

#include <QWidget>

namespace vn {

// The order panel: who serves the slot and for which customer, and the sent ("Histórico") and
// pending ("Atual") items under a switch. In the history-only mode it shows the operator, the
// customer and the sent items of a closed order.
class TableInfosSection : public QWidget
{
    Q_OBJECT
public:
    TableInfosSection(TableModel table, bool historyOnly, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    bool historyOnly() const { return m_historyOnly; }
    // Follows the slot on screen.
    void setTable(TableModel table);

private:
    TableModel m_table;
    bool m_historyOnly;
};

} // namespace vn
