// Products, pictures, people and cities as the back-office serves them, over real HTTP.
#include "support/backoffice_fixture.h"

#include <QImage>
#include <QtTest>

using backoffice::Json;
using vn::test::BackofficeFixture;
using vn::test::HttpClient;

namespace {

// Keeps the order of the reply, so a comparison with the result checks the sorting as well as the
// selection. Every record must carry a numeric id; an empty array gives an empty list.
QList<qint64> idsOf(const Json &list)
{
    QList<qint64> ids;
    for (const Json &record : list)
        ids.append(record["id"].get<qint64>());
    return ids;
}

} // namespace

// One fixture serves the whole class and is not reset between tests. What registerCustomer() adds
// therefore stays for the tests declared after it, while the person searches declared before it
// see only the starting data.
class TestBackofficeCatalogue : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. When it fails, Qt Test runs none of the others, so a
    // fixture that did not start is reported a single time.
    void initTestCase()
    {
        QVERIFY2(m_fixture.problem().isEmpty(), qPrintable(m_fixture.problem()));
        m_token = m_fixture.token();
    }

    // Each row holds a raw query string and the ids expected in reply order. An empty list means a
    // 200 answer without records, because idsAt() turns any other status into a negative entry.
    void productQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("by id") << QStringLiteral("inativo=false&Id=201") << QList<qint64> { 201 };
        // The id alone does not bring the record back: the activity filter applies together with
        // it.
        QTest::newRow("inactive product left out")
            << QStringLiteral("inativo=false&Id=108") << QList<qint64> {};
        QTest::newRow("group, every goods type and hidden ones included") << QStringLiteral(
            "inativo=false&Top=100&GrupoId=1") << QList<qint64> { 101, 102, 106, 107 };
        QTest::newRow("filter without accents or case")
            << QStringLiteral("inativo=false&Top=100&Filtro=acai") << QList<qint64> { 402 };
        // %C3%89 is the UTF-8 form of É, so the server must decode the bytes before it compares
        // the text.
        QTest::newRow("percent-encoded filter")
            << QStringLiteral("inativo=false&Top=100&Filtro=CAF%C3%89") << QList<qint64> { 901 };
        QTest::newRow("keys in any case")
            << QStringLiteral("INATIVO=false&top=2&grupoid=2&FILTRO=prato")
            << QList<qint64> { 201, 202 };
        // GrupoId and Filtro are present but empty and must restrict nothing, while Top=3 still
        // cuts the list to the first three ids.
        QTest::newRow("empty value is no filter")
            << QStringLiteral("inativo=false&Top=3&GrupoId=&Filtro=")
            << QList<qint64> { 101, 102, 103 };
        // The empty Id is passed over, 205 is taken and the later 101 is ignored. Taking the last
        // value would give 101.
        QTest::newRow("repeated key, first non-empty")
            << QStringLiteral("Id=&Id=205&Id=101") << QList<qint64> { 205 };
        QTest::newRow("barcode") << QStringLiteral(
            "inativo=false&Top=100&CodigoBarra=7894900011517")
                                 << QList<qint64> { 101 };
    }

    void productQueries()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(idsAt(QStringLiteral("/v2/estoque/produto?") + query), ids);
    }

    void productRecordsAreComplete()
    {
        const Json p
            = m_http.get(QStringLiteral("/v2/estoque/produto?Id=101"), m_token).json()["data"][0];
        // Counts the keys of the record, so a key added to or dropped from the reply fails here
        // even when its value is not checked.
        QCOMPARE(p.size(), size_t(76));
        // The parser tells 5 from 5.0. The amount has to be written with a decimal point even when
        // it is a whole number.
        QVERIFY(p["valorVenda"].is_number_float());
        QCOMPARE(p["imagemGuid"], Json("3b1f0a52-6c1e-4a8e-9d1f-0c2a1b7e5d01"));
    }

    void barcodeLookup_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("productId"); // 0: nothing found
        QTest::addColumn<QByteArray>("references");
        // One scanned text yields both the product, 205, and the quantity, 0.35. The unit price is
        // expected beside them.
        QTest::newRow("weighed barcode")
            << QStringLiteral("2000205003509") << qint64(205)
            << QByteArray(R"("quantidadeReferencia":0.35,"valorUnitarioReferencia":39.9)");
        // An ordinary barcode carries no weight, so both references are zero, still written as
        // 0.0.
        QTest::newRow("EAN") << QStringLiteral("7894900011517") << qint64(101)
                             << QByteArray(
                                    R"("quantidadeReferencia":0.0,"valorUnitarioReferencia":0.0)");
        QTest::newRow("unknown") << QStringLiteral("7890000000000") << qint64(0) << QByteArray();
    }

    void barcodeLookup()
    {
        QFETCH(QString, code);
        QFETCH(qint64, productId);
        QFETCH(QByteArray, references);
        const auto reply = m_http.get(
            QStringLiteral("/estoque/produto/localizarProduto?filtro=") + code, m_token);
        QCOMPARE(reply.status, 200);
        const Json data = reply.json()["data"];
        // An unknown code is a 200 answer with an empty array, not a 404. The return is needed
        // because data[0] below does not exist in that case.
        if (productId == 0) {
            QCOMPARE(data, Json::array());
            return;
        }
        QCOMPARE(data[0]["produto"]["id"], Json(productId));
        QCOMPARE(data[0]["inativo"], Json(false));
        // Compares the raw bytes, since Json equality treats 0 and 0.0 as equal. This also fixes
        // the order of the two keys and that they are neighbours.
        QVERIFY2(reply.body.contains(references), reply.body.constData());
    }

    void groupsAndAdditionals()
    {
        const Json groups
            = m_http.get(QStringLiteral("/estoque/grupoproduto"), m_token).json()["data"];
        QCOMPARE(groups.size(), size_t(12));
        // A group that carries this flag is still listed. The index ties the check to the order of
        // the reply.
        QCOMPARE(groups[6]["naoExibirAplicativosExternos"], Json(true));

        const Json additionals
            = m_http
                  .get(QStringLiteral("/estoque/produto/201/produtoadicional/getAdicionaisProduto"),
                      m_token)
                  .json()["data"];
        QCOMPARE(idsOf(additionals), (QList<qint64> { 1, 2, 3 })); // the inactive one is not sent
        QCOMPARE(additionals[0].size(), size_t(5));
        // A product without additionals gives an empty array under data, not null.
        QCOMPARE(
            m_http
                .get(QStringLiteral("/estoque/produto/102/produtoadicional/getAdicionaisProduto"),
                    m_token)
                .json()["data"],
            Json::array());
    }

    // The expected type follows the picture's content: both rows are requested with a .jpg path,
    // yet the second must be announced as PNG.
    void pictures_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("jpeg") << QStringLiteral("3b1f0a52-6c1e-4a8e-9d1f-0c2a1b7e5d01")
                              << QByteArray("image/jpeg");
        QTest::newRow("png behind .jpg")
            << QStringLiteral("3b1f0a52-6c1e-4a8e-9d1f-0c2a1b7e5d05") << QByteArray("image/png");
    }

    void pictures()
    {
        QFETCH(QString, guid);
        QFETCH(QByteArray, type);
        const auto reply = m_http.get(
            QStringLiteral("/Imagens/Produto/") + guid + QStringLiteral(".jpg")); // no token
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, type);
        // fromData() recognises the format from the bytes. Undecodable data gives a null image of
        // size 0x0, which fails the size check.
        const QImage image = QImage::fromData(reply.body);
        QCOMPARE(image.size(), QSize(320, 240));
        QCOMPARE(m_http.get(QStringLiteral("/Imagens/Produto/desconhecida.jpg")).status, 404);
    }

    void pathsAreExact()
    {
        // The control case: path and token are good here, so the 404 answers below come from the
        // spelling alone. Paths are matched exactly, unlike query keys, which are accepted in any
        // case.
        QCOMPARE(m_http.get(QStringLiteral("/sistema/empresa"), m_token).status, 200);
        QCOMPARE(m_http.get(QStringLiteral("/sistema/empresa/"), m_token).status, 404);
        QCOMPARE(m_http.get(QStringLiteral("/Sistema/Empresa"), m_token).status, 404);
        QCOMPARE(m_http.get(QStringLiteral("/vendas/venda//item"), m_token).status, 404);
    }

    void personSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("by id") << QStringLiteral("inativo=false&id=11") << QList<qint64> { 11 };
        QTest::newRow("by name, no accents")
            << QStringLiteral("inativo=false&top=100&Filtro=jose%20ribamar")
            << QList<qint64> { 11 };
        QTest::newRow("by CPF digits")
            << QStringLiteral("inativo=false&top=100&Filtro=52998224725") << QList<qint64> { 10 };
        // %2F is the slash of the masked number. The row above searches by bare digits, so both
        // ways of writing a document number must work.
        QTest::newRow("by masked CNPJ")
            << QStringLiteral("inativo=false&top=100&Filtro=11.222.333%2F0001-81")
            << QList<qint64> { 12 };
        QTest::newRow("top") << QStringLiteral("inativo=false&top=2") << QList<qint64> { 1, 2 };
        // The empty Id is no filter, so only top=1 acts and the first person is returned.
        QTest::newRow("mode id with empty id")
            << QStringLiteral("inativo=false&top=1&Id=") << QList<qint64> { 1 };
        QTest::newRow("inactive left out")
            << QStringLiteral("inativo=false&id=13") << QList<qint64> {};
    }

    void personSearch()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(idsAt(QStringLiteral("/v2/pessoas/pessoa?") + query), ids);
    }

    void loginSecretsAreNeverSent()
    {
        const Json employee = m_http
                                  .post(QStringLiteral("/vendas/venda/identificarVendedor"),
                                      Json { { "identificacao", "3333" } }, m_token)
                                  .json()["data"][0];
        QCOMPARE(employee["usuario"], Json("carlos"));
        QCOMPARE(employee["grupoUsuarioId"], Json(4));
        // The key stays in the record with a null value.
        QVERIFY(employee["senhaIdentificacao"].is_null());
        const auto listed
            = m_http.get(QStringLiteral("/v2/pessoas/pessoa?inativo=false&top=100"), m_token);
        // Proves that the key is written in exactly this form. Without it the next check would
        // also pass if the key were renamed or spaced differently.
        QVERIFY(listed.body.contains("\"senhaIdentificacao\":null"));
        // An opening quote after the colon would mean that some person in the list was sent with a
        // text value.
        QVERIFY(!listed.body.contains("\"senhaIdentificacao\":\""));
        QCOMPARE(m_http
                     .post(QStringLiteral("/vendas/venda/identificarVendedor"),
                         Json { { "identificacao", "9876" } }, m_token)
                     .status,
            404);
    }

    void registerCustomer()
    {
        const Json body = { { "razaoSocial", "BEATRIZ NUNES" }, { "nomeFantasia", "BEATRIZ NUNES" },
            { "cnpjCpf", "987.654.321-00" }, { "cliente", true }, { "telefone", "(69) 99999-0000" },
            { "logradouro", "Rua das Flores" }, { "numero", "10" }, { "bairro", "CENTRO" },
            { "uf", "RO" }, { "cidadeId", 2 } };
        const auto created = m_http.post(QStringLiteral("/pessoas/pessoa"), body, m_token);
        QCOMPARE(created.status, 200);
        const Json person = created.json()["data"][0];
        const qint64 id = person["id"].get<qint64>();
        QCOMPARE(person["cidadeId"], Json(2));
        // Reads the person back by the new id, which shows that it was stored and not merely
        // echoed in the reply.
        QCOMPARE(
            m_http.get(QStringLiteral("/v2/pessoas/pessoa?inativo=false&id=%1").arg(id), m_token)
                .json()["data"][0]["razaoSocial"],
            Json("BEATRIZ NUNES"));

        // The body is checked strictly: a number where a text belongs names the key.
        Json wrong = body;
        wrong["telefone"] = 69999990000;
        const auto refused = m_http.post(QStringLiteral("/pessoas/pessoa"), wrong, m_token);
        QCOMPARE(refused.status, 400);
        // The status alone would not tell which key was refused; the message has to name it.
        QVERIFY(refused.json()["Error"].get<std::string>().find("telefone") != std::string::npos);
    }

    void citiesByState()
    {
        const Json ro = m_http.get(QStringLiteral("/sistema/cidade?uf=RO"), m_token).json()["data"];
        QCOMPARE(ro.size(), size_t(7));
        // The state is given in lower case here, so the value of uf is matched without regard to
        // case.
        const Json am = m_http.get(QStringLiteral("/sistema/cidade?uf=am"), m_token).json()["data"];
        QCOMPARE(am[0]["nome"], Json("HUMAITÁ"));
    }

private:
    // The ids of the records a list request gives; {-status} when it does not answer 200.
    QList<qint64> idsAt(const QString &path)
    {
        const auto reply = m_http.get(path, m_token);
        // A 404 gives { -404 }, which equals none of the expected lists and shows the status in
        // the failure message.
        return reply.status == 200 ? idsOf(reply.json()["data"]) : QList<qint64> { -reply.status };
    }

    // Must stay declared before m_http, whose initialiser asks the fixture for its address;
    // members are built in declaration order.
    BackofficeFixture m_fixture;
    HttpClient m_http { m_fixture.baseUrl() };
    QString m_token;
};

QTEST_MAIN(TestBackofficeCatalogue)
#include "tst_backoffice_catalogue.moc"
