// Parked counter orders on the counter sale's order page, against the back-office: parking the
// open counter sale and resuming one from "Selecionar orçamento".
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "support/dialog_driver.h"
#include "support/order_seed.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;
using namespace Qt::StringLiterals;

class TestParkedOrders : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    std::unique_ptr<vn::test::RootWindow> m_root;
    QPointer<InvoicePage> m_page;

    backoffice::Server &server() { return m_fixture->server(); }
    vn::Navigator &nav() const { return m_root->navigator(); }

    QString topTitle() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        return dialog ? dialog->setup().title : QString();
    }

    static std::optional<qint64> storedCounterSale()
    {
        return syncWait(Memory1::read(Keys::currentFastCashId)).as<qint64>();
    }

    // The counter sale's page as the home page embeds it, with its order loaded.
    bool openCounterSale()
    {
        m_page = new InvoicePage(TableModel::freshCounterSale(), false);
        nav().openPage(m_page, u"invoice"_s);
        return QTest::qWaitFor([] { return generalInvoiceNotifier().table.has_value(); }, 5000)
            && QTest::qWaitFor([this] {
                   QWidget *focused = QApplication::focusWidget();
                   return focused && (focused == m_page || m_page->isAncestorOf(focused));
               });
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        InvoicePage::setFocusKeeperDelay(std::chrono::milliseconds(20));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
    }

    void init()
    {
        m_fixture->reset();
        m_root = std::make_unique<vn::test::RootWindow>(true, QSize(1280, 800));
        syncWait(Memory1::write(Keys::companyId, 1));
        syncWait(Memory1::write(Keys::employeeId, 7));
        syncWait(Memory1::remove(Keys::currentFastCashId));
    }

    void cleanup()
    {
        m_root.reset();
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
    }

    // F8 on a counter sale with an order asks, then forgets the stored counter sale and shows a
    // fresh one; the pending items stay for the next sale.
    void parking()
    {
        syncWait(Memory1::write(Keys::currentFastCashId, 1020));
        QVERIFY(openCounterSale());
        QTRY_VERIFY(generalInvoiceNotifier().table->hasInvoice());
        QCOMPARE(generalInvoiceNotifier().table->number, 1020);
        localProducts().addProduct(Produto { .id = 12, .descricao = u"SUCO"_s, .valorVenda = 8.0 },
            std::nullopt, Decimal::fromUnits(1));

        m_root->pressKey(Qt::Key_F8);
        QTRY_COMPARE(topTitle(), u"Estacionar balcão?"_s);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(nav().top()->widget(), m_page.data());
        QCOMPARE(storedCounterSale(), std::optional<qint64>(1020));

        m_root->pressKey(Qt::Key_F8);
        QTRY_COMPARE(topTitle(), u"Estacionar balcão?"_s);
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!generalInvoiceNotifier().table->hasInvoice());
        QCOMPARE(generalInvoiceNotifier().table->number, 0);
        QCOMPARE(generalInvoiceNotifier().table->status, TableStatus::open);
        QVERIFY(!storedCounterSale());
        QCOMPARE(localProducts().productList.size(), 1);
        // The parked order stays on the server, in progress.
        QCOMPARE((*server().state().orcamento(1020))["situacao"], Json(1));

        // Without an order F8 does nothing.
        m_root->pressKey(Qt::Key_F8);
        QTest::qWait(50);
        QCOMPARE(nav().top()->widget(), m_page.data());
    }
};

QTEST_MAIN(TestParkedOrders)
#include "tst_parked_orders.moc"
