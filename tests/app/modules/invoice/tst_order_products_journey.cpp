// A table's order as a person takes it, in the real main window against the back-office and the
// scale hub, logged in on the keypad: a click on the table's tile, a product by its number, a
// multiplied product from the grid by keys, a product with an additional, a product weighed through
// the converter, then the send.
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "scalehub/scale_hub.h"
#include "support/dialog_driver.h"
#include "support/order_screen_probe.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"

#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

// Drives one table order through the real window with key presses and mouse clicks, then checks it
// against what the test server and the scale hub recorded. The fixture and the hub are started
// once in initTestCase and shared by the journey. Each step adds one line to localProducts(), and
// the next step relies on that count and on focus being back in the search field. Because the
// window reacts asynchronously, QTRY checks wait for a result before the next key is sent.
class TstOrderProductsJourney : public QObject
{
    Q_OBJECT

    vn::test::TerminalFixture m_terminal;
    scalehub::ScaleHub m_hub;

    backoffice::Server &server() { return m_terminal.server(); }
    Navigator &nav() { return m_terminal.navigator(); }

    void press(Qt::Key key) { m_terminal.press(key); }
    void type(const QString &text) { m_terminal.type(text); }
    void clickOn(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The click goes to the native window at mapped coordinates, so Qt picks the receiving
        // widget as it would for a real mouse, including anything lying on top of w.
        QTest::mouseClick(w->window()->windowHandle(), button, {}, w->mapTo(w->window(), at));
    }
    // Null while no panel is open or the open one holds no T, so callers can poll it inside
    // QTRY_VERIFY.
    template<typename T> T *dialogContent()
    {
        QWidget *panel = test::topPanel(nav());
        return panel ? panel->findChild<T *>() : nullptr;
    }
    // One entry per matching request, even when its query is empty, so the size of the list
    // doubles as a request count.
    QStringList sent(const QString &method, const QString &path)
    {
        QStringList lines;
        for (const auto &r : server().requestsTo(method, path))
            lines << r.query;
        return lines;
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(std::chrono::milliseconds(10));
        // The hub must be listening before its port can be written into the balance address below.
        QVERIFY(m_hub.listen() != 0);
        QVERIFY(m_terminal.start(vn::test::Installation::Configured));
        vn::test::syncWait(
            Memory1::write(Keys::balanceConnectionUrl, u"http://127.0.0.1:%1"_s.arg(m_hub.port())));
        QVERIFY(m_terminal.loginWithKeypad(u"1111"_s));
    }

    void cleanupTestCase() { m_terminal.stop(); }

    void aTableOrderWithScaleAndAdditionals()
    {
        // A click on the tile of free table 5 opens its order page.
        server().clearRequests();
        // The request log was just cleared, so the counts further down cover this order alone and
        // not the login.
        QVERIFY(m_terminal.click(u"Mesa 005"_s));
        // QPointer turns null when the page is destroyed, which is how the end of the journey
        // detects that it has closed.
        QPointer<InvoicePage> page;
        QTRY_VERIFY((page = qobject_cast<InvoicePage *>(m_terminal.topWidget())));
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        QTRY_COMPARE(m_hub.clientCount(), 1);
        ProductsSection *products = page->productsSection();
        QTRY_COMPARE(products->areaState(), u"grid"_s);
        // contains() matches a whole query string, so an extra or reordered parameter would fail
        // here.
        QVERIFY(
            sent(u"GET"_s, u"/vendas/venda"_s).contains(u"TipoPedido=5&NumeroMesa=5&Situacao=1"_s));
        QCOMPARE(globalNotifier().casasDecimaisQuantidade, 3); // the server's configuration

        // A product by its number.
        type(u"101"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 1);
        QCOMPARE(test::shownOrderInputs().search().text(), QString());
        QVERIFY(sent(u"GET"_s, u"/v2/estoque/produto"_s).contains(u"inativo=false&Id=101"_s));
        QCOMPARE(
            sent(u"GET"_s, u"/estoque/produto/101/produtoadicional/getAdicionaisProduto"_s).size(),
            1);
        QVERIFY(invoiceProductNotifier().pendingTab());

        // Three of the first product of the grid, by keys.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        // The search field empties at once because the multiplier is taken out of it; the 3 shows
        // up later as the quantity of the added line.
        type(u"3*"_s);
        QCOMPARE(test::shownOrderInputs().search().text(), QString());
        QTRY_COMPARE(products->areaState(), u"grid"_s);
        press(Qt::Key_Down);
        QVERIFY(test::shownOrderInputs().productsFocus().hasFocus());
        QCOMPARE(productSelectionNotifier().selectedIndex, 0);
        // Copied by value, so the id can still be compared after Return, whatever happens to the
        // model meanwhile.
        const Produto first = products->model()->products().first();
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 2);
        QCOMPARE(localProducts().productList().at(1).product.id, first.id);
        QCOMPARE(localProducts().productList().at(1).quantity, Decimal(3));

