#include "app/bootstrap/main_window.h"
#include "app/core/hub/scale_link.h"
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/streams/update_stream.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/default_dialogs.h"
#include "app/modules/configuration/components/configuration_balance_section.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/configuration/controller/configuration_controller.h"
#include "app/modules/home/home_page.h"
#include "app/modules/home/services/home_badge_service.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app/modules/login/controller/login_controller.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/models/table_notifiers.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/toggle_button_atom.h"
#include "scalehub/scale_hub.h"
#include "shared/core/detach.h"
#include "shared/data/client_memory.h"
#include "support/recording_printing.h"
#include "support/sync_wait.h"
#include "support/terminal_fixture.h"

#include <QCoro/QCoroTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vn::test::Installation;
using vn::test::syncWait;

namespace {

// A counter whose answers come after the given delays, in call order; a negative count fails.
struct ScriptedCounter
{
    QList<std::pair<int, std::chrono::milliseconds>> answers;
    int calls = 0;
    int answered = 0; // counts that came back (or failed)

    static QCoro::Task<int> answer(int count, std::chrono::milliseconds after, int *answered)
    {
        co_await QCoro::sleepFor(after);
        ++*answered;
        if (count < 0)
            throw vn::Error(u"sem conexão"_s);
        co_return count;
    }
    QCoro::Task<int> operator()()
    {
        const auto [count, after] = answers.value(calls++, { 0, 0ms });
        return answer(count, after, &answered);
    }
};

backoffice::Json configuration(bool tables, bool cards, int startTab)
{
    return backoffice::Json::parse(
        QStringLiteral(
            R"({"data":[{"empresaId":1,"habilitarControlePedido":true,"vendaHabilitarMesa":%1,)"
            R"("vendaHabilitarComanda":%2,"vendaHabilitarFicha":false,"casasDecimaisValor":"2",)"
            R"("casasDecimaisQuantidade":"3","tipoControlePedido":%3,"clientePadrao":{"id":1}}]})")
            .arg(tables ? u"true"_s : u"false"_s, cards ? u"true"_s : u"false"_s,
                QString::number(startTab))
            .toStdString());
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::TerminalFixture> m_terminal;
    vn::test::TerminalFixture &t() { return *m_terminal; }

    HomePage *home()
    {
        return qobject_cast<HomePage *>(t().navigator().stack().value(0)->widget());
    }

    ConfigurationsDrawer *drawer() { return qobject_cast<ConfigurationsDrawer *>(t().topWidget()); }

    // The drawer's widget named `name`, scrolled into view as a person scrolls its body.
    QWidget *inDrawer(const QString &name)
    {
        ConfigurationsDrawer *d = drawer();
        if (!d)
            return nullptr;
        for (QWidget *w : d->findChildren<QWidget *>()) {
            if (w->accessibleName() == name && w->isVisibleTo(d)) {
                d->bodyScroll()->ensureWidgetVisible(w);
                return w;
            }
        }
        return nullptr;
    }
    // Clicks it once nothing lies over it (a snackbar, an overlay message).
    bool clickInDrawer(const QString &name) { return inDrawer(name) && t().click(name, drawer()); }
    void typeInDrawer(const QString &name, const QString &text)
    {
        QWidget *field = inDrawer(name);
        QVERIFY(field);
        t().clickOn(field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        t().type(text);
    }
    int tableTiles()
    {
        return home() && home()->currentPage()
            ? int(home()->currentPage()->findChildren<TableCardWidget *>().size())
            : 0;
    }

    void loggedIn(const QString &code = u"1111"_s)
    {
        QVERIFY(t().start(Installation::Configured));
        QVERIFY(t().loginWithKeypad(code));
        QVERIFY(home());
    }

private slots:
    void initTestCase()
    {
        LoginController::setStepDelay(10ms);
        HomePage::setTimings(20ms, 60s);
        m_terminal = std::make_unique<vn::test::TerminalFixture>();
    }
    void cleanupTestCase() { m_terminal.reset(); }
    void cleanup()
    {
        localProducts().clearProductList();
        joinTableNotifier().clearState();
    }

    // The header after a login: company tag and name, the employee, the three tab buttons with
    // the server's start tab selected, the badges asked for and the refresh button.
    void afterLogin()
    {
        loggedIn();
        HomePage *h = home();
        QCOMPARE(h->presentTabs(), QList<int>({ 1, 2, 4 }));
        QCOMPARE(h->currentBody(), std::optional<int>(1));
        QVERIFY(h->tabButton(1)->isSelected());
        QVERIFY(!h->tabButton(4)->isSelected());
        QVERIFY(t().find(u"VATRO NESTO RESTAURANTE LTDA"_s));
        QVERIFY(t().find(u"V"_s));
        QVERIFY(t().waitForText(u"JOÃO PEREIRA"_s));
        QVERIFY(h->refreshButton()->isVisible());
        QVERIFY(t().waitForRequest(u"GET"_s, u"/v2/vendas/venda"_s));
        QTRY_VERIFY(h->tablesBadge()->badgeText().has_value());
        QTRY_VERIFY(h->cardsBadge()->badgeText().has_value());
        const QStringList lines = t().requestLines();
        QVERIFY(lines.contains(
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=5&Sort=id:asc&Top=99999&Skip=0"_s));
        QVERIFY(lines.contains(
            u"GET /v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=99999"_s));
    }

    // The header's company, tab buttons and settings spread over the width, and wrap onto new
    // rows, 10 apart, when the window is too narrow for one.
    void headerWrapsWhenNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("wide") << 1600 << false;
        QTest::newRow("narrow") << 640 << true;
    }
    void headerWrapsWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, wrapped);
        loggedIn();
        t().window()->resize(width, 800);
        QWidget *header = home()->header();
        QTRY_COMPARE(header->width(), home()->width() - 32);
        const QList<QWidget *> items { header->findChild<QWidget *>(u"companyBlock"_s),
            header->findChild<QWidget *>(u"tabButtons"_s),
            static_cast<QWidget *>(home()->settingsButton()) };
        // The rows, top to bottom: [top, bottom) of each.
        QList<std::pair<int, int>> rows;
        for (const QWidget *item : items) {
            QVERIFY(item->isVisible());
            QVERIFY2(item->geometry().right() < header->width(), qPrintable(item->objectName()));
            const int top = item->y(), bottom = item->y() + item->height();
            if (!rows.isEmpty() && top < rows.last().second)
                rows.last() = { qMin(rows.last().first, top), qMax(rows.last().second, bottom) };
            else
                rows.append({ top, bottom });
        }
        QCOMPARE(rows.size() > 1, wrapped);
        for (qsizetype i = 1; i < rows.size(); ++i)
            QCOMPARE(rows[i].first - rows[i - 1].second, 10);
        QCOMPARE(items.first()->x(), 0);
        if (!wrapped)
            QCOMPARE(items.last()->geometry().right(), header->width() - 1);
    }

    // The last tile of the grid, scrolled into sight, lies clear of the refresh button; while a
    // snackbar shows, the page, its grid and the refresh button end above it.
    void floatingPartsCoverNoTile()
    {
        loggedIn();
        HomePage *h = home();
        auto *grid = h->currentPage()->findChild<SlotsGrid *>();
        QVERIFY(grid);
        QTRY_VERIFY(!grid->isLoading() && grid->tiles().size() > 6);
        const auto inWindow = [](const QWidget *w) {
            return QRect(w->mapTo(w->window(), QPoint()), w->size());
        };
        const auto lastTile = [grid] {
            QScrollBar *bar = grid->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            const TableCardWidget *tile = grid->tiles().constLast();
            return tile->body().toRect().translated(tile->mapTo(tile->window(), QPoint()));
        };
        QVERIFY(grid->scrollArea()->verticalScrollBar()->maximum() > 0);
        QRect tile = lastTile();
        QVERIFY(inWindow(grid->scrollArea()->viewport()).contains(tile));
        QVERIFY(!tile.intersects(inWindow(h->refreshButton())));

        kDefaultSnackBar(SnackbarKind::Warning, u"Mesa Aberta"_s,
            u"A mesa esta vazia, e não pode ser fechada"_s, 30);
        QWidget *snackbar = kSnackbarKey()->current();
        QVERIFY(snackbar);
        QTRY_VERIFY(snackbar->isVisible());
        const QRect covered = inWindow(snackbar);
        QTRY_VERIFY(!inWindow(h->refreshButton()).intersects(covered));
        tile = lastTile();
        QVERIFY(!tile.intersects(covered));
        QVERIFY(inWindow(grid->scrollArea()->viewport()).contains(tile));
        QVERIFY(!tile.intersects(inWindow(h->refreshButton())));
        kSnackbarKey()->clear();
    }

    // The countdown runs from the delay minus one down to 0 and starts again; "Atualizar" makes
    // the next tick show the delay minus one and tells the grids to reload.
    void countdownAndRefresh()
    {
        // Seconds of 200 ms: room for the click between two ticks.
        HomePage::setTimings(200ms, 60s);
        const auto restore = qScopeGuard([] { HomePage::setTimings(20ms, 60s); });
        QVERIFY(t().start(Installation::Configured));
        syncWait(Memory1::write(Keys::updateDelay, 5));
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        HomePage *h = home();
        QTRY_COMPARE(h->countdown(), 4);
        QTRY_COMPARE(h->countdown(), 0);
        QTRY_COMPARE(h->countdown(), 4);
        // The count is read when the grids are told to reload: a tick may already follow
        // within the click's own event processing.
        QList<int> countAtRefresh;
        const QMetaObject::Connection probe = connect(&updateStream(), &UpdateStream::stream, this,
            [&] { countAtRefresh << h->countdown(); });
        QVERIFY(t().click(u"Atualizar"_s));
        disconnect(probe);
        QCOMPARE(countAtRefresh, QList<int> { 0 });
        QTRY_COMPARE(h->countdown(), 4);
    }

    // Presses within 300 ms: only the last one counts. The counter tab embeds the order page and
    // has no refresh button; the chosen tab is kept for the next home page of the run.
    void tabSwitching()
    {
        loggedIn();
        HomePage *h = home();
        QVERIFY(t().click(u"Comandas"_s));
        QVERIFY(t().click(u"Balcão"_s));
        QTRY_COMPARE(h->currentBody(), std::optional<int>(4));
        QVERIFY(qobject_cast<InvoicePage *>(h->currentPage()));
        QVERIFY(!h->refreshButton()->isVisible());
        QVERIFY(h->tabButton(4)->isSelected() && !h->tabButton(2)->isSelected());
        QCOMPARE(globalNotifier().homeBody, std::optional<int>(4));
        t().navigator().replaceAllNamed(u"/home/"_s);
        QTRY_VERIFY(home() && home() != h);
        QCOMPARE(home()->currentBody(), std::optional<int>(4));
    }

    // Leaving the counter with pending items asks first: cancelling keeps the tab and the items.
    void discardPendingItems()
    {
        loggedIn();
        QVERIFY(t().click(u"Balcão"_s));
        QTRY_COMPARE(home()->currentBody(), std::optional<int>(4));
        localProducts().addProduct(
            Produto { .id = 1, .descricao = u"X"_s }, std::nullopt, Decimal(1));
        QVERIFY(t().click(u"Mesas"_s));
        QVERIFY(t().waitForText(u"Descartar itens"_s));
        t().press(Qt::Key_Escape);
        QTRY_VERIFY(!t().find(u"Descartar itens"_s));
        QCOMPARE(home()->currentBody(), std::optional<int>(4));
        QCOMPARE(localProducts().productList().size(), 1);
        QVERIFY(t().click(u"Mesas"_s));
        QVERIFY(t().waitForText(u"Descartar itens"_s));
        t().press(Qt::Key_Return);
        QTRY_COMPARE(home()->currentBody(), std::optional<int>(1));
        QVERIFY(localProducts().productList().isEmpty());
    }

    // A join in progress on the tables page is asked about when leaving for the cards, not when
    // pressing "Mesas".
    void joinInProgress()
    {
        loggedIn();
        joinTableNotifier().setMainTable(TableModel::free(4, 5));
        QVERIFY(t().click(u"Mesas"_s));
        QTest::qWait(400); // time itself: nothing is asked
        QCOMPARE(t().topRoute(), u"/home/"_s);
        QVERIFY(t().click(u"Comandas"_s));
        QVERIFY(t().waitForText(u"Junção ativa"_s));
        t().press(Qt::Key_Return);
        QTRY_COMPARE(home()->currentBody(), std::optional<int>(2));
        QVERIFY(!joinTableNotifier().mainTable());
    }

    void startTab_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<std::optional<int>>("body");
        QTest::addColumn<bool>("counterShown");
        QTest::addColumn<bool>("refreshShown");
        QTest::newRow("counter code") << 2 << std::optional<int>(4) << true << false;
        QTest::newRow("tables code, no tables") << 5 << std::optional<int>(1) << false << true;
    }
    // Only the counter enabled: one button "Balcão"; the start tab of another module leaves the
    // body empty and no button selected.
    void startTab()
    {
        QFETCH(int, code);
        QVERIFY(t().start(Installation::Configured));
        t().server().override(backoffice::Override::json(
            u"GET"_s, u"/sistema/configuracao"_s, 200, configuration(false, false, code)));
        QVERIFY(t().loginWithKeypad(u"1111"_s));
        HomePage *h = home();
        QCOMPARE(h->presentTabs(), QList<int>({ 4 }));
        QTEST(h->currentBody(), "body");
        QTEST(qobject_cast<InvoicePage *>(h->currentPage()) != nullptr, "counterShown");
        QTEST(h->refreshButton()->isVisible(), "refreshShown");
        QCOMPARE(h->tabButton(4)->isSelected(), code == 2);
    }

