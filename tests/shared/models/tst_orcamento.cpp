/*
 * Checks that an order and the additional of an order line are read, copied and written as JSON in
 * the agreed form. Input comes from the fixture file or a short literal, passes through the
 * reader, and is mostly compared as dumped text, so key order and number form count as well as
 * values. The copy tests build their expected JSON by changing the same keys in the fixture. The
 * strictness test alters one key per row and compares the reader's complaint, which a helper folds
 * into a short text.
 */
#include "shared/models/orcamento.h"
#include "support/record_fixture.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

namespace {

Json fixture(const char *record)
{
    return vn::test::loadFixture(u"models/orcamento.json"_s).at(record);
}

// Folds the outcome of a strict read into one comparable text, such as "quantidade: ausente". Only
// the type error is caught; any other exception leaves the helper and fails the test.
QString failure(const Json &json)
{
    try {
        OrcamentoItemAdicionalExternal::fromMap(json);
    } catch (const vn::JsonTypeError &e) {
        return e.location() + u": "_s + e.found();
    }
    return u"no error"_s;
}

} // namespace

class TestOrcamento : public QObject
{
    Q_OBJECT
private slots:
    void deliveryStateKeyHasCapitalF_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("entregaUf");
        QTest::newRow("entregaUF") << QByteArray(R"({"entregaUF": "RO"})") << u"RO"_s;
        // With the lower-case f the key is an unknown one, so the field stays unset and value_or
        // supplies the empty text this row expects.
        QTest::newRow("entregaUf") << QByteArray(R"({"entregaUf": "RO"})") << QString();
    }
    void deliveryStateKeyHasCapitalF()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, entregaUf);
        QCOMPARE(
            Orcamento::fromJson(vn::json::parse(json)).entregaUf.value_or(QString()), entregaUf);

        const Json written = Orcamento { .entregaUf = u"RO"_s }.toJson();
        QCOMPARE(written.at("entregaUF"), Json("RO"));
        QVERIFY(!written.contains("entregaUf"));
    }

    void copyWithReplacesOnlyGivenValues()
    {
        const Json original = fixture("Orcamento");
        const Orcamento order = Orcamento::fromJson(original);

        Json expected = original;
        expected["situacaoBloqueio"] = 2;
        const Orcamento locked = order.copyWith({ .situacaoBloqueio = 2 });
        QCOMPARE(vn::json::dump(locked.toJson()), vn::json::dump(expected));
        QCOMPARE(vn::json::dump(order.toJson()), vn::json::dump(original)); // source unchanged

        // An empty optional means "not given", so the old text is kept. Passing nullopt therefore
        // cannot clear a field.
        const Orcamento same = order.copyWith({ .observacoes = std::nullopt });
        QCOMPARE(same.observacoes, order.observacoes);
        QCOMPARE(vn::json::dump(order.copyWith({}).toJson()), vn::json::dump(original));
    }

    void copyWithTakesAllTwelveParameters()
    {
        const Orcamento order = Orcamento::fromJson(fixture("Orcamento"));
        // Designated initializers must follow the declaration order of the parameter struct, so a
        // new parameter has to be inserted at its own position here.
        const Orcamento copy = order.copyWith({
            .clienteId = 99,
            .clienteNome = u"Balcão"_s,
            .clienteSemCadastro = true,
            .entregaBairro = u"Centro"_s,
            .entregaCidadeId = 1100015,
            .entregaLogradouro = u"Rua Um"_s,
            .entregaNumero = u"S/N"_s,
            .entregaTelefoneCliente = u"(69) 3000-0000"_s,
            .entregaUf = u"AM"_s,
            .observacoes = QString(),
            .situacaoBloqueio = 2,
            .tipoPedido = 4,
        });
        // Starts again from the fixture, so each key outside the twelve must come through the copy
        // unchanged.
        Json expected = fixture("Orcamento");
        expected["clienteId"] = 99;
        expected["clienteNome"] = "Balcão";
        expected["clienteSemCadastro"] = true;
        expected["entregaBairro"] = "Centro";
        expected["entregaCidadeId"] = 1100015;
        expected["entregaLogradouro"] = "Rua Um";
        expected["entregaNumero"] = "S/N";
        expected["entregaTelefoneCliente"] = "(69) 3000-0000";
        expected["entregaUF"] = "AM";
        expected["observacoes"] = ""; // an empty text is a value
        expected["situacaoBloqueio"] = 2;
        expected["tipoPedido"] = 4;
        QCOMPARE(vn::json::dump(copy.toJson()), vn::json::dump(expected));
    }

    void additionalOfALineIsStrict_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value"); // JSON text; empty: the key is removed
        QTest::addColumn<QString>("failure");

        QTest::newRow("quantidade 1.0")
            << QByteArray("quantidade") << QByteArray("1.0") << u"no error"_s;
        QTest::newRow("quantidade 1 (any number)")
            << QByteArray("quantidade") << QByteArray("1") << u"no error"_s;
        QTest::newRow("valorTotal 4 (any number)")
            << QByteArray("valorTotal") << QByteArray("4") << u"no error"_s;
        QTest::newRow("no adicional")
            << QByteArray("adicional") << QByteArray() << u"adicional: ausente"_s;
        QTest::newRow("adicional null")
            << QByteArray("adicional") << QByteArray("null") << u"adicional: nulo"_s;
        QTest::newRow("id null") << QByteArray("id") << QByteArray("null") << u"id: nulo"_s;
        QTest::newRow("no quantidade")
            << QByteArray("quantidade") << QByteArray() << u"quantidade: ausente"_s;
        // An id refuses even a whole real such as 5.0, while the quantity above takes both 1.0 and
        // 1.
        QTest::newRow("orcamentoItemId 5.0") << QByteArray("orcamentoItemId") << QByteArray("5.0")
                                             << u"orcamentoItemId: número real"_s;
        QTest::newRow("adicionalId text")
            << QByteArray("adicionalId") << QByteArray(R"("9")") << u"adicionalId: texto"_s;
        // An error inside the nested object is reported with a dotted path. The keys this object
        // leaves out are not complained about, because the nested record may lack them.
        QTest::newRow("wrong kind inside adicional")
            << QByteArray("adicional") << QByteArray(R"({"valorUnitario": "4,50"})")
            << u"adicional.valorUnitario: texto"_s;
    }
    void additionalOfALineIsStrict()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, failure);
        Json json = fixture("OrcamentoItemAdicionalExternal");
        if (value.isEmpty())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = vn::json::parse(value);
        // The fetched local named failure hides the helper function, so the leading :: is needed
        // to reach it.
        QCOMPARE(::failure(json), failure);
    }

    void additionalOfALineWritesTextAndMap()
    {
        const auto additional
            = OrcamentoItemAdicionalExternal::fromMap(fixture("OrcamentoItemAdicionalExternal"));
        // The ids stay integers while the quantity keeps its 1.0, and the keys stand in the order
        // the writer must produce.
        const QString expected = uR"({"adicional":{"id":9,"unidadeId":1,"valorUnitario":4.5,)"
                                 uR"("inativo":false,"descricao":"Farofa de bacon"},)"
                                 uR"("orcamentoItemId":55101,"adicionalId":9,"quantidade":1.0,)"
                                 uR"("valorTotal":4.5,"id":301})"_s;
        QCOMPARE(additional.toJson(), expected);
        // For this record toJson returns finished text and toMap returns the JSON value; dumping
        // the map must give exactly that text.
        QCOMPARE(QString::fromUtf8(vn::json::dump(additional.toMap())), expected);
        const Json list = QList<OrcamentoItemAdicionalExternal> { additional };
        QVERIFY(list.at(0).is_object()); // encoded as its map, not as a text
    }
};

QTEST_GUILESS_MAIN(TestOrcamento)
#include "tst_orcamento.moc"
