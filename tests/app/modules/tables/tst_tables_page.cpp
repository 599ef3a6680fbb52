// The table tile, the tables page and the cards page in a real window against the back-office:
// what the tiles show, their taps, the grid's reloads, the search, the join and the card creation.
#include "app/core/navigation/floating_layer.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/card/card_page.h"
#include "app/modules/card/components/create_card_dialog.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/history_dialog.h"
#include "app/modules/tables/components/search_focus_keeper.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/models/card_notifier.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_keyboard.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"
#include "support/widget_probe.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::RootWindow;
using vn::test::syncWait;
using vn::test::topPanel;
using namespace Qt::StringLiterals;

namespace {

// Builds a slot model without a server. A status word other than busy, closing or closed falls
// through to open, and such a slot still carries its order, so the "open" rows check that the tile
// hides data it does have. The invoice type is kTableType even where a row labels the tile
// "Comanda" or "Balcão".
TableModel busySlot(qint64 number, Orcamento order, const QString &status = u"busy"_s)
{
    TableModel s;
    s.number = number;
    s.invoice = std::move(order);
    s.status = status == u"busy" ? TableStatus::busy
        : status == u"closing"   ? TableStatus::closing
        : status == u"closed"    ? TableStatus::closed
                                 : TableStatus::open;
    s.invoiceType = kTableType;
    return s;
}

// Empty when no snackbar is up or when the current widget is not a SnackbarCard, because
// qobject_cast passes null through. Comparing with QString() therefore asserts that nothing was
// said.
QString snackbarTitle()
{
    auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
    return card ? card->title() : QString();
}

} // namespace

