// What the order page asks the back-office for, as a person opens and uses it: the real start-up
// and main window, logged in on the keypad, a tile of the tables page clicked. Each list is asked
// once per opening, and again only on the changes that call for it; the sent list keeps its tiles
// when an answer brings the same items.
#include "app/bootstrap/main_window.h"
#include "app/core/navigation/navigator.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "support/dialog_driver.h"
#include "support/order_screen_probe.h"
#include "support/order_seed.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

using backoffice::Json;
using vn::test::Installation;

namespace {

const QString kWaiter = u"1111"_s;

const QString kProducts = u"/v2/estoque/produto"_s;
const QString kGroups = u"/estoque/grupoproduto"_s;
const QString kOrders = u"/vendas/venda"_s;

} // namespace

class TstOrderPageRequests : public QObject
{
    Q_OBJECT

    vn::test::TerminalFixture m_terminal;
    QPointer<InvoicePage> m_page;
    qsizetype m_from = 0; // the first request of the step under test

    backoffice::Server &server() { return m_terminal.server(); }

    // GETs of `path` since the step began; for the products, the grid's list queries only.
    int gets(const QString &path) const
    {
        int count = 0;
        const QList<backoffice::RecordedRequest> all = m_terminal.requests();
        for (qsizetype i = m_from; i < all.size(); ++i) {
            const backoffice::RecordedRequest &r = all.at(i);
            if (r.method == u"GET" && r.path == path
                && (path != kProducts || r.query.contains(u"Top=100")))
                ++count;
        }
        return count;
    }

    // What the step asked for, of the page's lists; `order` names the sent items' list.
    QString asked(qint64 order) const
    {
        return u"orders %1, groups %2, products %3, items %4"_s.arg(gets(kOrders))
            .arg(gets(kGroups))
            .arg(gets(kProducts))
            .arg(gets(u"/vendas/venda/%1/item"_s.arg(order)));
    }

    void beginStep() { m_from = m_terminal.requests().size(); }

    // The step begins after the last request of that path.
    void beginStepAfter(const QString &method, const QString &path)
    {
        const QList<backoffice::RecordedRequest> all = m_terminal.requests();
        for (qsizetype i = all.size() - 1; i >= 0; --i) {
            if (all.at(i).method == method && all.at(i).path == path) {
                m_from = i + 1;
                return;
            }
        }
    }

    TableCardWidget *tile(qint64 number) const
    {
        return qobject_cast<TableCardWidget *>(
            m_terminal.find(u"Mesa "_s + QString::number(number).rightJustified(3, u'0')));
    }

    // Every part of the page has shown its latest answer.
    bool settled() const
    {
        if (!m_page || !generalInvoiceNotifier().table())
            return false;
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        return m_page->productsSection()->areaState() != u"loading" && m_page->groupsSection()
            && m_page->groupsSection()->isVisible() && !sent->isLoading()
            && sent->state() != TableHistoryProducts::State::Loading
            && !m_page->panel()->details()->operatorText().isEmpty();
    }

    bool openTable(qint64 number)
    {
        if (!QTest::qWaitFor([this, number] { return tile(number) != nullptr; })) {
            qWarning("no tile %lld on screen", number);
            return false;
        }
        beginStep();
        m_terminal.clickOn(tile(number));
        if (!QTest::qWaitFor([this] {
                m_page = qobject_cast<InvoicePage *>(m_terminal.topWidget());
                return settled();
            })) {
            qWarning() << "the page did not settle over" << m_terminal.topRoute();
            return false;
        }
        return true;
    }

    bool settle()
    {
        return QTest::qWaitFor([this] { return settled(); });
    }

