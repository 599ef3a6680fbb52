/*
 * Runs InvoiceRepository against a test server and checks both ends of a call: the request the
 * server recorded and the value or exception the caller gets. A test seeds an order or overrides a
 * reply, blocks on the repository's coroutine with syncWait, then reads the recorded requests or
 * the server's state. All tests share one fixture, which init() resets before each run together
 * with the stored ids and margins that the expected bodies contain. Seeding and overrides
 * therefore belong inside the test that needs them.
 */
#include "app/core/storage/memory.h"
#include "app/core/utils/error_map.h"
#include "app/modules/invoice/repository/invoice_repository.h"
#include "support/order_seed.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QDate>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

using backoffice::Json;

// The text of what a task threw.
template<typename T> QString failureOf(QCoro::Task<T> task)
{
    // syncWait rethrows here what the task threw. Only vn::Error and its subclasses become text;
    // another exception type escapes to the test.
    try {
        syncWait(std::move(task));
    } catch (const vn::Error &e) {
        return e.text();
    }
    // A marker instead of an empty text, so a task that succeeds by mistake matches neither an
    // expected message nor a contains() check.
    return u"(no failure)"_s;
}

QByteArray compact(const char *json)
{
    // ordered_json keeps the keys as written and dump() adds no spaces, so comparing with a
    // request body also checks the key order. Plain nlohmann::json would sort the keys.
    return QByteArray::fromStdString(nlohmann::ordered_json::parse(json).dump());
}

} // namespace

