#pragma once

// The checkout's shared state: one of each for the whole run.

#include "app_design_system/modules/global/atoms/text_editing.h"
#include "shared/models/pagamento.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <optional>

namespace vn {

// A holder read when needed (nothing draws from it): the keypad's target, the title and value of
// the next payment and the titles last loaded.
class FinishInvoiceNotifier : public QObject
{
    Q_OBJECT
public:
    // The field the on-screen keypad writes into.
    QPointer<TextEditingController> keypadTarget;
    const std::optional<Titulo> &currentTitle() const { return m_currentTitle; }
    const std::optional<QList<Titulo>> &titles() const { return m_titles; }
    // The next payment's value, as the payment field's text gives it.
    const std::optional<Decimal> &paymentValue() const { return m_paymentValue; }

    // Forgets the keypad target, the title and the value (the titles stay); notifies.
    void clearState();
    void updatePaymentValue(std::optional<Decimal> value);
    void updateCurrentTitle(std::optional<Titulo> title);
    void updateTitles(std::optional<QList<Titulo>> titles);
    // Deletes the payment on the server, then notifies.
    QCoro::Task<void> removePayment(OrcamentoPag payment);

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

// The checkout's fields shared by its sections: the payment value's text, and where the keyboard
// focus goes (the payment value field and the four discount fields, in their order on screen).
// `discountSelected` is true while one of the discount fields has the focus.
struct CheckoutFields
{
    TextEditingController paymentValueController;
    QPointer<QWidget> paymentValueField;
    std::array<QPointer<QWidget>, 4> discountFields;
    bool discountSelected = false;
};

CheckoutFields &checkoutFields();

} // namespace vn
