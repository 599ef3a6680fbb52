// The order panel and its item tiles in a real window against the back-office.
#include "app/core/navigation/global_keys.h"
#include "app/core/navigation/navigator.h"
#include "app/core/navigation/snackbar_host.h"
#include "app/core/storage/memory.h"
#include "app/data/access_repository.h"
#include "app/data/global_notifier.h"
#include "app/global_widgets/confirmation_dialog.h"
#include "app/global_widgets/snackbar_card.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/modules/invoice/components/local_product_item_tile.h"
#include "app/modules/invoice/components/product_details_content.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_controller.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_textfield_atom.h"
#include "app_design_system/modules/global/atoms/tappable.h"
#include "app_design_system/modules/global/molecules/app_text_button_icon_atom.h"
#include "app_design_system/modules/global/molecules/app_text_switcher_atom.h"
#include "app_design_system/tokens/app_theme.h"
#include "support/dialog_driver.h"
#include "support/root_window.h"
#include "support/server_access_fixture.h"
#include "support/sync_wait.h"
#include "support/widget_probe.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace vn;

using backoffice::Json;
using vn::test::syncWait;

namespace {

// Fills in only the status, the order's id and its seller, on top of a free slot of that number.
// The operator name, items and total the tests then expect come from the server's answers, so
// `orderId` must be an order the server knows.
TableModel busyTable(qint64 number, qint64 orderId)
{
    TableModel slot = TableModel::free(number, kTableType);
    slot.status = TableStatus::busy;
    slot.invoice = Orcamento { .id = orderId, .vendedorId = 3 };
    return slot;
}

// One row for the user's permission list. A row with `liberar` false and no row at all are
// different cases: the first leads a removal to the password prompt (sentItemRemoval), the second
// to an error dialog (sentItemRefused).
GrupoUsuarioPermissao permission(const char *objeto, bool liberar)
{
    GrupoUsuarioPermissao row;
    row.grupoUsuarioId = 2;
    row.objeto = QString::fromLatin1(objeto);
    row.liberar = liberar;
    return row;
}

// The longest run of pixels near `colour` on one row of `image` between rows top and bottom.
int longestRun(const QImage &image, const QColor &colour, int top, int bottom)
{
    // The row range is clamped to the image and excludes `bottom`, so 8 and 40 scan rows 8 to 39.
    // With no matching pixel the result is 0.
    int longest = 0;
    for (int y = qMax(0, top); y < qMin(image.height(), bottom); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            // One pixel off the colour starts the count again, so red letters, which are broken by
            // gaps, give short runs while a strike line gives one long run.
            run = test::near(image.pixelColor(x, y), colour, 40) ? run + 1 : 0;
            longest = qMax(longest, run);
        }
    }
    return longest;
}

// The sent item the tile tests draw: one house burger of 20.00.
OrcamentoItem burger()
{
    // Price, quantity and net value agree (1 x 20 = 20). The cancelled flag and the observation
    // are left unset for the tests to fill in.
    return OrcamentoItem { .id = 9,
        .sequencia = 1,
        .unidadeId = 1,
        .descricao = u"HAMBURGUER DA CASA"_qs,
        .valorUnitario = 20,
        .quantidade = 1,
        .valorLiquido = 20 };
}

} // namespace

// Drives one TableInfosSection at a time through real clicks and keys, then checks what it shows,
// what the shared notifiers hold and which requests reached the test server. The fixture and the
// window live for the whole run, while each test opens its own panel; init() and cleanup() bring
// the shared state back between tests, which is what lets them run in any order.
class TstOrderPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ServerAccessFixture> m_fixture;
    // Declared after the fixture, so it is destroyed first and the window is gone before the
    // server it talks to.
    std::unique_ptr<test::RootWindow> m_root;
    // The order screen the tests add to, as its page would hand it over.
    OrderScreenInputs m_inputs;
    // The page owns the panel. The pointer turns null when the page is destroyed, and cleanup()
    // uses that to know the panel is really gone.
    QPointer<TableInfosSection> m_panel;

    backoffice::Server &server() { return m_fixture->server(); }
    Navigator &navigator() { return m_root->navigator(); }

    // The panel on a page of its own, `width` wide.
    TableInfosSection *show(TableModel slot, bool historyOnly = false, int width = 420)
    {
        // The shared notifier gets the slot before the panel is built, so both start from the same
        // table.
        generalInvoiceNotifier().updateTable(slot);
        auto *page = new QWidget;
        auto *layout = new QHBoxLayout(page);
        m_panel = new TableInfosSection(slot, historyOnly, page);
        // The fixed width and the stretch after it keep the panel at exactly `width` in the wider
        // window. unregisteredControlByWidth depends on this, as its cases are a few pixels apart.
        m_panel->setFixedWidth(width);
        layout->addWidget(m_panel);
        layout->addStretch();
        // A second call in one test opens another page above the first, and `m_panel` then follows
        // the newer panel.
        navigator().openPage(page);
        return m_panel;
    }

    // Waits for the items and the total together, since either may be the last to arrive; "R$ ..."
    // is the total's text while it loads. Every state other than Loading counts as settled, so a
    // caller that cares must still check which one it got. False means the wait ran out of time.
    bool sentListSettled()
    {
        return QTest::qWaitFor([this] {
            const auto state = m_panel->historyProducts()->state();
            return state != TableHistoryProducts::State::Loading
                && m_panel->historyProducts()->totalText() != u"R$ ...";
        });
    }

    // Null while the top panel is something else, so it serves as a wait condition:
    // QTRY_VERIFY(dialog()) holds once the confirmation has opened.
    ConfirmationDialog *dialog()
    {
        return qobject_cast<ConfirmationDialog *>(test::topPanel(navigator()));
    }

    void tap(QWidget *w) { m_root->clickOn(w); }

