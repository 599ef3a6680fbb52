/*
 * Reads open cards from the sales endpoints as slots for the grid, and creates new ones.
 * CardController picks between two lists by the stored settings: the open cards alone, or a fixed
 * row of numbered slots with free ones filled in. Creating a card without a typed number takes two
 * calls in order: generateCardNumber, then createCard with generated set, which changes both the
 * verb and the path. Settings are read from Memory1 on each call, so a changed setting counts from
 * the next call on.
 */
#include "app/modules/card/repository/card_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/storage/unset_settings.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/query_value.h"
#include "app/data/slot/order_body.h"
#include "app/modules/tables/repository/slot_numbers.h"
#include "shared/store/box_json.h"

#include <QDebug>
#include <QUrl>

#include <algorithm>

namespace vn {

namespace {

const VRequestOptions<Orcamento> kOrders { .fromJson = &Orcamento::fromJson };
const QString kNoNumber = QStringLiteral("[createCard]>> cant generate invoice number");

// The order's card slot, numbered and typed by the caller.
TableModel cardSlot(const Orcamento &order, qint64 number, std::optional<int> invoiceType)
{
    return TableModel { .invoice = order,
        .status = openOrderStatus(order),
        .number = number,
        .invoiceType = invoiceType,
        .total = orderTotal(order) };
}

// The query always carries a Top, so callers that want the whole list pass a large one, 10000 or
// 99999. The ascending id sort also decides which order comes first when two share a number.
QString openCardsPath(int top)
{
    return QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=")
        + QString::number(top);
}

// The service charge setting as a number, 0.0 when it is unset or not one.
double serviceCharge(const vn::BoxValue &stored)
{
    switch (stored.kind()) {
    case vn::BoxValue::Kind::Integer:
    case vn::BoxValue::Kind::Real:
        return *stored.as<double>();
    // A decimal comma is accepted: "12,5" is read as 12.5. With a thousands point as well,
    // "1.234,5" turns into "1.234.5", which is no number, and gives 0.0.
    case vn::BoxValue::Kind::Text: {
        bool ok = false;
        const double value
            = stored.as<QString>()->replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? value : 0.0;
    }
    default:
        return 0.0;
    }
}

} // namespace

QCoro::Task<QList<TableModel>> CardRepository::getOpenCards(int top)
{
    const QList<Orcamento> orders = co_await EndPoint(openCardsPath(top)).get<Orcamento>(kOrders);
    QList<TableModel> found;
    found.reserve(orders.size());
    for (const Orcamento &order : orders)
        found.append(cardSlot(order, slotNumberOf(order).value_or(0), invoiceTypeOf(order)));
    // Orders without a readable number were given 0 above and so come before the cards numbered
    // from 1. The stable sort keeps equal numbers in the order the service sent them.
    std::stable_sort(found.begin(), found.end(),
        [](const TableModel &a, const TableModel &b) { return a.number < b.number; });
    co_return found;
}

// Works in two passes: first a slot for each number from 1 to count, taken or free, then the open
// cards numbered above count. With count 3 and open cards 2 and 7 the result is free 1, card 2,
// free 3, card 7.
QCoro::Task<QList<TableModel>> CardRepository::getOpenCardsWithFixedSize(int count)
{
    const QList<Orcamento> orders = co_await EndPoint(openCardsPath(10000)).get<Orcamento>(kOrders);
    // The orders carry customers' names: the log tells how many came, not what.
    qDebug().noquote() << QStringLiteral("[]>> data: ") + QString::number(orders.size())
            + QStringLiteral(" comandas abertas");
    QList<TableModel> cards;
    // A count of zero or less makes no numbered slots; qMax keeps the reserve from going negative.
    cards.reserve(qMax(count, 0));
    for (qint64 number = 1; number <= count; ++number) {
        // When two orders carry the same number, the first in the reply takes the slot.
        const auto first = std::find_if(orders.cbegin(), orders.cend(),
            [number](const Orcamento &order) { return slotNumberOf(order) == number; });
        if (first == orders.cend())
            cards.append(TableModel::free(number, kCardType));
        else
            cards.append(cardSlot(*first, number, kCardType));
    }
    for (const Orcamento &order : orders) {
        const qint64 number = strictSlotNumberOf(order);
        // Numbers from 1 to count already have their slot from the first pass. These extra cards
        // follow in reply order, not sorted by number.
        if (number > count)
            cards.append(cardSlot(order, number, kCardType));
    }
    co_return cards;
}

QCoro::Task<int> CardRepository::getOpenCardsNumber()
{
    // Every order of the list is an open card: the count needs no slots.
    const QList<Orcamento> orders = co_await EndPoint(openCardsPath(99999)).get<Orcamento>(kOrders);
    co_return int(orders.size());
}

QCoro::Task<QList<TableModel>> CardRepository::findCard(QString number)
{
    const QString path = QStringLiteral("/vendas/venda?NumeroMesa=") + vn::queryValue(number)
        + QStringLiteral("&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1");
    const QList<Orcamento> orders = co_await EndPoint(path).get<Orcamento>(kOrders);
    // No match is an empty list, not an error; the card page then goes on to offer the creation.
    if (orders.isEmpty())
        co_return QList<TableModel> {};
    const Orcamento &order = orders.first();
    // The slot takes the number that was asked for, not one read from the order. A text that is no
    // whole number gives 0, and an order without a type counts as a card.
    TableModel slot = cardSlot(
        order, wholeNumber(number).value_or(0), invoiceTypeOf(order).value_or(kCardType));
    // cardSlot filled in a total; a looked-up slot is returned without one.
    slot.total.reset();
    co_return QList<TableModel> { slot };
}

QCoro::Task<std::optional<QString>> CardRepository::generateCardNumber()
{
    const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
    vn::Json body = vn::Json::object();
    body["empresaId"] = vn::boxValueToJson(company);
    const VRequestOptions<vn::Json> options { .body = std::move(body), .ignoreResponse = false };
    const QList<vn::Json> reply
        = co_await EndPoint(QStringLiteral("/mobile/gerarNumeroNovaComanda")).post(options);
    if (reply.isEmpty())
        co_return std::nullopt;
    const vn::Json &first = reply.first();
    const auto number = first.is_object() ? first.find("numeroComanda") : first.end();
    // An entry that is no object, lacks the key or holds null means no number was given, and the
    // caller gets nullopt. A value of another kind, such as true or 1.5, is a malformed reply and
    // reaches the throw at the end.
    if (!first.is_object() || number == first.end() || number->is_null())
        co_return std::nullopt;
    // Text goes on unchanged, so leading zeros survive; an integer 42 becomes "42".
    if (number->is_string())
        co_return QString::fromStdString(number->get<std::string>());
    if (number->is_number_integer())
        co_return QString::number(number->get<qint64>());
    throw vn::JsonTypeError(QStringLiteral("numeroComanda"), QStringLiteral("numeroComanda"),
        QStringLiteral("texto"), vn::json::kindName(*number));
}

// The clock and the stored settings are read by createCard and passed in, so this function does
// not wait on anything.
vn::Json CardRepository::cardBody(const QString &number, const QString &customerName,
    const QString &telephone, const vn::Json &company, const vn::Json &employee,
    double serviceCharge, const QDateTime &now)
{
    vn::Json body = vn::Json::object();
    body["tipoPedido"] = 4;
    // Comes before the other figures: if both set the same key, the later assignment below wins.
    OrderBody::putOpeningFigures(body);
    body["movimentoId"] = 1;
    body["planoPagamentoId"] = 1;
    // Pads to three characters but never cuts: "7" becomes "007" and "1234" stays as it is.
    body["numeroMesa"] = number.rightJustified(3, QLatin1Char('0')).toStdString();
    body["empresaId"] = company;
    body["clienteId"] = 1;
    body["entregaTelefoneCliente"] = telephone.toStdString();
    body["situacaoBloqueio"] = 1;
    body["percentualTaxaServico"] = 0;
    body["clienteNome"] = customerName.toStdString();
    body["tipoMovimentacaoId"] = 1;
    body["vendedorId"] = employee;
    body["dataEmissao"] = OrderBody::emissionTimestampText(now).toStdString();
    body["tempoAtendimento"] = "00h:00m";
    body["horaEmissao"] = OrderBody::emissionTimeText(now).toStdString();
    // The comparison is case-sensitive and relies on the caller's upper-casing: the card page
    // turns an empty customer into this very text before calling createCard.
    body["clienteSemCadastro"] = customerName != u"CONSUMIDOR FINAL";
    body["taxaServico"] = serviceCharge;
    return body;
}

QCoro::Task<std::optional<Orcamento>> CardRepository::createCard(
    QString number, bool generated, QString customerName, QString telephone)
{
    // Refused before any setting is read or request sent.
    if (number.isEmpty()) {
        qDebug().noquote() << kNoNumber;
        throw vn::Error(kNoNumber);
    }
    const vn::BoxValue company = co_await Memory1::read(Keys::companyId);
    const vn::BoxValue employee = co_await Memory1::read(Keys::employeeId);
    const vn::BoxValue charge = co_await Memory1::read(Keys::pedidoTaxaServico);
    // One body serves both requests below; only the verb and path differ. The clock is read after
    // the settings have arrived, so the issue time is close to the sending.
    const VRequestOptions<Orcamento> options { .body
        = cardBody(number, customerName, telephone, vn::boxValueToJson(company),
            vn::boxValueToJson(employee), serviceCharge(charge), QDateTime::currentDateTime()),
        .ignoreResponse = false,
        .fromJson = &Orcamento::fromJson };
    QList<Orcamento> created;
    if (generated) {
        // The number came from the server: written as the whole number it is, else escaped.
        const std::optional<qint64> whole = wholeNumber(number);
        // Escaping keeps a number such as "A/12" in one path segment, as "A%2F12"; a bare slash
        // would split it in two.
        const QString segment = whole ? QString::number(*whole)
                                      : QString::fromLatin1(QUrl::toPercentEncoding(number));
        created = co_await EndPoint(QStringLiteral("/vendas/venda/") + segment).put(options);
    } else {
        created = co_await EndPoint(QStringLiteral("/vendas/venda")).post(options);
    }
    // An empty reply is not treated as a failure: the caller gets nullopt and the card page opens
    // nothing.
    if (created.isEmpty())
        co_return std::nullopt;
    co_return created.first();
}

QCoro::Task<QList<TableModel>> CardRepository::getClosedCards(
    std::optional<HistoryFilters> filters, HistoryPage named)
{
    // Closed cards share the look-up of the other slot kinds; the card type is what narrows it.
    return TablesRespository::getClosedSlots(kCardType, std::move(filters), std::move(named));
}

QCoro::Task<QList<TableModel>> CardController::fetchCards() const
{
    const vn::BoxValue total = co_await Memory1::read(Keys::totalCards);
    const vn::BoxValue fixed = co_await Memory1::read(Keys::isFixedCardAmount);
    // The same setting plays two parts: in the fixed layout it is how many numbered slots are
    // shown, otherwise it is the Top of the request. At 100, the open layout asks for no more than
    // the 100 open cards with the lowest ids.
    const int count = int(total.as<qint64>().value_or(unset::kTotalCards));
    if (fixed.as<bool>().value_or(false))
        co_return co_await CardRepository::getOpenCardsWithFixedSize(count);
    co_return co_await CardRepository::getOpenCards(count);
}

} // namespace vn
