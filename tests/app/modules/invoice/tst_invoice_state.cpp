/*
 * Checks the state behind the order screen and the controller that loads a slot into it. The
 * notifiers are shared objects reached through functions, so init() empties them before each test;
 * a test then calls setters or loads a slot from the back-office, and checks both the values and
 * how often changed was emitted. Loading also needs the root window: a navigator depth of 1 means
 * that no spinner or dialog is left open. Fixture and window are built once for the class, the
 * fixture first.
 */
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vn;

using vn::test::syncWait;

namespace {

Produto product(qint64 id, double price)
{
    return Produto {
        .id = id, .descricao = u"PRODUTO %1"_qs.arg(id), .valorVenda = Decimal::fromDouble(price)
    };
}

// The status stays that of a free slot even when an order is passed, so a test that needs a busy
// slot has to set the status itself.
TableModel table(qint64 number, std::optional<Orcamento> invoice = std::nullopt)
{
    TableModel slot = TableModel::free(number, kTableType);
    slot.invoice = std::move(invoice);
    return slot;
}

// A write to one of the order screen's notifiers and the check that it took.
struct NotifierWrite
{
    // Both parts are closures, so one test function can drive notifiers of different classes and a
    // data row decides which setter runs.
    std::function<void()> write;
    std::function<bool()> took;
};

} // namespace

// Lets the struct be used as a column type in the test data, which is stored as QVariant.
Q_DECLARE_METATYPE(NotifierWrite)

