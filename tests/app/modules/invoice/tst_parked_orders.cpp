// Parked counter orders on the counter sale's order page, against the back-office: parking the
// open counter sale and resuming one from "Selecionar orçamento".
#include "app/core/navigation/navigator.h"
#include "app/core/storage/memory.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/date_filter.h"
#include "app/modules/invoice/components/open_invoices_selection.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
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

    OpenInvoicesSelection *selection() const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        return dialog && dialog->setup().title == u"Selecionar orçamento"_s
            ? qobject_cast<OpenInvoicesSelection *>(dialog->content())
            : nullptr;
    }

    // The numbers of the tiles listed, once the list has settled.
    static QList<qint64> listed(OpenInvoicesSelection *dialog)
    {
        QList<qint64> numbers;
        if (!QTest::qWaitFor([dialog] { return !dialog->grid()->isLoading(); }))
            return { -1 };
        for (const TableModel &slot : dialog->grid()->slotList())
            numbers.append(slot.number);
        return numbers;
    }

    // F9 on the fresh counter sale: "Selecionar orçamento" with the number field focused.
    OpenInvoicesSelection *openSelection()
    {
        m_root->pressKey(Qt::Key_F9);
        if (!QTest::qWaitFor([this] { return selection() != nullptr; }))
            return nullptr;
        OpenInvoicesSelection *dialog = selection();
        if (!QTest::qWaitFor([dialog] { return dialog->numberField()->hasFocus(); }))
            return nullptr;
        return dialog;
    }

    // The counter sale's page as the home page embeds it, with its order loaded.
    bool openCounterSale()
    {
        m_page = new InvoicePage(TableModel::freshCounterSale(), false);
        nav().openPage(m_page, u"invoice"_s);
        return QTest::qWaitFor([] { return generalInvoiceNotifier().table().has_value(); }, 5000)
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
        QTRY_VERIFY(generalInvoiceNotifier().table()->hasInvoice());
        QCOMPARE(generalInvoiceNotifier().table()->number, 1020);
        localProducts().addProduct(Produto { .id = 12, .descricao = u"SUCO"_s, .valorVenda = 8 },
            std::nullopt, Decimal::fromUnits(1));

        m_root->pressKey(Qt::Key_F8);
        QTRY_COMPARE(topTitle(), u"Estacionar balcão?"_s);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(nav().top()->widget(), m_page.data());
        QCOMPARE(storedCounterSale(), std::optional<qint64>(1020));

        m_root->pressKey(Qt::Key_F8);
        QTRY_COMPARE(topTitle(), u"Estacionar balcão?"_s);
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!generalInvoiceNotifier().table()->hasInvoice());
        QCOMPARE(generalInvoiceNotifier().table()->number, 0);
        QCOMPARE(generalInvoiceNotifier().table()->status, TableStatus::open);
        QVERIFY(!storedCounterSale());
        QCOMPARE(localProducts().productList().size(), 1);
        // The parked order stays on the server, in progress.
        QCOMPARE((*server().state().orcamento(1020))["situacao"], Json(1));

        // Without an order F8 does nothing.
        m_root->pressKey(Qt::Key_F8);
        QTest::qWait(50); // time itself: nothing is asked
        QCOMPARE(nav().top()->widget(), m_page.data());
    }

    // F9 lists today's counter orders in progress, newest first; "Faturados" adds the billed one;
    // the filters give the number field its focus back; a typed number asks for that order alone; a
    // tap resumes it on the page.
    void resuming()
    {
        QVERIFY(openCounterSale());
        server().clearRequests();
        OpenInvoicesSelection *dialog = openSelection();
        QVERIFY(dialog);
        QCOMPARE(listed(dialog), (QList<qint64> { 1021, 1020 }));
        const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
        QCOMPARE(server().requestsTo(u"GET"_s, u"/v2/vendas/venda"_s).first().query,
            u"Top=100&TipoPedido=2&DataInicial=%1&DataFinal=%1"_s.arg(today));
        const TableModel first = dialog->grid()->slotList().first();
        QCOMPARE(first.status, TableStatus::busy);
        QCOMPARE(first.invoiceType, std::optional<int>(2));
        QCOMPARE(dialog->grid()->tiles().first()->customerText(),
            std::optional<QString>(u"PADARIA PÃO DOURADO L."_s));

        m_root->clickOn(dialog->billedButton());
        QTRY_COMPARE(listed(dialog), (QList<qint64> { 1022, 1021, 1020 }));
        QCOMPARE(dialog->grid()->slotList().first().status, TableStatus::closed);
        QVERIFY(dialog->numberField()->hasFocus());
        m_root->clickOn(dialog->billedButton());
        QTRY_COMPARE(listed(dialog), (QList<qint64> { 1021, 1020 }));
        // "Hoje" gives the number field its focus back as well.
        dialog->billedButton()->setFocus(Qt::OtherFocusReason);
        m_root->clickOn(dialog->datePicker()->todayButton());
        QTRY_VERIFY(dialog->numberField()->hasFocus());
        QTRY_COMPARE(listed(dialog), (QList<qint64> { 1021, 1020 }));

        // The billed order typed by its number stays out while "Faturados" is off.
        server().clearRequests();
        QTest::keyClicks(QApplication::focusWidget(), u"1022"_s);
        QTRY_COMPARE(server().requestsTo(u"GET"_s, u"/v2/vendas/venda/1022"_s).size(), 1);
        QTRY_VERIFY(listed(dialog).isEmpty());
        // An unknown number: "Nenhum balcão encontrado".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), u"99"_s);
        QTRY_VERIFY(dialog->grid()->showsError());
        const QList<AppTextAtom *> texts = dialog->grid()->findChildren<AppTextAtom *>();
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const AppTextAtom *t) {
            return t->isVisible() && t->text() == u"Nenhum balcão encontrado"_s;
        }));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), u"1020"_s);
        QTRY_COMPARE(listed(dialog), QList<qint64> { 1020 });

        server().clearRequests();
        m_root->clickOn(dialog->grid()->tiles().first());
        QTRY_VERIFY(!selection());
        QTRY_COMPARE(storedCounterSale(), std::optional<qint64>(1020));
        QTRY_VERIFY(generalInvoiceNotifier().table()->hasInvoice());
        QCOMPARE(generalInvoiceNotifier().table()->number, 1020);
        QCOMPARE(server().requestsTo(u"GET"_s, u"/vendas/venda"_s).first().query,
            u"TipoPedido=2&id=1020"_s);
    }

    void enterOnATypedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listedFirst"); // Enter once the list answers the number
        QTest::addColumn<qint64>("resumed"); // 0: the dialog stays
        QTest::newRow("at once") << u"1020"_s << false << qint64(1020);
        QTest::newRow("once listed") << u"1021"_s << true << qint64(1021);
        QTest::newRow("part of a number") << u"102"_s << true << qint64(0);
        QTest::newRow("part of a number, at once") << u"102"_s << false << qint64(0);
        QTest::newRow("billed, Faturados off") << u"1022"_s << false << qint64(0);
        QTest::newRow("nothing typed") << QString() << false << qint64(0);
    }

    // Enter on the number of a counter order typed in full resumes that order, from the list when
    // it already shows it, else asked for at once; any other number leaves the dialog as it is.
    void enterOnATypedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(bool, listedFirst);
        QFETCH(qint64, resumed);
        QVERIFY(openCounterSale());
        OpenInvoicesSelection *dialog = openSelection();
        QVERIFY(dialog);
        QCOMPARE(listed(dialog).size(), 2);
        server().clearRequests();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        const QString lookup = u"/v2/vendas/venda/"_s + typed;
        if (listedFirst) {
            QTRY_COMPARE(dialog->numberFilter(), std::optional(typed));
            QVERIFY(!listed(dialog).contains(-1));
        }
        m_root->pressKey(Qt::Key_Return);
        if (resumed) {
            QTRY_VERIFY(!selection());
            QTRY_COMPARE(storedCounterSale(), std::optional<qint64>(resumed));
            QTRY_COMPARE(generalInvoiceNotifier().table()->number, resumed);
            QVERIFY(generalInvoiceNotifier().table()->hasInvoice());
        } else {
            if (!typed.isEmpty())
                QTRY_VERIFY(!server().requestsTo(u"GET"_s, lookup).isEmpty());
            QTest::qWait(100); // time itself: the dialog stays, nothing is resumed
            QCOMPARE(selection(), dialog);
            QVERIFY(!storedCounterSale());
        }
        // Once listed, Enter asks for nothing more.
        if (listedFirst)
            QCOMPARE(server().requestsTo(u"GET"_s, lookup).size(), 1);
    }

    // With items pending, a tap asks "Descartar itens": no keeps the dialog and the items; yes
    // drops them and resumes. Closing the dialog without a choice changes nothing.
    void pendingItemsAreDiscardedOnlyWhenConfirmed()
    {
        QVERIFY(openCounterSale());
        localProducts().addProduct(Produto { .id = 12, .descricao = u"SUCO"_s, .valorVenda = 8 },
            std::nullopt, Decimal::fromUnits(1));
        OpenInvoicesSelection *dialog = openSelection();
        QVERIFY(dialog);
        QCOMPARE(listed(dialog).size(), 2);
        m_root->clickOn(dialog->grid()->tiles().last());
        QTRY_COMPARE(topTitle(), u"Descartar itens"_s);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(selection(), dialog);
        QCOMPARE(localProducts().productList().size(), 1);

        // The title's close mark: nothing resumed.
        auto *panel = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        m_root->clickOn(panel->closeButton());
        QTRY_COMPARE(nav().top()->widget(), m_page.data());
        QVERIFY(!storedCounterSale());
        QCOMPARE(localProducts().productList().size(), 1);

        dialog = openSelection();
        QVERIFY(dialog);
        QCOMPARE(listed(dialog).size(), 2);
        m_root->clickOn(dialog->grid()->tiles().last());
        QTRY_COMPARE(topTitle(), u"Descartar itens"_s);
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!selection());
        QVERIFY(localProducts().productList().isEmpty());
        QVERIFY(!invoiceProductNotifier().pendingTab());
        QTRY_COMPARE(storedCounterSale(), std::optional<qint64>(1020));
    }

    // One column per 270 of width, never fewer than 3.
    void columns_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("500") << 500.0 << 3;
        QTest::newRow("1100") << 1100.0 << 4;
        QTest::newRow("1619") << 1619.0 << 5;
        QTest::newRow("1620") << 1620.0 << 6;
    }

    void columns()
    {
        QFETCH(qreal, width);
        QFETCH(int, columns);
        QCOMPARE(OpenInvoicesSelection::columnsFor(width), columns);
    }

    // An order without situacao is shown busy.
    void slotOfAnOrder()
    {
        const TableModel slot = OpenInvoicesSelection::slotOf(
            Orcamento { .id = 31, .valorLiquido = Decimal::parse(u"12.5"), .tipoPedido = 2 });
        QCOMPARE(slot.status, TableStatus::busy);
        QCOMPARE(slot.number, 31);
        QCOMPARE(slot.total, std::optional<Decimal>(Decimal::parse(u"12.5").value()));
        QCOMPARE(OpenInvoicesSelection::slotOf(Orcamento {}).number, 0);
    }
};

QTEST_MAIN(TestParkedOrders)
#include "tst_parked_orders.moc"
