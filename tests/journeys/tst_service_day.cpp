// A short day of service at the real terminal (its start-up and main window, logged in on the
// keypad, driven by keys and clicks) against the back-office and the scale hub: 20 orders of
// tables, cards and counter sales (under the back-office's faults when asked). At the end the
// back-office's state must hold what the person did, and nothing else. VN_SERVICE_DAY_SEED
// repeats a day; the random start value is printed.
#include "app/data/global_notifier.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "scalehub/scale_hub.h"
#include "support/recording_printing.h"
#include "support/service_day.h"
#include "support/service_day_comparison.h"
#include "support/terminal_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

using namespace vn;
using namespace Qt::StringLiterals;

// comparison() tries compareDay() on small ledgers and states written by hand; shortDay() then
// relies on it to judge a whole day. The terminal is held by pointer because it may only be built
// once initTestCase() has set the timings.
class TestServiceDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    // Listens from initTestCase() on. shortDay() uses its port twice: for the terminal's stored
    // setting and for the URL by which the day controls the hub.
    scalehub::ScaleHub m_hub;

private slots:
    void initTestCase()
    {
        // Comes before the fixture is built, so that nothing created with it starts on the
        // ordinary timings.
        vn::test::useQuickTimings();
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
        // A port of 0 means the hub is not listening. A failure here makes QtTest skip every test
        // of the class.
        QVERIFY(m_hub.listen() != 0);
    }
    // Members are destroyed in reverse order, so without this the hub would go before the terminal
    // that was told to use it.
    void cleanupTestCase() { m_terminal.reset(); }

    // The end-of-day comparison over the ledgers of two terminals on shared orders: what both
    // did must be there, and a change of one overwritten by the other is a difference.
    void comparison_data()
    {
        // A JSON array with one entry per order and terminal, so an order that two terminals
        // worked on comes twice under the same id.
        QTest::addColumn<QByteArray>("ledgers");
        // The back-office's tables as one JSON object; a table that a row leaves out counts as
        // having no records.
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("difference"); // empty: none expected

        // An item is product id and quantity, then, where a row needs them, the terminal, the step
        // and the outcome. A and B each sent one item to order 100.
        const QByteArray twoOnOne = R"([
            {"id": 100, "kind": 5, "number": 21, "terminal": "A", "state": "open",
             "items": [[101, "1.000", "A", 3, "sent"]], "payments": []},
            {"id": 100, "kind": 5, "number": 21, "terminal": "B", "state": "open",
             "items": [[102, "2.000", "B", 5, "sent"]], "payments": []}])";
        // A fragment without its outer braces: the rows put them around it and add their own
        // "itens".
        const QByteArray open100 = R"("orcamentos": [{"id": 100, "situacao": 1}])";
        // The state lists the items in the opposite order to the ledgers; the order of records
        // must not matter.
        QTest::newRow("both terminals' items")
            << twoOnOne << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 2},
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1}]})")
            << QString();
        // B's item is there and A's is gone. The message gives both sums, and then the step that
        // sent the missing item, so that it can be found in the day.
        QTest::newRow("one terminal's item overwritten")
            << twoOnOne << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 2}]})")
            << u"items [102×2,000] on the back-office, [101×1,000, 102×2,000] accepted "
               "(101×1,000 A step 3: sent)"_s;
        // Quantities are added up per product: two records of 1 for product 101 make 2,000 against
        // the 1,000 accepted. Looking only for the product's presence would miss this.
        QTest::newRow("an item twice") << twoOnOne << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 2},
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1},
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1}]})")
                                       << u"items [101×2,000, 102×2,000] on the back-office"_s;
        // A payment is its title id and its value. A's 10.00 is missing while the billing and its
        // note agree, so the payments are the one difference.
        QTest::newRow("one terminal's payment overwritten")
            << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "billed", "items": [],
             "payments": [[1, "10.00"]]},
            {"id": 100, "terminal": "B", "state": "open", "items": [],
             "payments": [[2, "5.00"]]}])")
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 2}],
                "pagamentos": [{"orcamentoId": 100, "tituloId": 2, "valorPago": 5}],
                "notasFiscais": [{"orcamentoId": 100, "situacao": 3}]})")
            << u"payments [2×5,000] on the back-office, [1×10,000, 2×5,000] made"_s;
        // A's checkout listed B's payment before A paid its own: each is there once.
        const QByteArray listedByBoth = R"([
            {"id": 100, "terminal": "A", "state": "billed", "paymentsShown": true, "items": [],
             "payments": [[2, "5.00"], [1, "10.00"]]},
            {"id": 100, "terminal": "B", "state": "open", "items": [],
             "payments": [[2, "5.00"]]}])";
        // Title 2 stands in both ledgers but was paid once: the expected payments are 1×10,000 and
        // 2×5,000, not 2×10,000. The state has no note either, which is accepted as the ledger
        // records none.
        QTest::newRow("payments listed by both checkouts")
            << listedByBoth << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 2}],
                "pagamentos": [{"orcamentoId": 100, "tituloId": 2, "valorPago": 5},
                    {"orcamentoId": 100, "tituloId": 1, "valorPago": 10}]})")
            << QString();
        // Being listed twice does not make the loss two differences; the payment is expected once
        // and reported once.
        QTest::newRow("a payment listed by both checkouts, lost")
            << listedByBoth << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 2}],
                "pagamentos": [{"orcamentoId": 100, "tituloId": 1, "valorPago": 10}]})")
            << u"payments [1×10,000] on the back-office, [1×10,000, 2×5,000] made"_s;
        const QByteArray cancelledEmpty = R"([
            {"id": 100, "terminal": "A", "state": "cancelled", "items": [], "payments": []}])";
        // What marks the cancellation is "cancelado"; "situacao" stays at 1, the value of an open
        // order.
        QTest::newRow("an empty order cancelled")
            << cancelledEmpty
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 1, "cancelado": true}]})")
            << QString();
        // The same ledger as above, with the order's "cancelado" left out of the state.
        QTest::newRow("a cancelled order still in service")
            << cancelledEmpty << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 1}]})")
            << u"cancelled but situacao 1"_s;
        // When the ledgers of one order disagree, billed outweighs open, whichever terminal is
        // listed with it. The note alone does not satisfy the comparison: the order itself must
        // have situacao 2.
        QTest::newRow("a billing undone by the other terminal")
            << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "billed", "items": [], "payments": []},
            {"id": 100, "terminal": "B", "state": "open", "items": [], "payments": []}])")
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 1}],
                "notasFiscais": [{"orcamentoId": 100, "situacao": 3}]})")
            << u"billed but situacao 1"_s;
        // Both notes are authorised, so checking that an authorised one exists would pass; their
        // number has to be compared.
        QTest::newRow("a note twice")
            << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "billed", "noteSeen": true, "items": [],
             "payments": []}])")
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 2}], "notasFiscais": [
                {"orcamentoId": 100, "situacao": 3}, {"orcamentoId": 100, "situacao": 3}]})")
            << u"2 notes (2 authorised), one expected"_s;
        // Here the order on the back-office is billed as it should be; the difference comes from
        // the ledger's own mark alone.
        QTest::newRow("a billing whose NFC-e dialog did not open")
            << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "billed", "noteDialogMissing": true,
             "items": [], "payments": []}])")
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 2}]})")
            << u"billed, its NFC-e dialog did not open"_s;
        // A joins table 21 onto 22; what B had put on 21 went along.
        QTest::newRow("a join carries the other terminal's items")
            << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "joined", "joinedInto": 200,
             "items": [[101, "1.000"]], "payments": []},
            {"id": 100, "terminal": "B", "state": "open", "items": [[102, "1.000"]],
             "payments": []},
            {"id": 200, "terminal": "A", "state": "open", "items": [[103, "1.000"]],
             "payments": []}])")
            << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 1, "cancelado": true},
                {"id": 200, "situacao": 1}], "itens": [
                {"orcamentoId": 200, "produtoId": 101, "quantidade": 1},
                {"orcamentoId": 200, "produtoId": 102, "quantidade": 1},
                {"orcamentoId": 200, "produtoId": 103, "quantidade": 1}]})")
            << QString();
        // The unit leaves order 100 as a negative item: 2.000 - 1.000 leaves 1 there, and order
        // 200 gains 1.
        QTest::newRow("a unit transferred") << QByteArray(R"([
            {"id": 100, "terminal": "A", "state": "open",
             "items": [[101, "2.000"], [101, "-1.000"]], "payments": []},
            {"id": 200, "terminal": "A", "state": "open", "items": [[101, "1.000"]],
             "payments": []}])") << QByteArray(R"({"orcamentos": [{"id": 100, "situacao": 1},
                {"id": 200, "situacao": 1}], "itens": [
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1},
                {"orcamentoId": 200, "produtoId": 101, "quantidade": 1}]})")
                                            << QString();
        // An item given up after its post got no reply: there once or not at all.
        const QByteArray givenUp = R"([
            {"id": 100, "terminal": "A", "state": "open", "items": [[101, "1.000", "A", 3, "sent"],
             [102, "1.000", "A", 4, "given up", true]], "payments": []}])";
        // The "true" after "given up" marks the lost reply. Product 101 must be there, while 102
        // may be there with 0 or 1.
        QTest::newRow("an item given up after a lost reply, there")
            << givenUp << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1},
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 1}]})")
            << QString();
        // The other permitted end for the same ledger: 102 is absent and nothing is reported.
        QTest::newRow("an item given up after a lost reply, not there")
            << givenUp << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1}]})")
            << QString();
        // One post can account for one unit at most, so 102×2,000 is a difference even though its
        // outcome was uncertain.
        QTest::newRow("an item given up after a lost reply, twice")
            << givenUp << QByteArray("{" + open100 + R"(, "itens": [
                {"orcamentoId": 100, "produtoId": 101, "quantidade": 1},
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 1},
                {"orcamentoId": 100, "produtoId": 102, "quantidade": 1}]})")
            << u"items [101×1,000, 102×2,000] on the back-office"_s;
        // With no ledger at all, a new order of tipoPedido 2 without items is tolerated.
        QTest::newRow("an empty counter sale nobody opened")
            << QByteArray("[]")
            << QByteArray(R"({"orcamentos": [{"id": 300, "situacao": 1, "tipoPedido": 2}]})")
            << QString();
        // Also without items, but a table order (tipoPedido 5 with a number) must have been opened
        // by somebody.
        QTest::newRow("an order nobody opened")
            << QByteArray("[]")
            << QByteArray(R"({"orcamentos": [{"id": 300, "situacao": 1, "tipoPedido": 5,
                "numeroMesa": "021"}]})")
            << u"order 300 (tipoPedido 5, number 021) was not opened by anyone"_s;
    }
    void comparison()
    {
        QFETCH(QByteArray, ledgers);
        QFETCH(QByteArray, state);
        QFETCH(QString, difference);
        // Without the non-throwing arguments, parse() throws on bad JSON, so a slip in a row's
        // text fails the test and is not taken for an empty state.
        const backoffice::Json after = backoffice::Json::parse(state.toStdString());
        // The state before the day is an empty object, so every order in the row's state counts as
        // new.
        const QStringList found = vn::test::compareDay(
            vn::test::ledgerFromJson(backoffice::Json::parse(ledgers.toStdString())),
            backoffice::Json::object(), after);
        if (difference.isEmpty()) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        } else {
            // Exactly one difference: a second one would mean that a fault is reported twice or
            // that the row's state has another one unnoticed. The row needs to give only the
            // telling part of the message.
            QCOMPARE(found.size(), 1);
            QVERIFY2(found.first().contains(difference), qPrintable(found.first()));
        }
    }

    // VN_SERVICE_DAY_FAULTS=1 turns the back-office's faults on (scripts/service-day does).
    void shortDay()
    {
        // An unset variable or one that is not a number reads as 0, which leaves the faults off.
        const bool faults = qEnvironmentVariableIntValue("VN_SERVICE_DAY_FAULTS") == 1;
        // A chosen seed is used as given; a random one lies between 0 and 99999, short enough to
        // type back in.
        const quint32 seed = qEnvironmentVariableIsSet("VN_SERVICE_DAY_SEED")
            ? quint32(qEnvironmentVariableIntValue("VN_SERVICE_DAY_SEED"))
            : QRandomGenerator::global()->generate() % 100000;
        // Printed ahead of the start-up, so that a run failing there still shows its seed.
        qInfo("service day seed %u%s", seed, faults ? " (faults on)" : "");
        QVERIFY(m_terminal->start(vn::test::Installation::Configured));
        QVERIFY(vn::test::storeScaleHub(m_hub.port()));
        QVERIFY(m_terminal->loginWithKeypad(u"2222"_s));
        vn::test::RecordingPrintingScope printing; // over the one the start-up registers
        printing->installed = { u"Cozinha"_s, u"Impressora Caixa"_s };

        // The day switches the faults itself here, as this test is alone with its back-office;
        // vn-service-day passes switchFaults as false.
        vn::test::ServiceDay day(*m_terminal,
            { .orders = 20,
                .seed = seed,
                .backofficeUrl = m_terminal->baseUrl(),
                .hubControlUrl = u"http://127.0.0.1:%1"_s.arg(m_hub.port()),
                .faults = faults });
        // Kept and checked later: a day that stopped halfway still gets its differences computed
        // and printed, which often show why.
        const bool ran = day.run();
        const QStringList differences = vn::test::compareDay(day.ledger().values(), day.seedState(),
            vn::test::readBackofficeState(m_terminal->baseUrl()));
        // Past QtTest's cap on warnings too.
        for (const QString &d : differences)
            std::fprintf(stderr, "difference: %s\n", qPrintable(d));
        QVERIFY2(ran, qPrintable(day.problem() + u" (seed %1)"_s.arg(seed)));
        QVERIFY2(differences.isEmpty(), qPrintable(u"seed %1"_s.arg(seed)));
        // Without faults every step gets through.
        if (!faults)
            QCOMPARE(day.figures().stepsGivenUp, 0);
        // Every note the day counts as printed must be one job in the recorder, none lost and none
        // doubled.
        QCOMPARE(printing->jobs.size(), day.figures().notesPrinted);
        // Guards against a day that proves nothing: with no billing, 0 jobs would equal 0 notes
        // just above.
        QVERIFY(day.figures().billed > 0);
        // A failing check returns before this line; the terminal then ends with the fixture in
        // cleanupTestCase().
        m_terminal->stop();
    }
};

// The terminal has real windows, so this needs the main with a GUI application and not the guiless
// one.
QTEST_MAIN(TestServiceDay)
#include "tst_service_day.moc"
