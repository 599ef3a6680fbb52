// The order page in a real window against the back-office: its hot keys, sending, clearing,
// leaving, the focus keeper, the layout rules and the tear-down.
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/circular_progress_indicator.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "scalehub/scale_hub.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;

namespace {

// The id goes into the description too, so two calls with the same id and price give equal
// products. The unit matters to the price converter, which gets unit 2 in its test.
Produto product(qint64 id, double price, qint64 unit = 1)
{
    return Produto { .id = id,
        .descricao = u"PRODUTO %1"_qs.arg(id),
        .valorVenda = Decimal::fromDouble(price),
        .unidadeId = unit };
}

// Puts the item straight on the shared pending list, without going through the page's search or
// amount fields.
void addPending(qint64 id, double price, Decimal quantity = Decimal(1))
{
    localProducts().addProduct(product(id, price), std::nullopt, quantity);
}

// Keeps the list's order, so comparing the result checks the order of the items as well as which
// remain. A product without an id would show as 0.
QList<qint64> pendingIds()
{
    QList<qint64> ids;
    for (const PendingItem &item : localProducts().productList())
        ids.append(item.product.id.value_or(0));
    return ids;
}

// Null while no card is up, or when what is shown is not a SnackbarCard, so a test can poll it
// until the card appears.
SnackbarCard *snackbar()
{
    return qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
}

} // namespace

// One server fixture and one window serve the whole run. Qt Test calls init() and cleanup() around
// each test and each data row, and these two bring the server, the settings and the page stack
// back to a known start.
class TstInvoicePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture and so destroyed before it: the window goes while the server
    // still exists.
    std::unique_ptr<test::RootWindow> m_root;
    // Turns null once the page object is destroyed. The tests read "the page closed" from that,
    // which also proves that the page was deleted and not just hidden.
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_fixture->server(); }
    Navigator &navigator() { return m_root->navigator(); }

    // Counts attempts, including those the server refused or cut, since init() last cleared the
    // log. Compare it with itemsOnServer() to tell what was tried from what was kept.
    int posts(const QString &path) { return int(server().requestsTo(u"POST"_qs, path).size()); }

    // The items the server holds for an order, cancelled ones left out.
    int itemsOnServer(qint64 orderId)
    {
        // Reads the server's state directly, without a request, so it does not disturb the request
        // counts.
        int count = 0;
        for (Json *item : server().state().itemsOf(orderId))
            count += (*item)["cancelado"] == true ? 0 : 1;
        return count;
    }

    // Gives the first order of that table that matches both fields, or nullopt when the table has
    // none. It looks at the server's state, so it also finds an order the page has not shown yet.
    std::optional<qint64> openOrderOfTable(qint64 number)
    {
        for (const Json &order : server().state().orcamentos) {
            if (backoffice::tableNumberOf(order) == number && order["tipoPedido"] == 5
                && order["situacao"] == 1)
                return order["id"].get<qint64>();
        }
        return std::nullopt;
    }

    // Pushes the order page of the slot and waits for its order to be on screen.
    bool open(TableModel slot)
    {
        // The navigator takes the page over and destroys it when it is popped; the test keeps just
        // the weak pointer.
        m_page = new InvoicePage(std::move(slot), true);
        navigator().openPage(m_page, u"invoice"_qs);
        // Three waits in turn, each up to 5 seconds, the first that fails ending the chain with
        // false: the order's slot is loaded, the stack holds the root and this page alone, and the
        // focus is inside the page. The tests press keys right after this, so a key sent before
        // the focus arrived could miss the page.
        return QTest::qWaitFor([] { return generalInvoiceNotifier().table().has_value(); }, 5000)
            && QTest::qWaitFor([this] { return navigator().depth() == 2; }, 5000)
            && QTest::qWaitFor(
                [this] {
                    // Can be null while the focus moves from one widget to another, hence the
                    // check before it is used.
                    QWidget *focused = QApplication::focusWidget();
                    return focused && (focused == m_page || m_page->isAncestorOf(focused));
                },
                5000);
    }

    // Null when the topmost panel is something else, such as the error dialog. A confirmation
    // lying under another panel is not found this way.
    ConfirmationDialog *dialog()
    {
        return qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
    }

    // The converter sits inside the panel, so it is searched for among the panel's children
    // instead of casting the panel itself.
    PriceConverterDialog *converter()
    {
        QWidget *panel = test::topPanel(navigator());
        return panel ? panel->findChild<PriceConverterDialog *>() : nullptr;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        m_root->pressKey(key, modifiers);
    }

