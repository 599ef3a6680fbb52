// The order service's orders and items.
#include "app/modules/invoice/repository/invoice_repository.h"

#include "app/core/storage/memory.h"
#include "app/core/utils/end_point.h"
#include "app/core/utils/error_map.h"
#include "app/core/utils/query_value.h"
#include "app/data/slot/order_body.h"
#include "shared/json/json.h"

#include <QDebug>

#include <cmath>

namespace vn {

namespace {

// Request options are named objects: a braced temporary passed to a coroutine inside co_await
// is destroyed twice by GCC 12.
const VRequestOptions<Orcamento> kOrcamento { .fromJson = &Orcamento::fromJson };
const VRequestOptions<OrcamentoItem> kOrcamentoItem { .fromJson = &OrcamentoItem::fromJson };
const VRequestOptions<Adicional> kAdicional { .fromJson = &Adicional::fromJson };
const VRequestOptions<Movimento> kMovimento { .fromJson = &Movimento::fromJson };
const VRequestOptions<OrcamentoItemAdicionalExternal> kItemAdicional { .fromJson
    = &OrcamentoItemAdicionalExternal::fromMap };

QString idText(qint64 id)
{
    return QString::number(id);
}

// An id that stands in a path: the order's own, "null" when it has none (the server then refuses).
QString idText(const std::optional<qint64> &id)
{
    return id ? QString::number(*id) : QStringLiteral("null");
}

// A missing value is written as an explicit JSON null, so the key still appears in the body.
template<typename T> Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Chosen over the template for decimals, which are written through their own toJson().
Json orNull(const std::optional<Decimal> &value)
{
    return value ? value->toJson() : Json(nullptr);
}

// Reads one stored id. The result can be none, which callers pass on as JSON null in a body or as
// the text "null" in a path or query.
QCoro::Task<std::optional<qint64>> integerKey(Keys key)
{
    const BoxValue value = co_await Memory1::read(key);
    co_return value.as<qint64>();
}

// The order as the server holds it now; the given copy when the server has no such order.
QCoro::Task<Orcamento> currentOrder(Orcamento order)
{
    // Without an id there is nothing to ask the server for, so the given copy goes back unchanged.
    if (!order.id)
        co_return order;
    const VRequestOptions<Orcamento> whole { .exportKey = QString(),
        .fromJson = &Orcamento::fromJson };
    const QList<Orcamento> found
        = co_await EndPoint(QStringLiteral("/v2/vendas/venda/") + idText(*order.id)).get(whole);
    co_return found.isEmpty() ? order : found.first();
}

QCoro::Task<void> putOrder(qint64 id, Json body, bool readReply)
{
    // One flag decides both things: without readReply the response is ignored and nothing is
    // logged.
    VRequestOptions<Json> options { .body = std::move(body), .ignoreResponse = !readReply };
    const QList<Json> reply
        = co_await EndPoint(QStringLiteral("/vendas/venda/") + idText(id)).put(options);
    if (readReply) {
        // The order carries the customer's name, document and phone: only its id and state go
        // to the log.
        for (const Json &order : reply) {
            // Gives an integer field as text, and "null" when the reply is no object, the key is
            // missing or the value is not an integer. An id sent as the string "12" is therefore
            // logged as null.
            const auto field = [&order](const char *key) {
                const auto it = order.is_object() ? order.find(key) : order.end();
                return it != order.end() && it->is_number_integer()
                    ? QString::number(it->get<qint64>())
                    : QStringLiteral("null");
            };
            qDebug().noquote() << QStringLiteral("[]>>") + QStringLiteral("order ") + field("id")
                    + QStringLiteral(" situacao ") + field("situacao");
        }
    }
}

// Builds the body for posting one item. The moment comes from the caller, because addItemList()
// needs the same one later to recognise the item on the server.
Json pendingItemBody(
    const PendingItem &pending, qint64 orderId, std::optional<qint64> employee, const QDateTime &at)
{
    Json body = Json::object();
    body["data"] = OrderBody::timestampText(at);
    body["hora"] = OrderBody::itemTimeText(at);
    body["orcamentoId"] = orderId;
    body["descricao"] = orNull(pending.product.descricao);
    body["produtoId"] = orNull(pending.product.id);
    body["unidadeId"] = orNull(pending.product.unidadeId);
    body["tipoMovimentacaoId"] = 1;
    body["valorUnitario"] = orNull(pending.product.valorVenda);
    body["quantidade"] = pending.quantity.toJson();
    body["funcionarioId"] = orNull(employee);
    body["tipoPreco"] = "V";
    body["observacao"] = orNull(pending.observation);
    // Without additionals the key is left out altogether, while a present but empty list is sent
    // as an empty array.
    if (pending.additionals) {
        Json list = Json::array();
        for (const auto &[additional, quantity] : *pending.additionals) {
            Json entry = Json::object();
            entry["orcamentoItemId"] = orderId;
            entry["adicionalId"] = orNull(additional.id);
            entry["quantidade"] = quantity.toJson();
            list.push_back(std::move(entry));
        }
        body["listaAdicionais"] = std::move(list);
    }
    return body;
}

bool isNullOrMissing(const Json &object, const char *key)
{
    // The end test must come first, since an end iterator may not be dereferenced.
    const auto it = object.find(key);
    return it == object.end() || it->is_null();
}

// Starts from the item's full JSON and changes only what a transfer needs: amounts that are
// missing or null become zero, the quantity moves to another key and the note names the origin.
// Amounts already present keep their value.
Json transferredItem(const OrcamentoItem &item, qint64 originNumber)
{
    Json json = item.toJson();
    for (const char *key : { "valorDesconto", "valorDespesas", "valorFrete", "valorSeguro",
             "valorServicos", "valorProdutos", "valorNota", "valorPago", "valorTroco", "valorIcms",
             "valorIcmsSt", "valorPis", "valorCofins", "valorIcmsDesonerado", "valorCreditoIcms",
             "valorIcmsUfDestino", "valorIcmsUfRemetente" }) {
        if (isNullOrMissing(json, key))
            json[key] = 0.0;
    }
    for (const char *key : { "baseIcms", "basePis", "aliquotaCreditoIcms", "baseIcmsSt" }) {
        if (isNullOrMissing(json, key))
            json[key] = 0;
    }
    // On a missing key the subscript inserts null, so qtdeTransferir is null in that case and the
    // erase below removes the inserted key again.
    const Json quantity = json["quantidadeSecundaria"];
    json["qtdeTransferir"] = quantity;
    json.erase("quantidadeSecundaria");
    if (isNullOrMissing(json, "baseCofins"))
        json["baseCofins"] = 0;
    // Replaces the note copied by toJson(). From table 12 with the note "sem sal" it becomes
    // "Transferido da mesa 12 - sem sal"; without a note the text ends after the dash.
    json["observacao"] = QStringLiteral("Transferido da mesa ") + QString::number(originNumber)
        + QStringLiteral(" - ") + item.observacao.value_or(QString());
    return json;
}

} // namespace

// ---- time texts ----

// ---- orders ----

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::getInvoiceByTable(
    TableModel table, InvoiceLookup lookup)
{
    // A counter sale is found by the order id remembered on this device, any other slot by its
    // type and number. The query is put together piece by piece, and the first order of the reply
    // is taken.
    const bool counterSale = table.isCounterSale();
    QString path = QStringLiteral("/vendas/venda?");
    if (table.invoiceType)
        path += QStringLiteral("&TipoPedido=") + QString::number(*table.invoiceType);
    if (table.number != 0 && !counterSale)
        path += QStringLiteral("&NumeroMesa=") + QString::number(table.number);
    if (counterSale) {
        // Without a remembered id no lookup is sent: the counter has no current order, so one is
        // created if asked for, else the result is none.
        const std::optional<qint64> stored = co_await integerKey(Keys::currentFastCashId);
        if (!stored) {
            if (lookup.createOnNull)
                co_return co_await createInvoice(table);
            co_return std::nullopt;
        }
        path += QStringLiteral("&id=") + idText(*stored);
    } else if (!lookup.displayClosed) {
        // Tables and other slots see only orders with situacao 1 unless displayClosed is set. A
        // counter sale gets no such filter, so its order is found in whatever state it is.
        path += QStringLiteral("&Situacao=1");
    }
    if (lookup.displayClosed)
        path += QStringLiteral("&id=") + idText(table.invoiceId());
    // Each parameter starts with "&", so whichever comes first leaves "?&" behind. For a slot of
    // type 1 and number 12, "venda?&TipoPedido=1&NumeroMesa=12" becomes
    // "venda?TipoPedido=1&NumeroMesa=12".
    path.replace(QStringLiteral("?&"), QStringLiteral("?"));

    const QList<Orcamento> found = co_await EndPoint(path).get(kOrcamento);
    if (!found.isEmpty())
        co_return found.first();
    // A remembered counter sale the server does not return gives none even with createOnNull.
    // addItemList() then calls createInvoice() itself, which replaces the remembered id.
    if (lookup.createOnNull && !counterSale)
        co_return co_await createInvoice(table);
    co_return std::nullopt;
}

QCoro::Task<std::optional<Movimento>> InvoiceRepository::getUserMoviment()
{
    std::optional<Movimento> movement;
    bool failed = false;
    // A failure in the key reads or in the request ends in the one error thrown below, without its
    // original cause. An empty reply is no failure: it returns none, which createInvoice() reports
    // with a different message.
    try {
        const std::optional<qint64> company = co_await integerKey(Keys::companyId);
        const std::optional<qint64> employee = co_await integerKey(Keys::employeeId);
        const std::optional<qint64> account = co_await integerKey(Keys::employeeIdAccountId);
        const QString path = QStringLiteral("/financeiro/movimento/movimentoAberto?EmpresaId=")
            + idText(company) + QStringLiteral("&FuncionarioId=") + idText(employee)
            + QStringLiteral("&ContaCorrenteId=") + idText(account);
        const QList<Movimento> found = co_await EndPoint(path).get(kMovimento);
        if (!found.isEmpty())
            movement = found.first();
    } catch (...) {
        failed = true;
    }
    if (failed)
        throw Error(QStringLiteral("show-Usuário sem caixa disponível"));
    co_return movement;
}

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::createInvoice(TableModel table)
{
    // This comes first because the order must name the open movement: without one nothing is
    // posted, and the cached customer and note stay as they were.
    const std::optional<Movimento> movement = co_await getUserMoviment();
    if (!movement)
        throw Error(QStringLiteral("show-Usuário sem conta corrente"));

    GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    // Copied before the next two waits, so a customer chosen during them does not reach this
    // order. The note and clienteSemCadastro are read later, while the body is built.
    const std::optional<Pessoa> customer = state.cachedCustomer();
    const std::optional<qint64> company = co_await integerKey(Keys::companyId);
    const std::optional<qint64> employee = co_await integerKey(Keys::employeeId);
    const QDateTime now = QDateTime::currentDateTime();
    const int kind = table.invoiceType.value_or(0);

    Json body = Json::object();
    body["observacoes"] = state.observacoes().value_or(QString());
    body["tipoPedido"] = orNull(table.invoiceType);
    OrderBody::putOpeningFigures(body);
    body["movimentoId"] = orNull(movement->id);
    body["planoPagamentoId"] = 1;
    // Padded to at least three digits: 7 gives "007", while 1234 stays "1234". A counter sale
    // drops the key again further down.
    body["numeroMesa"] = QString::number(table.number).rightJustified(3, u'0');
    body["empresaId"] = orNull(company);
    // The id and the name fall back separately, so a customer with an id but no name is sent with
    // that id and the name "CONSUMIDOR FINAL".
    body["clienteId"] = customer && customer->id ? *customer->id : 1;
    body["situacaoBloqueio"] = 1;
    body["percentualTaxaServico"] = 0;
    body["clienteNome"] = customer && customer->razaoSocial ? *customer->razaoSocial
                                                            : QStringLiteral("CONSUMIDOR FINAL");
    body["clienteCNPJCPF"] = customer ? orNull(customer->cnpjCpf) : Json(nullptr);
    body["tipoMovimentacaoId"] = 1;
    body["vendedorId"] = orNull(employee);
    body["dataEmissao"] = OrderBody::emissionTimestampText(now);
    body["entregaTelefoneCliente"] = customer ? orNull(customer->telefone) : Json(nullptr);
    body["entregaBairro"] = customer ? orNull(customer->bairro) : Json(nullptr);
    body["entregaCidadeId"] = customer ? orNull(customer->cidadeId) : Json(nullptr);
    body["entregaLogradouro"] = customer ? orNull(customer->logradouro) : Json(nullptr);
    body["entregaNumero"] = customer ? orNull(customer->numero) : Json(nullptr);
    body["entregaUF"] = customer ? orNull(customer->uf) : Json(nullptr);
    body["tempoAtendimento"] = "00h:00m";
    body["horaEmissao"] = OrderBody::emissionTimeText(now);
    body["clienteSemCadastro"] = state.clienteSemCadastro().value_or(false);
    body["taxaServico"] = 0;
    if (kind == kCounterSaleType)
        body.erase("numeroMesa");

    // A copy, so the body of this order does not stay in the shared kOrcamento.
    VRequestOptions<Orcamento> options = kOrcamento;
    options.body = std::move(body);
    options.ignoreResponse = false;
    const QList<Orcamento> created
        = co_await EndPoint(QStringLiteral("/vendas/venda")).post(options);
    const std::optional<Orcamento> order
        = created.isEmpty() ? std::nullopt : std::optional<Orcamento>(created.first());
    // getInvoiceByTable() finds the counter sale only through this key. It is written only when
    // the reply carries an id, otherwise the earlier value stays.
    if (kind == kCounterSaleType && order && order->id)
        co_await Memory1::write(Keys::currentFastCashId, BoxValue(*order->id));
    qDebug().noquote() << QStringLiteral("[createInvoice]>> order ")
            + idText(order ? order->id : std::nullopt) + QStringLiteral(" kind ")
            + QString::number(kind);
    // Reached only when the post did not throw, so after a failure the choices are still there for
    // another try. Each of the two calls notifies the listeners.
    generalInvoiceNotifier().updateCachedNoRegistredCustomer(std::nullopt);
    generalInvoiceNotifier().updateCachedCustomer(std::nullopt);
    co_return order;
}

namespace {

// The second an item was stamped with, whatever separator and fraction the server keeps.
QString stampSecond(const QString &text)
{
    // Date, "T" and time down to the second take exactly 19 characters, so a fraction such as
    // ".250" is cut off and a space as separator compares equal to "T".
    return QString(text).replace(u' ', u'T').left(19);
}

// An item post the server answered. The server keeps an item's time to the second only, so an
// item posted without a reply is told apart from alike ones answered in the same second by count.
struct AnsweredPost
{
    // The fields by which takenItemIndex() compares items. The second is kept in the form
    // stampSecond() gives, as the comparison is by text.
    qint64 orderId = 0;
    std::optional<qint64> product;
    Decimal quantity;
    std::optional<qint64> employee;
    QString second;
};

// The latest answered posts (far more than a send holds).
QList<AnsweredPost> &answeredPosts()
{
    // Lives as long as the process, so a later send can still count the posts of an earlier one.
    // After a restart it is empty.
    static QList<AnsweredPost> posts;
    return posts;
}

void noteAnswered(AnsweredPost post)
{
    constexpr qsizetype kKept = 256;
    QList<AnsweredPost> &posts = answeredPosts();
    // Makes room for one more: with 256 held, 256 - 256 + 1 = 1 oldest entry goes, and the append
    // brings the list back to 256.
    if (posts.size() >= kKept)
        posts.remove(0, posts.size() - kKept + 1);
    posts.append(std::move(post));
}

// The item of `onServer` that is the one posted at `postedAt` without a reply, and not claimed yet:
// one alike item (product, quantity, employee, second) more than the posts answered alike.
qsizetype takenItemIndex(const QList<OrcamentoItem> &onServer, const QList<bool> &claimed,
    qint64 orderId, const PendingItem &pending, const QDateTime &postedAt,
    std::optional<qint64> employee)
{
    const QString second = stampSecond(OrderBody::timestampText(postedAt));
    // Say one item was answered and an equal one got no reply within the same second. If the
    // server lists two alike, 2 > 1 and the last of them is taken as the unanswered one. If it
    // lists one, 1 > 1 fails, the result is -1 and the item is posted again.
    qsizetype answered = 0;
    for (const AnsweredPost &post : std::as_const(answeredPosts())) {
        if (post.orderId == orderId && post.product == pending.product.id
            && post.quantity == pending.quantity && post.employee == employee
            && post.second == second)
            ++answered;
    }
    qsizetype last = -1;
    qsizetype alike = 0;
    for (qsizetype i = 0; i < onServer.size(); ++i) {
        const OrcamentoItem &item = onServer.at(i);
        // Claimed items no longer count, so two unanswered alike items need two on the server:
        // with none answered, the first claims one and the second finds the other. Cancelled items
        // are passed over, a missing quantity counts as zero and a missing time matches nothing.
        if (!claimed.at(i) && !item.cancelado.value_or(false)
            && item.produtoId == pending.product.id && item.funcionarioId == employee
            && stampSecond(item.data.value_or(QString())) == second
            && item.quantidade.value_or(Decimal()) == pending.quantity) {
            ++alike;
            last = i;
        }
    }
    return alike > answered ? last : -1;
}

} // namespace

QCoro::Task<Orcamento> InvoiceRepository::addItemList(QList<PendingItem> items, TableModel table,
    std::function<void(const PendingItem &)> accepted,
    std::function<void(const PendingItem &, const QDateTime &)> unanswered)
{
    // The order is looked up again instead of being taken from table.invoice, and created when
    // there is none. Both steps can throw, and no item has been posted by then.
    std::optional<Orcamento> order = co_await getInvoiceByTable(table);
    if (!order)
        order = co_await createInvoice(table);
    if (!order || !order->id)
        throw StateError(
            QStringLiteral("Não foi possivel criar o orcamento ") + QString::number(table.number));
    const qint64 orderId = *order->id;
    const EndPoint endPoint(
        QStringLiteral("/vendas/venda/") + idText(orderId) + QStringLiteral("/item"));
    // The order's items, read once when an item posted without reply is to be looked for.
    std::optional<QList<OrcamentoItem>> onServer;
    QList<bool> claimed;
    // Items go out one at a time in list order, and the first failure ends the send. Those before
    // it are on the server already and were reported through accepted, so the caller can tell what
    // is left.
    for (const PendingItem &pending : items) {
        const std::optional<qint64> employee = co_await integerKey(Keys::employeeId);
        if (pending.postedWithoutReply) {
            // The list is fetched at most once per send, and only when an item needs it. claimed
            // runs parallel to it, one flag per server item.
            if (!onServer) {
                onServer = co_await endPoint.get(kOrcamentoItem);
                claimed = QList<bool>(onServer->size(), false);
            }
            const qsizetype taken = takenItemIndex(
                *onServer, claimed, orderId, pending, *pending.postedWithoutReply, employee);
            if (taken >= 0) {
                qDebug().noquote() << QStringLiteral("[addItemList]>> item of product ")
                        + idText(pending.product.id)
                        + QStringLiteral(" was taken without reply: not posted again");
                // Without this mark, one server item could stand for two pending ones and the
                // second would never be posted.
                claimed[taken] = true;
                if (accepted)
                    accepted(pending);
                continue;
            }
        }
        // This moment goes into the body, to the unanswered callback and into the answered posts.
        // It must be the same in all three, or a later send could not match the item by its
        // second.
        const QDateTime at = QDateTime::currentDateTime();
        VRequestOptions<Json> options { .body = pendingItemBody(pending, orderId, employee, at) };
        std::exception_ptr failure;
        bool unansweredPost = false;
        try {
            co_await endPoint.post(options);
        } catch (const ErrorMapError &error) {
            // An error without a status means no reply came, so the item may have been stored.
            // With a status the server did answer, and like other exceptions it is not reported as
            // unanswered.
            unansweredPost = !error.status();
            failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        // The callback runs before the rethrow, so the caller can record the moment of the post
        // before the error ends the send.
        if (failure) {
            if (unansweredPost && unanswered)
                unanswered(pending, at);
            std::rethrow_exception(failure);
        }
        // Noted only after an answered post. Counting a failed one would raise the threshold in
        // takenItemIndex() and get an item that was stored posted twice.
        noteAnswered({ orderId, pending.product.id, pending.quantity, employee,
            stampSecond(OrderBody::timestampText(at)) });
        if (accepted)
            accepted(pending);
    }
    // This is the order as it was found or created at the start; the items just posted are not
    // read back into it.
    co_return *order;
}

QCoro::Task<void> InvoiceRepository::confirmProduction(Orcamento order)
{
    const QString id = idText(order.id);
    // The inner pair starts with a string, so the braces make a JSON object with one key. A
    // missing id is JSON null here but the text "null" in the path.
    VRequestOptions<Json> options { .body = Json { { "orcamentoId", orNull(order.id) } } };
    co_await EndPoint(QStringLiteral("/vendas/venda/") + id
        + QStringLiteral("/confirmarProducao?orcamentoId=") + id)
        .post(options);
}

QCoro::Task<void> InvoiceRepository::rePrintProduction(
    TableModel table, QList<std::pair<SentItem, Decimal>> quantities)
{
    Json list = Json::array();
    for (const auto &[sent, quantity] : quantities) {
        Json entry = Json::object();
        entry["orcamentoItemId"] = orNull(sent.item.id);
        entry["produtoId"] = orNull(sent.item.produtoId);
        // The quantity asked for with the item, not the one the item was sold with.
        entry["quantidadeInformada"] = quantity.toJson();
        list.push_back(std::move(entry));
    }
    Json margins = Json::object();
    // The three margins are read from this device one after the other. A missing or non-numeric
    // setting gives 0, so it does not stop the print.
    margins["impressoraMargemDireita"] = co_await printMargin(Keys::impressoraMargemDireita);
    margins["impressoraMargemEsquerda"] = co_await printMargin(Keys::impressoraMargemEsquerda);
    margins["impressoraMargemTopo"] = co_await printMargin(Keys::impressoraMargemTopo);
    Json body = Json::object();
    body["orcamentoId"] = orNull(table.invoiceId());
    body["listaReimpressao"] = std::move(list);
    body["configuracaoRelatorio"] = std::move(margins);
    VRequestOptions<Json> options { .body = std::move(body) };
    co_await EndPoint(QStringLiteral("/vendas/venda/") + idText(table.invoiceId())
        + QStringLiteral("/reimprimirProducao"))
        .post(options);
}

QCoro::Task<qint64> InvoiceRepository::printMargin(Keys key)
{
    const BoxValue value = co_await Memory1::read(key);
    if (value.kind() == BoxValue::Kind::Integer)
        co_return *value.as<qint64>();
    if (value.kind() == BoxValue::Kind::Real) {
        const double real = *value.as<double>();
        // 12.5 is rounded to 13. NaN, infinities and magnitudes from 1e9 up become 0, since
        // converting a double outside the integer's range is undefined.
        co_return std::isfinite(real) && std::fabs(real) < 1e9 ? qRound64(real) : 0;
    }
    co_return 0;
}

QCoro::Task<void> InvoiceRepository::reOpenInvoice(TableModel table)
{
    // A slot without an order is not stopped here: the body then carries null and the path the
    // text "null".
    VRequestOptions<Json> options { .body = Json { { "id", orNull(table.invoiceId()) } } };
    co_await EndPoint(
        QStringLiteral("/vendas/venda/") + idText(table.invoiceId()) + QStringLiteral("/reabrir"))
        .post(options);
}

QCoro::Task<void> InvoiceRepository::updateCustomer(Pessoa customer, qint64 orderId)
{
    // Sends only the two ids. The slot held in generalInvoiceNotifier() is not touched;
    // updateTableCustomer() is what changes that.
    Json body = Json::object();
    body["clienteId"] = orNull(customer.id);
    body["orcamentoId"] = orderId;
    VRequestOptions<Json> options { .body = std::move(body) };
    co_await EndPoint(
        QStringLiteral("/vendas/venda/") + idText(orderId) + QStringLiteral("/alterarCliente"))
        .post(options);
}

QCoro::Task<void> InvoiceRepository::updateInvoiceObservation(
    std::optional<Orcamento> order, QString observation)
{
    // With no order on the server yet there is nothing to update, so the call ends without a
    // request or an error.
    if (!order || !order->id)
        co_return;
    const qint64 id = *order->id;
    // The whole order is sent back, so it is read fresh first. Sending the screen's older copy
    // would undo changes made on the server since it was loaded.
    Json body = (co_await currentOrder(*order)).toJson();
    body["observacoes"] = observation;
    co_await putOrder(id, std::move(body), true);
}

QCoro::Task<void> InvoiceRepository::updateCustomerName(
    CustomerForm form, std::optional<Orcamento> order)
{
    if (!order || !order->id)
        co_return;
    const qint64 id = *order->id;
    Json body = (co_await currentOrder(*order)).toJson();
    // A field that is none keeps the server's value, while a present but empty text overwrites it.
    // The name "ana" is stored as "ANA".
    const auto upper = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body[key] = value->toUpper();
    };
    upper("clienteNome", form.name);
    upper("entregaTelefoneCliente", form.phone);
    upper("entregaNumero", form.numero);
    upper("entregaBairro", form.bairro);
    // cidadeId wins over cidade. A cidade without an id writes null, and with neither given the
    // order's city stays.
    if (form.cidadeId)
        body["entregaCidadeId"] = *form.cidadeId;
    else if (form.cidade)
        body["entregaCidadeId"] = orNull(form.cidade->id);
    if (form.logradouro)
        body["entregaLogradouro"] = *form.logradouro;
    upper("entregaUF", form.uf);
    // The id travels in the path only; this has to come after currentOrder(), whose JSON may bring
    // it in.
    body.erase("id");
    co_await putOrder(id, std::move(body), false);
}

QCoro::Task<void> InvoiceRepository::toggleCustomerMode(std::optional<Orcamento> order)
{
    if (!order || !order->id)
        co_return;
    const qint64 id = *order->id;
    // The switch turns what the operator sees; the rest comes from the server.
    const bool mode = !order->clienteSemCadastro.value_or(false);
    Json body = (co_await currentOrder(*order)).toJson();
    body["clienteSemCadastro"] = mode;
    co_await putOrder(id, std::move(body), false);
}

// ---- items ----

QCoro::Task<QList<Adicional>> InvoiceRepository::getItemAddtionals(qint64 productId)
{
    co_return co_await EndPoint(QStringLiteral("/estoque/produto/") + idText(productId)
        + QStringLiteral("/produtoadicional/getAdicionaisProduto"))
        .get(kAdicional);
}

QCoro::Task<QList<SentItem>> InvoiceRepository::getInvoiceItens(TableModel table)
{
    // The slot's own order is enough, as only its id is needed; the lookup runs when the slot
    // carries none. No order or no id gives an empty list, not an error.
    std::optional<Orcamento> order = table.invoice;
    if (!order)
        order = co_await getInvoiceByTable(table);
    if (!order || !order->id)
        co_return QList<SentItem>();
    const QList<OrcamentoItem> items = co_await EndPoint(
        QStringLiteral("/vendas/venda/") + idText(*order->id) + QStringLiteral("/item"))
                                           .get(kOrcamentoItem);
    QList<SentItem> sent;
    sent.reserve(items.size());
    for (const OrcamentoItem &item : items) {
        SentItem pair { item, std::nullopt };
        // Additionals cost one more request per item, so they are fetched only when their amount
        // is not zero. Ten items of which three have additionals take four requests, one after the
        // other, and a failure in one fails the whole list.
        if (item.valorAdicionais && *item.valorAdicionais != 0)
            pair.additionals = co_await getInvoiceItemAddtionals(item);
        sent.append(std::move(pair));
    }
    co_return sent;
}

QCoro::Task<QList<OrcamentoItemAdicionalExternal>> InvoiceRepository::getInvoiceItemAddtionals(
    OrcamentoItem item)
{
    // The item's id is needed twice, in the path and in the query.
    const QString itemId = idText(item.id);
    co_return co_await EndPoint(QStringLiteral("/vendas/venda/") + idText(item.orcamentoId)
        + QStringLiteral("/item/") + itemId + QStringLiteral("/adicional?OrcamentoItemId=")
        + itemId)
        .get(kItemAdicional);
}

QCoro::Task<void> InvoiceRepository::deleteItem(OrcamentoItem item)
{
    co_await EndPoint(QStringLiteral("/vendas/venda/") + idText(item.orcamentoId)
        + QStringLiteral("/item/") + idText(item.id))
        .delete_();
}

QCoro::Task<void> InvoiceRepository::transferItem(
    TableModel origin, qint64 destination, QList<OrcamentoItem> items)
{
    // Checked before anything is built or sent, because the origin's order id goes into both the
    // path and the body.
    if (!origin.invoiceId())
        throw Error(QStringLiteral("show-A mesa de origem não possui orçamento"));
    const qint64 originId = *origin.invoiceId();
    Json list = Json::array();
    for (const OrcamentoItem &item : items)
        list.push_back(transferredItem(item, origin.number));
    Json body = Json::object();
    // mesaOrigemId carries the id of the origin's order, while the origin's table number appears
    // only in the notes of the items. The destination is given by number, as text without padding:
    // 7 is sent as "7".
    body["mesaOrigemId"] = originId;
    body["numeroMesaDestino"] = QString::number(destination);
    body["usuarioId"] = orNull(co_await integerKey(Keys::employeeId));
    body["empresaId"] = orNull(co_await integerKey(Keys::companyId));
    body["listaItens"] = std::move(list);
    qDebug().noquote() << QString::fromUtf8(json::dump(body));
    VRequestOptions<Json> options { .body = std::move(body) };
    co_await EndPoint(QStringLiteral("/vendas/venda/") + idText(originId)
        + QStringLiteral("/transferirItensMesa"))
        .post(options);
}

QCoro::Task<QList<Orcamento>> InvoiceRepository::getOpenInvoices(
    bool showBilled, QString finalDate, QString initialDate, std::optional<QString> id)
{
    QList<Orcamento> orders;
    // Either the date range or the id is used, never both: once an id is given, the dates are
    // ignored.
    if (!id || id->isEmpty()) {
        orders = co_await EndPoint(QStringLiteral("/v2/vendas/venda?Top=100&TipoPedido=2")
            + QStringLiteral("&DataInicial=") + queryValue(initialDate)
            + QStringLiteral("&DataFinal=") + queryValue(finalDate))
                     .get(kOrcamento);
    } else {
        bool isNumber = false;
        // Spaces around the number are accepted, so " 42 " asks for order 42. Text such as "4a" or
        // a number too large for 64 bits fails and gives an empty list without a request.
        const qint64 orderId = id->trimmed().toLongLong(&isNumber);
        if (!isNumber)
            co_return orders; // no order has such an id
        const VRequestOptions<Orcamento> whole { .exportKey = QString(),
            .fromJson = &Orcamento::fromJson };
        orders
            = co_await EndPoint(QStringLiteral("/v2/vendas/venda/") + idText(orderId)).get(whole);
    }
    // Applied to both kinds of search, so asking by id for an order with situacao 2 gives an empty
    // list unless showBilled is set. An order without situacao stays in.
    if (!showBilled)
        orders.removeIf([](const Orcamento &order) { return order.situacao == 2; });
    co_return orders;
}

} // namespace vn
