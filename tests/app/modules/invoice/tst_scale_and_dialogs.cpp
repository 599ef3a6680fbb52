/*
 * Drives the invoice module's scale weighing, price converter and additionals dialog against a hub
 * listening on 127.0.0.1. A weight travels from the hub through the shared scale link and the
 * scale stream into the amount text, which the converter then turns into a total. The tests share
 * one window, one hub, one set of order inputs and the global link, so per-test setup restores the
 * starting values while the link's connection carries over from test to test. Dialogs are started
 * as pending results, driven by keys or taps, and awaited at the end.
 */
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/scale_stream.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "scalehub/scale_hub.h"
#include "support/dialog_driver.h"
#include "support/hub_round_trip.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

using vn::test::syncWait;

namespace {

// A product priced per unit of weight. The tests derive their totals from the default 39.9, for
// example 0.735 x 39.9 = 29.3265, shown as 29,33. Passing 0 gives the product without a price.
Produto kilo(double price = 39.9)
{
    return Produto { .id = 205,
        .descricao = u"QUEIJO COALHO (KG)"_s,
        .valorVenda = Decimal::fromDouble(price),
        .tipoMercadoria = 1,
        .unidadeId = 2 };
}

// Three rows with different prices: a fraction, a whole number and none at all. The third leaves
// valorUnitario unset so that its row has to show "Sem preço".
QList<Adicional> additionals()
{
    return {
        { .id = 1, .unidadeId = 1, .valorUnitario = Decimal::parse(u"2.5"), .descricao = u"OVO"_s },
        { .id = 2, .unidadeId = 1, .valorUnitario = 3, .descricao = u"BACON"_s },
        { .id = 3, .unidadeId = 1, .descricao = u"QUEIJO"_s }
    };
}

} // namespace

// Qt Test runs the private slots in declaration order, and the order matters here: the test that
// expects no connection has to come before the first one that calls connectScale().
class TstScaleAndDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Its navigator holds the dialogs, and its pressKey() delivers the keys, so a test waits for
    // the expected field to take focus before pressing one.
    std::unique_ptr<test::RootWindow> m_root;
    // The order screen the tests add to, as its page would hand it over.
    OrderScreenInputs m_inputs;
    std::unique_ptr<scalehub::ScaleHub> m_hub;

    // Fetched anew on each call, so it is valid once initTestCase() has built the window.
    Navigator &nav() { return m_root->navigator(); }
    QString amount() { return m_inputs.amount().text(); }

    // Finds the content by type inside the topmost panel. It gives null while no panel is open or
    // the panel holds no such widget, which is why callers poll it with QTRY_VERIFY before using
    // the pointer.
    template<typename T> T *dialogContent()
    {
        QWidget *panel = test::topPanel(nav());
        return panel ? panel->findChild<T *>() : nullptr;
    }

    // Points the link at this fixture's hub and waits until it is connected. The address is
    // written each time because theScaleAnswersThroughTheHub() leaves that of another hub in
    // storage.
    void connectScale()
    {
        syncWait(Memory1::write(
            Keys::balanceConnectionUrl, QStringLiteral("http://127.0.0.1:%1").arg(m_hub->port())));
        syncWait(scaleLink().setup());
        QTRY_VERIFY(scaleLink().connection()->isConnected());
    }

