#pragma once

#include "app/core/streams/debouncer.h"
#include "app/data/slot/table_model.h"
#include "app/modules/invoice/components/finish/checkout_fields.h"
#include "app_design_system/modules/global/atoms/focus_holder.h"
#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace vn {

class AppButton;
class AppTextAtom;
class ConfirmationDialog;
class CustomerSection;
class DiscountSection;
class PaidSection;
class PaymentSection;
class SaleTotalsSection;

// The checkout dialog's content for one slot: the payment entry on the left (not for a closed
// slot), the totals, discounts, customer and paid list on the right. Everything comes from the
// server: the order is loaded again after each change (paidNotifier) and every section starts
// afresh from it. One content, in its dialog panel, serves every checkout of the window (take()):
// it is updated for each slot, not built again. Its entry fields are its own (fields()): a content
// opened over another never writes or focuses the other's.
class FinishInvoiceContent : public FocusHolder
{
    Q_OBJECT
public:
    // `close` ends the dialog with true (bill), false or nothing.
    using Close = std::function<void(std::optional<bool>)>;

    // The content for a checkout of `table`, started: the one kept from an earlier checkout when
    // it is free; else (a checkout already open) a new one for this checkout only, which goes
    // with its dialog (isKept() false). The navigator keeps the kept one's panel when the dialog
    // closes.
    static FinishInvoiceContent *take(TableModel table, Close close);

    explicit FinishInvoiceContent(QWidget *parent = nullptr);
    ~FinishInvoiceContent() override;

    // Starts the checkout of `table`: the order is loaded and the keys bound.
    void start(TableModel table, Close close);
    // Ends this checkout: nothing runs any more until the next start().
    void release();
    // The dialog panel around this content, made once: each checkout's dialog opens the same one,
    // kept by the navigator in its barrier between checkouts (not built and laid out again for
    // each one).
    QWidget *panel();
    bool isActive() const { return m_active; }
    // Whether this content serves every checkout of the window (its panel stays in its barrier
    // between them), or only the one it was taken for.
    bool isKept() const { return m_kept; }

    const TableModel &table() const { return m_table; }
    bool isClosedSlot() const;
    const std::optional<Orcamento> &loadedInvoice() const { return m_invoice; }
    // Whether the order and this order's payments have loaded (the Enter rule waits for both).
    // Never while the last load of the order failed and its error is shown.
    bool isReady() const;

    // `getRemainValue`: the order's `valorLiquido` less the payments listed, at money decimals.
    Decimal getRemainValue() const;
    // Enter: moves through the discount fields, adds a payment, or bills when nothing remains.
    void applyEnterRule();
    void closeWith(std::optional<bool> result);
    // "Faturar", its key and Enter with nothing left: the dialog closes to bill once the payments
    // on the server are still those this checkout shows, read after its own last change and
    // reload. Payments changed meanwhile (another terminal) are shown instead, with "Os
    // pagamentos mudaram: confira a lista e fature novamente", and the next confirmation bills.
    void requestBilling();

    // The payment value, the focus targets and the keypad's target of this checkout.
    CheckoutFields &fields() { return m_fields; }
    const CheckoutFields &fields() const { return m_fields; }
    PaymentSection *paymentSection() const { return m_payment; }
    DiscountSection *discountSection() const { return m_discount; }
    CustomerSection *customerSection() const { return m_customer; }
    PaidSection *paidSection() const { return m_paid; }
    SaleTotalsSection *totalsSection() const { return m_totals; }
    // "Cancelar", or "Fechar" for a closed slot.
    AppButton *cancelButton() const { return isClosedSlot() ? m_closeButton : m_cancel; }
    AppButton *billButton() const { return m_bill; }
    // The text shown when the order could not be loaded ("Houve um erro \n…"), else empty.
    QString errorText() const;

    // The dialog gives the content its whole area: the height its texts would want at a width is
    // never asked, which spares the layouts above it wrapping every text again.
    bool hasHeightForWidth() const override { return false; }

signals:
    // The order and its payments are on screen.
    void ready();

private:
    QCoro::Task<void> reload();
    void setupBindings(const QList<Titulo> &titles);
    void chooseTitle(int index, bool modified);
    void startFocusKeeper();
    QCoro::Task<void> checkFocus();
    QCoro::Task<void> billWhenUnchanged();

    // Before the sections, which hold it: they are deleted first (see the destructor).
    CheckoutFields m_fields;
    TableModel m_table;
    Close m_close;
    bool m_active = false;
    bool m_kept = true;
    int m_session = 0; // one for each start()
    std::optional<Orcamento> m_invoice;
    QList<Titulo> m_boundTitles;
    int m_generation = 0;
    bool m_reloading = false;
    VDebouncer m_debouncer;
    QTimer m_focusTimer;
    bool m_refocusing = false;
    bool m_billingAsked = false; // until this checkout's state is its latest
    bool m_checkingPayments = false;

    QPointer<ConfirmationDialog> m_panel;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    AppTextAtom *m_error = nullptr;
    QWidget *m_body = nullptr;
    AppTextAtom *m_saleNumber = nullptr;
    PaymentSection *m_payment = nullptr;
    DiscountSection *m_discount = nullptr;
    CustomerSection *m_customer = nullptr;
    PaidSection *m_paid = nullptr;
    SaleTotalsSection *m_totals = nullptr;
    QWidget *m_left = nullptr;
    AppButton *m_cancel = nullptr;
    AppButton *m_closeButton = nullptr;
    AppButton *m_bill = nullptr;
};

} // namespace vn
