// End to end, as a person uses the terminal: the real start-up and main window against the
// back-office, logged in on the keypad, driven by keys and clicks on the tables and cards tabs.
// Opening a table by its tile and by its number, joining tables, reopening a table locked for
// closing from its tile, creating cards with and without a number, and the history of tables.
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/modules/card/card_page.h"
#include "app/modules/card/components/create_card_dialog.h"
#include "app/modules/home/home_page.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/tables/components/history_dialog.h"
#include "app/modules/tables/components/search_focus_keeper.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "support/order_seed.h"
#include "support/terminal_fixture.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kEmployee = u"2222"_s; // ANA SOUZA, employee 4: her group may reopen orders

} // namespace

class TestTablesJourneys : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    vn::test::TerminalFixture &t() const { return *m_terminal; }
    backoffice::Server &server() { return t().server(); }

    HomePage *home()
    {
        const auto stack = t().navigator().stack();
        return stack.isEmpty() ? nullptr : qobject_cast<HomePage *>(stack.first()->widget());
    }

    template<typename Page> Page *shownPage()
    {
        HomePage *h = home();
        QWidget *body = h ? h->currentPage() : nullptr;
        auto *page = qobject_cast<Page *>(body);
        return page || !body ? page : body->findChild<Page *>();
    }

    // The home page's tab with its grid loaded and the number field holding the focus.
    template<typename Page> Page *loadedPage()
    {
        Page *page = nullptr;
        const bool ready = QTest::qWaitFor([&] {
            page = shownPage<Page>();
            return page && !page->grid()->isLoading() && page->numberField()->hasFocus();
        });
        if (!ready)
            qWarning() << "home" << home() << "page" << (home() ? home()->currentPage() : nullptr)
                       << "top" << t().topRoute() << "focus" << QApplication::focusWidget()
                       << (page ? page->grid()->isLoading() : true);
        return ready ? page : nullptr;
    }

    // Logged in on the keypad; the home page opens on its tables tab.
    TablesPage *loggedIn()
    {
        if (!t().start(vn::test::Installation::Configured) || !t().loginWithKeypad(kEmployee))
            return nullptr;
        return loadedPage<TablesPage>();
    }

    InvoicePage *orderPage() const
    {
        const Route *top = t().navigator().top();
        return top ? qobject_cast<InvoicePage *>(top->widget()) : nullptr;
    }

    bool waitForOrderPage(qint64 number)
    {
        return QTest::qWaitFor(
            [&] { return orderPage() && orderPage()->table().number == number; });
    }

    QString topTitle() const
    {
        auto *dialog = qobject_cast<ConfirmationDialog *>(t().topWidget());
        return dialog ? dialog->setup().title : QString();
    }

    bool waitForTitle(const QString &title) const
    {
        return QTest::qWaitFor([&] { return topTitle() == title; });
    }

    // A click as a person makes it, at a point of a widget shown in the window.
    void clickAt(const QWidget *widget, QPoint at)
    {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
            widget->mapTo(widget->window(), at));
    }

    // The status panel of a tile: clear of its left panel.
    void clickTile(const TableCardWidget *tile)
    {
        const QRectF body = tile->body();
        clickAt(tile, QPoint(int(body.right() - body.width() / 4), int(body.center().y())));
    }

    void clickLeftPanel(const TableCardWidget *tile) { clickAt(tile, tile->leftPanel().center()); }

    qint64 seedTable(qint64 number)
    {
        return vn::test::seedOrder(
            server().state(), { .tipoPedido = 5, .numeroMesa = number, .items = { { 12.5, 2 } } });
    }

    // What the terminal asked since `from`, without its token requests.
    QStringList linesSince(qsizetype from) const
    {
        QStringList lines = m_terminal->requestLines().mid(from);
        lines.removeIf([](const QString &l) { return l.startsWith(u"POST /autenticar"); });
        return lines;
    }

    QStringList textsOnTop() const
    {
        QStringList texts;
        for (const AppTextAtom *text : t().topWidget()->findChildren<AppTextAtom *>())
            texts.append(text->text());
        return texts;
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(10ms);
        SearchFocusKeeper::timings() = { 40ms, 10ms };
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
    }
    void cleanupTestCase() { m_terminal.reset(); }
    void cleanup()
    {
        t().stop();
        joinTableNotifier().clearState();
        cardJoinTableNotifier().clearState();
    }

    // A click on the status panel of a busy tile opens its order page; 12 and Enter in the
    // number field opens table 12's.
    void openByTileAndByNumber()
    {
        TablesPage *page = loggedIn();
        QVERIFY(page);
        QCOMPARE(page->grid()->tiles().size(), 30);
        QCOMPARE(page->grid()->tileFor(7)->model().status, TableStatus::busy);
        clickTile(page->grid()->tileFor(7));
        QVERIFY(waitForOrderPage(7));
        QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1002));
        QVERIFY(t().waitForRequest(u"GET"_s, u"/vendas/venda/1002/item"_s));

        t().press(Qt::Key_Escape);
        QVERIFY(t().waitForRoute(u"/home/"_s));
        QVERIFY(QTest::qWaitFor([page] { return page->numberField()->hasFocus(); }));
        const qsizetype from = t().requestLines().size();
        t().type(u"12"_s);
        t().press(Qt::Key_Return);
        QVERIFY(waitForOrderPage(12));
        QCOMPARE(linesSince(from).value(0),
            u"GET /vendas/venda?NumeroMesa=12&Situacao=1&TipoPedido=5"_s);
        QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1003));
        QCOMPARE(orderPage()->table().status, TableStatus::closing);
        QCOMPARE(page->numberField()->text(), QString());
    }

    void joinTables_data()
    {
        QTest::addColumn<bool>("freeDestination");
        QTest::newRow("busy destination") << false;
        QTest::newRow("free destination") << true;
    }

    // J9: F3, then 4 (DESTINO), 7 and 9 (MOVER), F3 again: the finishing dialog names them;
    // Enter joins, the order page of 4 opens and the grid shows 7 and 9 free. A free destination
    // has its order created first.
    void joinTables()
    {
        QFETCH(bool, freeDestination);
        TablesPage *page = loggedIn();
        QVERIFY(page);
        if (!freeDestination)
            seedTable(4);
        seedTable(9);
        SlotsGrid *grid = page->grid();
        t().press(Qt::Key_F3); // entering join mode loads the grid again
        QVERIFY(page->joinMode());
        QVERIFY(QTest::qWaitFor([grid, freeDestination] {
            return grid->tileFor(9)->model().status == TableStatus::busy
                && (freeDestination || grid->tileFor(4)->model().status == TableStatus::busy);
        }));
        clickTile(grid->tileFor(4));
        clickTile(grid->tileFor(7));
        clickTile(grid->tileFor(9));
        for (const auto &[number, mark] :
            { std::pair(4, u"DESTINO"_s), std::pair(7, u"MOVER"_s), std::pair(9, u"MOVER"_s) }) {
            QVERIFY2(grid->markFor(number), qPrintable(QString::number(number)));
            QCOMPARE(grid->markFor(number)->accessibleName(), mark);
        }
        QVERIFY(!grid->markFor(3));
        QVERIFY(!orderPage());

        t().press(Qt::Key_F3);
        QVERIFY(waitForTitle(u"Finalizar junção?"_s));
        QVERIFY2(textsOnTop().contains(u"As mesas 7,9 serão movidas para a mesa 4"_s),
            qPrintable(textsOnTop().join(u" | "_s)));
        const qsizetype from = t().requestLines().size();
        t().press(Qt::Key_Return);
        QVERIFY(waitForOrderPage(4));

        const auto joins = server().requestsTo(u"POST"_s, u"/vendas/venda/juncaoPedido"_s);
        QCOMPARE(joins.size(), 1);
        QCOMPARE(joins.first().json().dump(),
            R"({"tipoPedido":5,"mesaDestino":4,"mesasOrigem":[7,9],"empresaId":1,"usuarioId":4})");
        const QStringList lines = linesSince(from);
        const qsizetype joinAt = lines.indexOf(u"POST /vendas/venda/juncaoPedido"_s);
        const qsizetype createdAt = lines.indexOf(u"POST /vendas/venda"_s);
        QCOMPARE(createdAt >= 0 && createdAt < joinAt, freeDestination);

        // Under the order page, the grid has reloaded: 7 and 9 are free, 4 holds their orders.
        QVERIFY(QTest::qWaitFor([grid] {
            return grid->tileFor(7)->model().status == TableStatus::open
                && grid->tileFor(9)->model().status == TableStatus::open;
        }));
        QCOMPARE(grid->tileFor(4)->model().status, TableStatus::busy);
        QVERIFY(!page->joinMode());
        QVERIFY(!grid->markFor(4));
        QVERIFY(!joinTableNotifier().mainTable());
    }

    // J11: the left panel of table 12 (locked for closing) asks "Reabrir orçamento"; Enter
    // reopens it and the tile turns busy with an open lock.
    void reopenClosingTableFromItsTile()
    {
        TablesPage *page = loggedIn();
        QVERIFY(page);
        TableCardWidget *tile = page->grid()->tileFor(12);
        QCOMPARE(tile->model().status, TableStatus::closing);
        QVERIFY(tile->isLocked());
        const qsizetype from = t().requestLines().size();
        clickLeftPanel(tile);
        QVERIFY(waitForTitle(u"Reabrir orçamento"_s));
        QCOMPARE(linesSince(from).value(0), u"GET /fiscal/notafiscal?OrcamentoId=1003"_s);
        t().press(Qt::Key_Return);
        QVERIFY(t().waitForRequest(u"POST"_s, u"/mobile/12/solicitarReabertura"_s));
        QCOMPARE(server()
                     .requestsTo(u"POST"_s, u"/mobile/12/solicitarReabertura"_s)
                     .first()
                     .json()
                     .dump(),
            R"({"numeroMesa":"012","tipoPedido":5})");
        QVERIFY(t().waitForText(u"Orçamento reaberto"_s));
        QVERIFY(QTest::qWaitFor([page] {
            const TableCardWidget *reloaded = page->grid()->tileFor(12);
            return reloaded->model().status == TableStatus::busy && !reloaded->isLocked();
        }));
        QCOMPARE(page->grid()->tileFor(12), tile); // updated in place
        QVERIFY(!orderPage());
    }

    void createCard_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("write"); // the creation request
        QTest::addColumn<qint64>("card");
        QTest::newRow("typed number")
            << u"16"_s << u"maria"_s << u"POST /vendas/venda"_s << qint64(16);
        QTest::newRow("number from the server")
            << QString() << QString() << u"PUT /vendas/venda/100"_s << qint64(100);
        QTest::newRow("number already open")
            << u"15"_s << QString() << u"POST /vendas/venda"_s << qint64(15);
    }

    // J8: on the Comandas tab, F2 opens "Criar Comanda"; a typed number and a customer's name
    // post the card, an empty number takes the server's next one, a number already open opens
    // that card. The order page of the card opens and its tile is on the grid.
    void createCard()
    {
        QFETCH(QString, number);
        QFETCH(QString, customer);
        QFETCH(QString, write);
        QFETCH(qint64, card);
        QVERIFY(loggedIn());
        QVERIFY(t().click(u"Comandas"_s));
        CardPage *page = loadedPage<CardPage>();
        QVERIFY(page);
        QVERIFY(t().requestLines().contains(
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=100"_s));
        QVERIFY(!page->grid()->tileFor(card) || number == u"15");

        t().press(Qt::Key_F2);
        QVERIFY(waitForTitle(u"Criar Comanda"_s));
        auto *content = t().topWidget()->findChild<CreateCardContent *>();
        QVERIFY(content);
        QVERIFY(QTest::qWaitFor([content] { return content->numberField()->hasFocus(); }));
        t().type(number);
        if (!customer.isEmpty()) {
            t().clickOn(content->customerField());
            QVERIFY(QTest::qWaitFor([content] { return content->customerField()->hasFocus(); }));
            t().type(customer);
        }
        const qsizetype from = t().requestLines().size();
        t().press(Qt::Key_Return);
        QVERIFY(waitForOrderPage(card));
        QCOMPARE(orderPage()->table().invoiceType, std::optional<int>(kCardType));

        QStringList lines = linesSince(from);
        lines.removeIf([](const QString &l) { return l.startsWith(u"GET /sistema/movimento"); });
        if (number.isEmpty())
            QCOMPARE(lines.value(0), u"POST /mobile/gerarNumeroNovaComanda"_s);
        QVERIFY2(lines.contains(write), qPrintable(lines.join(u'\n')));
        const auto created = server().requestsTo(write.section(u' ', 0, 0), write.section(u' ', 1));
        QCOMPARE(created.size(), 1);
        const Json body = created.first().json();
        QCOMPARE(body.size(), size_t(24));
        QCOMPARE(
            body["numeroMesa"], Json(QString::number(card).rightJustified(3, u'0').toStdString()));
        QCOMPARE(body["clienteNome"], Json(customer.isEmpty() ? "CONSUMIDOR FINAL" : "MARIA"));
        QCOMPARE(body["clienteSemCadastro"], Json(!customer.isEmpty()));
        QCOMPARE(body["vendedorId"], Json(4));
        if (number == u"15") {
            // Refused: the card open with that number is looked up and opened.
            QVERIFY(lines.contains(
                u"GET /vendas/venda?NumeroMesa=15&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1"_s));
            QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1010));
        }
        // The grid under the order page has reloaded with the card.
        QVERIFY(QTest::qWaitFor([page, card] {
            const TableCardWidget *tile = page->grid()->tileFor(card);
            return tile && tile->model().status == TableStatus::busy;
        }));
    }

    // The number field with an open card's number opens it at once.
    void openCardByNumber()
    {
        QVERIFY(loggedIn());
        QVERIFY(t().click(u"Comandas"_s));
        CardPage *page = loadedPage<CardPage>();
        QVERIFY(page);
        const qsizetype from = t().requestLines().size();
        t().type(u"42"_s);
        t().press(Qt::Key_Return);
        QVERIFY(waitForOrderPage(42));
        QCOMPARE(linesSince(from).value(0),
            u"GET /vendas/venda?NumeroMesa=42&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1"_s);
        QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1011));
        QVERIFY(topTitle().isEmpty()); // no creation dialog
    }

    // J18: F1 opens "Histórico Mesas" on today's billed tables; typing 5 queries that number
    // alone; a click on its tile opens its details with the order panel in history-only mode.
    void history()
    {
        QVERIFY(loggedIn());
        const qsizetype from = t().requestLines().size();
        t().press(Qt::Key_F1);
        QVERIFY(waitForTitle(u"Histórico Mesas"_s));
        auto *history = t().topWidget()->findChild<HistoryDialog *>();
        QVERIFY(history);
        QVERIFY(QTest::qWaitFor([history] { return !history->grid()->isLoading(); }));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(linesSince(from).value(0),
            u"GET /v2/vendas/venda?Situacao=2&TipoPedido=5&Sort=id:asc&Skip=0&DataInicial="_s
                + today + u"&DataFinal="_s + today);
        QCOMPARE(history->grid()->tiles().size(), 2); // tables 5 and 9, billed today
        QCOMPARE(history->grid()->tileFor(9)->label(), u"Mesas"_s);
        QCOMPARE(history->grid()->tileFor(9)->model().status, TableStatus::closed);

        QVERIFY(QTest::qWaitFor([history] { return history->numberField()->hasFocus(); }));
        t().type(u"5"_s);
        const QString filtered = u"/v2/vendas/venda?Situacao=2&TipoPedido=5&Sort=id:asc&Skip=0"
                                 u"&NumeroMesa=5&DataInicial="_s
            + today + u"&DataFinal="_s + today;
        QVERIFY(QTest::qWaitFor(
            [&] { return t().requestLines().contains(u"GET "_s + filtered); }, 5000));
        QVERIFY(QTest::qWaitFor([history] {
            return !history->grid()->isLoading() && history->grid()->tiles().size() == 1;
        }));
        const TableCardWidget *tile = history->grid()->tileFor(5);
        QVERIFY(tile);
        QCOMPARE(tile->model().invoiceId(), std::optional<qint64>(1004));

        t().clickOn(tile);
        QVERIFY(waitForTitle(u"Detalhes Histórico"_s));
        auto *panel = t().topWidget()->findChild<TableInfosSection *>();
        QVERIFY(panel);
        QVERIFY(panel->historyOnly());
        QCOMPARE(panel->table().invoiceId(), std::optional<qint64>(1004));
        QVERIFY(t().waitForRequest(u"GET"_s, u"/relatorios/configuracaorelatorio"_s));
    }
};

QTEST_MAIN(TestTablesJourneys)
#include "tst_tables_journeys.moc"
