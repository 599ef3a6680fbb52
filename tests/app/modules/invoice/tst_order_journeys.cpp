// The order page in the real terminal: the real start-up and main window against the back-office,
// the page opened for a slot as the tables page opens it, then keys on the window. Each journey
// asserts on the back-office's request log and on what the window shows.
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/startup/main_window.h"
#include "app/core/startup/portuguese_locale.h"
#include "app/core/startup/service_registry.h"
#include "app/core/startup/startup.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/data/product_repository.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"
#include "shared/store/box_store.h"
#include "support/backoffice_fixture.h"
#include "support/dialog_driver.h"
#include "support/sync_wait.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;

namespace {

QCoro::Task<void> seedStore(QString folder, QString baseUrl)
{
    initLocalStore(folder);
    co_await ClientMemory::write(ClientKeys::baseUrl, baseUrl);
    co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
    co_await ClientMemory::write(ClientKeys::senha, QStringLiteral("1234"));
    co_await ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo"));
    co_await Memory1::write(Keys::configured, true);
    // What the login leaves: the employee 3 of company 1 on account 1.
    co_await Memory1::write(Keys::companyId, qint64(1));
    co_await Memory1::write(Keys::employeeId, qint64(3));
    co_await Memory1::write(Keys::employeeIdAccountId, qint64(1));
    co_await localStore().closeAll();
}

} // namespace