    // A product number typed into the search field and Enter, as the waiter does.
    void addByNumber(const QString &code)
    {
        const qsizetype before = localProducts().productList().size();
        QVERIFY(QTest::qWaitFor([] { return test::shownOrderInputs().searchFocus().hasFocus(); }));
        m_terminal.type(code);
        m_terminal.press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), before + 1);
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(std::chrono::milliseconds(10));
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(50));
    }

    void init() { QVERIFY(m_terminal.start(Installation::Configured)); }

    void cleanup()
    {
        m_terminal.stop();
        QTRY_VERIFY(!m_page);
    }

    // One opening: the order, the groups, the product list and the sent items, once each.
    void eachListOncePerOpening_data()
    {
        QTest::addColumn<qint64>("table");
        QTest::addColumn<int>("items"); // sent items on the table
        QTest::newRow("free table") << qint64(5) << 0;
        QTest::newRow("table in service") << qint64(7) << 4;
        QTest::newRow("table with 300 items") << qint64(8) << 300;
    }

    void eachListOncePerOpening()
    {
        QFETCH(qint64, table);
        QFETCH(int, items);
        std::optional<qint64> seeded;
        if (items > 4) {
            test::OrderSeed seed { .numeroMesa = table };
            for (int i = 0; i < items; ++i)
                seed.items.append({ 10.0, 1.0 });
            seeded = test::seedOrder(server().state(), seed);
        }
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
        QVERIFY(openTable(table));
        QCOMPARE(m_page->panel()->historyProducts()->itemCount(), items);
        const qint64 order = generalInvoiceNotifier().table()->invoiceId().value_or(0);
        if (seeded)
            QCOMPARE(order, *seeded);
        const QString once = u"orders 1, groups 1, products 1, items %1"_s.arg(items > 0 ? 1 : 0);
        QCOMPARE(asked(order), once);

        // Leaving and coming back is a new opening, which asks again.
        m_terminal.press(Qt::Key_Escape);
        QTRY_VERIFY(!m_page);
        QVERIFY(openTable(table));
        QCOMPARE(asked(order), once);
    }

    // After the opening, what the page asks again: a group chosen asks for its products only; a
    // product added reads the sent list again; a send, which changes the slot on screen, rebuilds
    // the page: the groups, the products, the sent items and the total once each.
    void refreshesAskAgain()
    {
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
        QVERIFY(openTable(7));
        const qint64 order = generalInvoiceNotifier().table()->invoiceId().value_or(0);

        beginStep();
        m_terminal.clickOn(m_page->groupsSection()->tiles().at(1));
        QTRY_VERIFY(gets(kProducts) == 1 && settled());
        QCOMPARE(asked(order), u"orders 0, groups 0, products 1, items 0"_s);

        beginStep();
        addByNumber(u"101"_s);
        QTRY_VERIFY(gets(u"/vendas/venda/%1/item"_s.arg(order)) == 1 && settled());
        QCOMPARE(asked(order), u"orders 1, groups 0, products 0, items 1"_s);

        // What the page reads once the send is done.
        const QString confirmed = u"/vendas/venda/%1/confirmarProducao"_s.arg(order);
        m_terminal.press(Qt::Key_F2);
        QVERIFY(m_terminal.waitForRequest(u"POST"_s, confirmed, 10000));
        QTRY_VERIFY(localProducts().productList().isEmpty());
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 5);
        QVERIFY(settle());
        beginStepAfter(u"POST"_s, confirmed);
        QCOMPARE(asked(order), u"orders 1, groups 1, products 1, items 1"_s);
    }

    // An order that cannot be loaded leaves the panel to read the slot itself once the error is
    // seen: its own failure shows the loader's "Erro", not a spinner for good.
    void failedOpeningLeavesThePanelItsOwnLoad()
    {
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
        QVERIFY(QTest::qWaitFor([this] { return tile(5) != nullptr; }));
        server().override(backoffice::Override::error(u"GET"_s, kOrders, 500, u"Fora do ar"_s));
        m_terminal.clickOn(tile(5));
        QTRY_VERIFY(test::errorDialog(m_terminal.navigator()));
        m_page = m_terminal.window()->findChild<InvoicePage *>();
        QVERIFY(m_page);
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        QCOMPARE(sent->state(), TableHistoryProducts::State::Loading);
        beginStep();
        m_terminal.navigator().pop();
        QTRY_COMPARE(sent->state(), TableHistoryProducts::State::Failed);
        QVERIFY(sent->errorButton() && sent->errorButton()->isVisible());
        QCOMPARE(gets(kOrders), 2); // the items' order and the total's
        server().clearOverrides();
    }

    // A refresh that brings the same items keeps every tile; one that changes an item redraws
    // that tile alone, and a new item adds one tile.
    void sentTilesSurviveRefreshes()
    {
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
        QVERIFY(openTable(7));
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        const QList<InvoiceItemTile *> before = sent->tiles();
        QCOMPARE(before.size(), 4);
        const QList<QPointer<InvoiceItemTile>> kept(before.cbegin(), before.cend());
        const qint64 order = generalInvoiceNotifier().table()->invoiceId().value_or(0);
        const QString items = u"/vendas/venda/%1/item"_s.arg(order);

        beginStep();
        addByNumber(u"101"_s);
        QTRY_VERIFY(gets(items) == 1 && settled());
        QCOMPARE(sent->tiles(), before);

        // Item 5003 cancelled elsewhere, and a new item put on the order.
        Json copy;
        for (Json *item : server().state().itemsOf(order)) {
            if ((*item)["id"] == 5003)
                (*item)["cancelado"] = true;
            copy = *item;
        }
        copy["id"] = backoffice::State::nextId(server().state().itens);
        copy["sequencia"] = 99;
        copy["cancelado"] = false;
        server().state().itens.push_back(copy);

        beginStep();
        addByNumber(u"101"_s);
        QTRY_VERIFY(gets(items) == 1 && settled());
        const QList<InvoiceItemTile *> after = sent->tiles();
        QCOMPARE(after.size(), 5);
        for (qsizetype i = 0; i < before.size(); ++i) {
            QVERIFY(kept.at(i));
            QCOMPARE(after.at(i), before.at(i));
        }
        QCOMPARE(after.at(1)->item().item.id, 5003);
        QVERIFY(after.at(1)->texts().contains(u"CANCELADO"_s));
        QVERIFY(!after.at(1)->removeButton());
        QVERIFY(after.at(0)->removeButton());
        QCOMPARE(after.at(4)->item().item.sequencia, 99);
    }

    // A long order's cards are made for the view and a screen below it, in a list as tall as all
    // of them; the rest come as it scrolls, each in its place, and as the Tab key reaches the last
    // card made.
    void longListMakesItsCardsAsItScrolls()
    {
        test::OrderSeed seed { .numeroMesa = 8 };
        for (int i = 0; i < 120; ++i)
            seed.items.append({ 10.0, 1.0 });
        const qint64 order = test::seedOrder(server().state(), seed);
        int n = 0;
        for (Json *item : server().state().itemsOf(order)) // cards of two heights
            (*item)["observacao"] = n++ % 3 == 0 ? "sem gelo" : "";
        QVERIFY(m_terminal.loginWithKeypad(kWaiter));
        QVERIFY(openTable(8));
        TableHistoryProducts *sent = m_page->panel()->historyProducts();
        QTRY_VERIFY(!sent->isLoading() && sent->itemCount() == 120);
        const QList<InvoiceItemTile *> made = sent->tiles();
        QVERIFY(!made.isEmpty() && made.size() < 120);
        QWidget *content = made.first()->parentWidget();
        auto *scroll = qobject_cast<QScrollArea *>(content->parentWidget()->parentWidget());
        QVERIFY(scroll);
        QVERIFY(made.last()->geometry().bottom() >= scroll->viewport()->height());

        // As tall as every card, before they are made (compared once all are made, below).
        QTRY_VERIFY(content->height() > made.last()->geometry().bottom() + 100 * 100);
        const int tallBefore = content->height();
        const auto allCards = [&] {
            int height = 0;
            for (const InvoiceItemTile *tile : sent->tiles())
                height += InvoiceItemTile::heightFor(tile->item(), true, content->width());
            return height;
        };

        // The keyboard on the last card made: its next card is there for the Tab key, before a
        // widget the page made after the first cards.
        QPushButton late(u"depois"_s, m_page);
        late.show();
        InvoiceItemTile *last = sent->tiles().constLast();
        const qsizetype lastIndex = sent->tiles().size() - 1;
        last->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(last->isAncestorOf(QApplication::focusWidget()));
        QTRY_VERIFY(sent->tiles().size() > lastIndex + 1);
        for (int i = 0; i < 3 && last->isAncestorOf(QApplication::focusWidget()); ++i) {
            m_terminal.press(Qt::Key_Tab);
            QTest::qWait(20);
        }
        QTRY_VERIFY(sent->tiles().at(lastIndex + 1)->isAncestorOf(QApplication::focusWidget()));

        // Scrolled to its end: every card made, in its order, the last one at the bottom.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_COMPARE(sent->tiles().size(), 120);
        QTRY_VERIFY(sent->tiles().constLast()->isVisible());
        const int expected = allCards();
        QTRY_COMPARE(sent->tiles().constLast()->geometry().bottom() + 1, expected);
        QCOMPARE(content->height(), expected);
        QCOMPARE(tallBefore, expected);
        for (qsizetype i = 0; i < 120; ++i)
            QCOMPARE(sent->tiles().at(i)->item().item.sequencia, i + 1);
    }
};

QTEST_MAIN(TstOrderPageRequests)
#include "tst_order_page_requests.moc"
