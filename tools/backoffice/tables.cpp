// Tables: reopen and close requests, closing a counter sale, joining orders.
#include "backoffice/routes.h"

namespace backoffice {

namespace {

// The order of a table or card that a reopen or close request names: path and body must agree.
Json *requestedOrder(State &state, const Request &r, bool lockedToo, Reply *failure)
{
    // The body's number is text and is compared as a number, so "007" agrees with 7 in the path.
    // Text that is not a whole number is refused with the same 400.
    const auto pathNumber = r.idParam(QStringLiteral("n"));
    bool ok = false;
    const qint64 bodyNumber = textOf(r.json, "numeroMesa").toLongLong(&ok);
    if (!pathNumber || !ok || bodyNumber != *pathNumber) {
        *failure
            = Reply::error(400, QStringLiteral("O número do caminho não corresponde ao do corpo"));
        return nullptr;
    }
    const qint64 kind = intOf(r.json, "tipoPedido");
    Json *found = nullptr;
    // The loop runs to the end, so of several matching orders the last one stored is returned. An
    // order whose numeroMesa is unreadable has no number and cannot match.
    for (Json &order : state.orcamentos) {
        const qint64 situacao = intOf(order, "situacao");
        if (!boolOf(order, "cancelado") && intOf(order, "tipoPedido") == kind
            && tableNumberOf(order) == *pathNumber
            && (situacao == 1 || (lockedToo && situacao == 4)))
            found = &order;
    }
    if (!found)
        *failure = Reply::error(404, QStringLiteral("Mesa %1 sem pedido aberto").arg(*pathNumber));
    return found;
}

} // namespace

// The handlers keep a reference to state, so it must outlive the router.
void addTableRoutes(Router &router, State &state)
{
    // TB3: back to free and in progress; the service charge of the close is taken off.
    router.add(
        "POST", QStringLiteral("/mobile/{n}/solicitarReabertura"), [&state](const Request &r) {
            // Built once, on the first request, and shared by later ones.
            static const Shape shape = Shape::body("numeroMesa:t! tipoPedido:i!");
            if (auto bad = badBody(r, shape))
                return *bad;
            Reply failure;
            // Passing true also accepts situacao 4, so an order past situacao 1 can be brought
            // back.
            Json *order = requestedOrder(state, r, true, &failure);
            if (!order)
                return failure;
            (*order)["situacao"] = 1;
            (*order)["situacaoBloqueio"] = 1;
            (*order)["percentualTaxaServico"] = 0.0;
            (*order)["usuarioFechamentoId"] = nullptr;
            // Needed after the percentage is cleared; otherwise taxaServico and valorLiquido would
            // still contain the charge.
            state.recompute(*order);
            return Reply::data(Json::array({ *order }));
        });

    // TB4: locked for closing, still in progress, with the company's service charge.
    router.add(
        "POST", QStringLiteral("/mobile/{n}/solicitarFechamento"), [&state](const Request &r) {
            static const Shape shape
                = Shape::body("incluirTaxaServico:b tipoPedido:i! numeroMesa:t! empresaId:i");
            if (auto bad = badBody(r, shape))
                return *bad;
            Reply failure;
            // Only situacao 1 qualifies. Closing changes situacaoBloqueio and leaves situacao
            // alone, so a repeated close request still finds the order.
            Json *order = requestedOrder(state, r, false, &failure);
            if (!order)
                return failure;
            (*order)["situacaoBloqueio"] = 2;
            (*order)["usuarioFechamentoId"]
                = r.user && r.user->pessoaId ? Json(*r.user->pessoaId) : Json();
            // Without the flag the order keeps the percentage it already has. The company comes
            // from the body, then from the order, then defaults to 1, and configuracao() falls
            // back to the first configuration if that company has none.
            if (boolOf(r.json, "incluirTaxaServico")) {
                const qint64 company = intOf(r.json, "empresaId", intOf(*order, "empresaId", 1));
                const Json *config = state.configuracao(company);
                (*order)["percentualTaxaServico"]
                    = Amount::fromJson(config ? config->value("pedidoTaxaServico", Json()) : Json())
                          .toJson();
            }
            state.recompute(*order);
            // This test follows the changes, so the 400 leaves the lock, the closing user and the
            // new totals in place. A reopen request resets them.
            if (!state.closingReportConfigured)
                return Reply::error(400, QStringLiteral("relatorio de fechamento não configurado"));
            return Reply::data(Json::array({ *order }));
        });

    // TB5: a counter sale locked for checkout.
    router.add("POST", QStringLiteral("/vendas/venda/{id}/confirmar"), [&state](const Request &r) {
        static const Shape shape
            = Shape::body("orcamentoId:i! vendedorId:i empresaId:i planoPagamentoId:i tituloId:i");
        Reply failure;
        Json *order = pathOrder(state, r, &failure, "orcamentoId", &shape);
        if (!order)
            return failure;
        // The subscript on a const object needs the key to exist, which the shape demands; a null
        // tituloId skips the lookup. The test precedes the lock, so an unknown title leaves
        // situacaoBloqueio unchanged.
        if (r.json["tituloId"].is_number_integer()
            && !State::find(state.titulos, intOf(r.json, "tituloId")))
            return Reply::error(
                400, QStringLiteral("Título %1 não encontrado").arg(intOf(r.json, "tituloId")));
        (*order)["situacaoBloqueio"] = 2;
        return Reply::data(Json::array({ *order }));
    });

    // TB6: the sources' items and payments move onto the destination's order; the sources go.
    router.add("POST", QStringLiteral("/vendas/venda/juncaoPedido"), [&state](const Request &r) {
        static const Shape shape
            = Shape::body("tipoPedido:i! mesaDestino:i! mesasOrigem:a! empresaId:i usuarioId:i");
        if (auto bad = badBody(r, shape))
            return *bad;
        const qint64 kind = intOf(r.json, "tipoPedido");
        const qint64 target = intOf(r.json, "mesaDestino");
        Json *destination = openOrderByNumber(state, kind, target);
        if (!destination)
            return Reply::error(404, QStringLiteral("Mesa %1 sem pedido aberto").arg(target));
        // The id is kept because the work below finds orders by id, not by table number.
        const qint64 destinationId = intOf(*destination, "id");
        std::vector<qint64> sources;
        // Every source is resolved before anything moves, so one bad number refuses the whole
        // request with no order changed. Sources are looked up with the same tipoPedido as the
        // destination.
        for (const Json &n : r.json["mesasOrigem"]) {
            if (!n.is_number_integer())
                return Reply::error(400,
                    QStringLiteral("Requisição inválida: mesasOrigem deve ter números inteiros"));
            const Json *source = openOrderByNumber(state, kind, n.get<qint64>());
            if (!source)
                return Reply::error(
                    400, QStringLiteral("Mesa %1 sem pedido aberto").arg(n.get<qint64>()));
            // Without this test the destination would be treated as a source and cancelled with
            // the items it should receive.
            if (intOf(*source, "id") == destinationId)
                return Reply::error(
                    400, QStringLiteral("A mesa de destino não pode ser também origem"));
            sources.push_back(intOf(*source, "id"));
        }
        for (const qint64 sourceId : sources) {
            // Ids are collected first because moveItem() works on the whole state, and pointers
            // into itens would not survive that array growing.
            std::vector<qint64> items;
            for (const Json *item : state.itemsOf(sourceId))
                items.push_back(intOf(*item, "id"));
            // Each item is passed with its full quantity, read just before the call.
            for (const qint64 itemId : items)
                moveItem(state, itemId, destinationId,
                    Amount::fromJson((*State::find(state.itens, itemId))["quantidade"]), Json());
            // paymentsOf() has already built its list, so changing orcamentoId does not disturb
            // the loop. Payments are reassigned in place, not copied.
            for (Json *payment : state.paymentsOf(sourceId))
                (*payment)["orcamentoId"] = destinationId;
            Json *source = state.orcamento(sourceId);
            (*source)["cancelado"] = true;
            // Run once the items and payments have left, so the cancelled order's totals no longer
            // include them.
            state.recompute(*source);
        }
        destination = state.orcamento(destinationId);
        // The destination's own discount, surcharge and service percentage stay in force. A
        // service charge of 10 percent on items worth 50 rises from 5 to 8 when items worth 30
        // join.
        state.recompute(*destination);
        return Reply::data(Json::array({ *destination }));
    });
}

} // namespace backoffice