private slots:
    // The window's width is part of the expected values: rebuildRequestsGroups() computes the
    // panel's width and the rows of groups from 1280.
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>(true, QSize(1280, 800));
        // Short enough that the fixed 60 ms wait in focusKeeper() spans three turns of the keeper.
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(20));
    }

    // Undoes what single tests change: the stored counter order, the key table that
    // oneKeyTwoActions() edits and the permissions that reopenButton() sets.
    void init()
    {
        m_fixture->reset();
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(3)));
        syncWait(Memory1::write(Keys::employeeIdAccountId, qint64(1)));
        syncWait(Memory1::remove(Keys::currentFastCashId));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        globalNotifier().userPermissions.reset();
        kSnackbarKey()->clear();
        // Comes last, so that the counts start from the test's own requests and not from those of
        // the preparation.
        server().clearRequests();
    }

    void cleanup()
    {
        // Depth 1 is the root. Popping down to it also removes dialogs left open by a test that
        // stopped halfway.
        while (navigator().depth() > 1)
            navigator().pop();
        // The page may outlive pop() for a moment, so its end is awaited before the next test
        // opens another one.
        QTRY_VERIFY(!m_page);
        localProducts().clearProductList();
    }

    // F1 on a free table: the order is created with the open cash movement, the items follow in
    // order, production is confirmed, and the page closes.
    void sendFromAFreeTable()
    {
        QVERIFY(open(TableModel::free(4, kTableType)));
        addPending(101, 6.5);
        // Quantities are parsed with a decimal comma: this is 0.35 of the product.
        addPending(205, 39.9, *Decimal::parse(u"0,35"));
        // Must exist before the key is pressed, since a spy records just the signals sent after
        // its creation.
        QSignalSpy refresh(&updateStream(), &UpdateStream::stream);
        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        const std::optional<qint64> order = openOrderOfTable(4);
        QVERIFY(order);
        QCOMPARE(posts(u"/vendas/venda"_qs), 1);
        // The open cash movement is asked for once for the whole send, not once for each item.
        QCOMPARE(
            server().requestsTo(u"GET"_qs, u"/financeiro/movimento/movimentoAberto"_qs).size(), 1);
        const auto items = server().requestsTo(u"POST"_qs, u"/vendas/venda/%1/item"_qs.arg(*order));
        // Checked before the indexing below, which needs both requests to be there.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].json()["produtoId"], 101);
        QCOMPARE(items[1].json()["produtoId"], 205);
        QCOMPARE(posts(u"/vendas/venda/%1/confirmarProducao"_qs.arg(*order)), 1);
        QVERIFY(localProducts().productList().isEmpty());
        // A lower bound, because closing the page sends one refresh by itself, as tearDown()
        // shows, and the send may add its own.
        QVERIFY(refresh.count() >= 1);
        QCOMPARE(navigator().depth(), 1);
    }

    // F2 on a busy table adds to its order and stays, with the sent list shown.
    void sendAndStay()
    {
        // The slot is handed over as free although the server has order 1001 on table 3. The page
        // finds that order by itself, which is why no new order is posted below.
        QVERIFY(open(TableModel::free(3, kTableType)));
        const int before = itemsOnServer(1001);
        addPending(101, 6.5);
        // Moves away from tab 0 first, so that finding tab 0 after the send proves that the send
        // switched back.
        invoiceProductNotifier().changeProductListTab(true);
        QCOMPARE(m_page->panel()->currentTab(), 1);
        press(Qt::Key_F2);
        QTRY_COMPARE(itemsOnServer(1001), before + 1);
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QTRY_COMPARE(navigator().depth(), 2);
        QVERIFY(m_page);
        QCOMPARE(posts(u"/vendas/venda"_qs), 0);
        QCOMPARE(m_page->panel()->currentTab(), 0);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
        QCOMPARE(generalInvoiceNotifier().table()->invoiceId(), 1001);
        // The sent list is read from the server after the send, hence the polling. The numbers
        // match as long as order 1001 has no cancelled item: a cancelled one keeps its tile but is
        // not counted in before.
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), before + 1);
    }

    // A 401 on an item is reported on a snackbar with the app's own text, not in the error dialog
    // and not with the server's "negado". The send stops there, so both items stay pending in
    // their order.
    void itemRefused()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        server().override(backoffice::Override::text(
            u"POST"_qs, u"/vendas/venda/1001/item"_qs, 401, u"negado"_qs));
        addPending(101, 6.5);
        addPending(102, 4.0);
        press(Qt::Key_F1);
        QTRY_VERIFY(snackbar());
        QCOMPARE(snackbar()->kind(), SnackbarKind::Failure);
        QCOMPARE(snackbar()->title(), u"Não foi possivel enviar os itens"_qs);
        QCOMPARE(
            snackbar()->message(), u"Usuário sem permissão para adicionar itens modificados"_qs);
        QTRY_COMPARE(navigator().depth(), 2);
        QVERIFY(m_page);
        QCOMPARE(pendingIds(), (QList<qint64> { 101, 102 }));
    }

    // A failure after two of four items: the two sent leave the pending list, the message says
    // so, and the retry sends only the other two.
    void failureInTheMiddle()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        const int before = itemsOnServer(1001);
        for (qint64 id : { 101, 102, 103, 104 })
            addPending(id, 5.0);
        int accepted = 0;
        // Arms the fault from inside the run: when the second item post is signalled, the next one
        // is set to answer 400, once. So 101 and 102 are taken, 103 is refused and 104 is not
        // tried. The counter equals 2 a single time, so the retry meets no new fault.
        const auto hook = connect(&server(), &backoffice::Server::requestHandled, this,
            [&](const backoffice::RecordedRequest &r) {
                if (r.method == u"POST" && r.path == u"/vendas/venda/1001/item" && ++accepted == 2)
                    server().override(backoffice::Override::error(u"POST"_qs,
                        u"/vendas/venda/1001/item"_qs, 400, u"Produto bloqueado"_qs, 1));
            });
        press(Qt::Key_F1);
        QTRY_VERIFY(test::errorDialog(navigator()));
        // The lambda refers to local variables and its work is done, so it is removed before the
        // retry posts more items.
        disconnect(hook);
        // The server's sentence is shown with a small first letter and the progress appended: 2
        // taken of 4 pending.
        QCOMPARE(test::labelText(test::errorDialog(navigator()), u"errorMessage"_qs),
            u"produto bloqueado (2 de 4 itens enviados)"_qs);
        QCOMPARE(pendingIds(), (QList<qint64> { 103, 104 }));
        QCOMPARE(itemsOnServer(1001), before + 2);
        // Closes the error dialog, not the page. The retry's F1 has to reach the page, so the
        // dialog must be gone first.
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);

        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        // Two from the first send and two from the retry; a higher number would mean that an item
        // was posted twice.
        QCOMPARE(itemsOnServer(1001), before + 4);
    }

    // A send that failed after the server created the order (and took some items): the page
    // shows that order and the items it holds, the others stay pending, and the retry sends
    // only those to the same order. Two alike items posted in the same second: the one answered
    // is not taken for the one whose reply was cut.
    void partlyFailedSendShowsTheOrder_data()
    {
        // How many items the server takes before the fault. It also picks the moment at which the
        // fault is armed.
        QTest::addColumn<int>("acceptedFirst");
        QTest::addColumn<QString>("fault");
        // The product id of the second item. With 101 both items are the same product, so the
        // product alone cannot tell them apart.
        QTest::addColumn<qint64>("second");
        QTest::newRow("first item answered 500") << 0 << "500" << qint64(102);
        QTest::newRow("second item's reply cut") << 1 << "cut" << qint64(102);
        QTest::newRow("the reply of the second of two alike items cut")
            << 1 << "cut" << qint64(101);
    }
    void partlyFailedSendShowsTheOrder()
    {
        QFETCH(int, acceptedFirst);
        QFETCH(QString, fault);
        QFETCH(qint64, second);
        QVERIFY(open(TableModel::free(4, kTableType)));
        addPending(101, 6.5);
        addPending(second, 4.0);
        int posted = 0;
        const auto hook = connect(&server(), &backoffice::Server::requestHandled, this,
            [&](const backoffice::RecordedRequest &r) {
                const bool created = r.method == u"POST" && r.path == u"/vendas/venda";
                const bool item = r.method == u"POST" && r.path.endsWith(u"/item");
                // With acceptedFirst 0 the creation of the order arms the fault, so the very first
                // item meets it; the item branch cannot match, as posted is already 1 when
                // compared. With acceptedFirst 1 the first item's post arms it, and the second
                // item meets it.
                if (!(created && acceptedFirst == 0) && !(item && ++posted == acceptedFirst))
                    return;
                // The path holds the order's id, which exists only once the server has created the
                // order, so the override cannot be set before the key is pressed.
                const QString items = u"/vendas/venda/%1/item"_qs.arg(*openOrderOfTable(4));
                server().override(fault == u"cut"
                        ? backoffice::Override::cut(u"POST"_qs, items, 1)
                        : backoffice::Override::text(u"POST"_qs, items, 500, u"falhou"_qs, 1));
            });
        press(Qt::Key_F1);
        QTRY_VERIFY(test::errorDialog(navigator()));
        disconnect(hook);
        const std::optional<qint64> order = openOrderOfTable(4);
        QVERIFY(order);
        // In both kinds of fault the faulty post leaves nothing on the order. A cut reply here
        // therefore differs from the one in itemTakenWithoutReplyIsNotPostedAgain(), where the
        // item was stored.
        QCOMPARE(itemsOnServer(*order), acceptedFirst);
        // The page has moved from the free slot to the created order although the send failed;
        // without that the retry would create a second order.
        QCOMPARE(generalInvoiceNotifier().table()->invoiceId(), *order);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
        QCOMPARE(pendingIds().size(), 2 - acceptedFirst);
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), acceptedFirst);
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);

        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        QCOMPARE(posts(u"/vendas/venda"_qs), 1);
        // Either way three attempts: one refused and two on the retry, or one taken, one cut and
        // one on the retry. If the retry took the answered item for the cut one, there would be
        // two posts and one item on the order.
        QCOMPARE(posts(u"/vendas/venda/%1/item"_qs.arg(*order)), 3);
        QCOMPARE(itemsOnServer(*order), 2);
    }

    // A post the server took but whose reply never came (its connection dropped as the port
    // closed for a moment): the item stays pending, and the next send finds it on the order
    // instead of posting it a second time.
    void itemTakenWithoutReplyIsNotPostedAgain()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        const int before = itemsOnServer(1001);
        addPending(101, 6.5);
        addPending(102, 4.0);
        const QString items = u"/vendas/venda/1001/item"_qs;
        // Holds back the reply of the first post for 400 ms, so that it is still due when the hook
        // closes the port.
        server().delay({ .method = u"POST"_qs, .path = items, .milliseconds = 400, .times = 1 });
        bool refused = false;
        const auto hook = connect(&server(), &backoffice::Server::requestHandled, this,
            [&](const backoffice::RecordedRequest &r) {
                if (!refused && r.method == u"POST" && r.path == items) {
                    // The port is closed for one post only; the later ones must get through.
                    refused = true;
                    server().refuseFor(1000);
                }
            });
        press(Qt::Key_F1);
        QTRY_VERIFY_WITH_TIMEOUT(test::errorDialog(navigator()), 5000);
        disconnect(hook);
        QCOMPARE(itemsOnServer(1001), before + 1);
        QCOMPARE(pendingIds(), (QList<qint64> { 101, 102 }));
        // The mark tells the next send to look for this item on the order before posting it. 102
        // was not tried in the first send.
        QVERIFY(localProducts().productList().first().postedWithoutReply);
        press(Qt::Key_Escape);
        // The port stays closed for a second, and a retry before it listens again would fail for
        // that reason alone.
        QTRY_VERIFY_WITH_TIMEOUT(server().isListening(), 5000);

        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        QCOMPARE(itemsOnServer(1001), before + 2);
        const auto posted = server().requestsTo(u"POST"_qs, items);
        // One post for each product over both sends: 101 in the first, 102 in the second. The
        // order still gains two items, since 101 was already on it.
        QCOMPARE(posted.size(), 2);
        QCOMPARE(posted.last().json()["produtoId"], 102);
    }

    // A failed confirmation does not undo the send. The items are on the server, so the pending
    // list is emptied and the page closes as after a success, with a warning in place of an error.
    void productionNotConfirmed()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        server().override(backoffice::Override::error(
            u"POST"_qs, u"/vendas/venda/1001/confirmarProducao"_qs, 500, u"impressora"_qs));
        addPending(101, 6.5);
        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        QVERIFY(localProducts().productList().isEmpty());
        QTRY_VERIFY(snackbar());
        QCOMPARE(snackbar()->kind(), SnackbarKind::Warning);
        QCOMPARE(snackbar()->title(), u"Itens enviados, mas a produção não foi confirmada"_qs);
    }

    // The empty list is caught before any item is posted, and the page stays open.
    void nothingToSend()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        press(Qt::Key_F1);
        QTRY_VERIFY(snackbar());
        QCOMPARE(snackbar()->kind(), SnackbarKind::Warning);
        QCOMPARE(snackbar()->title(), u"O Pedido informado é invalido"_qs);
        QCOMPARE(snackbar()->message(), u"Nenhum produto selecionado"_qs);
        QCOMPARE(posts(u"/vendas/venda/1001/item"_qs), 0);
        QCOMPARE(navigator().depth(), 2);
    }

    // F1 closes the page of a table but keeps a counter sale open, now showing the new order. Its
    // id is stored under currentFastCashId.
    void counterSaleStays()
    {
        QVERIFY(open(TableModel::freshCounterSale()));
        addPending(901, 5.5);
        press(Qt::Key_F1);
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QTRY_COMPARE(navigator().depth(), 2);
        QVERIFY(m_page);
        const auto stored = syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>();
        QVERIFY(stored);
        QCOMPARE(generalInvoiceNotifier().table()->invoiceId(), *stored);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
        // The field must be absent from the request, not merely null or zero.
        QVERIFY(!server()
                     .requestsTo(u"POST"_qs, u"/vendas/venda"_qs)
                     .first()
                     .json()
                     .contains("numeroMesa"));
        // Escape does nothing on a counter sale.
        press(Qt::Key_Escape);
        // That nothing happens cannot be polled for, so the test gives the close a fixed time to
        // show itself.
        QTest::qWait(50); // time itself: a close would have begun by now
        QVERIFY(m_page);
    }

    // A stored counter order that is gone: the items go to a new one, which production confirms
    // and the page shows.
    void staleCounterSale()
    {
        // An id the server does not have. After the send the stored id must be another one, and
        // both the confirmation and the page must use that new id.
        syncWait(Memory1::write(Keys::currentFastCashId, qint64(999999)));
        QVERIFY(open(TableModel::freshCounterSale()));
        addPending(901, 5.5);
        press(Qt::Key_F1);
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QTRY_COMPARE(navigator().depth(), 2);
        const auto stored = syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>();
        QVERIFY(stored && *stored != 999999);
        QCOMPARE(posts(u"/vendas/venda/%1/confirmarProducao"_qs.arg(*stored)), 1);
        QCOMPARE(generalInvoiceNotifier().table()->invoiceId(), *stored);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
    }

    // Three rounds: the question on an empty list, a refusal with Escape that keeps the item, and
    // a confirmation with Return that removes it. The page stays open throughout.
    void clearAsksFirst()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        press(Qt::Key_F3); // asked also with nothing pending
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Limpar Itens?"_qs);
        QCOMPARE(dialog()->setup().message, u"Atenção todos os itens serão removidos"_qs);
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);

        addPending(101, 6.5);
        press(Qt::Key_F3);
        QTRY_VERIFY(dialog());
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);
        QCOMPARE(localProducts().productList().size(), 1);
        press(Qt::Key_F3);
        QTRY_VERIFY(dialog());
        press(Qt::Key_Return);
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QVERIFY(m_page);
    }

    void leaving_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pending");
        QTest::newRow("card with 3 pending asks") << kCardType << 3;
        QTest::newRow("table without pending leaves") << kTableType << 0;
    }

    void leaving()
    {
        QFETCH(int, kind);
        QFETCH(int, pending);
        // A card and a table go through the same steps; the number and the kind of slot are what
        // differs.
        QVERIFY(open(TableModel::free(kind == kCardType ? 77 : 40, kind)));
        // The same product three times makes three entries, not one entry with quantity 3; the
        // question below counts them as 3 products.
        for (int i = 0; i < pending; ++i)
            addPending(101, 6.5);
        press(Qt::Key_Escape);
        if (pending) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->setup().title, u"Sair da Mesa?"_qs);
            QCOMPARE(dialog()->setup().message,
                u"A mesa atual possui 3 produtos, ao sair os itens serão perdido."_qs);
            press(Qt::Key_Escape); // stay
            QTRY_COMPARE(navigator().depth(), 2);
            QCOMPARE(localProducts().productList().size(), 3);
            // Asks again after the refusal, to show that staying leaves the question working for
            // the next Escape.
            press(Qt::Key_Escape);
            QTRY_VERIFY(dialog());
            press(Qt::Key_Return);
        }
        QTRY_VERIFY(!m_page);
        QVERIFY(localProducts().productList().isEmpty());
    }

    void modifiedKeyDoesNothing()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        addPending(101, 6.5);
        // F1 alone sends; with Shift held it must not count as the same key.
        press(Qt::Key_F1, Qt::ShiftModifier);
        QTest::qWait(50); // time itself: a send would have begun by now
        QCOMPARE(posts(u"/vendas/venda/1001/item"_qs), 0);
        QCOMPARE(navigator().depth(), 2);
    }

    // A key given to two actions runs both, in the table's order, the first one's dialog not
    // holding back the second.
    void oneKeyTwoActions()
    {
        // F1 is already the key for sending, so it now has two actions. init() puts the default
        // table back for the next test.
        globalNotifier().keyboardKeys[Keyboard::clearProducts] = u"f1"_qs;
        QVERIFY(open(TableModel::free(3, kTableType)));
        addPending(101, 6.5);
        press(Qt::Key_F1);
        // The clearing question is up and the send has started at once.
        QTRY_COMPARE(posts(u"/vendas/venda/1001/item"_qs), 1);
        bool asked = false;
        // Walks the whole stack because the send may have put a panel over the question, where
        // dialog() would not see it.
        for (Route *route : navigator().stack()) {
            if (auto *d = qobject_cast<ConfirmationDialog *>(route->widget()))
                asked = asked || d->setup().title == u"Limpar Itens?";
        }
        QVERIFY(asked);
    }

    void focusKeeper()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        // A plain line edit attached to the page's search focus, so that the test controls which
        // widget the keeper brings the focus back to.
        auto *search = new QLineEdit(m_page->productsHost());
        search->show();
        m_page->inputs().searchFocus().attach(search);
        auto *other = new QLineEdit(m_page->productsHost());
        other->show();
        // Takes the focus away from the search; the keeper has to return it without a key or a
        // click.
        other->setFocus();
        QTRY_VERIFY(search->hasFocus());

        // Not while a dialog lies over the page.
        InvoiceController::onClearProducts();
        QTRY_VERIFY(dialog());
        // Three times the keeper's 20 ms delay, so a keeper that ignored the dialog would have
        // taken the focus by now.
        QTest::qWait(60); // time itself: past the keeper's turn
        QVERIFY(!search->hasFocus());
        press(Qt::Key_Escape);
        QTRY_VERIFY(search->hasFocus());
        // Detaches the field while it still exists; it is a child of the page and dies with it.
        m_page->inputs().searchFocus().attach(nullptr);
    }

    void layoutRules_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("panel");
        // Both shares drop the fraction, and the third is 33 hundredths: 2000 gives 660, not 666.
        // The quarter of 2667 is 666.75 and gives 666. The change from a third to a quarter lies
        // between those two widths.
        QTest::newRow("3000: a quarter") << 3000 << 750;
        QTest::newRow("2000: a third") << 2000 << 660;
        QTest::newRow("2667: 400 is a quarter") << 2667 << 666;
    }

    void layoutRules()
    {
        QFETCH(int, width);
        QFETCH(int, panel);
        QCOMPARE(InvoicePage::panelMaxWidth(width), panel);
        // At 200 pixels a group, 1600 holds eight. The ninth is the first that does not fit, so
        // the answer changes between 8 and 9.
        QVERIFY(InvoicePage::getItensToComplete(1600, 9));
        QVERIFY(!InvoicePage::getItensToComplete(1600, 8));
    }

    // Every change of the slot on screen asks for the groups again; the panel takes its width.
    void rebuildRequestsGroups()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        const auto groupRequests = [this] {
            return int(server().requestsTo(u"GET"_qs, u"/estoque/grupoproduto"_qs).size());
        };
        // The first load must have been logged before the count is taken, or it could pass for the
        // request caused by the change.
        QTRY_VERIFY(groupRequests() >= 1);
        const int before = groupRequests();
        // The note itself does not matter; it is a simple way to change the order screen's state.
        generalInvoiceNotifier().updateObservacoes(u"x"_qs);
        QTRY_VERIFY(groupRequests() > before);
        // The share is taken from the window's 1280 less 20, not from the full width.
        QCOMPARE(m_page->panel()->width(), InvoicePage::panelMaxWidth(1280 - 20));
        // 1280 ÷ 200 = 6, fewer than the seed's 11 visible groups: two rows.
        QTRY_COMPARE(m_page->groupBarHost()->height(), 170);
    }

    // A failed groups load shows the loader's "Erro", which opens the error dialog; the next
    // rebuild asks again and shows the groups.
    void groupsLoadFailure()
    {
        // Set before the page opens, because the groups are asked for as part of opening it.
        server().override(backoffice::Override::error(
            u"GET"_qs, u"/estoque/grupoproduto"_qs, 500, u"Grupos indisponíveis"_qs));
        QVERIFY(open(TableModel::free(3, kTableType)));
        QWidget *error = nullptr;
        // The search is repeated on each try, since the error widget does not exist until the load
        // has failed.
        QTRY_VERIFY((error = m_page->groupBarHost()->findChild<QWidget *>(u"groupsError"_qs))
            && error->isVisible());
        QVERIFY(!m_page->groupsSection());
        // Spinners may stay as objects, so they are checked for being hidden and not for being
        // gone.
        for (auto *spinner : m_page->groupBarHost()->findChildren<CircularProgressIndicator *>())
            QVERIFY(!spinner->isVisible());
        QWidget *button = test::findByLabel(error, u"Erro"_qs);
        QVERIFY(button);
        m_root->clickOn(button);
        QTRY_VERIFY(test::errorDialog(navigator()));
        navigator().pop();
        QTRY_COMPARE(navigator().depth(), 2);

        // The override was set without a count, so it has to be lifted here for the next load to
        // succeed.
        server().clearOverrides();
        generalInvoiceNotifier().updateObservacoes(u"x"_qs);
        QTRY_VERIFY(m_page->groupsSection() && m_page->groupsSection()->isVisible());
        QVERIFY(!m_page->groupsSection()->tiles().isEmpty());
        // findChild also finds hidden widgets, so this proves that the error was removed and not
        // just covered by the groups.
        QVERIFY(!m_page->groupBarHost()->findChild<QWidget *>(u"groupsError"_qs));
    }

    // "Reabrir" in the header of a closing order runs the reopen, as F10 does.
    void reopenButton()
    {
        GrupoUsuarioPermissao reopen;
        reopen.grupoUsuarioId = 2;
        reopen.objeto = u"ESTVENDA"_qs;
        reopen.liberar = true;
        globalNotifier().userPermissions = QList<GrupoUsuarioPermissao> { reopen };
        // The blocking state of 2 is what makes the seeded order a closing one, for which the
        // header offers the button.
        test::OrderSeed seed { .numeroMesa = 29, .items = { { 10, 1 } }, .situacaoBloqueio = 2 };
        QVERIFY(test::seedOrder(server().state(), seed));
        QVERIFY(open(TableModel::free(29, kTableType)));
        AppTextButtonIconAtom *button = nullptr;
        // The section is missing until the groups have loaded, so both it and the button are
        // looked up anew on each try.
        QTRY_VERIFY(
            (button = m_page->groupsSection() ? m_page->groupsSection()->reopenButton() : nullptr)
            && button->isVisible());
        QCOMPARE(button->caption(), u"Reabrir - F10"_qs);
        m_root->clickOn(button);
        // The click only asks; the request goes out after Return confirms.
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Reabrir orçamento"_qs);
        press(Qt::Key_Return);
        // The path carries the table number, 29, and not the order's id.
        QTRY_COMPARE(posts(u"/mobile/29/solicitarReabertura"_qs), 1);
        QTRY_COMPARE(generalInvoiceNotifier().table()->status, TableStatus::busy);
        QTRY_VERIFY(!m_page->groupsSection()->reopenButton()->isVisible());
    }

    // Every change of the order screen's state reads the sent list again: an item cancelled
    // elsewhere shows cancelled after a change that leaves the slot as it was.
    void sentListFollowsEveryChange()
    {
        test::OrderSeed seed { .numeroMesa = 31, .items = { { 10, 1 } } };
        const qint64 id = test::seedOrder(server().state(), seed);
        QVERIFY(open(TableModel::free(31, kTableType)));
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        // Waits for the first read to finish, so that the cancelled mark seen later must come from
        // a second one.
        QTRY_VERIFY(sent->state() == TableHistoryProducts::State::Shown && !sent->isLoading());
        QCOMPARE(sent->tiles().size(), 1);
        QVERIFY(!sent->tiles().constFirst()->texts().contains(u"CANCELADO"_qs));
        // Written straight into the server's state: no request passes and the app is told nothing.
        for (Json *item : server().state().itemsOf(id))
            (*item)["cancelado"] = true;

        generalInvoiceNotifier().updateObservacoes(u"sem gelo"_qs);
        // The list may be empty while it is read again, and constFirst() needs at least one
        // element, hence the check before it.
        QTRY_VERIFY(!sent->tiles().isEmpty()
            && sent->tiles().constFirst()->texts().contains(u"CANCELADO"_qs));
    }

    // Two order pages, one over the other, each with its own inputs: what is typed on the page on
    // top stays there, and a weight asked for by one page's converter lands in that page's amount
    // only.
    void eachPageKeepsItsOwnInputs()
    {
        scalehub::ScaleHub hub;
        // listen() gives the port or 0 on failure. The port is known only now, so the address is
        // built and stored after it.
        QVERIFY(hub.listen() != 0);
        hub.setAnswering(true);
        syncWait(
            Memory1::write(Keys::balanceConnectionUrl, u"http://127.0.0.1:%1"_qs.arg(hub.port())));
        // Sets how amounts are written: 1 becomes "1,000" and 0.5 becomes "0,500".
        globalNotifier().casasDecimaisQuantidade = 3;

        QVERIFY(open(TableModel::free(3, kTableType)));
        // Keeps hold of the first page under its own name while a second one lies over it.
        QPointer<InvoicePage> below = m_page;
        QTRY_VERIFY(below->inputs().searchFocus().hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"pi"_qs);
        // Opened by hand because open() waits for depth 2, and this page makes it 3; it would also
        // overwrite m_page.
        auto *above = new InvoicePage(TableModel::free(5, kTableType), true);
        navigator().openPage(above, u"invoice"_qs);
        QTRY_VERIFY(above->inputs().searchFocus().hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"co"_qs);
        QCOMPARE(above->inputs().search().text(), u"co"_qs);
        QCOMPARE(below->inputs().search().text(), u"pi"_qs);
        // The weight comes over this connection, so it has to stand before the first round asks
        // for one.
        QTRY_VERIFY(scaleLink().connection() && scaleLink().connection()->isConnected());

        // Each page weighs in turn; the other's amount stays as it was.
        struct Round
        {
            InvoicePage *asking;
            InvoicePage *other;
            double weight;
            QString written;
        };
        // The second round asks from the page underneath, so the weight must follow the inputs
        // passed in and not whichever page is on top.
        const QList<Round> rounds { { above, below.data(), 0.735, u"0,735"_qs },
            { below.data(), above, 0.5, u"0,500"_qs } };
        for (const Round &round : rounds) {
            hub.setWeight(round.weight);
            // Starts the conversion and keeps its pending result; it does not end until the
            // converter is closed.
            auto converting = InvoiceController::onPriceConversion(
                round.asking, &round.asking->inputs(), product(205, 39.9, 2));
            QTRY_VERIFY(converter());
            // Opening the converter already rewrites the amount with three decimals, before
            // anything is weighed.
            QCOMPARE(round.asking->inputs().amount().text(), u"1,000"_qs);
            QTRY_VERIFY(converter()->amountField()->hasFocus());
            press(Qt::Key_F1);
            QTRY_COMPARE(round.asking->inputs().amount().text(), round.written);
            QCOMPARE(round.other->inputs().amount().text(), u"1"_qs);
            press(Qt::Key_Escape);
            // Escape ends the conversion with an Error. Awaiting it here also makes sure that the
            // round is over, with the amount back at "1", before the next one begins.
            QVERIFY_THROWS_EXCEPTION(Error, syncWait(std::move(converting)));
            QCOMPARE(round.asking->inputs().amount().text(), u"1"_qs);
        }
        // The hub is local to this test, so the link is stopped before the hub is destroyed.
        // Removing the address keeps it from the tests that follow.
        scaleLink().stop();
        syncWait(Memory1::remove(Keys::balanceConnectionUrl));
    }

    void tearDown()
    {
        QVERIFY(open(TableModel::free(3, kTableType)));
        addPending(101, 6.5);
        // This and the next lines move each piece of shared state off its resting value; otherwise
        // the checks after the pop would pass without any reset.
        invoiceProductNotifier().changeProductListTab(true);
        productNotifier().updateGroup(3);
        productNotifier().updateSearch(u"pi"_qs);
        m_page->inputs().search().setText(u"pi"_qs);
        // The page's inputs go with it.
        QPointer<TextEditingController> search = &m_page->inputs().search();
        QSignalSpy refresh(&updateStream(), &UpdateStream::stream);
        navigator().pop();
        QTRY_VERIFY(!m_page);
        QVERIFY(!generalInvoiceNotifier().table());
        QVERIFY(localProducts().productList().isEmpty());
        QVERIFY(!invoiceProductNotifier().pendingTab());
        // -1 is the value for no group chosen.
        QCOMPARE(productNotifier().group(), -1);
        QVERIFY(!productNotifier().search());
        QVERIFY(!search);
        // Exactly one, since nothing was sent here and the refresh comes from the closing alone.
        QCOMPARE(refresh.count(), 1);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstInvoicePage)
#include "tst_invoice_page.moc"
