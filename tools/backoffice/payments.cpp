// Payments, billing, discount and surcharge, payment titles and cash movements.
#include "backoffice/routes.h"

namespace backoffice {

namespace {

// The order of a request path "{id}", refused when it is billed.
Json *openForPayment(State &state, const Request &r, Reply *failure, const char *bodyKey = nullptr,
    const Shape *body = nullptr)
{
    // A null from pathOrder passes straight through. Callers return *failure whenever they get
    // null here, so a refusal has to leave its reply there before returning.
    Json *order = pathOrder(state, r, failure, bodyKey, body);
    // The value 2 is what the faturar route writes. Because the handlers that change payments,
    // discount or surcharge get their order through this function, billing freezes all of these,
    // and a second billing is refused as well.
    if (order && intOf(*order, "situacao") == 2) {
        *failure = Reply::error(
            400, QStringLiteral("Orçamento %1 já faturado").arg(intOf(*order, "id")));
        return nullptr;
    }
    return order;
}

// B5, B6: the amount comes as text, as typed ("10,00") or computed ("8.0").
Reply setAdjustment(State &state, const Request &r, const char *field)
{
    static const Shape shape = Shape::body("empresaId:i funcionarioId:i descontoAcrescimo:t!");
    Reply failure;
    Json *order = openForPayment(state, r, &failure, nullptr, &shape);
    if (!order)
        return failure;
    // A text that does not parse and a negative amount get the same 400. Zero passes, so sending
    // "0" is the way to take a discount or surcharge off again.
    const auto amount = Amount::parse(textOf(r.json, "descontoAcrescimo"));
    if (!amount || *amount < Amount())
        return Reply::error(
            400, QStringLiteral("Valor inválido: %1").arg(textOf(r.json, "descontoAcrescimo")));
    // The field arrives as a C string, so it is wrapped in std::string to compare the text and not
    // the pointers. Only the discount has a ceiling: with products worth 50,00 a discount of 50,00
    // is accepted and 50,01 refused, while a surcharge of 60,00 goes through.
    if (std::string(field) == "valorDesconto"
        && *amount > Amount::fromJson((*order)["valorProdutos"]))
        return Reply::error(
            400, QStringLiteral("O desconto não pode ser maior que o valor dos produtos"));
    (*order)[field] = amount->rounded().toJson();
    // Must run after the field is written and before the order is copied into the reply, so that
    // the client receives the recomputed order.
    state.recompute(*order);
    return Reply::data(Json::array({ *order }));
}

// Gives the number, or an empty optional with a 400 already in *failure. A missing parameter and
// one that is not a number are refused alike; the message quotes the raw text, which is empty when
// the parameter is missing.
std::optional<qint64> requiredNumber(const Request &r, QStringView key, Reply *failure)
{
    const auto n = r.queryNumber(key);
    if (!n)
        *failure = Reply::error(400,
            QStringLiteral("Parâmetro %1 inválido: %2")
                .arg(key, r.queryValue(key).value_or(QString())));
    return n;
}

} // namespace

// The handlers keep a reference to state, not a copy, so state must outlive the router. Order
// pointers obtained inside a handler point into that same state, and changes through them are
// changes to the stored record.
void addPaymentRoutes(Router &router, State &state)
{
    // B1
    router.add("POST", QStringLiteral("/vendas/venda/{id}/pagamento"), [&state](const Request &r) {
        static const Shape shape = Shape::body("vencimento:t valorPago:r! valorInformado:r! "
                                               "tituloId:i! funcionarioId:i orcamentoId:i! "
                                               "planoPagamentoId:i");
        Reply failure;
        Json *order = openForPayment(state, r, &failure, "orcamentoId", &shape);
        if (!order)
            return failure;
        const qint64 orderId = intOf(*order, "id");
        // An inactive title is answered exactly like an unknown one, so a title dropped from the
        // titulo list cannot be used for new payments either.
        const Json *title = State::find(state.titulos, intOf(r.json, "tituloId"));
        if (!title || boolOf(*title, "inativo"))
            return Reply::error(
                400, QStringLiteral("Título %1 não encontrado").arg(intOf(r.json, "tituloId")));
        // Zero is refused along with negative values.
        if (Amount::fromJson(r.json["valorPago"]) <= Amount())
            return Reply::error(400, QStringLiteral("Valor do pagamento inválido"));
        const QString due = textOf(r.json, "vencimento");
        // Filling the shape from an empty object gives the record its full set of fields first;
        // the assignments below then replace the ones known here.
        Json payment = orcamentoPagShape().fill(Json::object());
        payment["id"] = State::nextId(state.pagamentos);
        payment["orcamentoId"] = orderId;
        // Counted before the payment is stored, hence the plus one: with two payments already on
        // the order the new one gets 3.
        payment["sequencia"] = qint64(state.paymentsOf(orderId).size()) + 1;
        // Ten characters are taken as a bare date and given midnight, so "2030-05-31" becomes
        // "2030-05-31T00:00:00". Other lengths, the empty text included, go through
        // normaliseDateTime.
        payment["vencimento"]
            = (due.size() == 10 ? due + QStringLiteral("T00:00:00") : normaliseDateTime(due))
                  .toStdString();
        payment["valorPago"] = Amount::fromJson(r.json["valorPago"]).toJson();
        payment["valorInformado"] = Amount::fromJson(r.json["valorInformado"]).toJson();
        payment["tituloId"] = r.json["tituloId"];
        payment["funcionarioId"] = r.json["funcionarioId"];
        // The payment joins the list before recompute runs, so whatever is derived from the
        // order's payments takes it into account. The delete route keeps the same order: change
        // the list, then recompute.
        state.pagamentos.push_back(payment);
        state.recompute(*state.orcamento(orderId));
        return Reply::data(Json::array({ payment }));
    });

    // B2
    router.add("GET", QStringLiteral("/vendas/venda/{id}/pagamento"), [&state](const Request &r) {
        Reply failure;
        const Json *order = pathOrder(state, r, &failure);
        return order ? Reply::data(listOf(state.paymentsOf(intOf(*order, "id")))) : failure;
    });

    // B3
    router.add("DELETE", QStringLiteral("/vendas/venda/{id}/pagamento/{pagamento}"),
        [&state](const Request &r) {
            Reply failure;
            Json *order = openForPayment(state, r, &failure);
            if (!order)
                return failure;
            // A path id that is missing or not a number becomes -1 and normally ends in the 404
            // below, which then shows -1.
            const qint64 paymentId = r.idParam(QStringLiteral("pagamento")).value_or(-1);
            // The underlying array is taken by reference so that the entry can be erased in place
            // through its iterator.
            auto &list = state.pagamentos.get_ref<Json::array_t &>();
            for (auto it = list.begin(); it != list.end(); ++it) {
                // Both ids must agree; otherwise a payment of another order could be removed
                // through this order's path, and the wrong order would be recomputed.
                if (intOf(*it, "id") == paymentId
                    && intOf(*it, "orcamentoId") == intOf(*order, "id")) {
                    // Erasing invalidates the iterator, so the handler leaves the loop by
                    // returning and never advances it.
                    list.erase(it);
                    state.recompute(*order);
                    return Reply::noContent();
                }
            }
            return Reply::error(404, QStringLiteral("Pagamento %1 não encontrado").arg(paymentId));
        });

    // B4: billed, whatever remains to be paid.
    router.add("POST", QStringLiteral("/vendas/venda/{id}/faturar"), [&state](const Request &r) {
        static const Shape shape = Shape::body("orcamentoId:i! faturadorId:i empresaId:i");
        Reply failure;
        // An order already billed stops here with a 400, so the billing date, time and biller are
        // written once and a repeated request cannot overwrite them.
        Json *order = openForPayment(state, r, &failure, "orcamentoId", &shape);
        if (!order)
            return failure;
        (*order)["situacao"] = 2;
        (*order)["dataFaturamento"] = nowDateTimeText().toStdString();
        (*order)["horaFaturamento"] = nowTimeText().toStdString();
        (*order)["faturadorId"] = r.json["faturadorId"];
        return Reply::data(Json::array({ *order }));
    });

    // This route and the next share setAdjustment; the field name passed in decides what is
    // written and whether the ceiling applies.
    router.add("POST", QStringLiteral("/vendas/venda/{id}/atualizarDesconto"),
        [&state](const Request &r) { return setAdjustment(state, r, "valorDesconto"); });
    router.add("POST", QStringLiteral("/vendas/venda/{id}/atualizarAcrescimo"),
        [&state](const Request &r) { return setAdjustment(state, r, "valorAcrescimo"); });

    // T1: the active titles, in button order.
    router.add("GET", QStringLiteral("/financeiro/titulo"), [&state](const Request &) {
        // Nothing is sorted here: the titles go out in the order in which state.titulos holds
        // them.
        Json list = Json::array();
        for (const Json &t : state.titulos) {
            if (!boolOf(t, "inativo"))
                list.push_back(t);
        }
        return Reply::data(list);
    });

    // O3: the open movement of a company, employee and account ("null" is refused).
    router.add(
        "GET", QStringLiteral("/financeiro/movimento/movimentoAberto"), [&state](const Request &r) {
            Reply failure;
            const auto company = requiredNumber(r, u"EmpresaId", &failure);
            // Each step runs only when the one before gave a number, so failure describes the
            // first bad parameter. With a good EmpresaId and "null" as FuncionarioId, the reply
            // names FuncionarioId and ContaCorrenteId is not looked at.
            const auto employee
                = company ? requiredNumber(r, u"FuncionarioId", &failure) : std::nullopt;
            const auto account
                = employee ? requiredNumber(r, u"ContaCorrenteId", &failure) : std::nullopt;
            // Testing the last value is enough, since it is empty whenever an earlier one was.
            if (!account)
                return failure;
            Json list = Json::array();
            for (const Json &m : state.movimentos) {
                // Open means situacao 1 and no closing date. Reading the date with a null default
                // makes a record without that key count the same as one holding null.
                if (intOf(m, "situacao") == 1 && m.value("dataFechamento", Json()).is_null()
                    && intOf(m, "empresaId") == *company
                    && intOf(m, "funcionarioAberturaId") == *employee
                    && intOf(m, "contaCorrenteId") == *account)
                    list.push_back(m);
            }
            return Reply::data(list);
        });

    // CK1
    router.add("GET", QStringLiteral("/financeiro/movimento"), [&state](const Request &r) {
        Reply failure;
        const auto employee = requiredNumber(r, u"Funcionario", &failure);
        if (!employee)
            return failure;
        Json list = Json::array();
        // Unlike movimentoAberto, this list has no test on situacao or closing date, so closed
        // movements of the employee are included.
        for (const Json &m : state.movimentos) {
            if (intOf(m, "funcionarioAberturaId") == *employee)
                list.push_back(m);
        }
        return Reply::data(list);
    });
}

} // namespace backoffice
