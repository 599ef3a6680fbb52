/*
 * Checks the invoice record against JSON in both directions. Most tests start from noteFixture(),
 * change or read some values through fromJson, and compare either fields or the dumped toJson
 * text, where key order and number form count as well. They cover absent against empty lists,
 * values kept in whatever type they arrive, error messages that give the path to a fault, and
 * copyWith.
 */
#include "shared/models/nota_fiscal.h"
#include "support/record_fixture.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

namespace {

// Loads the note anew on every call, so a test may alter its copy without affecting another.
Json noteFixture()
{
    return vn::test::loadFixture(u"models/nota_fiscal.json"_s).at("NotaFiscal");
}

// Turns the outcome of a read into text for comparison. Success gives "no error", so a fault that
// goes unnoticed shows up as a plain mismatch; exceptions other than JsonTypeError pass through
// and fail the test.
QString failure(const Json &json)
{
    try {
        NotaFiscal::fromJson(json);
    } catch (const vn::JsonTypeError &e) {
        return e.text();
    }
    return u"no error"_s;
}

} // namespace

class TestNotaFiscal : public QObject
{
    Q_OBJECT
private slots:
    // An empty list stays present with no elements, while null and a missing key ("reboques" here)
    // both become an unset value that is written as null.
    void nullAndEmptyListsStayApart()
    {
        const NotaFiscal note
            = NotaFiscal::fromJson(vn::json::parse(R"({"faturas": [], "itens": null})"));
        QVERIFY(note.faturas.has_value());
        QVERIFY(note.faturas->isEmpty());
        QVERIFY(!note.itens.has_value());
        const Json written = note.toJson();
        QCOMPARE(written.at("faturas"), Json::array());
        QVERIFY(written.at("itens").is_null());
        QVERIFY(written.at("reboques").is_null());
    }

    void listsHoldTheirElementsInOrder()
    {
        const NotaFiscal note = NotaFiscal::fromJson(noteFixture());
        QCOMPARE(note.itens->size(), 2);
        QCOMPARE(note.itens->at(0).descricao, u"PICANHA NA CHAPA (KG)"_s);
        // Decimal::parse takes a decimal comma, so this expects 0.99.
        QCOMPARE(note.itens->at(1).valorIcmsSt, Decimal::parse(u"0,99"));
        QCOMPARE(note.faturas->at(0).numero, u"000123/1"_s);
        QCOMPARE(note.reboques->at(0).placa, u"MZK7H09"_s);
        QCOMPARE(note.documentosReferenciados->at(0).notaFiscalItemId, 81001);
        const Json written = note.toJson();
        QCOMPARE(written.at("itens").size(), 2u);
        // The number of keys written for one line; it has to change whenever the line's JSON gains
        // or loses a key.
        QCOMPARE(written.at("itens").at(1).size(), 67u);
    }