class TstOrderJourneys : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::BackofficeFixture> m_backoffice;
    std::unique_ptr<QTemporaryDir> m_store;
    QPointer<MainWindow> m_window;
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_backoffice->server(); }
    Navigator &navigator() { return *kGlobalKeyNavigator(); }

    void press(Qt::Key key) { QTest::keyClick(m_window->windowHandle(), key); }

    // The requests since the page opened, as "METHOD path?query", token requests left out.
    QStringList log() const
    {
        QStringList lines;
        for (const auto &r : m_backoffice->server().requests()) {
            if (r.path != u"/autenticar")
                lines.append(
                    r.method + u' ' + r.path + (r.query.isEmpty() ? QString() : u'?' + r.query));
        }
        return lines;
    }

    // The order page of a slot, pushed as the tables page pushes it; waits for its order.
    bool openTable(qint64 number)
    {
        server().clearRequests();
        m_page = new InvoicePage(TableModel::free(number, kTableType), true);
        navigator().openPage(m_page, QStringLiteral("invoice"));
        return QTest::qWaitFor([this] {
            QWidget *focused = QApplication::focusWidget();
            return generalInvoiceNotifier().table && navigator().depth() == 2 && focused
                && (focused == m_page || m_page->isAncestorOf(focused));
        });
    }

    // Puts catalogue products in the pending list, as picking them does.
    void pick(qint64 productId, Decimal quantity = Decimal(1))
    {
        const std::optional<Produto> product
            = syncWait(ProductRepository::getProductById(productId));
        QVERIFY(product);
        localProducts().addProduct(*product, std::nullopt, quantity);
        invoiceProductNotifier().changeProductListTab(true);
    }

    std::optional<qint64> openOrderOf(qint64 table)
    {
        for (const Json &order : server().state().orcamentos) {
            if (backoffice::tableNumberOf(order) == table && order["tipoPedido"] == 5
                && order["situacao"] == 1 && order["cancelado"] != true)
                return order["id"].get<qint64>();
        }
        return std::nullopt;
    }

    ConfirmationDialog *dialog()
    {
        return qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(installPortugueseLocale(*qApp));
        QApplication::setQuitOnLastWindowClosed(false);
        m_backoffice = std::make_unique<test::BackofficeFixture>();
        QVERIFY2(m_backoffice->problem().isEmpty(), qPrintable(m_backoffice->problem()));
        InstallationSettings settings;
        settings.supervisorUser = QStringLiteral("supervisor");
        settings.supervisorPassword = QStringLiteral("1234");
        InstallationSettings::setCurrent(settings);
    }

    void init()
    {
        m_backoffice->reset();
        m_store = std::make_unique<QTemporaryDir>();
        qputenv(
            "VN_SECRET_KEY_FILE", m_store->filePath(QStringLiteral("secret.key")).toLocal8Bit());
        syncWait(seedStore(m_store->filePath(QStringLiteral("store")), m_backoffice->baseUrl()));
        m_window = syncWait(
            runApplication({ .storeFolder = m_store->filePath(QStringLiteral("store")) }));
        QVERIFY(m_window);
        if (!m_window->isSetUp()) {
            QSignalSpy ready(m_window.data(), &MainWindow::setUpFinished);
            QVERIFY(ready.wait(5000));
        }
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        globalNotifier().casasDecimaisQuantidade = 3;
    }

    void cleanup()
    {
        delete m_window.data();
        QTRY_VERIFY(!m_page);
        syncWait(localStore().closeAll());
        ServiceRegistry::instance().clear();
    }

    // J3: a free table, two items, F1: the order is created with the open cash movement, the
    // items follow, production is confirmed and the page closes.
    void sendClosesThePage()
    {
        QVERIFY(!openOrderOf(5));
        QVERIFY(openTable(5));
        QCOMPARE(log().first(), u"GET /vendas/venda?TipoPedido=5&NumeroMesa=5&Situacao=1"_qs);
        QVERIFY(log().contains(u"GET /estoque/grupoproduto"_qs));
        pick(201);
        pick(105, Decimal(3));
        QCOMPARE(m_page->panel()->currentTab(), 1);
        QCOMPARE(m_page->panel()->localProducts()->subTotalText(), u"Sub Total R$\u00A077,60"_qs);

        server().clearRequests();
        press(Qt::Key_F1);
        QTRY_VERIFY(!m_page);
        const std::optional<qint64> order = openOrderOf(5);
        QVERIFY(order);
        const QString id = QString::number(*order);
        // The writes in their order (the panel's reloads read in between).
        QStringList writes;
        for (const QString &line : log()) {
            if (!line.startsWith(u"GET ") || line.contains(u"movimentoAberto"))
                writes.append(line);
        }
        QCOMPARE(writes,
            (QStringList {
                u"GET /financeiro/movimento/movimentoAberto?EmpresaId=1&FuncionarioId=3&ContaCorrenteId=1"_qs,
                u"POST /vendas/venda"_qs, u"POST /vendas/venda/"_qs + id + u"/item"_qs,
                u"POST /vendas/venda/"_qs + id + u"/item"_qs,
                u"POST /vendas/venda/"_qs + id + u"/confirmarProducao?orcamentoId="_qs + id }));
        // The table is looked up before the order is created.
        QCOMPARE(log().first(), u"GET /vendas/venda?TipoPedido=5&NumeroMesa=5&Situacao=1"_qs);
        const Json created = server().requestsTo(u"POST"_qs, u"/vendas/venda"_qs).first().json();
        QCOMPARE(created["numeroMesa"], "005");
        QCOMPARE(created["situacao"], 1);
        QCOMPARE(created["clienteNome"], "CONSUMIDOR FINAL");
        const auto items = server().requestsTo(u"POST"_qs, u"/vendas/venda/"_qs + id + u"/item"_qs);
        QCOMPARE(items[0].json()["quantidade"], 1.0);
        QCOMPARE(items[1].json()["quantidade"], 3.0);
        // Back on the page that opened it, nothing pending.
        QCOMPARE(navigator().depth(), 1);
        QVERIFY(localProducts().productList.isEmpty());
        QVERIFY(!generalInvoiceNotifier().table);
    }

    // F2 sends and stays, with the sent list ("Histórico") shown and holding the items.
    void sendAndStayShowsHistory()
    {
        QVERIFY(openTable(3));
        pick(101);
        pick(102);
        server().clearRequests();
        press(Qt::Key_F2);
        QTRY_COMPARE(
            server().requestsTo(u"POST"_qs, u"/vendas/venda/1001/confirmarProducao"_qs).size(), 1);
        QTRY_COMPARE(navigator().depth(), 2);
        QVERIFY(m_page);
        QVERIFY(server().requestsTo(u"POST"_qs, u"/vendas/venda"_qs).isEmpty());
        QCOMPARE(server().requestsTo(u"POST"_qs, u"/vendas/venda/1001/item"_qs).size(), 2);
        QCOMPARE(m_page->panel()->currentTab(), 0);
        QTRY_VERIFY(!m_page->panel()->switcher()->currentState()); // "Histórico" highlighted
        QVERIFY(m_page->panel()->historyProducts()->isVisible());
        QTRY_COMPARE(m_page->panel()->historyProducts()->tiles().size(), 3);
        QVERIFY(m_page->panel()->localProducts()->tiles().isEmpty());
    }

    // F3 asks "Limpar Itens?"; Enter empties the pending list; nothing reaches the server.
    void clearWithConfirmation()
    {
        QVERIFY(openTable(3));
        pick(101);
        pick(102);
        server().clearRequests();
        press(Qt::Key_F3);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Limpar Itens?"_qs);
        QVERIFY(dialog()->isVisible());
        press(Qt::Key_Return);
        QTRY_COMPARE(navigator().depth(), 2);
        QVERIFY(localProducts().productList.isEmpty());
        QTRY_VERIFY(m_page->panel()->localProducts()->tiles().isEmpty());
        QVERIFY(server().requestsTo(u"POST"_qs, u"/vendas/venda/1001/item"_qs).isEmpty());
    }

    // Escape with items pending asks "Sair da Mesa?"; confirmed, the page closes and the grids
    // are told to reload; nothing is sent.
    void escapeLeaves()
    {
        QVERIFY(openTable(40));
        pick(101);
        server().clearRequests();
        press(Qt::Key_Escape);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Sair da Mesa?"_qs);
        QCOMPARE(dialog()->setup().message,
            u"A mesa atual possui 1 produtos, ao sair os itens serão perdido."_qs);
        press(Qt::Key_Return);
        QTRY_VERIFY(!m_page);
        QCOMPARE(navigator().depth(), 1);
        QVERIFY(log().filter(u"POST"_qs).isEmpty());
        QVERIFY(!openOrderOf(40));
    }

    // J3's variant: an item answered 401 shows the red snackbar; the items stay pending.
    void refusedItemStaysPending()
    {
        QVERIFY(openTable(3));
        server().override(backoffice::Override::text(
            u"POST"_qs, u"/vendas/venda/1001/item"_qs, 401, u"negado"_qs));
        pick(101);
        press(Qt::Key_F1);
        QTRY_VERIFY(qobject_cast<SnackbarCard *>(kSnackbarKey()->current()));
        auto *card = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QCOMPARE(card->kind(), SnackbarKind::Failure);
        QCOMPARE(card->message(), u"Usuário sem permissão para adicionar itens modificados"_qs);
        QVERIFY(card->isVisible());
        QTRY_COMPARE(navigator().depth(), 2);
        QCOMPARE(localProducts().productList.size(), 1);
    }
};

QTEST_MAIN(TstOrderJourneys)
#include "tst_order_journeys.moc"
