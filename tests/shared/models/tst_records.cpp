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

// One row of the table that drives the tests run for every record. The function pointer hides the
// record's C++ type, so the same test code can read and write any of them.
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

// The record type cannot be deduced from the argument, so it is named where the address is taken,
// as in &rewrite<Cidade>.
template<class R> Json rewrite(const Json &json)
{
    return R::fromJson(json).toJson();
}

// This record's own toJson returns text, so the pair that works on JSON values is used to match
// the signature of the others.
Json rewriteAdditional(const Json &json)
{
    return OrcamentoItemAdicionalExternal::fromMap(json).toMap();
}

// Tests refer to rows by index, and one of them relies on Orcamento being the first. Append new
// records rather than putting them in front.
const std::vector<RecordKind> &records()
{
    // The parts of an invoice are taken from inside the invoice's own object through their
    // pointers. Changing the order or number of its nested lists in the fixture can break these
    // rows.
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
    // at throws when the pointer leads nowhere, so a wrong path in the table fails the test
    // instead of giving a null.
    return file.at(Json::json_pointer(kind.pointer));
}

QByteArray bytes(const Json &json)
{
    return vn::json::dump(json);
}

// Reads `json` and returns the type error's location, or "no error".
QString failureLocation(const RecordKind &kind, const Json &json)
{
    // The result is the record and the path of the field, such as "Orcamento:id". Other exceptions
    // are not caught and fail the calling test.
    try {
        kind.rewrite(json);
    } catch (const vn::JsonTypeError &e) {
        return e.record() + u':' + e.location();
    }
    return u"no error"_s;
}

