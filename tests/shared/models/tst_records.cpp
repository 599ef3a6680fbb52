// The rules every record follows, checked on every field of every record against the
// hand-written fixtures in tests/fixtures/models (one full object per record, keys in the
// order of the record's table, every key present).

#include "shared/json/record.h"
#include "shared/models/cidade.h"
#include "shared/models/conta_corrente.h"
#include "shared/models/empresa.h"
#include "shared/models/grupo_usuario_permissao.h"
#include "shared/models/nota_fiscal.h"
#include "shared/models/orcamento.h"
#include "shared/models/pagamento.h"
#include "shared/models/pessoa.h"
#include "shared/models/pessoa_conta_corrente.h"
#include "shared/models/produto.h"
#include "shared/models/produto_grupo.h"
#include "support/record_fixture.h"

#include <QtTest>

#include <cctype>
#include <set>
#include <string>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

namespace {

struct RecordKind
{
    const char *name;
    const char *fixture; // file, then a JSON pointer into it
    const char *pointer;
    std::size_t keys; // as many as the record's table in its Part
    Json (*rewrite)(const Json &); // read with the record's reader, write back
    std::set<std::string> openKeys; // fields that hold any JSON value
    bool requiredFields = false; // every field required, ids only as JSON integers
};

template<class R> Json rewrite(const Json &json)
{
    return R::fromJson(json).toJson();
}

Json rewriteAdditional(const Json &json)
{
    return OrcamentoItemAdicionalExternal::fromMap(json).toMap();
}

const std::vector<RecordKind> &records()
{
    static const std::vector<RecordKind> list = {
        { "Orcamento", "orcamento.json", "/Orcamento", 56, &rewrite<Orcamento>, {} },
        { "OrcamentoItem", "orcamento.json", "/OrcamentoItem", 42, &rewrite<OrcamentoItem>, {} },
        { "Adicional", "orcamento.json", "/Adicional", 5, &rewrite<Adicional>, {} },
        { "OrcamentoItemAdicionalExternal", "orcamento.json", "/OrcamentoItemAdicionalExternal", 6,
            &rewriteAdditional, {}, true },
        { "NotaFiscal", "nota_fiscal.json", "/NotaFiscal", 113, &rewrite<NotaFiscal>,
            { "numero", "empresa", "destinatario" } },
        { "NotaFiscalItem", "nota_fiscal.json", "/NotaFiscal/itens/1", 67, &rewrite<NotaFiscalItem>,
            {} },
        { "NotaFiscalFatura", "nota_fiscal.json", "/NotaFiscal/faturas/0", 15,
            &rewrite<NotaFiscalFatura>, {} },
        { "NotaFiscalReboque", "nota_fiscal.json", "/NotaFiscal/reboques/0", 5,
            &rewrite<NotaFiscalReboque>, {} },
        { "NotaFiscalDocRef", "nota_fiscal.json", "/NotaFiscal/documentosReferenciados/0", 14,
            &rewrite<NotaFiscalDocRef>, {} },
        { "OrcamentoPag", "pagamento.json", "/OrcamentoPag", 16, &rewrite<OrcamentoPag>, {} },
        { "Movimento", "pagamento.json", "/Movimento", 19, &rewrite<Movimento>, {} },
        { "Titulo", "pagamento.json", "/Titulo", 11, &rewrite<Titulo>,
            { "codigoPdv", "gerenciadorTef" } },
        { "ConfiguracaoRelatorioItem", "pagamento.json", "/ConfiguracaoRelatorioItem", 8,
            &rewrite<ConfiguracaoRelatorioItem>, {} },
        { "Pessoa", "pessoa.json", "/Pessoa", 69, &rewrite<Pessoa>, {} },
        { "Empresa", "empresa.json", "/Empresa", 21, &rewrite<Empresa>, {} },
        { "ContaCorrente", "empresa.json", "/ContaCorrente", 28, &rewrite<ContaCorrente>, {} },
        { "PessoaContaCorrente", "empresa.json", "/PessoaContaCorrente", 4,
            &rewrite<PessoaContaCorrente>, {} },
        { "GrupoUsuarioPermissao", "empresa.json", "/GrupoUsuarioPermissao", 8,
            &rewrite<GrupoUsuarioPermissao>, {} },
        { "Cidade", "empresa.json", "/Cidade", 5, &rewrite<Cidade>, {} },
        { "Produto", "produto.json", "/Produto", 76, &rewrite<Produto>, {} },
        { "ProdutoGrupo", "produto.json", "/ProdutoGrupo", 4, &rewrite<ProdutoGrupo>, {} },
    };
    return list;
}

Json fixtureOf(const RecordKind &kind)
{
    const Json file = vn::test::loadFixture(u"models/"_s + QString::fromLatin1(kind.fixture));
    return file.at(Json::json_pointer(kind.pointer));
}

QByteArray bytes(const Json &json)
{
    return vn::json::dump(json);
}

// Reads `json` and returns the type error's location, or "no error".
QString failureLocation(const RecordKind &kind, const Json &json)
{
    try {
        kind.rewrite(json);
    } catch (const vn::JsonTypeError &e) {
        return e.record() + u':' + e.location();
    }
    return u"no error"_s;
}

QString expectedLocation(const RecordKind &kind, const std::string &key)
{
    return QString::fromLatin1(kind.name) + u':' + QString::fromStdString(key);
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void everyRecord_data()
    {
        QTest::addColumn<int>("record");
        for (std::size_t i = 0; i < records().size(); ++i)
            QTest::newRow(records()[i].name) << int(i);
    }

    void fixtureRoundTripsByteForByte_data() { everyRecord_data(); }
    void fixtureRoundTripsByteForByte()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        QCOMPARE(fixture.size(), kind.keys);
        QCOMPARE(bytes(kind.rewrite(fixture)), bytes(fixture));
    }