        // The executive plate with one extra rice, by a click on its tile.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        int plate = -1;
        for (int i = 0; i < products->model()->rowCount(); ++i) {
            if (products->model()->products().at(i).id == 201)
                plate = i;
        }
        QVERIFY(plate >= 0);
        // The row has to be scrolled into view first, otherwise the centre of its cell could lie
        // outside the viewport and the click would miss it.
        products->grid()->scrollToRow(plate);
        clickOn(products->grid()->viewport(), products->grid()->cellRect(plate).center());
        // Right must not be sent before the dialog has focus, or the key would go elsewhere.
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>()
            && dialogContent<AddtionalsDialogContent>()->hasFocus());
        press(Qt::Key_Right);
        QTRY_COMPARE(dialogContent<AddtionalsDialogContent>()->quantityAt(0), Decimal(1));
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 3);
        QCOMPARE(localProducts().productList().at(2).additionals->size(), 1);

        // Cheese by the kilo, weighed on the scale through the converter.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        type(u"205"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        auto *converter = dialogContent<PriceConverterDialog>();
        // The converter opens at one unit, shown with the three configured decimals, so the total
        // equals the price per kilo, 39,90.
        QCOMPARE(test::shownOrderInputs().amount().text(), u"1,000"_s);
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        QVERIFY(converter->weighButton());
        QTRY_VERIFY(converter->amountField()->hasFocus());
        // With the converter open F1 weighs, while on the order page it sends, so focus must be
        // back in the search field before the later F1.
        press(Qt::Key_F1);
        QTRY_COMPARE(test::shownOrderInputs().amount().text(), u"0,735"_s);
        // 0.735 × 39.90 = 29.3265, shown rounded to two places as 29,33.
        QCOMPARE(converter->totalController()->text(), u"29,33"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 4);
        // Parsed from text, so the comparison is between exact decimals and not a binary
        // approximation of 0.735.
        QCOMPARE(localProducts().productList().at(3).quantity, *Decimal::parse(u"0.735"));
        QCOMPARE(m_hub.count(u"invocation"_s), 1);
        QCOMPARE(m_hub.events().at(2).kind, u"handshake"_s);

        // F1 sends everything and leaves the page.
        QTRY_VERIFY(test::shownOrderInputs().searchFocus().hasFocus());
        press(Qt::Key_F1);
        QTRY_COMPARE(sent(u"POST"_s, u"/vendas/venda"_s).size(), 1);
        // Waits up to ten seconds, longer than the default five of QTRY_VERIFY, as the page goes
        // only after the sending is done.
        QTRY_VERIFY_WITH_TIMEOUT(!page, 10000);
        // Items are gathered in the order the server received them, which must match the order
        // they were entered: 101, the grid product, 201, 205.
        QList<backoffice::Json> items;
        for (const auto &r : server().requests()) {
            if (r.method == u"POST" && r.path.endsWith(u"/item"))
                items.push_back(r.json());
        }
        QCOMPARE(items.size(), 4);
        QCOMPARE(items.at(0)["produtoId"], 101);
        QCOMPARE(items.at(1)["quantidade"].get<double>(), 3.0);
        QCOMPARE(items.at(2)["produtoId"], 201);
        QCOMPARE(items.at(2)["listaAdicionais"].size(), 1u);
        QCOMPARE(items.at(2)["listaAdicionais"][0]["adicionalId"], 1);
        QCOMPARE(items.at(3)["produtoId"], 205);
        QCOMPARE(items.at(3)["quantidade"].get<double>(), 0.735);
        QVERIFY(!sent(u"GET"_s, u"/financeiro/movimento/movimentoAberto"_s).isEmpty());
        // The order id is read from the first item sent, so this checks that production was
        // confirmed exactly once for that same order.
        QCOMPARE(server()
                     .requestsTo(u"POST"_s,
                         u"/vendas/venda/%1/confirmarProducao"_s.arg(
                             items.at(0)["orcamentoId"].get<qint64>()))
                     .size(),
            1);
        // The page closed: the scale link went with it.
        QTRY_COMPARE(m_hub.clientCount(), 0);
        QVERIFY(localProducts().productList().isEmpty());
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included after the
// definition.
QTEST_MAIN(TstOrderProductsJourney)
#include "tst_order_products_journey.moc"
