#pragma once

#include "shared/models/orcamento.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <array>

namespace vn {

class AppTextfieldAtom;
struct CheckoutFields;
class TextEditingController;

namespace InvoiceController {
struct Adjustment;
} // namespace InvoiceController

// The order's discount and surcharge, as amounts and as percentages of the gross value. Only the
// fields typed in are sent; setOrder() starts afresh from the order's values. The fields, the
// keypad's target and whether a field has the focus are told to `fields`, the checkout's own.
class DiscountSection : public QWidget
{
    Q_OBJECT
public:
    enum Field { DiscountPercent, DiscountAmount, IncreasePercent, IncreaseAmount };

    explicit DiscountSection(CheckoutFields &fields, QWidget *parent = nullptr);

    void setOrder(const Orcamento &order);

    // `_verifyChanges`: sends what was typed, then reloads the checkout.
    QCoro::Task<void> verifyChanges();

    AppTextfieldAtom *field(Field f) const { return m_fields[f]; }
    TextEditingController *controller(Field f) const;
    QWidget *sendButton() const { return m_send; }
    bool isChanged(Field f) const { return m_changed[f]; }

private:
    void onFocusChanged(Field f, bool focused);
    // The changes of the fields typed in, in sending order; none when one of them is refused
    // (`refusal` holds the message).
    std::optional<QList<InvoiceController::Adjustment>> requests(QString *refusal) const;

    CheckoutFields &m_checkout;
    Orcamento m_order;
    std::array<AppTextfieldAtom *, 4> m_fields {};
    std::array<bool, 4> m_changed {};
    QWidget *m_send = nullptr;
    QWidget *m_heading = nullptr;
    bool m_sending = false;
};

} // namespace vn
