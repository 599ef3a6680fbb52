/*
 * Maps slot statuses to their labels and colours, and builds slots that hold no order. The labels
 * are more than display text: the tile swaps their last letter to fit the gender of the kind.
 */
#include "app/modules/tables/models/table_model.h"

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
    // Reached only by a value outside the enum; the tile leaves an empty label unaltered.
    return QString();
}

QColor tableStatusColor(TableStatus status)
{
    switch (status) {
    case TableStatus::open:
        return QColor::fromRgba(0xFF61C554);
    case TableStatus::busy:
        return QColor::fromRgba(0xFFF34D4D);
    case TableStatus::closing:
        return QColor::fromRgba(0xFF1086FF);
    case TableStatus::closed:
        return QColor::fromRgba(0xFF37DAFE);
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
    // An explicit zero, not an absent total: a join refuses a source with a zero total but lets an
    // absent one pass that check.
    slot.total = Decimal(0);
    return slot;
}

QString TableModel::typeLabel() const
{
    // A missing kind and one without a description both give an empty text.
    return invoiceType ? kTypeDescription.value(*invoiceType).value_or(QString()) : QString();
}

// Fields without a change keep their value, so a copy cannot take the order, the kind or the total
// back to none.
TableModel TableModel::copyWith(const Changes &changes) const
{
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
