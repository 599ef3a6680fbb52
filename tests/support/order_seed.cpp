/*
 * Writes an order straight into the back-office state, without going through its HTTP requests.
 * The order is added first because its items and payments carry its id, and the state recomputes
 * the order last, once all its rows are in place. The ids for product, unit, company and employee
 * are fixed, so a seed only chooses what tests vary.
 */
#include "support/order_seed.h"

#include "backoffice/shapes.h"

namespace vn::test {

using backoffice::Json;

qint64 seedOrder(backoffice::State &state, const OrderSeed &seed)
{
    Json values = Json::object();
    values["tipoPedido"] = seed.tipoPedido;
    values["situacao"] = seed.situacao;
    values["situacaoBloqueio"] = seed.situacaoBloqueio;
    values["clienteId"] = seed.clienteId;
    values["clienteNome"] = seed.clienteNome.toStdString();
    values["empresaId"] = 1;
    values["movimentoId"] = 1;
    values["percentualTaxaServico"] = 0.0;
    // An order of type 2 gets no table number; for the others it is stored as padded text.
    if (seed.tipoPedido != 2)
        values["numeroMesa"] = backoffice::padTableNumber(seed.numeroMesa).toStdString();
    Json &order = state.addOrcamento(values);
    const qint64 id = backoffice::intOf(order, "id");
    qint64 sequence = 0;
    for (const auto &[price, quantity] : seed.items) {
        // Filling an empty object from the shape gives the base record, and the lines below then
        // set the fields that matter here.
        Json item = backoffice::orcamentoItemShape().fill(Json::object());
        // The new id is worked out from the list itself, so each item must be pushed before the
        // next one asks.
        item["id"] = backoffice::State::nextId(state.itens);
        item["orcamentoId"] = id;
        // Counts from 1 within this order: two seeded items get 1 and 2 and are described as "ITEM
        // 1" and "ITEM 2".
        item["sequencia"] = ++sequence;
        item["produtoId"] = 101;
        item["unidadeId"] = 1;
        item["descricao"] = "ITEM " + std::to_string(sequence);
        item["valorUnitario"] = price;
        item["quantidade"] = quantity;
        // The sale price equals the unit price, in line with the zero extras, discount and
        // surcharge below.
        item["precoVenda"] = price;
        item["valorAdicionais"] = 0.0;
        item["valorDesconto"] = 0.0;
        item["valorAcrescimo"] = 0.0;
        item["impresso"] = true;
        item["cancelado"] = false;
        item["tipoPreco"] = "V";
        state.itens.push_back(item);
    }
    // Payments have their own count, so the first is 1 however many items there are.
    qint64 paymentSequence = 0;
    for (const auto &[title, value] : seed.payments) {
        Json payment = backoffice::orcamentoPagShape().fill(Json::object());
        payment["id"] = backoffice::State::nextId(state.pagamentos);
        payment["orcamentoId"] = id;
        payment["sequencia"] = ++paymentSequence;
        // Due today at midnight: the date text with a fixed time appended.
        payment["vencimento"]
            = QString(backoffice::todayText() + QStringLiteral("T00:00:00")).toStdString();
        payment["valorPago"] = value;
        payment["valorInformado"] = value;
        payment["tituloId"] = title;
        payment["funcionarioId"] = 7;
        state.pagamentos.push_back(payment);
    }
    // Must follow both loops, as rows pushed later would not be taken into account. The order was
    // added above, so the lookup by id is dereferenced without a check.
    state.recompute(*state.orcamento(id));
    return id;
}

const Json *storedOrder(backoffice::State &state, qint64 id)
{
    return state.orcamento(id);
}

} // namespace vn::test
