/*
 * Runs the payment and report repositories against a back-office server object owned by the
 * fixture and checks both what they return and what they send. The fixture is built once and reset
 * before every test, and the stored company id is removed with it, so a test that needs a company
 * writes one itself. Tests call a repository coroutine through syncWait(), which hands back its
 * result or throws its error, then read the requests the server recorded. The data-driven tests
 * first replace a reply of the server, so an override has to be in place before the call.
 */
#include "app/core/storage/memory.h"
#include "app/core/utils/error_map.h"
#include "app/data/payment_repository.h"
#include "app/data/report_repository.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

const QString kGenerate = u"/relatorios/relatorio/gerarRelatorio"_s;
const QString kConfigs = u"/relatorios/configuracaorelatorio"_s;

// The nested braces make a list holding one object, since each inner pair starts with a string.
// orderParameter("1004") gives [{"nome":"id","valor":"1004"}], with the id as text and not as a
// number.
vn::Json orderParameter(const char *id)
{
    return vn::Json::array({ { { "nome", "id" }, { "valor", id } } });
}

} // namespace

class TestReportRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    // Wraps the given JSON in a "data" member and answers with status 200, so "[]" is sent as
    // {"data":[]}. The text must be valid JSON, because parse() throws on anything else.
    void cannedReply(const QString &method, const QString &path, const QByteArray &data)
    {
        server().override(backoffice::Override::json(
            method, path, 200, { { "data", backoffice::Json::parse(data.toStdString()) } }));
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    void init()
    {
        m_fixture->reset();
        // The stored id outlives a test. reportIsAPdf() writes company 1, and
        // reportWithoutCompany() would then find 1 where it expects null.
        syncWait(Memory1::remove(Keys::companyId));
    }

    void paymentTitlesInReplyOrder()
    {
        const auto titles = syncWait(PaymentRepository::getPaymentTitles());
        // A lower bound lets the seed data grow, and it keeps the order check below from passing
        // on an empty list.
        QVERIFY(titles.size() >= 8);
        QCOMPARE(titles.first().descricao, std::optional<QString>(u"DINHEIRO"_s));
        QList<qint64> ids;
        // A title without an id counts as -1, which behind any positive id makes the list differ
        // from its sorted copy.
        for (const auto &t : titles)
            ids.append(t.id.value_or(-1));
        QList<qint64> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(ids, sorted); // seed data lists them by id
        QCOMPARE(server().requestsTo(u"GET"_s, u"/financeiro/titulo"_s).size(), 1);
    }

    void reportConfigs()
    {
        vn::test::LogCapture log;
        const auto settings = syncWait(ReportRepository::getReportConfigs(u"orcamento"_s));
        QCOMPARE(settings.size(), 2);
        QCOMPARE(settings.at(0).codigoRelatorio, std::optional<QString>(u"Pedido.PED0001"_s));
        QCOMPARE(
            settings.at(1).descricaoRelatorio, std::optional<QString>(u"Conferência de mesa"_s));
        QCOMPARE(server().requestsTo(u"GET"_s, kConfigs).last().query, u"Modulo=orcamento"_s);

        // A second module shows that the argument selects the settings, not a fixed list.
        QCOMPARE(syncWait(ReportRepository::getReportConfigs(u"notafiscal"_s))
                     .constLast()
                     .codigoRelatorio,
            std::optional<QString>(u"NotaFiscal.NFCE"_s));

        // The '&' and '=' must go out as %26 and %3D. Unescaped, this text would add a second
        // Modulo parameter to the query instead of naming one odd module that has no settings.
        QVERIFY(syncWait(ReportRepository::getReportConfigs(u"a&Modulo=orcamento"_s)).isEmpty());
        QCOMPARE(server().requestsTo(u"GET"_s, kConfigs).last().query,
            u"Modulo=a%26Modulo%3Dorcamento"_s);
        // None of the three calls above may log a failure, not even the one that found nothing.
        QVERIFY(log.lines().filter(u"[getReportConfigs]>> "_s).isEmpty());
    }

    // Both harmless and malformed replies end in an empty list, so the "logged" column is what
    // tells them apart: an absent, null or empty "relatorios" is silent, while a failure or a
    // wrong type is logged.
    void reportConfigReplies_data()
    {
        QTest::addColumn<QByteArray>("data"); // "fail": the server fails
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("logged");
        QTest::newRow("empty reply") << QByteArray("[]") << 0 << false;
        QTest::newRow("no relatorios") << QByteArray("[{\"modulo\": \"orcamento\"}]") << 0 << false;
        QTest::newRow("null relatorios") << QByteArray("[{\"relatorios\": null}]") << 0 << false;
        QTest::newRow("empty relatorios") << QByteArray("[{\"relatorios\": []}]") << 0 << false;
        // The 5 is not an object, yet it does no harm, because only the first item of the reply is
        // read.
        QTest::newRow("first item only")
            << QByteArray("[{\"relatorios\": [{\"codigoRelatorio\": \"A\"}]}, 5]") << 1 << false;
        QTest::newRow("server fails") << QByteArray("fail") << 0 << true;
        QTest::newRow("relatorios not a list") << QByteArray("[{\"relatorios\": {}}]") << 0 << true;
        // One bad element costs the whole list: the valid "A" before it is not returned either,
        // hence a count of 0.
        QTest::newRow("element not an object")
            << QByteArray("[{\"relatorios\": [{\"codigoRelatorio\": \"A\"}, 1]}]") << 0 << true;
        QTest::newRow("field of the wrong kind")
            << QByteArray("[{\"relatorios\": [{\"copias\": \"1\"}]}]") << 0 << true;
        QTest::newRow("item not an object") << QByteArray("[\"x\"]") << 0 << true;
    }
    void reportConfigReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(bool, logged);
        // The word is not JSON, so it has to be handled before cannedReply() would try to parse
        // it.
        if (data == "fail")
            server().override(backoffice::Override::error(u"GET"_s, kConfigs, 500, u"falhou"_s));
        else
            cannedReply(u"GET"_s, kConfigs, data);
        vn::test::LogCapture log;
        // getReportConfigs() turns a failure into an empty list. An exception would come out of
        // syncWait() and fail the row, even where the server answers 500.
        QCOMPARE(syncWait(ReportRepository::getReportConfigs(u"orcamento"_s)).size(), count);
        QCOMPARE(
            log.count(u"[getReportConfigs]>> orcamento not have configurations"_s), logged ? 1 : 0);
    }

    void reportIsAPdf()
    {
        // This value must come back as "empresaId":1 in the body checked below.
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        const auto pdf = syncWait(
            ReportRepository::generateReport(u"Pedido.PED0002"_s, orderParameter("1004")));
        QVERIFY(pdf);
        QVERIFY(pdf->startsWith("%PDF-"));
        // A document that opens, and the one asked for.
        QBuffer buffer;
        // setData() has no effect on an open buffer, so the bytes go in first. The buffer is also
        // declared before the document, which reads from it, and is therefore destroyed after it.
        buffer.setData(*pdf);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QPdfDocument document;
        document.load(&buffer);
        QCOMPARE(document.status(), QPdfDocument::Status::Ready);
        QVERIFY(document.pageCount() >= 1);
        QCOMPARE(
            document.metaData(QPdfDocument::MetaDataField::Title).toString(), u"Pedido.PED0002"_s);

        const auto sent = server().requestsTo(u"POST"_s, kGenerate);
        QCOMPARE(sent.size(), 1);
        // Comparing the dumped text pins the order of the keys as well as their values; empresaId
        // before codigoRelatorio is not alphabetical, so the order of insertion is kept.
        QCOMPARE(QString::fromStdString(sent.first().json().dump()),
            u"{\"empresaId\":1,\"codigoRelatorio\":\"Pedido.PED0002\",\"tipoGeracaoRelatorio\":1,"
            u"\"parametros\":[{\"nome\":\"id\",\"valor\":\"1004\"}],"
            u"\"configuracao\":{\"id\":1,\"tipoGeracaoRelatorio\":1}}"_s);
    }

    // Having no company does not stop the report: the request still carries the key, with null as
    // its value, and a PDF comes back.
    void reportWithoutCompany()
    {
        const auto pdf = syncWait(
            ReportRepository::generateReport(u"Pedido.PED0001"_s, orderParameter("1004")));
        QVERIFY(pdf && pdf->startsWith("%PDF-"));
        const auto body = server().requestsTo(u"POST"_s, kGenerate).first().json();
        // contains() comes first because operator[] on a const JSON object may not be used with a
        // key that is absent.
        QVERIFY(body.contains("empresaId") && body["empresaId"].is_null());
    }

    // An empty list means "no report" and gives an empty optional, whereas null data, a missing
    // "conteudo" or undecodable text is an error. A single object is accepted in place of a list.
    void reportReplies_data()
    {
        QTest::addColumn<QByteArray>("data");
        // "null", "error" (a technical one: the wrapper shows it), or the decoded bytes
        QTest::addColumn<QString>("result");
        QTest::newRow("empty list") << QByteArray("[]") << "null";
        QTest::newRow("null data") << QByteArray("null") << "error";
        QTest::newRow("one object") << QByteArray("{\"conteudo\": \"JVBERi0=\"}") << "%PDF-";
        // The 3 behind the first item is never looked at, otherwise this row would end in an error
        // like "item not an object".
        QTest::newRow("first item only")
            << QByteArray("[{\"conteudo\": \"JVBERi0=\"}, 3]") << "%PDF-";
        QTest::newRow("no conteudo") << QByteArray("[{}]") << "error";
        QTest::newRow("conteudo not a text") << QByteArray("[{\"conteudo\": 5}]") << "error";
        QTest::newRow("not Base64") << QByteArray("[{\"conteudo\": \"%%%\"}]") << "error";
        QTest::newRow("item not an object") << QByteArray("[\"JVBERi0=\"]") << "error";
    }
    void reportReplies()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, result);
        cannedReply(u"POST"_s, kGenerate, data);
        QString got;
        // Each outcome is turned into a distinct word, so a row that expects "error" also fails
        // when the repository throws an error map or an error with plain text.
        try {
            const auto pdf = syncWait(
                ReportRepository::generateReport(u"Pedido.PED0001"_s, orderParameter("1")));
            // Latin-1 maps each byte to one character, so the decoded bytes can be compared as
            // text without loss.
            got = pdf ? QString::fromLatin1(*pdf) : u"null"_s;
        } catch (const vn::ErrorMapError &) {
            got = u"error map"_s;
        } catch (const vn::TechnicalError &) {
            got = u"error"_s;
        } catch (const vn::Error &e) {
            got = u"plain text: "_s + e.text();
        }
        QCOMPARE(got, result);
    }

    void reportFailureIsTheErrorMap()
    {
        try {
            syncWait(ReportRepository::generateReport(
                u"Relatorio.INEXISTENTE"_s, orderParameter("1004")));
            // Reached only when nothing was thrown; without it the test would pass with no check
            // having run.
            QFAIL("no failure");
        } catch (const vn::ErrorMapError &e) {
            QCOMPARE(e.map().at("status").get<int>(), 404);
            QCOMPARE(QString::fromStdString(e.map().at("message").get<std::string>()),
                u"Relatório Relatorio.INEXISTENTE não configurado"_s);
        }
    }
};

QTEST_MAIN(TestReportRepository)
#include "tst_report_repository.moc"