// One server fixture serves the whole run, while each test gets its own window, storage values and
// join state from init(). Tests act through real clicks and keys, then check three sides: the
// widgets, the server's request log and the server's stored orders. Most results arrive
// asynchronously, hence the QTRY_ macros; a plain QCOMPARE right after a click relies on the
// effect being immediate.
class TestTablesPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    // Exists only from init() to cleanup(), so nav() and the click helpers may be used only inside
    // a test. Declared after the fixture, it would also be destroyed before it.
    std::unique_ptr<RootWindow> m_root;

    // Valid from initTestCase() on, when the fixture is made.
    backoffice::Server &server() { return m_fixture->server(); }
    vn::Navigator &nav() const { return m_root->navigator(); }

    // Renders the server's log as "METHOD path?query", in the order received, so that a test can
    // compare whole lines. Logins are dropped because they may come at times a test does not
    // control. An empty method keeps the others all together, for example to prove that a reload
    // sent one GET and nothing else.
    QStringList requestLines(const QString &method = {})
    {
        QStringList out;
        for (const auto &r : server().requests()) {
            if (r.path != u"/autenticar" && (method.isEmpty() || r.method == method))
                out.append(
                    r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query));
        }
        return out;
    }

    // Hands the page to the navigator and spins the event loop for at most 5 seconds. A timeout
    // only prints a warning and still returns the page, so the failure then shows up in the test's
    // own checks. Works for page types that offer grid() and numberField().
    template<typename Page> Page *openPage(Page *page)
    {
        nav().openPage(page);
        // Loaded, and the number field has the focus (the hot keys act from inside the page).
        if (!QTest::qWaitFor(
                [page] { return !page->grid()->isLoading() && page->numberField()->hasFocus(); },
                5000))
            qWarning("the page's grid did not load or its field did not take the focus");
        return page;
    }

    TablesPage *tablesPage(bool selection = false) { return openPage(new TablesPage(selection)); }

    // Null while there is no top entry or the top one is another page. QTRY_VERIFY(orderPage())
    // thus waits for the navigation, and QVERIFY(!orderPage()) proves that none has happened.
    InvoicePage *orderPage() const
    {
        return nav().top() ? qobject_cast<InvoicePage *>(nav().top()->widget()) : nullptr;
    }

    // Sends the text to whichever widget holds the focus, as a keyboard would, so callers first
    // wait for the intended field to have it. An empty text sends no key, which the rows with an
    // empty number or customer use.
    void type(const QString &text)
    {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, text);
    }

    // Puts an open order straight into the server's state: kind 5 is what the tables page queries
    // and 4 what the cards page queries. The number is passed zero-padded, as "009" for table 9.
    // No page hears of it, so call this before opening the page or follow it with
    // updateStream().notify().
    qint64 addOrder(qint64 kind, const QString &numeroMesa, double total = 0)
    {
        Json &order = server().state().addOrcamento(
            Json { { "tipoPedido", kind }, { "numeroMesa", numeroMesa.toStdString() },
                { "situacao", 1 }, { "situacaoBloqueio", 1 }, { "empresaId", 1 },
                { "dataEmissao", "2024-05-02T10:00:00" }, { "horaEmissao", "10:00" } });
        const qint64 id = order["id"].get<qint64>();
        // A total is made of one uncancelled item with quantity 1, so its unit price equals the
        // wanted total: 20 gives one item of 20. Without a total the order has no items.
        if (total > 0) {
            server().state().itens.push_back(Json {
                { "id", backoffice::State::nextId(server().state().itens) }, { "orcamentoId", id },
                { "sequencia", 1 }, { "produtoId", 101 }, { "descricao", "X" },
                { "valorUnitario", total }, { "quantidade", 1.0 }, { "cancelado", false } });
        }
        // Must follow the item, since the order's amounts are recomputed from the state. The order
        // is looked up by its id again here.
        server().state().recompute(*server().state().orcamento(id));
        return id;
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init(), which already needs the fixture.
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        // Shortened so that focusKept() sees the focus return quickly and its 200 ms wait spans
        // several periods, five of the 40 ms one.
        SearchFocusKeeper::timings()
            = { std::chrono::milliseconds(40), std::chrono::milliseconds(10) };
    }

    void init()
    {
        // The server's state goes back to its start first, so orders added, closed or created by
        // the test before are gone when the new page loads.
        m_fixture->reset();
        // syncWait blocks until the storage call is done; the pages opened later read these
        // values.
        syncWait(Memory1::write(Keys::companyId, 1));
        syncWait(Memory1::write(Keys::employeeId, 4));
        syncWait(Memory1::write(Keys::employeeIdAccountId, 2));
        // These three settings are written by customerNameSetting() and fixedLayoutChecks().
        // Removing them gives each test the unset case and keeps one test's layout from leaking
        // into the next.
        syncWait(Memory1::remove(Keys::displayCustomerNameOnTable));
        syncWait(Memory1::remove(Keys::isFixedCardAmount));
        syncWait(Memory1::remove(Keys::totalCards));
        // The picks of a join live in shared notifiers, outside the page, and outlast it.
        // failedJoinKeepsPicks() ends with a join still pending, which would otherwise put the
        // next page into a half-made join.
        joinTableNotifier().clearState();
        cardJoinTableNotifier().clearState();
        m_root = std::make_unique<RootWindow>(true, QSize(1600, 900));
        // A card left by the test before would be returned by snackbarTitle() and pass for this
        // test's message.
        kSnackbarKey()->clear();
    }

    // Destroys the window and its pages before the next init() resets the server under them.
    void cleanup() { m_root.reset(); }

    // --- The tile ---

    void tileTexts_data()
    {
        // The label decides the wording: "Mesa" and "Comanda" take the feminine "Ocupada",
        // "Balcão" the masculine "Ocupado".
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<QString>("statusText");
        // Numbers shorter than three digits are padded with zeros, 7 to "007"; longer ones such as
        // 1234 stay as they are.
        QTest::newRow("busy table")
            << u"Mesa"_s << u"busy"_s << qint64(7) << u"007"_s << u"Ocupada"_s;
        QTest::newRow("long number")
            << u"Mesa"_s << u"closing"_s << qint64(1234) << u"1234"_s << u"Fechamento"_s;
        // The number has 17 digits and the tile keeps the first 16, so the final 7 is lost.
        QTest::newRow("cut to 16") << u"Comanda"_s << u"busy"_s << qint64(12345678901234567)
                                   << u"1234567890123456"_s << u"Ocupada"_s;
        QTest::newRow("busy counter sale")
            << u"Balcão"_s << u"busy"_s << qint64(57) << u"057"_s << u"Ocupado"_s;
        QTest::newRow("billed counter sale")
            << u"Balcão"_s << u"closed"_s << qint64(57) << u"057"_s << u"Faturado"_s;
        // Zero is padded like other numbers and not shown as blank.
        QTest::newRow("free counter sale")
            << u"Balcão"_s << u"open"_s << qint64(0) << u"000"_s << u"Livre"_s;
    }

    void tileTexts()
    {
        QFETCH(QString, label);
        QFETCH(QString, status);
        QFETCH(qint64, number);
        QFETCH(QString, numberText);
        QFETCH(QString, statusText);
        // The texts are computed from the model alone, so the tile needs neither a window nor a
        // size.
        TableCardWidget tile(
            { .model = busySlot(number, Orcamento { .id = 1 }, status), .label = label });
        QCOMPARE(tile.numberText(), numberText);
        QCOMPARE(tile.buildStatusLabel(), statusText);
    }

    void serviceTime_data()
    {
        // The opening is built from the day in dataEmissao and the hour and minute in horaEmissao.
        // Rows that expect an empty string are those where no opening can be read or the slot is
        // free.
        QTest::addColumn<QString>("dataEmissao");
        QTest::addColumn<QString>("horaEmissao");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("secondsAfter"); // after 14:05:00 on 2024-05-01
        QTest::addColumn<QString>("shown");
        // 3750 s after 14:05:00 is 1 h 2 min 30 s, shown as "01h : 02m". Had the 59 seconds of the
        // opening counted, 3691 s would remain and the tile would show 01m. The 08:30 inside the
        // date must not count either.
        QTest::newRow("seconds dropped, time part cut")
            << u"2024-05-01T08:30:00"_s << u"14:05:59"_s << u"busy"_s << qint64(3750)
            << u"01h : 02m"_s;
        // 59 seconds are still zero minutes: the time is cut, not rounded.
        QTest::newRow("date with a blank") << u"2024-05-01 08:30:00.000"_s << u"14:05"_s
                                           << u"busy"_s << qint64(59) << u"00h : 00m"_s;
        // Ten minutes before the opening gives -600 s, which is held at zero instead of showing a
        // negative time. This can occur when the clocks of two machines differ.
        QTest::newRow("opening in the future")
            << u"2024-05-01"_s << u"14:05"_s << u"closing"_s << qint64(-600) << u"00h : 00m"_s;
        // 26 hours and 7 minutes stay "26h : 07m"; the hours do not wrap into days at 24.
        QTest::newRow("a day and more") << u"2024-05-01"_s << u"14:05"_s << u"busy"_s
                                        << qint64(26 * 3600 + 7 * 60) << u"26h : 07m"_s;
        QTest::newRow("hour without minutes")
            << u"2024-05-01"_s << u"14"_s << u"busy"_s << qint64(60) << QString();
        QTest::newRow("no time") << u"2024-05-01"_s << QString() << u"busy"_s << qint64(60)
                                 << QString();
        QTest::newRow("unreadable date")
            << u"01/05/2024"_s << u"14:05"_s << u"busy"_s << qint64(60) << QString();
        // The opening is readable here, so only the open status keeps the time away.
        QTest::newRow("free slot")
            << u"2024-05-01"_s << u"14:05"_s << u"open"_s << qint64(60) << QString();
    }

    void serviceTime()
    {
        QFETCH(QString, dataEmissao);
        QFETCH(QString, horaEmissao);
        QFETCH(QString, status);
        QFETCH(qint64, secondsAfter);
        QFETCH(QString, shown);
        Orcamento order { .id = 1, .dataEmissao = dataEmissao };
        // Left unset for the "no time" row, so that row checks a missing value and not an empty
        // string.
        if (!horaEmissao.isEmpty())
            order.horaEmissao = horaEmissao;
        TableCardWidget tile({ .model = busySlot(3, order, status), .label = u"Mesa"_s });
        // Passing the current time in makes the result independent of the clock of the machine
        // running the test.
        const QDateTime opening(QDate(2024, 5, 1), QTime(14, 5));
        QCOMPARE(tile.serviceTime(opening.addSecs(secondsAfter)), shown);
        // startTime() has a value exactly when a text is shown, including the future opening,
        // which shows zero and still has a start.
        QCOMPARE(bool(tile.startTime()), !shown.isEmpty());
    }

    void customerAndTotal_data()
    {
        // A dash stands for "no value" in these columns, both for the order's customer going in
        // and for the texts coming out.
        QTest::addColumn<bool>("showName");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clienteNome"); // "-": none
        QTest::addColumn<QString>("name"); // "-": not shown
        QTest::addColumn<QString>("total"); // "-": not shown
        // Hiding the name leaves the total in place. The amount has a no-break space after "R$",
        // so an ordinary space in the expected text would not match.
        QTest::newRow("name hidden")
            << false << u"busy"_s << u"MARIA"_s << u"-"_s << u"R$\u00A012,50"_s;
        // The last word is reduced to its initial, SILVA to "S.", and the words before it stay
        // whole.
        QTest::newRow("long name abbreviated") << true << u"busy"_s << u"JOSÉ RIBAMAR DA SILVA"_s
                                               << u"JOSÉ RIBAMAR DA S."_s << u"R$\u00A012,50"_s;
        // With names switched on, an order without a customer shows the default name instead of an
        // empty line.
        QTest::newRow("no name") << true << u"closing"_s << u"-"_s << u"CONSUMIDOR FINAL"_s
                                 << u"R$\u00A012,50"_s;
        // The order behind this slot does have a total of 12.5, yet a free slot shows neither
        // text.
        QTest::newRow("free slot: neither") << true << u"open"_s << u"-"_s << u"-"_s << u"-"_s;
    }

    void customerAndTotal()
    {
        QFETCH(bool, showName);
        QFETCH(QString, status);
        QFETCH(QString, clienteNome);
        QFETCH(QString, name);
        QFETCH(QString, total);
        Orcamento order { .id = 1, .valorLiquido = Decimal::parse(u"12.5") };
        if (clienteNome != u"-")
            order.clienteNome = clienteNome;
        TableCardWidget tile({ .model = busySlot(3, order, status),
            .label = u"Comanda"_s,
            .showCustomerName = showName });
        // Both getters return an optional; value_or turns a missing text into the dash of the data
        // rows, so "not shown" stays distinct from an empty text.
        QCOMPARE(tile.customerText().value_or(u"-"_s), name);
        QCOMPARE(tile.totalText().value_or(u"-"_s), total);
    }

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<unsigned>("colour");
        QTest::newRow("free") << u"open"_s << 0x61C554u;
        QTest::newRow("busy") << u"busy"_s << 0xF34D4Du;
        QTest::newRow("closing") << u"closing"_s << 0x1086FFu;
        QTest::newRow("billed") << u"closed"_s << 0x37DAFEu;
    }

    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(unsigned, colour);
        TableCardWidget tile(
            { .model = busySlot(3, Orcamento { .id = 1 }, status), .label = u"Mesa"_s });
        // Outside a grid nothing gives the tile a size, and body() and the pixels read below
        // depend on it.
        tile.resize(270, 130);
        const QRectF body = tile.body();
        // Inside the status panel, clear of its text, and inside the dark left panel.
        const QPoint panel(int(body.right() - 4), int(body.top() + body.height() / 2));
        QVERIFY(vn::test::near(vn::test::pixel(&tile, panel), vn::test::hex(colour)));
        // The same colour must not be found here, which proves that the status tints only its own
        // panel and not the whole tile.
        const QPoint left(int(body.left() + 6), int(body.top() + body.height() / 2));
        QVERIFY(!vn::test::near(vn::test::pixel(&tile, left), vn::test::hex(colour), 40));
    }

    void tileUpdatedInPlace()
    {
        // The tile keeps its start time across setModel() while the order's opening is unchanged,
        // moves it when the hour changes, and drops it when the slot becomes free.
        Orcamento order { .id = 1, .dataEmissao = u"2024-05-01"_s, .horaEmissao = u"14:05"_s };
        TableCardWidget tile({ .model = busySlot(3, order), .label = u"Mesa"_s });
        const auto start = tile.startTime();
        QVERIFY(start);
        order.valorLiquido = 30; // the same opening: the time is kept
        tile.setModel(busySlot(3, order));
        QCOMPARE(tile.startTime(), start);
        QCOMPARE(tile.totalText(), std::optional(u"R$\u00A030,00"_s));
        order.horaEmissao = u"15:00"_s;
        tile.setModel(busySlot(3, order));
        QCOMPARE(tile.startTime()->time(), QTime(15, 0));
        // A free slot has no order, so a start time left over here would keep counting for
        // customers who have gone.
        tile.setModel(TableModel::free(3, kTableType));
        QVERIFY(!tile.startTime());
        QCOMPARE(tile.shownServiceTime(), QString());
    }

    void leftPanelTaps_data()
    {
        // The left panel acts on its own: on a free table it only says that the table is open, on
        // a busy one it asks the server to close.
        QTest::addColumn<qint64>("table");
        QTest::addColumn<QString>("snackbar");
        QTest::addColumn<QStringList>("posts");
        QTest::newRow("free table") << qint64(4) << u"Mesa Aberta"_s << QStringList {};
        QTest::newRow("busy table closes")
            << qint64(3) << QString() << QStringList { u"POST /mobile/3/solicitarFechamento"_s };
    }

    void leftPanelTaps()
    {
        QFETCH(qint64, table);
        QFETCH(QString, snackbar);
        QFETCH(QStringList, posts);
        TablesPage *page = tablesPage();
        // Cleared after the page has loaded, so only what the tap causes is compared.
        server().clearRequests();
        // Must be listening before the click, or a notification sent early would be missed.
        QSignalSpy refreshed(&updateStream(), &UpdateStream::stream);
        TableCardWidget *tile = page->grid()->tileFor(table);
        QVERIFY(tile);
        // clickAt() is given a point in the app widget's coordinates. The panel's centre therefore
        // goes from the tile to the window and from there into the app widget.
        m_root->clickAt(m_root->app().mapFrom(
            m_root->app().window(), tile->mapTo(tile->window(), tile->leftPanel().center())));
        QTRY_COMPARE(requestLines(u"POST"_s), posts);
        QCOMPARE(snackbarTitle(), snackbar);
        // A successful close announces itself on the update stream; the grid then reloads and the
        // tile turns to closing and locks. The tile is asked for again through tileFor().
        if (!posts.isEmpty()) {
            QTRY_VERIFY(refreshed.count() >= 1);
            QTRY_COMPARE(page->grid()->tileFor(3)->model().status, TableStatus::closing);
            QVERIFY(page->grid()->tileFor(3)->isLocked());
        }
    }

    // A close that fails for another reason than the closing report is shown and changes
    // nothing.
    void failedCloseShown()
    {
        TablesPage *page = tablesPage();
        // Set after the page has loaded and before the tap, so only the close request meets the
        // 500.
        server().override(backoffice::Override::text(
            u"POST"_s, u"/mobile/3/solicitarFechamento"_s, 500, u"falha"_s));
        QSignalSpy refreshed(&updateStream(), &UpdateStream::stream);
        TableCardWidget *tile = page->grid()->tileFor(3);
        m_root->clickAt(m_root->app().mapFrom(
            m_root->app().window(), tile->mapTo(tile->window(), tile->leftPanel().center())));
        QTRY_VERIFY(vn::test::errorDialog(nav()));
        // Checked once the error dialog is up, when the outcome of the request is known. No
        // refresh, an unchanged order on the server and a tile still busy together show that
        // nothing was changed.
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(server().state().orcamento(1001)->value("situacaoBloqueio", 0), 1);
        QCOMPARE(page->grid()->tileFor(3)->model().status, TableStatus::busy);
    }

    void tileOpensOrderPage()
    {
        TablesPage *page = tablesPage();
        // A tap on the tile itself, unlike one on its left panel, opens the order page.
        m_root->clickOn(page->grid()->tileFor(7));
        QTRY_VERIFY(orderPage());
        QCOMPARE(orderPage()->table().number, qint64(7));
        QVERIFY(orderPage()->padded());
    }

    // --- The tables page ---

    void tablesGrid()
    {
        TablesPage *page = tablesPage();
        const auto tiles = page->grid()->tiles();
        QCOMPARE(tiles.size(), 30);
        // Five columns would need tiles of 320 across 1600, over the limit of 270; six bring them
        // down to 266 at most.
        QCOMPARE(page->grid()->geometryNow().columns, 6); // 1600 wide: tiles of at most 270
        QVERIFY(page->grid()->geometryNow().tileWidth <= 270);
        QCOMPARE(page->grid()->tileFor(3)->model().status, TableStatus::busy);
        QCOMPARE(page->grid()->tileFor(12)->model().status, TableStatus::closing);
        QCOMPARE(page->grid()->tileFor(4)->model().status, TableStatus::open);
        QVERIFY(page->joinButton()->isVisible());
        QCOMPARE(page->joinButton()->caption(), u"Junção de mesas - F3"_s);
        QCOMPARE(page->historyButton()->caption(), u"Histórico - F1"_s);
        // init() removed the setting, and without it the name stays hidden.
        QVERIFY(!page->grid()->tileFor(7)->customerText());

        // A refresh updates the tiles it has: none is made or destroyed.
        addOrder(5, u"004"_s);
        // Comparing addresses alone could be fooled by a new tile allocated where an old one was.
        // A QPointer becomes null when its tile is destroyed, so the loop below catches that case.
        QList<QPointer<TableCardWidget>> kept;
        for (TableCardWidget *t : tiles)
            kept.append(t);
        updateStream().notify();
        QTRY_COMPARE(page->grid()->tileFor(4)->model().status, TableStatus::busy);
        QCOMPARE(page->grid()->tiles(), tiles);
        for (const auto &t : kept)
            QVERIFY(t);
    }

    void customerNameSetting()
    {
        // Written before the page opens, as the page takes the setting when it loads. The second
        // write happens while the page is open and shows only after the notification makes it
        // reload.
        syncWait(Memory1::write(Keys::displayCustomerNameOnTable, true));
        TablesPage *page = tablesPage();
        QTRY_VERIFY(page->displayCustomerName());
        QCOMPARE(page->grid()->tileFor(7)->customerText(), std::optional(u"MARIANA COSTA"_s));
        syncWait(Memory1::write(Keys::displayCustomerNameOnTable, false));
        updateStream().notify();
        QTRY_VERIFY(!page->grid()->tileFor(7)->customerText());
    }

    void failedLoadThenRecovery()
    {
        server().override(
            backoffice::Override::text(u"GET"_s, u"/v2/vendas/venda"_s, 500, u"falha"_s));
        // Opened straight through the navigator, because here the wait is for the error state and
        // not for a loaded grid.
        auto *page = new TablesPage(false);
        nav().openPage(page);
        QTRY_VERIFY(page->grid()->showsError());
        // The override goes before the notification; in the reverse order the reload could still
        // meet the 500.
        server().clearOverrides();
        updateStream().notify();
        QTRY_COMPARE(page->grid()->tiles().size(), 30);
        QVERIFY(!page->grid()->showsError());
    }

    void searchByNumber_data()
    {
        // Table 21 has no order: the search must still open its page, as a free table ready for a
        // first order.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withOrder");
        QTest::newRow("busy table") << u"12"_s << true;
        QTest::newRow("free table") << u"21"_s << false;
    }

    void searchByNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, withOrder);
        TablesPage *page = tablesPage();
        QTRY_VERIFY(page->numberField()->hasFocus());
        server().clearRequests();
        // Return on an empty field must not search, or the query would go out without a table
        // number.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // empty: nothing
        QTest::qWait(50); // time itself: no request follows
        QVERIFY(requestLines().isEmpty());
        type(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(orderPage());
        // Only the first request is compared, since the order page may send its own afterwards.
        // value(0) gives an empty string if there is none, which fails the comparison instead of
        // crashing.
        QCOMPARE(requestLines().value(0),
            u"GET /vendas/venda?NumeroMesa="_s + typed + u"&Situacao=1&TipoPedido=5"_s);
        QCOMPARE(orderPage()->table().number, typed.toLongLong());
        QCOMPARE(orderPage()->table().invoiceType, std::optional<int>(kTableType));
        QCOMPARE(orderPage()->table().hasInvoice(), withOrder);
        // The invoice is an optional and has a value only in the busy row, so it must not be
        // dereferenced for the free table.
        if (withOrder)
            QCOMPARE(orderPage()->table().invoice->tipoPedido, std::optional<qint64>(kTableType));
        QVERIFY(orderPage()->padded());
        // The field is emptied after a search, so the next number does not get appended to this
        // one.
        QCOMPARE(page->numberField()->text(), QString());
    }

    void focusKept()
    {
        TablesPage *page = tablesPage();
        QTRY_VERIFY(page->numberField()->hasFocus());
        // Nothing else takes the focus here, so its return can only be the page's own doing.
        page->numberField()->clearFocus();
        QTRY_VERIFY(page->numberField()->hasFocus());

        // Not while a dialog lies over the page.
        vn::ConfirmationDialogOptions<bool> options;
        options.message = u"?"_s;
        auto answer
            = kShowConfirmationDialogWithReturn<bool>(u"Sobre a página"_s, std::move(options));
        QTRY_VERIFY(qobject_cast<ConfirmationDialog *>(topPanel(nav())));
        QTest::qWait(200); // time itself: several periods of the keeper
        QVERIFY(!page->numberField()->hasFocus());
        // Escape closes the dialog, after which the page claims the focus again by itself.
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(page->numberField()->hasFocus());
    }

    void selectionMode()
    {
        // Built with selection on and placed inside a dialog, the page gives the tapped table back
        // as the dialog's result instead of opening its order page.
        auto *page = new TablesPage(true);
        ConfirmationDialogOptions<TableModel> options;
        options.contentWidget = page;
        options.expandContentWidget = true;
        // With both action buttons off, the choice has to come from a tile.
        options.hasCancelAction = false;
        options.hasConfirmAction = false;
        auto picked
            = kShowConfirmationDialogWithReturn<TableModel>(u"Mesa Destino"_s, std::move(options));
        QTRY_VERIFY(!page->grid()->isLoading());
        QVERIFY(!page->joinButton()->isVisible());
        QVERIFY(!page->historyButton()->isVisible());
        // The history key still works there.
        m_root->pressKey(Qt::Key_F1);
        QTRY_VERIFY(topPanel(nav())->findChild<HistoryDialog *>());
        // The history lies over the selection dialog, so the top panel is now a different one. It
        // must be closed before the tiles below can be tapped.
        auto *history = qobject_cast<ConfirmationDialog *>(topPanel(nav()));
        m_root->clickOn(history->closeButton());
        QTRY_VERIFY(topPanel(nav())->findChild<TablesPage *>());
        // A free table is picked as well as any.
        m_root->clickOn(page->grid()->tileFor(4));
        const std::optional<TableModel> result = syncWait(std::move(picked));
        QVERIFY(result);
        QCOMPARE(result->number, qint64(4));
        QVERIFY(!orderPage());
    }

    void joinMarksAndCancel()
    {
        // Added before the page opens, so the first load already shows table 9 as busy and it can
        // be picked as a table to move.
        addOrder(5, u"009"_s, 20);
        TablesPage *page = tablesPage();
        m_root->pressKey(Qt::Key_F3);
        QVERIFY(page->joinMode());
        QCOMPARE(page->joinButton()->caption(), u"Escolha a Mesa de Destino - F3"_s);
        // A refused tap leaves the main table unset, so the next accepted tap still becomes the
        // destination.
        m_root->clickOn(page->grid()->tileFor(12)); // closing: refused
        QTRY_COMPARE(snackbarTitle(), u"Edição bloqueada"_s);
        QVERIFY(!joinTableNotifier().mainTable());
        // The first accepted pick is the destination and may be a free table; later picks are the
        // tables to move into it. The caption changes as soon as a destination exists.
        m_root->clickOn(page->grid()->tileFor(4));
        QCOMPARE(page->joinButton()->caption(), u"Finalizar junção - F3"_s);
        m_root->clickOn(page->grid()->tileFor(7));
        m_root->clickOn(page->grid()->tileFor(9));
        QCOMPARE(page->grid()->markFor(4)->accessibleName(), u"DESTINO"_s);
        QCOMPARE(page->grid()->markFor(7)->accessibleName(), u"MOVER"_s);
        QCOMPARE(page->grid()->markFor(9)->accessibleName(), u"MOVER"_s);
        m_root->clickOn(page->grid()->tileFor(7)); // a second tap takes it out
        QVERIFY(!page->grid()->markFor(7));
        QVERIFY(!orderPage()); // join taps open nothing

        // "Voltar" keeps everything; "Cancelar Junção" ends the join and reloads the grid.
        m_root->pressKey(Qt::Key_F3);
        QTRY_VERIFY(topPanel(nav())->findChild<QWidget *>(u"finishJoinContent"_s));
        QStringList sentences;
        // All texts of the dialog are collected, so that a failure prints what was shown. Table 7
        // was taken out by its second tap, which leaves only 9 in the sentence.
        for (const AppTextAtom *text : topPanel(nav())->findChildren<AppTextAtom *>())
            sentences.append(text->text());
        QVERIFY2(sentences.contains(u"As mesas 9 serão movidas para a mesa 4"_s),
            qPrintable(sentences.join(u" | "_s)));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!topPanel(nav())->findChild<QWidget *>(u"finishJoinContent"_s));
        QVERIFY(page->joinMode());
        QVERIFY(page->grid()->markFor(4));
        m_root->pressKey(Qt::Key_F3);
        QTRY_VERIFY(topPanel(nav())->findChild<QWidget *>(u"cancelJoinButton"_s));
        server().clearRequests();
        m_root->clickOn(topPanel(nav())->findChild<QWidget *>(u"cancelJoinButton"_s));
        QTRY_VERIFY(!page->joinMode());
        QVERIFY(!page->grid()->markFor(4));
        QVERIFY(!joinTableNotifier().mainTable());
        // Compares the whole log, so it proves both that the grid was reloaded once and that
        // cancelling posted nothing.
        QTRY_COMPARE(requestLines(),
            QStringList {
                u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=30&Skip=0"_s });
        QCOMPARE(page->joinButton()->caption(), u"Junção de mesas - F3"_s);
    }

    // The join marks stay inside their tiles all along their bob, their words on a dark ground
    // over the tiles' red: on a wide window and on a narrow one, whose tiles are lower.
    void marksInsideTheirTiles_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1600 wide") << QSize(1600, 900);
        QTest::newRow("1024 wide") << QSize(1024, 768);
    }

    void marksInsideTheirTiles()
    {
        QFETCH(QSize, window);
        // Replaces the window made by init() with one of the row's size. It must happen before the
        // page opens, because the grid is laid out for the window's width.
        m_root = std::make_unique<RootWindow>(true, window);
        TablesPage *page = tablesPage();
        page->onJoinButton();
        // Table 3 is picked first and gets the destination mark, table 7 the mark for moving, so
        // both kinds are measured.
        for (const qint64 number : { 3, 7 })
            page->pickForJoin(page->grid()->tileFor(number)->model());
        auto *bob = page->grid()->findChild<QVariantAnimation *>();
        QVERIFY(bob && bob->state() == QAbstractAnimation::Running);
        // Paused, the animation stands still while setCurrentTime() puts it at chosen points,
        // which makes the samples repeatable.
        bob->pause();
        QWidget *canvas = page->grid()->scrollArea()->widget();
        // The last sample stops one millisecond short, because the full duration already belongs
        // to the next loop or to the end of the animation.
        for (const int at : { 0, 375, 750, 1125, bob->duration() - 1 }) {
            bob->setCurrentTime(at);
            // Grabs the whole scrolled canvas, so tiles below the visible part are measured too,
            // in the same coordinates as the marks.
            const QImage shot = canvas->grab().toImage();
            for (const qint64 number : { 3, 7 }) {
                const QWidget *mark = page->grid()->markFor(number);
                const TableCardWidget *tile = page->grid()->tileFor(number);
                QVERIFY(mark && tile);
                const QRectF body = tile->body().translated(tile->pos());
                QVERIFY2(body.contains(QRectF(mark->geometry())),
                    qPrintable(u"%1 at %2 ms"_s.arg(mark->accessibleName()).arg(at)));
                // Three pixels in from the mark's left edge at half its height, to hit its ground
                // and not its words.
                const QPoint ground = mark->geometry().topLeft() + QPoint(3, mark->height() / 2);
                // The image is in device pixels, so the point is scaled: on a screen with ratio 2,
                // (10, 20) is read at (20, 40). The limit 0x50 is a grey of 80; the busy red
                // F34D4D has a grey of 134 and would fail, so a see-through mark is noticed.
                QVERIFY(qGray(shot.pixel(ground * shot.devicePixelRatio())) < 0x50);
            }
        }
    }

    void joinWithoutDestination()
    {
        TablesPage *page = tablesPage();
        m_root->clickOn(page->joinButton());
        QVERIFY(page->joinMode());
        server().clearRequests();
        // The second press would finish the join, but without a destination it only says so and
        // leaves the join running.
        m_root->clickOn(page->joinButton());
        QTRY_COMPARE(snackbarTitle(), u"Junção sem destino"_s);
        QVERIFY(!topPanel(nav())->findChild<QWidget *>(u"finishJoinContent"_s));
        QTest::qWait(50); // time itself: no request follows
        QCOMPARE(requestLines(u"POST"_s), QStringList {});
        QVERIFY(page->joinMode());
    }

    void failedJoinKeepsPicks()
    {
        TablesPage *page = tablesPage();
        // The refusal is prepared first; everything up to the confirmation runs as in a join that
        // succeeds.
        server().override(backoffice::Override::error(
            u"POST"_s, u"/vendas/venda/juncaoPedido"_s, 400, u"Recusada"_s));
        m_root->pressKey(Qt::Key_F3);
        m_root->clickOn(page->grid()->tileFor(7));
        // Table 7 was picked first and is the destination, 3 is the one to move. After the refusal
        // that destination must still be set, so the user can try again without picking anew.
        m_root->clickOn(page->grid()->tileFor(3));
        m_root->pressKey(Qt::Key_F3);
        QTRY_VERIFY(topPanel(nav())->findChild<QWidget *>(u"finishJoinContent"_s));
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(vn::test::errorDialog(nav()));
        QVERIFY(page->joinMode());
        QCOMPARE(joinTableNotifier().mainTable()->number, qint64(7));
        QVERIFY(!orderPage());
    }

    // --- The cards page ---

    void cardByNumber()
    {
        // Card 15 is already open on the server as order 1010, so the search goes directly to it
        // without the creation dialog.
        auto *page = openPage(new CardPage);
        QTRY_VERIFY(page->numberField()->hasFocus());
        type(u"15"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(orderPage());
        QCOMPARE(orderPage()->table().number, qint64(15));
        QCOMPARE(orderPage()->table().status, TableStatus::busy);
        QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1010));
    }

    void cardDialogOpens_data()
    {
        // "how" names the way in; a value other than "button" or "F2" is typed as a card number.
        // Only then does the dialog open with the number already filled in.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("number");
        QTest::newRow("number not open") << u"16"_s << u"16"_s;
        QTest::newRow("button") << u"button"_s << QString();
        QTest::newRow("hot key") << u"F2"_s << QString();
    }

    void cardDialogOpens()
    {
        QFETCH(QString, how);
        QFETCH(QString, number);
        auto *page = openPage(new CardPage);
        QTRY_VERIFY(page->numberField()->hasFocus());
        if (how == u"button") {
            m_root->clickOn(page->createButton());
        } else if (how == u"F2") {
            m_root->pressKey(Qt::Key_F2);
        } else {
            type(how);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        auto *content = topPanel(nav())->findChild<CreateCardContent *>();
        QCOMPARE(content->numberField()->text(), number);
        QTRY_VERIFY(content->numberField()->hasFocus());
        QCOMPARE(page->createButton()->caption(), u"Criar/Localizar - F2"_s);
        // The keypad lies 20 under the fields and takes the rest of the content.
        const QWidget *fields = content->customerField();
        const QRect keypad = content->keypad()->geometry();
        // QRect::bottom() is the last row inside the rectangle, so the gap needs the extra 1:
        // fields ending at row 99 and a keypad starting at 120 leave 20 free rows.
        QCOMPARE(keypad.top() - fields->geometry().bottom() - 1, 20);
        QCOMPARE(keypad.bottom(), content->height() - 1);
    }

    void fixedLayoutChecks_data()
    {
        // With 50 cards, 50 itself is accepted and 51 is not. Only the empty number brings up the
        // message about a missing number; 51 merely keeps the dialog open.
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("message");
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("above the total") << u"51"_s << false << false;
        QTest::newRow("the last card") << u"50"_s << true << false;
    }

    void fixedLayoutChecks()
    {
        QFETCH(QString, number);
        QFETCH(bool, closes);
        QFETCH(bool, message);
        // Both settings have to be stored before the page and its dialog are opened, since they
        // switch the numbering to a fixed set of cards.
        syncWait(Memory1::write(Keys::isFixedCardAmount, true));
        syncWait(Memory1::write(Keys::totalCards, 50));
        auto *page = openPage(new CardPage);
        m_root->pressKey(Qt::Key_F2);
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        auto *content = topPanel(nav())->findChild<CreateCardContent *>();
        // Entered through the dialog's own keypad, one click per digit, which also checks that its
        // keys reach the number field. The empty row clicks nothing.
        for (const QChar digit : number)
            m_root->clickOn(content->keypad()->key(QString(digit)));
        QCOMPARE(content->numberField()->text(), number);
        m_root->pressKey(Qt::Key_Return);
        if (closes) {
            QTRY_VERIFY(orderPage());
            QCOMPARE(orderPage()->table().number, qint64(50));
            return;
        }
        QTest::qWait(100); // time itself: the dialog stays, no order page opens
        QVERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        bool said = false;
        // The message is looked for among the labels of the floating layer, outside the dialog's
        // content.
        for (const QLabel *label : m_root->app().floatingLayer()->findChildren<QLabel *>())
            said = said || label->text() == u"Número de comanda necessário";
        QCOMPARE(said, message);
        QVERIFY(!orderPage());
        Q_UNUSED(page);
    }

    void cardCreation_data()
    {
        // A typed number needs one write, the POST of the order. Without one, the server first
        // gives out a number along with an order, and a PUT then fills in order 100.
        // clienteSemCadastro is true only where a customer name was typed.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("clienteNome");
        QTest::addColumn<bool>("unregistered");
        QTest::newRow("typed number, no customer")
            << u"77"_s << QString() << QStringList { u"POST /vendas/venda"_s }
            << u"CONSUMIDOR FINAL"_s << false;
        QTest::newRow("customer upper-cased")
            << u"78"_s << u"maria"_s << QStringList { u"POST /vendas/venda"_s } << u"MARIA"_s
            << true;
        QTest::newRow("number from the server")
            << QString() << QString()
            << QStringList { u"POST /mobile/gerarNumeroNovaComanda"_s, u"PUT /vendas/venda/100"_s }
            << u"CONSUMIDOR FINAL"_s << false;
    }

    void cardCreation()
    {
        QFETCH(QString, number);
        QFETCH(QString, customer);
        QFETCH(QStringList, writes);
        QFETCH(QString, clienteNome);
        QFETCH(bool, unregistered);
        openPage(new CardPage);
        m_root->pressKey(Qt::Key_F2);
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        auto *content = topPanel(nav())->findChild<CreateCardContent *>();
        QTRY_VERIFY(content->numberField()->hasFocus());
        type(number);
        // Moves the focus by hand, because type() follows it and would otherwise add the name to
        // the number field.
        content->customerField()->setFocus();
        type(customer);
        server().clearRequests();
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(orderPage());
        // Lists the POSTs first and the PUTs after them, so the result is ordered by method and
        // not by time. That matches the expected rows, where the PUT comes last.
        QStringList posted = requestLines(u"POST"_s) + requestLines(u"PUT"_s);
        // Requests about "movimento" are not part of creating the card and would disturb the
        // comparison.
        posted.removeIf([](const QString &l) { return l.contains(u"movimento"_s); });
        QCOMPARE(posted.mid(0, writes.size()), writes);
        // The customer's data travels in the last expected write: the POST if there is only one,
        // otherwise the PUT. Its path is the part after the blank, such as "/vendas/venda/100".
        const auto created = server().requestsTo(
            writes.size() == 1 ? u"POST"_s : u"PUT"_s, writes.last().section(u' ', 1));
        QCOMPARE(created.size(), 1);
        const Json body = created.first().json();
        QCOMPARE(body["clienteNome"], Json(clienteNome.toStdString()));
        QCOMPARE(body["clienteSemCadastro"], Json(unregistered));
        QCOMPARE(orderPage()->table().invoiceType, std::optional<int>(kCardType));
        QCOMPARE(orderPage()->table().status, TableStatus::busy);
    }

    // The server refuses a number already open elsewhere: that card opens.
    void cardAlreadyOpen()
    {
        openPage(new CardPage);
        m_root->pressKey(Qt::Key_F2);
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>()->numberField()->hasFocus());
        // Card 42 is open on the server as order 1011 before the test starts.
        type(u"42"_s);
        server().clearRequests();
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(orderPage());
        QCOMPARE(orderPage()->table().invoiceId(), std::optional<qint64>(1011));
        // The creation is tried first and the lookup follows only upon the refusal. Both must come
        // first in the log, before the requests of the order page.
        QCOMPARE(requestLines().mid(0, 2),
            (QStringList { u"POST /vendas/venda"_s,
                u"GET /vendas/venda?NumeroMesa=42&Situacao=1&TipoPedido=4&Sort=id:asc&Top=1"_s }));
    }

    // Any other refusal of the creation is shown; no order page opens.
    void cardCreationFailureIsShown()
    {
        openPage(new CardPage);
        // Set once the page is open, so it meets the creation request.
        server().override(backoffice::Override::text(
            u"POST"_s, u"/vendas/venda"_s, 500, u"Erro interno do servidor"_s, 1));
        m_root->pressKey(Qt::Key_F2);
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>()->numberField()->hasFocus());
        type(u"81"_s);
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(vn::test::errorDialog(nav()));
        QCOMPARE(vn::test::labelText(vn::test::errorDialog(nav()), u"errorTitle"_s),
            u"Não foi possivel criar a comanda"_s);
        QVERIFY(!orderPage());
        m_root->pressKey(Qt::Key_Escape); // "FECHAR"
        QTRY_VERIFY(!vn::test::errorDialog(nav()));
    }

    // The server gives no number for a new card: said, and nothing is created.
    void cardWithoutServerNumberIsShown()
    {
        openPage(new CardPage);
        // The request itself succeeds with status 200 but its list is empty, so the page has to
        // check the content and not just the status.
        server().override(backoffice::Override::json(u"POST"_s, u"/mobile/gerarNumeroNovaComanda"_s,
            200, Json { { "data", Json::array() } }));
        m_root->pressKey(Qt::Key_F2);
        QTRY_VERIFY(topPanel(nav())->findChild<CreateCardContent *>());
        server().clearRequests();
        // The number field is left empty, which is what makes the dialog ask the server for a
        // number.
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(snackbarTitle(), u"Não foi possivel criar a comanda"_s);
        QCOMPARE(qobject_cast<SnackbarCard *>(kSnackbarKey()->current())->message(),
            u"O servidor não informou o número da nova comanda."_s);
        // The only request is the one for a number: no PUT follows that would write an order
        // without one.
        QCOMPARE(requestLines(), QStringList { u"POST /mobile/gerarNumeroNovaComanda"_s });
        QVERIFY(!orderPage());
    }

    void cardJoinRefusesZeroTotal()
    {
        auto *page = openPage(new CardPage);
        // No total is given, so the order has no items and is worth zero. It is added after the
        // page has loaded and appears only through the notification below.
        const qint64 empty = addOrder(4, u"060"_s);
        Q_UNUSED(empty);
        updateStream().notify();
        QTRY_VERIFY(page->grid()->tileFor(60));
        m_root->pressKey(Qt::Key_F3);
        QCOMPARE(page->joinButton()->caption(), u"Escolha o Destino - F3"_s);
        // Card 15 becomes the destination, so the tap on 60 is a try to add a card to the join.
        // The refusal must leave the earlier pick and its mark untouched.
        m_root->clickOn(page->grid()->tileFor(15));
        m_root->clickOn(page->grid()->tileFor(60));
        QTRY_COMPARE(snackbarTitle(), u"Não foi possivel adicionar"_s);
        QVERIFY(!page->grid()->markFor(60));
        QVERIFY(page->grid()->markFor(15));
    }
};

// Supplies main() with the QApplication that the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestTablesPage)
#include "tst_tables_page.moc"