    // The settings from the home page's "Configurações", as a person goes through them: the number
    // of tables saved (the grid follows), duplicate hot keys refused, a default printer chosen
    // (stored at once), the scale tested against a running hub (the first test succeeds), and
    // "Desconectar" back to the login page, unsaved edits dropped.
    void settingsJourney()
    {
        HubOptions quick;
        quick.reconnectDelays = {};
        scaleLink().setHubOptions(quick);
        scalehub::ScaleHub hub;
        QVERIFY(hub.listen() != 0);
        loggedIn();
        vn::test::RecordingPrintingScope printing; // the system's printers, after the start-up
        printing->installed = { u"Caixa"_s, u"Cozinha"_s };
        QTRY_COMPARE(tableTiles(), 30);

        QVERIFY(t().click(u"Configurações"_s));
        QTRY_VERIFY(drawer() && drawer()->controller()->isLoaded());
        typeInDrawer(u"N. de Mesas"_s, u"40"_s);
        QVERIFY(t().waitForText(u"Alterações não salvas!"_s));
        QVERIFY(clickInDrawer(u"Salvar"_s));
        QVERIFY(t().waitForText(u"Configurações Salvas"_s));
        QVERIFY(t().click(u"Configurações Salvas"_s)); // a tap clears it
        QVERIFY(t().waitForRoute(u"/home/"_s));
        QTRY_COMPARE(tableTiles(), 40);
        QCOMPARE(t().read(Keys::totalTables), BoxValue(40));

        QVERIFY(t().click(u"Configurações"_s));
        QTRY_VERIFY(drawer() && drawer()->controller()->isLoaded());
        ConfigurationsDrawer *d = drawer();
        QVERIFY(!t().find(u"Alterações não salvas!"_s));
        QVERIFY(clickInDrawer(u"Orçamento-finalizar orçamento"_s));
        QVERIFY(t().waitForText(u"Nova Tecla: Pressione uma tecla"_s));
        t().press(Qt::Key_F5);
        t().press(Qt::Key_Return);
        QTRY_COMPARE(t().topWidget(), d);
        QCOMPARE(d->controller()->sameKeyCount(Keyboard::finishInvoice), 2);
        QCOMPARE(d->controller()->sameKeyCount(Keyboard::directFinish), 2);
        QVERIFY(clickInDrawer(u"Salvar"_s));
        QVERIFY(t().waitForText(u"Não é possível salvar as atalhos duplicados"_s));
        QCOMPARE(t().topWidget(), d);

        QVERIFY(clickInDrawer(u"Alterar Padrão"_s));
        QVERIFY(t().waitForText(u"Alterar Impressora Padrao"_s));
        QVERIFY(t().click(u"Cozinha"_s));
        QTRY_COMPARE(t().read(Keys::defaultPrinter), BoxValue(u"Cozinha"_s));
        QTRY_COMPARE(t().topWidget(), d);

        typeInDrawer(u"IP balança"_s, u"http://127.0.0.1:%1"_s.arg(hub.port()));
        QVERIFY(clickInDrawer(u"Testar Conexão"_s));
        QVERIFY(t().waitForText(u"Conexão feita com sucesso"_s));
        QVERIFY(scaleLink().connection() && scaleLink().connection()->isConnected());
        QTRY_COMPARE(hub.count(u"invocation"_s), 1);
        // The message lies over the footer until it goes, two seconds after it came.
        QTRY_VERIFY_WITH_TIMEOUT(!t().find(u"Conexão feita com sucesso"_s), 3000);

        QVERIFY(clickInDrawer(u"Desconectar"_s));
        QVERIFY(t().waitForRoute(u"/login/"_s));
        QCOMPARE(t().navigator().depth(), 1);
        QVERIFY(!globalNotifier().hasChangesOnConfig);
        QCOMPARE(syncWait(ClientMemory::read(ClientKeys::usuario)),
            std::optional<QString>(u"SUPERVISOR"_s));
        scaleLink().stop();
    }

    // Only the newest count sets the badge; a failure keeps the text; none before the first.
    void badgeCounts()
    {
        ScriptedCounter counter;
        counter.answers = { { 7, 80ms }, { 3, 10ms }, { -1, 0ms }, { 5, 0ms } };
        OpenOrdersBadgeService badge(std::ref(counter), 1h);
        QVERIFY(!badge.badgeText());
        QSignalSpy published(&badge, &OpenOrdersBadgeService::published);
        vn::detach(badge._updateCount()); // a second count while the first is still out
        QTRY_COMPARE(badge.badgeText(), std::optional<QString>(u"3"_s));
        QTRY_COMPARE(counter.answered, 2);
        QCOMPARE(badge.badgeText(), std::optional<QString>(u"3"_s)); // the late 7 is dropped
        QTest::ignoreMessage(QtDebugMsg, "[] >> sem conexão");
        vn::detach(badge._updateCount());
        QTRY_COMPARE(counter.answered, 3);
        QCOMPARE(badge.badgeText(), std::optional<QString>(u"3"_s));
        vn::detach(badge._updateCount());
        QTRY_COMPARE(badge.badgeText(), std::optional<QString>(u"5"_s));
        QCOMPARE(published.size(), 2);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
