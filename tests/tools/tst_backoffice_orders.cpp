// Orders, tables, cards and payments on the back-office, driven over real HTTP as the terminal
// drives them.
#include "support/backoffice_fixture.h"

#include <QDate>
#include <QtTest>

using backoffice::Json;
using vn::test::BackofficeFixture;
using vn::test::HttpClient;

namespace {

// Read once at program start, so request bodies and expected values share the same date throughout
// a run.
const QString kToday = QDate::currentDate().toString(Qt::ISODate);

// The suffix brings its own separator: "T13:05:09" for the form in replies, " 09:05:01.250" for
// the form in item bodies.
std::string todayWith(const char *suffix)
{
    return QString(kToday + QString::fromLatin1(suffix)).toStdString();
}

// The keys with which both creation bodies begin.
void putOpening(Json &b, qint64 kind, qint64 movement, const QString &number)
{
    // The tests use 5 for tables, 4 for cards and 2 for counter orders.
    b["tipoPedido"] = kind;
    b["situacao"] = 1;
    for (const char *key : { "valorBruto", "valorInformado", "valorLiquido", "valorDesconto",
             "valorAcrescimo", "valorPago" })
        b[key] = 0;
    b["movimentoId"] = movement;
    b["planoPagamentoId"] = 1;
    // Text, so that leading zeros survive: "021" stays "021". strictBodies() shows that a number
    // is refused here.
    b["numeroMesa"] = number.toStdString();
}

// The terminal's order creation body, 31 keys in its order.
Json createBody(qint64 kind, const QString &number)
{
    Json b = Json::object();
    b["observacoes"] = "";
    // 5 is the id of the open cash movement that tableOrderLife() reads before it creates its
    // order.
    putOpening(b, kind, 5, number);
    // A counter order has no table, so the key is removed rather than sent empty, which leaves 30
    // keys.
    if (kind == 2)
        b.erase("numeroMesa");
    b["empresaId"] = 1;
    b["clienteId"] = 1;
    b["situacaoBloqueio"] = 1;
    b["percentualTaxaServico"] = 0;
    b["clienteNome"] = "CONSUMIDOR FINAL";
    // The key has to be present even when there is no value; strictBodies() has a body without it
    // refused.
    b["clienteCNPJCPF"] = nullptr;
    b["tipoMovimentacaoId"] = 1;
    b["vendedorId"] = 4;
    // The fraction is dropped, not rounded: the order reads back with 13:05:09.
    b["dataEmissao"] = todayWith("T13:05:09.512348");
    for (const char *key : { "entregaTelefoneCliente", "entregaBairro", "entregaCidadeId",
             "entregaLogradouro", "entregaNumero", "entregaUF" })
        b[key] = nullptr;
    b["tempoAtendimento"] = "00h:00m";
    b["horaEmissao"] = "13:05";
    b["clienteSemCadastro"] = false;
    b["taxaServico"] = 0;
    return b;
}

// The terminal's card body, 24 keys in its order.
Json cardBody(const QString &number, const QString &name)
{
    Json b = Json::object();
    putOpening(b, 4, 1, number);
    b["empresaId"] = 1;
    b["clienteId"] = 1;
    b["entregaTelefoneCliente"] = "";
    b["situacaoBloqueio"] = 1;
    b["percentualTaxaServico"] = 0;
    b["clienteNome"] = name.toStdString();
    b["tipoMovimentacaoId"] = 1;
    b["vendedorId"] = 4;
    b["dataEmissao"] = todayWith("T14:00:00.100");
    b["tempoAtendimento"] = "00h:00m";
    b["horaEmissao"] = "14:00";
    // True for any name other than the default customer's, so a card for MARIA is marked as a
    // customer without registration.
    b["clienteSemCadastro"] = name != u"CONSUMIDOR FINAL";
    b["taxaServico"] = 10.0;
    return b;
}

// Builds one order line without a total, because the server works out the amounts from price and
// quantity. Callers change or remove single keys for the special cases.
Json itemBody(
    qint64 orderId, qint64 productId, const char *description, double price, double quantity)
{
    Json b = Json::object();
    // Sent with a space and a fraction of a second; it must come back as "T09:05:01".
    b["data"] = todayWith(" 09:05:01.250");
    // Sent without leading zeros on purpose of the format: "9:5" must come back as "09:05".
    b["hora"] = "9:5";
    b["orcamentoId"] = orderId;
    b["descricao"] = description;
    b["produtoId"] = productId;
    b["unidadeId"] = 1;
    b["tipoMovimentacaoId"] = 1;
    b["valorUnitario"] = price;
    b["quantidade"] = quantity;
    b["funcionarioId"] = 4;
    b["tipoPreco"] = "V";
    b["observacao"] = nullptr;
    return b;
}

// The paid and the informed value are the same here. A sum above what is due is therefore recorded
// in full and shows up as change on the order.
Json paymentBody(qint64 orderId, qint64 titleId, double value)
{
    return Json { { "vencimento", kToday.toStdString() }, { "valorPago", value },
        { "valorInformado", value }, { "tituloId", titleId }, { "funcionarioId", 4 },
        { "orcamentoId", orderId }, { "planoPagamentoId", 1 } };
}

} // namespace

