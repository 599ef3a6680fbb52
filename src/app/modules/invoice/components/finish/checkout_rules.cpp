/*
 * Works out the checkout's amounts, the hotkeys and icons of its titles, and the text shown for a
 * failed request. Failures go through refusalOf, which picks out status 401 and 403: guarded
 * rethrows those as an error to show, and shownFailure falls back on messageOf for others. The
 * amount functions count an unset value as 0 through amountOf and round to moneyDecimals, read
 * from the settings at each call. Hotkeys depend on position, so key and label agree only when
 * both are asked with the same key list.
 */
#include "app/modules/invoice/components/finish/checkout_rules.h"

#include "app/core/enums.h"
#include "app/core/hotkeys/keyboard.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/loading_wrapper.h"
#include "app/data/global_notifier.h"
#include "shared/tracking/tracking_report.h"

#include <algorithm>

namespace vn {

namespace {

// The order decides which title gets which key; F1 and F10 are not offered.
constexpr Qt::Key kTitleKeys[] = { Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
    Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12 };

// "F2" for Qt::Key_F2.
QString keyCaption(Qt::Key key)
{
    // Qt numbers the function keys in sequence, so F11 lies 10 above F1 and gives "F11".
    return QStringLiteral("F") + QString::number(int(key) - int(Qt::Key_F1) + 1);
}

// The kind's name without accents, in lower case.
QString plainLower(QString text)
{
    static const std::pair<QStringView, QChar> kAccents[] = {
        { u"áàãâ", u'a' },
        { u"éèê", u'e' },
        { u"íìî", u'i' },
        { u"óòõô", u'o' },
        { u"úùû", u'u' },
    };
    // Accented letters are replaced whatever their case and the rest is lowered at the end:
    // "Crédito" becomes "credito".
    for (QChar &c : text) {
        const QChar lower = c.toLower();
        for (const auto &[accented, plain] : kAccents) {
            if (accented.contains(lower))
                c = plain;
        }
    }
    return text.toLower();
}

// The server's "message" of an error map, empty without one.
QString serverMessage(const ErrorMapError &failure)
{
    const auto message = failure.map().find("message");
    // A message that is not a string counts as none, since get would throw on it.
    return message != failure.map().end() && message->is_string()
        ? QString::fromStdString(message->get<std::string>())
        : QString();
}

} // namespace

// Gives a text only for a refused request: 403 with the message "X" yields "show-X". Nothing means
// the failure is of another kind and is left to the caller. The pointer must hold an exception, as
// it is rethrown to learn its type.
std::optional<QString> refusalOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMapError &e) {
        if (e.status() != 401 && e.status() != 403)
            return std::nullopt;
        const QString message = serverMessage(e);
        return QStringLiteral("show-")
            + (message.isEmpty() ? QStringLiteral("Operação não permitida para este usuário")
                                 : message);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> guarded(QCoro::Task<void> request)
{
    std::optional<QString> refusal;
    try {
        co_await std::move(request);
        co_return;
    } catch (...) {
        refusal = refusalOf(std::current_exception());
        // Rethrown inside the handler, so a failure that is no refusal reaches the caller with its
        // own type and data.
        if (!refusal)
            throw;
    }
    throw vn::Error(*refusal);
}

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMapError &e) {
        const QString message = serverMessage(e);
        return message.isEmpty() ? e.text() : message;
    } catch (const vn::Error &e) {
        return e.text();
    } catch (...) {
        return describeException(failure).value;
    }
}

vn::Error shownFailure(std::exception_ptr failure)
{
    // A text already marked with "show-" is kept whole, so the prefix is never doubled.
    if (const std::optional<QString> text = failureText(failure);
        text && text->startsWith(u"show-"))
        return vn::Error(*text);
    return vn::Error(refusalOf(failure).value_or(QStringLiteral("show-") + messageOf(failure)));
}

QList<Qt::Key> availableTitleKeys()
{
    const GlobalNotifier &settings = globalNotifier();
    // Keys the settings give to checkout actions are withheld from the titles. With F2 taken, the
    // first title gets F3.
    const QList<Qt::Key> taken { settings.getKeyboardKey(Keyboard::finishPayment),
        settings.getKeyboardKey(Keyboard::changeCustomer),
        settings.getKeyboardKey(Keyboard::selectDiscount),
        settings.getKeyboardKey(Keyboard::selectPayments) };
    QList<Qt::Key> keys;
    for (const Qt::Key key : kTitleKeys) {
        if (!taken.contains(key))
            keys.append(key);
    }
    return keys;
}

std::optional<TitleKey> titleKeyAt(int index, const QList<Qt::Key> &keys)
{
    const int k = int(keys.size());
    // The empty list must be caught before the division below. Four rounds of modifiers cap the
    // index: with 6 keys, 0 to 23 have a hotkey and 24 has none.
    if (index < 0 || k == 0 || index >= 4 * k)
        return std::nullopt;
    static const Qt::KeyboardModifiers kRounds[] = { Qt::NoModifier, Qt::ShiftModifier,
        Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier };
    // With 6 keys, index 13 gives the second key (13 % 6 = 1) in the third round (13 / 6 = 2),
    // with Control.
    return TitleKey { keys.at(index % k), kRounds[index / k] };
}

