/*
 * Keeps the checkout's chosen title, payment value and titles in shared objects whose setters
 * store first and then emit changed(), without comparing, so setting an equal value notifies too.
 */
#include "app/modules/invoice/components/finish/finish_invoice_notifier.h"

#include "app/modules/invoice/components/finish/checkout_timings.h"

namespace vn {

void FinishInvoiceNotifier::clearState()
{
    // Both are reset before the one signal, so a listener never finds the title gone and its value
    // still set.
    m_currentTitle.reset();
    m_paymentValue.reset();
    emit changed();
}

void FinishInvoiceNotifier::updatePaymentValue(std::optional<Decimal> value)
{
    m_paymentValue = value;
    emit changed();
}

void FinishInvoiceNotifier::updateCurrentTitle(std::optional<Titulo> title)
{
    m_currentTitle = std::move(title);
    emit changed();
}

void FinishInvoiceNotifier::updateTitles(std::optional<QList<Titulo>> titles)
{
    m_titles = std::move(titles);
    emit changed();
}

FinishInvoiceNotifier &finishInvoiceNotifier()
{
    static FinishInvoiceNotifier notifier;
    return notifier;
}

void SelectedTitleNotifier::setValue(std::optional<Titulo> title)
{
    m_value = std::move(title);
    emit changed();
}

SelectedTitleNotifier &selectedTitle()
{
    static SelectedTitleNotifier notifier;
    return notifier;
}

CheckoutTimings &checkoutTimings()
{
    static CheckoutTimings timings;
    return timings;
}

} // namespace vn
