// Reports and fiscal notes on the back-office: real PDFs, the NFC-e life, over real HTTP.
#include "support/backoffice_fixture.h"

#include <QBuffer>
#include <QDate>
#include <QPdfDocument>
#include <QtTest>

using backoffice::Json;
using vn::test::BackofficeFixture;
using vn::test::HttpClient;

namespace {

// A PDF read back: its pages, title and the text of every page.
struct ReadPdf
{
    // Stays 0 when the reply holds no readable PDF, so a comparison with the expected page count
    // fails.
    int pages = 0;
    QString title;
    QString text;
};

// Decodes the base64 text of the first record and loads it with QPdfDocument. The reply must have
// a record under data; content that is not text, or not a PDF, gives the default ReadPdf.
ReadPdf readPdf(const Json &reply)
{
    ReadPdf out;
    const Json &content = reply["data"][0]["conteudo"];
    if (!content.is_string())
        return out;
    QPdfDocument document;
    // The document is the buffer's parent, so the buffer lives as long as the document may read
    // from it and is deleted with it.
    auto *buffer = new QBuffer(&document);
    // With this flag one illegal character empties the whole result. The default would skip it and
    // could hide a damaged reply.
    buffer->setData(QByteArray::fromBase64(QByteArray::fromStdString(content.get<std::string>()),
        QByteArray::AbortOnBase64DecodingErrors));
    buffer->open(QIODevice::ReadOnly);
    document.load(buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return out;
    out.pages = document.pageCount();
    out.title = document.metaData(QPdfDocument::MetaDataField::Title).toString();
    // The line break keeps the last word of one page from running into the first word of the next.
    for (int i = 0; i < out.pages; ++i)
        out.text += document.getAllText(i).text() + u'\n';
    return out;
}

// Builds the request for one report of one order. The order id travels as text in the parameter
// list, 1002 as "1002", and a null pages pointer leaves the paginas parameter out altogether.
Json reportBody(const char *code, qint64 orderId, const char *pages = nullptr)
{
    // The explicit array keeps parametros a list when it has a single entry.
    Json parameters
        = Json::array({ Json { { "nome", "id" }, { "valor", std::to_string(orderId) } } });
    if (pages)
        parameters.push_back(Json { { "nome", "paginas" }, { "valor", pages } });
    return Json { { "empresaId", 1 }, { "codigoRelatorio", code }, { "tipoGeracaoRelatorio", 1 },
        { "parametros", parameters },
        { "configuracao", Json { { "id", 1 }, { "tipoGeracaoRelatorio", 1 } } } };
}

const Json kPrintBody = Json { { "empresaId", 1 }, { "tipoGeracaoRelatorio", 1 },
    { "configuracao", Json { { "id", 1 }, { "tipoGeracaoRelatorio", 1 } } },
    { "impressoraMargemDireita", 0 }, { "impressoraMargemEsquerda", 0 },
    { "impressoraMargemTopo", 0 } };

// Checks the length and the modulo 11 check digit of a 44-digit key: the last digit must follow
// from the 43 before it.
bool validAccessKey(const QString &key)
{
    // Also guards the fixed positions 42 and 43 read below.
    if (key.size() != 44)
        return false;
    int sum = 0;
    int weight = 2;
    // Runs from right to left with weights 2 to 9, over and over: position 42 has weight 2,
    // position 35 has weight 9 and position 34 has weight 2 again.
    for (qsizetype i = 42; i >= 0; --i) {
        sum += key.at(i).digitValue() * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    // A remainder of 4 gives digit 7. Remainders 0 and 1 give 11 and 10, which do not fit in one
    // digit and count as 0.
    const int digit = 11 - sum % 11;
    return key.at(43).digitValue() == (digit >= 10 ? 0 : digit);
}

} // namespace

// Every test, and every data row, starts from a reset server, so the fixed order ids and the note
// number can be relied on. The helpers get() and post() return only the parsed body; tests that
// check a status call m_http directly.
class TestBackofficeDocuments : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY2(m_fixture.reset().isEmpty(), qPrintable(m_fixture.problem()));
        m_http.setToken(m_fixture.token(QStringLiteral("ana")));
    }

