/*
 * Checks the payment and title records where their JSON differs from plain typed fields. Each test
 * reads a small literal or starts from a default record, then compares what the writer gives back,
 * including nulls for fields that were not set.
 */
#include "shared/models/pagamento.h"

#include <QtTest>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::Json;

class TestPagamento : public QObject
{
    Q_OBJECT
private slots:
    void paymentOfThePart()
    {
        // The id arrives as the real 3.0 and the amount as the integer 12; they go out as 3 and
        // 12.0. The fourteen keys that were not given are written as null, in the record's own
        // order.
        const OrcamentoPag payment
            = OrcamentoPag::fromJson(vn::json::parse(R"({"tituloId": 3.0, "valorPago": 12})"));
        QCOMPARE(payment.tituloId, 3);
        QCOMPARE(payment.valorPago, Decimal(12));
        QCOMPARE(vn::json::dump(payment.toJson()),
            QByteArray(R"({"id":null,"orcamentoId":null,"sequencia":null,"vencimento":null,)"
                       R"("valorPago":12.0,"valorInformado":null,"tituloId":3,"receberId":null,)"
                       R"("funcionarioId":null,"valeCreditoId":null,"orcamentoOrigemId":null,)"
                       R"("bandeiraCartaoId":null,"codigoAutCartao":null,)"
                       R"("codigoUnicoPagamentoParcial":null,"parcelasCartao":null,)"
                       R"("observacoesCartao":null})"));
    }

    void titleOpenValuesComeBackAsTheyCame_data()
    {
        QTest::addColumn<QByteArray>("codigoPdv");
        QTest::addColumn<QByteArray>("gerenciadorTef");
        // The object has b before a, so a writer that sorted the keys would fail this row.
        QTest::newRow("text and object") << QByteArray(R"("17")") << QByteArray(R"({"b":1,"a":2})");
        QTest::newRow("number and list") << QByteArray("17") << QByteArray(R"([1,"x"])");
        QTest::newRow("real and boolean") << QByteArray("17.0") << QByteArray("true");
        QTest::newRow("null and null") << QByteArray("null") << QByteArray("null");
    }
    void titleOpenValuesComeBackAsTheyCame()
    {
        QFETCH(QByteArray, codigoPdv);
        QFETCH(QByteArray, gerenciadorTef);
        const Json json = { { "codigoPdv", vn::json::parse(codigoPdv) },
            { "gerenciadorTef", vn::json::parse(gerenciadorTef) } };
        const Json written = Titulo::fromJson(json).toJson();
        QCOMPARE(vn::json::dump(written.at("codigoPdv")), codigoPdv);
        QCOMPARE(vn::json::dump(written.at("gerenciadorTef")), gerenciadorTef);
    }

    // The checkout stands in an all-null title for a payment whose title is unknown.
    void emptyTitleIsValid()
    {
        const Titulo title;
        // codigoPdv is itself a JSON value, so its empty state is a JSON null and is asked for
        // with is_null.
        QVERIFY(!title.tipoTitulo && !title.exigirEmissaoNFCe && title.codigoPdv.is_null());
        QCOMPARE(title.toJson().size(), 11u);
    }
};

QTEST_GUILESS_MAIN(TestPagamento)
#include "tst_pagamento.moc"
