// The item transfer of a table's order as an operator uses it, against the back-office: the items
// with their quantities, the destination picked on the tables page, the checks and the request.
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/core/text/formats.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app/modules/tables/components/slots_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "shared/core/detach.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"

#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::RootWindow;
using vn::test::syncWait;
using namespace Qt::StringLiterals;

namespace {

const QString kTransfer = u"/vendas/venda/1002/transferirItensMesa"_s;

// The demo's table 7 in service (order 1002): a dish "SEM CEBOLA", two beers, a cancelled
// pudding and 0.486 KG by weight.
TableModel tableSeven()
{
    TableModel table = TableModel::free(7, kTableType);
    table.status = TableStatus::busy;
    table.invoice = Orcamento { .id = 1002, .numeroMesa = u"007"_s, .tipoPedido = 5 };
    return table;
}

SentItem sent(double quantidade)
{
    return SentItem { .item
        = OrcamentoItem {
            .id = 1, .descricao = u"CERVEJA"_s, .quantidade = Decimal::fromDouble(quantidade) } };
}

} // namespace

class TestItemTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<vn::test::ServerAccessFixture> m_fixture;
    std::unique_ptr<RootWindow> m_root;
    QList<std::pair<vn::SnackbarKind, QString>> m_snacks;

    backoffice::Server &server() { return m_fixture->server(); }
    vn::Navigator &nav() const { return m_root->navigator(); }

    vn::ConfirmationDialog *dialogTitled(const QString &title) const
    {
        auto *dialog = qobject_cast<vn::ConfirmationDialog *>(vn::test::topPanel(nav()));
        return dialog && dialog->setup().title == title ? dialog : nullptr;
    }

    ItemTransferDialogContent *transfer() const
    {
        vn::ConfirmationDialog *d = dialogTitled(u"Selecionar itens para transferência"_s);
        return d ? qobject_cast<ItemTransferDialogContent *>(d->content()) : nullptr;
    }

    ItemTransferDialogContent *openTransfer()
    {
        detach(InvoiceController::onItemTransfer(tableSeven()));
        return QTest::qWaitFor([this] { return transfer() != nullptr; }) ? transfer() : nullptr;
    }

    QStringList overlays() const
    {
        return vn::test::overlayMessages(m_root->app().floatingLayer());
    }

    // "Mesa de destino", then a click on the table's tile in the picker.
    bool pickDestination(ItemTransferDialogContent *dialog, qint64 number)
    {
        m_root->clickOn(dialog->destinationArea());
        if (!QTest::qWaitFor([this] { return dialogTitled(u"Mesa Destino"_s) != nullptr; }))
            return false;
        auto *page = dialogTitled(u"Mesa Destino"_s)->findChild<TablesPage *>();
        if (!page || !page->isSelectionMode())
            return false;
        SlotsGrid *grid = page->findChild<SlotsGrid *>();
        if (!QTest::qWaitFor([grid, number] { return grid->tileFor(number) != nullptr; }))
            return false;
        m_root->clickOn(grid->tileFor(number));
        return QTest::qWaitFor([this] { return transfer() != nullptr; });
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vn::test::ServerAccessFixture>();
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
    }

    void init()
    {
        m_fixture->reset();
        m_root = std::make_unique<RootWindow>(true, QSize(1280, 800));
        syncWait(Memory1::write(Keys::companyId, 1));
        syncWait(Memory1::write(Keys::employeeId, 7));
        syncWait(Memory1::write(Keys::totalTables, 20));
        generalInvoiceNotifier().clearState();
        m_snacks.clear();
        connect(kSnackbarKey(), &vn::SnackbarHost::shown, this, [this](QWidget *content) {
            if (auto *card = qobject_cast<vn::SnackbarCard *>(content))
                m_snacks.append({ card->kind(), card->title() + u" | "_s + card->message() });
        });
    }

    void cleanup()
    {
        m_root.reset();
        generalInvoiceNotifier().clearState();
    }

    // The cancelled pudding is not offered; a free table picked on the tables page becomes the
    // destination; a whole dish and 1,5 of the two beers go, the item left at 0 does not.
    void transferToAFreeTable()
    {
        ItemTransferDialogContent *dialog = openTransfer();
        QVERIFY(dialog);
        QCOMPARE(dialog->itemCount(), 3);
        QCOMPARE(dialog->quantityField(0)->text(), u"0"_s);

        m_root->clickOn(dialog->confirmButton());
        QTRY_COMPARE(overlays(), QStringList { u"Escolha uma mesa"_s });
        QVERIFY(transfer());

        QVERIFY(pickDestination(dialog, 8));
        QVERIFY(dialog->destinationTile());
        QCOMPARE(dialog->destination()->number, 8);
        QCOMPARE(dialog->destination()->status, TableStatus::open);

        m_root->clickOn(dialog->plusButton(0));
        QCOMPARE(dialog->quantityField(0)->text(), u"1"_s);
        dialog->quantityField(1)->controller()->setText(u"1,5"_s);
        server().clearRequests();
        m_root->pressKey(Qt::Key_Return);
        QTRY_VERIFY(!transfer());
        QTRY_COMPARE(server().requestsTo(u"POST"_s, kTransfer).size(), 1);
        const Json body = Json::parse(server().requestsTo(u"POST"_s, kTransfer).first().body);
        QCOMPARE(body["mesaOrigemId"], Json(1002));
        QCOMPARE(body["numeroMesaDestino"], Json("8"));
        QCOMPARE(body["usuarioId"], Json(7));
        QCOMPARE(body["empresaId"], Json(1));
        QCOMPARE(body["listaItens"].size(), 2u);
        QCOMPARE(body["listaItens"][0]["id"], Json(5002));
        QCOMPARE(body["listaItens"][0]["qtdeTransferir"], Json(1.0));
        QCOMPARE(body["listaItens"][0]["observacao"], Json("Transferido da mesa 7 - SEM CEBOLA"));
        QVERIFY(!body["listaItens"][0].contains("quantidadeSecundaria"));
        QCOMPARE(body["listaItens"][1]["id"], Json(5003));
        QCOMPARE(body["listaItens"][1]["qtdeTransferir"], Json(1.5));
        QCOMPARE(body["listaItens"][1]["observacao"], Json("Transferido da mesa 7 - "));
        // The back-office moved them: table 8 is in service now.
        QVERIFY(!vn::test::errorDialog(nav()));
        bool eightOpen = false;
        for (const Json &order : server().state().orcamentos)
            eightOpen = eightOpen || order.value("numeroMesa", Json()) == Json("008");
        QVERIFY(eightOpen);
        // The flow ends with its snackbar, after reading the origin again; left running, it would
        // answer for the next test.
        QTRY_VERIFY(!m_snacks.isEmpty());
    }

    // After the transfer the order on screen is read again: it shows what is left at the origin,
    // and a snackbar says where the items went.
    void originShownAgainAfterTheTransfer()
    {
        generalInvoiceNotifier().updateTable(tableSeven());
        ItemTransferDialogContent *dialog = openTransfer();
        QVERIFY(dialog);
        QVERIFY(pickDestination(dialog, 8));
        m_root->clickOn(dialog->plusButton(0)); // the dish, of 32,90 and 10,00 of additionals
        server().clearRequests();
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(server().requestsTo(u"POST"_s, kTransfer).size(), 1);
        QTRY_VERIFY(!m_snacks.isEmpty());
        QCOMPARE(m_snacks,
            (QList<std::pair<vn::SnackbarKind, QString>> { { vn::SnackbarKind::Success,
                u"Itens transferidos | Itens transferidos para a mesa 8"_s } }));
        const Decimal left = Decimal::fromJson((*server().state().orcamento(1002))["valorLiquido"]);
        const std::optional<TableModel> &shown = generalInvoiceNotifier().table();
        QVERIFY(shown && shown->invoice);
        QCOMPARE(shown->invoice->valorLiquido, std::optional<Decimal>(left));
        QCOMPARE(shown->total, std::optional<Decimal>(left));
        QCOMPARE(shown->number, 7);
        const auto reads = server().requestsTo(u"GET"_s, u"/vendas/venda"_s);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads.first().query, u"TipoPedido=5&NumeroMesa=7&Situacao=1"_s);
    }

    // The origin's tile shows the table's total as the server holds it, also when the slot's own
    // copy of the order is older than its items (a send keeps it so).
    void originTileShowsTheTotal()
    {
        ItemTransferDialogContent *dialog = openTransfer(); // its order without totals
        QVERIFY(dialog);
        const Decimal total
            = Decimal::fromJson((*server().state().orcamento(1002))["valorLiquido"]);
        QVERIFY(total > Decimal());
        auto *tile = dialog->findChild<TableCardWidget *>();
        QVERIFY(tile);
        QCOMPARE(tile->totalText(), std::optional<QString>(DoubleFormater::toMoney(total)));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!transfer());
    }

    // The items cannot be listed: a snackbar says so, and no dialog opens.
    void itemsNotListed()
    {
        server().override(
            backoffice::Override::error(u"GET"_s, u"/vendas/venda/1002/item"_s, 500, u"falhou"_s));
        detach(InvoiceController::onItemTransfer(tableSeven()));
        QTRY_VERIFY(!m_snacks.isEmpty());
        QCOMPARE(m_snacks.first(),
            std::pair(vn::SnackbarKind::Failure,
                u"Não foi possível listar os itens | Verifique a conexão e tente novamente."_s));
        QTRY_COMPARE(nav().depth(), 1); // the spinner went, and nothing else opened
        QVERIFY(!transfer());
        QVERIFY(!vn::test::errorDialog(nav()));
    }

    // A closing destination is refused, then nothing chosen; Escape sends nothing.
    void refusals()
    {
        ItemTransferDialogContent *dialog = openTransfer();
        QVERIFY(dialog);
        QVERIFY(pickDestination(dialog, 12)); // table 12 is closing
        QCOMPARE(dialog->destination()->status, TableStatus::closing);
        m_root->clickOn(dialog->plusButton(0));
        m_root->clickOn(dialog->confirmButton());
        QTRY_COMPARE(
            overlays(), QStringList { u"A mesa de destino não pode estar em fechamento"_s });

        // Another pick replaces it; a field typed 0,0 and an emptied one choose nothing.
        QVERIFY(pickDestination(dialog, 3));
        QCOMPARE(dialog->destination()->number, 3);
        dialog->quantityField(0)->controller()->setText(u"0,0"_s);
        dialog->quantityField(1)->controller()->setText(QString());
        QTRY_VERIFY(overlays().isEmpty()); // the earlier message goes
        m_root->clickOn(dialog->confirmButton());
        QTRY_COMPARE(overlays(), QStringList { u"Escolha pelo menos um item"_s });
        QVERIFY(transfer());

        server().clearRequests();
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!transfer());
        QTest::qWait(50); // time itself: nothing is sent
        QVERIFY(server().requestsTo(u"POST"_s, kTransfer).isEmpty());
    }

    // Closing the picker without a tap keeps the dialog's choice as it was.
    void pickerClosedWithoutAPick()
    {
        ItemTransferDialogContent *dialog = openTransfer();
        QVERIFY(dialog);
        m_root->clickOn(dialog->destinationArea());
        QTRY_VERIFY(dialogTitled(u"Mesa Destino"_s));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(transfer());
        QVERIFY(!dialog->destination());
        QVERIFY(!dialog->destinationTile());
    }

    // The quantity steps of an item of 2: whole numbers, a comma read as the decimal separator,
    // and the red border above the item's quantity.
    void quantitySteps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("step"); // "+", "-" or "" (typed only)
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("over");
        QTest::newRow("minus at 0 does nothing") << u"0"_s << u"-"_s << u"0"_s << false;
        QTest::newRow("plus from 0") << u"0"_s << u"+"_s << u"1"_s << false;
        QTest::newRow("plus on an emptied field") << u""_s << u"+"_s << u"1"_s << false;
        QTest::newRow("plus on 1.25 rounds") << u"1.25"_s << u"+"_s << u"2"_s << false;
        QTest::newRow("plus on 1,5") << u"1,5"_s << u"+"_s << u"3"_s << true;
        QTest::newRow("minus on an emptied field") << u""_s << u"-"_s << u"0"_s << false;
        QTest::newRow("minus from 3") << u"3"_s << u"-"_s << u"2"_s << false;
        QTest::newRow("typed 2,5") << u"2,5"_s << u""_s << u"2,5"_s << true;
        QTest::newRow("typed 1,5") << u"1,5"_s << u""_s << u"1,5"_s << false;
        QTest::newRow("typed 3") << u"3"_s << u""_s << u"3"_s << true;
    }

    void quantitySteps()
    {
        QFETCH(QString, start);
        QFETCH(QString, step);
        QFETCH(QString, text);
        QFETCH(bool, over);
        ItemTransferDialogContent dialog(tableSeven(), { sent(2) });
        dialog.quantityField(0)->controller()->setText(start);
        if (step == u"+")
            dialog.plus(0);
        else if (step == u"-")
            dialog.minus(0);
        QCOMPARE(dialog.quantityField(0)->text(), text);
        QCOMPARE(dialog.isOverQuantity(0), over);
        if (!step.isEmpty() && text != start) // the caret after the stepped text
            QCOMPARE(dialog.quantityField(0)->controller()->selection(),
                TextSelection::collapsed(int(text.size())));
    }

    // An over quantity only colours the field: the transfer of 3 of an item of 2 is still sent,
    // and the back-office's refusal is shown.
    void overQuantityIsStillSent()
    {
        ItemTransferDialogContent *dialog = openTransfer();
        QVERIFY(dialog);
        QVERIFY(pickDestination(dialog, 8));
        dialog->quantityField(1)->controller()->setText(u"3"_s);
        QVERIFY(dialog->isOverQuantity(1));
        server().clearRequests();
        m_root->clickOn(dialog->confirmButton());
        QTRY_COMPARE(server().requestsTo(u"POST"_s, kTransfer).size(), 1);
        const Json body = Json::parse(server().requestsTo(u"POST"_s, kTransfer).first().body);
        QCOMPARE(body["listaItens"][0]["qtdeTransferir"], Json(3.0));
        QTRY_VERIFY(vn::test::errorDialog(nav()));
    }
};

QTEST_MAIN(TestItemTransfer)
#include "tst_item_transfer.moc"