// Each test starts from a reset server and is a chain of requests in which later steps rely on
// what earlier ones left. Orders with fixed ids, such as 1001 on table 3 and 1002 on table 7, come
// from the starting data. After a write, the tests usually read the order again to see what was
// stored.
class TestBackofficeOrders : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so changes made by one never reach another.
    void init()
    {
        QVERIFY2(m_fixture.reset().isEmpty(), qPrintable(m_fixture.problem()));
        m_http.setToken(m_fixture.token(QStringLiteral("ana")));
    }

    void tableOrderLife()
    {
        // The cash movement, then a new order for the free table 21.
        QCOMPARE(
            get("/financeiro/movimento/"
                "movimentoAberto?EmpresaId=1&FuncionarioId=4&ContaCorrenteId=2")["data"][0]["id"],
            Json(5));
        // The query says 21 while the order is created with "021"; the same query finds it
        // afterwards, so table numbers are matched without their leading zeros.
        QCOMPARE(get("/vendas/venda?TipoPedido=5&NumeroMesa=21&Situacao=1")["data"], Json::array());
        const Json created = post("/vendas/venda", createBody(5, QStringLiteral("021")));
        const Json order = created["data"][0];
        const qint64 id = order["id"].get<qint64>();
        QCOMPARE(order["numeroMesa"], Json("021"));
        QCOMPARE(order["situacaoBloqueio"], Json(1));
        QCOMPARE(order["dataEmissao"], Json(todayWith("T13:05:09")));
        QCOMPARE(order.size(), size_t(56));
        QCOMPARE(
            get("/vendas/venda?TipoPedido=5&NumeroMesa=21&Situacao=1")["data"][0]["id"], Json(id));

        // Items: additionals priced once, weighed quantity rounded to the cent.
        Json withExtras = itemBody(id, 201, "PRATO EXECUTIVO FRANGO GRELHADO", 32.9, 1.0);
        // The item has no id before it is posted, so orcamentoItemId is filled with the order's
        // id. Two units of this additional cost 10.00.
        withExtras["listaAdicionais"] = Json::array(
            { Json { { "orcamentoItemId", id }, { "adicionalId", 1 }, { "quantidade", 2.0 } } });
        QCOMPARE(send("POST", "/vendas/venda/%1/item", id, withExtras).status, 200);
        QCOMPARE(send("POST", "/vendas/venda/%1/item", id,
                     itemBody(id, 105, "CERVEJA PILSEN 600ML", 14.9, 2.0))
                     .status,
            200);
        Json weighed = itemBody(id, 204, "COMIDA A QUILO", 69.9, 0.486);
        weighed["unidadeId"] = 2;
        QCOMPARE(send("POST", "/vendas/venda/%1/item", id, weighed).status, 200);
        // 32.90 plus 10.00 for the additional, 2 x 14.90 = 29.80, and 69.90 x 0.486 = 33.9714,
        // rounded to 33.97, make 106.67.
        QCOMPARE(orderOf(id)["valorLiquido"], Json(106.67));
        // The pattern has %1 in the path and in the query; send() fills both with the same id.
        QCOMPARE(send("POST", "/vendas/venda/%1/confirmarProducao?orcamentoId=%1", id,
                     Json { { "orcamentoId", id } })
                     .status,
            200);

        const Json items = get(QStringLiteral("/vendas/venda/%1/item").arg(id))["data"];
        QCOMPARE(items.size(), size_t(3));
        QCOMPARE(items[0]["valorAdicionais"], Json(10.0));
        // Set by the production confirmation just before, so the items have to be read after it.
        QCOMPARE(items[0]["impresso"], Json(true));
        QCOMPARE(items[0]["data"], Json(todayWith("T09:05:01")));
        QCOMPARE(items[0]["hora"], Json("09:05"));
        const qint64 firstItem = items[0]["id"].get<qint64>();
        const auto extras
            = m_http.get(QStringLiteral("/vendas/venda/%1/item/%2/adicional?OrcamentoItemId=%2")
                             .arg(id)
                             .arg(firstItem));
        // Looks at the raw text, because Json equality would accept 2 in place of 2.0.
        QVERIFY2(
            extras.body.contains(R"("quantidade":2.0,"valorTotal":10.0)"), extras.body.constData());
        QCOMPARE(extras.json()["data"][0]["adicional"]["descricao"], Json("ARROZ EXTRA"));

        // Cancelling an item keeps it, marked, and takes it off the totals.
        const qint64 beer = items[1]["id"].get<qint64>();
        QCOMPARE(
            m_http.del(QStringLiteral("/vendas/venda/%1/item/%2").arg(id).arg(beer)).status, 204);
        // The cancelled beer is still at index 1: the list keeps its place.
        const Json cancelled = get(QStringLiteral("/vendas/venda/%1/item").arg(id))["data"][1];
        QCOMPARE(cancelled["cancelado"], Json(true));
        QCOMPARE(cancelled["funcionarioCancelamentoId"], Json(4));
        // 106.67 less the 29.80 of the two beers.
        QCOMPARE(orderOf(id)["valorLiquido"], Json(76.87));

        // Closing: locked, still in progress, service charge added; no more items.
        QCOMPARE(
            post("/mobile/21/solicitarFechamento",
                Json { { "incluirTaxaServico", true }, { "tipoPedido", 5 }, { "numeroMesa", "021" },
                    { "empresaId", 1 } })["data"][0]["situacaoBloqueio"],
            Json(2));
        const Json grid
            = get("/v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=30&Skip=0")["data"];
        // The list is sorted by ascending id, so the order just created is the last one. This
        // holds only while all open tables fit within Top=30.
        QCOMPARE(grid.back()["id"], Json(id));
        QCOMPARE(grid.back()["situacao"], Json(1));
        // Ten per cent of 76.87 is 7.687, rounded to 7.69.
        QCOMPARE(grid.back()["taxaServico"], Json(7.69));
        // 76.87 plus the service charge of 7.69.
        QCOMPARE(grid.back()["valorLiquido"], Json(84.56));
        // The body has the same shape as the accepted ones, so the refusal comes from the lock set
        // by closing.
        QCOMPARE(send("POST", "/vendas/venda/%1/item", id, itemBody(id, 101, "X", 6.5, 1.0)).status,
            400);

        // Checkout: a discount typed with a comma, two payments that add up exactly, billing.
        QCOMPARE(send("POST", "/vendas/venda/%1/atualizarDesconto", id,
                     Json { { "empresaId", 1 }, { "funcionarioId", 4 },
                         { "descontoAcrescimo", "4,56" } })
                     .status,
            200);
        // 84.56 less the discount of 4.56, typed as "4,56".
        QCOMPARE(orderOf(id)["valorLiquido"], Json(80.0));
        // The percentage is taken of the items alone: 4.56 / 76.87 is 5.93%. Taken of 84.56, with
        // the service charge, it would be 5.39%.
        QCOMPARE(orderOf(id)["percentualDesconto"], Json(5.93));
        QCOMPARE(
            send("POST", "/vendas/venda/%1/pagamento", id, paymentBody(id, 1, 50.0)).status, 200);
        const Json pix = send("POST", "/vendas/venda/%1/pagamento", id, paymentBody(id, 4, 30.0))
                             .json()["data"][0];
        // The due date is sent as a bare date and comes back with midnight added.
        QCOMPARE(pix["vencimento"], Json(todayWith("T00:00:00")));
        // 50.00 and 30.00 cover the 80.00 exactly.
        QCOMPARE(orderOf(id)["valorPago"], orderOf(id)["valorLiquido"]);
        QCOMPARE(m_http
                     .del(QStringLiteral("/vendas/venda/%1/pagamento/%2")
                              .arg(id)
                              .arg(pix["id"].get<qint64>()))
                     .status,
            204);
        // Only the payment of 50.00 is left, which the change worked out below depends on.
        QCOMPARE(
            get(QStringLiteral("/vendas/venda/%1/pagamento").arg(id))["data"].size(), size_t(1));
        send("POST", "/vendas/venda/%1/pagamento", id, paymentBody(id, 4, 40.0));
        // 50.00 plus 40.00 is 90.00 paid against 80.00 due, so 10.00 is change.
        QCOMPARE(orderOf(id)["valorTroco"], Json(10.0));
        QCOMPARE(send("POST", "/vendas/venda/%1/faturar", id,
                     Json { { "orcamentoId", id }, { "faturadorId", 4 }, { "empresaId", 1 } })
                     .status,
            200);
        QCOMPARE(orderOf(id)["situacao"], Json(2));
        // A billed order takes no further payment, not even a small one.
        QCOMPARE(
            send("POST", "/vendas/venda/%1/pagamento", id, paymentBody(id, 1, 1.0)).status, 400);

        // The history of billed tables, with the number typed and emptied again, and a date-time.
        const QString history = QStringLiteral("/v2/vendas/"
                                               "venda?Situacao=2&TipoPedido=5&Sort=id:asc&Skip=0&"
                                               "NumeroMesa=%1&DataInicial=%2&DataFinal=%3");
        // Today is given as both ends and the order is still found, so an end date without a time
        // covers that day.
        QCOMPARE(get(history.arg(QStringLiteral("21"), kToday, kToday))["data"][0]["id"], Json(id));
        // The empty QString leaves "NumeroMesa=" in the query, which must not restrict the list.
        QCOMPARE(ids(get(history.arg(QString(), kToday, kToday))["data"]),
            (QList<qint64> { 1004, 1005, id }));
        // %20 is the encoded space between date and time. The three-argument arg() fills all
        // markers in one pass, so a percent sign inside a value is not taken for another marker.
        QCOMPARE(ids(get(history.arg(QString(), kToday + QStringLiteral("%2000:00:00.000"),
                     kToday + QStringLiteral("%2023:59:59.000")))["data"]),
            (QList<qint64> { 1004, 1005, id }));
    }

    // Each body has one thing wrong with it. The last column is the text that the 400 answer must
    // contain, in most rows the key at fault.
    void strictBodies_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("named");
        Json numeric = createBody(5, QStringLiteral("021"));
        numeric["numeroMesa"] = 21;
        QTest::newRow("numeroMesa as a number")
            << QByteArray("POST") << QStringLiteral("/vendas/venda")
            << QByteArray::fromStdString(numeric.dump()) << QByteArray("numeroMesa");
        // Swaps one key for the spelling used in customer records. The answer has to name the key
        // that is missing, not the one sent in its place.
        Json recordSpelling = createBody(5, QStringLiteral("021"));
        recordSpelling.erase("clienteCNPJCPF");
        recordSpelling["clienteCnpjCpf"] = nullptr;
        QTest::newRow("record spelling of clienteCNPJCPF")
            << QByteArray("POST") << QStringLiteral("/vendas/venda")
            << QByteArray::fromStdString(recordSpelling.dump()) << QByteArray("clienteCNPJCPF");
        Json noQuantity = itemBody(1001, 101, "X", 6.5, 1.0);
        noQuantity.erase("quantidade");
        QTest::newRow("item without quantity")
            << QByteArray("POST") << QStringLiteral("/vendas/venda/1001/item")
            << QByteArray::fromStdString(noQuantity.dump()) << QByteArray("quantidade");
        // An update may carry only some of the order's keys, so nothing is missing here and the
        // unknown key itself is what gets named.
        QTest::newRow("order key misspelt")
            << QByteArray("PUT") << QStringLiteral("/vendas/venda/1001")
            << QByteArray(R"({"id":1001,"entregaUf":"RO"})") << QByteArray("entregaUf");
        // The discount is text, as in "4,56", so even the plain number 5 is refused.
        QTest::newRow("discount as a number")
            << QByteArray("POST") << QStringLiteral("/vendas/venda/1001/atualizarDesconto")
            << QByteArray(R"({"empresaId":1,"funcionarioId":4,"descontoAcrescimo":5})")
            << QByteArray("descontoAcrescimo");
        QTest::newRow("not JSON") << QByteArray("POST")
                                  << QStringLiteral("/vendas/venda/1001/reabrir")
                                  << QByteArray("id=1001") << QByteArray("JSON");
    }

    void strictBodies()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, named);
        // Sends the bytes as they are, because the last row is not JSON and could not be built as
        // a Json value. The content type is therefore given by hand.
        const auto reply
            = m_http.send(method, path, body, {}, { { "Content-Type", "application/json" } });
        QCOMPARE(reply.status, 400);
        QVERIFY2(reply.body.contains(named), reply.body.constData());
    }

    void orderUpdatesAndCustomer()
    {
        // The record read from the server is used as the update body, so all the keys of a reply
        // must also be accepted in a request.
        Json whole = orderOf(1001);
        whole["observacoes"] = "SEM GELO";
        whole["valorLiquido"] = 0.01; // server-computed amounts are not taken from the body
        QCOMPARE(m_http.put(QStringLiteral("/vendas/venda/1001"), whole)
                     .json()["data"][0]["observacoes"],
            Json("SEM GELO"));
        // The path already names the order, so the id in the body is optional.
        whole.erase("id");
        whole["clienteNome"] = "VISITANTE";
        whole["entregaUF"] = "AM";
        QCOMPARE(m_http.put(QStringLiteral("/vendas/venda/1001"), whole).status, 200);
        QCOMPARE(orderOf(1001)["clienteNome"], Json("VISITANTE"));
        QCOMPARE(orderOf(1001)["entregaUF"], Json("AM"));
        // Both updates carried 0.01 and the amount is still 13.00.
        QCOMPARE(orderOf(1001)["valorLiquido"], Json(13.0));
        QCOMPARE(send("POST", "/vendas/venda/%1/alterarCliente", 1001,
                     Json { { "clienteId", 12 }, { "orcamentoId", 1001 } })
                     .status,
            200);
        // Choosing customer 12 replaces the name typed in the update before.
        QCOMPARE(orderOf(1001)["clienteNome"], Json("PADARIA PÃO DOURADO LTDA"));

        // Parked counter orders, the one-order read without envelope, reopen refused by a note.
        QCOMPARE(ids(get(QStringLiteral(
                     "/v2/vendas/venda?Top=100&TipoPedido=2&DataInicial=%1&DataFinal=%1")
                             .arg(kToday))["data"]),
            (QList<qint64> { 1020, 1021, 1022 }));
        const auto single = m_http.get(QStringLiteral("/v2/vendas/venda/1021"));
        QCOMPARE(single.json()["id"], Json(1021));
        // This route returns the order itself, with no data key around it, which is why orderOf()
        // uses the parsed body directly.
        QVERIFY(!single.json().contains("data"));
        QCOMPARE(
            send("POST", "/vendas/venda/%1/reabrir", 1004, Json { { "id", 1004 } }).status, 400);
        QCOMPARE(send("POST", "/vendas/venda/%1/reabrir", 1005, Json { { "id", 1005 } }).status,
            200); // only a cancelled note
        // Reopening puts the billed order back in progress, from situacao 2 to 1.
        QCOMPARE(orderOf(1005)["situacao"], Json(1));
    }

    void reopenCancelAndMovement()
    {
        // Table 12 is closing: reopened, the service charge goes.
        QCOMPARE(orderOf(1003)["taxaServico"], Json(10.46));
        QCOMPARE(post("/mobile/12/solicitarReabertura",
                     Json { { "numeroMesa", "012" },
                         { "tipoPedido", 5 } })["data"][0]["situacaoBloqueio"],
            Json(1));
        // The amount without the service charge of 10.46, which is ten per cent of it.
        QCOMPARE(orderOf(1003)["valorLiquido"], Json(104.6));
        // Table 40 has no open order, so there is nothing to close.
        QCOMPARE(m_http
                     .post(QStringLiteral("/mobile/40/solicitarFechamento"),
                         Json { { "incluirTaxaServico", true }, { "tipoPedido", 5 },
                             { "numeroMesa", "040" }, { "empresaId", 1 } })
                     .status,
            404);

        // Without a closing report the close still locks table 3, then fails saying why.
        m_fixture.server().state().closingReportConfigured = false;
        // The status is kept along with the body because this request is expected to do part of
        // its work and still fail.
        const auto unprinted = m_http.post(QStringLiteral("/mobile/3/solicitarFechamento"),
            Json { { "incluirTaxaServico", true }, { "tipoPedido", 5 }, { "numeroMesa", "003" },
                { "empresaId", 1 } });
        QCOMPARE(unprinted.status, 400);
        QCOMPARE(unprinted.json()["Error"], Json("relatorio de fechamento não configurado"));
        // Locked in spite of the 400: a caller cannot take the error to mean that nothing changed.
        QCOMPARE(orderOf(1001)["situacaoBloqueio"], Json(2));

        // A counter sale closed for checkout, then a billed order cancelled and deleted.
        QCOMPARE(send("POST", "/vendas/venda/%1/confirmar", 1020,
                     Json { { "orcamentoId", 1020 }, { "vendedorId", 4 }, { "empresaId", 1 },
                         { "planoPagamentoId", 1 }, { "tituloId", 1 } })
                     .json()["data"][0]["situacaoBloqueio"],
            Json(2));
        // A billed order cannot be deleted directly. The same request succeeds two lines down,
        // once the order has been cancelled.
        QCOMPARE(m_http.del(QStringLiteral("/v2/vendas/venda/1012")).status, 400);
        QCOMPARE(m_http.post(QStringLiteral("/vendas/venda/1012/cancelar"), Json()).status, 200);
        QCOMPARE(m_http.del(QStringLiteral("/v2/vendas/venda/1012")).status, 204);
        QCOMPARE(m_http.get(QStringLiteral("/v2/vendas/venda/1012")).status, 404);

        // An employee without a default account asks with "null": a failure, not an empty list.
        QCOMPARE(m_http
                     .get(QStringLiteral(
                         "/financeiro/movimento/"
                         "movimentoAberto?EmpresaId=1&FuncionarioId=7&ContaCorrenteId=null"))
                     .status,
            400);
        QCOMPARE(get("/financeiro/movimento?Funcionario=4")["data"].size(), size_t(4));
    }

    // Moves one beer from table 7 to table 8, then joins tables 3 and 8 onto table 7. The totals
    // checked at the end depend on the move having been made first.
    void transferAndJoin()
    {
        // Half of table 7's beers to free table 8, which gets an order.
        // The item as the terminal sends it: its JSON with tax amounts added, the quantity to move,
        // without quantidadeSecundaria.
        Json beer = get("/vendas/venda/1002/item")["data"][1];
        // These keys are not part of the item as read. The request must be accepted with them
        // added, some written as 0.0 and others as a plain 0.
        for (const char *key : { "valorDespesas", "valorFrete", "valorSeguro", "valorServicos",
                 "valorProdutos", "valorNota", "valorTroco", "valorIcms", "valorPis", "valorCofins",
                 "valorIcmsDesonerado", "valorCreditoIcms", "valorIcmsUfDestino",
                 "valorIcmsUfRemetente" })
            beer[key] = 0.0;
        for (const char *key : { "baseIcms", "basePis", "aliquotaCreditoIcms", "baseIcmsSt" })
            beer[key] = 0;
        // The part to move. quantidade keeps the full 2, so the two values together say that one
        // beer stays behind.
        beer["qtdeTransferir"] = 1.0;
        beer.erase("quantidadeSecundaria");
        beer["baseCofins"] = 0;
        beer["observacao"] = "Transferido da mesa 7 - ";
        const Json moved = send("POST", "/vendas/venda/%1/transferirItensMesa", 1002,
            Json { { "mesaOrigemId", 1002 }, { "numeroMesaDestino", "8" }, { "usuarioId", 4 },
                { "empresaId", 1 }, { "listaItens", Json::array({ beer }) } })
                               .json()["data"][0];
        // The destination was sent as "8" and is stored with three digits.
        QCOMPARE(moved["numeroMesa"], Json("008"));
        QCOMPARE(moved["valorLiquido"], Json(14.9));
        const Json left = get("/vendas/venda/1002/item")["data"][1];
        // Two beers less the one moved; the line stays on table 7 and records the moved quantity
        // beside it.
        QCOMPARE(left["quantidade"], Json(1.0));
        QCOMPARE(left["qtdeTransferido"], Json(1.0));
        // The new order's line keeps the note that was written into the item sent.
        QCOMPARE(get(QStringLiteral("/vendas/venda/%1/item")
                         .arg(moved["id"].get<qint64>()))["data"][0]["observacao"],
            Json("Transferido da mesa 7 - "));

        // Tables 3 and 8 joined onto table 7.
        const double before = orderOf(1002)["valorLiquido"].get<double>();
        QCOMPARE(post("/vendas/venda/juncaoPedido",
                     Json { { "tipoPedido", 5 }, { "mesaDestino", 7 }, { "mesasOrigem", { 3, 8 } },
                         { "empresaId", 1 }, { "usuarioId", 4 } })["data"][0]["id"],
            Json(1002));
        // Adds the 13.00 of table 3 and the 14.90 that had gone to table 8. The value in before
        // was read after the transfer, so the moved beer is not counted twice. QCOMPARE allows for
        // the rounding of doubles.
        QCOMPARE(orderOf(1002)["valorLiquido"].get<double>(), before + 13.0 + 14.9);
        // After the join the source table has no open order and is free again.
        QCOMPARE(get("/vendas/venda?TipoPedido=5&NumeroMesa=3&Situacao=1")["data"], Json::array());
    }

    void cards()
    {
        // A reserved number, created by PUT; a typed number already open is refused.
        const Json number = post("/mobile/gerarNumeroNovaComanda",
            Json { { "empresaId", 1 } })["data"][0]["numeroComanda"];
        QCOMPARE(number, Json("100"));
        // The next number is 101 although no card 100 exists yet: asking for a number is enough to
        // use it up.
        QCOMPARE(post("/mobile/gerarNumeroNovaComanda",
                     Json { { "empresaId", 1 } })["data"][0]["numeroComanda"],
            Json("101"));
        // The last part of the path is the reserved card number, not an order id, and the request
        // creates the card.
        const auto created = m_http.put(QStringLiteral("/vendas/venda/100"),
            cardBody(QStringLiteral("100"), QStringLiteral("MARIA")));
        QCOMPARE(created.status, 200);
        QCOMPARE(created.json()["data"][0]["clienteSemCadastro"], Json(true));
        // A new card has nothing to pay, although its body carries a taxaServico of 10.0.
        QCOMPARE(created.json()["data"][0]["valorLiquido"], Json(0.0));
        // Card 15 is already open as order 1010, so a second one with that number must fail.
        const auto duplicate = m_http.post(QStringLiteral("/vendas/venda"),
            cardBody(QStringLiteral("015"), QStringLiteral("CONSUMIDOR FINAL")));
        QCOMPARE(duplicate.status, 400);
        QVERIFY(QString::fromStdString(duplicate.json()["Error"].get<std::string>())
                    .startsWith(u"Já existe"));
        // The card for MARIA is among the three; the refused duplicate must not be.
        QCOMPARE(
            ids(get("/v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=100")["data"]).size(),
            3);
        // Cards keep their number in numeroMesa, the same key as tables, so TipoPedido=4 is what
        // selects the card.
        QCOMPARE(
            get("/vendas/venda?NumeroMesa=15&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1")["data"][0]
                                                                                        ["id"],
            Json(1010));
    }

