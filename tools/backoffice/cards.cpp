// Cards: new card numbers and card orders (the lists are the order lists).
#include "backoffice/routes.h"

namespace backoffice {

// Tells a card body from the other bodies by which keys are present; the values are not looked at,
// so a null "tempoAtendimento" still counts. A body that is not an object gives false before any
// key is tested.
bool isCardBody(const Json &body)
{
    // The card body carries "tempoAtendimento" and none of the order record's own keys; the
    // order creation body carries "observacoes".
    return body.is_object() && body.contains("tempoAtendimento") && !body.contains("observacoes")
        && !body.contains("valorProdutos") && !body.contains("guid");
}

Reply createCard(State &state, const Request &r, std::optional<qint64> reservedNumber)
{
    static const Shape shape = Shape::body(
        "tipoPedido:i! situacao:i valorBruto:r valorInformado:r valorLiquido:r valorDesconto:r "
        "valorAcrescimo:r valorPago:r movimentoId:i planoPagamentoId:i numeroMesa:t! empresaId:i "
        "clienteId:i entregaTelefoneCliente:t situacaoBloqueio:i percentualTaxaServico:r "
        "clienteNome:t tipoMovimentacaoId:i vendedorId:i dataEmissao:t tempoAtendimento:t "
        "horaEmissao:t clienteSemCadastro:b taxaServico:r");
    if (auto bad = badBody(r, shape))
        return *bad;
    const Json &b = r.json;
    if (intOf(b, "tipoPedido") != 4)
        return Reply::error(400, QStringLiteral("Uma comanda tem tipoPedido 4"));
    bool ok = false;
    // The card number arrives as text: " 12 " is read as 12, while "12a", "0" and "-3" all end in
    // the 400 below.
    const qint64 number = textOf(b, "numeroMesa").trimmed().toLongLong(&ok);
    if (!ok || number <= 0)
        return Reply::error(400, QStringLiteral("Número da comanda inválido"));
    // Compared as numbers, so "007" in the body agrees with 7 in the path. Without a reserved
    // number this check is skipped.
    if (reservedNumber && *reservedNumber != number)
        return Reply::error(400, QStringLiteral("O número do caminho não corresponde ao do corpo"));
    if (openOrderByNumber(state, 4, number))
        return Reply::error(
            400, QStringLiteral("Já existe uma comanda aberta com o número %1").arg(number));

    // Only the listed keys are taken from the body. The amounts, "situacao", "situacaoBloqueio"
    // and "percentualTaxaServico" pass the shape check but are replaced by fixed values or
    // dropped, so a client cannot open a card with totals of its own.
    Json values = Json::object();
    for (const char *key : { "movimentoId", "planoPagamentoId", "numeroMesa", "empresaId",
             "clienteId", "entregaTelefoneCliente", "clienteNome", "tipoMovimentacaoId",
             "vendedorId", "horaEmissao", "clienteSemCadastro" })
        values[key] = b[key];
    values["tipoPedido"] = 4;
    values["situacao"] = 1;
    values["situacaoBloqueio"] = 1;
    values["percentualTaxaServico"] = 0.0;
    values["impresso"] = false;
    values["observacoes"] = "";
    values["dataEmissao"] = normaliseDateTime(textOf(b, "dataEmissao")).toStdString();
    // Released only after every check has passed, so a refused request keeps its reservation. From
    // here the open order itself keeps the number taken.
    state.comandasReservadas.remove(number);
    return Reply::data(Json::array({ state.addOrcamento(values) }));
}

// The handler holds a reference to the state, so the state must outlive the router.
void addCardRoutes(Router &router, State &state)
{
    // CD4: reserves the next number that no open card and no reservation holds.
    router.add(
        "POST", QStringLiteral("/mobile/gerarNumeroNovaComanda"), [&state](const Request &r) {
            static const Shape shape = Shape::body("empresaId:i");
            if (auto bad = badBody(r, shape))
                return *bad;
            // With proximaComanda at 7, an open card 7 and a reservation on 8, the loop stops at
            // 9; 9 is reserved and the next search starts at 10.
            qint64 number = state.proximaComanda;
            while (openOrderByNumber(state, 4, number) || state.comandasReservadas.contains(number))
                ++number;
            state.comandasReservadas.insert(number);
            state.proximaComanda = number + 1;
            return Reply::data(Json::array(
                { Json { { "numeroComanda", QString::number(number).toStdString() } } }));
        });
}

} // namespace backoffice
