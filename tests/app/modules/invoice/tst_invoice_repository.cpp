// The order service's requests, byte for byte, against the back-office.
#include "app/core/storage/memory.h"
#include "app/core/utils/error_map.h"
#include "app/data/slot/order_body.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QRegularExpression>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;

namespace {

// Both full timestamps need exactly three digits of milliseconds, so 12 ms has to arrive as .012.
// They differ in one character: the item's "data" puts a space between date and time, the order's
// "dataEmissao" a T.
const QRegularExpression kTimestamp(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_qs);
const QRegularExpression kEmission(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_qs);
const QRegularExpression kHourMinute(u"^\\d\\d:\\d\\d$"_qs);
// Matches an hour and minute written without padding. "9:5", "14:30" and "0:0" pass, while "09:05"
// fails, because after a leading 0 the pattern wants the colon at once. This is what keeps an
// item's "hora" apart from the padded "horaEmissao", which kHourMinute checks.
const QRegularExpression kUnpadded(u"^([1-9]?\\d):([1-9]?\\d)$"_qs);

// Gives a free slot, or a busy one when an order id is passed. The order set here has its id and
// nothing else, so a body built from such a slot can take no other order data from it.
TableModel slot(int kind, qint64 number, std::optional<qint64> orderId = std::nullopt)
{
    TableModel s = TableModel::free(number, kind);
    if (orderId) {
        s.invoice = Orcamento { .id = orderId };
        s.status = TableStatus::busy;
    }
    return s;
}

QString text(const Json &json, const char *key)
{
    // at() throws when the key is missing and get() throws when the value is not a string, so
    // neither case can slip through as an empty text.
    return QString::fromStdString(json.at(key).get<std::string>());
}

// The dumped text keeps the object's key order and its number form, so comparing these bytes also
// tells 1.0 from 1 and notices two swapped keys.
QByteArray bytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace

class TstInvoiceRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Valid once initTestCase() has built the fixture; before that m_fixture is null.
    backoffice::Server &server() { return m_fixture->server(); }

    // The requests of one method and path sent since the test began.
    QList<backoffice::RecordedRequest> sent(const QString &method, const QString &path)
    {
        return server().requestsTo(method, path);
    }

    // Fetches the one request a test expects. A wrong count gives a warning in the test output and
    // not a failure by itself; with no request at all, value(0) returns a default record, so the
    // caller's own comparison fails instead of an index running out of range.
    backoffice::RecordedRequest only(const QString &method, const QString &path)
    {
        const auto list = sent(method, path);
        if (list.size() != 1)
            qWarning("%d requests %s %s", int(list.size()), qPrintable(method), qPrintable(path));
        return list.value(0);
    }

    // Every request but the token requests, as "METHOD path?query".
    QStringList log()
    {
        QStringList lines;
        for (const auto &r : server().requests()) {
            // The question mark is added just for a request that has a query, so a plain POST is
            // listed as "POST /vendas/venda".
            if (r.path != u"/autenticar")
                lines.append(
                    r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query));
        }
        return lines;
    }

