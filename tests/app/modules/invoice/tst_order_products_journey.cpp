// A table's order as a person takes it, in the real main window against the back-office and the
// scale hub: a product by its number, a multiplied product from the grid by keys, a product with an
// additional, a product weighed through the converter, then the send.
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/startup/main_window.h"
#include "app/core/startup/portuguese_locale.h"
#include "app/core/startup/startup.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/modules/invoice/components/addtionals_dialog_content.h"
#include "app/modules/invoice/components/price_converter_dialog.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/notfiers/invoice_nofitiers.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "scalehub/scale_hub.h"
#include "shared/core/installation_settings.h"
#include "shared/data/client_memory.h"
#include "support/backoffice_fixture.h"
#include "support/dialog_driver.h"
#include "support/sync_wait.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vn;
using namespace Qt::StringLiterals;

using vn::test::syncWait;

namespace {

QCoro::Task<void> seed(QString backoffice, quint16 hubPort)
{
    co_await ClientMemory::write(ClientKeys::baseUrl, backoffice);
    co_await ClientMemory::write(ClientKeys::usuario, QStringLiteral("SUPERVISOR"));
    co_await ClientMemory::write(ClientKeys::senha, QStringLiteral("1234"));
    co_await ClientMemory::write(ClientKeys::conta, QStringLiteral("vatro_demo"));
    co_await Memory1::write(Keys::configured, true);
    co_await Memory1::write(Keys::companyId, qint64(1));
    co_await Memory1::write(Keys::employeeId, qint64(3));
    co_await Memory1::write(Keys::employeeIdAccountId, qint64(1));
    co_await Memory1::write(
        Keys::balanceConnectionUrl, QStringLiteral("http://127.0.0.1:%1").arg(hubPort));
}

} // namespace

