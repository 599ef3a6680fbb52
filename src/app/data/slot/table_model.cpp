/*
 * Gives slot states their label and colour, and builds slot values. The builders start from a
 * default TableModel and fill in what differs, and copyWith returns a changed copy without
 * touching the original.
 */
#include "app/data/slot/table_model.h"

#include "app_design_system/tokens/app_theme.h"

namespace vn {

QString tableStatusLabel(TableStatus status)
{
    switch (status) {
    case TableStatus::open:
        return QStringLiteral("Livre");
    case TableStatus::busy:
        return QStringLiteral("Ocupada");
    case TableStatus::closing:
        return QStringLiteral("Fechamento");
    case TableStatus::closed:
        return QStringLiteral("Faturada");
    }
    // Reached just for a value outside the enumeration; a new state needs its own case here and in
    // tableStatusColor.
    return QString();
}

QColor tableStatusColor(TableStatus status)
{
    const ThemeColors &colors = currentTheme().colors;
    switch (status) {
    case TableStatus::open:
        return colors.tableOpen;
    case TableStatus::busy:
        return colors.tableBusy;
    case TableStatus::closing:
        return colors.tableClosing;
    case TableStatus::closed:
        return colors.tableClosed;
    }
    return QColor();
}

TableModel TableModel::free(qint64 number, std::optional<int> invoiceType)
{
    TableModel slot;
    slot.status = TableStatus::open;
    slot.number = number;
    slot.invoiceType = invoiceType;
    return slot;
}

TableModel TableModel::freshCounterSale()
{
    TableModel slot = free(0, kCounterSaleType);
    // free() leaves the total absent; a counter sale starts with a real zero instead.
    slot.total = Decimal(0);
    return slot;
}

QString TableModel::typeLabel() const
{
    // Both a slot without a kind and a kind missing from the table give an empty text.
    return invoiceType ? kTypeDescription.value(*invoiceType).value_or(QString()) : QString();
}

TableModel TableModel::copyWith(const Changes &changes) const
{
    // For example, changes holding just a status of busy give a copy with the same number, order,
    // kind and total.
    TableModel copy = *this;
    if (changes.invoice)
        copy.invoice = changes.invoice;
    if (changes.invoiceType)
        copy.invoiceType = changes.invoiceType;
    if (changes.number)
        copy.number = *changes.number;
    if (changes.status)
        copy.status = *changes.status;
    if (changes.total)
        copy.total = changes.total;
    return copy;
}

} // namespace vn