private slots:
    // One fixture serves the whole class; init() brings it back to its starting state before each
    // test and each data row.
    void initTestCase() { m_fixture = std::make_unique<test::ServerAccessFixture>(); }

    void init()
    {
        // The stored ids written after the reset are the ones the expected requests show: company
        // 1 as EmpresaId and empresaId, employee 3 as FuncionarioId, vendedorId and usuarioId,
        // account 1 as ContaCorrenteId.
        m_fixture->reset();
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(3)));
        syncWait(Memory1::write(Keys::employeeIdAccountId, qint64(1)));
        // A counter sale left in storage by an earlier test would otherwise be looked up by its id
        // in the next one.
        syncWait(Memory1::remove(Keys::currentFastCashId));
        generalInvoiceNotifier().clearState();
        // Comes last so that requests sent while setting up are not counted in a test's own list.
        server().clearRequests();
    }

    void timeTexts()
    {
        // Hour, minute, second and milliseconds are all short of their full width here, so each
        // format shows whether it pads: 9:05 becomes "09:05" for the order and "9:5" for an item.
        const QDateTime at(QDate(2024, 5, 3), QTime(9, 5, 7, 12));
        QCOMPARE(OrderBody::timestampText(at), u"2024-05-03 09:05:07.012"_qs);
        QCOMPARE(OrderBody::emissionTimestampText(at), u"2024-05-03T09:05:07.012"_qs);
        QCOMPARE(OrderBody::emissionTimeText(at), u"09:05"_qs);
        QCOMPARE(OrderBody::itemTimeText(at), u"9:5"_qs);
        // With two digits in both parts the unpadded form looks like the padded one.
        QCOMPARE(OrderBody::itemTimeText(QDateTime(QDate(2024, 5, 3), QTime(14, 30))), u"14:30"_qs);
    }

    void orderLookupQuery_data()
    {
        QTest::addColumn<int>("kind"); // 0: none
        QTest::addColumn<qint64>("number");
        QTest::addColumn<qint64>("orderId"); // 0: none
        QTest::addColumn<qint64>("storedCounter"); // 0: none
        QTest::addColumn<bool>("displayClosed");
        QTest::addColumn<QString>("query"); // empty: no request
        // The base case: kind, number and Situacao=1, in that order. The expected text is compared
        // whole, so the order of the parameters counts.
        QTest::newRow("table") << 5 << qint64(7) << qint64(0) << qint64(0) << false
                               << u"TipoPedido=5&NumeroMesa=7&Situacao=1"_qs;
        QTest::newRow("table 0 sends no number")
            << 5 << qint64(0) << qint64(0) << qint64(0) << false << u"TipoPedido=5&Situacao=1"_qs;
        // With no kind the number becomes the first parameter, and the query must not start with
        // the separator that would have followed TipoPedido.
        QTest::newRow("no kind never keeps ?&")
            << 0 << qint64(7) << qint64(0) << qint64(0) << false << u"NumeroMesa=7&Situacao=1"_qs;
        // With displayClosed set, the slot's order id takes the place of Situacao=1, which would
        // leave out an order that is no longer in that state.
        QTest::newRow("closed slot by its order") << 5 << qint64(7) << qint64(123) << qint64(0)
                                                  << true << u"TipoPedido=5&NumeroMesa=7&id=123"_qs;
        // A counter sale has no table number. Its order is found by the id kept in storage, 57
        // here, and no Situacao goes along.
        QTest::newRow("counter sale")
            << 2 << qint64(0) << qint64(0) << qint64(57) << false << u"TipoPedido=2&id=57"_qs;
        // The stored id and the slot's own order id are both 57 in this row, and the query carries
        // both.
        QTest::newRow("counter sale, closed")
            << 2 << qint64(0) << qint64(57) << qint64(57) << true << u"TipoPedido=2&id=57&id=57"_qs;
        // Without a stored id there is nothing to ask for, so the expected result is no request
        // and not an empty query.
        QTest::newRow("counter sale without one")
            << 2 << qint64(0) << qint64(0) << qint64(0) << false << QString();
    }

    void orderLookupQuery()
    {
        QFETCH(int, kind);
        QFETCH(qint64, number);
        QFETCH(qint64, orderId);
        QFETCH(qint64, storedCounter);
        QFETCH(bool, displayClosed);
        QFETCH(QString, query);
        // init() has removed the key, so a 0 leaves it absent; writing 0 would be a different
        // case, a stored id of zero.
        if (storedCounter)
            syncWait(Memory1::write(Keys::currentFastCashId, storedCounter));
        // slot() takes a plain int and cannot express a missing kind, so that row calls
        // TableModel::free() with nullopt itself.
        TableModel s = kind ? slot(kind, number) : TableModel::free(number, std::nullopt);
        if (orderId)
            s.invoice = Orcamento { .id = orderId };
        syncWait(InvoiceRepository::getInvoiceByTable(s, { .displayClosed = displayClosed }));
        const auto requests = sent(u"GET"_qs, u"/vendas/venda"_qs);
        // Returns here because first() below needs a list that is not empty.
        if (query.isEmpty()) {
            QVERIFY(requests.isEmpty());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query, query);
    }

    // A free table's first order: the open cash movement, then the 31 keys in their order.
    void createOrderBody()
    {
        const Pessoa customer {
            .id = 10, .razaoSocial = u"MARIANA COSTA"_qs, .cnpjCpf = u"529.982.247-25"_qs
        };
        // The note, the customer and the no-registration mark are put in the shared state while
        // the table has no order yet; creating the order has to pick all three up from there.
        GeneralInvoiceNotifier &state = generalInvoiceNotifier();
        state.updateObservacoes(u"sem cebola"_qs);
        state.updateCachedCustomer(customer);
        state.updateCachedNoRegistredCustomer(true);

        const std::optional<Orcamento> order
            = syncWait(InvoiceRepository::getInvoiceByTable(slot(5, 4), { .createOnNull = true }));
        QVERIFY(order && order->id);
        // The table number is padded to three digits in the order, 4 giving "004", while the
        // lookup query above sends it as plain 4.
        QCOMPARE(order->numeroMesa, u"004"_qs);
        // The exact list fixes the order of the steps: the table is looked up first, and since no
        // order is found the cash movement is fetched, whose id the new order needs. The POST
        // comes last.
        QCOMPARE(log(),
            (QStringList { u"GET /vendas/venda?TipoPedido=5&NumeroMesa=4&Situacao=1"_qs,
                u"GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=3&ContaCorrenteId=1"_qs,
                u"POST /vendas/venda"_qs }));

        const Json body = only(u"POST"_qs, u"/vendas/venda"_qs).json();
        // Date and hour come from the clock at the time of the call, so they are checked by
        // pattern here and copied into the expected body further down. All other values are fixed.
        QVERIFY(kEmission.match(text(body, "dataEmissao")).hasMatch());
        QVERIFY(kHourMinute.match(text(body, "horaEmissao")).hasMatch());
        // The keys must be added in the order in which the service writes them, since the
        // comparison at the end is on bytes. Moving one of these lines breaks the test even though
        // the JSON would mean the same.
        Json expected = Json::object();
        expected["observacoes"] = "sem cebola";
        expected["tipoPedido"] = 5;
        expected["situacao"] = 1;
        // These amounts are integer zeros and go out as 0; a decimal zero would be written 0.0 and
        // fail the comparison.
        for (const char *key : { "valorBruto", "valorInformado", "valorLiquido", "valorDesconto",
                 "valorAcrescimo", "valorPago" })
            expected[key] = 0;
        expected["movimentoId"] = 3;
        expected["planoPagamentoId"] = 1;
        expected["numeroMesa"] = "004";
        expected["empresaId"] = 1;
        expected["clienteId"] = 10;
        expected["situacaoBloqueio"] = 1;
        expected["percentualTaxaServico"] = 0;
        expected["clienteNome"] = "MARIANA COSTA";
        expected["clienteCNPJCPF"] = "529.982.247-25";
        expected["tipoMovimentacaoId"] = 1;
        expected["vendedorId"] = 3;
        expected["dataEmissao"] = body["dataEmissao"];
        // The delivery keys are present with null when nothing was entered; they are not left out
        // of the body.
        for (const char *key : { "entregaTelefoneCliente", "entregaBairro", "entregaCidadeId",
                 "entregaLogradouro", "entregaNumero", "entregaUF" })
            expected[key] = nullptr;
        expected["tempoAtendimento"] = "00h:00m";
        expected["horaEmissao"] = body["horaEmissao"];
        expected["clienteSemCadastro"] = true;
        expected["taxaServico"] = 0;
        QCOMPARE(only(u"POST"_qs, u"/vendas/venda"_qs).body, bytes(expected));

        // The choices made before the order existed are in it now; the note stays.
        QVERIFY(!state.cachedCustomer());
        QVERIFY(!state.clienteSemCadastro());
        QCOMPARE(state.observacoes(), u"sem cebola"_qs);
    }

    // Without createOnNull a fresh counter sale with no stored id yields no order. With it an
    // order is created, and its id is written to storage, which is where the next lookup of a
    // counter sale gets the id from.
    void counterSaleOrderIsStored()
    {
        QVERIFY(!syncWait(InvoiceRepository::getInvoiceByTable(TableModel::freshCounterSale())));
        const auto order = syncWait(InvoiceRepository::getInvoiceByTable(
            TableModel::freshCounterSale(), { .createOnNull = true }));
        QVERIFY(order && order->id);
        const Json body = only(u"POST"_qs, u"/vendas/venda"_qs).json();
        // The key is absent for a counter sale, not sent as null or as 0.
        QVERIFY(!body.contains("numeroMesa"));
        QCOMPARE(body["tipoPedido"], 2);
        // No customer was chosen in the shared state, so the order goes to customer 1 with the
        // general consumer name. In the same way a missing note is sent as an empty text.
        QCOMPARE(body["clienteId"], 1);
        QCOMPARE(body["clienteNome"], "CONSUMIDOR FINAL");
        QCOMPARE(body["observacoes"], "");
        QCOMPARE(syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>(), *order->id);
    }

    // Two ways to end up without a cash movement, told apart by the text of the error: the lookup
    // is answered but has no movement for the account, or the lookup itself fails.
    void cashMovementFailures_data()
    {
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("no open movement") << false << u"show-Usuário sem conta corrente"_qs;
        QTest::newRow("lookup fails") << true << u"show-Usuário sem caixa disponível"_qs;
    }

    void cashMovementFailures()
    {
        QFETCH(bool, serverFails);
        QFETCH(QString, thrown);
        // The first row changes nothing on the server and switches to account 2, which has no open
        // movement. The second keeps account 1 and makes the server answer with status 500.
        if (serverFails)
            server().override(backoffice::Override::error(
                u"GET"_qs, u"/financeiro/movimento/movimentoAberto"_qs, 500, u"falhou"_qs));
        else
            syncWait(Memory1::write(Keys::employeeIdAccountId, qint64(2)));
        // Stays empty when nothing is thrown, so the comparison below fails in that case too and
        // needs no separate check.
        QString text;
        try {
            // Called directly, so no table lookup comes first and the cash movement is the step
            // that can fail.
            syncWait(InvoiceRepository::createInvoice(slot(5, 7)));
        } catch (const Error &e) {
            text = e.text();
        }
        QCOMPARE(text, thrown);
        // The error has to stop the work before the order is posted; otherwise an order without a
        // cash movement would be left on the server.
        QVERIFY(sent(u"POST"_qs, u"/vendas/venda"_qs).isEmpty());
    }

    // Items go one at a time in list order; additionals, observation and times as the server
    // reads them.
    void itemBodies()
    {
        const Produto queijo { .id = 205,
            .descricao = u"QUEIJO COALHO (KG)"_qs,
            .valorVenda = Decimal::parse(u"39.9"),
            .unidadeId = 2 };
        const Produto prato { .id = 201,
            .descricao = u"PRATO EXECUTIVO FRANGO GRELHADO"_qs,
            .valorVenda = Decimal::parse(u"32.9"),
            .unidadeId = 1 };
        const Adicional bacon { .id = 1, .unidadeId = 1, .valorUnitario = 5 };
        // The three items cover the forms of the optional parts: no additionals given, one
        // additional with a note, and a map that is given but empty. The first quantity is written
        // with a decimal comma and must arrive as 0.35.
        const QList<PendingItem> items {
            { *Decimal::parse(u"0,35"), queijo, std::nullopt, std::nullopt },
            { Decimal(2), prato, AdditionalQuantities { { bacon, Decimal(1) } },
                u"bem passado"_qs },
            { Decimal(1), prato, AdditionalQuantities {}, std::nullopt },
        };
        // Collects the product id each time the callback reports an item. The expected 205, 201,
        // 201 shows one call per item in list order, also for the product that comes twice.
        QList<qint64> accepted;
        syncWait(InvoiceRepository::addItemList(items, slot(5, 7, 1002),
            [&accepted](const PendingItem &item) { accepted.append(*item.product.id); }));
        QCOMPARE(accepted, (QList<qint64> { 205, 201, 201 }));
        const auto posts = sent(u"POST"_qs, u"/vendas/venda/1002/item"_qs);
        QCOMPARE(posts.size(), 3);

        // Builds the expected body of one item without additionals. The two time fields are copied
        // from the received body, because they come from the clock, and their format is checked
        // separately in the loop below.
        const auto expectedItem
            = [](const Json &received, const Produto &p, const char *quantity, Json observation) {
                  Json e = Json::object();
                  e["data"] = received["data"];
                  e["hora"] = received["hora"];
                  e["orcamentoId"] = 1002;
                  e["descricao"] = p.descricao->toStdString();
                  e["produtoId"] = *p.id;
                  e["unidadeId"] = *p.unidadeId;
                  e["tipoMovimentacaoId"] = 1;
                  e["valorUnitario"] = p.valorVenda->toJson();
                  // The quantity is passed as JSON text so that its number form is kept: "2.0"
                  // parses to a floating-point value and is dumped as 2.0 again, where an integer
                  // 2 would give other bytes.
                  e["quantidade"] = Json::parse(quantity);
                  e["funcionarioId"] = 3;
                  e["tipoPreco"] = "V";
                  // An item with no note sends the key with null.
                  e["observacao"] = observation;
                  return e;
              };
        for (const auto &post : posts) {
            QVERIFY(kTimestamp.match(text(post.json(), "data")).hasMatch());
            QVERIFY(kUnpadded.match(text(post.json(), "hora")).hasMatch());
        }
        // Additionals that were not given leave "listaAdicionais" out altogether.
        QCOMPARE(posts[0].body, bytes(expectedItem(posts[0].json(), queijo, "0.35", nullptr)));
        Json withAdditional = expectedItem(posts[1].json(), prato, "2.0", "bem passado");
        // The list is added after all other keys and so has to be the last one in the body. The
        // additional's quantity is a decimal, 1.0, like the item's own.
        withAdditional["listaAdicionais"] = Json::array(
            { Json { { "orcamentoItemId", 1002 }, { "adicionalId", 1 }, { "quantidade", 1.0 } } });
        QCOMPARE(posts[1].body, bytes(withAdditional));
        Json emptyMap = expectedItem(posts[2].json(), prato, "1.0", nullptr);
        // An empty map differs from no map: the key is sent with an empty array.
        emptyMap["listaAdicionais"] = Json::array();
        QCOMPARE(posts[2].body, bytes(emptyMap));
    }

    void productionAndSmallRequests()
    {
        // The order id goes out three times here: in the path, in the query and in the body.
        syncWait(InvoiceRepository::confirmProduction(Orcamento { .id = 1002 }));
        auto r = only(u"POST"_qs, u"/vendas/venda/1002/confirmarProducao"_qs);
        QCOMPARE(r.query, u"orcamentoId=1002"_qs);
        QCOMPARE(r.body, QByteArray(R"({"orcamentoId":1002})"));

        syncWait(InvoiceRepository::reOpenInvoice(slot(5, 7, 1002)));
        // Reopening names the order "id" in its body, where the neighbouring requests say
        // "orcamentoId".
        QCOMPARE(
            only(u"POST"_qs, u"/vendas/venda/1002/reabrir"_qs).body, QByteArray(R"({"id":1002})"));

        syncWait(InvoiceRepository::updateCustomer(Pessoa { .id = 11 }, 1002));
        QCOMPARE(only(u"POST"_qs, u"/vendas/venda/1002/alterarCliente"_qs).body,
            QByteArray(R"({"clienteId":11,"orcamentoId":1002})"));

        // Both numbers in the path come from the item itself, the order from orcamentoId and the
        // item from id, so an item passed here needs both set.
        syncWait(InvoiceRepository::deleteItem(OrcamentoItem { .id = 5003, .orcamentoId = 1002 }));
        QCOMPARE(sent(u"DELETE"_qs, u"/vendas/venda/1002/item/5003"_qs).size(), 1);

        // The argument is a product id, not the id of an order's item, as the path shows.
        const QList<Adicional> additionals = syncWait(InvoiceRepository::getItemAddtionals(201));
        QVERIFY(!additionals.isEmpty());
        QCOMPARE(sent(u"GET"_qs, u"/estoque/produto/201/produtoadicional/getAdicionaisProduto"_qs)
                     .size(),
            1);
    }

    void reprintBody_data()
    {
        QTest::addColumn<bool>("marginsStored");
        QTest::addColumn<QByteArray>("margins");
        QTest::newRow("unset margins are 0")
            << false
            << QByteArray(
                   R"({"impressoraMargemDireita":0,"impressoraMargemEsquerda":0,"impressoraMargemTopo":0})");
        // The three margins differ, 3 for right, 2 for left and 1 for top, so a mix-up between
        // them changes the body.
        QTest::newRow("stored margins")
            << true
            << QByteArray(
                   R"({"impressoraMargemDireita":3,"impressoraMargemEsquerda":2,"impressoraMargemTopo":1})");
    }

    void reprintBody()
    {
        QFETCH(bool, marginsStored);
        QFETCH(QByteArray, margins);
        if (marginsStored) {
            syncWait(Memory1::write(Keys::impressoraMargemDireita, qint64(3)));
            syncWait(Memory1::write(Keys::impressoraMargemEsquerda, qint64(2)));
            syncWait(Memory1::write(Keys::impressoraMargemTopo, qint64(1)));
        } else {
            // The keys are removed explicitly so that this row does not depend on what storage
            // held before; an absent margin has to be sent as 0.
            syncWait(Memory1::remove(Keys::impressoraMargemDireita));
            syncWait(Memory1::remove(Keys::impressoraMargemEsquerda));
            syncWait(Memory1::remove(Keys::impressoraMargemTopo));
        }
        const SentItem first { OrcamentoItem {
            .id = 5002, .orcamentoId = 1002, .produtoId = 201 } };
        const SentItem second { OrcamentoItem {
            .id = 5003, .orcamentoId = 1002, .produtoId = 105 } };
        // Each item is paired with the quantity to print again. A quantity of 0 does not drop the
        // item: it is still listed, with 0.0.
        syncWait(InvoiceRepository::rePrintProduction(
            slot(5, 7, 1002), { { first, Decimal(1) }, { second, Decimal(0) } }));
        // The literal stops right after the key "configuracaoRelatorio"; the row's margins object
        // and the closing brace complete the text.
        QCOMPARE(only(u"POST"_qs, u"/vendas/venda/1002/reimprimirProducao"_qs).body,
            QByteArray(R"({"orcamentoId":1002,"listaReimpressao":[)"
                       R"({"orcamentoItemId":5002,"produtoId":201,"quantidadeInformada":1.0},)"
                       R"({"orcamentoItemId":5003,"produtoId":105,"quantidadeInformada":0.0}],)"
                       R"("configuracaoRelatorio":)")
                + margins + '}');
    }

    // A whole-order write reads the order first: a stale copy's totals never go back.
    void wholeOrderWritesReadTheOrderFirst()
    {
        // A copy that disagrees with the server on purpose: a total of 1 and another name. If
        // either turned up in a PUT, the body would have been built from this copy and not from
        // the order just read.
        Orcamento stale { .id = 1002,
            .valorLiquido = 1,
            .clienteSemCadastro = std::nullopt,
            .clienteNome = u"VELHO"_qs };

        // Created before the call, since it has to be in place when the reply is logged.
        test::LogCapture captured;
        syncWait(InvoiceRepository::updateInvoiceObservation(stale, u"sem sal"_qs));
        // The reply is logged by its id and state, never the customer's data.
        QVERIFY(captured.contains(u"[]>>order 1002 situacao 1"_qs));
        QVERIFY(captured.lines().filter(u"MARIANA"_qs).isEmpty());
        QVERIFY(captured.lines().filter(u"529.982"_qs).isEmpty());
        // Takes the first two requests alone, which is enough to show that the read comes before
        // the write.
        QCOMPARE(log().mid(0, 2),
            (QStringList { u"GET /v2/vendas/venda/1002"_qs, u"PUT /vendas/venda/1002"_qs }));
        // All three writes go to the same path, so the newest PUT is the one to look at. It has 56
        // keys, "id" among them; the name change below leaves "id" out and has 55.
        Json body = sent(u"PUT"_qs, u"/vendas/venda/1002"_qs).constLast().json();
        QCOMPARE(body.size(), 56u);
        QCOMPARE(body["id"], 1002);
        QCOMPARE(body["observacoes"], "sem sal");
        QCOMPARE(body["clienteNome"], "MARIANA COSTA");
        QVERIFY(body["valorLiquido"] != 1.0);

        // Only the name given, upper-cased; an empty phone counts; no "id".
        syncWait(InvoiceRepository::updateCustomerName(
            CustomerForm { .name = u"maria joana"_qs, .phone = QString() }, stale));
        body = sent(u"PUT"_qs, u"/vendas/venda/1002"_qs).constLast().json();
        QVERIFY(!body.contains("id"));
        QCOMPARE(body.size(), 55u);
        QCOMPARE(body["clienteNome"], "MARIA JOANA");
        QCOMPARE(body["entregaTelefoneCliente"], "");
        // The note from the first write is still there because this call read the order again from
        // the server, which had stored it. The stale copy never held that note.
        QCOMPARE(body["observacoes"], "sem sal");

        // The switch negates what the operator saw (null counts as false).
        syncWait(InvoiceRepository::toggleCustomerMode(stale));
        body = sent(u"PUT"_qs, u"/vendas/venda/1002"_qs).constLast().json();
        QCOMPARE(body["id"], 1002);
        // The stale copy has no value for this flag, so its negation is true. The decision follows
        // the copy passed in, while the rest of the body comes from the server.
        QCOMPARE(body["clienteSemCadastro"], true);
        QCOMPARE(body["clienteNome"], "MARIA JOANA");

        // No order: nothing is sent.
        server().clearRequests();
        syncWait(InvoiceRepository::toggleCustomerMode(std::nullopt));
        syncWait(InvoiceRepository::updateInvoiceObservation(std::nullopt, u"x"_qs));
        syncWait(InvoiceRepository::updateCustomerName(CustomerForm {}, std::nullopt));
        QVERIFY(log().isEmpty());
    }

    // The sent items of table 7: additionals fetched, one item after the other, only for the
    // items that carry them.
    void sentItems()
    {
        // The slot carries no order id, so the order is looked up by table number first. That
        // gives order 1002, whose items are fetched next, and then the additionals of item 5002.
        const QList<SentItem> items = syncWait(InvoiceRepository::getInvoiceItens(slot(5, 7)));
        QCOMPARE(log(),
            (QStringList { u"GET /vendas/venda?TipoPedido=5&NumeroMesa=7&Situacao=1"_qs,
                u"GET /vendas/venda/1002/item"_qs,
                u"GET /vendas/venda/1002/item/5002/adicional?OrcamentoItemId=5002"_qs }));
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].item.id, 5002);
        QVERIFY(items[0].additionals && !items[0].additionals->isEmpty());
        // An item without additionals has no list at all, not an empty one, and no request was
        // made for it.
        QVERIFY(!items[1].additionals);
        // A cancelled item stays in the result with its mark; the caller has to deal with it.
        QCOMPARE(items[2].item.cancelado, true);

        server().clearRequests();
        // Table 40 has no order, so the work ends after the lookup with an empty list.
        QVERIFY(syncWait(InvoiceRepository::getInvoiceItens(slot(5, 40))).isEmpty());
        QCOMPARE(
            log(), (QStringList { u"GET /vendas/venda?TipoPedido=5&NumeroMesa=40&Situacao=1"_qs }));
    }

    void transferBody()
    {
        // The total quantity is 2 and the secondary quantity 1. They differ so that the body shows
        // which of them is the amount to move.
        OrcamentoItem item { .id = 5003,
            .orcamentoId = 1002,
            .produtoId = 105,
            .quantidade = 2,
            .valorIcmsSt = Decimal::parse(u"0.5"),
            .quantidadeSecundaria = 1 };
        syncWait(InvoiceRepository::transferItem(slot(5, 5, 1002), 8, { item }));
        const Json body = only(u"POST"_qs, u"/vendas/venda/1002/transferirItensMesa"_qs).json();
        // The origin is given by its order id, 1002, although the key speaks of a table. The
        // destination is a table number, sent as text and without padding.
        QCOMPARE(body["mesaOrigemId"], 1002);
        QCOMPARE(body["numeroMesaDestino"], "8");
        QCOMPARE(body["usuarioId"], 3);
        QCOMPARE(body["empresaId"], 1);
        const Json &sentItem = body["listaItens"][0];
        // The item had no note, so nothing follows the dash.
        QCOMPARE(sentItem["observacao"], "Transferido da mesa 5 - ");
        // The amount to move is taken from quantidadeSecundaria, 1, and not from the full quantity
        // of 2. The source field itself is not sent.
        QCOMPARE(sentItem["qtdeTransferir"], 1.0);
        QVERIFY(!sentItem.contains("quantidadeSecundaria"));
        QCOMPARE(sentItem["valorIcmsSt"], 0.5);
        // Neither value was set on the item, yet both keys are sent. Their number types differ,
        // one floating point and one integer, and are checked as such.
        QVERIFY(sentItem["valorDesconto"].is_number_float());
        QVERIFY(sentItem["baseIcms"].is_number_integer());
        // Keys the item has keep their place; the others follow in their order, baseCofins last.
        QStringList keys;
        // Gathers the keys in the order in which they arrived, for the checks of position below.
        for (const auto &[key, value] : sentItem.items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys.indexOf(u"valorDesconto"_qs), 7);
        QCOMPARE(keys.mid(keys.indexOf(u"valorDespesas"_qs), 3),
            (QStringList { u"valorDespesas"_qs, u"valorFrete"_qs, u"valorSeguro"_qs }));
        QCOMPARE(keys.mid(keys.size() - 6),
            (QStringList { u"baseIcms"_qs, u"basePis"_qs, u"aliquotaCreditoIcms"_qs,
                u"baseIcmsSt"_qs, u"qtdeTransferir"_qs, u"baseCofins"_qs }));
    }

    void parkedOrders()
    {
        // The end date comes before the start date in the arguments. The start text is no real
        // date: its space and plus sign show the escaping, as %20 and %2B, since a bare plus in a
        // query can be read as a space.
        const QList<Orcamento> open = syncWait(InvoiceRepository::getOpenInvoices(
            false, u"2024-05-03"_qs, u"2024 05+01"_qs, std::nullopt));
        QCOMPARE(only(u"GET"_qs, u"/v2/vendas/venda"_qs).query,
            u"Top=100&TipoPedido=2&DataInicial=2024%2005%2B01&DataFinal=2024-05-03"_qs);
        // The query is what matters here; the orders returned are not checked.
        Q_UNUSED(open);

        // One by id: billed orders are dropped unless asked for.
        QVERIFY(syncWait(InvoiceRepository::getOpenInvoices(false, {}, {}, u"1022"_qs)).isEmpty());
        // Order 1022 is billed and appears when billed orders are asked for, while 1020 is
        // returned even without that.
        QCOMPARE(syncWait(InvoiceRepository::getOpenInvoices(true, {}, {}, u"1022"_qs)).size(), 1);
        QCOMPARE(syncWait(InvoiceRepository::getOpenInvoices(false, {}, {}, u"1020"_qs)).size(), 1);
        // Only a number goes into the path.
        server().clearRequests();
        QVERIFY(
            syncWait(InvoiceRepository::getOpenInvoices(true, {}, {}, u"10/../1"_qs)).isEmpty());
        // The text that is not a number gives an empty list without any request, so it cannot
        // change which path is called.
        QVERIFY(log().isEmpty());
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TstInvoiceRepository)
#include "tst_invoice_repository.moc"
