// The order page as a person uses it: the real start-up and main window against the back-office,
// logged in on the keypad, a tile of the tables page clicked, products typed into the search field
// and picked from the grid by keys, then the order keys. Each journey asserts on the back-office's
// request log and on what the window shows.
#include "app/bootstrap/main_window.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/home/home_page.h"
#include "app/modules/invoice/components/finish/finish_invoice_content.h"
#include "app/modules/invoice/components/finish/paid_notifier.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/local_product_item_tile.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "backoffice/routes.h"
#include "scalehub/scale_hub.h"
#include "shared/data/auth_session.h"
#include "support/dialog_driver.h"
#include "support/order_screen_probe.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

using backoffice::Json;
using vn::test::Installation;

namespace {

const QString kWaiter = u"1111"_s; // JOÃO PEREIRA, employee 3 on account 1; no item removal
const QString kManager = u"2222"_s; // ANA SOUZA, employee 4 on account 2; may remove items

} // namespace

class TstOrderJourneys : public QObject
{
    Q_OBJECT

    vn::test::TerminalFixture m_terminal;
    scalehub::ScaleHub m_hub;
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_terminal.server(); }
    Navigator &navigator() { return m_terminal.navigator(); }

    void press(Qt::Key key) { m_terminal.press(key); }

    bool searchHasFocus() const { return test::shownOrderInputs().searchFocus().hasFocus(); }

    QString topTitle() const
    {
        auto *dialog = qobject_cast<ConfirmationDialog *>(m_terminal.topWidget());
        return dialog ? dialog->setup().title : QString();
    }

    bool waitForTitle(const QString &title) const
    {
        return QTest::qWaitFor([this, title] { return topTitle() == title; });
    }

    // "METHOD /path?query" of every request from `from` on, token requests left out.
    QStringList linesSince(qsizetype from) const
    {
        QStringList lines = m_terminal.requestLines().mid(from);
        lines.removeIf([](const QString &l) { return l.startsWith(u"POST /autenticar"); });
        return lines;
    }

    // Logged in on the keypad, on the home page's tables tab, the scale hub set.
    bool loggedIn(const QString &code)
    {
        if (!m_terminal.start(Installation::Configured))
            return false;
        vn::test::syncWait(Memory1::write(Keys::balanceConnectionUrl, m_hub.hubUrl().chopped(11)));
        return m_terminal.loginWithKeypad(code);
    }

    TableCardWidget *tile(qint64 number) const
    {
        return qobject_cast<TableCardWidget *>(
            m_terminal.find(u"Mesa "_s + QString::number(number).rightJustified(3, u'0')));
    }

    // A click on the table's tile; the order page is on top with its order loaded, its grid
    // drawn and the focus in its search field.
    bool openTable(qint64 number)
    {
        if (!QTest::qWaitFor([this, number] { return tile(number) != nullptr; })) {
            qWarning("no tile %lld on screen", number);
            return false;
        }
        m_terminal.clickOn(tile(number));
        if (!QTest::qWaitFor([this] {
                m_page = qobject_cast<InvoicePage *>(m_terminal.topWidget());
                return m_page && generalInvoiceNotifier().table();
            })) {
            qWarning() << "no page over" << m_terminal.topRoute();
            return false;
        }
        return QTest::qWaitFor([this] {
            return m_page && m_page->productsSection()->areaState() == u"grid" && searchHasFocus();
        });
    }

    // A product number typed into the search field and Enter, as the waiter does.
    void addByNumber(const QString &code)
    {
        const qsizetype before = localProducts().productList().size();
        QVERIFY(QTest::qWaitFor([this] { return searchHasFocus(); }));
        m_terminal.type(code);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), before + 1);
        QTRY_VERIFY(searchHasFocus());
    }

    // The tile of the sent item with that id, or null.
    InvoiceItemTile *sentItem(qint64 id) const
    {
        for (InvoiceItemTile *t : m_page->panel()->historyProducts()->tiles()) {
            if (t->item().item.id == id)
                return t;
        }
        return nullptr;
    }

    Json orderOfTable(qint64 number)
    {
        for (const Json &order : server().state().orcamentos) {
            if (backoffice::tableNumberOf(order) == number && order["tipoPedido"] == 5
                && order["situacao"] == 1 && order["cancelado"] != true)
                return order;
        }
        return Json();
    }

    // Whether each pending tile shows its quantity text, in list order.
    bool pendingShow(const QStringList &quantities) const
    {
        const QList<LocalProductItemTile *> tiles = m_page->panel()->localProducts()->tiles();
        if (tiles.size() != quantities.size())
            return false;
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            if (!tiles.at(i)->texts().contains(quantities.at(i)))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(std::chrono::milliseconds(10));
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(50));
        QVERIFY(m_hub.listen() != 0);
    }

    void cleanup()
    {
        m_terminal.stop();
        QTRY_VERIFY(!m_page);
        m_hub.clearEvents();
    }

    // J3: table 5 is free; a product by its number, three of the grid's first product by the
    // multiplier and the keys, then F1: the order is created with the open cash movement, the
    // items follow in order, production is confirmed, the page closes and the tile turns busy.
    void sendClosesThePage()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(orderOfTable(5).is_null());
        const qsizetype opened = m_terminal.requestLines().size();
        QVERIFY(openTable(5));
        const QStringList reads = linesSince(opened);
        QVERIFY(reads.contains(u"GET /vendas/venda?TipoPedido=5&NumeroMesa=5&Situacao=1"_s));
        QVERIFY(reads.contains(u"GET /estoque/grupoproduto"_s));
        QVERIFY(reads.contains(u"GET /v2/estoque/produto?inativo=false&Top=100"_s));

        qsizetype from = m_terminal.requestLines().size();
        addByNumber(u"101"_s);
        QVERIFY(linesSince(from).contains(u"GET /v2/estoque/produto?inativo=false&Id=101"_s));
        QVERIFY(linesSince(from).contains(
            u"GET /estoque/produto/101/produtoadicional/getAdicionaisProduto"_s));
        QTRY_COMPARE(m_page->panel()->currentTab(), 1); // "Atual"
        QTRY_COMPARE(m_page->panel()->localProducts()->tiles().size(), 1);
        QVERIFY(m_terminal.waitForText(u"Sub Total R$\u00A06,50"_s));

        // "3*" sets the multiplier and empties the field; Down and Enter add the first product.
        m_terminal.type(u"3*"_s);
        QCOMPARE(test::shownOrderInputs().search().text(), QString());
        QTRY_COMPARE(m_page->productsSection()->areaState(), u"grid"_s);
        press(Qt::Key_Down);
        QTRY_VERIFY(test::shownOrderInputs().productsFocus().hasFocus());
        const Produto first = m_page->productsSection()->model()->products().first();
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 2);
        QCOMPARE(localProducts().productList().at(1).product.id, first.id);
        QCOMPARE(localProducts().productList().at(1).quantity, Decimal(3));
        QTRY_VERIFY(pendingShow({ u"1 UN"_s, u"3 UN"_s }));
        QTRY_VERIFY(searchHasFocus());

        from = m_terminal.requestLines().size();
        press(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page, 10000);
        const Json order = orderOfTable(5);
        QVERIFY(!order.is_null());
        const QString id = QString::number(order["id"].get<qint64>());
        QStringList writes = linesSince(from);
        writes.removeIf([](const QString &l) {
            return l.startsWith(u"GET ") && !l.contains(u"movimentoAberto");
        });
        QCOMPARE(writes,
            (QStringList {
                u"GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=3&ContaCorrenteId=1"_s,
                u"POST /vendas/venda"_s, u"POST /vendas/venda/"_s + id + u"/item"_s,
                u"POST /vendas/venda/"_s + id + u"/item"_s,
                u"POST /vendas/venda/"_s + id + u"/confirmarProducao?orcamentoId="_s + id }));
        const Json created
            = m_terminal.requestsTo(u"POST"_s, u"/vendas/venda"_s).constFirst().json();
        QCOMPARE(created.size(), 31u);
        QCOMPARE(created["numeroMesa"], "005");
        QCOMPARE(created["situacao"], 1);
        QCOMPARE(created["clienteNome"], "CONSUMIDOR FINAL");
        QCOMPARE(created["vendedorId"], 3);
        const auto items = m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/"_s + id + u"/item"_s);
        const Json firstItem = items[0].json();
        const Json secondItem = items[1].json();
        QCOMPARE(firstItem["produtoId"], 101);
        QCOMPARE(firstItem["quantidade"].get<double>(), 1.0);
        QCOMPARE(secondItem["produtoId"], *first.id);
        QCOMPARE(secondItem["quantidade"].get<double>(), 3.0);
        const QString hora = QString::fromStdString(firstItem["hora"].get<std::string>());
        QVERIFY2(QRegularExpression(u"^([1-9]?\\d):([1-9]?\\d)$"_s).match(hora).hasMatch(),
            qPrintable(hora));

        // Back on the tables page, which reloads: tile 5 is busy with the order's total.
        QCOMPARE(m_terminal.topRoute(), u"/home/"_s);
        QVERIFY(localProducts().productList().isEmpty());
        QTRY_VERIFY(tile(5) && tile(5)->model().status == TableStatus::busy);
        QCOMPARE(tile(5)->buildStatusLabel(), u"Ocupada"_s);
        QCOMPARE(tile(5)->model().invoice->id, order["id"].get<qint64>());
        QVERIFY(tile(5)->model().invoice->valorLiquido.value_or(0) > 0);
    }

    // J3 with F2: the order is sent and the page stays, showing the sent list ("Histórico").
    void sendAndStayShowsHistory()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(openTable(3)); // order 1001, one item sent
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 1);
        addByNumber(u"101"_s);
        addByNumber(u"102"_s);
        QTRY_COMPARE(m_page->panel()->currentTab(), 1);
        press(Qt::Key_F2);
        QVERIFY(
            m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda/1001/confirmarProducao"_s, 10000));
        QTRY_VERIFY(m_page && m_terminal.topWidget() == m_page);
        QVERIFY(m_terminal.requestsTo(u"POST"_s, u"/vendas/venda"_s).isEmpty());
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/1001/item"_s).size(), 2);
        QTRY_COMPARE(m_page->panel()->currentTab(), 0);
        QTRY_VERIFY(!m_page->panel()->switcher()->currentState()); // "Histórico" highlighted
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 3);
        QVERIFY(m_page->panel()->historyProducts()->isVisible());
        QVERIFY(m_page->panel()->localProducts()->tiles().isEmpty());
    }

    // A session lost (its token could not be renewed) replaces the order page by the login while
    // its requests are still out: their late replies find the page gone, and the terminal goes on
    // on the login page. `pending` is what is still out then.
    void lostSessionWithRequestsInFlight_data()
    {
        QTest::addColumn<QString>("pending");
        QTest::newRow("the page's order") << u"load"_s;
        QTest::newRow("the sent items") << u"sentItems"_s;
        QTest::newRow("a send") << u"send"_s;
        QTest::newRow("the checkout's order and payments") << u"checkout"_s;
    }
    void lostSessionWithRequestsInFlight()
    {
        QFETCH(QString, pending);
        // The manager may bill: the close opens the checkout.
        QVERIFY(loggedIn(pending == u"checkout" ? kManager : kWaiter));
        const int late = 600;
        // The request still out once the session goes, and how often it was made before.
        QString method = u"GET"_s;
        QString path = u"/vendas/venda"_s;
        qsizetype before = 0;
        if (pending == u"load") {
            server().delay(
                { .method = u"GET"_s, .path = u"/vendas/venda"_s, .milliseconds = late });
            QVERIFY(QTest::qWaitFor([this] { return tile(3) != nullptr; }));
            before = m_terminal.requestsTo(method, path).size();
            m_terminal.clickOn(tile(3));
            QVERIFY(QTest::qWaitFor(
                [this] { return qobject_cast<InvoicePage *>(m_terminal.topWidget()) != nullptr; }));
            m_page = qobject_cast<InvoicePage *>(m_terminal.topWidget());
        } else {
            QVERIFY(openTable(3));
            const QString items = u"/vendas/venda/1001/item"_s;
            path = items;
            before = m_terminal.requestsTo(method, path).size();
            if (pending == u"sentItems") {
                server().delay({ .method = u"GET"_s, .path = items, .milliseconds = late });
                invoiceProductNotifier().changeProductListTab(false);
            } else if (pending == u"send") {
                method = u"POST"_s;
                before = m_terminal.requestsTo(method, path).size();
                server().delay({ .method = u"POST"_s, .path = items, .milliseconds = late });
                addByNumber(u"101"_s);
                addByNumber(u"102"_s);
                press(Qt::Key_F2);
            } else {
                press(Qt::Key_F4);
                QVERIFY(QTest::qWaitFor([this] { return topTitle().startsWith(u"Fechar "); }));
                press(Qt::Key_Return);
                QVERIFY2(QTest::qWaitFor([this] {
                    auto *c = navigator().findChild<FinishInvoiceContent *>();
                    return c && c->isVisible() && c->isReady();
                }),
                    qPrintable(m_terminal.topRoute() + u' ' + topTitle()));
                server().delay(
                    { .method = u"GET"_s, .path = u"/vendas/venda"_s, .milliseconds = late });
                server().delay({ .method = u"GET"_s,
                    .path = u"/vendas/venda/1001/pagamento"_s,
                    .milliseconds = late });
                path = u"/vendas/venda/1001/pagamento"_s;
                before = m_terminal.requestsTo(method, path).size();
                paidNotifier().notify();
            }
        }
        QTRY_VERIFY(m_terminal.requestsTo(method, path).size() > before);
        AuthSession::loseSession();
        QVERIFY(m_terminal.waitForRoute(u"/login/"_s));
        QTRY_VERIFY(!m_page);
        QTest::qWait(late * 2); // time itself: every late reply arrives
        QCOMPARE(m_terminal.topRoute(), u"/login/"_s);
        QVERIFY(m_terminal.waitForText(u"Sessão encerrada"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_terminal.find(u"Sessão encerrada"_s), 10000);
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
    }

    // F3 asks "Limpar Itens?"; Enter empties the pending list; nothing reaches the server.
    void clearWithConfirmation()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(openTable(3));
        addByNumber(u"101"_s);
        addByNumber(u"102"_s);
        const qsizetype from = m_terminal.requestLines().size();
        press(Qt::Key_F3);
        QVERIFY(waitForTitle(u"Limpar Itens?"_s));
        QVERIFY(m_terminal.waitForText(u"Atenção todos os itens serão removidos"_s));
        press(Qt::Key_Return);
        QTRY_VERIFY(m_terminal.topWidget() == m_page);
        QVERIFY(localProducts().productList().isEmpty());
        QTRY_VERIFY(m_page->panel()->localProducts()->tiles().isEmpty());
        QVERIFY(linesSince(from).filter(u"POST"_s).isEmpty());
    }

    // Escape with an item pending asks "Sair da Mesa?"; confirmed, the page closes, nothing is
    // sent and the tables page is shown again.
    void escapeLeaves()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(openTable(4));
        addByNumber(u"101"_s);
        const qsizetype from = m_terminal.requestLines().size();
        press(Qt::Key_Escape);
        QVERIFY(waitForTitle(u"Sair da Mesa?"_s));
        QVERIFY(m_terminal.waitForText(
            u"A mesa atual possui 1 produtos, ao sair os itens serão perdido."_s));
        press(Qt::Key_Return);
        QTRY_VERIFY(!m_page);
        QVERIFY(m_terminal.waitForRoute(u"/home/"_s));
        QVERIFY(linesSince(from).filter(u"POST"_s).isEmpty());
        QVERIFY(orderOfTable(4).is_null());
        QVERIFY(localProducts().productList().isEmpty());
    }

    // J3's variant: the second item is refused with a 401: the red snackbar says so and how many
    // went; only the refused item stays pending, and the retry sends only that one.
    void refusedItemStaysPending()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(openTable(3));
        addByNumber(u"101"_s);
        addByNumber(u"102"_s);
        // The first item is taken; the second is answered 401, once.
        const auto hook = connect(&server(), &backoffice::Server::requestHandled, this,
            [this, refused = false](const backoffice::RecordedRequest &r) mutable {
                if (refused || r.method != u"POST" || r.path != u"/vendas/venda/1001/item")
                    return;
                refused = true;
                server().override(backoffice::Override::text(
                    u"POST"_s, u"/vendas/venda/1001/item"_s, 401, QString(), 1));
            });
        press(Qt::Key_F1);
        QTRY_VERIFY(qobject_cast<SnackbarCard *>(kSnackbarKey()->current()));
        auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QCOMPARE(card->kind(), SnackbarKind::Failure);
        QCOMPARE(card->message(),
            u"Usuário sem permissão para adicionar itens modificados (1 de 2 itens enviados)"_s);
        QVERIFY(card->isVisible());
        disconnect(hook);
        QTRY_VERIFY(m_terminal.topWidget() == m_page);
        QCOMPARE(localProducts().productList().size(), 1);
        QCOMPARE(localProducts().productList().first().product.id, 102);
        QTRY_COMPARE(m_page->panel()->localProducts()->tiles().size(), 1);

        QTRY_VERIFY(searchHasFocus());
        press(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_page, 10000);
        QList<qint64> accepted;
        for (const auto &r : m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/1001/item"_s))
            accepted.append(r.json()["produtoId"].get<qint64>());
        QCOMPARE(accepted, (QList<qint64> { 101, 102, 102 })); // the refused one, then its retry
        QCOMPARE(server().state().itemsOf(1001).size(), 3u);
    }

    // J13: a manager removes a sent item from its trash icon: "Remover Item", Enter, the DELETE,
    // and the sent list reloads with the item cancelled.
    void removeASentItem()
    {
        QVERIFY(loggedIn(kManager));
        QVERIFY(openTable(7)); // order 1002: four items, one of them cancelled
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        QTRY_COMPARE(sent->tiles().size(), 4);
        InvoiceItemTile *prato = sentItem(5002);
        QVERIFY(prato && prato->removeButton());
        m_terminal.clickOn(prato->removeButton());
        QVERIFY(waitForTitle(u"Remover Item"_s));
        QVERIFY(m_terminal.waitForText(
            u"Atenção o item PRATO EXECUTIVO FRANGO GRELHADO será removido da mesa"_s));
        press(Qt::Key_Return);
        QVERIFY(m_terminal.waitForRequest(u"DELETE"_s, u"/vendas/venda/1002/item/5002"_s));
        QTRY_VERIFY(m_terminal.topWidget() == m_page);
        // The list reloads: the item now shows as cancelled, without its trash icon.
        const auto cancelledTile = [sent]() -> InvoiceItemTile * {
            for (InvoiceItemTile *t : sent->tiles()) {
                if (t->item().item.id == 5002 && t->item().item.cancelado.value_or(false))
                    return t;
            }
            return nullptr;
        };
        QTRY_VERIFY(cancelledTile());
        QVERIFY(!cancelledTile()->removeButton());
        QVERIFY(cancelledTile()->texts().contains(u"CANCELADO"_s));
        QCOMPARE(sent->tiles().size(), 4);
    }

    // The demo waiter's guarded steps on a busy table ask for a manager's release, as the demo
    // data say: cancelling the order (F12) and removing a sent item.
    void waiterIsAskedForARelease_data()
    {
        QTest::addColumn<bool>("cancel"); // else: the first sent item's remove button
        QTest::addColumn<QString>("label");
        QTest::newRow("cancel") << true << u"Cancelar orçamento 1002"_s;
        QTest::newRow("remove a sent item")
            << false << u"Remover PRATO EXECUTIVO FRANGO GRELHADO do orçamento"_s;
    }
    void waiterIsAskedForARelease()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, label);
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(openTable(7)); // order 1002
        if (cancel) {
            press(Qt::Key_F12);
        } else {
            QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 4);
            InvoiceItemTile *prato = sentItem(5002);
            QVERIFY(prato && prato->removeButton());
            m_terminal.clickOn(prato->removeButton());
        }
        QVERIFY(waitForTitle(u"Liberação de rotina"_s));
        QVERIFY(m_terminal.waitForText(label));
        press(Qt::Key_Escape); // no release given: refused
        QTRY_VERIFY(vn::test::errorDialog(navigator()));
        press(Qt::Key_Escape);
        QTRY_VERIFY(m_terminal.topWidget() == m_page);
        QVERIFY(!orderOfTable(7).is_null()); // nothing was cancelled
    }

    // J6: the counter sale on the home page's "Balcão" tab, with the scale: a product by the
    // kilo weighed through the converter, a weighted barcode that brings its own quantity and
    // price, then F1: the counter order is created without a table number and remembered, and
    // the page stays.
    void counterSaleWithScaleAndWeightedBarcode()
    {
        QVERIFY(loggedIn(kWaiter));
        QVERIFY(m_terminal.click(u"Balcão"_s));
        QVERIFY(QTest::qWaitFor([this] {
            auto *home = qobject_cast<HomePage *>(m_terminal.topWidget());
            m_page = home ? qobject_cast<InvoicePage *>(home->currentPage()) : nullptr;
            return m_page && m_page->productsSection()->areaState() == u"grid" && searchHasFocus();
        }));
        QTRY_COMPARE(m_hub.clientCount(), 1);
        QTRY_COMPARE(m_hub.count(u"handshake"_s), 1);
        QCOMPARE(m_hub.events().constFirst().kind, u"negotiate"_s);

        // Cheese by the kilo: the converter opens with one kilo; F1 asks the scale.
        m_terminal.type(u"205"_s);
        press(Qt::Key_Return);
        QVERIFY(waitForTitle(u"Converter Valores"_s));
        auto *converter = m_terminal.topWidget()->findChild<PriceConverterDialog *>();
        QVERIFY(converter);
        QCOMPARE(test::shownOrderInputs().amount().text(), u"1,000"_s);
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        QTRY_VERIFY(converter->amountField()->hasFocus());
        m_hub.setWeight(0.735);
        press(Qt::Key_F1);
        QTRY_COMPARE(m_hub.count(u"invocation"_s), 1);
        QTRY_COMPARE(test::shownOrderInputs().amount().text(), u"0,735"_s);
        QCOMPARE(converter->totalController()->text(), u"29,33"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 1);
        QCOMPARE(localProducts().productList().at(0).quantity, *Decimal::parse(u"0.735"));

        // The weighted barcode: its reference quantity and price, no converter.
        const qsizetype from = m_terminal.requestLines().size();
        addByNumber(u"2000205003509"_s);
        QVERIFY(linesSince(from).contains(
            u"GET /estoque/produto/localizarProduto?filtro=2000205003509"_s));
        QCOMPARE(localProducts().productList().at(1).quantity, *Decimal::parse(u"0.35"));
        QCOMPARE(localProducts().productList().at(1).product.valorVenda, Decimal::parse(u"39.9"));
        QTRY_VERIFY(pendingShow({ u"0.735 KG"_s, u"0.350 KG"_s }));

        press(Qt::Key_F1);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, u"/vendas/venda"_s, 10000));
        const Json created
            = m_terminal.requestsTo(u"POST"_s, u"/vendas/venda"_s).constFirst().json();
        QCOMPARE(created["tipoPedido"], 2);
        QVERIFY(!created.contains("numeroMesa"));
        QTRY_VERIFY(m_terminal.read(Keys::currentFastCashId).as<qint64>().has_value());
        const qint64 id = *m_terminal.read(Keys::currentFastCashId).as<qint64>();
        QVERIFY(m_terminal.waitForRequest(
            u"POST"_s, u"/vendas/venda/%1/confirmarProducao"_s.arg(id), 10000));
        QCOMPARE(m_terminal.requestsTo(u"POST"_s, u"/vendas/venda/%1/item"_s.arg(id)).size(), 2);
        // The counter sale stays on screen with its order, its items sent.
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QVERIFY(m_page);
        QTRY_COMPARE(generalInvoiceNotifier().table()->invoice->id, id);
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 2);
    }
};

QTEST_MAIN(TstOrderJourneys)
#include "tst_order_journeys.moc"