class TstOrderProductsJourney : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<test::BackofficeFixture> m_backoffice;
    scalehub::ScaleHub m_hub;
    MainWindow *m_window = nullptr;

    backoffice::Server &server() { return m_backoffice->server(); }
    Navigator &nav() { return *kGlobalKeyNavigator(); }

    void press(Qt::Key key) { QTest::keyClick(m_window->windowHandle(), key); }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window->windowHandle(), c.toLatin1());
    }
    void clickOn(QWidget *w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_window->windowHandle(), button, {}, w->mapTo(m_window, at));
    }
    template<typename T> T *dialogContent()
    {
        QWidget *panel = test::topPanel(nav());
        return panel ? panel->findChild<T *>() : nullptr;
    }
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
        QVERIFY(installPortugueseLocale(*qApp));
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("VN_SECRET_KEY_FILE", m_dir.filePath(u"secret.key"_s).toLocal8Bit());
        InstallationSettings settings;
        settings.supervisorUser = u"supervisor"_s;
        settings.supervisorPassword = u"1234"_s;
        InstallationSettings::setCurrent(settings);
        m_backoffice = std::make_unique<test::BackofficeFixture>();
        QVERIFY(m_hub.listen() != 0);

        const QString folder = m_dir.filePath(u"store"_s);
        initLocalStore(folder);
        syncWait(seed(m_backoffice->baseUrl(), m_hub.port()));
        syncWait(localStore().closeAll());
        m_window = syncWait(runApplication({ .storeFolder = folder }));
        QVERIFY(m_window);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        globalNotifier().casasDecimaisQuantidade = 3;
    }

    void cleanupTestCase()
    {
        delete m_window;
        syncWait(localStore().closeAll());
    }

    void aTableOrderWithScaleAndAdditionals()
    {
        // The tables page opens the order page of free table 5.
        server().clearRequests();
        auto *page = new InvoicePage(TableModel::free(5, kTableType), true);
        nav().openPage(page, u"invoice"_s);
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        QTRY_COMPARE(m_hub.clientCount(), 1);
        ProductsSection *products = page->productsSection();
        QTRY_COMPARE(products->areaState(), u"grid"_s);
        QVERIFY(
            sent(u"GET"_s, u"/vendas/venda"_s).contains(u"TipoPedido=5&NumeroMesa=5&Situacao=1"_s));

        // A product by its number.
        type(u"101"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList.size(), 1);
        QCOMPARE(InvoiceController::searchController().text(), QString());
        QVERIFY(sent(u"GET"_s, u"/v2/estoque/produto"_s).contains(u"inativo=false&Id=101"_s));
        QCOMPARE(
            sent(u"GET"_s, u"/estoque/produto/101/produtoadicional/getAdicionaisProduto"_s).size(),
            1);
        QVERIFY(invoiceProductNotifier().pendingTab);

        // Three of the first product of the grid, by keys.
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        type(u"3*"_s);
        QCOMPARE(InvoiceController::searchController().text(), QString());
        QTRY_COMPARE(products->areaState(), u"grid"_s);
        press(Qt::Key_Down);
        QVERIFY(InvoiceController::productsFocusNode().hasFocus());
        QCOMPARE(productSelectionNotifier().selectedIndex, 0);
        const Produto first = products->model()->products().first();
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList.size(), 2);
        QCOMPARE(localProducts().productList.at(1).product.id, first.id);
        QCOMPARE(localProducts().productList.at(1).quantity, Decimal(3));

        // The executive plate with one extra rice, by a click on its tile.
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        int plate = -1;
        for (int i = 0; i < products->model()->rowCount(); ++i) {
            if (products->model()->products().at(i).id == 201)
                plate = i;
        }
        QVERIFY(plate >= 0);
        products->grid()->scrollToRow(plate);
        clickOn(products->grid()->viewport(), products->grid()->cellRect(plate).center());
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>()
            && dialogContent<AddtionalsDialogContent>()->hasFocus());
        press(Qt::Key_Right);
        QTRY_COMPARE(dialogContent<AddtionalsDialogContent>()->quantityAt(0), Decimal(1));
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList.size(), 3);
        QCOMPARE(localProducts().productList.at(2).additionals->size(), 1);

        // Cheese by the kilo, weighed on the scale through the converter.
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        type(u"205"_s);
        press(Qt::Key_Return);
        QTRY_VERIFY(dialogContent<PriceConverterDialog>());
        auto *converter = dialogContent<PriceConverterDialog>();
        QCOMPARE(InvoiceController::amountController().text(), u"1,000"_s);
        QCOMPARE(converter->totalController()->text(), u"39,90"_s);
        QVERIFY(converter->weighButton());
        QTRY_VERIFY(converter->amountField()->hasFocus());
        press(Qt::Key_F1);
        QTRY_COMPARE(InvoiceController::amountController().text(), u"0,735"_s);
        QCOMPARE(converter->totalController()->text(), u"29,33"_s);
        press(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList.size(), 4);
        QCOMPARE(localProducts().productList.at(3).quantity, *Decimal::parse(u"0.735"));
        QCOMPARE(m_hub.count(u"invocation"_s), 1);
        QCOMPARE(m_hub.events().at(2).kind, u"handshake"_s);

        // F1 sends everything and leaves the page.
        QTRY_VERIFY(InvoiceController::searchFocusNode().hasFocus());
        press(Qt::Key_F1);
        QTRY_COMPARE(sent(u"POST"_s, u"/vendas/venda"_s).size(), 1);
        QPointer<InvoicePage> alive(page);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 10000);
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
        QCOMPARE(server()
                     .requestsTo(u"POST"_s,
                         u"/vendas/venda/%1/confirmarProducao"_s.arg(
                             items.at(0)["orcamentoId"].get<qint64>()))
                     .size(),
            1);
        // The page closed: the scale link went with it.
        QTRY_COMPARE(m_hub.clientCount(), 0);
        QVERIFY(localProducts().productList.isEmpty());
    }
};

QTEST_MAIN(TstOrderProductsJourney)
#include "tst_order_products_journey.moc"
