// Orders and their items: lists and look-ups, creation, updates, production, transfer, cancel.
#include "backoffice/routes.h"

#include <algorithm>

namespace backoffice {

namespace {

// The body createOrder accepts. numeroMesa is the one key marked with *, and createOrder tests
// contains() before reading it; the other keys it uses are read straight with [] and so must have
// passed this check first.
const Shape &createOrderShape()
{
    static const Shape s = Shape::body(
        "observacoes:t tipoPedido:i! situacao:i valorBruto:r valorInformado:r valorLiquido:r "
        "valorDesconto:r valorAcrescimo:r valorPago:r movimentoId:i planoPagamentoId:i "
        "numeroMesa:t* empresaId:i clienteId:i situacaoBloqueio:i percentualTaxaServico:r "
        "clienteNome:t clienteCNPJCPF:t tipoMovimentacaoId:i vendedorId:i dataEmissao:t "
        "entregaTelefoneCliente:t entregaBairro:t entregaCidadeId:i entregaLogradouro:t "
        "entregaNumero:t entregaUF:t tempoAtendimento:t horaEmissao:t clienteSemCadastro:b "
        "taxaServico:r");
    return s;
}

// O13's items: the whole item JSON without quantidadeSecundaria, plus the quantity to move and
// the tax amounts the terminal adds (zero when it had none).
const Shape &transferItemShape()
{
    // Built once, on first use, from the item's own layout, so a field added to orcamentoItemShape
    // is accepted here too.
    static const Shape s = [] {
        std::string layout;
        for (const Shape::Field &f : orcamentoItemShape().fields()) {
            if (f.key == "quantidadeSecundaria")
                continue;
            // Indexed by the numeric value of Shape::Kind, so the letters must stay in the order
            // of its enumerators. A field whose kind has the value 1 is written as its key
            // followed by ":r* ".
            static const char letters[] = { 'i', 'r', 't', 'b', 'j', 'a', 'o' };
            layout += f.key + ':' + letters[int(f.kind)] + "* ";
        }
        return Shape::body(layout
            + "valorDespesas:r* valorFrete:r* valorSeguro:r* valorServicos:r* "
              "valorProdutos:r* valorNota:r* valorTroco:r* valorIcms:r* valorPis:r* "
              "valorCofins:r* valorIcmsDesonerado:r* valorCreditoIcms:r* "
              "valorIcmsUfDestino:r* valorIcmsUfRemetente:r* baseIcms:r* basePis:r* "
              "aliquotaCreditoIcms:r* baseIcmsSt:r* baseCofins:r* qtdeTransferir:r!");
    }();
    return s;
}

// Tells whether the trimmed text is a whole number that fits 64 bits, and stores it, or 0 on
// failure. " 007 " gives 7. Zero and negative numbers pass too, so createOrder and transferItems
// test for them on their own.
bool isPositiveNumber(const QString &text, qint64 *number)
{
    bool ok = false;
    *number = text.trimmed().toLongLong(&ok);
    return ok;
}

// The list queries of the order module, the tables and the cards: Situacao, TipoPedido,
// NumeroMesa (compared as a whole number), id, DataInicial/DataFinal (the billing date for billed
// orders, else the emission date; the first ten characters count), Sort, Skip, Top.
Reply listOrders(State &state, const Request &r)
{
    // A number that was sent but can't be read is refused here. Past this loop an empty optional
    // from queryNumber means that the parameter was absent and filters nothing.
    for (const QString &key : { QStringLiteral("Situacao"), QStringLiteral("TipoPedido"),
             QStringLiteral("id"), QStringLiteral("Top"), QStringLiteral("Skip") }) {
        if (r.queryValue(key) && !r.queryNumber(key))
            return Reply::error(
                400, QStringLiteral("Parâmetro %1 inválido: %2").arg(key, *r.queryValue(key)));
    }
    const auto situacao = r.queryNumber(u"Situacao");
    const auto tipo = r.queryNumber(u"TipoPedido");
    const auto id = r.queryNumber(u"id");
    const auto numberText = r.queryValue(u"NumeroMesa");
    qint64 number = 0;
    // NumeroMesa is not among the keys checked above: a text that is no number gives an empty
    // list, not an error.
    const bool numberValid = numberText && isPositiveNumber(*numberText, &number);
    // A date-time text counts by its date: "2024-05-01 00:00:00.000" is 2024-05-01.
    const auto dateOf = [&r](QStringView key) -> std::optional<QString> {
        const auto value = r.queryValue(key);
        return value ? std::optional<QString>(value->left(10)) : std::nullopt;
    };
    const auto from = dateOf(u"DataInicial");
    const auto to = dateOf(u"DataFinal");
    // Just the ending of Sort counts, in either case. The field it names is ignored, because the
    // list is ordered by id.
    const bool descending
        = r.queryValue(u"Sort").value_or(QString()).endsWith(u":desc", Qt::CaseInsensitive);

    // Pointers into state.orcamentos, so orders are copied only once they are on the page. They
    // hold because nothing is added to the state in this function.
    std::vector<const Json *> found;
    for (const Json &order : state.orcamentos) {
        if (boolOf(order, "cancelado"))
            continue;
        if ((situacao && intOf(order, "situacao") != *situacao)
            || (tipo && intOf(order, "tipoPedido") != *tipo) || (id && intOf(order, "id") != *id))
            continue;
        if (numberText && (!numberValid || tableNumberOf(order) != number))
            continue;
        if (from || to) {
            // The Situacao asked for picks the date, not the order's own state: without Situacao=2
            // the emission date is compared. With it, an order that has no billing date falls back
            // on its emission date.
            QString date = situacao == 2 ? textOf(order, "dataFaturamento") : QString();
            if (date.isEmpty())
                date = textOf(order, "dataEmissao");
            // Year-month-day texts compare in date order, and both ends are included. With
            // DataFinal 2024-05-31 an order of "2024-05-31 23:10" stays, since it is cut to its
            // first ten characters.
            date = date.left(10);
            if ((from && date < *from) || (to && date > *to))
                continue;
        }
        found.push_back(&order);
    }
    std::stable_sort(found.begin(), found.end(), [descending](const Json *a, const Json *b) {
        return descending ? intOf(*a, "id") > intOf(*b, "id") : intOf(*a, "id") < intOf(*b, "id");
    });
    // A negative Skip counts as 0, and a missing or negative Top means no limit, while Top=0 gives
    // an empty page. With ids 1 to 5 ascending, Skip=2 and Top=2 return orders 3 and 4.
    const qint64 skip = std::max<qint64>(0, r.queryNumber(u"Skip").value_or(0));
    const qint64 top = r.queryNumber(u"Top").value_or(-1);
    Json page = Json::array();
    for (size_t i = size_t(skip); i < found.size() && (top < 0 || qint64(page.size()) < top); ++i)
        page.push_back(*found[i]);
    return Reply::data(page);
}

// O2: a new order; the server fills in the rest and computes the amounts.
Reply createOrder(State &state, const Request &r)
{
    if (auto bad = badBody(r, createOrderShape()))
        return *bad;
    const Json &b = r.json;
    const qint64 kind = intOf(b, "tipoPedido");
    // The kinds that can be created here; kind 2 is the one that goes without a table number.
    if (kind != 2 && kind != 4 && kind != 5 && kind != 6)
        return Reply::error(400, QStringLiteral("Tipo de pedido inválido: %1").arg(kind));
    Json values = Json::object();
    if (kind != 2) {
        qint64 number = 0;
        // contains() comes first because the key may be absent. The parsed number serves for the
        // check alone: the text is stored as it was sent, whereas openOrderFor writes it padded.
        if (!b.contains("numeroMesa") || !isPositiveNumber(textOf(b, "numeroMesa"), &number)
            || number <= 0)
            return Reply::error(400, QStringLiteral("Número da mesa inválido"));
        values["numeroMesa"] = b["numeroMesa"];
    }
    // The movement must exist only when an integer was sent; a null passes and is stored as null.
    if (b["movimentoId"].is_number_integer()
        && !State::find(state.movimentos, intOf(b, "movimentoId")))
        return Reply::error(
            400, QStringLiteral("Movimento %1 não encontrado").arg(intOf(b, "movimentoId")));
    // Copied as they came, nulls included. Amounts in the body pass the shape check but are not
    // taken over.
    for (const char *key : { "observacoes", "movimentoId", "planoPagamentoId", "empresaId",
             "clienteId", "clienteNome", "tipoMovimentacaoId", "vendedorId", "horaEmissao",
             "entregaTelefoneCliente", "entregaBairro", "entregaCidadeId", "entregaLogradouro",
             "entregaNumero", "entregaUF", "clienteSemCadastro" })
        values[key] = b[key];
    values["tipoPedido"] = kind;
    // Fixed whatever the body says: an order sent with situacao 2 still starts at 1, the state
    // openOrderByNumber looks for.
    values["situacao"] = 1;
    values["situacaoBloqueio"] = 1;
    values["percentualTaxaServico"] = 0.0;
    values["impresso"] = false;
    // The request and the stored order spell this key differently, so it can't join the list
    // copied above.
    values["clienteCnpjCpf"] = b["clienteCNPJCPF"];
    values["dataEmissao"] = normaliseDateTime(textOf(b, "dataEmissao")).toStdString();
    return Reply::data(Json::array({ state.addOrcamento(values) }));
}

// O9: the whole order sent back; the server takes the fields the terminal edits.
Reply updateOrder(const Request &r, Json &order)
{
    if (auto bad = badBody(r, orcamentoShape()))
        return *bad;
    // The id may be left out of the body, but one that is sent must equal the stored one.
    if (r.json.contains("id") && r.json["id"] != order["id"])
        return Reply::error(400, QStringLiteral("O id do corpo não corresponde ao do caminho"));
    // The whitelist of what a client can change. Other fields of the body, such as amounts or
    // situacao, are ignored without an error.
    for (const char *key :
        { "observacoes", "clienteNome", "clienteSemCadastro", "entregaTelefoneCliente",
            "entregaNumero", "entregaBairro", "entregaComplemento", "entregaUF",
            "entregaLogradouro", "entregaCidadeId", "entregaObservacao", "vendaEntrega" }) {
        // A missing key keeps the stored value, while a key sent as null overwrites it.
        if (r.json.contains(key))
            order[key] = r.json[key];
    }
    return Reply::data(Json::array({ order }));
}

// O4: one item; additionals are priced once, not per item quantity.
Reply addItem(State &state, const Request &r)
{
    static const Shape shape = Shape::body(
        "data:t hora:t orcamentoId:i! descricao:t produtoId:i! unidadeId:i tipoMovimentacaoId:i "
        "valorUnitario:r! quantidade:r! funcionarioId:i tipoPreco:t observacao:t "
        "listaAdicionais:a*");
    // The body's shape covers listaAdicionais only as an array, so its elements are checked one by
    // one with this second shape.
    static const Shape additionalShape
        = Shape::body("orcamentoItemId:i adicionalId:i! quantidade:r!");
    const Json &b = r.json;
    Reply failure;
    // Checks the body before the order is looked up, and makes sure orcamentoId names the order in
    // the path. The reads of b below rely on that check.
    Json *order = pathOrder(state, r, &failure, "orcamentoId", &shape);
    if (!order)
        return failure;
    const qint64 orderId = intOf(*order, "id");
    if (intOf(*order, "situacao") == 2)
        return Reply::error(400, QStringLiteral("Orçamento faturado não aceita mais produtos"));
    // situacaoBloqueio 2 closes the order to new items even though it isn't billed yet;
    // reopenOrder sets it back to 1.
    if (intOf(*order, "situacaoBloqueio") == 2)
        return Reply::error(
            400, QStringLiteral("Orçamento em fechamento não aceita mais produtos"));
    const Json *product = state.produto(intOf(b, "produtoId"));
    if (!product)
        return Reply::error(
            400, QStringLiteral("Produto %1 não encontrado").arg(intOf(b, "produtoId")));
    // Zero is refused as well as negative quantities.
    if (Amount::fromJson(b["quantidade"]) <= Amount())
        return Reply::error(400, QStringLiteral("Quantidade inválida"));

    // Additionals are checked and priced into a local list first. Nothing is stored until the last
    // check has passed, so a refused request leaves the state as it was.
    Amount additionalsTotal;
    Json additionals = Json::array();
    for (const Json &a : b.value("listaAdicionais", Json::array())) {
        const QString problem = additionalShape.check(a);
        if (!problem.isEmpty())
            return Reply::error(
                400, QStringLiteral("Requisição inválida: listaAdicionais: ") + problem);
        const Json *known = State::find(state.adicionais, intOf(a, "adicionalId"));
        // An additional that exists but belongs to another product is refused like an unknown one.
        if (!known || intOf(*known, "produtoId") != intOf(b, "produtoId"))
            return Reply::error(400,
                QStringLiteral("Adicional %1 não pertence ao produto")
                    .arg(intOf(a, "adicionalId")));
        // Each line is rounded before it is summed, so the total equals the sum of the stored
        // lines. Two additionals at 1.50 add 3.00, and an item of quantity 3 still carries 3.00.
        const Amount total = Amount::fromJson(a["quantidade"])
                                 .times(Amount::fromJson((*known)["valorUnitario"]))
                                 .rounded();
        additionalsTotal += total;
        additionals.push_back(Json { { "adicionalId", a["adicionalId"] },
            { "quantidade", Amount::fromJson(a["quantidade"]).toJson() },
            { "valorTotal", total.toJson() } });
    }

    // The new item goes after the highest sequence on the order, and the first item gets 1.
    qint64 sequence = 0;
    for (const Json *item : state.itemsOf(orderId))
        sequence = std::max(sequence, intOf(*item, "sequencia"));
    Json item = orcamentoItemShape().fill(Json::object());
    item["id"] = State::nextId(state.itens);
    item["orcamentoId"] = orderId;
    item["sequencia"] = sequence + 1;
    for (const char *key :
        { "produtoId", "unidadeId", "descricao", "funcionarioId", "tipoPreco", "observacao" })
        item[key] = b[key];
    // The unit price is the one the terminal sent. The three catalogue prices below are copied
    // from the product, so a later change of the product doesn't alter this item.
    item["valorUnitario"] = Amount::fromJson(b["valorUnitario"]).toJson();
    item["quantidade"] = Amount::fromJson(b["quantidade"]).toJson();
    item["precoVenda"] = Amount::fromJson((*product)["valorVenda"]).toJson();
    item["precoCusto"] = Amount::fromJson((*product)["valorCusto"]).toJson();
    item["precoCompra"] = Amount::fromJson((*product)["valorCompra"]).toJson();
    item["valorAdicionais"] = additionalsTotal.toJson();
    item["impresso"] = false;
    item["cancelado"] = false;
    item["data"] = normaliseDateTime(textOf(b, "data")).toStdString();
    item["hora"] = normaliseTime(textOf(b, "hora")).toStdString();
    item["orcamentoGuid"] = (*order)["guid"];
    // Number fields that nothing above has set become 0.0, so that the item holds no null amounts.
    for (const Shape::Field &f : orcamentoItemShape().fields()) {
        if (f.kind == Shape::Kind::Number && item[f.key].is_null())
            item[f.key] = 0.0;
    }
    // The id is kept because the additionals link to it and the reply looks the item up by it.
    const qint64 itemId = intOf(item, "id");
    state.itens.push_back(item);
    for (Json &a : additionals) {
        // The id is taken from the stored rows, so each row is pushed before the next id is asked
        // for; otherwise two additionals could share one.
        a["id"] = State::nextId(state.itensAdicionais);
        a["orcamentoItemId"] = itemId;
        state.itensAdicionais.push_back(Json { { "id", a["id"] }, { "orcamentoItemId", itemId },
            { "adicionalId", a["adicionalId"] }, { "quantidade", a["quantidade"] },
            { "valorTotal", a["valorTotal"] } });
    }
    // The new item hasn't been produced yet, so the whole order stops counting as printed until
    // confirmProduction runs again.
    order = state.orcamento(orderId);
    (*order)["impresso"] = false;
    state.recompute(*order);
    // Read back from the state after recompute, so the reply shows the item as it is stored.
    return Reply::data(Json::array({ *State::find(state.itens, itemId) }));
}

// O13: moves whole items or part of their quantity onto another table's order.
Reply transferItems(State &state, const Request &r, qint64 originId)
{
    static const Shape shape
        = Shape::body("mesaOrigemId:i! numeroMesaDestino:t! usuarioId:i empresaId:i listaItens:a!");
    if (auto bad = badBody(r, shape))
        return *bad;
    const Json &b = r.json;
    // Despite its name, mesaOrigemId carries the id of the origin order, not a table number.
    if (intOf(b, "mesaOrigemId") != originId)
        return Reply::error(400, QStringLiteral("mesaOrigemId deve ser o orçamento de origem"));
    Json *origin = state.orcamento(originId);
    if (!origin)
        return orderNotFound(QString::number(originId));
    qint64 number = 0;
    if (!isPositiveNumber(textOf(b, "numeroMesaDestino"), &number) || number <= 0)
        return Reply::error(400, QStringLiteral("Mesa de destino inválida"));
    // The destination is searched for, and if need be opened, with the same kind as the origin.
    const qint64 kind = intOf(*origin, "tipoPedido");

    // One checked line of the request. Moves are collected first and carried out after the last
    // check, so one bad line moves nothing and opens no destination order.
    struct Move
    {
        qint64 itemId;
        Amount quantity;
        Json observacao;
    };
    std::vector<Move> moves;
    for (const Json &element : b["listaItens"]) {
        QString problem = transferItemShape().check(element);
        if (problem.isEmpty() && !element.contains("qtdeTransferir"))
            problem = QStringLiteral("campo \"qtdeTransferir\" ausente");
        if (!problem.isEmpty())
            return Reply::error(400, QStringLiteral("Requisição inválida: listaItens: ") + problem);
        // A missing id reads as -1, which takes the same refusal as an unknown item. Cancelled
        // items can't be moved either.
        const Json *item = State::find(state.itens, intOf(element, "id", -1));
        if (!item || intOf(*item, "orcamentoId") != originId || boolOf(*item, "cancelado"))
            return Reply::error(400,
                QStringLiteral("Item %1 não pertence à mesa de origem")
                    .arg(intOf(element, "id", -1)));
        const Amount quantity = Amount::fromJson(element["qtdeTransferir"]);
        // With 3 held, 3 moves the whole item, 2 splits it and 4 is refused.
        if (quantity <= Amount() || quantity > Amount::fromJson((*item)["quantidade"]))
            return Reply::error(400,
                QStringLiteral("Quantidade a transferir inválida para o item %1")
                    .arg(intOf(*item, "id")));
        moves.push_back({ intOf(*item, "id"), quantity, element.value("observacao", Json()) });
    }

    // Only an order in progress counts as the destination; a billed or cancelled one with the same
    // number is passed over and a new order is opened.
    const Json *existing = openOrderByNumber(state, kind, number);
    if (existing && intOf(*existing, "id") == originId)
        return Reply::error(400, QStringLiteral("A mesa de destino é a própria mesa de origem"));
    // A null means "not given" and leaves openOrderFor to use its default.
    const std::optional<qint64> empresa = b["empresaId"].is_number_integer()
        ? std::optional<qint64>(intOf(b, "empresaId"))
        : std::nullopt;
    const std::optional<qint64> usuario = b["usuarioId"].is_number_integer()
        ? std::optional<qint64>(intOf(b, "usuarioId"))
        : std::nullopt;
    // Only the id is kept. openOrderFor adds to state.orcamentos, so pointers taken before it,
    // such as origin, may no longer hold, and both orders are fetched again below.
    const qint64 destinationId = existing
        ? intOf(*existing, "id")
        : intOf(openOrderFor(state, kind, number, empresa, usuario), "id");
    for (const Move &m : moves)
        moveItem(state, m.itemId, destinationId, m.quantity, m.observacao);
    // moveItem leaves the totals alone, so both orders are recomputed once, after the last move.
    state.recompute(*state.orcamento(originId));
    Json &destination = *state.orcamento(destinationId);
    state.recompute(destination);
    return Reply::data(Json::array({ destination }));
}

} // namespace

// Takes the id as text so that the message can repeat a path value that isn't a number.
Reply orderNotFound(const QString &id)
{
    return Reply::error(404, QStringLiteral("Orçamento %1 não encontrado").arg(id));
}

// Finds the order named in the path. A null result means that *failure holds the reply to send; on
// success *failure is untouched. A bad body is reported before a missing order, and a mismatch
// between body and path comes last. Both body and bodyKey may be null to skip their checks.
Json *pathOrder(
    State &state, const Request &r, Reply *failure, const char *bodyKey, const Shape *body)
{
    if (body) {
        if (auto bad = badBody(r, *body)) {
            *failure = *bad;
            return nullptr;
        }
    }
    const auto id = r.idParam(QStringLiteral("id"));
    Json *order = id ? state.orcamento(*id) : nullptr;
    if (!order) {
        *failure = orderNotFound(r.params.value(QStringLiteral("id")));
        return nullptr;
    }
    // Reached only with an order found, so id holds a value here.
    if (bodyKey && intOf(r.json, bodyKey) != *id) {
        *failure = Reply::error(
            400, QStringLiteral("O orçamento do corpo não corresponde ao do caminho"));
        return nullptr;
    }
    return order;
}

// Copies the records, so the reply doesn't change when the state does.
Json listOf(const std::vector<Json *> &records)
{
    Json list = Json::array();
    for (const Json *record : records)
        list.push_back(*record);
    return list;
}

// Finds the order in progress with this kind and number, or null. The kind is part of the match:
// number 5 of kind 4 and number 5 of kind 5 are separate orders. If several match, the one stored
// last wins.
Json *openOrderByNumber(State &state, qint64 tipoPedido, qint64 number)
{
    Json *found = nullptr;
    for (Json &order : state.orcamentos) {
        if (!boolOf(order, "cancelado") && intOf(order, "situacao") == 1
            && intOf(order, "tipoPedido") == tipoPedido && tableNumberOf(order) == number)
            found = &order;
    }
    return found;
}

// Adds a new order without looking for an open one, so a caller that wants to reuse an order asks
// openOrderByNumber first, as transferItems does. The result refers to the order in the state.
Json &openOrderFor(State &state, qint64 tipoPedido, qint64 number, std::optional<qint64> empresaId,
    std::optional<qint64> vendedorId)
{
    Json values = Json::object();
    // A missing company becomes 1, but a missing seller stays null.
    values["empresaId"] = empresaId ? Json(*empresaId) : Json(1);
    values["clienteId"] = 1;
    values["vendedorId"] = vendedorId ? Json(*vendedorId) : Json();
    values["dataEmissao"] = nowDateTimeText().toStdString();
    values["horaEmissao"] = nowTimeText().left(5).toStdString();
    values["situacao"] = 1;
    values["clienteSemCadastro"] = false;
    values["clienteNome"] = "CONSUMIDOR FINAL";
    values["impresso"] = false;
    values["numeroMesa"] = padTableNumber(number).toStdString();
    values["tipoPedido"] = tipoPedido;
    values["observacoes"] = "";
    values["planoPagamentoId"] = 1;
    values["tipoMovimentacaoId"] = 1;
    values["situacaoBloqueio"] = 1;
    values["percentualTaxaServico"] = 0.0;
    return state.addOrcamento(values);
}

// Moves an item, or splits it when less than its full quantity goes. The item must exist, since
// the look-up isn't tested, and the quantity must be above zero; transferItems checks both. The
// caller recomputes both orders afterwards.
void moveItem(
    State &state, qint64 itemId, qint64 destinationOrderId, Amount quantity, const Json &observacao)
{
    // Taken before the item changes order, so that it isn't counted among the destination's own
    // items.
    qint64 sequence = 0;
    for (const Json *item : state.itemsOf(destinationOrderId))
        sequence = std::max(sequence, intOf(*item, "sequencia"));
    Json *item = State::find(state.itens, itemId);
    const qint64 originId = intOf(*item, "orcamentoId");
    const Amount held = Amount::fromJson((*item)["quantidade"]);
    // The whole item keeps its row and its id, so its additionals, which are linked by that id, go
    // along without being touched.
    if (quantity >= held) {
        (*item)["orcamentoId"] = destinationOrderId;
        (*item)["sequencia"] = sequence + 1;
        (*item)["orcamentoOrigemId"] = originId;
        if (!observacao.is_null())
            (*item)["observacao"] = observacao;
        return;
    }
    // Part of the quantity: the rest stays, with its additionals, on the origin.
    (*item)["quantidade"] = (held - quantity).toJson();
    (*item)["qtdeTransferido"] = (Amount::fromJson((*item)["qtdeTransferido"]) + quantity).toJson();
    // Copied after the origin row was reduced; what must differ is overwritten below. Moving 2 of
    // 5 leaves 3 on the origin, adds 2 to its qtdeTransferido and gives the destination a new row
    // of 2.
    Json part = *item;
    part["id"] = State::nextId(state.itens);
    part["orcamentoId"] = destinationOrderId;
    part["sequencia"] = sequence + 1;
    part["orcamentoOrigemId"] = originId;
    part["quantidade"] = quantity.toJson();
    part["qtdeTransferido"] = 0.0;
    // The additionals remain linked to the old id, so charging them here too would count them
    // twice.
    part["valorAdicionais"] = 0.0;
    if (!observacao.is_null())
        part["observacao"] = observacao;
    // Adding to the list may move its elements, so item must not be used after this.
    state.itens.push_back(std::move(part));
}

namespace {

// One function a route; addOrderRoutes below is the table of their methods and paths.

// O15: the whole body is the order, without the "data" envelope.
Reply readOrderV2(State &state, const Request &r)
{
    // An id that isn't a number gets the same 404 as an unknown order.
    const auto id = r.idParam(QStringLiteral("id"));
    const Json *order = id ? state.orcamento(*id) : nullptr;
    return order ? Reply::json(*order) : orderNotFound(r.params.value(QStringLiteral("id")));
}

// O2, and CD5 with a typed number.
Reply postOrder(State &state, const Request &r)
{
    // A card has no reserved number yet on this route, hence the empty optional.
    if (isCardBody(r.json))
        return createCard(state, r, std::nullopt);
    return createOrder(state, r);
}

// O9a/b/c, and CD5 with a number reserved by CD4 (told apart by the body).
Reply putOrder(State &state, const Request &r)
{
    const auto id = r.idParam(QStringLiteral("id"));
    // The body is tested before the order is looked up, because for a card the path holds a
    // reserved number and not the id of an order.
    if (isCardBody(r.json)) {
        if (!id)
            return Reply::error(400, QStringLiteral("Número da comanda inválido"));
        return createCard(state, r, *id);
    }
    Json *order = id ? state.orcamento(*id) : nullptr;
    if (!order)
        return orderNotFound(r.params.value(QStringLiteral("id")));
    return updateOrder(r, *order);
}

// O10
Reply listItems(State &state, const Request &r)
{
    Reply failure;
    const Json *order = pathOrder(state, r, &failure);
    // The items go out as stored, including their cancelado flag.
    return order ? Reply::data(listOf(state.itemsOf(intOf(*order, "id")))) : failure;
}

// O11: all six keys present and non-null, amounts as reals.
Reply listItemAdditionals(State &state, const Request &r)
{
    const auto orderId = r.idParam(QStringLiteral("id"));
    const auto itemId = r.idParam(QStringLiteral("item"));
    const Json *item = itemId ? State::find(state.itens, *itemId) : nullptr;
    // The item must belong to the order in the path; an item of another order is answered as if it
    // didn't exist.
    if (!orderId || !item || intOf(*item, "orcamentoId") != *orderId)
        return Reply::error(404, QStringLiteral("Item não encontrado"));
    Json list = Json::array();
    for (const Json &a : state.itensAdicionais) {
        // A row whose additional is no longer in state.adicionais is left out, since the reply
        // needs its full record.
        const Json *additional = State::find(state.adicionais, intOf(a, "adicionalId"));
        if (intOf(a, "orcamentoItemId") != *itemId || !additional)
            continue;
        Json out = Json::object();
        out["adicional"] = adicionalShape().fill(*additional);
        out["orcamentoItemId"] = *itemId;
        out["adicionalId"] = a["adicionalId"];
        out["quantidade"] = Amount::fromJson(a["quantidade"]).toJson();
        out["valorTotal"] = Amount::fromJson(a["valorTotal"]).toJson();
        out["id"] = a["id"];
        list.push_back(std::move(out));
    }
    return Reply::data(list);
}

// O12: the item is cancelled, not erased.
Reply cancelItem(State &state, const Request &r)
{
    const auto orderId = r.idParam(QStringLiteral("id"));
    const auto itemId = r.idParam(QStringLiteral("item"));
    Json *order = orderId ? state.orcamento(*orderId) : nullptr;
    Json *item = itemId ? State::find(state.itens, *itemId) : nullptr;
    if (!order || !item || intOf(*item, "orcamentoId") != *orderId)
        return Reply::error(404, QStringLiteral("Item não encontrado"));
    // The amounts of a billed order must stay as they were billed; cancelBilling or reopenOrder
    // comes first.
    if (intOf(*order, "situacao") == 2)
        return Reply::error(
            400, QStringLiteral("Orçamento faturado: não é possível cancelar itens"));
    // Repeating the request also ends in 204, but the employee recorded at the first cancellation
    // is kept and nothing is recomputed.
    if (!boolOf(*item, "cancelado")) {
        (*item)["cancelado"] = true;
        (*item)["funcionarioCancelamentoId"]
            = r.user && r.user->pessoaId ? Json(*r.user->pessoaId) : Json();
        state.recompute(*order);
    }
    return Reply::noContent();
}

// An action on the order of the path, after the body's check (when a shape is given) and the
// check that the body names the same order (when a key is given).
Reply onPathOrder(State &state, const Request &r, const Shape *shape, const char *bodyIdKey,
    Reply (*action)(State &, const Request &, Json &))
{
    // Filled by pathOrder only when no order is returned, and then it is the reply. The action
    // therefore always gets an order that exists.
    Reply failure;
    Json *order = pathOrder(state, r, &failure, bodyIdKey, shape);
    return order ? action(state, r, *order) : failure;
}

// O5: production confirmed, the items count as printed.
Reply confirmProduction(State &state, const Request &, Json &order)
{
    // Cancelled items keep their printed flag as it was. The order's own flag is set even if it
    // has no other items.
    for (Json *item : state.itemsOf(intOf(order, "id"))) {
        if (!boolOf(*item, "cancelado"))
            (*item)["impresso"] = true;
    }
    order["impresso"] = true;
    return Reply::data(Json::array({ order }));
}

// O6: the reprint of chosen items (nothing is printed here).
Reply reprintProduction(State &state, const Request &r, Json &order)
{
    static const Shape line = Shape::body("orcamentoItemId:i! produtoId:i quantidadeInformada:r!");
    static const Shape margins = Shape::body(
        "impressoraMargemDireita:i impressoraMargemEsquerda:i impressoraMargemTopo:i");
    // The first problem found is the one reported: once it is set, the loop below runs on without
    // checking further entries.
    QString problem = margins.check(r.json["configuracaoRelatorio"]);
    for (const Json &entry : r.json["listaReimpressao"]) {
        if (problem.isEmpty())
            problem = line.check(entry);
        const Json *item = State::find(state.itens, intOf(entry, "orcamentoItemId", -1));
        if (problem.isEmpty() && (!item || intOf(*item, "orcamentoId") != intOf(order, "id")))
            problem = QStringLiteral("item %1 não pertence ao orçamento")
                          .arg(intOf(entry, "orcamentoItemId", -1));
    }
    if (!problem.isEmpty())
        return Reply::error(400, QStringLiteral("Requisição inválida: ") + problem);
    // Success is an empty list, and neither the order nor its items change.
    return Reply::data(Json::array());
}

// O7: back in progress; refused while a fiscal note stands.
Reply reopenOrder(State &state, const Request &, Json &order)
{
    // Tested before any field changes, so a refused order stays billed.
    if (state.hasActiveNote(intOf(order, "id")))
        return Reply::error(400,
            QStringLiteral("Este orçamento possui uma nota fiscal emitida, cancele a nota "
                           "para reabrir"));
    order["situacao"] = 1;
    // Lifts the block that makes addItem refuse products, which cancelBilling doesn't do.
    order["situacaoBloqueio"] = 1;
    order["dataFaturamento"] = nullptr;
    order["horaFaturamento"] = nullptr;
    order["faturadorId"] = nullptr;
    return Reply::data(Json::array({ order }));
}

// O8: the customer and its name.
Reply changeCustomer(State &state, const Request &r, Json &order)
{
    // The name and document come from the person's record, and the order keeps its own copy of
    // them.
    const Json *person = state.pessoa(intOf(r.json, "clienteId"));
    if (!person)
        return Reply::error(
            400, QStringLiteral("Cliente %1 não encontrado").arg(intOf(r.json, "clienteId")));
    order["clienteId"] = (*person)["id"];
    order["clienteNome"] = (*person)["razaoSocial"];
    order["clienteCnpjCpf"] = (*person)["cnpjCpf"];
    return Reply::data(Json::array({ order }));
}

// O13
Reply transferItemsOfPath(State &state, const Request &r)
{
    const auto id = r.idParam(QStringLiteral("id"));
    return id ? transferItems(state, r, *id) : orderNotFound(r.params.value(QStringLiteral("id")));
}

// O16: billing undone, before O17.
Reply cancelBilling(State &, const Request &, Json &order)
{
    if (intOf(order, "situacao") != 2)
        return Reply::error(
            400, QStringLiteral("Somente orçamentos faturados têm o faturamento cancelado"));
    // Clears the billing fields as reopenOrder does, but leaves situacaoBloqueio alone and doesn't
    // ask about fiscal notes. From here cancelOrder accepts the order.
    order["situacao"] = 1;
    order["dataFaturamento"] = nullptr;
    order["horaFaturamento"] = nullptr;
    order["faturadorId"] = nullptr;
    return Reply::data(Json::array({ order }));
}

// O17: the order is cancelled and leaves every list.
Reply cancelOrder(State &state, const Request &r)
{
    Reply failure;
    Json *order = pathOrder(state, r, &failure);
    if (!order)
        return failure;
    // Billing has to be undone first, so deleting a billed order takes two requests:
    // cancelBilling, then this one.
    if (intOf(*order, "situacao") == 2)
        return Reply::error(400, QStringLiteral("Orçamento faturado: cancele o faturamento antes"));
    (*order)["cancelado"] = true;
    // The order stays in the state with its items; listOrders and openOrderByNumber pass over it
    // by the flag, so its table number is free for a new order.
    return Reply::noContent();
}

} // namespace

// Registers the order routes. The handlers keep a reference to state, so it must outlive the
// router's use of them.
void addOrderRoutes(Router &router, State &state)
{
    using RouteFunction = Reply (*)(State &, const Request &);
    // The inner function captures handler by value, because it is called long after this helper
    // and its arguments are gone.
    const auto add
        = [&router, &state](const char *method, const char *path, RouteFunction handler) {
              router.add(method, QString::fromLatin1(path),
                  [&state, handler](const Request &r) { return handler(state, r); });
          };
    using OrderAction = Reply (*)(State &, const Request &, Json &);
    // For routes that act on one order: onPathOrder does the shared checks, so an action starts
    // with a valid body and an existing order.
    const auto addOnOrder = [&router, &state](const char *method, const char *path,
                                const Shape *shape, const char *bodyIdKey, OrderAction action) {
        router.add(method, QString::fromLatin1(path),
            [&state, shape, bodyIdKey, action](
                const Request &r) { return onPathOrder(state, r, shape, bodyIdKey, action); });
    };
    // These shapes are static because the routes keep pointers to them after this function has
    // returned.
    static const Shape confirmShape = Shape::body("orcamentoId:i!");
    static const Shape reprintShape
        = Shape::body("orcamentoId:i! listaReimpressao:a! configuracaoRelatorio:j!");
    static const Shape reopenShape = Shape::body("id:i!");
    static const Shape customerShape = Shape::body("clienteId:i! orcamentoId:i!");

    // O1, TB2, CD3 (first order read) and TB1, CD1, CD2, O14, TB7, CD6 (lists).
    add("GET", "/vendas/venda", &listOrders);
    // Both paths share one handler, so their filters and replies are the same.
    add("GET", "/v2/vendas/venda", &listOrders);
    add("GET", "/v2/vendas/venda/{id}", &readOrderV2);
    add("POST", "/vendas/venda", &postOrder);
    add("PUT", "/vendas/venda/{id}", &putOrder);
    add("POST", "/vendas/venda/{id}/item", &addItem);
    add("GET", "/vendas/venda/{id}/item", &listItems);
    add("GET", "/vendas/venda/{id}/item/{item}/adicional", &listItemAdditionals);
    add("DELETE", "/vendas/venda/{id}/item/{item}", &cancelItem);
    addOnOrder("POST", "/vendas/venda/{id}/confirmarProducao", &confirmShape, "orcamentoId",
        &confirmProduction);
    addOnOrder("POST", "/vendas/venda/{id}/reimprimirProducao", &reprintShape, "orcamentoId",
        &reprintProduction);
    addOnOrder("POST", "/vendas/venda/{id}/reabrir", &reopenShape, "id", &reopenOrder);
    addOnOrder("POST", "/vendas/venda/{id}/alterarCliente", &customerShape, "orcamentoId",
        &changeCustomer);
    add("POST", "/vendas/venda/{id}/transferirItensMesa", &transferItemsOfPath);
    // Without a shape or a key, the body is neither checked nor compared with the path.
    addOnOrder("POST", "/vendas/venda/{id}/cancelar", nullptr, nullptr, &cancelBilling);
    add("DELETE", "/v2/vendas/venda/{id}", &cancelOrder);
}

} // namespace backoffice
