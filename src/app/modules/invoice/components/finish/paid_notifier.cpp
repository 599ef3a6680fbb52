/*
 * Shares the loaded payments and counts the changes still awaiting an answer.
 */
#include "app/modules/invoice/components/finish/paid_notifier.h"

#include "app/modules/invoice/components/finish/checkout_rules.h"

namespace vn {

Decimal PaidNotifier::getPaidValue() const
{
    return payments ? paidValue(*payments) : Decimal();
}

bool PaidNotifier::holdsPaymentsOf(std::optional<qint64> order) const
{
    // An order without an id never matches, even when orderId is empty too.
    return payments && order && orderId == order;
}

void PaidNotifier::reset()
{
    payments.reset();
    orderId.reset();
}

void PaidNotifier::endChange()
{
    // Of two open changes, the first end goes from 2 to 1 silently and the second emits; a surplus
    // call at 0 does nothing.
    if (m_changing > 0 && --m_changing == 0)
        emit settled();
}

PaidNotifier &paidNotifier()
{
    static PaidNotifier notifier;
    return notifier;
}

} // namespace vn