class TstInvoicePayments : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Valid only once initTestCase() has made the fixture.
    backoffice::Server &server() { return m_fixture->server(); }
    backoffice::State &state() { return server().state(); }

    // Seeds 3 units at 19.90, which gives the total of 59.70 that the discount check starts from.
    // The returned id is the one used in the request paths.
    qint64 order5970()
    {
        return test::seedOrder(state(), { .numeroMesa = 5, .items = { { 19.9, 3 } } });
    }
    Orcamento orderOf(qint64 id) { return Orcamento { .id = id, .tipoPedido = 5 }; }
    backoffice::RecordedRequest last(const QString &method, const QString &path)
    {
        // Takes the newest match. With no match it returns a default request, so that last() is
        // not called on an empty list.
        const auto list = server().requestsTo(method, path);
        return list.isEmpty() ? backoffice::RecordedRequest() : list.last();
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<test::ServerAccessFixture>(); }
    void init()
    {
        // Qt Test calls init() before each data row as well, so an override or a recorded request
        // from one row does not reach the next.
        m_fixture->reset();
        // These ids come back in the expected bodies: 1 as empresaId, 7 as funcionarioId or
        // faturadorId.
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(7)));
        // fiscalFlowWithACustomer() stores one margin and expects 0 for the two others, so none
        // may be left over from an earlier run.
        for (Keys k : { Keys::impressoraMargemDireita, Keys::impressoraMargemEsquerda,
                 Keys::impressoraMargemTopo })
            syncWait(Memory1::remove(k));
    }

    // The bytes of each request the checkout makes.
    void paymentRequests()
    {
        const qint64 id = order5970();
        const QString base = u"/vendas/venda/%1"_s.arg(id);
        const Titulo cash { .id = 1, .descricao = u"DINHEIRO"_s };

        // The comma is the decimal separator of the parsed text. The amount travels as a JSON
        // number, so 19,90 arrives as 19.9.
        syncWait(InvoiceRepository::addPayment(id, cash, *Decimal::parse(u"19,90")));
        // Built by hand because the due date is today's and the order id changes. The comparison
        // is on raw bytes, so key order and number format count too.
        QCOMPARE(last(u"POST"_s, base + u"/pagamento"_s).body,
            QByteArray(R"({"vencimento":")" + QDate::currentDate().toString(Qt::ISODate).toLatin1()
                + R"(","valorPago":19.9,"valorInformado":19.9,"tituloId":1,"funcionarioId":7,)"
                + R"("orcamentoId":)" + QByteArray::number(id) + R"(,"planoPagamentoId":1})"));

        // Read back from the server because the removal below needs the id that the stored payment
        // was given.
        const QList<OrcamentoPag> payments
            = syncWait(InvoiceRepository::getInvoicePayments(orderOf(id)));
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.first().valorPago, Decimal::parse(u"19,9"));

        // Unlike the payment, the discount stays text in the body. Discount and increase share the
        // key descontoAcrescimo; only the path tells them apart.
        syncWait(InvoiceRepository::updateDiscount(id, u"5.97"_s));
        QCOMPARE(last(u"POST"_s, base + u"/atualizarDesconto"_s).body,
            compact(R"({"empresaId":1,"funcionarioId":7,"descontoAcrescimo":"5.97"})"));
        syncWait(InvoiceRepository::updateIncrease(id, u"2.00"_s));
        QCOMPARE(last(u"POST"_s, base + u"/atualizarAcrescimo"_s).body,
            compact(R"({"empresaId":1,"funcionarioId":7,"descontoAcrescimo":"2.00"})"));
        // The increase adds to the discount instead of replacing it, which would leave 61.70.
        const Json *stored = test::storedOrder(state(), id);
        QCOMPARE((*stored)["valorLiquido"].get<double>(), 55.73); // 59.70 - 5.97 + 2.00

        // The payment is the only argument, so the order id in the DELETE path has to come from
        // the record itself.
        syncWait(InvoiceRepository::removePayment(payments.first()));
        QCOMPARE(server()
                     .requestsTo(u"DELETE"_s,
                         base + u"/pagamento/"_s + QString::number(*payments.first().id))
                     .size(),
            1);
        QVERIFY(syncWait(InvoiceRepository::getInvoicePayments(orderOf(id))).isEmpty());

        syncWait(InvoiceRepository::finishInvoice(id));
        QCOMPARE(last(u"POST"_s, base + u"/faturar"_s).body,
            compact(QByteArray(R"({"orcamentoId":)" + QByteArray::number(id)
                        + R"(,"faturadorId":7,"empresaId":1})")
                        .constData())
                .constData());
        // Billing moves the order's situacao from 1 to 2; paymentFailures() checks that it stays
        // at 1 when billing is refused.
        QCOMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 2);

        syncWait(InvoiceRepository::cancelInvoice(id));
        QCOMPARE(last(u"POST"_s, base + u"/cancelar"_s).body, QByteArray());
        // Deletion goes to a /v2 path, unlike the other order calls here, so base cannot be used
        // for the lookup.
        syncWait(InvoiceRepository::deleteInvoice(id));
        QCOMPARE(server().requestsTo(u"DELETE"_s, u"/v2/vendas/venda/%1"_s.arg(id)).size(), 1);
    }

    // Failures reach the caller as the request layer gives them.
    void paymentFailures()
    {
        const qint64 id = order5970();
        // Only the billing route of this one order is replaced; the seeded order itself stays in
        // the server's state.
        server().override(backoffice::Override::error(
            u"POST"_s, u"/vendas/venda/%1/faturar"_s.arg(id), 400, u"Caixa fechado"_s));
        // failureOf() would keep just the text. Catching ErrorMapError here gives access to the
        // map, where the server's message and the HTTP status are separate entries.
        try {
            syncWait(InvoiceRepository::finishInvoice(id));
            QFAIL("billing succeeded");
        } catch (const ErrorMapError &e) {
            QCOMPARE(e.map()["message"].get<std::string>(), std::string("Caixa fechado"));
            QCOMPARE(e.map()["status"].get<int>(), 400);
        }
        // A refused billing must leave the stored order unbilled.
        QCOMPARE((*test::storedOrder(state(), id))["situacao"].get<int>(), 1);
    }

    void noteOfAnOrder_data()
    {
        QTest::addColumn<QByteArray>("notes"); // the reply's data
        QTest::addColumn<qint64>("id"); // 0: none
        QTest::addColumn<int>("numero");
        // A note with situacao 5 is passed over, so a list holding just such notes gives the same
        // result as an empty list.
        QTest::newRow("none") << QByteArray("[]") << qint64(0) << 0;
        QTest::newRow("only cancelled")
            << QByteArray(R"([{"id":1,"situacao":5,"numero":"7"}])") << qint64(0) << 0;
        // Note 1 is skipped and note 2 taken. Its "000123" becomes the number 123, without the
        // leading zeros.
        QTest::newRow("first not cancelled") << QByteArray(
            R"([{"id":1,"situacao":5,"numero":"7"},{"id":2,"situacao":3,"numero":"000123"}])")
                                             << qint64(2) << 123;
        // From here on the note is found but its numero is empty, unreadable or absent. Each case
        // yields 0 and no error.
        QTest::newRow("empty numero")
            << QByteArray(R"([{"id":3,"situacao":1,"numero":""}])") << qint64(3) << 0;
        QTest::newRow("letters") << QByteArray(R"([{"id":4,"situacao":1,"numero":"abc"}])")
                                 << qint64(4) << 0;
        QTest::newRow("missing numero")
            << QByteArray(R"([{"id":5,"situacao":2}])") << qint64(5) << 0;
    }
    void noteOfAnOrder()
    {
        QFETCH(QByteArray, notes);
        QFETCH(qint64, id);
        QFETCH(int, numero);
        // The override is set on the path without a query, so the order id in the query needs its
        // own check after the call.
        server().override(backoffice::Override::json(u"GET"_s, u"/fiscal/notafiscal"_s, 200,
            Json { { "data", Json::parse(notes.toStdString()) } }));
        const std::optional<NotaFiscal> note = syncWait(InvoiceRepository::getNoteByInvoice(77));
        QCOMPARE(last(u"GET"_s, u"/fiscal/notafiscal"_s).query, u"OrcamentoId=77"_s);
        // An id of 0 in the row stands for no note, so presence is checked first and the fields
        // are read only when there is one.
        QCOMPARE(note.has_value(), id != 0);
        if (note) {
            QCOMPARE(note->id, std::optional<qint64>(id));
            // numero is compared as Json, so its type counts: the text "123" would not equal the
            // number 123.
            QCOMPARE(note->numero, Json(numero));
        }
    }

    void noteNumberThatIsNoTextFails()
    {
        // Here numero is the JSON number 12, not text. Unlike the unreadable texts above, which
        // give 0, this makes the call throw.
        server().override(backoffice::Override::json(u"GET"_s, u"/fiscal/notafiscal"_s, 200,
            Json { { "data",
                Json::array({ { { "id", 1 }, { "situacao", 1 }, { "numero", 12 } } }) } }));
        QVERIFY(failureOf(InvoiceRepository::getNoteByInvoice(1)).contains(u"String"_s));
    }

    // Generation, recipient, authorisation and print, each request as the server receives it.
    void fiscalFlowWithACustomer()
    {
        const qint64 id = order5970();
        // The empty house number is deliberate: the PUT check below expects it to arrive as null.
        const Pessoa customer { .id = 10,
            .razaoSocial = u"MARIANA COSTA"_s,
            .cnpjCpf = u"529.982.247-25"_s,
            .logradouro = u"RUA A"_s,
            .numero = u""_s,
            .bairro = u"CENTRO"_s,
            .uf = u"RO"_s,
            .cidadeId = 1100205,
            .telefone = u"69999990000"_s };
        // This one call runs the whole chain; the test then reconstructs the steps from what the
        // server recorded.
        syncWait(InvoiceRepository::generateAuthNfce(orderOf(id), customer));
        // Keeps the order of arrival and leaves out the logins, so the list can be compared with
        // the fiscal steps alone.
        const QStringList paths = [&] {
            QStringList list;
            for (const auto &r : server().requests()) {
                if (r.path != u"/autenticar")
                    list << r.method + u' ' + r.path;
            }
            return list;
        }();
        // The server chooses the note's id during generation, so the expected paths can only be
        // built after the call.
        const qint64 note = backoffice::intOf(*state().notesOf(id).front(), "id");
        // The order matters: look for an existing note, generate one, fetch the default series,
        // write the recipient, then authorise. The recipient has to be on the note before it is
        // authorised.
        QCOMPARE(paths,
            (QStringList { u"GET /fiscal/notafiscal"_s, u"POST /vendas/venda/%1/gerarNFe"_s.arg(id),
                u"GET /fiscal/seriefiscal"_s, u"PUT /fiscal/notafiscal/%1"_s.arg(note),
                u"POST /fiscal/notafiscal/%1/autorizar"_s.arg(note) }));
        QCOMPARE(last(u"POST"_s, u"/vendas/venda/%1/gerarNFe"_s.arg(id)).body,
            compact(QByteArray(R"({"orcamentoId":)" + QByteArray::number(id)
                        + R"(,"modelo":2,"operacaoPresencial":true})")
                        .constData())
                .constData());
        QCOMPARE(last(u"GET"_s, u"/fiscal/seriefiscal"_s).query, u"Modelo=2&Padrao=true"_s);
        // Checks chosen fields instead of the whole body. destinatarioIE is "ISENTO" although the
        // customer sets no such value, and dFeSerieId is checked for its type alone.
        const Json put = last(u"PUT"_s, u"/fiscal/notafiscal/%1"_s.arg(note)).json();
        QCOMPARE(put["destinatarioNome"], Json("MARIANA COSTA"));
        QCOMPARE(put["destinatarioCNPJCPF"], Json("529.982.247-25"));
        QCOMPARE(put["destinatarioIE"], Json("ISENTO"));
        QCOMPARE(put["destinatarioNumero"], Json()); // an empty text is sent as null
        QCOMPARE(put["destinatarioCidadeId"], Json(1100205));
        QCOMPARE(put["tipoImpressao"], Json(5));
        QCOMPARE(put["empresaId"], Json(1));
        QVERIFY(put["dFeSerieId"].is_number_integer());
        QVERIFY(last(u"POST"_s, u"/fiscal/notafiscal/%1/autorizar"_s.arg(note)).body.isEmpty());
        QCOMPARE(backoffice::intOf(*state().notesOf(id).front(), "situacao"), 3);

        // Printing the authorised note: the margins as stored (0 when unset).
        syncWait(Memory1::write(Keys::impressoraMargemTopo, qint64(4)));
        // The note is looked up through the order and returned next to the PDF, so the test can
        // tell that it is the one authorised above.
        const auto [pdf, printed] = syncWait(InvoiceRepository::generateNfceReport(orderOf(id)));
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(printed.id, std::optional<qint64>(note));
        // The two literals join into one text before compact() parses it. Only the top margin was
        // stored, hence 4 there and 0 for the other two.
        QCOMPARE(last(u"POST"_s, u"/fiscal/notafiscal/%1/imprimirNFeNFCe"_s.arg(note)).body,
            compact(
                R"({"empresaId":1,"tipoGeracaoRelatorio":1,"configuracao":{"id":1,"tipoGeracaoRelatorio":1},)"
                R"("impressoraMargemDireita":0,"impressoraMargemEsquerda":0,"impressoraMargemTopo":4})"));
        // Still one generation after printing: the report used the existing note instead of making
        // a second one.
        QCOMPARE(server().requestsTo(u"POST"_s, u"/vendas/venda/%1/gerarNFe"_s.arg(id)).size(), 1);
    }

    void fiscalFlowChoices_data()
    {
        QTest::addColumn<int>("noteState"); // 0: no note yet
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("generated");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("authorised");
        // Without a document there is no recipient to write, so the PUT is skipped while
        // generation and authorisation still run.
        QTest::newRow("new note, no document") << 0 << QString() << true << false << true;
        QTest::newRow("new note, empty document") << 0 << u""_s << true << false << true;
        // A cancelled note counts as none: a new one is generated, updated and authorised.
        QTest::newRow("cancelled note only") << 5 << u"529.982.247-25"_s << true << true << true;
        // In states 2 and 3 the existing note is kept, and even a customer with a document causes
        // no update.
        QTest::newRow("contingency") << 2 << u"529.982.247-25"_s << false << false << false;
        QTest::newRow("authorised") << 3 << u"529.982.247-25"_s << false << false << false;
    }
    void fiscalFlowChoices()
    {
        QFETCH(int, noteState);
        QFETCH(QString, document);
        QFETCH(bool, generated);
        QFETCH(bool, updated);
        QFETCH(bool, authorised);
        const qint64 id = order5970();
        // Puts the note straight into the server's state. orcamentoId ties it to the seeded order,
        // so the lookup by order finds it.
        if (noteState) {
            Json note = Json::object();
            note["id"] = 900;
            note["orcamentoId"] = id;
            note["situacao"] = noteState;
            note["numero"] = "000900";
            note["dFeSerieId"] = 1;
            state().notasFiscais.push_back(note);
        }
        std::optional<Pessoa> customer;
        // isNull() keeps two rows apart: a null text means no customer at all, an empty one a
        // customer without a document. isEmpty() would merge them.
        if (!document.isNull())
            customer = Pessoa { .id = 10, .razaoSocial = u"X"_s, .cnpjCpf = document };
        syncWait(InvoiceRepository::generateAuthNfce(orderOf(id), customer));
        QCOMPARE(server().requestsTo(u"POST"_s, u"/vendas/venda/%1/gerarNFe"_s.arg(id)).size(),
            generated ? 1 : 0);
        // Each comparison adds 0 or 1. PUTs are matched by path prefix because a generated note's
        // id is not known in advance.
        int puts = 0, authorisations = 0;
        for (const auto &r : server().requests()) {
            puts += r.method == u"PUT" && r.path.startsWith(u"/fiscal/notafiscal/");
            authorisations += r.path.endsWith(u"/autorizar");
        }
        QCOMPARE(puts, updated ? 1 : 0);
        QCOMPARE(authorisations, authorised ? 1 : 0);
    }

    void fiscalFailures_data()
    {
        QTest::addColumn<QString>("path"); // "gerar" or "autorizar"
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("thrown");
        QTest::newRow("generation refused")
            << u"gerar"_s << 400 << QByteArray(R"({"Error":"Sem itens"})") << u"show-Sem itens"_s;
        // A 200 reply with an empty list is a failure too, and the message is then the client's
        // own.
        QTest::newRow("generation empty")
            << u"gerar"_s << 200 << QByteArray(R"({"data":[]})")
            << u"show-Não foi possível gerar a nota fiscal [generateNfce empty]"_s;
        // The status is 200 here as well; the error inside the data entry is what makes the call
        // throw.
        QTest::newRow("rejected")
            << u"autorizar"_s << 200
            << QByteArray(R"({"data":[{"error":"Rejeição: CPF inválido","notaFiscal":{"id":1}}]})")
            << u"show-Rejeição: CPF inválido"_s;
        QTest::newRow("authorisation refused")
            << u"autorizar"_s << 500 << QByteArray(R"({"Error":"SEFAZ fora do ar"})")
            << u"show-SEFAZ fora do ar"_s;
    }
    void fiscalFailures()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, thrown);
        const qint64 id = order5970();
        const Json reply = Json::parse(body.toStdString());
        if (path == u"gerar") {
            server().override(backoffice::Override::json(
                u"POST"_s, u"/vendas/venda/%1/gerarNFe"_s.arg(id), status, reply));
            QCOMPARE(failureOf(InvoiceRepository::generateNfce(orderOf(id))), thrown);
        } else {
            // Authorisation needs a real note, so generation runs first with the normal reply. The
            // override comes second because its path contains the note's id.
            const NotaFiscal note = syncWait(InvoiceRepository::generateNfce(orderOf(id))).first;
            server().override(backoffice::Override::json(
                u"POST"_s, u"/fiscal/notafiscal/%1/autorizar"_s.arg(*note.id), status, reply));
            QCOMPARE(failureOf(InvoiceRepository::authorizeNfce(note)), thrown);
        }
    }

    void authorisedNoteReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Json>("numero");
        QTest::addColumn<bool>("readAgain");
        // The authorised note may arrive under notaFiscal or under data. "000045" becomes 45, but
        // "x1" stays text, whereas getNoteByInvoice() turns letters into 0.
        QTest::newRow("notaFiscal")
            << QByteArray(R"([{"notaFiscal":{"id":1,"situacao":3,"numero":"000045"}}])") << Json(45)
            << false;
        QTest::newRow("data") << QByteArray(R"([{"data":{"id":1,"situacao":3,"numero":"x1"}}])")
                              << Json("x1") << false;
        // With neither key in the reply, the note is read again through the GET route, whose empty
        // numero gives 0.
        QTest::newRow("neither") << QByteArray(R"([{}])") << Json(0) << true;
    }
    void authorisedNoteReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(Json, numero);
        QFETCH(bool, readAgain);
        server().override(backoffice::Override::json(u"POST"_s, u"/fiscal/notafiscal/1/autorizar"_s,
            200, Json { { "data", Json::parse(data.toStdString()) } }));
        // Set for all rows, but only the last one should use it; the request count below shows
        // whether the note was read again.
        server().override(backoffice::Override::json(u"GET"_s, u"/fiscal/notafiscal"_s, 200,
            Json { { "data",
                Json::array({ { { "id", 1 }, { "situacao", 3 }, { "numero", "" } } }) } }));
        test::LogCapture log;
        const auto note
            = syncWait(InvoiceRepository::authorizeNfce(NotaFiscal { .id = 1, .orcamentoId = 33 }));
        // Returns from the test when there is no note, before it is dereferenced.
        QVERIFY(note);
        QCOMPARE(note->numero, numero);
        QCOMPARE(server().requestsTo(u"GET"_s, u"/fiscal/notafiscal"_s).size(), readAgain ? 1 : 0);
        QVERIFY(log.contains(u"[authorizeNfce]>> 1 authorized"_s));
    }

    void printReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        // conteudo must be text that decodes as base64. An undecodable text, a number, a missing
        // key and an empty list all have to throw.
        QTest::newRow("pdf") << QByteArray(R"([{"conteudo":"JVBERi0xLjQ="}])") << true;
        QTest::newRow("not base64") << QByteArray(R"([{"conteudo":"%%não é base64%%"}])") << false;
        QTest::newRow("no conteudo") << QByteArray(R"([{"arquivo":"x"}])") << false;
        QTest::newRow("conteudo not text") << QByteArray(R"([{"conteudo":12}])") << false;
        QTest::newRow("empty") << QByteArray("[]") << false;
    }
    void printReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        server().override(
            backoffice::Override::json(u"POST"_s, u"/fiscal/notafiscal/1/imprimirNFeNFCe"_s, 200,
                Json { { "data", Json::parse(data.toStdString()) } }));
        // Both outcomes are checked: a result needs ok to be true, and an exception needs it to be
        // false, so neither can pass unnoticed.
        try {
            const auto [pdf, note] = syncWait(InvoiceRepository::printNfce(NotaFiscal { .id = 1 }));
            QVERIFY(ok);
            QCOMPARE(pdf, QByteArray("%PDF-1.4"));
        } catch (const vn::Error &) {
            QVERIFY(!ok);
        }
    }

    // The recipient's name, document and phone never reach a log line.
    void recipientStaysOutOfTheLog()
    {
        const qint64 id = order5970();
        // Capture starts before the first call that handles the customer, and finishInvoice() runs
        // under it too.
        test::LogCapture log;
        syncWait(InvoiceRepository::generateAuthNfce(orderOf(id),
            Pessoa { .id = 10,
                .razaoSocial = u"MARIANA COSTA"_s,
                .cnpjCpf = u"529.982.247-25"_s,
                .telefone = u"69999990000"_s }));
        syncWait(InvoiceRepository::finishInvoice(id));
        const QString all = log.lines().join(u'\n');
        // Searches for fragments, so a value logged in part is found as well.
        for (const QString &secret : { u"MARIANA"_s, u"529.982"_s, u"6999999"_s, u"CONSUMIDOR"_s })
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// it.
QTEST_MAIN(TstInvoicePayments)
#include "tst_invoice_payments.moc"
