#include "app/core/utils/error_map.h"
#include "app/data/person_repository.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<Cidade> &cities)
{
    QStringList names;
    for (const auto &c : cities)
        names.append(c.nome.value_or(QString()));
    return names;
}

} // namespace

class TestPersonRepository : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    backoffice::Server &server() { return m_fixture->server(); }

    QStringList queries(const QString &path)
    {
        QStringList out;
        for (const auto &r : server().requestsTo(u"GET"_s, path))
            out.append(r.query);
        return out;
    }

private slots:
    void initTestCase() { m_fixture = std::make_unique<vn::test::ServerAccessFixture>(); }
    void init() { m_fixture->reset(); }

    void personById()
    {
        const auto person = syncWait(PersonRepository::getPersonById(10));
        QVERIFY(person);
        QCOMPARE(person->razaoSocial, std::optional<QString>(u"MARIANA COSTA"_s));
        QVERIFY(!syncWait(PersonRepository::getPersonById(99999)));
        QCOMPARE(queries(u"/v2/pessoas/pessoa"_s),
            QStringList({ u"inativo=false&id=10"_s, u"inativo=false&id=99999"_s }));

        server().clearRequests();
        QVERIFY(!syncWait(PersonRepository::getPersonById(std::nullopt)));
        QVERIFY(server().requests().isEmpty());
    }

    void personListRequests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("typeCode"); // SearchType
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("id") << "10" << int(SearchType::id) << "inativo=false&top=1&Id=10"
                            << QList<qint64> { 10 };
        QTest::newRow("empty id is sent")
            << "" << int(SearchType::id) << "inativo=false&top=1&Id=" << QList<qint64> {};
        QTest::newRow("name") << "mariana" << int(SearchType::name)
                              << "inativo=false&top=100&Filtro=mariana" << QList<qint64> { 10 };
        QTest::newRow("cpf") << "529.982.247-25" << int(SearchType::cpf)
                             << "inativo=false&top=100&Filtro=529.982.247-25"
                             << QList<qint64> { 10 };
        QTest::newRow("accents") << "JOSÉ RIBAMAR" << int(SearchType::name)
                                 << "inativo=false&top=100&Filtro=JOS%C3%89%20RIBAMAR"
                                 << QList<qint64> { 11 };
        QTest::newRow("separators")
            << "R&B=1+2#" << int(SearchType::name)
            << "inativo=false&top=100&Filtro=R%26B%3D1%2B2%23" << QList<qint64> {};
        QTest::newRow("id text cannot add keys")
            << "10&Filtro=x" << int(SearchType::id) << "inativo=false&top=1&Id=10%26Filtro%3Dx"
            << QList<qint64> {};
    }
    void personListRequests()
    {
        QFETCH(QString, text);
        QFETCH(int, typeCode);
        const auto type = SearchType(typeCode);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        const auto people = syncWait(PersonRepository::getPersonList(text, type));
        QCOMPARE(queries(u"/v2/pessoas/pessoa"_s), QStringList { query });
        // The text arrives at the server as it was typed.
        const auto decoded = backoffice::parseQuery(query.toUtf8());
        QCOMPARE(decoded.last().second, text);
        if (!ids.isEmpty()) {
            QList<qint64> got;
            for (const auto &p : people)
                got.append(p.id.value_or(-1));
            QCOMPARE(got, ids);
        }
    }

    void emptyNameListsTheFirstHundred()
    {
        const auto people = syncWait(PersonRepository::getPersonList(QString(), SearchType::name));
        QCOMPARE(queries(u"/v2/pessoas/pessoa"_s), QStringList { u"inativo=false&top=100"_s });
        QVERIFY(people.size() > 5);
    }

    void createPerson()
    {
        const vn::Json body { { "razaoSocial", "MARIA DAS DORES" },
            { "nomeFantasia", "MARIA DAS DORES" }, { "cnpjCpf", "" }, { "cliente", true },
            { "telefone", "(69) 99999-0000" }, { "logradouro", "RUA A" }, { "numero", "1" },
            { "bairro", "CENTRO" }, { "uf", "RO" }, { "cidadeId", 1 } };
        const auto created = syncWait(PersonRepository::createPerson(body));
        QVERIFY(created && created->id);
        QCOMPARE(created->razaoSocial, std::optional<QString>(u"MARIA DAS DORES"_s));
        const auto sent = server().requestsTo(u"POST"_s, u"/pessoas/pessoa"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().dump(), body.dump());

        server().override(backoffice::Override::json(
            u"POST"_s, u"/pessoas/pessoa"_s, 200, { { "data", backoffice::Json::array() } }));
        QVERIFY(!syncWait(PersonRepository::createPerson(body)));
    }

    void citiesOfTheSeed()
    {
        const auto cities = syncWait(PersonRepository::getCitiesByUf(u"RO"_s));
        QVERIFY(cities);
        QCOMPARE(namesOf(*cities),
            QStringList({ u"CANDEIAS DO JAMARI"_s, u"PORTO VELHO"_s, u"ARIQUEMES"_s, u"CACOAL"_s,
                u"GUAJARÁ-MIRIM"_s, u"JI-PARANÁ"_s, u"VILHENA"_s }));
        QCOMPARE(queries(u"/sistema/cidade"_s), QStringList { u"uf=RO"_s });
    }

    void cityOrder_data()
    {
        QTest::addColumn<QStringList>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("priority cities first, each group in reply order")
            << QStringList { u"A"_s, u"HUMAITÁ"_s, u"B"_s, u"PORTO VELHO"_s }
            << QStringList { u"HUMAITÁ"_s, u"PORTO VELHO"_s, u"A"_s, u"B"_s };
        QTest::newRow("case, accents and composition count")
            << QStringList { u"Humaitá"_s, u"HUMAITA"_s, QString::fromUtf16(u"HUMAITA\u0301"),
                   u"porto velho"_s, u"CANDEIAS DO JAMARI"_s }
            << QStringList { u"CANDEIAS DO JAMARI"_s, u"Humaitá"_s, u"HUMAITA"_s,
                   QString::fromUtf16(u"HUMAITA\u0301"), u"porto velho"_s };
        QStringList many, manyExpected;
        for (int i = 0; i < 300; ++i)
            many.append(QStringLiteral("CIDADE %1").arg(299 - i));
        many.insert(150, u"PORTO VELHO"_s);
        manyExpected = many;
        manyExpected.removeAt(150);
        manyExpected.prepend(u"PORTO VELHO"_s);
        QTest::newRow("others keep their order in a long reply") << many << manyExpected;
    }
    void cityOrder()
    {
        QFETCH(QStringList, reply);
        QFETCH(QStringList, expected);
        backoffice::Json list = backoffice::Json::array();
        for (int i = 0; i < reply.size(); ++i)
            list.push_back(
                { { "id", i + 1 }, { "nome", reply.at(i).toStdString() }, { "uf", "AM" } });
        server().override(
            backoffice::Override::json(u"GET"_s, u"/sistema/cidade"_s, 200, { { "data", list } }));
        QCOMPARE(namesOf(syncWait(PersonRepository::getCitiesByUf(u"AM"_s)).value()), expected);
    }

    void citiesWithoutState()
    {
        QVERIFY(!syncWait(PersonRepository::getCitiesByUf(std::nullopt)));
        QVERIFY(!syncWait(PersonRepository::getCitiesByUf(QString())));
        QVERIFY(server().requests().isEmpty());

        QVERIFY(syncWait(PersonRepository::getCitiesByUf(u"R&O=1"_s)).value().isEmpty());
        QCOMPARE(queries(u"/sistema/cidade"_s), QStringList { u"uf=R%26O%3D1"_s });
    }

    void failuresReachTheCaller()
    {
        server().override(
            backoffice::Override::error(u"GET"_s, u"/sistema/cidade"_s, 500, u"falhou"_s));
        QVERIFY_THROWS_EXCEPTION(
            vn::ErrorMapError, syncWait(PersonRepository::getCitiesByUf(u"RO"_s)));
        server().override(
            backoffice::Override::error(u"GET"_s, u"/v2/pessoas/pessoa"_s, 500, u"falhou"_s));
        QVERIFY_THROWS_EXCEPTION(
            vn::ErrorMapError, syncWait(PersonRepository::getPersonList(u"x"_s, SearchType::name)));
    }
};

QTEST_MAIN(TestPersonRepository)
#include "tst_person_repository.moc"