QString getHotKeyLabel(int index, const QList<Qt::Key> &keys)
{
    const std::optional<TitleKey> key = titleKeyAt(index, keys);
    if (!key)
        return QString();
    // Same order as kRounds in titleKeyAt, since both are indexed by the round.
    static const QString kPrefixes[]
        = { QString(), QStringLiteral("▲ "), QStringLiteral("▶ "), QStringLiteral("▶ + ▲ ") };
    return kPrefixes[index / int(keys.size())] + keyCaption(key->key);
}

QString getHotKeyLabel(int index)
{
    return getHotKeyLabel(index, availableTitleKeys());
}

QString getAssetPath(std::optional<qint64> tipoTitulo)
{
    static const QString kOther = QStringLiteral("assets/icons/other.svg");
    // Codes start at 1 and the enum at 0, hence the - 1 below; unset, zero and negative codes have
    // no kind.
    if (!tipoTitulo || *tipoTitulo <= 0)
        return kOther;
    // Codes above 16 all count as the last kind.
    const auto kind = *tipoTitulo > 16 ? TituloTipoTitulo::pagamentoPosterior
                                       : TituloTipoTitulo(*tipoTitulo - 1);
    const QString name = plainLower(enumName(kind));
    static const std::pair<QStringView, QStringView> kIcons[] = {
        { u"credito", u"assets/icons/credit_card.svg" },
        { u"debito", u"assets/icons/credit_card.svg" },
        { u"dinheiro", u"assets/icons/money.svg" },
        { u"duplicata", u"assets/icons/other.svg" },
        { u"pix", u"assets/icons/pix.svg" },
        { u"boleto", u"assets/icons/bank_slip.svg" },
        { u"vale", u"assets/icons/ticket.svg" },
    };
    // The first word found in the name wins, so the order of kIcons matters for a name holding two
    // of them.
    for (const auto &[word, asset] : kIcons) {
        if (name.contains(word))
            return asset.toString();
    }
    return kOther;
}

Decimal amountOf(const std::optional<Decimal> &value)
{
    return value.value_or(Decimal());
}

int moneyDecimals()
{
    // A setting outside the range is pulled to its nearest end: -1 counts as 0 decimals.
    return std::clamp(globalNotifier().casasDecimaisValor, 0, Decimal::kDecimals);
}

QString paymentFieldText(Decimal value)
{
    return value.toString(moneyDecimals());
}

std::optional<Decimal> parseTypedAmount(const QString &text)
{
    return Decimal::parse(text);
}

Decimal paidValue(const QList<OrcamentoPag> &payments)
{
    Decimal sum;
    for (const OrcamentoPag &payment : payments)
        sum += amountOf(payment.valorPago);
    return sum;
}

bool samePayments(const QList<OrcamentoPag> &a, const QList<OrcamentoPag> &b)
{
    // Compares pair by pair, so the same payments in another order, or lists of different length,
    // differ. An unset amount equals 0.
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const OrcamentoPag &x, const OrcamentoPag &y) {
            return x.id == y.id && x.tituloId == y.tituloId
                && amountOf(x.valorPago) == amountOf(y.valorPago)
                && amountOf(x.valorInformado) == amountOf(y.valorInformado);
        });
}

Decimal remainingValue(const Orcamento &order, const QList<OrcamentoPag> &payments)
{
    // Goes negative when the payments exceed the net value.
    return (amountOf(order.valorLiquido) - paidValue(payments)).round(moneyDecimals());
}

Decimal initialPaymentValue(const Orcamento &order)
{
    const Decimal value
        = (amountOf(order.valorLiquido) - amountOf(order.valorInformado)).round(moneyDecimals());
    // With 100 net and 120 already informed the difference is -20, and the field starts at 0.
    return value.isNegative() ? Decimal() : value;
}

Decimal remainOfOrder(const Orcamento &order)
{
    // Uses the paid value stored in the order, where remainingValue adds up a list of payments.
    return (amountOf(order.valorLiquido) - amountOf(order.valorPago)).round(moneyDecimals());
}

Decimal halfOfRemain(const Orcamento &order)
{
    // Halves the unrounded remainder, so rounding happens once.
    return (amountOf(order.valorLiquido) - amountOf(order.valorPago))
        .divide(2)
        .round(moneyDecimals());
}

Decimal getValueByPercentage(Decimal percentage, Decimal gross)
{
    if (percentage.isZero())
        return Decimal();
    // 10 per cent of 50 is 10 × 50 / 100 = 5. Multiplying first leaves a single division to lose
    // digits.
    return percentage.multiply(gross).divide(100).round(moneyDecimals());
}

QString adjustmentText(Decimal amount)
{
    return amount.toString(moneyDecimals(), Rounding::HalfUp, u'.');
}

QString percentageFieldText(Decimal amount, Decimal gross)
{
    // The reverse of getValueByPercentage: 5 of 50 gives 5 × 100 / 50 = 10. A zero gross would
    // divide by zero, so it shows 0.
    if (gross.isZero())
        return adjustmentText(Decimal());
    return adjustmentText(amount.multiply(100).divide(gross));
}

} // namespace vn