// Must build the same form as failureLocation, since the two texts are compared directly.
QString expectedLocation(const RecordKind &kind, const std::string &key)
{
    return QString::fromLatin1(kind.name) + u':' + QString::fromStdString(key);
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // Shared source of rows: the _data functions below call it, so each of their tests runs once
    // per record. The column holds the index into records(), and the row carries the record's name
    // for the test output.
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
        // Counts the keys first. A field missing from both the fixture and the record would
        // otherwise pass the byte comparison unnoticed.
        QCOMPARE(fixture.size(), kind.keys);
        QCOMPARE(bytes(kind.rewrite(fixture)), bytes(fixture));
    }

    void emptyObjectWritesEveryKeyAsNull_data() { everyRecord_data(); }
    void emptyObjectWritesEveryKeyAsNull()
    {
        QFETCH(int, record);
        const RecordKind &kind = records()[record];
        // Missing and null values are errors for such a record, so neither input below could be
        // read.
        if (kind.requiredFields)
            QSKIP("every field of this record is required");
        const Json expected = vn::test::nullValues(fixtureOf(kind));
        // An object without keys must still give the full set, each null and in the record's
        // order.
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
        // The unknown key goes in first, so the reader meets it before any key it knows.
        shuffled["chaveDesconhecida"] = Json::array({ 1, 2 });
        // Takes the underlying container of the object, which can be walked backwards to reverse
        // the key order.
        const auto &entries = fixture.get_ref<const Json::object_t &>();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            shuffled[it->first] = it->second;
            std::string upper = it->first;
            // For "id" this adds "Id" holding an object. A reader that ignored case would find the
            // wrong kind there and throw. It relies on the record keys starting in lower case: a
            // key that starts with a capital would have its own value overwritten.
            upper[0] = char(std::toupper(upper[0])); // keys are compared exactly
            shuffled[upper] = Json::object();
        }
        // The writer must restore its own key order and drop the unknown keys, so the output
        // equals the untouched fixture.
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
            // Open fields take any JSON value, so the replacement has to come back unchanged
            // instead of being refused.
            if (kind.openKeys.count(key)) {
                QCOMPARE(bytes(kind.rewrite(changed)), bytes(changed));
                continue;
            }
            // The location must be exactly this key, so an error raised at another field does not
            // pass.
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
            // A null in the fixture does not tell which kind the field expects, so it is left out,
            // as are the open fields.
            if (kind.openKeys.count(key) || value.is_null())
                continue;
            // Each kind gets values that a lenient reader might convert, such as the text "12" for
            // a number or 1 for a boolean. Nested objects match no branch and leave the list
            // empty; the test above covers them.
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
            // Picks the fields by the form of the fixture's number, so an integer field must be
            // written there without a decimal point.
            if (kind.openKeys.count(key) || !value.is_number_integer())
                continue;
            Json changed = fixture;
            // An id 7 becomes 7.9 and must be read as 7 again. Truncation goes towards zero, so
            // this holds only for fixture values of zero or more: -2 would become -1.1 and be read
            // as -1.
            changed[key] = value.get<double>() + 0.9;
            if (kind.requiredFields) { // its ids must be JSON integers
                QCOMPARE(failureLocation(kind, changed), expectedLocation(kind, key));
                continue;
            }
            QCOMPARE(bytes(kind.rewrite(changed)), bytes(fixture));
            // A real far outside the 64-bit integer range has no integer to truncate to, so the
            // field must be refused.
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
            // Only numbers written with a fraction or exponent in the fixture count as reals here,
            // so an amount has to stand there as 4.0, not 4.
            if (kind.openKeys.count(key) || !value.is_number_float())
                continue;
            Json whole = fixture;
            whole[key] = 2;
            Json expected = fixture;
            // The input differs from this only in the number's form, 2 against 2.0; the dump keeps
            // the two apart.
            expected[key] = 2.0;
            QCOMPARE(bytes(kind.rewrite(whole)), bytes(expected));
        }
    }

    void conversionsOfThePart()
    {
        const Orcamento order = Orcamento::fromJson(
            vn::json::parse(R"({"id": 7.9, "clienteId": -2.5, "valorBruto": 10})"));
        QCOMPARE(order.id, 7);
        // The fraction is cut towards zero: -2.5 gives -2, where rounding down would give -3.
        QCOMPARE(order.clienteId, -2);
        QCOMPARE(order.valorBruto, Decimal(10));
        const QByteArray written = vn::json::dump(order.toJson());
        QVERIFY(written.startsWith(R"({"id":7,"empresaId":null,"clienteId":-2,)"));
        QVERIFY(written.contains(R"("valorBruto":10.0,)"));
    }

    // A real is held as the exact decimal of its digits, to the millionth (92.37 is 92370000
    // millionths, not a double's 92369999.99...), and written back in its shortest form, still a
    // real. A double's 0.1 + 0.2 comes out as 0.3.
    void realFieldsHoldExactDecimals_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<qint64>("millionths");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("cents") << QByteArray("92.37") << qint64(92'370'000) << QByteArray("92.37");
        QTest::newRow("negative") << QByteArray("-92.37") << qint64(-92'370'000)
                                  << QByteArray("-92.37");
        QTest::newRow("tenth") << QByteArray("0.1") << qint64(100'000) << QByteArray("0.1");
        // The digits beyond the millionth are far below half a unit, so exactly 300000 millionths
        // remain and 0.3 is written.
        QTest::newRow("a double's sum of 0.1 and 0.2")
            << QByteArray("0.30000000000000004") << qint64(300'000) << QByteArray("0.3");
        QTest::newRow("integer") << QByteArray("10") << qint64(10'000'000) << QByteArray("10.0");
        QTest::newRow("exponent") << QByteArray("2.5e3") << qint64(2'500'000'000)
                                  << QByteArray("2500.0");
        QTest::newRow("millionth") << QByteArray("0.000001") << qint64(1) << QByteArray("1e-06");
        // 5e-7 is half a millionth and rounds up to 1, while 1e-7 in the next row is a tenth of
        // one and becomes 0.
        QTest::newRow("half a millionth") << QByteArray("5e-7") << qint64(1) << QByteArray("1e-06");
        QTest::newRow("below half a millionth")
            << QByteArray("1e-7") << qint64(0) << QByteArray("0.0");
        QTest::newRow("millions") << QByteArray("1234567.89") << qint64(1'234'567'890'000)
                                  << QByteArray("1234567.89");
        // The count of millionths is a signed 64-bit number whose maximum is 9223372036854775807.
        // This whole number needs 9223372036854000000 and fits; one more would not.
        QTest::newRow("largest whole number")
            << QByteArray("9223372036854") << qint64(9'223'372'036'854'000'000)
            << QByteArray("9223372036854.0");
        QTest::newRow("most negative whole number")
            << QByteArray("-9223372036854") << qint64(-9'223'372'036'854'000'000)
            << QByteArray("-9223372036854.0");
    }
    void realFieldsHoldExactDecimals()
    {
        QFETCH(QByteArray, wire);
        QFETCH(qint64, millionths);
        QFETCH(QByteArray, written);
        // The row's text is placed in the object without quotes, so the parser sees a number
        // exactly as it would arrive.
        const Orcamento order
            = Orcamento::fromJson(vn::json::parse(QByteArray("{\"valorBruto\": " + wire + "}")));
        QVERIFY(order.valorBruto);
        QCOMPARE(order.valorBruto->raw(), millionths);
        const QByteArray out = vn::json::dump(order.toJson());
        // The comma after the value makes the match exact, since without it 0.3 would also be
        // found in 0.35. It needs valorBruto not to be the last key written.
        QVERIFY2(out.contains(QByteArray("\"valorBruto\":" + written + ",")), out.constData());
        // Reading the output again must change nothing, so rounding happens once and does not
        // build up over repeated saves.
        QCOMPARE(vn::json::dump(Orcamento::fromJson(vn::json::parse(out)).toJson()), out);
    }

    // Beyond about 9.2 trillion a real does not fit a decimal: refused like a wrong kind, never
    // wrapped or cut.
    void realsBeyondTheDecimalRangeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("integer") << QByteArray("9223372036855");
        QTest::newRow("negative integer") << QByteArray("-9223372036855");
        QTest::newRow("unsigned integer") << QByteArray("18446744073709551615");
        // This needs 9223372036854780000 millionths, just above the limit ending in 775807,
        // although its whole part alone would fit.
        QTest::newRow("real") << QByteArray("9223372036854.78");
        QTest::newRow("exponent") << QByteArray("1e300");
    }
    void realsBeyondTheDecimalRangeAreRefused()
    {
        QFETCH(QByteArray, wire);
        try {
            OrcamentoItem::fromJson(vn::json::parse(QByteArray("{\"quantidade\": " + wire + "}")));
            // Reached only when nothing was thrown. Without it, a reader that accepted the number
            // would let the test pass.
            QFAIL("the reader accepted a number beyond the decimal range");
        } catch (const vn::JsonTypeError &e) {
            QCOMPARE(e.text(),
                u"Tipo inválido em OrcamentoItem.quantidade: esperado real, recebido número fora "
                u"do intervalo"_s);
        }
    }

    // The server tells integers from reals: ids and codes go out as integers whatever came in,
    // amounts and quantities as reals.
    void integersAndRealsStayApartOnTheWire()
    {
        // Only the nested id is given as a real, 3.0, because this record refuses reals for its
        // own ids. The nested reader truncates and the writer gives 3.
        const OrcamentoItemAdicionalExternal additional = OrcamentoItemAdicionalExternal::fromMap(
            vn::json::parse(R"({"adicional": {"id": 3.0, "valorUnitario": 2}, )"
                            R"("orcamentoItemId": 5, "adicionalId": 3, "quantidade": 2, )"
                            R"("valorTotal": 4.5, "id": 9})"));
        QCOMPARE(additional.quantidade, Decimal(2));
        QCOMPARE(vn::json::dump(additional.toMap()),
            QByteArray(R"({"adicional":{"id":3,"unidadeId":null,"valorUnitario":2.0,)"
                       R"("inativo":null,"descricao":null},"orcamentoItemId":5,)"
                       R"("adicionalId":3,"quantidade":2.0,"valorTotal":4.5,"id":9})"));
    }

    // Fixes the wording of the message: record and field joined by a dot, then the expected and
    // the received kind.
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
        // tipoPedido stands first in the text, yet id is reported, because the reader goes through
        // its own fields and looks each one up. The first row of records() has to be Orcamento for
        // this.
        const Json json = vn::json::parse(R"({"tipoPedido": "5", "id": "1"})");
        QCOMPARE(failureLocation(records()[0], json), u"Orcamento:id"_s);
    }

    void readerNeedsAnObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("text") << QByteArray(R"("x")");
        // Null is accepted as the value of an optional field, but not in place of the whole
        // record.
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
        // The list and the single record are converted implicitly when the object is built,
        // without a call to toJson. Fields left unset in the cities appear as null.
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
        // In the raw literal the backslashes reach the JSON parser untouched, so it has to resolve
        // the escapes itself. The last two form a surrogate pair and become a single character.
        const Json json
            = vn::json::parse(R"({"nome": "São João d'Aliança \"GO\" \u00e7 \ud83c\udf56"})");
        const Cidade city = Cidade::fromJson(json);
        QCOMPARE(city.nome, u"São João d'Aliança \"GO\" ç 🍖"_s);
        QCOMPARE(vn::json::dump(city.toJson()["nome"]), vn::json::dump(json["nome"]));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