    void emptyObjectWritesEveryKeyAsNull_data() { everyRecord_data(); }
    void emptyObjectWritesEveryKeyAsNull()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        if (kind.requiredFields)
            QSKIP("every field of this record is required");
        const Json expected = vn::test::nullValues(fixtureOf(kind));
        QCOMPARE(bytes(kind.rewrite(Json::object())), bytes(expected));
        QCOMPARE(bytes(kind.rewrite(expected)), bytes(expected)); // null reads as missing
    }

    void keyOrderAndUnknownKeysDoNotMatter_data() { everyRecord_data(); }
    void keyOrderAndUnknownKeysDoNotMatter()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        Json shuffled = Json::object();
        shuffled["chaveDesconhecida"] = Json::array({ 1, 2 });
        const auto &entries = fixture.get_ref<const Json::object_t &>();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            shuffled[it->first] = it->second;
            std::string upper = it->first;
            upper[0] = char(std::toupper(upper[0])); // keys are compared exactly
            shuffled[upper] = Json::object();
        }
        QCOMPARE(bytes(kind.rewrite(shuffled)), bytes(fixture));
    }

    void everyTypedFieldRefusesAnObject_data() { everyRecord_data(); }
    void everyTypedFieldRefusesAnObject()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        for (const auto &[key, value] : fixture.items()) {
            Json changed = fixture;
            // An object is the wrong kind for every field but a nested record's, which
            // refuses an array.
            changed[key] = value.is_object() ? Json::array() : Json::object();
            if (kind.openKeys.count(key)) {
                QCOMPARE(bytes(kind.rewrite(changed)), bytes(changed));
                continue;
            }
            QCOMPARE(failureLocation(kind, changed), expectedLocation(kind, key));
        }
    }

    void kindsAreNotConverted_data() { everyRecord_data(); }
    void kindsAreNotConverted()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        for (const auto &[key, value] : fixture.items()) {
            if (kind.openKeys.count(key) || value.is_null())
                continue;
            std::vector<Json> wrong;
            if (value.is_number())
                wrong = { "12", true };
            else if (value.is_string())
                wrong = { 123, false };
            else if (value.is_boolean())
                wrong = { 1, "true" };
            else if (value.is_array())
                wrong = { "[]" };
            for (const Json &bad : wrong) {
                Json changed = fixture;
                changed[key] = bad;
                QCOMPARE(failureLocation(kind, changed), expectedLocation(kind, key));
            }
        }
    }

    void integerFieldsTruncateReals_data() { everyRecord_data(); }
    void integerFieldsTruncateReals()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        for (const auto &[key, value] : fixture.items()) {
            if (kind.openKeys.count(key) || !value.is_number_integer())
                continue;
            Json changed = fixture;
            changed[key] = value.get<double>() + 0.9;
            if (kind.requiredFields) { // its ids must be JSON integers
                QCOMPARE(failureLocation(kind, changed), expectedLocation(kind, key));
                continue;
            }
            QCOMPARE(bytes(kind.rewrite(changed)), bytes(fixture));
            changed[key] = 1e300;
            QCOMPARE(failureLocation(kind, changed), expectedLocation(kind, key));
        }
    }

    // Any JSON number is accepted where a real is expected, and written back as a real.
    void realFieldsTakeIntegers_data() { everyRecord_data(); }
    void realFieldsTakeIntegers()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        const Json fixture = fixtureOf(kind);
        for (const auto &[key, value] : fixture.items()) {
            if (kind.openKeys.count(key) || !value.is_number_float())
                continue;
            Json whole = fixture;
            whole[key] = 2;
            Json expected = fixture;
            expected[key] = 2.0;
            QCOMPARE(bytes(kind.rewrite(whole)), bytes(expected));
        }
    }

    void conversionsOfThePart()
    {
        const Orcamento order = Orcamento::fromJson(
            vn::json::parse(R"({"id": 7.9, "clienteId": -2.5, "valorBruto": 10})"));
        QCOMPARE(order.id, 7);
        QCOMPARE(order.clienteId, -2);
        QCOMPARE(order.valorBruto, 10.0);
        const QByteArray written = vn::json::dump(order.toJson());
        QVERIFY(written.startsWith(R"({"id":7,"empresaId":null,"clienteId":-2,)"));
        QVERIFY(written.contains(R"("valorBruto":10.0,)"));
    }

    void typeErrorText()
    {
        try {
            Orcamento::fromJson(vn::json::parse(R"({"numeroMesa": 7})"));
            QFAIL("the reader accepted a number in a text field");
        } catch (const vn::JsonTypeError &e) {
            QCOMPARE(e.text(),
                u"Tipo inválido em Orcamento.numeroMesa: esperado texto, recebido número"_s);
        }
    }

    // Two wrong fields: the first in field order is reported, whatever the key order.
    void firstWrongFieldInFieldOrderIsReported()
    {
        const Json json = vn::json::parse(R"({"tipoPedido": "5", "id": "1"})");
        QCOMPARE(failureLocation(records()[0], json), u"Orcamento:id"_s);
    }

    void readerNeedsAnObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("text") << QByteArray(R"("x")");
        QTest::newRow("null") << QByteArray("null");
    }
    void readerNeedsAnObject()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(vn::JsonTypeError, Cidade::fromJson(vn::json::parse(json)));
    }

    // A record, or a list of records, goes into a JSON value through its writer.
    void recordsEncodeThroughTheirWriters()
    {
        const QList<Cidade> cities
            = { Cidade { .id = 1, .nome = u"PORTO VELHO"_s }, Cidade { .id = 2, .uf = u"RO"_s } };
        const Json body = { { "cidades", cities }, { "primeira", cities.first() } };
        QCOMPARE(vn::json::dump(body),
            QByteArray(R"({"cidades":[{"id":1,"nome":"PORTO VELHO","uf":null,)"
                       R"("codigoIbge":null,"codigoGeral":null},{"id":2,"nome":null,)"
                       R"("uf":"RO","codigoIbge":null,"codigoGeral":null}],)"
                       R"("primeira":{"id":1,"nome":"PORTO VELHO","uf":null,)"
                       R"("codigoIbge":null,"codigoGeral":null}})"));
    }

    void textsKeepEveryCharacter()
    {
        const Json json
            = vn::json::parse(R"({"nome": "São João d'Aliança \"GO\" \u00e7 \ud83c\udf56"})");
        const Cidade city = Cidade::fromJson(json);
        QCOMPARE(city.nome, u"São João d'Aliança \"GO\" ç 🍖"_s);
        QCOMPARE(vn::json::dump(city.toJson()["nome"]), vn::json::dump(json["nome"]));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