    // These keys accept any JSON type and must return it unchanged: 123, "000123" and 123.0 stay
    // distinct, so the leading zeros and the ".0" survive. The object row has its keys out of
    // alphabetical order to show that nested order is kept too.
    void openValuesComeBackAsTheyCame_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("numero as a number") << QByteArray("numero") << QByteArray("123");
        QTest::newRow("numero as a text") << QByteArray("numero") << QByteArray(R"("000123")");
        QTest::newRow("numero as a real") << QByteArray("numero") << QByteArray("123.0");
        QTest::newRow("empresa as an object") << QByteArray(
            "empresa") << QByteArray(R"({"z":1,"a":{"y":[1,"dois",null,2.5]},"m":false})");
        QTest::newRow("destinatario as a list") << QByteArray("destinatario") << QByteArray("[{}]");
    }
    void openValuesComeBackAsTheyCame()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        // The inner pair of a string and a value makes this an object with one key, so the rest of
        // the note is absent and must not stop the read.
        const Json json = { { key.toStdString(), vn::json::parse(value) } };
        QCOMPARE(vn::json::dump(NotaFiscal::fromJson(json).toJson().at(key.toStdString())), value);
    }

    // Each row puts one wrong value into an otherwise unchanged fixture. The pointer
    // /itens/1/valorIcms must come back in the message as NotaFiscal.itens[1].valorIcms, with the
    // same zero-based index.
    void faultsInsideTheListsFailTheNote_data()
    {
        QTest::addColumn<QByteArray>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("a number in itens")
            << QByteArray("/itens/0") << QByteArray("5")
            << u"Tipo inválido em NotaFiscal.itens[0]: esperado objeto, recebido número"_s;
        // Decimal::parse would read this comma form, but a JSON text is refused where a real is
        // expected.
        QTest::newRow("a text in a line")
            << QByteArray("/itens/1/valorIcms") << QByteArray(R"("5,44")")
            << u"Tipo inválido em NotaFiscal.itens[1].valorIcms: esperado real, recebido texto"_s;
        // The note's own numero takes a number, as tested above; the one in a referenced document
        // must be text.
        QTest::newRow("a number as a document's numero")
            << QByteArray("/documentosReferenciados/0/numero") << QByteArray("55")
            << u"Tipo inválido em NotaFiscal.documentosReferenciados[0].numero: esperado texto, recebido número"_s;
        QTest::newRow("an object as faturas")
            << QByteArray("/faturas") << QByteArray("{}")
            << u"Tipo inválido em NotaFiscal.faturas: esperado lista, recebido objeto"_s;
    }
    void faultsInsideTheListsFailTheNote()
    {
        QFETCH(QByteArray, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, error);
        Json json = noteFixture();
        // Assigning through the pointer replaces the value in place, so the fixture must already
        // hold the list elements that the rows index.
        json[Json::json_pointer(pointer.toStdString())] = vn::json::parse(value);
        QCOMPARE(failure(json), error);
    }

    // The lines write the tax names in mixed case, the header in capitals; neither reads the other.
    void lineAndHeaderKeepTheirOwnTaxKeys()
    {
        // A key in the other spelling is ignored without an error, and since it is not kept, it is
        // missing from the output as well.
        const NotaFiscalItem line
            = NotaFiscalItem::fromJson(vn::json::parse(R"({"baseICMS": 10.0})"));
        QVERIFY(!line.baseIcms.has_value());
        QVERIFY(!line.toJson().contains("baseICMS"));
        const NotaFiscal header = NotaFiscal::fromJson(vn::json::parse(R"({"baseIcms": 10.0})"));
        QVERIFY(!header.baseICMS.has_value());
        QVERIFY(!header.toJson().contains("baseIcms"));
    }

    void copyWithReplacesOnlyGivenValues()
    {
        const Json original = noteFixture();
        const NotaFiscal note = NotaFiscal::fromJson(original);

        // Assigning to an existing key keeps its place, so the dumps can be compared whole and a
        // change to any other field would show.
        Json expected = original;
        expected["serieNFe"] = "7";
        QCOMPARE(vn::json::dump(note.copyWith({ .serieNFe = u"7"_s }).toJson()),
            vn::json::dump(expected));
        // Passing nullopt is the same as leaving the parameter out: the old value stays. A field
        // therefore cannot be cleared through copyWith.
        const NotaFiscal kept = note.copyWith({ .destinatarioNome = std::nullopt });
        QCOMPARE(kept.destinatarioNome, note.destinatarioNome);
        QCOMPARE(kept.itens->size(), note.itens->size());
    }

    void copyWithTakesAllEighteenParameters()
    {
        const NotaFiscal note = NotaFiscal::fromJson(noteFixture());
        // Designated initializers must follow the order in which the parameter struct declares its
        // members.
        const NotaFiscal copy = note.copyWith({
            .dFeSerieId = 4,
            .serieNFe = u"4"_s,
            .empresaId = 2,
            .orcamentoId = 1900,
            .naturezaOperacao = u"VENDA AO CONSUMIDOR"_s,
            .valorNota = Decimal::parse(u"12.5"),
            .tipoImpressao = 5,
            .destinatarioId = 38,
            .destinatarioNome = u"Paulo Souza"_s,
            .destinatarioCNPJCPF = u"98765432100"_s,
            .destinatarioIE = u"ISENTO"_s,
            .destinatarioLogradouro = u"Rua Um"_s,
            .destinatarioNumero = u"10"_s,
            .destinatarioBairro = u"Centro"_s,
            .destinatarioUF = u"AM"_s,
            .destinatarioCidadeId = 1302603,
            .destinatarioTelefone = u"(92) 3000-0000"_s,
            .destinatarioNaoContribuinte = false,
        });
        // Starts from the untouched fixture and overwrites the same eighteen keys, so the final
        // comparison also proves that the remaining fields were carried over.
        Json expected = noteFixture();
        expected["dFeSerieId"] = 4;
        expected["serieNFe"] = "4";
        expected["empresaId"] = 2;
        expected["orcamentoId"] = 1900;
        expected["naturezaOperacao"] = "VENDA AO CONSUMIDOR";
        // The Decimal has to be written as a JSON number, not as text.
        expected["valorNota"] = 12.5;
        expected["tipoImpressao"] = 5;
        expected["destinatarioId"] = 38;
        expected["destinatarioNome"] = "Paulo Souza";
        expected["destinatarioCNPJCPF"] = "98765432100";
        expected["destinatarioIE"] = "ISENTO";
        expected["destinatarioLogradouro"] = "Rua Um";
        expected["destinatarioNumero"] = "10";
        expected["destinatarioBairro"] = "Centro";
        expected["destinatarioUF"] = "AM";
        expected["destinatarioCidadeId"] = 1302603;
        expected["destinatarioTelefone"] = "(92) 3000-0000";
        // False is a given value, not an absent one; a check on truth instead of presence would
        // drop it.
        expected["destinatarioNaoContribuinte"] = false;
        QCOMPARE(vn::json::dump(copy.toJson()), vn::json::dump(expected));
    }
};

// Runs without a GUI; the .moc include below supplies the meta-object code for the class defined
// in this .cpp file.
QTEST_GUILESS_MAIN(TestNotaFiscal)
#include "tst_nota_fiscal.moc"