class TstInvoiceState : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture and therefore destroyed before it, since members go in reverse
    // order.
    std::unique_ptr<test::RootWindow> m_root;

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>();
    }

    void init()
    {
        // The server and the stored ids come first, then the four notifiers are emptied. No
        // counter sale id may remain either, or the rows without one would load an order.
        m_fixture->reset();
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(3)));
        syncWait(Memory1::remove(Keys::currentFastCashId));
        generalInvoiceNotifier().clearState();
        productNotifier().clearState();
        invoiceProductNotifier().clearState();
        localProducts().clearProductList();
    }

    void statusOfALoadedOrder_data()
    {
        QTest::addColumn<bool>("hasOrder");
        QTest::addColumn<int>("lock"); // 0: none
        QTest::addColumn<int>("situacao"); // 0: none
        // Two readings of the same codes: the status on the order page and the status in the list
        // of parked orders. They disagree in several rows, so one cannot replace the other.
        QTest::addColumn<TableStatus>("onPage");
        QTest::addColumn<TableStatus>("parked");
        QTest::newRow("no order") << false << 0 << 0 << TableStatus::open << TableStatus::busy;
        // On the page the lock value 2 wins over situacao 2 and gives closing. The parked reading
        // gives closed, the same as for the billed row with lock 1.
        QTest::newRow("locked and billed is closing")
            << true << 2 << 2 << TableStatus::closing << TableStatus::closed;
        QTest::newRow("no situacao") << true << 1 << 0 << TableStatus::open << TableStatus::busy;
        QTest::newRow("in progress") << true << 1 << 1 << TableStatus::busy << TableStatus::busy;
        QTest::newRow("billed") << true << 1 << 2 << TableStatus::closed << TableStatus::closed;
        QTest::newRow("closing") << true << 0 << 4 << TableStatus::closing << TableStatus::closing;
        // A situacao of 3 falls through to the default, which is closed on the page but busy for a
        // parked order.
        QTest::newRow("any other value")
            << true << 1 << 3 << TableStatus::closed << TableStatus::busy;
    }

    void statusOfALoadedOrder()
    {
        QFETCH(bool, hasOrder);
        QFETCH(int, lock);
        QFETCH(int, situacao);
        QFETCH(TableStatus, onPage);
        QFETCH(TableStatus, parked);
        std::optional<Orcamento> order;
        if (hasOrder) {
            // Starts with both codes unset. A 0 in the row leaves its field empty, which is not
            // the same as storing the code 0.
            order = Orcamento {};
            if (lock)
                order->situacaoBloqueio = lock;
            if (situacao)
                order->situacao = situacao;
        }
        QCOMPARE(invoiceStatus(order), onPage);
        // This function takes an order and not an optional, so the row without one passes an empty
        // order and expects the same busy as the row with no situacao.
        QCOMPARE(parkedInvoiceStatus(order.value_or(Orcamento {})), parked);
    }

    // Every setter notifies each time, also when it writes the value already held; the tab a
    // person switched to is recorded without a notification (the sent list would load again).
    void settersNotify_data()
    {
        QTest::addColumn<QObject *>("notifier");
        QTest::addColumn<NotifierWrite>("step");
        QTest::addColumn<int>("notifications");
        // Adds one row; the notification count defaults to 1 per write, and the silent tab change
        // at the end passes 0.
        const auto row = [](const char *name, QObject *notifier, std::function<void()> write,
                             std::function<bool()> took, int notifications = 1) {
            QTest::newRow(name) << notifier << NotifierWrite { std::move(write), std::move(took) }
                                << notifications;
        };
        // The closures copy these pointers because they run in settersNotify(), after this
        // function has returned. Capturing the local variables by reference would leave them
        // dangling.
        GeneralInvoiceNotifier *state = &generalInvoiceNotifier();
        ProductListNotifier *filter = &productNotifier();
        InvoiceProductListNotifier *tab = &invoiceProductNotifier();
        row(
            "table", state, [state] { state->updateTable(table(12)); },
            [state] { return state->table() && state->table()->number == 12; });
        row(
            "note", state, [state] { state->updateObservacoes(u"sem sal"_qs); },
            [state] { return state->observacoes() == u"sem sal"_qs; });
        row(
            "customer", state, [state] { state->updateCachedCustomer(Pessoa { .id = 10 }); },
            [state] { return state->cachedCustomer() && state->cachedCustomer()->id == 10; });
        row(
            "no registration", state, [state] { state->updateCachedNoRegistredCustomer(true); },
            [state] { return state->clienteSemCadastro() == true; });
        row(
            "screen cleared", state, [state] { state->clearState(); },
            [state] { return !state->table() && !state->observacoes(); });
        row(
            "group", filter, [filter] { filter->updateGroup(4); },
            [filter] { return filter->group() == 4; });
        row(
            "search", filter, [filter] { filter->updateSearch(u"pizza"_qs); },
            [filter] { return filter->search() == u"pizza"_qs; });
        row(
            "filter cleared", filter, [filter] { filter->clearState(); },
            [filter] { return filter->group() == ProductListNotifier::kAllGroups; });
        row(
            "tab", tab, [tab] { tab->changeProductListTab(true); },
            [tab] { return tab->pendingTab(); });
        row(
            "tab cleared", tab, [tab] { tab->clearState(); }, [tab] { return !tab->pendingTab(); });
        row(
            "tab switched by a person", tab, [tab] { tab->setPendingTabSilently(true); },
            [tab] { return tab->pendingTab(); }, 0);
    }

    void settersNotify()
    {
        QFETCH(QObject *, notifier);
        QFETCH(NotifierWrite, step);
        QFETCH(int, notifications);
        // The first write happens before the spy exists, so the two counted ones repeat a value
        // already held. A setter that skipped equal values would give 0 notifications here instead
        // of 2.
        step.write();
        // The signal is given by name because the notifier is known just as a QObject; the classes
        // behind it differ but each has changed().
        QSignalSpy changed(notifier, SIGNAL(changed()));
        step.write();
        QVERIFY(step.took());
        step.write();
        // Two writes are counted, so the result is 2 for a normal setter and 0 for the silent one.
        QCOMPARE(changed.count(), 2 * notifications);
    }

    // Pending items are known by their position in the list. Adding the same product twice gives
    // two entries and does not raise a quantity, so an edit or a removal must pass the right
    // index.
    void pendingItemsArePositions()
    {
        LocalProductListNotifier &pending = localProducts();
        QSignalSpy changed(&pending, &LocalProductListNotifier::changed);
        const Produto cola = product(101, 6.5);
        pending.addProduct(cola, std::nullopt, Decimal(1));
        pending.addProduct(cola, std::nullopt, Decimal(1));
        QCOMPARE(pending.productList().size(), 2);

        // The second of two equal items is the one edited.
        PendingItem edited = pending.productList()[1];
        edited.observation = u"sem gelo"_qs;
        // Writes back a changed copy; editing the copy alone would leave the list as it was.
        pending.updateItemByIndex(1, edited);
        QVERIFY(!pending.productList()[0].observation);
        QCOMPARE(pending.productList()[1].observation, u"sem gelo"_qs);

        pending.removeProduct(0);
        QCOMPARE(pending.productList().size(), 1);
        // Removing position 0 moves the edited item up from 1 to 0, so an index kept from before a
        // removal no longer fits.
        QCOMPARE(pending.productList()[0].observation, u"sem gelo"_qs);
        pending.clearProductList();
        QVERIFY(pending.productList().isEmpty());
        // One notification for each change: two additions, one edit, one removal and one clearing
        // make 5.
        QCOMPARE(changed.count(), 5);

        ProductListNotifier &filter = productNotifier();
        filter.updateGroup(0);
        filter.updateSearch(u"pizza"_qs);
        filter.clearState();
        // Clearing resets the group to -1, the value for all groups, and not to the 0 that was set
        // just before.
        QCOMPARE(filter.group(), -1);
        QVERIFY(!filter.search());
    }

    // Loading a slot: the status by the order's codes, the number of a counter sale is its
    // order's id, and a slot whose order is gone becomes open.
    void startTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<qint64>("storedCounterId"); // 0: none stored
        QTest::addColumn<qint64>("carriedOrder"); // 0: the slot carries none
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<qint64>("shownNumber");
        QTest::addColumn<qint64>("orderId"); // 0: none
        QTest::newRow("busy table") << kTableType << qint64(3) << qint64(0) << qint64(0)
                                    << TableStatus::busy << qint64(3) << qint64(1001);
        // The table's order 1003 is locked, which shows as closing and not as busy.
        QTest::newRow("locked table") << kTableType << qint64(12) << qint64(0) << qint64(0)
                                      << TableStatus::closing << qint64(12) << qint64(1003);
        QTest::newRow("free table") << kTableType << qint64(40) << qint64(0) << qint64(0)
                                    << TableStatus::open << qint64(40) << qint64(0);
        // The slot arrives with order 999, but the server has none for table 40. The status
        // becomes open while the slot keeps the id it came with.
        QTest::newRow("order gone: open, old order kept")
            << kTableType << qint64(40) << qint64(0) << qint64(999) << TableStatus::open
            << qint64(40) << qint64(999);
        // The slot starts with number 0; the order found through the stored id 1020 supplies the
        // number shown.
        QTest::newRow("counter sale shows its order id")
            << kCounterSaleType << qint64(0) << qint64(1020) << qint64(0) << TableStatus::busy
            << qint64(1020) << qint64(1020);
        QTest::newRow("counter sale without one")
            << kCounterSaleType << qint64(0) << qint64(0) << qint64(0) << TableStatus::open
            << qint64(0) << qint64(0);
    }

    void startTable()
    {
        QFETCH(int, kind);
        QFETCH(qint64, number);
        QFETCH(qint64, storedCounterId);
        QFETCH(qint64, carriedOrder);
        QFETCH(TableStatus, status);
        QFETCH(qint64, shownNumber);
        QFETCH(qint64, orderId);
        if (storedCounterId)
            syncWait(Memory1::write(Keys::currentFastCashId, storedCounterId));
        TableModel slot = TableModel::free(number, kind);
        if (carriedOrder)
            slot.invoice = Orcamento { .id = carriedOrder };
        // Set up before the load, which must notify once in total, not once per step.
        QSignalSpy changed(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed);
        syncWait(InvoiceController::onStartTable(slot));
        QCOMPARE(changed.count(), 1);
        const std::optional<TableModel> shown = generalInvoiceNotifier().table();
        QVERIFY(shown);
        QCOMPARE(shown->status, status);
        QCOMPARE(shown->number, shownNumber);
        // An absent order id is read as 0, the same value the rows use for none.
        QCOMPARE(shown->invoiceId().value_or(0), orderId);
        // The spinner is gone.
        QCOMPARE(m_root->navigator().depth(), 1);
    }

    // A failed load closes the spinner, shows the failure, and leaves the slot as it was.
    void startTableFails()
    {
        // The load is started but not awaited yet, because it does not end until the error dialog
        // is closed. QTRY_VERIFY keeps the event loop running until that dialog appears, Escape
        // closes it, and then the load can be awaited. Awaiting it first would block with nobody
        // to press the key.
        m_fixture->server().override(
            backoffice::Override::error(u"GET"_qs, u"/vendas/venda"_qs, 500, u"fora do ar"_qs));
        auto load = InvoiceController::onStartTable(table(3));
        QTRY_VERIFY(test::errorDialog(m_root->navigator()));
        m_root->pressKey(Qt::Key_Escape);
        syncWait(std::move(load));
        QCOMPARE(m_root->navigator().depth(), 1);
        // init() left no table in the state, and a failed load must not put one there.
        QVERIFY(!generalInvoiceNotifier().table());
    }

    void customerOnTheSlot()
    {
        GeneralInvoiceNotifier &state = generalInvoiceNotifier();
        QSignalSpy changed(&state, &GeneralInvoiceNotifier::changed);
        const Pessoa customer { .id = 10, .razaoSocial = u"MARIANA COSTA"_qs };
        // The slot put on screen first: the notifications counted are the customer's.
        const auto show = [&state, &changed](const TableModel &slot) {
            // Puts a slot on screen and takes the notification of that step out of the spy again.
            // The comparison confirms that updateTable() sent exactly one, so the counts below
            // belong to the customer changes.
            const int before = int(changed.count());
            state.updateTable(slot);
            changed.removeLast();
            QCOMPARE(changed.count(), before);
        };

        // A free slot with no order on the server stays without one; the change is told anyway.
        show(table(40));
        syncWait(state.updateTableCustomer(customer));
        QCOMPARE(changed.count(), 1);
        // Table 40 has no order on the server, so there is nothing to hold the customer, and none
        // is created for it.
        QVERIFY(!state.table()->invoice);

        // A slot whose order was not loaded yet gets it first.
        show(table(3));
        syncWait(state.updateTableCustomer(customer));
        QCOMPARE(changed.count(), 2);
        // The slot was shown without an order. Setting the customer loaded order 1001 first, and
        // the customer's id and name were then written into it.
        QCOMPARE(state.table()->invoiceId(), 1001);
        QCOMPARE(state.table()->invoice->clienteId, 10);
        QCOMPARE(state.table()->invoice->clienteNome, u"MARIANA COSTA"_qs);

        // Name, phone and address; what is not given keeps the order's value, and the city's id
        // stands for a missing cidadeId.
        TableModel numbered = *state.table();
        // Gives the order a house number that the address below does not mention; it must still be
        // "12" afterwards.
        numbered.invoice->entregaNumero = u"12"_qs;
        show(numbered);
        syncWait(state.updateTableCustomerName(u"ANA"_qs, u"69 99999-0000"_qs,
            CustomerAddress { .bairro = u"CENTRO"_qs, .cidade = Cidade { .id = 77 } }));
        QCOMPARE(state.table()->invoice->clienteNome, u"ANA"_qs);
        QCOMPARE(state.table()->invoice->entregaTelefoneCliente, u"69 99999-0000"_qs);
        QCOMPARE(state.table()->invoice->entregaBairro, u"CENTRO"_qs);
        // The address has no cidadeId, so 77 is taken from the id of its city object.
        QCOMPARE(state.table()->invoice->entregaCidadeId, 77);
        QCOMPARE(state.table()->invoice->entregaNumero, u"12"_qs);
        // Three customer changes have been made in all, with one notification each; the slots put
        // on screen in between are not in the count.
        QCOMPARE(changed.count(), 3);
    }
};

// Supplies main(); the .moc include below is needed for the Q_OBJECT class defined in this source
// file.
QTEST_MAIN(TstInvoiceState)
#include "tst_invoice_state.moc"
