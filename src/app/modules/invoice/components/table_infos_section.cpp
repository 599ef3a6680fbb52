#include "app/modules/invoice/components/table_infos_section.h"

namespace vn {

TableInfosSection::TableInfosSection(TableModel table, bool historyOnly, QWidget *parent)
    : QWidget(parent), m_table(std::move(table)), m_historyOnly(historyOnly)
{
    setObjectName(QStringLiteral("TableInfosSection"));
}

void TableInfosSection::setTable(TableModel table)
{
    m_table = std::move(table);
}

} // namespace vn