private:
    // Gives only the parsed body; where the status matters, the tests use m_http or send().
    Json get(const QString &path) { return m_http.get(path).json(); }
    Json get(const char *path) { return get(QString::fromLatin1(path)); }
    Json post(const char *path, const Json &body)
    {
        return m_http.post(QString::fromLatin1(path), body).json();
    }
    // Puts the id at every %1 of the pattern and returns the whole result, so the caller can check
    // the status or read the body.
    vn::test::HttpResult send(
        const char *method, const char *pathPattern, qint64 id, const Json &body)
    {
        return m_http.send(method, QString::fromLatin1(pathPattern).arg(id),
            QByteArray::fromStdString(body.dump()), {}, { { "Content-Type", "application/json" } });
    }
    // Asks the server afresh on each call, so two checks in a row may see different states if a
    // request lies between them.
    Json orderOf(qint64 id)
    {
        return m_http.get(QStringLiteral("/v2/vendas/venda/%1").arg(id)).json();
    }
    // Keeps the order of the reply, so comparing the result also checks the sorting.
    static QList<qint64> ids(const Json &list)
    {
        QList<qint64> out;
        for (const Json &r : list)
            out.append(r["id"].get<qint64>());
        return out;
    }

    // Must come before m_http, which is initialised with the fixture's address.
    BackofficeFixture m_fixture;
    HttpClient m_http { m_fixture.baseUrl() };
};

QTEST_MAIN(TestBackofficeOrders)
#include "tst_backoffice_orders.moc"