private slots:
    // Builds what all tests share. The short reconnect delays are handed over before any setup()
    // call, so a dropped link returns within the time QTRY_ macros wait. followScale() is called
    // this once, for the same m_inputs that every test uses.
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>();
        HubOptions quick;
        quick.reconnectDelays = { 0ms, 20ms, 40ms, 60ms };
        scaleLink().setHubOptions(quick);
        m_hub = std::make_unique<scalehub::ScaleHub>();
        QVERIFY(m_hub->listen() != 0);
        InvoiceController::followScale(m_inputs, this);
    }

    // Runs before each test. Three quantity decimals make a weight of 0.735 read 0,735, and
    // clearing the hub's events lets tests compare counts from zero. Answering is switched back on
    // because some tests turn it off.
    void init()
    {
        globalNotifier().casasDecimaisQuantidade = 3;
        globalNotifier().casasDecimaisValor = 2;
        m_inputs.amount().setText(u"1"_s);
        m_hub->setWeight(0.735);
        m_hub->setAnswering(true);
        m_hub->clearEvents();
    }

    // Closes dialogs that a test left open, for instance after a failed check returned early.
    // Depth 1 is the root page and stays.
    void cleanup()
    {
        while (nav().depth() > 1)
            nav().pop();
    }

    // Before any set-up there is no connection to ask.
    void aWeighWithoutAScaleSaysSo()
    {
        // Holds because no earlier test has called setup(); after that the link has a connection
        // object.
        QVERIFY(!scaleLink().connection());
        QVERIFY(!InvoiceController::onGetWeight(&m_root->app(), nullptr, &m_inputs));
        const QList<QLabel *> shown = m_root->app().floatingLayer()->findChildren<QLabel *>();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->text(), u"Nenhuma balanca conectada"_s);
    }

    // Each row gives the raw JSON arguments of a message, the quantity decimals in force and the
    // expected amount text. A missing weight counts as 0, but a weight of the wrong type or sign
    // is ignored.
    void weightsFromTheScale_data()
    {
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("written"); // empty: nothing changes
        QTest::newRow("0.735 with 3 decimals")
            << QByteArray(R"([{"peso":0.735}])") << 3 << u"0,735"_s;
        // The double nearest to 0.735 is slightly smaller than 0.735, so two decimals give 0,73
        // and not 0,74.
        QTest::newRow("0.735 with 2 decimals lies below 0,735")
            << QByteArray(R"([{"peso":0.735}])") << 2 << u"0,73"_s;
        QTest::newRow("1.5 with 2 decimals") << QByteArray(R"([{"peso":1.5}])") << 2 << u"1,50"_s;
        QTest::newRow("no peso counts 0") << QByteArray(R"([{}])") << 2 << u"0,00"_s;
        QTest::newRow("an empty list counts 0") << QByteArray("[]") << 2 << u"0,00"_s;
        QTest::newRow("a text") << QByteArray(R"([{"peso":"0.5"}])") << 2 << QString();
        QTest::newRow("negative") << QByteArray(R"([{"peso":-1}])") << 2 << QString();
        QTest::newRow("not a list") << QByteArray(R"({"peso":1})") << 2 << QString();
        QTest::newRow("not an object") << QByteArray("[0.5]") << 2 << QString();
        // 1e999 exceeds the range of a double, so the amount must stay as it was.
        QTest::newRow("beyond a double") << QByteArray(R"([{"peso":1e999}])") << 2 << QString();
    }

    // A sale that asked for a weight (the scale keeps its answer back here) and the calls that
    // may follow.
    void weightsFromTheScale()
    {
        QFETCH(QByteArray, arguments);
        QFETCH(int, decimals);
        QFETCH(QString, written);
        connectScale();
        // Stands for the sale that asks. It has to outlive the message handled below, as the
        // weight is meant for it.
        QObject sale;
        // With the hub silent, the message fed in below is the only weight that can arrive, so the
        // result depends on the row alone.
        m_hub->setAnswering(false);
        QVERIFY(InvoiceController::onGetWeight(&m_root->app(), &sale, &m_inputs));
        QTRY_COMPARE(m_hub->count(u"invocation"_s), 1);
        globalNotifier().casasDecimaisQuantidade = decimals;
        // A marker value that no row expects as a weight: if 7 is still there afterwards, the
        // message was ignored.
        m_inputs.amount().setText(u"7"_s);
        QSignalSpy events(&scaleStream(), &ScaleStream::stream);
        // With exceptions off, text that cannot be parsed gives a discarded value, which is not
        // passed on; the row then expects an unchanged amount and no event.
        const Json parsed = Json::parse(arguments.toStdString(), nullptr, false);
        if (!parsed.is_discarded())
            scaleLink().handleReceivedMessage(parsed);
        QCOMPARE(amount(), written.isEmpty() ? u"7"_s : written);
        QCOMPARE(events.size(), written.isEmpty() ? 0 : 1);
    }

    // Pushed with nobody weighing, the answer to a mere check of the link, a late answer to a
    // converter already closed: none reaches the amount text, so the next weighed item's
    // converter opens with its own quantity. A converter that asked takes the weights that follow
    // while it is open.
    void aWeightReachesOnlyTheSaleThatAskedForIt()
    {
        connectScale();
        QSignalSpy events(&scaleStream(), &ScaleStream::stream);
        m_hub->pushWeight(0.4);
        QVERIFY(InvoiceController::onGetWeight(&m_root->app(), nullptr, &m_inputs));
        QTRY_COMPARE(m_hub->count(u"invocation"_s), 1);
        // Waits for a reply over the same connection, so the weights sent before it have been
        // handled. Without it, the two checks below could pass merely because nothing had arrived
        // yet.
        QVERIFY(test::hubRoundTrip(*scaleLink().connection()));
        QCOMPARE(amount(), u"1"_s);
        QCOMPARE(events.size(), 0);

        // The result is kept pending while the test works the dialog, and is awaited after Escape.
        auto converting = InvoiceController::onPriceConversion(&m_root->app(), &m_inputs, kilo());
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        auto *converter = dialogContent<PriceConverterDialog>();
        QCOMPARE(amount(), u"1,000"_s);
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        QTRY_VERIFY(converter->amountField()->hasFocus());
        m_root->pressKey(Qt::Key_F1);
        QTRY_COMPARE(amount(), u"0,735"_s);
        QCOMPARE(converter->totalController()->text(), u"29,33"_s);
        m_hub->pushWeight(0.8);
        QTRY_COMPARE(amount(), u"0,800"_s);
        // 0.8 x 39.9 = 31.92: a pushed weight updates the total too, without a second key press.
        QCOMPARE(converter->totalController()->text(), u"31,92"_s);

        // Leaves the next request unanswered, so the converter closes while a weight is still
        // owed.
        m_hub->setAnswering(false);
        m_root->pressKey(Qt::Key_F1);
        QTRY_COMPARE(m_hub->count(u"invocation"_s), 4); // with the round trip's
        m_root->pressKey(Qt::Key_Escape);
        // Escape makes the pending conversion end in an Error rather than in a value.
        QVERIFY_THROWS_EXCEPTION(Error, syncWait(std::move(converting)));
        // Taken after the converter has closed, so the late 0.6 would show up as one more event.
        const qsizetype weighed = events.size();
        m_hub->pushWeight(0.6);
        QVERIFY(test::hubRoundTrip(*scaleLink().connection()));
        QCOMPARE(amount(), u"1"_s);
        QCOMPARE(events.size(), weighed);
    }

    void theScaleAnswersThroughTheHub()
    {
        connectScale();
        QObject sale;
        QSignalSpy events(&scaleStream(), &ScaleStream::stream);
        QVERIFY(InvoiceController::onGetWeight(&m_root->app(), &sale, &m_inputs));
        QVERIFY(events.wait(2000));
        QCOMPARE(amount(), u"0,735"_s);
        QCOMPARE(m_hub->count(u"invocation"_s), 1);

        // Unsolicited weights while the sale weighs, once each however often the page set the
        // connection up.
        syncWait(scaleLink().setup());
        // Kept to show further down that a repeated setup() with the same address reuses this
        // connection, while a new address replaces it.
        HubConnection *hub = scaleLink().connection();
        QTRY_VERIFY(hub->isConnected());
        m_hub->pushWeight(1.25);
        QVERIFY(events.wait(2000));
        QVERIFY(test::hubRoundTrip(*hub)); // a second copy of the weight would be in by now
        // One event for the answer and one for the pushed weight. A handler attached twice by the
        // second setup() would make it three.
        QCOMPARE(events.size(), 2);
        QCOMPARE(amount(), u"1,250"_s);
        QCOMPARE(scaleLink().connection(), hub);

        // A dropped link comes back by itself.
        const int handshakes = m_hub->count(u"handshake"_s);
        // The handshake count was read beforehand, so exactly one more proves a single reconnect.
        m_hub->dropConnections();
        QTRY_COMPARE(m_hub->count(u"handshake"_s), handshakes + 1);
        QTRY_VERIFY(scaleLink().connection()->isConnected());
        m_hub->pushWeight(0.5);
        QTRY_COMPARE(amount(), u"0,500"_s);

        // Another address builds another connection.
        scalehub::ScaleHub other;
        QVERIFY(other.listen() != 0);
        syncWait(Memory1::write(
            Keys::balanceConnectionUrl, QStringLiteral("http://127.0.0.1:%1").arg(other.port())));
        syncWait(scaleLink().setup());
        QVERIFY(scaleLink().connection() != hub);
        QTRY_VERIFY(scaleLink().connection()->isConnected());
        QCOMPARE(other.count(u"handshake"_s), 1);
        // Ends the link while the local hub it is connected to still exists.
        scaleLink().stop();
        QVERIFY(!scaleLink().connection()->isConnected());
    }

    void theConverterKeepsQuantityAndTotalInStep()
    {
        // Built directly and never shown, so the test sets the texts and calls the update methods
        // itself. The constructor already writes the quantity 1 into the shared amount as 1,000.
        PriceConverterDialog converter(m_inputs, kilo(), Decimal(1), true);
        QCOMPARE(amount(), u"1,000"_s);
        QCOMPARE(converter.totalController()->text(), u"39,90"_s);

        converter.totalController()->setText(u"10,00"_s);
        converter.updateByTotal();
        // 10 / 39.9 = 0.2506, rounded to three decimals.
        QCOMPARE(amount(), u"0,251"_s);

        m_inputs.amount().setText(u"0,5"_s);
        converter.updateByAmount();
        QCOMPARE(converter.totalController()->text(), u"19,95"_s);

        m_inputs.amount().setText(u"0,735"_s);
        converter.updateByAmount();
        QCOMPARE(converter.totalController()->text(), u"29,33"_s);

        // An empty quantity counts as 0, unlike an empty total, which counts as 1: 1 / 39.9 =
        // 0.02506, giving 0,025.
        m_inputs.amount().clear();
        converter.updateByAmount();
        QCOMPARE(converter.totalController()->text(), u"0,00"_s);

        // An empty total counts one currency unit.
        converter.totalController()->clear();
        converter.updateByTotal();
        QCOMPARE(amount(), u"0,025"_s);

        // The keypad types the total from the right.
        converter.totalController()->clear();
        // The digits 1, 0, 0, 0 end as 10,00. No update method is called here, so the taps
        // themselves must carry the total over to the quantity.
        for (const QString &k : { u"1"_s, u"0"_s, u"0"_s, u"0"_s })
            converter.keypad()->key(k)->tap();
        QCOMPARE(converter.totalController()->text(), u"10,00"_s);
        QCOMPARE(amount(), u"0,251"_s);
    }

    // With a price of 0 there is nothing to divide a total by. The total field and keypad are
    // disabled, and even a direct updateByTotal() leaves the quantity at 2,000.
    void aProductWithoutPriceCannotBeConvertedFromATotal()
    {
        PriceConverterDialog converter(m_inputs, kilo(0), Decimal(2), true);
        QVERIFY(!converter.totalField()->isEnabled());
        QVERIFY(!converter.keypad()->isEnabled());
        converter.updateByTotal();
        QCOMPARE(amount(), u"2,000"_s);
    }

    void theConverterKeys()
    {
        connectScale();
        // Enter gives the quantity with a point; F1 asks the scale, whose weight updates both.
        auto shown = showPriceConverterDialog(m_inputs, kilo(), Decimal(1), false);
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        auto *converter = dialogContent<PriceConverterDialog>();
        QVERIFY(converter->weighButton());
        QCOMPARE(converter->weighButton()->caption(),
            u"Capturar Peso - "_s + key(Keyboard::balanceWeigth));
        // The last argument chooses the starting field: false puts the focus on the total, true on
        // the amount, as in the second dialog below.
        QTRY_VERIFY(converter->totalField()->hasFocus());
        m_root->pressKey(Qt::Key_F1);
        QTRY_COMPARE(amount(), u"0,735"_s);
        QTRY_COMPARE(converter->totalController()->text(), u"29,33"_s);
        m_root->pressKey(Qt::Key_F5); // bound to nothing here
        m_root->pressKey(Qt::Key_Return);
        const std::optional<PriceConversion> entered = syncWait(std::move(shown));
        QVERIFY(entered);
        QCOMPARE(entered->quantity, std::optional(u"0.735"_s));

        // Escape cancels.
        auto cancelled = showPriceConverterDialog(m_inputs, kilo(), Decimal(1), true);
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        QTRY_VERIFY(dialogContent<PriceConverterDialog>()->amountField()->hasFocus());
        m_root->pressKey(Qt::Key_Escape);
        const std::optional<PriceConversion> none = syncWait(std::move(cancelled));
        // Cancelling still yields a result, but one without a quantity. This differs from the
        // additionals dialog, whose dismissal yields no result at all.
        QVERIFY(none);
        QVERIFY(!none->quantity);

        // Without a connected scale there is no weigh button.
        scaleLink().stop();
        PriceConverterDialog offline(m_inputs, kilo(), Decimal(1), true);
        QVERIFY(!offline.weighButton());
    }

    void additionalsKeysAndTotals()
    {
        // The second argument is the window in milliseconds within which repeated key presses are
        // joined into one.
        AddtionalsDialogContent content(additionals(), 30);
        content.resize(500, 400);
        const auto press = [&content](Qt::Key k) {
            QTest::keyClick(&content, k);
        };

        // Three slow presses count three; three quick ones count one. Time itself: the presses
        // are 60 ms apart, past the 30 ms that join quick ones.
        press(Qt::Key_Right);
        QTest::qWait(60);
        press(Qt::Key_Right);
        QTest::qWait(60);
        press(Qt::Key_Right);
        QTRY_COMPARE(content.quantityAt(0), Decimal(3));
        press(Qt::Key_Down);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QTest::qWait(80); // time itself: past the window that joins them
        QCOMPARE(content.quantityAt(1), Decimal(1));

        // Up on the first row and Down on the last change nothing.
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(content.selectedRow(), 0);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(content.selectedRow(), 2);

        // Lowering stops at 0; a quantity back at 0 stays chosen without its total.
        press(Qt::Key_Left);
        QTest::qWait(60); // time itself: past the press's window, nothing went below 0
        QCOMPARE(content.quantityAt(2), Decimal(0));
        // Direct calls take effect at once, without the key window: row 0 goes from 3 to 2, and
        // row 1 from 1 to 2, then 1, then 0.
        content.decrement(0);
        QCOMPARE(content.quantityAt(0), Decimal(2));
        content.increment(1);
        content.decrement(1);
        content.decrement(1);
        QCOMPARE(content.row(1)->priceText(), u"R$\u00A03,00 / UN"_s);
        QCOMPARE(content.row(0)->priceText(), u"R$\u00A02,50 / UN - Total R$\u00A05,00"_s);
        QCOMPARE(content.row(0)->quantityText(), u"2.0"_s);
        QCOMPARE(content.row(2)->priceText(), u"Sem preço / UN"_s);
        QCOMPARE(content.currentTotal(), u"R$\u00A05,00"_s);
        QCOMPARE(content.confirmButton()->caption(), u"ENTER - Confirmar R$\u00A05,00"_s);
        // Rows 0 and 1 count as chosen. Row 2 does not: it was only lowered at 0 and never raised.
        QCOMPARE(content.chosen().size(), 2);
        QCOMPARE(content.chosen().at(1).second, Decimal(0));
    }

    void additionalsDialogResults()
    {
        // Enter without a change: an empty choice.
        auto untouched = showAddtionalsDialog(additionals());
        // Focus is awaited as well as existence, because Enter goes to whichever widget has the
        // focus.
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>()
            && dialogContent<AddtionalsDialogContent>()->hasFocus());
        m_root->pressKey(Qt::Key_Return);
        const std::optional<AdditionalQuantities> empty = syncWait(std::move(untouched));
        QVERIFY(empty);
        QVERIFY(empty->isEmpty());

        // The dismiss button: nothing.
        auto dismissed = showAddtionalsDialog(additionals());
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>());
        // Raises a quantity first, so the empty result shows that dismissing discards changes.
        dialogContent<AddtionalsDialogContent>()->increment(0);
        dialogContent<AddtionalsDialogContent>()->dismissButton()->tap();
        QVERIFY(!syncWait(std::move(dismissed)));
    }
};

// Supplies main() with the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstScaleAndDialogs)
#include "tst_scale_and_dialogs.moc"