private slots:
    // Runs once, before the first test. The window is shared by them all, which is why every page
    // a test opens has to be popped in cleanup().
    void initTestCase()
    {
        m_fixture = std::make_unique<test::ServerAccessFixture>();
        m_root = std::make_unique<test::RootWindow>(true, QSize(1280, 800));
    }

    // Runs before each test and each data row. The notifiers are global objects that outlive a
    // test, so a pending product or a chosen customer flag would otherwise leak into the next one.
    void init()
    {
        m_fixture->reset();
        syncWait(Memory1::write(Keys::companyId, qint64(1)));
        syncWait(Memory1::write(Keys::employeeId, qint64(3)));
        globalNotifier().keyboardKeys = GlobalNotifier::keyboardKeysDefault();
        // The quantities in pendingQuantityDialog, such as 0,350 and 1,250, are written for three
        // decimal places.
        globalNotifier().casasDecimaisQuantidade = 3;
        // By default the user may cancel sent items. The tests about refusal and password release
        // replace this list before they open the panel.
        globalNotifier().userPermissions
            = QList<GrupoUsuarioPermissao> { permission("CANCITEMVENDA", true) };
        generalInvoiceNotifier().clearState();
        localProducts().clearProductList();
        invoiceProductNotifier().clearState();
        // Last, so that no request made during the set-up is counted by a test.
        server().clearRequests();
    }

    void cleanup()
    {
        // The prompt set by sentItemRemoval keeps a reference to a list local to that test, which
        // no longer exists at this point. It has to be dropped before anything can call it again.
        AccessRepository::setPasswordPrompt({});
        // Depth 1 is the root alone. Popping down to it also closes a dialog that a failed test
        // left open.
        while (navigator().depth() > 1)
            navigator().pop();
        // Waits for the panel to be destroyed and not merely popped, so that it cannot react to
        // the notifiers when the next init() clears them.
        QTRY_VERIFY(!m_panel);
    }

    // The additionals count once per line, not once per unit: 2 x 10 + 3 x 1.5 = 24.5 for the
    // first product, and 0.5 x 30 = 15 for the second, 39.5 in all. Multiplying the bacon by the
    // quantity as well would give 29 for the first line.
    void subTotal()
    {
        const Adicional bacon { .id = 1, .valorUnitario = Decimal::parse(u"1.5") };
        localProducts().addProduct(Produto { .id = 1, .valorVenda = 10 },
            AdditionalQuantities { { bacon, Decimal(3) } }, Decimal(2));
        localProducts().addProduct(
            Produto { .id = 2, .valorVenda = 30 }, std::nullopt, *Decimal::parse(u"0,5"));
        QCOMPARE(TableLocalProducts::getTotalList(localProducts().productList()),
            *Decimal::parse(u"39,5"));
        QCOMPARE(LocalProductItemTile::getTotalItem(localProducts().productList()[0]),
            Decimal(23) + Decimal(1) + Decimal::fromDouble(0.5));
        // The products were added before the panel existed, so this also checks that a new panel
        // picks up what is already pending.
        show(TableModel::free(40, kTableType));
        QCOMPARE(m_panel->localProducts()->subTotalText(), u"Sub Total R$\u00A039,50"_qs);
        QCOMPARE(m_panel->localProducts()->tiles().size(), 2);
        // Adding shows the pending list; the switch follows.
        invoiceProductNotifier().changeProductListTab(true);
        // The tab index changes at once, while the switch needs a moment to follow; hence a plain
        // compare here and a retrying one below.
        QCOMPARE(m_panel->currentTab(), 1);
        QTRY_VERIFY(m_panel->switcher()->currentState());
        QCOMPARE(m_panel->localProducts()->confirmButton()->caption(), u"Confirmar - F1"_qs);
        QCOMPARE(m_panel->localProducts()->clearButton()->caption(), u"Limpar - F3"_qs);
        QVERIFY(m_panel->localProducts()->continueButton());
        QCOMPARE(m_panel->localProducts()->continueButton()->caption(),
            u"Confirmar e continuar - F2"_qs);
    }

    // On a counter sale the button is not created at all, so the test is for a null pointer. On a
    // table, as subTotal() shows, it exists with its F2 caption.
    void counterSaleHasNoContinue()
    {
        show(TableModel::freshCounterSale());
        QVERIFY(!m_panel->localProducts()->continueButton());
    }

    // With no order behind the slot the panel falls back to fixed texts: dashes for the operator
    // and the default consumer as customer.
    void freeSlot()
    {
        show(TableModel::free(40, kTableType));
        QTRY_COMPARE(m_panel->details()->operatorText(), u"------"_qs);
        QCOMPARE(m_panel->details()->customerLabel(), u"CLIENTE "_qs);
        QCOMPARE(m_panel->details()->customerName(), u"CONSUMIDOR FINAL"_qs);
        QVERIFY(sentListSettled());
        QCOMPARE(m_panel->historyProducts()->state(), TableHistoryProducts::State::Empty);
        // The finish button exists on an empty order but stays hidden, so it is the visibility
        // that is checked and not the pointer.
        QVERIFY(!m_panel->historyProducts()->finishButton()->isVisible());
    }

    // Table 7: its operator, its customer, its items (one cancelled, one with additionals), the
    // total and the buttons.
    void busySlot()
    {
        show(busyTable(7, 1002));
        QTRY_COMPARE(m_panel->details()->operatorText(), u"JOÃO PEREIRA"_qs);
        QVERIFY(sentListSettled());
        TableHistoryProducts *sent = m_panel->historyProducts();
        QCOMPARE(sent->state(), TableHistoryProducts::State::Shown);
        const QList<InvoiceItemTile *> tiles = sent->tiles();
        QCOMPARE(tiles.size(), 4);
        QVERIFY(tiles[0]->texts().contains(u"Adicionais"_qs));
        QVERIFY(tiles[0]->removeButton());
        InvoiceItemTile *cancelled = nullptr;
        // Looked up by its flag and not by its position, so the order of the seeded items may
        // change without breaking the checks below.
        for (InvoiceItemTile *tile : tiles)
            if (tile->item().item.cancelado.value_or(false))
                cancelled = tile;
        QVERIFY(cancelled);
        QVERIFY(cancelled->texts().contains(u"CANCELADO"_qs));
        QVERIFY(!cancelled->removeButton());
        QCOMPARE(sent->finishText(), u"F4/F5 - Finalizar"_qs);
        QVERIFY(sent->totalText().startsWith(u"Total - R$"));
        QVERIFY(sent->cancelButton()->isVisible());
    }

    // In history mode the panel is read-only: the switch, the pending list and the cancel button
    // are null, not just hidden, and no tile offers removal. Callers must test these pointers
    // before using them.
    void closedSlotInHistory()
    {
        TableModel closed = busyTable(5, 1004);
        closed.status = TableStatus::closed;
        show(closed, true);
        QVERIFY(sentListSettled());
        TableHistoryProducts *sent = m_panel->historyProducts();
        QCOMPARE(sent->finishText(), u"F4 - Pagamentos"_qs);
        QVERIFY(!sent->cancelButton());
        QVERIFY(!m_panel->switcher());
        QVERIFY(!m_panel->localProducts());
        QVERIFY(!sent->tiles().isEmpty());
        for (InvoiceItemTile *tile : sent->tiles())
            QVERIFY(!tile->removeButton());
        // The total of the order with that id, whatever its state.
        QCOMPARE(server().requestsTo(u"GET"_qs, u"/vendas/venda"_qs).last().query,
            u"TipoPedido=5&NumeroMesa=5&id=1004"_qs);
    }

    // The loaded order's slot comes after the items: the same items, shown again, follow its
    // state (no removal on a slot being closed, removal again once it is busy).
    void loadedSlotSetsTheRemoval()
    {
        // Removal depends on the slot's status as well as on the item. The first tile goes from
        // removable to not removable and back while its item stays the same.
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        const QList<InvoiceItemTile *> tiles = m_panel->historyProducts()->tiles();
        QVERIFY(tiles.at(0)->removeButton());
        // Taken once everything has loaded, so that the comparison at the end proves both status
        // changes were handled without asking the server again.
        const auto requestsBefore = server().requests().size();
        TableModel closing = busyTable(7, 1002);
        closing.status = TableStatus::closed;
        m_panel->followLoadedTable(closing);
        // Compares pointers: the very same tile widgets must still be there, updated in place and
        // not rebuilt.
        QCOMPARE(m_panel->historyProducts()->tiles(), tiles);
        // The area where the button is drawn and the button itself must go together. An area left
        // behind would still show a control that has no button.
        for (InvoiceItemTile *tile : tiles)
            QVERIFY(tile->removeArea().isEmpty() && !tile->removeButton());
        m_panel->followLoadedTable(busyTable(7, 1002));
        QVERIFY(!tiles.at(0)->removeArea().isEmpty() && tiles.at(0)->removeButton());
        QCOMPARE(server().requests().size(), requestsBefore);
    }

    // The same toggle has two paths. Without an order it only sets a flag in the shared notifier;
    // with one it sends the order to the server, and the panel shows the new state after that.
    void unregisteredCustomer()
    {
        // A free table changes only the flag chosen before the order exists.
        show(TableModel::free(40, kTableType));
        QCOMPARE(m_panel->customerModeControl()->objectName(), u"customerModeCheck"_qs);
        // Called directly and waited for, so the flag can be checked straight away. The busy table
        // below goes through a real click and therefore needs a retrying check.
        syncWait(m_panel->toggleRegistredCustomer());
        QCOMPARE(generalInvoiceNotifier().clienteSemCadastro(), true);
        QVERIFY(m_panel->noRegistredCustomer());
        QVERIFY(server().requestsTo(u"PUT"_qs, u"/vendas/venda/1001"_qs).isEmpty());
        // The first panel has to be gone and the notifier cleared before the second half, or the
        // flag just set to true would still be there when the busy table is expected to start at
        // false.
        navigator().pop();
        QTRY_VERIFY(!m_panel);
        generalInvoiceNotifier().clearState();

        // A busy table sends its order with the flag negated, then shows it.
        show(busyTable(3, 1001));
        generalInvoiceNotifier().updateTable(busyTable(3, 1001));
        QVERIFY(!m_panel->noRegistredCustomer());
        tap(m_panel->customerModeControl());
        QTRY_VERIFY(m_panel->noRegistredCustomer());
        const auto puts = server().requestsTo(u"PUT"_qs, u"/vendas/venda/1001"_qs);
        // Exactly one request: a click that toggled twice would end on the old value after two of
        // them.
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json()["clienteSemCadastro"], true);
    }

    // Each width is 200 for the switch and its space, plus the room left for the control, plus 32
    // of padding. For 160 that makes 392, for 150 it makes 382 and for 60 it makes 292.
    void unregisteredControlByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("control");
        // The switch takes 190 and 10 of space; the rest, less the padding, is the control's.
        QTest::newRow("160 or more: check mark") << 200 + 160 + 32 << u"customerModeCheck"_qs;
        QTest::newRow("150: text") << 200 + 150 + 32 << u"customerModeText"_qs;
        QTest::newRow("60: icon") << 200 + 60 + 32 << u"customerModeIcon"_qs;
    }

    void unregisteredControlByWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, control);
        show(TableModel::free(40, kTableType), false, width);
        // Retried, because the control can only be chosen once the layout has given the panel its
        // width.
        QTRY_COMPARE(m_panel->customerModeControl()->objectName(), control);
        QVERIFY(m_panel->customerModeControl()->isVisible());
    }

    // A toggle the server refuses changes nothing and says so.
    void unregisteredToggleRefused()
    {
        // Set before the panel opens, but only for PUT, so the order itself still loads as usual
        // and just the toggle fails.
        server().override(backoffice::Override::error(
            u"PUT"_qs, u"/vendas/venda/1001"_qs, 500, u"Falha ao gravar"_qs));
        show(busyTable(3, 1001));
        generalInvoiceNotifier().updateTable(busyTable(3, 1001));
        tap(m_panel->customerModeControl());
        QTRY_VERIFY(qobject_cast<SnackbarCard *>(kSnackbarKey()->current()));
        auto *snack = qobject_cast<SnackbarCard *>(kSnackbarKey()->current());
        QCOMPARE(snack->kind(), SnackbarKind::Failure);
        QCOMPARE(snack->title(), u"Cliente Sem Cadastro"_qs);
        QCOMPARE(snack->message(), u"Não foi possível alterar o cliente do orçamento"_qs);
        QCOMPARE(server().requestsTo(u"PUT"_qs, u"/vendas/venda/1001"_qs).size(), 1);
        // The flag must not be flipped ahead of the answer and left that way: after the refusal
        // the panel shows what the server still has.
        QVERIFY(!m_panel->noRegistredCustomer());
        // The snackbar belongs to its host and not to the panel's page, and cleanup() only pops
        // pages, so it is cleared by hand.
        kSnackbarKey()->clear();
    }

    // After an add the pending list glides to its end, where the new item is.
    void addScrollsThePendingListToItsEnd()
    {
        // Twelve items are enough to overflow the list at this window height. Without a scroll
        // range the rest of the test would have nothing to measure, which is why it first waits
        // for a maximum above 0.
        for (qint64 id = 1; id <= 12; ++id)
            localProducts().addProduct(
                Produto {
                    .id = id, .descricao = u"ITEM %1"_qs.arg(id), .valorVenda = 5, .unidadeId = 1 },
                std::nullopt, Decimal(1));
        show(TableModel::free(40, kTableType));
        invoiceProductNotifier().changeProductListTab(true);
        QScrollBar *bar = m_panel->localProducts()->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Opening the list must leave it at the top. Only an add moves it, so a start at 0 is what
        // gives the later check its meaning.
        QCOMPARE(bar->value(), 0);
        // Goes through the controller as the order page would, and not straight to the notifier as
        // the first twelve did.
        syncWait(InvoiceController::onAddProduct(&m_inputs, {},
            Produto { .id = 101,
                .descricao = u"REFRIGERANTE"_qs,
                .valorVenda = Decimal::parse(u"6.5"),
                .unidadeId = 1 }));
        QCOMPARE(localProducts().productList().size(), 13);
        // The bar glides, so its value is compared until it meets the maximum. The list counts 13
        // items at once, before the scrolling is over.
        QTRY_VERIFY(bar->value() > 0 && bar->value() == bar->maximum());
        LocalProductItemTile *last = m_panel->localProducts()->tiles().last();
        QWidget *viewport = m_panel->localProducts()->scrollArea()->viewport();
        // The tile's rectangle is moved into the viewport's coordinates, so contains() holds only
        // when the whole tile is in view and not just its upper edge.
        const QRect shown(last->mapTo(viewport, QPoint()), last->size());
        QVERIFY(viewport->rect().contains(shown));
    }

    // The sent-item tile as drawn, in both themes: a cancelled item's line is red and struck
    // through; the additionals are drawn in order inside the card, under "Adicionais".
    void sentItemTileAsDrawn_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Paints the tile off screen and checks it twice over: first the list of drawn texts with
    // their position, colour and strike, then single pixels of the picture. Both run for a normal
    // and for a cancelled item.
    void sentItemTileAsDrawn()
    {
        QFETCH(bool, dark);
        test::useTheme(dark ? appDarkTheme() : appLightTheme());
        // The tile has no parent, so the caller owns it and wraps it in a unique_ptr.
        const auto tileOf = [](bool cancelled) {
            OrcamentoItemAdicionalExternal bacon;
            bacon.id = 1;
            bacon.adicional = Adicional { .id = 1, .unidadeId = 1, .descricao = u"BACON"_qs };
            bacon.quantidade = 2;
            bacon.valorTotal = 3;
            OrcamentoItemAdicionalExternal cheese = bacon;
            cheese.id = 2;
            cheese.adicional.descricao = u"QUEIJO EXTRA"_qs;
            cheese.quantidade = 1;
            cheese.valorTotal = *Decimal::parse(u"2,5");
            OrcamentoItem item = burger();
            // The net value takes in the additionals: 20 for the burger, 3 for the bacon and 2.5
            // for the cheese make 25.5.
            item.valorLiquido = Decimal::parse(u"25.5");
            item.cancelado = cancelled;
            SentItem sent { item, QList<OrcamentoItemAdicionalExternal> { bacon, cheese } };
            auto *tile = new InvoiceItemTile({ .item = sent, .canRemove = true });
            // No layout sizes a tile without a parent, so it gets the height it asks for at 360
            // wide. The pixel positions further down rely on that width.
            tile->resize(360, tile->heightForWidth(360));
            return tile;
        };
        const QColor red = test::hex(0xE53935);
        for (const bool cancelled : { false, true }) {
            std::unique_ptr<InvoiceItemTile> tile(tileOf(cancelled));
            const QList<test::DrawnText> drawn = test::drawnTexts(tile.get());
            const auto find = [&drawn](const QString &text) {
                return test::findDrawn(drawn, text);
            };
            const test::DrawnText *title = find(u"1 - HAMBURGUER DA CASA"_qs);
            QVERIFY(title);
            // Comparing with `cancelled` checks both directions: the strike must be there on a
            // cancelled item and absent on any other.
            QCOMPARE(title->struck, cancelled);
            QCOMPARE(test::near(title->colour, red), cancelled);
            QCOMPARE(find(u"CANCELADO"_qs) != nullptr, cancelled);
            QCOMPARE(tile->removeButton() != nullptr, !cancelled);

            // Under the values, the heading, then each additional's chip, name and value, in
            // order, all inside the card above the action row.
            const QStringList listed = tile->texts();
            // In texts() the quantity chip comes right before the additional's name. If the name
            // were missing, value() would return an empty string and the " UN" check would fail
            // instead of reading out of range.
            const QString baconChip = listed.value(listed.indexOf(u"BACON"_qs) - 1);
            const QString cheeseChip = listed.value(listed.indexOf(u"QUEIJO EXTRA"_qs) - 1);
            QVERIFY(baconChip.endsWith(u" UN") && cheeseChip.endsWith(u" UN"));
            QStringList order { u"Valor total"_qs, u"Adicionais"_qs, baconChip, u"BACON"_qs,
                u"R$\u00A03,00"_qs, cheeseChip, u"QUEIJO EXTRA"_qs, u"R$\u00A02,50"_qs };
            // Each text may sit up to 12 pixels above the one before it, because a chip, its name
            // and its value share a line without sharing a baseline. Starting at -1 lets the first
            // text pass.
            qreal y = -1;
            for (const QString &text : order) {
                const test::DrawnText *t = find(text);
                QVERIFY2(t, qPrintable(text));
                QVERIFY2(t->at.y() >= y - 12, qPrintable(text));
                QVERIFY2(t->at.y() > 0 && t->at.y() < tile->height(), qPrintable(text));
                // The strike belongs to the title only; these texts stay plain on the cancelled
                // card too.
                QVERIFY(!t->struck);
                y = t->at.y();
            }
            // The 12 pixels of slack above would also accept everything on one line, so the
            // heading and the two names must in addition be more than 10 apart.
            QVERIFY(find(u"BACON"_qs)->at.y() > find(u"Adicionais"_qs)->at.y() + 10);
            QVERIFY(find(u"QUEIJO EXTRA"_qs)->at.y() > find(u"BACON"_qs)->at.y() + 10);
            QVERIFY(tile->detailsButton()->geometry().top() > find(u"QUEIJO EXTRA"_qs)->at.y());

            // On screen: the card's face in this theme, its outline round the whole card.
            const QImage image = test::paint(tile.get());
            // Three samples: the left edge at half height and the bottom edge at half of the 360
            // width are outline, and four pixels in from the left is the card's face.
            const int middle = tile->height() / 2;
            QVERIFY(test::near(image.pixelColor(0, middle), currentTheme().colors.itemCardBorder));
            QVERIFY(test::near(
                image.pixelColor(180, tile->height() - 1), currentTheme().colors.itemCardBorder));
            QVERIFY(test::near(image.pixelColor(4, middle), currentTheme().colors.itemCard));
            // The strike is one red line across the title.
            const int run = longestRun(image, red, 8, 40);
            if (cancelled)
                QVERIFY2(run > 100, qPrintable(QString::number(run)));
            else
                QVERIFY2(run < 30, qPrintable(QString::number(run)));
        }
        // The theme is global, so the light one is put back for the tests that follow.
        test::useTheme(appLightTheme());
    }

    // The card's height follows its width and its item: the layouts kept for the widths asked
    // last give what a fresh card gives, and another item drops them. The remove button shows
    // with a card shown later as with one already on screen.
    void sentItemTileHeightAndButtons()
    {
        const auto itemWith = [](const QString &observation) {
            OrcamentoItem item = burger();
            item.observacao = observation;
            return SentItem { item, std::nullopt };
        };
        const QString shortText = u"sem gelo"_qs;
        const QString longText = QString(u"sem cebola e com molho à parte "_qs).repeated(8);
        // A tile made for a single question has no kept layout, so its answer is the reference for
        // the long-lived tile.
        const auto freshHeight = [&](const QString &observation, int width) {
            return InvoiceItemTile({ .item = itemWith(observation) }).heightForWidth(width);
        };
        InvoiceItemTile tile({ .item = itemWith(longText) });
        // Widths come back on purpose: 200 returns after one other width and again after four
        // others, and 360 returns after four. That asks for layouts that were just used as well as
        // for ones that may have been dropped since.
        const QList<int> widths { 200, 360, 200, 600, 250, 420, 360, 200 };
        for (const int width : widths)
            QCOMPARE(tile.heightForWidth(width), freshHeight(longText, width));
        // Makes sure the long text really wraps differently at these widths. If every height were
        // equal, the comparisons above would prove nothing.
        QVERIFY(freshHeight(longText, 200) > freshHeight(longText, 600));

        // The same widths are asked for again with another item, so a layout kept from the long
        // text would show up as a height that is too large.
        tile.setItem(itemWith(shortText), false);
        for (const int width : widths)
            QCOMPARE(tile.heightForWidth(width), freshHeight(shortText, width));
        QVERIFY(tile.heightForWidth(200) < freshHeight(longText, 200));

        // Shown later: the button comes with its card. In the root window: a window of its own
        // would take the activation from the tests that follow.
        auto holder = std::make_unique<QWidget>(&m_root->app());
        holder->hide();
        auto *later
            = new InvoiceItemTile({ .item = itemWith(shortText), .canRemove = true }, holder.get());
        // The button is created with the tile even though the holder is hidden, and becomes
        // visible only with its parent.
        QVERIFY(later->removeButton() && !later->removeButton()->isVisible());
        holder->show();
        QVERIFY(later->removeButton()->isVisible());
        // On screen already: removal allowed afterwards shows the button at once.
        auto *shown = new InvoiceItemTile({ .item = itemWith(shortText) }, holder.get());
        // A child added to a parent that is already visible stays hidden until it is shown itself,
        // hence the explicit call.
        shown->show();
        QVERIFY(!shown->removeButton());
        shown->setItem(itemWith(shortText), true);
        QVERIFY(shown->removeButton() && shown->removeButton()->isVisible());
        // Same item, only the permission changes: setItem() has to act on the flag even when there
        // is nothing new to draw in the text.
        shown->setItem(itemWith(shortText), false);
        QVERIFY(!shown->removeButton());
    }

    // A card draws its buttons until the pointer or the focus reaches it. Drawn, they look as
    // made; the first tap on one runs it, through the window and as a press on the card alone;
    // the Tab key goes through each card's buttons in order, both ways, and out of them.
    void sentItemButtonsMadeWhenReached()
    {
        // No Tappable among a card's children means that its buttons are still only painted. The
        // test reaches the cards in turn by click, by direct press and by Tab, and keeps some
        // untouched so that each way starts from a card without buttons.
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        const QList<InvoiceItemTile *> tiles = m_panel->historyProducts()->tiles();
        QCOMPARE(tiles.size(), 4);
        for (InvoiceItemTile *tile : tiles)
            QVERIFY(!tile->findChild<Tappable *>());
        // Turns the centre of a card's area into the coordinates clickAt() works in: from the card
        // to its window, then from the window to the app widget.
        const auto at = [this](InvoiceItemTile *tile, const QRect &area) {
            return m_root->app().mapFrom(
                m_root->app().window(), tile->mapTo(tile->window(), area.center()));
        };

        for (InvoiceItemTile *tile : { tiles.at(0), tiles.at(2) }) {
            QVERIFY(tile->removeArea().isEmpty() == tile->item().item.cancelado.value_or(false));
            // The first picture is taken before detailsButton() asks for the real button and the
            // second one after it. They must be equal, or a card would visibly change as the
            // pointer reaches it.
            const QImage drawn = tile->grab().toImage();
            QVERIFY(tile->detailsButton()->isVisible());
            QCOMPARE(tile->grab().toImage(), drawn);
        }

        // This card's buttons do not exist yet, so a single click has to both create the button
        // and trigger it.
        m_root->clickAt(at(tiles.at(1), tiles.at(1)->detailsArea()));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Dados do item"_qs);
        m_root->pressKey(Qt::Key_Escape);
        // Depth 2 is the root and the panel's page, so the dialog has closed and nothing more than
        // the dialog.
        QTRY_COMPARE(navigator().depth(), 2);
        InvoiceItemTile *last = tiles.at(3);
        // Sent to the card itself and not through the window, so the press does not depend on the
        // card being scrolled into view.
        QTest::mouseClick(last, Qt::LeftButton, Qt::NoModifier, last->detailsArea().center());
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Dados do item"_qs);
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);

        // Fresh cards: the Tab key reaches the first one's buttons, then the next card's.
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        const QList<InvoiceItemTile *> fresh = m_panel->historyProducts()->tiles();
        QVERIFY(!fresh.at(1)->findChild<Tappable *>());
        // Focus given to the card with the Tab reason is passed on to its first button, the
        // removal; with the Backtab reason, at the end of the test, it goes to the last one.
        fresh.at(0)->setFocus(Qt::TabFocusReason);
        QWidget *remove = fresh.at(0)->removeButton();
        QTRY_COMPARE(QApplication::focusWidget(), remove);
        m_root->pressKey(Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), fresh.at(0)->detailsButton());
        m_root->pressKey(Qt::Key_Tab);
        // A cancelled item has no removal, so the first stop in the second card depends on its
        // item.
        QWidget *next = fresh.at(1)->removeArea().isEmpty() ? fresh.at(1)->detailsButton()
                                                            : fresh.at(1)->removeButton();
        QTRY_COMPARE(QApplication::focusWidget(), next);
        m_root->pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), fresh.at(0)->detailsButton());
        m_root->pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), remove);
        m_root->pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        // Going back from the first button must leave the card altogether. If the card kept the
        // focus, or handed it to its own buttons again, Shift+Tab could never get past it.
        QTRY_VERIFY(QApplication::focusWidget() != remove);
        QVERIFY(QApplication::focusWidget() != fresh.at(0));
        QVERIFY(!fresh.at(0)->isAncestorOf(QApplication::focusWidget()));

        // Backwards into a card not reached yet: its last button first.
        QVERIFY(!fresh.at(3)->findChild<Tappable *>());
        fresh.at(3)->setFocus(Qt::BacktabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), fresh.at(3)->detailsButton());
    }

    void pendingQuantityDialog_data()
    {
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("after");
        // A unit sold whole: 2 is shown and edited without decimals, and the 3 typed is stored as
        // 3,000.
        QTest::newRow("UN") << qint64(1) << u"2"_qs << u"2 UN"_qs << u"2"_qs << u"3"_qs
                            << u"3,000"_qs << u"3 UN"_qs;
        // By weight the tile uses a point and the editor a comma. The digits typed fill in from
        // the right with three decimals, so 1250 becomes 1,250.
        QTest::newRow("KG") << qint64(2) << u"0,35"_qs << u"0.350 KG"_qs << u"0,350"_qs
                            << u"1250"_qs << u"1,250"_qs << u"1.250 KG"_qs;
    }

    void pendingQuantityDialog()
    {
        QFETCH(qint64, unit);
        QFETCH(QString, quantity);
        QFETCH(QString, shown);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        // Both rows use the same product and change only its unit, so the difference in format can
        // come from nothing else.
        localProducts().addProduct(Produto { .id = 205,
                                       .descricao = u"QUEIJO COALHO (KG)"_qs,
                                       .valorVenda = Decimal::parse(u"39.9"),
                                       .unidadeId = unit },
            std::nullopt, *Decimal::parse(quantity));
        show(TableModel::free(40, kTableType));
        invoiceProductNotifier().changeProductListTab(true);
        LocalProductItemTile *tile = m_panel->localProducts()->tiles().first();
        QVERIFY(tile->texts().contains(shown));
        tap(tile->amountArea());
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Editar Quantidade"_qs);
        auto *editor = dialog()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), initial);
        // The dialog sets the focus a little after it opens. Return is sent through the window, so
        // it reaches the editor only once the focus is there.
        QTRY_VERIFY(editor->hasFocus());
        editor->clear();
        QTest::keyClicks(editor, typed);
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(navigator().depth(), 2);
        QCOMPARE(localProducts().productList().first().quantity.toString(3), stored);
        // The tile is fetched again because the list may have rebuilt its tiles after the change,
        // which would leave the earlier pointer stale.
        QTRY_VERIFY(m_panel->localProducts()->tiles().first()->texts().contains(after));
    }

    void pendingPriceAndObservation()
    {
        localProducts().addProduct(
            Produto { .id = 101, .descricao = u"REFRIGERANTE COLA LATA"_qs, .unidadeId = 1 },
            std::nullopt, Decimal(1));
        // Same product id as the first item, but with a price and an observation. Two alike lines
        // show whether an edit goes to the line that was tapped or to whichever line has that
        // product.
        const PendingItem second { Decimal(1),
            Produto { .id = 101, .valorVenda = Decimal::parse(u"6.5") }, std::nullopt, u"gelo"_qs };
        localProducts().appendItem(second);
        show(TableModel::free(40, kTableType));
        invoiceProductNotifier().changeProductListTab(true);
        // A product without price shows N/A and counts as 0.
        LocalProductItemTile *first = m_panel->localProducts()->tiles().first();
        QVERIFY(first->texts().contains(u"N/A"_qs));

        tap(first->valueArea());
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Editar Valor"_qs);
        auto *editor = dialog()->findChild<QLineEdit *>();
        // A missing price is offered for editing as zero, although the tile itself shows N/A.
        QCOMPARE(editor->text(), u"0,00"_qs);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, u"12,5x"_qs); // the filter keeps "12,5"
        QCOMPARE(editor->text(), u"12,5"_qs);
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList()[0].product.valorVenda, Decimal::parse(u"12,5"));
        // The other line keeps its own price, so the edit went by line and not by product id.
        QCOMPARE(localProducts().productList()[1].product.valorVenda, Decimal::parse(u"6,5"));

        // The second of two alike items: emptying its observation stores an empty one.
        QTRY_COMPARE(m_panel->localProducts()->tiles().size(), 2);
        QWidget *observation = m_panel->localProducts()->tiles().at(1)->observationArea();
        QTRY_VERIFY(observation->isVisible() && observation->height() > 0);
        tap(observation);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Editar Observação"_qs);
        dialog()->findChild<AppTextfieldAtom *>()->controller()->clear();
        dialog()->confirm();
        // An emptied observation is a present but empty string, while the first item, never given
        // one, still has no value. Code that tells the two apart must use has_value(), since both
        // read as empty text.
        QTRY_COMPARE(localProducts().productList()[1].observation, QString());
        QVERIFY(localProducts().productList()[1].observation.has_value());
        QVERIFY(!localProducts().productList()[0].observation);

        // The removal names the first two words.
        QWidget *trash = m_panel->localProducts()->tiles().at(0)->removeButton();
        // The tile may just have been laid out again after the edits, so the button needs a real
        // place on screen before it can be clicked.
        QTRY_VERIFY(trash->isVisible() && trash->mapTo(trash->window(), QPoint()).y() > 0);
        tap(trash);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Remover Item"_qs);
        QCOMPARE(dialog()->setup().message, u"Tem certeza que deseja remover REFRIGERANTE COLA"_qs);
        m_root->pressKey(Qt::Key_Return);
        QTRY_COMPARE(localProducts().productList().size(), 1);
        // The line that is left has the emptied observation, so it was the first of the two alike
        // items that went.
        QCOMPARE(localProducts().productList()[0].observation, QString());
    }

    // With the user's own right the removal asks "Remover Item"; released by a manager's
    // password it deletes at once.
    void sentItemRemoval_data()
    {
        QTest::addColumn<bool>("ownRight");
        QTest::newRow("own right asks") << true;
        QTest::newRow("released by password") << false;
    }

    void sentItemRemoval()
    {
        QFETCH(bool, ownRight);
        globalNotifier().userPermissions
            = QList<GrupoUsuarioPermissao> { permission("CANCITEMVENDA", ownRight) };
        QStringList prompts;
        // Takes the place of the password dialog: it notes the label it was asked with and answers
        // straight away.
        AccessRepository::setPasswordPrompt(
            [&prompts](QString label) -> QCoro::Task<std::optional<QString>> {
                prompts.append(label);
                co_return u"3333"_qs;
            });
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        InvoiceItemTile *tile = m_panel->historyProducts()->tiles().first();
        // Read before the tap, because the reload after the removal may replace the tile.
        const qint64 itemId = *tile->item().item.id;
        tap(tile->removeButton());
        if (ownRight) {
            QTRY_VERIFY(dialog());
            QCOMPARE(dialog()->setup().title, u"Remover Item"_qs);
            QCOMPARE(dialog()->setup().message,
                u"Atenção o item PRATO EXECUTIVO FRANGO GRELHADO será removido da mesa"_qs);
            m_root->pressKey(Qt::Key_Return);
        }
        const QString path = u"/vendas/venda/1002/item/%1"_qs.arg(itemId);
        QTRY_COMPARE(server().requestsTo(u"DELETE"_qs, path).size(), 1);
        // With the user's own right no password may be asked for. Without it there is exactly one
        // prompt, and its label names the item.
        QCOMPARE(prompts,
            ownRight ? QStringList()
                     : QStringList { u"Remover PRATO EXECUTIVO FRANGO GRELHADO do orçamento"_qs });
        // The list reloads and shows the item cancelled.
        QTRY_VERIFY(m_panel->historyProducts()->tiles().first()->texts().contains(u"CANCELADO"_qs));
        QTRY_COMPARE(navigator().depth(), 2);
    }

    void sentItemRefused()
    {
        // The list is present but has no row for cancelling items, only an unrelated one. That is
        // the case of a missing permission, as opposed to a row that denies it.
        globalNotifier().userPermissions = QList<GrupoUsuarioPermissao> {};
        globalNotifier().userPermissions->append(permission("FATVENDA", true));
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        const auto reads = [this] {
            return server().requestsTo(u"GET"_qs, u"/vendas/venda/1002/item"_qs).size();
        };
        // Counted after the list has settled, so any read beyond this number was caused by the
        // refused removal.
        const auto before = reads();
        tap(m_panel->historyProducts()->tiles().first()->removeButton());
        QTRY_VERIFY(test::errorDialog(navigator()));
        QCOMPARE(test::labelText(test::errorDialog(navigator()), u"errorMessage"_qs).toLower(),
            u"permissão inexistente"_qs);
        QVERIFY(server().requestsTo(u"DELETE"_qs, u"/vendas/venda/1002/item/5002"_qs).isEmpty());
        // The list is read once more all the same.
        QTRY_VERIFY(reads() > before);
    }

    void itemDetails()
    {
        show(busyTable(7, 1002));
        QVERIFY(sentListSettled());
        InvoiceItemTile *tile = m_panel->historyProducts()->tiles().at(1);
        tap(tile->detailsButton());
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->setup().title, u"Dados do item"_qs);
        // The details are for reading only, so the dialog has no confirm button and is closed with
        // Escape.
        QVERIFY(!dialog()->confirmButton());
        auto *content = dialog()->findChild<ProductDetailsContent *>();
        QVERIFY(content);
        QVERIFY(content->texts().contains(u"Inserido Por:"_qs));
        m_root->pressKey(Qt::Key_Escape);
        QTRY_COMPARE(navigator().depth(), 2);

        // Never cancelled nor transferred, "impresso" absent.
        const ProductDetailsContent plain(
            OrcamentoItem { .id = 2, .descricao = u"Y"_qs }, std::nullopt, std::nullopt);
        const QStringList texts = plain.texts();
        QVERIFY(!texts.contains(u"Cancelado Por:"_qs));
        QVERIFY(!texts.contains(u"Item transferido:"_qs));
        QCOMPARE(texts.value(texts.indexOf(u"Impresso:"_qs) + 1), u"Não"_qs);
        QCOMPARE(texts.value(texts.indexOf(u"Inserido Por:"_qs) + 1), u"N/A - N/A"_qs);

        // Never printed, cancelled by someone.
        const OrcamentoItem item { .id = 1,
            .produtoId = 101,
            .descricao = u"X"_qs,
            .cancelado = true,
            .funcionarioId = 3,
            .data = u"2024-05-03T09:05:00"_qs,
            .hora = u"9:5"_qs,
            .qtdeTransferido = 1,
            .orcamentoOrigemId = 1001,
            .funcionarioCancelamentoId = 4 };
        // The ids come from the item and the user names from the two people passed in: first the
        // one who inserted it, then the one who cancelled it.
        const ProductDetailsContent details(
            item, Pessoa { .usuario = u"joao"_qs }, Pessoa { .usuario = u"ana"_qs });
        const QStringList shown = details.texts();
        QVERIFY(shown.contains(u"Não"_qs));
        QVERIFY(shown.contains(u"Cancelado Por:"_qs));
        QVERIFY(shown.contains(u"4 - ana"_qs));
        QVERIFY(shown.contains(u"3 - joao"_qs));
        QVERIFY(shown.contains(u"09:05 - 03/05/24"_qs));
        // The item has no unit, so the place between the quantity and the word stays empty and two
        // spaces remain. With a unit, as in the next test, it reads "0.35 UN".
        QVERIFY(shown.contains(u"1.0  tranferidos(as) do orçamento N° 1001"_qs));
    }

    // Quantities in plain notation at any magnitude: 10 is "10.0", not padded to six decimals.
    void itemDetailsQuantities()
    {
        // At least one decimal is shown and no zeros are added beyond that: 10 gives "10.0" and
        // 0,35 gives "0.35".
        const ProductDetailsContent details(OrcamentoItem { .id = 1,
                                                .unidadeId = 1,
                                                .quantidade = 10,
                                                .qtdeTransferido = Decimal::parse(u"0,35"),
                                                .orcamentoOrigemId = 1001 },
            std::nullopt, std::nullopt);
        const QStringList shown = details.texts();
        QCOMPARE(shown.value(shown.indexOf(u"QTD atual:"_qs) + 1), u"10.0 UN"_qs);
        QVERIFY(shown.contains(u"0.35 UN tranferidos(as) do orçamento N° 1001"_qs));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots as
// tests. The moc include after it is required because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TstOrderPanel)
#include "tst_order_panel.moc"
