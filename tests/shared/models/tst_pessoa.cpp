/*
 * Checks that a person can be copied with a new recipient's data, and that one built from a few
 * values still writes the whole record. The copy test changes the same keys in the fixture's JSON
 * and compares dumps, so a field changed by accident shows up too.
 */
#include "shared/models/pessoa.h"
#include "support/record_fixture.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

// QTest stores column values through Qt's metatype system, and these declarations make the
// optionals usable there. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

Json personFixture()
{
    return vn::test::loadFixture(u"models/pessoa.json"_s).at("Pessoa");
}

} // namespace

class TestPessoa : public QObject
{
    Q_OBJECT
private slots:
    void copyWithSetsTheRecipient_data()
    {
        QTest::addColumn<std::optional<QString>>("uf");
        QTest::addColumn<std::optional<qint64>>("cidadeId");
        QTest::addColumn<QByteArray>("expectedUf");
        QTest::addColumn<qint64>("expectedCidadeId");
        QTest::newRow("state and city given")
            << std::optional<QString>(u"AM"_s) << std::optional<qint64>(7) << QByteArray("AM")
            << qint64(7);
        // RO and 1100205 are the fixture's own values, so this row also depends on the fixture
        // keeping them.
        QTest::newRow("state and city null: kept")
            << std::optional<QString>() << std::optional<qint64>() << QByteArray("RO")
            << qint64(1100205);
    }
    void copyWithSetsTheRecipient()
    {
        QFETCH(std::optional<QString>, uf);
        QFETCH(std::optional<qint64>, cidadeId);
        QFETCH(QByteArray, expectedUf);
        QFETCH(qint64, expectedCidadeId);

        const Json original = personFixture();
        const Pessoa person = Pessoa::fromJson(original);
        // The arguments are positional and the first five are all texts, so swapping two would
        // compile; the distinct values below expose it.
        const Pessoa copy = person.copyWith(
            u"Paulo Souza"_s, u"98765432100"_s, QString(), u"10"_s, u"Centro"_s, uf, cidadeId);

        // The five texts always replace, the empty street too; everything else stays.
        Json expected = original;
        expected["razaoSocial"] = "Paulo Souza";
        expected["cnpjCpf"] = "98765432100";
        expected["logradouro"] = "";
        expected["numero"] = "10";
        expected["bairro"] = "Centro";
        expected["uf"] = expectedUf.toStdString();
        expected["cidadeId"] = expectedCidadeId;
        QCOMPARE(vn::json::dump(copy.toJson()), vn::json::dump(expected));
        QCOMPARE(vn::json::dump(person.toJson()), vn::json::dump(original));
    }

    void builtFromTheOrderModuleSevenValues()
    {
        const Pessoa customer { .razaoSocial = u"Cliente da mesa 7"_s,
            .logradouro = u"Rua Um"_s,
            .numero = u"10"_s,
            .bairro = u"Centro"_s,
            .uf = u"RO"_s,
            .cidadeId = 1100205,
            .telefone = u"(69) 3000-0000"_s };
        const Json json = customer.toJson();
        // Seven fields are set, yet all 69 keys are written; the unset ones, such as id, come out
        // as null.
        QCOMPARE(json.size(), 69u);
        QCOMPARE(json.at("telefone"), Json("(69) 3000-0000"));
        QVERIFY(json.at("id").is_null());
    }
};

QTEST_GUILESS_MAIN(TestPessoa)
#include "tst_pessoa.moc"
