#pragma once

// The checkout's shared state: one of each for the whole run.

#include "shared/models/pagamento.h"
#include "shared/money/decimal.h"

#include <QList>
#include <QObject>

#include <optional>

namespace vn {

// A holder read when needed (nothing draws from it): the title and value of the next payment and
// the titles last loaded.
class FinishInvoiceNotifier : public QObject
{
    Q_OBJECT
public:
    const std::optional<Titulo> &currentTitle() const { return m_currentTitle; }
    const std::optional<QList<Titulo>> &titles() const { return m_titles; }
    // The next payment's value, as the payment field's text gives it.
    const std::optional<Decimal> &paymentValue() const { return m_paymentValue; }

    // Forgets the title and the value (the titles stay); notifies.
    void clearState();
    void updatePaymentValue(std::optional<Decimal> value);
    void updateCurrentTitle(std::optional<Titulo> title);
    void updateTitles(std::optional<QList<Titulo>> titles);
    // After a change of the payments on the server.
    void notify() { emit changed(); }

signals:
    void changed();

private:
    std::optional<Titulo> m_currentTitle;
    std::optional<QList<Titulo>> m_titles;
    std::optional<Decimal> m_paymentValue;
};

FinishInvoiceNotifier &finishInvoiceNotifier();

// `selectedTitle`: the title the buttons mark; set together with currentTitle, kept by clearState.
class SelectedTitleNotifier : public QObject
{
    Q_OBJECT
public:
    const std::optional<Titulo> &value() const { return m_value; }
    void setValue(std::optional<Titulo> title);

signals:
    void changed();

private:
    std::optional<Titulo> m_value;
};

SelectedTitleNotifier &selectedTitle();

} // namespace vn