    void reportSettings()
    {
        // The key is written Modulo here and modulo below; both must select the module.
        const Json orders = get("/relatorios/configuracaorelatorio?Modulo=orcamento")["data"];
        QCOMPARE(orders[0]["relatorios"][0]["codigoRelatorio"], Json("Pedido.PED0001"));
        QCOMPARE(orders[0]["relatorios"][0].size(), size_t(8));
        const Json notes
            = get("/relatorios/configuracaorelatorio?modulo=notafiscal")["data"][0]["relatorios"];
        QCOMPARE(notes[1]["codigoRelatorio"], Json("NotaFiscal.NFCE"));
        // A module without reports is answered with an empty list.
        QCOMPARE(get("/relatorios/configuracaorelatorio?Modulo=estoque")["data"], Json::array());
    }

    void reports_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("pages"); // the "paginas" parameter, none when empty
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<QString>("heading");
        QTest::newRow("thermal") << QByteArray("Pedido.PED0001") << QByteArray() << 1
                                 << QStringLiteral("PEDIDO (BOBINA)");
        QTest::newRow("conference") << QByteArray("Pedido.PED0002") << QByteArray() << 1
                                    << QStringLiteral("CONFERÊNCIA DE MESA");
        // The same report and order as the row above, so the two extra pages can only come from
        // the parameter.
        QTest::newRow("three pages asked") << QByteArray("Pedido.PED0002") << QByteArray("3") << 3
                                           << QStringLiteral("CONFERÊNCIA DE MESA");
    }

    void reports()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, pages);
        QFETCH(int, pageCount);
        QFETCH(QString, heading);
        // The empty column is turned into a null pointer, so that the parameter is absent. Passing
        // the empty text would send paginas with an empty value.
        const auto reply = m_http.post(QStringLiteral("/relatorios/relatorio/gerarRelatorio"),
            reportBody(code.constData(), 1002, pages.isEmpty() ? nullptr : pages.constData()));
        QCOMPARE(reply.status, 200);
        const ReadPdf pdf = readPdf(reply.json());
        QCOMPARE(pdf.pages, pageCount);
        QCOMPARE(pdf.title, QString::fromLatin1(code));
        QVERIFY2(pdf.text.contains(heading), qPrintable(pdf.text));
        QVERIFY(pdf.text.contains(QStringLiteral("PEDIDO 1002")));
        QVERIFY(pdf.text.contains(QStringLiteral("MESA 7")));
        QVERIFY(pdf.text.contains(QStringLiteral("R$ 106,67")));
        // arg() replaces both markers, so this looks for the footer of the last page: "Página 3 de
        // 3" in the three-page row.
        QVERIFY(pdf.text.contains(QStringLiteral("Página %1 de %1").arg(pageCount)));
    }

    // Grows order 1001 directly in the server's memory, then prints it, to make the report run
    // over one page.
    void longOrderFillsPages()
    {
        auto &state = m_fixture.server().state();
        // A copy, not a reference: the loop changes it and appends to the list it came from. The
        // first item has to belong to order 1001, the one printed below.
        backoffice::Json item = state.itens[0];
        for (int i = 0; i < 60; ++i) {
            // Gives the copies the ids 9000 to 9059, so none of them repeats the template's id.
            item["id"] = 9000 + i;
            item["sequencia"] = 10 + i;
            state.itens.push_back(item);
        }
        const ReadPdf pdf = readPdf(
            post("/relatorios/relatorio/gerarRelatorio", reportBody("Pedido.PED0001", 1001)));
        QVERIFY2(pdf.pages >= 2, qPrintable(QString::number(pdf.pages)));
        // The total in the footer has to match the number of pages the PDF really has.
        QVERIFY(pdf.text.contains(QStringLiteral("Página 1 de %1").arg(pdf.pages)));
    }

    // One request has an unknown report code with a known order, the other a known code with an
    // unknown order. Each must fail on its own.
    void reportRefusals()
    {
        QCOMPARE(m_http
                     .post(QStringLiteral("/relatorios/relatorio/gerarRelatorio"),
                         reportBody("Pedido.PED9999", 1002))
                     .status,
            404);
        QCOMPARE(m_http
                     .post(QStringLiteral("/relatorios/relatorio/gerarRelatorio"),
                         reportBody("Pedido.PED0001", 4242))
                     .status,
            404);
    }

    void nfceLife()
    {
        // Order 1005 has only a cancelled note: a new one is generated, without a series.
        const Json notes = get("/fiscal/notafiscal?OrcamentoId=1005")["data"];
        QCOMPARE(notes.size(), size_t(1));
        QCOMPARE(notes[0]["situacao"], Json(5));
        const Json generated = post("/vendas/venda/1005/gerarNFe",
            Json { { "orcamentoId", 1005 }, { "modelo", 2 }, { "operacaoPresencial", true } });
        // A copy that can be changed: the whole record is edited below and sent back, not just the
        // changed keys.
        Json note = generated["data"][0]["notaFiscal"];
        QVERIFY(generated["data"][0]["registro"].is_object());
        // The number is text, filled with zeros to six places. Below it is sent as the number 123
        // and must still read back as "000123".
        QCOMPARE(note["numero"], Json("000123"));
        QCOMPARE(note["situacao"], Json(1));
        QVERIFY(note["dFeSerieId"].is_null());
        QCOMPARE(note.size(), size_t(113));
        const qint64 noteId = note["id"].get<qint64>();

        // Series and recipient, sent back the way the terminal writes the note.
        const Json series = get("/fiscal/seriefiscal?Modelo=2&Padrao=true")["data"][0];
        QCOMPARE(series["serieNFe"], Json("1"));
        note["dFeSerieId"] = series["id"];
        note["serieNFe"] = series["serieNFe"];
        note["numero"] = 123;
        note["destinatarioId"] = 11;
        note["destinatarioNome"] = "JOSÉ RIBAMAR SILVA";
        note["destinatarioCNPJCPF"] = "111.444.777-35";
        note["destinatarioIE"] = "ISENTO";
        note["tipoImpressao"] = 5;
        QCOMPARE(m_http.put(QStringLiteral("/fiscal/notafiscal/%1").arg(noteId), note).status, 200);

        // Authorised: protocol, 44-digit key, entry date and time; the number is still text.
        const Json authorised = post(QStringLiteral("/fiscal/notafiscal/%1/autorizar").arg(noteId),
            Json())["data"][0]["notaFiscal"];
        QCOMPARE(authorised["situacao"], Json(3));
        QCOMPARE(authorised["cstat"], Json(100));
        QCOMPARE(authorised["retornoWebService"], Json("Autorizado o uso da NF-e"));
        QVERIFY(
            validAccessKey(QString::fromStdString(authorised["chaveAcesso"].get<std::string>())));
        QCOMPARE(authorised["dataEntSai"],
            Json(QDate::currentDate().toString(Qt::ISODate).toStdString() + "T00:00:00"));
        // Parsing with a fixed pattern rejects a missing part or a fraction of a second; the time
        // itself is not compared.
        QVERIFY(
            QTime::fromString(QString::fromStdString(authorised["horaEntSai"].get<std::string>()),
                QStringLiteral("HH:mm:ss"))
                .isValid());
        // Index 1, because the cancelled note is kept and still comes first in the list.
        QCOMPARE(get("/fiscal/notafiscal?OrcamentoId=1005")["data"][1]["numero"], Json("000123"));
        QCOMPARE(get("/fiscal/notafiscal?OrcamentoId=1005")["data"][1]["destinatarioCNPJCPF"],
            Json("111.444.777-35"));

        // The DANFE, and no second note or reopening while it stands.
        const ReadPdf danfe = readPdf(
            post(QStringLiteral("/fiscal/notafiscal/%1/imprimirNFeNFCe").arg(noteId), kPrintBody));
        QCOMPARE(danfe.pages, 1);
        QVERIFY2(danfe.text.contains(QStringLiteral("NFC-e nº 000123")), qPrintable(danfe.text));
        QVERIFY(danfe.text.contains(QStringLiteral("111.444.777-35")));
        // The same request succeeded at the start of this test, when the order had only a
        // cancelled note. An authorised one blocks it.
        QCOMPARE(m_http
                     .post(QStringLiteral("/vendas/venda/1005/gerarNFe"),
                         Json { { "orcamentoId", 1005 }, { "modelo", 2 },
                             { "operacaoPresencial", true } })
                     .status,
            400);
        QCOMPARE(m_http.post(QStringLiteral("/vendas/venda/1005/reabrir"), Json { { "id", 1005 } })
                     .status,
            400);
    }

    // Each row sets how authorisation ends, under which key the reply carries the note (an empty
    // text means none), and the situacao expected: 1 rejected, 2 contingency, 3 authorised, 4
    // processing.
    void authorisationSwitches_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("replyKey");
        QTest::addColumn<int>("situacao");
        QTest::newRow("contingency")
            << QStringLiteral("contingencia") << QStringLiteral("notaFiscal") << 2;
        QTest::newRow("rejected") << QStringLiteral("rejeitar") << QStringLiteral("notaFiscal")
                                  << 1;
        QTest::newRow("rejected quietly")
            << QStringLiteral("recusar") << QStringLiteral("notaFiscal") << 1;
        QTest::newRow("processing")
            << QStringLiteral("processando") << QStringLiteral("notaFiscal") << 4;
        QTest::newRow("under data") << QStringLiteral("autorizar") << QStringLiteral("data") << 3;
        QTest::newRow("neither key") << QStringLiteral("autorizar") << QString() << 3;
    }

    void authorisationSwitches()
    {
        QFETCH(QString, mode);
        QFETCH(QString, replyKey);
        QFETCH(int, situacao);
        // Every row sets both switches itself, so none depends on a default or on the row before.
        QCOMPARE(m_http
                     .post(QStringLiteral("/__test/settings"),
                         Json { { "fiscalMode", mode.toStdString() },
                             { "authorizeReplyKey", replyKey.toStdString() } })
                     .status,
            204);
        const qint64 noteId = post("/vendas/venda/1022/gerarNFe",
            Json { { "orcamentoId", 1022 }, { "modelo", 2 },
                { "operacaoPresencial", true } })["data"][0]["notaFiscal"]["id"]
                                  .get<qint64>();
        const Json first = post(
            QStringLiteral("/fiscal/notafiscal/%1/autorizar").arg(noteId), Json())["data"][0];
        // Must be tested first: this row also names a reply key, but its answer carries an error
        // text instead of the note.
        if (mode == u"rejeitar")
            QVERIFY(QString::fromStdString(first["error"].get<std::string>())
                        .startsWith(u"Rejeição: "));
        else if (replyKey.isEmpty())
            QVERIFY(!first.contains("notaFiscal") && !first.contains("data")
                && !first.contains("error"));
        else
            QCOMPARE(first[replyKey.toStdString()]["situacao"], Json(situacao));
        // The list shows the stored outcome even when the reply to the authorisation left the note
        // out.
        const Json stored = get("/fiscal/notafiscal?OrcamentoId=1022")["data"][0];
        QCOMPARE(stored["situacao"], Json(situacao));
        if (mode == u"recusar")
            QVERIFY(QString::fromStdString(stored["retornoWebService"].get<std::string>())
                        .startsWith(u"Rejeição: 539"));

        const auto print = m_http.post(
            QStringLiteral("/fiscal/notafiscal/%1/imprimirNFeNFCe").arg(noteId), kPrintBody);
        // Only an authorised note or one in contingency can be printed; rejected and processing
        // ones are refused.
        QCOMPARE(print.status, situacao == 2 || situacao == 3 ? 200 : 400);
        if (situacao == 2)
            QVERIFY(readPdf(print.json()).text.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
    }

private:
    // Drops the status, so a failed request shows up only through what is missing from the body.
    Json get(const char *path) { return m_http.get(QString::fromLatin1(path)).json(); }
    Json post(const QString &path, const Json &body) { return m_http.post(path, body).json(); }
    Json post(const char *path, const Json &body) { return post(QString::fromLatin1(path), body); }

    // Declared before m_http because that member's initialiser reads the fixture's address.
    BackofficeFixture m_fixture;
    HttpClient m_http { m_fixture.baseUrl() };
};

QTEST_MAIN(TestBackofficeDocuments)
#include "tst_backoffice_documents.moc"
