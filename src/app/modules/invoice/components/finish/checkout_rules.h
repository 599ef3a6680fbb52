#pragma once

// The checkout's pure rules: the payment-title hot keys, the title icons and the amounts the
// checkout computes. Amounts are exact (vn::Decimal), rounded once to the money decimals.

#include "shared/core/vn_error.h"
#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"
#include "shared/money/decimal.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <Qt>

#include <exception>
#include <optional>

namespace vn {

// A request the server refused (401 or 403) as a "show-" text: the server's message, or
// "Operação não permitida para este usuário" without one. None for any other failure.
std::optional<QString> refusalOf(std::exception_ptr failure);
// Awaits a request the server may refuse; a refusal (401, 403) is thrown as its "show-" text
// (a vn::Error), any other failure unchanged.
QCoro::Task<void> guarded(QCoro::Task<void> request);
// A failure in words: a server error map's "message" (its text form without one), or the text
// of any other failure.
QString messageOf(std::exception_ptr failure);
// The failure as the error dialog's "show-" text, so that its retry is offered: a "show-" text
// as it is, a refusal as its text, anything else as "show-" and its words.
vn::Error shownFailure(std::exception_ptr failure);

// `availableTitleKeys`: F2 to F9, F11 and F12, less every key that finishPayment, changeCustomer,
// selectDiscount or selectPayments is configured on.
QList<Qt::Key> availableTitleKeys();

// The hot key of the payment title at `index` (from 0): with K available keys, the first K titles
// take them plain, the next K with Shift, then with Ctrl, then with Ctrl+Shift; later titles none.
struct TitleKey
{
    Qt::Key key {};
    Qt::KeyboardModifiers modifiers;
};
std::optional<TitleKey> titleKeyAt(int index, const QList<Qt::Key> &keys);

// `getHotKeyLabel`: "F2", "▲ F2" (Shift), "▶ F2" (Ctrl), "▶ + ▲ F2" (Ctrl+Shift), "" without a
// key.
QString getHotKeyLabel(int index, const QList<Qt::Key> &keys);
QString getHotKeyLabel(int index);

// `getAssetPath`: the icon of a payment title's kind code (`tipoTitulo`).
QString getAssetPath(std::optional<qint64> tipoTitulo);

// A missing amount of a record counts as 0.
Decimal amountOf(const std::optional<Decimal> &value);

// The money decimals in force (globalNotifier().casasDecimaisValor, within 0 to 6).
int moneyDecimals();

// An amount as the payment field shows it: the money decimals and a comma ("12,50").
QString paymentFieldText(Decimal value);
// The amount a payment field's text stands for ("12,50", "12.5"); none when it is no number.
std::optional<Decimal> parseTypedAmount(const QString &text);

// What is left to pay: `valorLiquido` less the payments listed, rounded to the money decimals.
Decimal remainingValue(const Orcamento &order, const QList<OrcamentoPag> &payments);
// The sum of the payments' `valorPago` (missing ones count 0).
Decimal paidValue(const QList<OrcamentoPag> &payments);
// Whether two lists hold the same payments (id, title and amounts), in the same order.
bool samePayments(const QList<OrcamentoPag> &a, const QList<OrcamentoPag> &b);

// The payment field's first text: `valorLiquido` − `valorInformado`, 0 when negative.
Decimal initialPaymentValue(const Orcamento &order);
// `_onRemain` and `_onHalf`: `valorLiquido` − `valorPago`, and its half, at the money decimals.
Decimal remainOfOrder(const Orcamento &order);
Decimal halfOfRemain(const Orcamento &order);

// `getValueByPercentage`: `percentage` % of `gross`, rounded to the money decimals.
Decimal getValueByPercentage(Decimal percentage, Decimal gross);
// A discount or surcharge amount as sent: a point and the money decimals ("5.97").
QString adjustmentText(Decimal amount);
// A percentage field's start text: the amount's share of `gross` in %, 0 when `gross` is 0, with a
// point and the money decimals ("10.00").
QString percentageFieldText(Decimal amount, Decimal gross);

} // namespace vn
