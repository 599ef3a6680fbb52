/*
 * Turns four text fields into adjustments of one order. Typing marks a field as changed; a send
 * reads just the marked fields, converts percentages into amounts and hands the list to
 * InvoiceController. The send button, a click outside a field and the focus leaving the last field
 * all lead to verifyChanges(), where m_sending lets one run through at a time. setOrder() rewrites
 * the four texts and drops the marks, so anything typed but not yet sent is replaced by the
 * order's values.
 */
#include "app/modules/invoice/components/finish/discount_section.h"

#include "app/core/hotkeys/keyboard.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/invoice/components/finish/checkout_fields.h"
#include "app/modules/invoice/components/finish/checkout_rules.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "shared/core/detach.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vn {

namespace {

// Indexed by DiscountSection::Field, so the order must follow that enum; the refusal message in
// requests() uses the same index.
const QString kLabels[] = { QStringLiteral("Desc. %"), QStringLiteral("Desc. R$"),
    QStringLiteral("Acres. %"), QStringLiteral("Acres. R$") };

} // namespace

DiscountSection::DiscountSection(CheckoutFields &fields, QWidget *parent)
    : QWidget(parent), m_checkout(fields)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_heading = new AppTextAtom({ .text = QStringLiteral("Acréscimo/Desconto ( ")
                                        + key(Keyboard::selectDiscount) + QStringLiteral(" )"),
                                    .style = currentTheme().textTheme.titleMedium },
        this);
    column->addWidget(m_heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (int i = 0; i < 4; ++i) {
        const auto f = Field(i);
        m_fields[i] = new AppTextfieldAtom({ .label = kLabels[i],
            .hint = QStringLiteral("0.00"),
            .fontSize = 18,
            .keyboardType = KeyboardType::Decimal,
            .maxHeight = 40,
            .onChanged = [this, f](const QString &) { m_changed[f] = true; },
            .onTap = [this, f] { m_checkout.keypadTarget = controller(f); },
            .onTapOutside =
                [this](const QMouseEvent &) {
                    detach(verifyChanges());
                } });
        connect(m_fields[i], &AppTextfieldAtom::focusChanged, this,
            [this, f](bool focused) { onFocusChanged(f, focused); });
        row->addWidget(m_fields[i], 1);
        // Shared with the checkout's Enter rule, which walks this array from index 0 to 3 and
        // treats index 3 as the last field.
        fields.discountFields[i] = m_fields[i];
    }
    m_send = new AppElevatedButtonAtom({ .onPressed = [this] { detach(verifyChanges()); },
        .text = QStringLiteral("✓"),
        .padding = QMargins(12, 6, 12, 6) });
    row->addWidget(m_send);
    column->addLayout(row);
}

TextEditingController *DiscountSection::controller(Field f) const
{
    return m_fields[f]->controller();
}

void DiscountSection::setOrder(const Orcamento &order)
{
    m_order = order;
    const Decimal gross = amountOf(order.valorBruto);
    const Decimal discount = amountOf(order.valorDesconto);
    const Decimal increase = amountOf(order.valorAcrescimo);
    // With two money decimals, a gross value of 200 and a discount of 20 show "10.00" here and
    // "20.00" in the amount field.
    controller(DiscountPercent)->setText(percentageFieldText(discount, gross));
    controller(DiscountAmount)->setText(adjustmentText(discount));
    controller(IncreasePercent)->setText(percentageFieldText(increase, gross));
    controller(IncreaseAmount)->setText(adjustmentText(increase));
    // Cleared after the texts are written, so that no mark set meanwhile survives and the order's
    // own values are not sent back as changes.
    m_changed.fill(false);
}

void DiscountSection::onFocusChanged(Field f, bool focused)
{
    if (!focused) {
        m_checkout.discountSelected = false;
        // Leaving any other field sends nothing by itself, so the user can go through all four and
        // send them together.
        if (f == IncreaseAmount)
            detach(verifyChanges());
        return;
    }
    m_checkout.discountSelected = true;
    controller(f)->selectAll();
    m_checkout.keypadTarget = controller(f);
}

// Stops at the first unreadable or negative text and returns nullopt, so a bad field holds back
// the good ones too. An empty list means something else: no field was typed in.
std::optional<QList<InvoiceController::Adjustment>> DiscountSection::requests(
    QString *refusal) const
{
    // Amounts first, then percentages of the gross value.
    static constexpr Field kOrder[]
        = { DiscountAmount, IncreaseAmount, DiscountPercent, IncreasePercent };
    const Decimal gross = amountOf(m_order.valorBruto);
    QList<InvoiceController::Adjustment> list;
    for (const Field f : kOrder) {
        if (!m_changed[f])
            continue;
        const QString text = controller(f)->text().trimmed();
        // An emptied field counts as 0, so clearing a discount sends a zero amount instead of
        // being refused.
        const std::optional<Decimal> typed = text.isEmpty() ? Decimal() : parseTypedAmount(text);
        if (!typed || typed->isNegative()) {
            *refusal = QStringLiteral("Valor inválido em ") + kLabels[f];
            return std::nullopt;
        }
        const bool percent = f == DiscountPercent || f == IncreasePercent;
        // Percentages leave as amounts too: 10 typed on a gross value of 59.70 is sent as "5.97".
        const Decimal amount = percent ? getValueByPercentage(*typed, gross) : *typed;
        list.append({ f == DiscountAmount || f == DiscountPercent, adjustmentText(amount) });
    }
    return list;
}

QCoro::Task<void> DiscountSection::verifyChanges()
{
    // One send at a time: the focus leaving the last field starts one of its own.
    if (m_sending)
        co_return;
    // Set before the focus is cleared: if the last field holds it, clearFocus() runs
    // onFocusChanged(), which calls this method again and must find the flag up.
    m_sending = true;
    QPointer<DiscountSection> self(this);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QString refusal;
    std::optional<QList<InvoiceController::Adjustment>> list;
    // The list stays unset here, so the branch below shows the message and nothing is sent.
    if (m_order.situacao == 2)
        refusal = QStringLiteral("Venda faturada, reabra para editar.");
    else
        list = requests(&refusal);
    if (!list || list->isEmpty()) {
        // Released before the message is awaited, so a new send need not wait for the message to
        // end.
        m_sending = false;
        if (!refusal.isEmpty())
            co_await kShowOverlaySnackBar(this, refusal);
        co_return;
    }
    const bool sent
        = co_await InvoiceController::onUpdateAdjustments(m_order.id.value_or(0), *list);
    // The section may have been deleted during the request. After a failed send the marks stay, so
    // the next attempt sends the same fields again.
    if (self) {
        self->m_sending = false;
        // Sent: the same texts are not sent again before the section starts afresh.
        if (sent)
            self->m_changed.fill(false);
    }
}

} // namespace vn
